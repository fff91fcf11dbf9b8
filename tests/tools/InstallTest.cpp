// cmake --install into a scratch prefix (with a blank in its name): the
// programs started from there, with the test's private home, record
// application hints that point into the prefix and find each other, load a
// non-English dictionary from the prefix's data folder, name the installed
// watcher in the user boot script, and the desktop entries start the
// installed programs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "BMimeType.h"
#include "BPath.h"
#include "BRoster.h"
#include "DesktopLaunch.h"
#include "EventFile.h"
#include "LanguageSettings.h"
#include "MessageBus.h"
#include "TestEnvironment.h"
#include "ToolTestSupport.h"
#include "entry_ref.h"

namespace {

class Installation : public testing::Test {
protected:
	// One installation for all cases of this process.
	static void SetUpTestSuite()
	{
		if (!HaveProgram("cmake")) {
			sSkip = "needs cmake";
			return;
		}
		sPrefix = testenv::Root() + "/my prefix";
		std::string output;
		if (RunProgram({"cmake", "--install", AGENDO_BUILD_DIR, "--prefix", sPrefix}, &output) != 0)
			sError = "cmake --install failed:\n" + output;
	}

	void SetUp() override
	{
		if (!sSkip.empty())
			GTEST_SKIP() << sSkip;
		ASSERT_TRUE(sError.empty()) << sError;
	}

	// Runs an installed program offscreen until it has shown its first
	// window, which is kept as a picture; its exit status.
	static int Start(const char* program, const std::vector<std::string>& arguments,
		std::string* output, const char* picture)
	{
		std::vector<std::string> argv = {sPrefix + "/bin/" + program};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		const std::string file = testenv::Root() + "/" + picture;
		const int status = RunProgram(argv, output,
			{"AGENDO_RENDER_FIRST_WINDOW=" + file, "QT_QPA_PLATFORM=offscreen", "AGENDO_DEBUG=1"});
		RunProgram({"mkdir", "-p", AGENDO_TEST_OUTPUT_DIR});
		RunProgram({"cp", file, std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + picture});
		return status;
	}

	static std::string Hint(const char* signature)
	{
		entry_ref ref;
		if (BMimeType(signature).GetAppHint(&ref) != B_OK)
			return "(none)";
		return BPath(&ref).Path() != nullptr ? BPath(&ref).Path() : "(no path)";
	}

