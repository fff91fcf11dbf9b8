// The query window (offscreen): it lists the files that match the query
// file's predicate with the type's attribute columns, follows new, changed
// and removed files within seconds (written here or by another program),
// opens a row, and keeps its frame in the query file. A picture of it is
// saved as tracker-query-window.png in the test's working folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BString.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "Clock.h"
#include "QueryModel.h"
#include "QueryWindow.h"
#include "TestEnvironment.h"
#include "TrackerOpener.h"
#include "TrackerTestSupport.h"
#include "fs_index.h"

using trackertest::App;
using trackertest::RunUntil;

// The system headers do not reliably declare this, so it is declared here. RunProgram hands it on,
// which gives a child the test's own environment.
extern char** environ;

namespace {

const char* kEventType = "text/x-Agendo";
// Each bracket pair takes one letter in either case, so "None" and "none" are both left out. The
// tests use both spellings.
const char* kActive = "((EVENT:Alarm!='[nN][oO][nN][eE]')&&(BEOS:TYPE=='text/x-Agendo'))";

// Adds one column to a type's attribute description. The fields are parallel lists: the nth value
// under each name belongs to the nth attribute. Every call must therefore add all of them, or
// later columns would pick up values of their neighbours.
void AddDescription(BMessage* info, const char* publicName, const char* name, type_code type,
	int32 width, bool extra)
{
	info->AddString("attr:public_name", publicName);
	info->AddString("attr:name", name);
	info->AddInt32("attr:type", int32(type));
	info->AddBool("attr:viewable", true);
	info->AddBool("attr:editable", false);
	info->AddInt32("attr:width", width);
	info->AddInt32("attr:alignment", 0);
	info->AddBool("attr:extra", extra);
}

// The order of the calls matters, because the window is expected to show its columns in this
// order, after the name.
void InstallEventType()
{
	BMimeType type(kEventType);
	ASSERT_EQ(type.Install(), B_OK);
	BMessage info;
	AddDescription(&info, "Summary", "EVENT:Summary", B_STRING_TYPE, 60, false);
	AddDescription(&info, "Location", "EVENT:Location", B_STRING_TYPE, 60, false);
	AddDescription(&info, "Alarm", "EVENT:Alarm", B_STRING_TYPE, 60, false);
	AddDescription(&info, "Warn", "EVENT:Warn", B_STRING_TYPE, 60, true);
	AddDescription(&info, "tStart", "EVENT:tStart", B_TIME_TYPE, 40, true);
	ASSERT_EQ(type.SetAttrInfo(&info), B_OK);
}

void WriteString(BNode& node, const char* name, const char* value)
{
	BString text(value);
	ASSERT_EQ(node.WriteAttrString(name, &text), B_OK);
}

// Writes an event in the form the query looks for: an empty file whose content is all in its type
// and attributes. The start is in seconds since 1970.
void MakeEvent(const std::string& path, const char* summary, const char* alarm, int32 start,
	const char* type = kEventType)
{
	ASSERT_TRUE(testenv::WriteFile(path, ""));
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	BNodeInfo info(&node);
	ASSERT_EQ(info.SetType(type), B_OK);
	WriteString(node, "EVENT:Summary", summary);
	WriteString(node, "EVENT:Location", "Town hall");
	WriteString(node, "EVENT:Alarm", alarm);
	WriteString(node, "EVENT:Warn", "wait");
	// WriteAttr answers with the number of bytes written, not with a status, so success is 4, the
	// size of an int32.
	ASSERT_EQ(node.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &start, 4), 4);
}

