// What the file manager does with what it is given: typed files go to their
// preferred application, untyped ones are typed first, folders and unknown
// types go to the desktop with an argument list, executables are started,
// query files are shown, and failures are reported.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "MessageBus.h"
#include "TestEnvironment.h"
#include "TrackerOpener.h"
#include "TrackerTestSupport.h"
#include "entry_ref.h"

using trackertest::InstallViewer;
using trackertest::LogItems;
using trackertest::WaitUntil;
using trackertest::WriteTypedFile;

namespace {

const char* kApp = "application/x-vnd.agendo-tracker-viewer";
const char* kDocType = "text/x-vnd.agendo-tracker-doc";

// Runs the opener against a real viewer program but with a faked runner. Outside commands are not
// started: their argument lists are collected in fRuns and their results come from fAnswers. What
// the viewer received is read from its log, fLog.
class TrackerOpenerTest : public testing::Test {
protected:
	void SetUp() override
	{
		// An ASSERT that fails inside a helper leaves only the helper. The wrapper makes SetUp
		// stop too, here and wherever a test calls such a helper.
		ASSERT_NO_FATAL_FAILURE(InstallViewer(kApp, kDocType, &fLog));
		BMimeType doc(kDocType);
		BMessage extensions;
		extensions.AddString("extensions", "tdoc");
		ASSERT_EQ(doc.SetFileExtensions(&extensions), B_OK);

		fOpener.SetRunner([this](const std::vector<std::string>& argv, int) {
			fRuns.push_back(argv);
			TrackerOpener::Run run;
			// The program name is the key, exactly as it stands in argv[0]. A program without an
			// answer gets a default Run, so a test has to call Answer before Open if the result
			// matters.
			auto found = fAnswers.find(argv.empty() ? "" : argv[0]);
			if (found == fAnswers.end())
				return run;
			return found->second;
		});
	}

	void TearDown() override
	{
		// The viewer is a separate process that outlives the test body. It must be off the bus
		// before the next test, which expects its first file to launch the viewer and would
		// otherwise find it running.
		for (const bus_app_info& app : message_bus_running(kApp))
			message_bus_send_to_team(app.team, BMessage('RQut'));
		WaitUntil([]() { return message_bus_running(kApp).empty(); }, 10000);
	}

	// Prepares the result of a command that started and ended. A second call for the same program
	// replaces the first.
	void Answer(const char* program, int exitCode, const char* output = "")
	{
		TrackerOpener::Run run;
		run.started = true;
		run.finished = true;
		run.exitCode = exitCode;
		run.output = output;
		fAnswers[program] = run;
	}

	std::string TypeOf(const std::string& path)
	{
		BNode node(path.c_str());
		BNodeInfo info(&node);
		char type[B_MIME_TYPE_LENGTH] = "";
		info.GetType(type);
		return type;
	}

