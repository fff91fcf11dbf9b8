// The next-events window, the about window and the row view: layout, the
// order and marks of the rows, highlighting, opening a row, and renderings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "BBitmap.h"
#include "BButton.h"
#include "BList.h"
#include "BStringView.h"
#include "BTextView.h"
#include "BView.h"
#include "BWindow.h"
#include "AlarmScan.h"
#include "Datum.h"
#include "EvCLink.h"
#include "EventFile.h"
#include "EventFixture.h"
#include "EventQueries.h"
#include "LabelTable.h"
#include "LxLabel.h"
#include "SharedWindows.h"
#include "TerminView.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace {

// Opens the shared windows over hand-made event links and checks their view trees, row order and
// marks, then draws them to PNG files. Entry makes an event file and a link to it, the fixture's
// list holds the links, and Rows fetches the row views back from the window. The rows keep
// pointers to the links, so a test closes its window before TearDown empties the list. Views are
// inspected only while the window is locked, because an open window runs in its own thread.
std::string OutputPath(const char* name)
{
	std::filesystem::create_directories(AGENDO_TEST_OUTPUT_DIR);
	return std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + name;
}

// Takes the window's lock itself for the drawing; the callers have released theirs before they
// come here.
void Render(BWindow* window, const char* name)
{
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(render_window_to_png(window, OutputPath(name).c_str()), B_OK);
	window->Unlock();
}

// Quit needs the lock held and destroys the window, so no Unlock follows and the pointer is dead
// afterwards. Null is accepted.
void Close(BWindow* window)
{
	if (window != nullptr && window->Lock())
		window->Quit();
}

// The alarm second is given apart from the file's own PT15M, so a test can choose the sort key
// freely. Times are narrowed to int32, which holds for the 2008 dates used here.
EvCLink* Entry(const std::string& name, uint32 alarmSec, int32 days, int64 when)
{
	std::string path = MakeEvent({.name = name, .alarm = "PT15M", .start = when});
	EvCLink* link = new EvCLink(path.c_str(), days, alarmSec, int32(when), 0);
	link->fWhen = int32(when);
	return link;
}

// Keeps the children's order and skips views of other classes, such as the button. The pointers
// are good only as long as the window lives.
std::vector<TerminView*> Rows(BWindow* window)
{
	std::vector<TerminView*> rows;
	BView* list = window->FindView("view");
	if (list == nullptr)
		return rows;
	for (int32 i = 0; i < list->CountChildren(); i++)
		if (TerminView* row = dynamic_cast<TerminView*>(list->ChildAt(i)))
			rows.push_back(row);
	return rows;
}

class SharedWindowsTest : public testing::Test {
protected:
	void SetUp() override
	{
		ResetFixtureFolders();
		// This rectangle is global and gives the next-events window its place and width, so it is
		// reset to make the expected frame independent of earlier tests.
		next24rect = BRect(80, 180, 380, 340);
		// The label list as the programs fill it at start.
		LxLabel::getLxLabel("Agendo")->FillMirrorList(eLabel, true);
	}
	// A BList does not own what its pointers lead to, so the links need this call of their own.
	void TearDown() override { EmptyEventList(&fList); }

	BList fList;
};