// Uses EXPECT where its neighbours use ASSERT: a failing ASSERT returns without a value, which
// does not compile in a function that returns a string. The path comes back so that a caller can
// name and create the file in one step.
std::string MakeQueryFile(const std::string& path, const char* predicate)
{
	EXPECT_TRUE(testenv::WriteFile(path, ""));
	BNode node(path.c_str());
	BNodeInfo info(&node);
	EXPECT_EQ(info.SetType(B_QUERY_MIME_TYPE), B_OK);
	BString text(predicate);
	EXPECT_EQ(node.WriteAttrString(B_QUERY_PREDICATE_ATTR, &text), B_OK);
	EXPECT_EQ(node.WriteAttrString("_trk/qryinitstr", &text), B_OK);
	return path;
}

// Runs a program to its end; its exit code.
int RunProgram(const std::vector<std::string>& args)
{
	// posix_spawn wants writable pointers and a null at the end. The pointers borrow the text of
	// args, which stays alive until the function returns. The first argument must be a path, as
	// PATH is not searched.
	std::vector<char*> argv;
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	pid_t pid = -1;
	if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
		return -1;
	int status = 0;
	// Blocks until the child ends. A child killed by a signal gives -1, just like one that could
	// not be started.
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Finds a row by the file name in column 0, or gives -1. Rows come and go while the loop runs, so
// the tests ask again instead of keeping an index.
int32 RowOf(QueryWindow* window, const std::string& name)
{
	for (int32 i = 0; i < window->CountRows(); i++)
		if (window->CellText(i, 0) == name)
			return i;
	return -1;
}

int32 ColumnOf(QueryWindow* window, const std::string& title)
{
	for (int32 i = 0; i < window->CountColumns(); i++)
		if (window->ColumnTitle(i) == title)
			return i;
	return -1;
}

class QueryWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The application object has to exist before a test makes a window.
		App();
		BVolumeRoster roster;
		BVolume volume;
		ASSERT_EQ(roster.GetBootVolume(&volume), B_OK);
		// The index belongs to the volume and can be there from an earlier test, so B_FILE_EXISTS
		// counts as success.
		status_t status = fs_create_index(volume.Device(), "EVENT:Alarm", B_STRING_TYPE, 0);
		ASSERT_TRUE(status == B_OK || status == B_FILE_EXISTS);
		InstallEventType();
		fEvents = testenv::Home() + "/events";
		// Fails when the folder exists, so each test needs a home folder without the one of the
		// test before.
		ASSERT_EQ(mkdir(fEvents.c_str(), 0755), 0);
		// 24 December 2026 10:30 and 31 December 2026 18:00 (UTC).
		MakeEvent(fEvents + "/Dentist", "Dentist, bring the card", "PT15M", 1798108200);
		MakeEvent(fEvents + "/New Year's Eve", "Fireworks", "PT1H", 1798740000);
		// This and the next file are there to be left out: the first has the right type but no
		// alarm, the second has an alarm but another type. Two of the four files match.
		MakeEvent(fEvents + "/Reading", "Library", "None", 1798108200);
		MakeEvent(fEvents + "/Other type", "Not an event", "PT5M", 1798108200,
			"text/x-vnd.agendo-other");
		std::string settings = testenv::Home() + "/.config/Agendo";
		ASSERT_EQ(mkdir(settings.c_str(), 0755), 0);
		fQuery = MakeQueryFile(settings + "/Ev_Aktiv", kActive);
	}

	std::string fEvents;
	std::string fQuery;
};