	std::string fLog;
	TrackerOpener fOpener;
	std::vector<std::vector<std::string>> fRuns;
	std::map<std::string, TrackerOpener::Run> fAnswers;
};

TEST_F(TrackerOpenerTest, ATypedFileOpensInItsPreferredApplication)
{
	// Blanks, quotes, a dollar sign and a semicolon would be changed or split by a shell. The name
	// has to arrive unaltered.
	std::string path = testenv::Home() + "/events/Dentist 'at' $noon; -x";
	ASSERT_NO_FATAL_FAILURE(WriteTypedFile(path, kDocType));
	TrackerOpener::Result result = fOpener.Open(path.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kLaunched) << result.report;
	// The viewer writes its log from another process, so the test has to poll for the line.
	ASSERT_TRUE(WaitUntil([&]() { return !LogItems(fLog, "ref").empty(); }));
	EXPECT_EQ(LogItems(fLog, "ref"), std::vector<std::string>{path});

	// The application is single launch: the next file goes to it.
	std::string second = testenv::Home() + "/events/second";
	ASSERT_NO_FATAL_FAILURE(WriteTypedFile(second, kDocType));
	result = fOpener.Open(second.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kDelivered) << result.report;
	ASSERT_TRUE(WaitUntil([&]() { return LogItems(fLog, "ref").size() == 2; }));
	EXPECT_EQ(LogItems(fLog, "ref")[1], second);
	// A single "ready" line shows that the second file did not start a second viewer.
	EXPECT_EQ(LogItems(fLog, "ready").size(), 1u);
	EXPECT_TRUE(fRuns.empty());
}

TEST_F(TrackerOpenerTest, AnUntypedFileIsTypedByItsExtensionFirst)
{
	std::string path = testenv::Home() + "/notes.tdoc";
	ASSERT_TRUE(testenv::WriteFile(path, "text"));
	TrackerOpener::Result result = fOpener.Open(path.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kLaunched) << result.report;
	EXPECT_EQ(result.type, kDocType);
	// The type found must also be stored in the file, not just reported in the result.
	EXPECT_EQ(TypeOf(path), kDocType);
	ASSERT_TRUE(WaitUntil([&]() { return !LogItems(fLog, "ref").empty(); }));
	EXPECT_EQ(LogItems(fLog, "ref"), std::vector<std::string>{path});
	EXPECT_TRUE(fRuns.empty()) << "the desktop was asked although the extension is known";
}

TEST_F(TrackerOpenerTest, AnUntypedFileIsTypedByTheDesktopWhenTheExtensionIsUnknown)
{
	std::string path = testenv::Home() + "/no extension 'quoted'";
	ASSERT_TRUE(testenv::WriteFile(path, "text"));
	// The output ends with a line break, as a command prints it. It has to be cut off, since the
	// stored type is compared exactly below.
	Answer("xdg-mime", 0, "text/x-vnd.agendo-tracker-doc\n");
	TrackerOpener::Result result = fOpener.Open(path.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kLaunched) << result.report;
	ASSERT_EQ(fRuns.size(), 1u);
	std::vector<std::string> expected = {"xdg-mime", "query", "filetype", path};
	// The whole path is one argument, with its blank and quotes untouched.
	EXPECT_EQ(fRuns[0], expected);
	EXPECT_EQ(TypeOf(path), kDocType);
	ASSERT_TRUE(WaitUntil([&]() { return !LogItems(fLog, "ref").empty(); }));
}

TEST_F(TrackerOpenerTest, FoldersAndTypesWithoutOurApplicationGoToTheDesktop)
{
	std::string folder = testenv::Home() + "/a folder; 'x'";
	ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
	Answer("xdg-open", 0);
	TrackerOpener::Result result = fOpener.Open(folder.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kFolder) << result.report;
	ASSERT_EQ(fRuns.size(), 1u);
	EXPECT_EQ(fRuns[0], (std::vector<std::string>{"xdg-open", folder}));

	std::string picture = testenv::Home() + "/picture.png";
	// Nothing installs this type, so it has no preferred application. The file is typed already,
	// which is why the second recorded command is xdg-open and not xdg-mime.
	ASSERT_NO_FATAL_FAILURE(WriteTypedFile(picture, "image/x-vnd.agendo-unknown", "png"));
	result = fOpener.Open(picture.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kDesktop) << result.report;
	ASSERT_EQ(fRuns.size(), 2u);
	EXPECT_EQ(fRuns[1], (std::vector<std::string>{"xdg-open", picture}));
}

TEST_F(TrackerOpenerTest, AnExecutableIsStarted)
{
	std::string program = testenv::Root() + "/a program";
	std::string marker = program + ".ran";
	// $0 is the path the script was started with, so the marker is created next to it, under the
	// name in marker.
	ASSERT_TRUE(testenv::WriteFile(program, "#!/bin/sh\necho ran > \"$0.ran\"\n"));
	ASSERT_EQ(chmod(program.c_str(), 0755), 0);
	TrackerOpener::Result result = fOpener.Open(program.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kStarted) << result.report;
	// Waits for the content, because the shell creates the file before echo fills it. The faked
	// runner starts nothing, so the marker proves a real start.
	EXPECT_TRUE(WaitUntil([&]() { return testenv::ReadFile(marker) == "ran\n"; }));
}

TEST_F(TrackerOpenerTest, AQueryFileGoesToTheQueryWindow)
{
	std::string query = testenv::Home() + "/Ev_Aktiv";
	ASSERT_NO_FATAL_FAILURE(WriteTypedFile(query, B_QUERY_MIME_TYPE));
	std::string shown;
	fOpener.SetQueryHandler([&](const char* path) {
		shown = path;
		return B_OK;
	});
	// Relative to the working folder given with the arguments.
	TrackerOpener::Result result = fOpener.Open("Ev_Aktiv", testenv::Home().c_str());
	EXPECT_EQ(result.action, TrackerOpener::kQuery);
	// The handler has to get the full path, although Open was given only a name and a folder.
	EXPECT_EQ(shown, query);
}

// One way in which opening fails. The setUp word selects a branch in the test; besides those
// listed there is "noapp", a type whose preferred application is not installed.
struct FailureCase {
	const char* label;
	const char* setUp;     // "missing", "unknown", "nodesktop"
	const char* reportPart;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

// Takes the whole fixture along, so the cases have the same faked runner, and adds the parameter
// to it.
class TrackerOpenerFailures : public TrackerOpenerTest,
							  public testing::WithParamInterface<FailureCase> {};

TEST_P(TrackerOpenerFailures, ReportsWhatItCannotOpen)
{
	const FailureCase& c = GetParam();
	// Has no extension, so the name cannot supply a type in the "unknown" case.
	std::string path = testenv::Home() + "/thing";
	std::string kind = c.setUp;
	if (kind != "missing") {
		ASSERT_TRUE(testenv::WriteFile(path, "?"));
	}
	// The command runs but ends with a code other than 0. xdg-mime has no answer here, so it names
	// no type either.
	if (kind == "unknown")
		Answer("xdg-open", 4);
	// The file has a type, but no application for it, and xdg-open has no answer prepared.
	if (kind == "nodesktop") {
		BNode node(path.c_str());
		BNodeInfo info(&node);
		ASSERT_EQ(info.SetType("application/x-vnd.agendo-nothing-opens-this"), B_OK);
	}
	if (kind == "noapp") {
		BMimeType type("text/x-vnd.agendo-app-gone");
		ASSERT_EQ(type.Install(), B_OK);
		// The signature is set on the type, but no application is installed under it.
		ASSERT_EQ(type.SetPreferredApp("application/x-vnd.agendo-gone"), B_OK);
		BNode node(path.c_str());
		BNodeInfo info(&node);
		ASSERT_EQ(info.SetType("text/x-vnd.agendo-app-gone"), B_OK);
	}
	TrackerOpener::Result result = fOpener.Open(path.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kNothing);
	EXPECT_NE(result.report.find(c.reportPart), std::string::npos) << result.report;
	// The report must name the file as well as the reason.
	EXPECT_NE(result.report.find(path), std::string::npos) << result.report;
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackerOpenerFailures,
	testing::Values(FailureCase{"missing", "missing", "no such file or folder"},
		FailureCase{"unknown_type", "unknown", "type is unknown"},
		FailureCase{"no_desktop_application", "nodesktop", "no application is known"},
		FailureCase{"application_missing", "noapp", "with the application of its type"}),
	[](const testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

} // namespace

// A type whose preferred application is a forged store reference (as a
// copied database could bring) is read as having none: no crash, no huge
// allocation, and the file goes to the desktop like any without one.
TEST_F(TrackerOpenerTest, AForgedPreferredApplicationReadsAsNone)
{
	BMimeType type("text/x-vnd.agendo-forged");
	ASSERT_EQ(type.Install(), B_OK);
	std::string typeFile = BMimeType::DatabasePath() + "/text/x-vnd.agendo-forged";
	// The length 8 is needed because that part begins with a zero byte, at which a plain literal
	// would end. The value is 4 + 8 + 8 + 32 = 52 bytes long.
	std::string raw = std::string("MIMS") + std::string("\0AGSTOR\1", 8) + std::string(8, '\xff')
		+ std::string(32, '\x33');
	// Written straight to the type's file, because SetPreferredApp takes a signature and not raw
	// bytes.
	ASSERT_EQ(setxattr(typeFile.c_str(), "user.mime:preferred_app", raw.data(), raw.size(), 0), 0);
	char signature[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(type.GetPreferredApp(signature), B_BAD_DATA);

	std::string path = testenv::Home() + "/forged-typed";
	ASSERT_NO_FATAL_FAILURE(WriteTypedFile(path, "text/x-vnd.agendo-forged"));
	Answer("xdg-open", 0);
	TrackerOpener::Result result = fOpener.Open(path.c_str());
	EXPECT_EQ(result.action, TrackerOpener::kDesktop) << result.report;
}
