// The form's exchange commands: export through the save panel, the text and
// calendar imports with their one question, drops of people, cards and
// bookmarks, and the link and mail buttons handing their texts to the
// desktop's helpers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BAlert.h"
#include "BButton.h"
#include "BFilePanel.h"
#include "BString.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BTextView.h"
#include "ControlsTestSupport.h"
#include "Datum.h"
#include "EventFile.h"
#include "EventType.h"
#include "FindDirectory.h"
#include "FormTestSupport.h"
#include "InterfaceTesting.h"
#include "MailAndLinks.h"
#include "TEventView.h"
#include "TTextControl.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

using namespace form_test;
namespace fs = std::filesystem;

namespace {

// 08:40:00 UTC on that day, a Thursday. Expected times follow from it: a start of kNow + 86400 is
// exported as 20260306T084000Z.
const int64 kNow = 1772700000;	// 2026-03-05

std::string Data(const char* name)
{
	return std::string(EXCHANGE_DATA_DIR) + "/" + name;
}

// The questions and alerts of a case, answered with a chosen button.
struct Asked {
	std::string title;
	std::string text;
};
// Shared by all cases and filled by the alert hook. It keeps growing until AnswerWith clears it,
// so counts cover every alert since the last AnswerWith.
std::vector<Asked> sAsked;

// Empties the record and installs a hook that answers alerts in place of a user. Call it again in
// the middle of a case to change the answer and start counting afresh.
void AnswerWith(int32 button)
{
	sAsked.clear();
	set_alert_test_hook([button](const char* title, const char* text, const char* buttons[3]) {
		sAsked.push_back({title != nullptr ? title : "", text != nullptr ? text : ""});
		// Only alerts titled "AgendoAsk" get the chosen button; any other alert is recorded too,
		// but dismissed with button 0.
		return std::string(title != nullptr ? title : "") == "AgendoAsk" ? button : int32(0);
	});
}

// Counts only the question about the end time, by its exact title and text, so other alerts in the
// record don't disturb the number.
int32 Questions()
{
	int32 count = 0;
	for (const Asked& asked : sAsked)
		count += asked.title == "AgendoAsk" && asked.text == "move DTEND into DTSTART ?";
	return count;
}

// The desktop helpers stand in as the program recorder, which logs its
// arguments.
class Helpers {
public:
	// Puts a folder with the two links in front of PATH, so a lookup of xdg-open or xdg-email
	// finds the recorder first. Create the object before the action that launches a helper. The
	// old log is removed so that Line can't return an earlier case's entry.
	Helpers()
	{
		fBin = testenv::Root() + "/helper-bin";
		fLog = testenv::Root() + "/helper.log";
		fs::create_directories(fBin);
		fs::remove(fLog);
		for (const char* name : {"xdg-open", "xdg-email"}) {
			// create_symlink throws when the name already exists, and an earlier case may have
			// left its link here.
			fs::remove(fBin + "/" + name);
			fs::create_symlink(AGENDO_PROGRAM_RECORDER, fBin + "/" + name);
		}
		fPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
		setenv("PATH", (fBin + ":" + fPath).c_str(), 1);
		setenv("AGENDO_PROGRAM_LOG", fLog.c_str(), 1);
	}
	~Helpers() { setenv("PATH", fPath.c_str(), 1); }

	// The logged line, waited for.
	std::string Line()
	{
		std::string text;
		// The helper runs as a process of its own, so its log may appear late or half written. The
		// closing newline marks a complete line. The wait is at most 100 rounds of 50 ms, about
		// five seconds; after that whatever was read is returned, and the caller's comparison
		// fails.
		for (int i = 0; i < 100; i++) {
			text = fs::exists(fLog) ? testenv::ReadFile(fLog) : std::string();
			if (!text.empty() && text.back() == '\n')
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		if (!text.empty() && text.back() == '\n')
			text.pop_back();
		return text;
	}

private:
	std::string fBin;
	std::string fLog;
	std::string fPath;
};

class FormExchangeTest : public testing::Test {
protected:
	void SetUp() override
	{
		controls_test::EnsureApplication();
		controls_test::UseLanguage("en");
		ResetEvents();
		CreateEventIndexes();
		// Button 1 is the default answer, which leaves the end time where it is. The call also
		// drops alerts recorded by the previous case.
		AnswerWith(1);
		// A static member, so a value set by another case would otherwise carry over into this
		// one.
		Datum::fDFormat = 0;
	}