TEST_F(QueryWindowTest, ListsTheMatchingFilesWithTheTypesColumnsAndFollowsChanges)
{
	QueryWindow* window = new QueryWindow(fQuery.c_str());
	ASSERT_EQ(window->InitCheck(), B_OK);
	window->Show();
	// The window can only fill while messages are handled, so the wait runs the application's loop
	// instead of sleeping.
	ASSERT_TRUE(RunUntil([&]() { return window->CountRows() == 2; }))
		<< "rows: " << window->CountRows();
	EXPECT_EQ(window->ColumnTitle(0), "Name");
	std::vector<std::string> titles;
	for (int32 c = 0; c < window->CountColumns(); c++)
		titles.push_back(window->ColumnTitle(c));
	// The columns flagged as extra, Warn and tStart, are expected as well.
	EXPECT_EQ(titles, (std::vector<std::string>{"Name", "Summary", "Location", "Alarm", "Warn",
		"tStart"}));
	int32 summary = ColumnOf(window, "Summary");
	int32 start = ColumnOf(window, "tStart");
	int32 dentist = RowOf(window, "Dentist");
	ASSERT_GE(dentist, 0);
	EXPECT_EQ(window->CellText(dentist, summary), "Dentist, bring the card");
	// 1798108200 is 20811 days of 86400 seconds plus 37800 seconds, which is 10:30 on 24 December
	// in UTC. The text is right only when it is formatted in that zone.
	EXPECT_EQ(window->CellText(dentist, start), "2026-12-24 10:30");
	EXPECT_EQ(RowOf(window, "Reading"), -1);
	EXPECT_EQ(RowOf(window, "Other type"), -1);

	std::string png = "tracker-query-window.png";
	EXPECT_EQ(render_window_to_png(window, png.c_str()), B_OK);
	struct stat st;
	EXPECT_EQ(stat(png.c_str(), &st), 0);

	// A new matching file shows up.
	MakeEvent(fEvents + "/Choir practice", "Choir", "PT30M", 1798200000);
	ASSERT_TRUE(RunUntil([&]() { return RowOf(window, "Choir practice") >= 0; }, 10000));
	EXPECT_EQ(window->CountRows(), 3);

	// A changed value is shown anew.
	{
		BNode node((fEvents + "/Dentist").c_str());
		WriteString(node, "EVENT:Summary", "Dentist moved");
	}
	ASSERT_TRUE(RunUntil([&]() {
		// Looked up at each try, since a refresh may leave the file without a row, and -1 must not
		// reach CellText.
		int32 row = RowOf(window, "Dentist");
		return row >= 0 && window->CellText(row, summary) == "Dentist moved";
	}, 10000));

	// So does one that another program wrote.
	std::string addattr = testenv::BinDir() + "/addattr";
	// Checked first, so that a tool that was not built shows up as such and not as a wait that
	// runs out.
	ASSERT_EQ(access(addattr.c_str(), X_OK), 0) << addattr;
	EXPECT_EQ(RunProgram({addattr, "-t", "string", "EVENT:Summary", "Set elsewhere",
		fEvents + "/Choir practice"}), 0);
	ASSERT_TRUE(RunUntil([&]() {
		int32 row = RowOf(window, "Choir practice");
		return row >= 0 && window->CellText(row, summary) == "Set elsewhere";
	}, 10000));

	// A file that no longer matches goes away, one that starts to match comes.
	{
		BNode node((fEvents + "/New Year's Eve").c_str());
		WriteString(node, "EVENT:Alarm", "none");
		BNode reading((fEvents + "/Reading").c_str());
		WriteString(reading, "EVENT:Alarm", "PT2H");
	}
	// One file leaves and one arrives, so the count is 3 before and after. Only the names can show
	// the change.
	ASSERT_TRUE(RunUntil([&]() {
		return RowOf(window, "New Year's Eve") < 0 && RowOf(window, "Reading") >= 0;
	}, 10000));

	// Opening a row hands its file on.
	std::string opened;
	// The handler writes to a local variable, and the result is read without a wait: it has to be
	// called before OpenRow returns.
	window->SetOpenHandler([&](const char* path) { opened = path; });
	window->OpenRow(RowOf(window, "Reading"));
	EXPECT_EQ(opened, fEvents + "/Reading");

	// Quit must be called with the window locked. It destroys the window, so the pointer is dead
	// afterwards.
	window->Lock();
	window->Quit();
}