	static std::string sPrefix;
	static std::string sSkip;
	static std::string sError;
};

std::string Installation::sPrefix;
std::string Installation::sSkip;
std::string Installation::sError;

TEST_F(Installation, PutsEverythingUnderThePrefix)
{
	for (const char* file : {"bin/Agendo", "bin/Vigilbar", "bin/Tracker", "bin/query",
			"bin/mkindex", "bin/catattr", "share/agendo/Dictionaries/Agendo.deDE",
			"share/agendo/Dictionaries/Agendo.frFR", "share/applications/agendo.desktop",
			"share/mime/packages/agendo.xml", "share/icons/hicolor/48x48/apps/agendo.png",
			"share/icons/hicolor/scalable/apps/vigilbar.svg"})
		EXPECT_TRUE(Exists(sPrefix + "/" + file)) << file;
	// The dictionaries live in the data folder only.
	EXPECT_FALSE(Exists(sPrefix + "/bin/Dictionaries"));
	// A direct installation brings the prefix's MIME database up to date.
	EXPECT_TRUE(Exists(sPrefix + "/share/mime/text/x-agendo.xml"));
}

// The Exec line of each entry names the installed program, quoted for the
// blank of the prefix.
TEST_F(Installation, DesktopEntriesStartTheInstalledPrograms)
{
	const struct {
		const char* entry;
		const char* program;
	} kEntries[] = {
		{"agendo", "Agendo"},
		{"vigilbar", "Vigilbar"},
		{"agendo-tracker", "Tracker"},
	};
	for (const auto& entry : kEntries) {
		const std::string path = sPrefix + "/share/applications/" + entry.entry + ".desktop";
		std::string exec;
		for (const std::string& line : Lines(testenv::ReadFile(path)))
			if (line.rfind("Exec=", 0) == 0)
				exec = line.substr(5);
		std::vector<std::string> arguments;
		ASSERT_EQ(desktop_exec_arguments(exec.c_str(), &arguments), B_OK) << exec;
		ASSERT_FALSE(arguments.empty());
		EXPECT_EQ(arguments[0], sPrefix + "/bin/" + entry.program) << exec;
		if (HaveProgram("desktop-file-validate")) {
			std::string report;
			EXPECT_EQ(RunProgram({"desktop-file-validate", path}, &report), 0) << report;
		}
	}
}

TEST_F(Installation, ProgramsFindTheirDictionariesAndEachOther)
{
	// German, remembered as the set-up script and the language menus do.
	mkdir((testenv::Home() + "/.config/_LP_x-vnd.Lx").c_str(), 0755);
	ASSERT_STREQ(AskStrSetting("Agendo", "deDE", true), "deDE");

	std::string output;
	ASSERT_EQ(Start("Agendo", {}, &output, "installed-agendo-german.png"), 0) << output;
	const std::string dictionary = sPrefix + "/share/agendo/Dictionaries/Agendo.deDE";
	EXPECT_NE(output.find("LxLabel: '" + dictionary + "' replaced"), std::string::npos) << output;
	EXPECT_EQ(output.find("' replaced 0 labels"), std::string::npos) << output;

	// Each program records its own hint, the editor those of the programs
	// beside it: all point into the prefix, and the roster finds them there.
	const struct {
		const char* signature;
		const char* program;
	} kPrograms[] = {
		{EDITOR_SIGNATURE, "Agendo"},
		{WATCHER_SIGNATURE, "Vigilbar"},
		{B_TRACKER_SIGNATURE, "Tracker"},
	};
	for (const auto& program : kPrograms) {
		EXPECT_EQ(Hint(program.signature), sPrefix + "/bin/" + program.program)
			<< program.signature;
		entry_ref ref;
		ASSERT_EQ(be_roster->FindApp(program.signature, &ref), B_OK) << program.signature;
		EXPECT_EQ(std::string(BPath(&ref).Path()), sPrefix + "/bin/" + program.program);
	}

	// The watcher without a tray shows its own window; Tracker opens a
	// saved query the editor made.
	ASSERT_EQ(Start("Vigilbar", {}, &output, "installed-vigilbar.png"), 0) << output;
	EXPECT_NE(output.find("No system tray is available"), std::string::npos) << output;
	EXPECT_EQ(Hint(WATCHER_SIGNATURE), sPrefix + "/bin/Vigilbar");
	const std::string query = testenv::Home() + "/.config/Agendo/Ev_Warn";
	ASSERT_EQ(Start("Tracker", {query}, &output, "installed-tracker.png"), 0) << output;
	EXPECT_NE(output.find("Tracker: Ev_Warn lists 0:"), std::string::npos) << output;
}

// The editor's second start adds the watcher's block to the boot script:
// it starts the installed watcher.
TEST_F(Installation, BootScriptStartsTheInstalledWatcher)
{
	std::string output;
	ASSERT_EQ(Start("Agendo", {}, &output, "installed-agendo-1.png"), 0) << output;
	ASSERT_EQ(Start("Agendo", {}, &output, "installed-agendo-2.png"), 0) << output;
	const std::string script =
		testenv::ReadFile(testenv::Home() + "/.config/boot/UserBootscript");
	EXPECT_NE(script.find("\n#'" + sPrefix + "/bin'/Vigilbar &\n"), std::string::npos) << script;
	EXPECT_EQ(script.find(AGENDO_BUILD_DIR), std::string::npos) << script;
}

} // namespace