	void TearDown() override
	{
		// fWindow is still null here in the cases that use OpenMailing instead of Open.
		EndFormCase(fWindow);
		// The panel hooks capture locals of the test body by reference. Those are gone by now, so
		// the hook must not outlive the case.
		BFilePanel::SetTestHook({});
	}

	// Keeps the window in fWindow, which Post and TearDown rely on. Call it before Post.
	TEventView* Open(const std::string& path = std::string())
	{
		fWindow = OpenForm(path);
		return fWindow->Form();
	}

	// Sent to the form, as its buttons and the window's commands do.
	void Post(uint32 what)
	{
		fWindow->PostMessage(what, fWindow->Form());
		test_process_events();
	}

	// As a fixture member it is built before SetUp and destroyed after TearDown, so it covers the
	// whole case.
	ClockGuard fClock{kNow};
	FormWindow* fWindow = nullptr;
};

TEST_F(FormExchangeTest, ExportWritesTheFileThePanelNames)
{
	Open(WriteEvent({.name = "Visit", .summary = "Visit, aunt",
		.description = "Bring cake", .alarm = "PT15M", .start = kNow + 86400,
		.end = kNow + 90000}));
	std::string target = testenv::Home() + "/export.ics";
	std::string suggested;
	BFilePanel::SetTestHook([&](BFilePanel* panel, file_panel_answer* answer) {
		answer->paths = {target};
		return true;
	});
	Post(FORM_EXPORT);
	test_process_events();
	std::string text = testenv::ReadFile(target);
	// The comma in the summary must come out escaped with a backslash. The newlines on both sides
	// pin a whole line, so a longer property name or trailing text would not match.
	EXPECT_NE(std::string::npos, text.find("\nSUMMARY:Visit\\, aunt\n")) << text;
	EXPECT_NE(std::string::npos, text.find("\nDESCRIPTION:Bring cake\n")) << text;
	// The alarm is kept as a plain duration, PT15M, and is written with a minus sign, as a trigger
	// before the start.
	EXPECT_NE(std::string::npos, text.find("\nTRIGGER:-PT15M\n")) << text;
	EXPECT_NE(std::string::npos, text.find("\nDTSTART:20260306T084000Z\n")) << text;
	EXPECT_TRUE(sAsked.empty());
}

TEST_F(FormExchangeTest, AFailedExportIsShown)
{
	Open(WriteEvent({.name = "Visit", .summary = "Visit", .start = kNow}));
	BFilePanel::SetTestHook([&](BFilePanel* panel, file_panel_answer* answer) {
		// The parent folders don't exist, so the file can't be created and the export has to
		// report it.
		answer->paths = {testenv::Home() + "/no/such/folder/export.ics"};
		return true;
	});
	Post(FORM_EXPORT);
	test_process_events();
	ASSERT_EQ(1u, sAsked.size());
	EXPECT_EQ("AgendoInfo", sAsked[0].title);
	EXPECT_NE(std::string::npos, sAsked[0].text.find("could not be written")) << sAsked[0].text;
}

TEST_F(FormExchangeTest, TextImportFillsTheFormAndAsksOnce)
{
	std::string copy = testenv::Home() + "/kickoff.ics";
	fs::copy_file(Data("thunderbird.ics"), copy, fs::copy_options::overwrite_existing);
	TEventView* form = Open(copy);
	AnswerWith(1);
	Post(FORM_IMPORT);
	EXPECT_STREQ("Project kickoff", form->GetField(FORM_SUMMARY));
	EXPECT_STREQ("Room 4, Main building", form->GetField(FORM_LOCATION));
	EXPECT_STREQ("PT15M", form->AlarmChoice());
	EXPECT_NE(nullptr, strstr(form->GetField(FORM_DESCRIPTION), "ATTENDEE;\nbob@example.com\n"));
	EXPECT_TRUE(form->HasAttendees());
	EXPECT_FALSE(form->MailButton()->IsHidden());
	// Button 1 declines the move, so start and end must still differ after the import.
	EXPECT_EQ(1, Questions());
	EXPECT_NE(form->StartValue()->fTime, form->EndValue()->fTime);

	// "Yes" moves the end into the start.
	AnswerWith(0);
	// The same file is imported again into the same form. AnswerWith has emptied the record, so
	// the count of one belongs to this second import alone.
	Post(FORM_IMPORT);
	EXPECT_EQ(1, Questions());
	EXPECT_EQ(form->StartValue()->fTime, form->EndValue()->fTime);
}

TEST_F(FormExchangeTest, CalendarImportAsksOnceForAllEvents)
{
	std::string copy = testenv::Home() + "/google.ics";
	fs::copy_file(Data("google.ics"), copy, fs::copy_options::overwrite_existing);
	TEventView* form = Open(copy);
	AnswerWith(1);
	entry_ref ref = RefOf(copy);
	// SeparatFromCalendar is called directly from the test and not through a message, so the
	// window's looper must be locked around it. It is unlocked again before the events are
	// processed.
	form->LockLooper();
	form->SeparatFromCalendar(&ref);
	form->UnlockLooper();
	test_process_events();
	EXPECT_EQ(1, Questions());
	std::set<std::string> names;
	for (const auto& entry : fs::directory_iterator(testenv::Home() + "/events"))
		names.insert(entry.path().filename().string());
	// Each event becomes a file named after the calendar without its extension, a dot and the
	// summary, with spaces turned into underscores: "Every other Tuesday" gives
	// google.Every_other_Tuesday. The whole folder is compared, so a stray or doubled file fails
	// too.
	EXPECT_EQ((std::set<std::string>{"google.Handover", "google.Holiday", "google.Standup",
		"google.Every_other_Tuesday"}), names);
	bool reported = false;
	for (const Asked& asked : sAsked)
		reported = reported || asked.text.find(" Imported 4 Events.\n\n") == 0;
	EXPECT_TRUE(reported);
	// The form shows the last event and still belongs to the calendar.
	EXPECT_STREQ("Every other Tuesday", form->GetField(FORM_SUMMARY));
	EXPECT_STREQ(copy.c_str(), BPath(form->Ref()).Path());
	controls_test::RenderToFile(fWindow, "form-after-calendar-import.png");

	// A rule event shown after its import.
	std::string standup = testenv::Home() + "/standup.ics";
	// The doubled backslash puts a literal \n into the file, the calendar format's escape for a
	// line break, so the link starts a line of its own in the description. 9 March 2026 is a
	// Monday and so fits the rule's BYDAY.
	testenv::WriteFile(standup, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Standup\r\n"
		"DESCRIPTION:Daily round\\nhttps://example.org/board\r\n"
		"DTSTART:20260309T080000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n"
		"ATTENDEE:mailto:team@example.org\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
	ref = RefOf(standup);
	form->LockLooper();
	form->SeparatFromCalendar(&ref);
	form->UnlockLooper();
	test_process_events();
	EXPECT_STREQ("Rule", form->AlarmChoice());
	EXPECT_FALSE(form->UrlButton()->IsHidden());
	EXPECT_FALSE(form->MailButton()->IsHidden());
	controls_test::RenderToFile(fWindow, "form-after-rule-import.png");
}

TEST_F(FormExchangeTest, DroppedPeopleCardsAndBookmarks)
{
	TEventView* form = Open(WriteEvent({.name = "Drop", .summary = "Drop", .start = kNow}));
	std::string people = testenv::Root() + "/people";
	fs::create_directories(people);
	std::string person = people + "/Anna";
	testenv::WriteFile(person, "");
	{
		// The person file is empty; its type and address live in attributes. The size written
		// includes the terminating null.
		BNode node(person.c_str());
		BNodeInfo(&node).SetType("application/x-person");
		const char email[] = "anna@example.org";
		node.WriteAttr("META:email", B_STRING_TYPE, 0, email, sizeof(email));
	}
	std::string card = people + "/bob.vcf";
	testenv::WriteFile(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Stone\r\n"
		"EMAIL;TYPE=INTERNET:bob@example.com\r\nEND:VCARD\r\n");
	std::string bookmark = people + "/Site";
	testenv::WriteFile(bookmark, "");
	{
		BNode node(bookmark.c_str());
		BNodeInfo(&node).SetType("application/x-vnd.Be-bookmark");
		const char url[] = "https://example.org/plan";
		node.WriteAttr("META:url", B_STRING_TYPE, 0, url, sizeof(url));
	}
	BMessage drop(B_SIMPLE_DATA);
	for (const std::string& path : {person, card, bookmark}) {
		entry_ref ref = RefOf(path);
		drop.AddRef("refs", &ref);
	}
	fWindow->PostMessage(&drop, form);
	test_process_events();
	// The link goes to the top although the bookmark was dropped last, and the addresses follow
	// under ATTENDEE; in drop order. The person gives a bare address, the card a name with the
	// address in angle brackets.
	EXPECT_STREQ("https://example.org/plan\n\nATTENDEE;\nanna@example.org\nBob Stone <bob@example.com>\n",
		form->GetField(FORM_DESCRIPTION));
	EXPECT_STREQ("-U-M--", form->ExtendedFlags());
	EXPECT_FALSE(form->UrlButton()->IsHidden());
}

TEST_F(FormExchangeTest, TheUrlButtonOpensTheLinkWithTheDesktopBrowser)
{
	Helpers helpers;
	Open(WriteEvent({.name = "Web", .summary = "Web",
		.description = "Notes\nhttps://example.org/a?b=1&c=2 more\n", .start = kNow}));
	Post(FORM_URL);
	// The link ends at the space before "more". Its ? and & must reach the helper unchanged, as
	// one argument after the tab.
	EXPECT_EQ("xdg-open\thttps://example.org/a?b=1&c=2", helpers.Line());
}

TEST_F(FormExchangeTest, MailGoesToTheDesktopMailerPercentEncoded)
{
	Helpers helpers;
	OpenMailing("x\nATTENDEE;\nanna@example.org\nbob@example.com\nBob Stone <b2@example.com>\n",
		"Plan & budget? #1", true);
	EXPECT_EQ("xdg-email\tmailto:anna@example.org?subject=Plan%20%26%20budget%3F%20%231"
		"&cc=bob@example.com,b2@example.com", helpers.Line());
}

TEST_F(FormExchangeTest, TheSystemMailClientGetsADraftInTheTemporaryFolder)
{
	Helpers helpers;
	BMimeType email("text/x-email");
	email.Install();
	// The preferred application for mail decides the route: with this one set, a draft file is
	// written and opened, and xdg-email is not used.
	email.SetPreferredApp("application/x-vnd.Be-MAIL");
	BPath temp;
	find_directory(B_SYSTEM_TEMP_DIRECTORY, &temp);
	std::string draft = std::string(temp.Path()) + "/EventDraft";
	// A longer old draft is put in place first. If the new one did not truncate it, some of the
	// 300 letters would remain after the two expected bytes.
	testenv::WriteFile(draft, std::string(300, 'o'));
	OpenMailing("Notes\n\nATTENDEE;\nanna@example.org\nbob@example.com\ncarl@example.net\n",
		"Hi", false);
	// Removed before the checks, so the preferred application doesn't carry over into other mail
	// cases.
	email.Delete();
	EXPECT_EQ("\n ", testenv::ReadFile(draft));
	BNode node(draft.c_str());
	BString value;
	node.ReadAttrString("MAIL:to", &value);
	EXPECT_STREQ("anna@example.org", value.String());
	node.ReadAttrString("MAIL:name", &value);
	EXPECT_STREQ("anna@example.org", value.String());
	node.ReadAttrString("MAIL:cc", &value);
	// The first attendee is the recipient; the remaining ones are joined with a comma that has a
	// space on both sides.
	EXPECT_STREQ("bob@example.com , carl@example.net", value.String());
	node.ReadAttrString("MAIL:subject", &value);
	EXPECT_STREQ("Event", value.String());
	int32 flag = 0;
	node.ReadAttr("MAIL:draft", B_INT32_TYPE, 0, &flag, sizeof(flag));
	EXPECT_EQ(1, flag);
	char type[B_MIME_TYPE_LENGTH] = "";
	BNodeInfo(&node).GetType(type);
	EXPECT_STREQ("text/x-vnd.Be-MailDraft", type);
	EXPECT_EQ("xdg-open\t" + draft, helpers.Line());
}

TEST_F(FormExchangeTest, EachExportHasItsOwnPanel)
{
	Open(WriteEvent({.name = "Twice", .summary = "Twice", .start = kNow}));
	int32 panels = 0;
	BFilePanel::SetTestHook([&](BFilePanel* panel, file_panel_answer* answer) {
		panels++;
		// The counter is raised before the name is built, so the panels answer with export-1.ics
		// and export-2.ics. Distinct names show that both exports were written and not one over
		// the other.
		answer->paths = {testenv::Home() + "/export-" + std::to_string(panels) + ".ics"};
		return true;
	});
	Post(FORM_EXPORT);
	Post(FORM_EXPORT);
	test_process_events();
	EXPECT_EQ(2, panels);
	EXPECT_TRUE(fs::exists(testenv::Home() + "/export-1.ics"));
	EXPECT_TRUE(fs::exists(testenv::Home() + "/export-2.ics"));
}

} // namespace