TEST_F(QueryWindowTest, KeepsItsFrameInTheQueryFile)
{
	QueryWindow* window = new QueryWindow(fQuery.c_str());
	ASSERT_EQ(window->InitCheck(), B_OK);
	window->Show();
	window->MoveTo(210, 160);
	window->ResizeTo(500, 300);
	BRect expected = window->Frame();
	BRect kept;
	// Reads the query file itself, while the window is still open, so the frame has to be saved
	// without closing it.
	ASSERT_TRUE(RunUntil([&]() {
		return QueryModel::ReadFrame(fQuery.c_str(), &kept) && kept == expected;
	}, 5000));
	{
		BNode node(fQuery.c_str());
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(B_QUERY_FRAME_ATTR, &info), B_OK);
		EXPECT_EQ(info.type, uint32(B_RECT_TYPE));
		EXPECT_EQ(info.size, 16);
		float values[4];
		ASSERT_EQ(node.ReadAttr(B_QUERY_FRAME_ATTR, B_RECT_TYPE, 0, values, 16), 16);
		// The rectangle is stored as left, top, right, bottom: 210 + 500 gives 710 and 160 + 300
		// gives 460.
		EXPECT_EQ(values[0], 210.0f);
		EXPECT_EQ(values[1], 160.0f);
		EXPECT_EQ(values[2], 710.0f);
		EXPECT_EQ(values[3], 460.0f);
	}
	window->PostMessage(B_QUIT_REQUESTED);
	// The condition never holds, so this just runs the loop for 200 ms, in which the window can
	// handle the quit message. The result is of no interest.
	RunUntil([]() { return false; }, 200);

	QueryWindow* again = new QueryWindow(fQuery.c_str());
	// The frame is compared before any Show, so the constructor has to take it from the file.
	EXPECT_EQ(again->Frame(), expected);
	again->Lock();
	again->Quit();
}

TEST_F(QueryWindowTest, TheModelReadsAgainOnlyWhatChanged)
{
	// Later than every file's status time, so unchanged files count as
	// settled and keep their values.
	ClockGuard clock(int64(real_time_clock()) + 60);
	QueryModel model;
	ASSERT_EQ(model.SetTo(fQuery.c_str()), B_OK);
	status_t status = B_ERROR;
	EXPECT_TRUE(model.Refresh(&status));
	EXPECT_EQ(status, B_OK);
	ASSERT_EQ(model.Rows().size(), 2u);
	// Refresh tells whether the rows changed, not whether it worked. With nothing written since
	// the first call it must give false; the status comes through the optional argument.
	EXPECT_FALSE(model.Refresh());

	{
		BNode node((fEvents + "/Dentist").c_str());
		WriteString(node, "EVENT:Summary", "Dentist, new time");
	}
	EXPECT_TRUE(model.Refresh());
	int32 row = model.FindRow((fEvents + "/Dentist").c_str());
	ASSERT_GE(row, 0);
	// The values follow the columns: 0 is the file name and 1 the first attribute, Summary.
	EXPECT_EQ(model.Rows()[size_t(row)].values[1], "Dentist, new time");
	EXPECT_EQ(model.Rows()[size_t(row)].values[0], "Dentist");
	EXPECT_FALSE(model.Refresh());
}

TEST(QueryWindowFailures, AFileWithoutAValidPredicateIsRefused)
{
	App();
	std::string path = testenv::Home() + "/not a query";
	ASSERT_TRUE(testenv::WriteFile(path, ""));
	QueryWindow* window = new QueryWindow(path.c_str());
	EXPECT_EQ(window->InitCheck(), B_BAD_VALUE);
	// A window that failed its InitCheck is still a live object and has to be closed the same way.
	window->Lock();
	window->Quit();

	std::string broken = MakeQueryFile(testenv::Home() + "/broken query", "((EVENT:Alarm==");
	window = new QueryWindow(broken.c_str());
	EXPECT_EQ(window->InitCheck(), B_BAD_VALUE);
	window->Lock();
	window->Quit();
}

struct FormatCase {
	const char* label;
	type_code type;
	// A std::string, because values hold zero bytes and their exact length counts.
	std::string bytes;
	const char* expected;
};