TEST_F(SharedWindowsTest, AnEmptyListGivesTheFortyPointWindowWithItsCount)
{
	// The second argument is the present time in seconds of the day, here noon.
	BWindow* window = ShowNextWindow(&fList, 12 * 3600);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Agendo_NextWin");
	EXPECT_EQ(window->Flags(), B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	EXPECT_EQ(window->Look(), B_MODAL_WINDOW_LOOK);
	// Only the left, top and width of next24rect are used: 380 - 80 gives 300, while its height of
	// 160 gives way to 40 for an empty list.
	EXPECT_FLOAT_EQ(window->Bounds().Height(), 40);
	EXPECT_FLOAT_EQ(window->Bounds().Width(), 300);
	EXPECT_FLOAT_EQ(window->Frame().left, 80);
	EXPECT_FLOAT_EQ(window->Frame().top, 180);
	EXPECT_TRUE(Rows(window).empty());
	BButton* button = dynamic_cast<BButton*>(window->FindView("exit"));
	ASSERT_NE(button, nullptr);
	EXPECT_STREQ(button->Label(), " 0  Items today");
	EXPECT_FLOAT_EQ(button->Frame().top, 10);
	EXPECT_FLOAT_EQ(button->Frame().right, window->FindView("view")->Bounds().right - 20);
	window->Unlock();
	Render(window, "next-events-empty.png");
	Close(window);
}

TEST_F(SharedWindowsTest, ANullListGivesNoWindow)
{
	EXPECT_EQ(ShowNextWindow(nullptr, 0), nullptr);
}

// At 23:00 the alarm at 23:30 comes first, then the one at 00:15 after
// midnight, then the one at 22:00 (marked as passed).
TEST_F(SharedWindowsTest, RowsRunFromNowAcrossMidnight)
{
	const int64 day = LocalTime(2008, 1, 15);
	fList.AddItem(Entry("Evening call", 22 * 3600, 0, day + 22 * 3600));
	// The event lies on the next day, but its alarm second is counted within the day: 15 * 60 =
	// 900.
	fList.AddItem(Entry("Night shift", 15 * 60, 0, day + 86400 + 15 * 60));
	// A day value of -1 keeps this link out of the window, which is why four links give three
	// rows.
	fList.AddItem(Entry("Overview only", 10 * 3600, -1, day + 10 * 3600));
	fList.AddItem(Entry("Late show", 23 * 3600 + 30 * 60, 0, day + 23 * 3600 + 30 * 60));
	static_cast<EvCLink*>(fList.ItemAt(3))->fLocation = "Town hall";

	// Seen from 23:00, second 82800, the alarm at 23:30 is 1800 seconds away. The one at 00:15 is
	// 900 + 86400 - 82800 = 4500 away, and the one at 22:00 wraps round to 82800, which puts it
	// last.
	BWindow* window = ShowNextWindow(&fList, 23 * 3600);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	std::vector<TerminView*> rows = Rows(window);
	ASSERT_EQ(rows.size(), 3u);
	const char* order[] = {"Late show", "Night shift", "Evening call"};
	// The two rows whose alarm second is below the present 82800 get '>', also the one after
	// midnight; the alarm at 23:30 gets '!'.
	const char letters[] = {'!', '>', '>'};
	for (int i = 0; i < 3; i++) {
		EXPECT_STREQ(rows[i]->fLink->fRef->name, order[i]);
		EXPECT_EQ(kEventKindLetters[rows[i]->fLink->fKind], letters[i]) << order[i];
		EXPECT_EQ(rows[i]->fLink->fInView, 1);
		EXPECT_TRUE(rows[i]->fBig);
		EXPECT_EQ(rows[i]->fColumns, 7);
		EXPECT_FALSE(rows[i]->fCurrent);
		// Rows follow each other every 28.5 points, so the tops are 5, 33.5 and 62. With a height
		// of 25.5 a gap of 3 remains between them.
		EXPECT_FLOAT_EQ(rows[i]->Frame().top, i * 28.5f + 5);
		EXPECT_FLOAT_EQ(rows[i]->Frame().Height(), 25.5f);
		EXPECT_FLOAT_EQ(rows[i]->Frame().left, 10);
		EXPECT_FLOAT_EQ(rows[i]->Frame().right, window->Bounds().right - 10);
	}
	// Windows have whole-pixel sizes.
	EXPECT_FLOAT_EQ(window->Bounds().Height(), std::floor(3 * 28.5f + 40));
	BButton* button = dynamic_cast<BButton*>(window->FindView("exit"));
	ASSERT_NE(button, nullptr);
	EXPECT_STREQ(button->Label(), " OK ");
	EXPECT_FLOAT_EQ(button->Frame().top, 3 * 28.5f + 10);
	// The list itself is in the new order.
	EXPECT_STREQ(static_cast<EvCLink*>(fList.ItemAt(0))->fRef->name, "Late show");
	window->Unlock();
	Render(window, "next-events.png");
	Close(window);
}

TEST_F(SharedWindowsTest, SortKeepsEqualKeysInOrder)
{
	// Three links share the key 100 and are added out of alphabetical order, so sorting by name or
	// an unstable sort would show up. The key 50 comes in last and has to move to the front.
	for (const char* name : {"b", "a", "c"})
		fList.AddItem(new EvCLink((testenv::Root() + "/" + name).c_str(), 0, 100, 0));
	fList.AddItem(new EvCLink((testenv::Root() + "/first").c_str(), 0, 50, 0));
	SortByAlarmFromNow(&fList, 0);
	std::vector<std::string> names;
	for (int32 i = 0; i < fList.CountItems(); i++)
		names.push_back(static_cast<EvCLink*>(fList.ItemAt(i))->fRef->name);
	EXPECT_EQ(names, (std::vector<std::string>{"first", "b", "a", "c"}));
}

TEST_F(SharedWindowsTest, TheRowOfTheOpenEventIsHighlighted)
{
	const int64 when = LocalTime(2008, 1, 15, 9);
	fList.AddItem(Entry("Meeting", 9 * 3600, -1, when));
	fList.AddItem(Entry("Dentist", 9 * 3600, -1, when));
	// The title equals the name of the first event, and that row is the one expected to be
	// highlighted.
	BWindow* window = new BWindow(BRect(100, 100, 420, 160), "Meeting", B_TITLED_WINDOW, 0);
	BView* parent = new BView(window->Bounds(), "month", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(parent);
	Datum shown(int32(LocalTime(2008, 1, 15)));
	for (int32 i = 0; i < 2; i++) {
		EvCLink* link = static_cast<EvCLink*>(fList.ItemAt(i));
		link->fKind = EV_KIND_SINGLE;
		// The first event stays on the 15th and the second moves three days on, to the 18th.
		link->fStart = int32(when + i * 86400 * 3);
		link->fEnd = link->fStart + 3600;
		// The day map is filled for the shown month before the row is made from the link.
		link->PokeDays(&shown);
		link->AddAsChildView(parent, i, 32, false);
	}
	// Children were added before this call, while the window had no running thread yet. From here
	// on its views need the lock.
	window->Show();
	ASSERT_TRUE(window->Lock());
	ASSERT_EQ(parent->CountChildren(), 2);
	TerminView* first = dynamic_cast<TerminView*>(parent->ChildAt(0));
	TerminView* second = dynamic_cast<TerminView*>(parent->ChildAt(1));
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_TRUE(first->fCurrent);
	EXPECT_FALSE(second->fCurrent);
	EXPECT_FLOAT_EQ(first->Frame().top, 0);
	// Small rows are 16 high and again 3 apart, so the second one starts at 19.
	EXPECT_FLOAT_EQ(second->Frame().top, 19);
	EXPECT_FLOAT_EQ(second->Frame().Height(), 16);
	EXPECT_FLOAT_EQ(second->Frame().left, 0);
	window->Unlock();
	Render(window, "month-rows.png");
	Close(window);
}

// A week view: eight columns, the cells of the shown week taken from the
// day map at the week's offset; a daily rule across the week and a single
// event on its Thursday.
TEST_F(SharedWindowsTest, WeekRowsDrawTheDaysOfTheShownWeek)
{
	fList.AddItem(Entry("Course", 8 * 3600, -1, LocalTime(2008, 1, 8, 8)));
	fList.AddItem(Entry("Dinner", 19 * 3600, -1, LocalTime(2008, 1, 17, 19)));
	EvCLink* course = static_cast<EvCLink*>(fList.ItemAt(0));
	course->fKind = EV_KIND_DAILY;
	course->fStart = int32(LocalTime(2008, 1, 8, 8));
	course->fEnd = int32(LocalTime(2008, 1, 16, 9));
	EvCLink* dinner = static_cast<EvCLink*>(fList.ItemAt(1));
	dinner->fKind = EV_KIND_SINGLE;
	dinner->fStart = int32(LocalTime(2008, 1, 17, 19));
	BWindow* window = new BWindow(BRect(100, 100, 420, 150), "Week", B_TITLED_WINDOW, 0);
	BView* parent = new BView(window->Bounds(), "week", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(parent);
	Datum shown(int32(LocalTime(2008, 1, 15)));
	int32 row = 0;
	for (EvCLink* link : {course, dinner}) {
		link->PokeDays(&shown);
		link->fWeekOffset = 12;	// the week of Sunday the 13th
		link->AddAsChildView(parent, row++, 8, false);
	}
	// In this map a day of the month stands at its number plus 7, so place 19 is Saturday the
	// 12th. The five ones of the course are the 12th to its last day, the 16th. The single one of
	// the dinner is at place 5 of the cut, the 17th.
	EXPECT_EQ(std::string(course->fDayMap).substr(19, 8), "11111000");
	EXPECT_EQ(std::string(dinner->fDayMap).substr(19, 8), "00000100");
	window->Show();
	Render(window, "week-rows.png");
	Close(window);
}

TEST_F(SharedWindowsTest, ClickingARowOpensItsEvent)
{
	TrackerRecorder tracker;
	EvCLink* link = Entry("Quote's \"here\" and blanks", 9 * 3600, 0, LocalTime(2008, 1, 15, 9));
	fList.AddItem(link);
	BWindow* window = ShowNextWindow(&fList, 8 * 3600);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	std::vector<TerminView*> rows = Rows(window);
	ASSERT_EQ(rows.size(), 1u);
	// Called directly in place of a real click, with the lock held as it would be in the window's
	// own thread. The point is in the row's own coordinates.
	rows[0]->MouseDown(BPoint(5, 5));
	window->Unlock();
	std::vector<std::string> calls = tracker.WaitForCalls(1);
	ASSERT_EQ(calls.size(), 1u);
	// One argument with the name intact shows that quotes and blanks did not split the path on its
	// way.
	EXPECT_EQ(calls[0], "1\t" + EventsFolder() + "/Quote's \"here\" and blanks");
	Close(window);
}

// The artwork of the event type and of missed alarms, large and small.
class IconSheet : public BView {
public:
	IconSheet(BRect frame) : BView(frame, "icons", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		uint8 large[1024], small[256];
		GetEventTypeIcons(large, small);
		// Add copies the pixels into bitmaps, so the two buffers can be filled again for the
		// second pair.
		Add(large, small);
		GetMissedAlarmIcons(large, small);
		Add(large, small);
	}
	// The view does not own bitmaps it merely draws, so they are deleted here.
	~IconSheet() override
	{
		for (BBitmap* bitmap : fBitmaps)
			delete bitmap;
	}
	void Draw(BRect) override
	{
		// With a step of 44 the four icons start at 8, 52, 96 and 140. The last is 16 wide and
		// ends well inside the 180 points of the window.
		for (size_t i = 0; i < fBitmaps.size(); i++)
			DrawBitmap(fBitmaps[i], BPoint(8 + 44 * float(i), 8));
	}

private:
	void Add(const uint8* large, const uint8* small)
	{
		// The right and bottom edges of a BRect are inclusive, so 0 to 31 makes 32 pixels. At one
		// byte per pixel this matches the 1024 bytes set below.
		BBitmap* l = new BBitmap(BRect(0, 0, 31, 31), B_CMAP8);
		l->SetBits(large, 1024, 0, B_CMAP8);
		BBitmap* s = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
		s->SetBits(small, 256, 0, B_CMAP8);
		fBitmaps.push_back(l);
		fBitmaps.push_back(s);
	}
	std::vector<BBitmap*> fBitmaps;
};

TEST(EventIcons, HaveTransparentCornersAndVisibleCentres)
{
	uint8 large[1024], small[256];
	for (auto get : {GetEventTypeIcons, GetMissedAlarmIcons}) {
		get(large, small);
		EXPECT_EQ(large[0], B_TRANSPARENT_MAGIC_CMAP8);
		EXPECT_EQ(small[0], B_TRANSPARENT_MAGIC_CMAP8);
		// The index is row * width + column: 16 * 32 + 16 is the pixel at row 16, column 16, and
		// the small icon is probed the same way at 8, 8.
		EXPECT_NE(large[16 * 32 + 16], B_TRANSPARENT_MAGIC_CMAP8);
		EXPECT_NE(small[8 * 16 + 8], B_TRANSPARENT_MAGIC_CMAP8);
	}
	BWindow* window = new BWindow(BRect(100, 100, 280, 148), "icons", B_TITLED_WINDOW, 0);
	// The window takes over the view, so closing it also frees the sheet and its bitmaps.
	window->AddChild(new IconSheet(window->Bounds()));
	window->Show();
	Render(window, "event-icons.png");
	Close(window);
}

// One row per program: the number handed to ShowAboutWindow, the heading it must produce and a
// separate picture file, so the cases do not overwrite each other's output.
struct AboutCase {
	const char* name;
	int which;
	const char* heading;
	const char* png;
};

class AboutWindowTest : public testing::TestWithParam<AboutCase> {};

TEST_P(AboutWindowTest, ShowsNameVersionBuildAndThanks)
{
	const AboutCase& c = GetParam();
	// This suite does not use the fixture above, so the label list has to be filled here before
	// the window reads it.
	LxLabel::getLxLabel("Agendo")->FillMirrorList(eLabel, true);
	BWindow* window = ShowAboutWindow(c.which);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Agendo_InfoWin");
	EXPECT_EQ(window->Flags(), B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	EXPECT_EQ(window->Look(), B_MODAL_WINDOW_LOOK);
	EXPECT_EQ(window->Frame(), BRect(200, 200, 580, 340));
	BStringView* bord = dynamic_cast<BStringView*>(window->FindView("bord"));
	ASSERT_NE(bord, nullptr);
	EXPECT_STREQ(bord->Text(), c.heading);
	BTextView* tx = dynamic_cast<BTextView*>(window->FindView("tx"));
	ASSERT_NE(tx, nullptr);
	EXPECT_STREQ(tx->Text(), "\t Build: Dec 30 2007\n");
	BTextView* txl = dynamic_cast<BTextView*>(window->FindView("txl"));
	ASSERT_NE(txl, nullptr);
	// Searching backwards from position 0 can match only at the very start, so this tests the
	// prefix and leaves the rest of the text open.
	EXPECT_EQ(std::string(txl->Text()).rfind("Thanks to:", 0), 0u);
	BButton* exit = dynamic_cast<BButton*>(window->FindView("exit"));
	ASSERT_NE(exit, nullptr);
	EXPECT_STREQ(exit->Label(), " OK ");
	EXPECT_EQ(window->DefaultButton(), exit);
	window->Unlock();
	Render(window, c.png);
	Close(window);
}

INSTANTIATE_TEST_SUITE_P(Table, AboutWindowTest,
	testing::Values(AboutCase{"Editor", 0, "Agendo (m4) 0.938", "about-editor.png"},
		AboutCase{"Watcher", 1, "Vigilbar (m4) 0.938", "about-watcher.png"}),
	[](const testing::TestParamInfo<AboutCase>& info) { return std::string(info.param.name); });

} // namespace