std::string Bytes(const void* data, size_t size)
{
	return std::string((const char*)data, size);
}

const int32 kStart = 1798108200;
const int32 kNumber = -42;
const float kFloat = 1.5f;

// gtest finds this by the argument's type and prints the label. Without it a failure would show
// the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.label; }

class ValueFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ValueFormat, ShowsAttributeValuesAsText)
{
	const FormatCase& c = GetParam();
	EXPECT_EQ(QueryModel::FormatValue(c.type, c.bytes.data(), c.bytes.size()), c.expected);
}

// The lengths are written out because a string made from a plain literal would end at its first
// zero byte: "Dentist\0" has to arrive as 8 bytes, terminator included. A time of 2 bytes instead
// of 4 gives empty text. The labels become test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ValueFormat,
	testing::Values(FormatCase{"string", B_STRING_TYPE, std::string("Dentist\0", 8), "Dentist"},
		FormatCase{"multi_line", B_STRING_TYPE, std::string("a\nb\0", 4), "a b"},
		FormatCase{"empty_string", B_STRING_TYPE, std::string("\0", 1), ""},
		FormatCase{"time", B_TIME_TYPE, Bytes(&kStart, 4), "2026-12-24 10:30"},
		FormatCase{"short_time", B_TIME_TYPE, std::string("ab", 2), ""},
		FormatCase{"int32", B_INT32_TYPE, Bytes(&kNumber, 4), "-42"},
		FormatCase{"float", B_FLOAT_TYPE, Bytes(&kFloat, 4), "1.5"},
		FormatCase{"bool", B_BOOL_TYPE, std::string("\1", 1), "true"},
		FormatCase{"binary", B_RAW_TYPE, std::string("\1\2\3", 3), ""}),
	[](const testing::TestParamInfo<FormatCase>& info) { return info.param.label; });

TEST(QueryPredicate, FindsTheTypeItAsksFor)
{
	EXPECT_EQ(QueryModel::PredicateType(kActive), "text/x-Agendo");
	EXPECT_EQ(QueryModel::PredicateType("((EVENT:Alarm=Rule)&&(BEOS:TYPE == \"text/x-a\"))"),
		"text/x-a");
	EXPECT_EQ(QueryModel::PredicateType("EVENT:Extd=='-U*'"), "");
	// A pattern names no single type, so there is none whose columns could be shown.
	EXPECT_EQ(QueryModel::PredicateType("BEOS:TYPE=='text/*'"), "");
	EXPECT_EQ(QueryModel::PredicateType("BEOS:TYPE=='unclosed"), "");
}

TEST(QueryFrame, OnlyAWholeSensibleFrameIsTaken)
{
	std::string path = testenv::Home() + "/frames";
	ASSERT_TRUE(testenv::WriteFile(path, ""));
	BNode node(path.c_str());
	BRect frame;
	EXPECT_FALSE(QueryModel::ReadFrame(path.c_str(), &frame));
	// Two floats are 8 bytes, half of a rectangle.
	float half[2] = {10, 20};
	ASSERT_EQ(node.WriteAttr(B_QUERY_FRAME_ATTR, B_RECT_TYPE, 0, half, 8), 8);
	EXPECT_FALSE(QueryModel::ReadFrame(path.c_str(), &frame));
	// Full size, but the right edge at 100 lies left of the left edge at 300.
	float inverted[4] = {300, 300, 100, 100};
	ASSERT_EQ(node.WriteAttr(B_QUERY_FRAME_ATTR, B_RECT_TYPE, 0, inverted, 16), 16);
	EXPECT_FALSE(QueryModel::ReadFrame(path.c_str(), &frame));
	ASSERT_EQ(QueryModel::WriteFrame(path.c_str(), BRect(10, 20, 410, 320)), B_OK);
	ASSERT_TRUE(QueryModel::ReadFrame(path.c_str(), &frame));
	EXPECT_EQ(frame, BRect(10, 20, 410, 320));
}

} // namespace
