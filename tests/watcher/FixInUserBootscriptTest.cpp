// The watcher's block in the user boot script: the bytes written, the query,
// both switches, the replacement of the script, and scripts left alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BAlert.h"
#include "FixInUserBootscript.h"
#include "TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Each boot script case starts with an empty boot folder, puts a script there, calls
// FixInUserBootscript() and compares the whole file byte for byte with a string built from
// kNewScript and Block(). The three flags are init, enable and query: init adds the block, query
// asks whether the command is commented out, and with both false, enable removes or restores the
// "#" before the command. Alerts are caught in fAlerts, and Strays() shows whether a rewrite left
// temporary files. The ShellQuoted tests need no fixture and end by running a quoted path in a
// real shell.
const std::string kMarker = "# start Vigilbar (m4) 0.938  ";
const std::string kNewScript = "#!/bin/sh\n\n";

std::string Script()
{
	return UserBootscriptPath().String();
}

std::string Command()
{
	return BootscriptCommandLine().String();
}

// The block as appended: line break, marker, line break, command, line break, marker.
std::string Block(bool active)
{
	// The inactive form is exactly one byte longer, by its "#". The text ends without a line
	// break, so a block appended later brings its own at the front.
	return "\n" + kMarker + "\n" + (active ? "" : "#") + Command() + "\n" + kMarker;
}

class BootscriptTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The folder is taken from the script's path, so the fixture clears the same place that
		// the tested code writes to.
		fBoot = fs::path(Script()).parent_path().string();
		fs::remove_all(fBoot);
		fs::create_directories(fBoot);
		set_alert_test_hook([this](const char* title, const char* text, const char**) {
			fAlerts.push_back(std::string(title) + "|" + text);
			return int32(0);
		});
	}
	void TearDown() override
	{
		set_alert_test_hook(nullptr);
		fs::remove_all(fBoot);
	}
	// ASSERT_TRUE leaves only this helper when writing fails; the calling test is marked as failed
	// but runs on.
	void Write(const std::string& text) { ASSERT_TRUE(testenv::WriteFile(Script(), text)); }
	std::string Read() { return testenv::ReadFile(Script()); }
	// Names in the boot folder other than the script (left-over temporary files).
	int Strays()
	{
		int count = 0;
		for (const auto& entry : fs::directory_iterator(fBoot))
			count += entry.path().filename() != "UserBootscript";
		return count;
	}

	std::string fBoot;
	std::vector<std::string> fAlerts;
};

TEST_F(BootscriptTest, CommandLineNamesTheBuiltWatcher)
{
	EXPECT_EQ(Command(), testenv::BinDir() + "/Vigilbar &");
	// The two blanks at the end are part of the marker and must match as well.
	EXPECT_EQ(BootscriptMarkerLine(), kMarker);
	EXPECT_EQ(Script(), testenv::Home() + "/.config/boot/UserBootscript")
		<< "the boot folder lies in the XDG configuration folder";
}

TEST_F(BootscriptTest, FirstCallCreatesScriptSecondAddsBlock)
{
	// Takes away the folder that SetUp made, so that the call has to create the folder as well as
	// the script.
	fs::remove_all(fBoot);
	// False means that no block is in place yet: a call that finds no script only writes the empty
	// one, and the block waits for the next call.
	EXPECT_FALSE(FixInUserBootscript(true, false, false));
	EXPECT_EQ(Read(), kNewScript);
	EXPECT_TRUE(fAlerts.empty());

	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	// The block goes in switched off, although init was the only flag set.
	EXPECT_EQ(Read(), kNewScript + Block(false));
	ASSERT_EQ(fAlerts.size(), 1u);
	EXPECT_EQ(fAlerts[0], "AgendoInfo|\tadded\n" + kMarker + "\n#" + Command()
		+ "\n\tto UserBootscript..");

	// With the block already present the answer is still true, but the file and the alert count
	// stay as they were.
	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	EXPECT_EQ(Read(), kNewScript + Block(false)) << "the block is added once";
	EXPECT_EQ(fAlerts.size(), 1u);
	EXPECT_EQ(Strays(), 0);
}

TEST_F(BootscriptTest, MissingScriptIsCreatedWhateverTheFlags)
{
	struct Case {
		const char* name;
		bool init, enable, query;
	} cases[] = {
		{"query", false, false, true},
		{"activate", false, true, false},
		{"deactivate", false, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove(Script());
		// Even a pure query creates the script, and it answers false, the same answer as for an
		// active command.
		EXPECT_FALSE(FixInUserBootscript(c.init, c.enable, c.query));
		EXPECT_EQ(Read(), kNewScript);
	}
}

TEST_F(BootscriptTest, OtherLinesStayInFrontOfTheBlock)
{
	const std::string mine = "#!/bin/sh\nexport A=1\nmy_daemon &\n";
	Write(mine);
	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	// The script ends with a line break and the block starts with one, so an empty line lies
	// between them.
	EXPECT_EQ(Read(), mine + Block(false));
}

TEST_F(BootscriptTest, ActivatingThenDeactivatingRestoresTheBytes)
{
	// substr(1) drops the block's leading line break, because "first\n" already supplies it.
	const std::string before = "#!/bin/sh\n\nfirst\n" + Block(false).substr(1) + "\nlast line\n";
	Write(before);
	EXPECT_TRUE(FixInUserBootscript(false, false, true)) << "inactive";

	EXPECT_FALSE(FixInUserBootscript(false, true, false));
	std::string activated = Read();
	// Activating removes only the "#", hence one byte less.
	EXPECT_EQ(activated.size(), before.size() - 1);
	EXPECT_EQ(activated, "#!/bin/sh\n\nfirst\n" + Block(true).substr(1) + "\nlast line\n");
	EXPECT_FALSE(FixInUserBootscript(false, false, true)) << "active";

	// Switching off answers true and switching on false, in line with what a query would say
	// afterwards for this script.
	EXPECT_TRUE(FixInUserBootscript(false, false, false));
	EXPECT_EQ(Read(), before);
	EXPECT_TRUE(FixInUserBootscript(false, false, true));
	EXPECT_EQ(Strays(), 0);
}

TEST_F(BootscriptTest, QueryAndSwitchesOnHandMadeScripts)
{
	struct Case {
		const char* name;
		std::string script;
		bool inactive;				  // the query's answer
		std::string afterDeactivate;  // the bytes after 'UBS-'
		std::string afterActivate;	  // the bytes after 'UBS+' on the original
	};
	const std::string head = "#!/bin/sh\n\n";
	const std::string edited = head + Block(true);
	// Two markers with nothing between them: there is no command line to switch, so both switches
	// must leave the bytes alone.
	const std::string noCommand = head + "\n" + kMarker + "\n" + kMarker;
	// No marker at all, yet the line is still found and switched: the command line decides, not
	// the block around it.
	const std::string atStart = "\n#" + Command() + "\n";
	Case cases[] = {
		{"block edited by hand to active", edited, false, head + Block(false), edited},
		{"marker without command", noCommand, false, noCommand, noCommand},
		{"no block", head, false, head, head},
		{"inactive line at the very start", atStart, false, atStart, "\n" + Command() + "\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Write(c.script);
		// False covers both an active command and a script without any command, so it does not
		// prove that the watcher will start.
		EXPECT_EQ(FixInUserBootscript(false, false, true), c.inactive);
		// The switch's answer follows the request, not the content: it is true even for a script
		// with no command, where the query says false.
		EXPECT_TRUE(FixInUserBootscript(false, false, false));
		EXPECT_EQ(Read(), c.afterDeactivate);
		// The script is written anew, so that activating starts from the original and not from the
		// deactivated text.
		Write(c.script);
		EXPECT_FALSE(FixInUserBootscript(false, true, false));
		EXPECT_EQ(Read(), c.afterActivate);
	}
	EXPECT_TRUE(fAlerts.empty());
}

TEST_F(BootscriptTest, BlockOfAnotherVersionDoesNotCount)
{
	const std::string old = "#!/bin/sh\n\n\n# start Vigilbar (m4) 0.937  \n#" + Command()
		+ "\n# start Vigilbar (m4) 0.937  ";
	Write(old);
	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	// The marker contains the version, so a 0.937 block is not recognised. It stays in the script,
	// and the current block is appended after it.
	EXPECT_EQ(Read(), old + Block(false));
}

TEST_F(BootscriptTest, ReplacedScriptKeepsItsModeAndLink)
{
	Write(kNewScript);
	// Set after writing and checked after two rewrites, since a script replaced by a new file
	// would otherwise get that file's own mode.
	ASSERT_EQ(chmod(Script().c_str(), 0750), 0);
	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	EXPECT_FALSE(FixInUserBootscript(false, true, false));
	struct stat st;
	ASSERT_EQ(stat(Script().c_str(), &st), 0);
	// The mask keeps the permission bits and drops the file type that st_mode also holds.
	EXPECT_EQ(st.st_mode & 07777, 0750u);
	EXPECT_EQ(Strays(), 0);

	// A script kept elsewhere and linked in stays linked; its target changes.
	const std::string elsewhere = testenv::Root() + "/dotfiles/boot.sh";
	ASSERT_TRUE(testenv::WriteFile(elsewhere, kNewScript));
	// The old script has to go first, because create_symlink() fails on an existing name.
	fs::remove(Script());
	fs::create_symlink(elsewhere, Script());
	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	// is_symlink() looks at the name itself without following it, so a regular file put in place
	// of the link would show here.
	EXPECT_TRUE(fs::is_symlink(Script()));
	EXPECT_EQ(testenv::ReadFile(elsewhere), kNewScript + Block(false));
	fs::remove_all(testenv::Root() + "/dotfiles");
}

TEST_F(BootscriptTest, FailedWriteIsNotReportedAsAdded)
{
	// Every name for the new text is taken: nothing can be written.
	Write(kNewScript);
	for (int i = 0; i < 100; i++)
		ASSERT_TRUE(testenv::WriteFile(fBoot + "/.UserBootscript.new" + std::to_string(i), "x"));
	// Adding the block normally answers true; a failed write gives false, keeps the old script
	// whole and shows no alert.
	EXPECT_FALSE(FixInUserBootscript(true, false, false));
	EXPECT_EQ(Read(), kNewScript);
	EXPECT_TRUE(fAlerts.empty());
	EXPECT_FALSE(FixInUserBootscript(false, false, true));
}

TEST_F(BootscriptTest, UnreadableScriptIsLeftAlone)
{
	struct Case {
		const char* name;
		// A plain function pointer, so the lambdas below can capture nothing and get the path as
		// an argument.
		void (*make)(const std::string& script);
	} cases[] = {
		{"link to nothing", [](const std::string& s) {
			 fs::create_symlink(testenv::Root() + "/link-target", s);
		 }},
		{"folder", [](const std::string& s) { fs::create_directory(s); }},
		{"file without read permission", [](const std::string& s) {
			 testenv::WriteFile(s, "#!/bin/sh\nkeep me\n");
			 chmod(s.c_str(), 0200);
		 }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove_all(fBoot);
		fs::create_directories(fBoot);
		c.make(Script());
		// access() follows links, so the link to nothing fails there. A folder passes the read
		// check and has to be excluded separately.
		bool readable = access(Script().c_str(), R_OK) == 0 && !fs::is_directory(Script());
		if (readable) {
			// Root reads every file: the permission case then has nothing to show.
			fs::remove_all(Script());
			continue;
		}
		std::string before = fs::is_regular_file(Script()) ? testenv::ReadFile(Script()) : "";
		// 0 sets init, 1 enable and 2 query; 3 sets none, which is the request to deactivate.
		for (int flags = 0; flags < 4; flags++) {
			EXPECT_FALSE(FixInUserBootscript(flags == 0, flags == 1, flags == 2));
		}
		// Writing through the dangling link would have created its target.
		EXPECT_FALSE(fs::exists(testenv::Root() + "/link-target"));
		if (fs::is_regular_file(Script())) {
			chmod(Script().c_str(), 0600);
			EXPECT_EQ(testenv::ReadFile(Script()), before);
		}
		EXPECT_EQ(Strays(), 0);
		EXPECT_TRUE(fAlerts.empty());
	}
}

TEST(ShellQuotedTest, QuotesOnlyWhatTheShellWouldChange)
{
	// A single quote cannot stand inside single quotes, so it's becomes 'it'\''s': close, escaped
	// quote, reopen. Empty text becomes '' so that the shell still sees a word.
	struct Case {
		const char* text;
		const char* quoted;
	} cases[] = {
		{"/usr/local/bin", "/usr/local/bin"},
		{"/opt/agendo-1.0/bin_x+y,z:@%", "/opt/agendo-1.0/bin_x+y,z:@%"},
		{"/home/al/my apps", "'/home/al/my apps'"},
		{"/tmp/$HOME*", "'/tmp/$HOME*'"},
		{"/tmp/it's", "'/tmp/it'\\''s'"},
		{"", "''"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ShellQuoted(c.text), c.quoted) << c.text;
}

// The quoted folder reaches a real shell as exactly that folder.
TEST(ShellQuotedTest, ShellRunsExactlyTheProgramInAnOddFolder)
{
	// The name holds a command substitution, both kinds of quotes, backticks, blanks, and the
	// characters ; * and &, each of which the shell would act on if it stood unquoted.
	const std::string folder = testenv::Root() + "/odd $(touch pwned) 'x' \"y\" `z` ;*& a";
	fs::create_directories(folder);
	const std::string program = folder + "/Vigilbar";
	const std::string mark = testenv::Root() + "/ran";
	ASSERT_TRUE(testenv::WriteFile(program, "#!/bin/sh\necho ok > \"$MARK\"\n"));
	ASSERT_EQ(chmod(program.c_str(), 0755), 0);
	const std::string script = testenv::Root() + "/boot-test.sh";
	// Only the folder is quoted; the shell joins the quoted part and the plain "/Vigilbar" into
	// one word.
	ASSERT_TRUE(testenv::WriteFile(script,
		std::string("#!/bin/sh\n") + ShellQuoted(folder.c_str()).String() + "/Vigilbar\n"));
	// Changing to the root folder first makes a "touch pwned" that did run leave its file exactly
	// where the last check looks. MARK reaches the program through the environment.
	std::string command = "cd '" + testenv::Root() + "' && MARK='" + mark + "' sh '" + script + "'";
	EXPECT_EQ(std::system(command.c_str()), 0);
	EXPECT_EQ(testenv::ReadFile(mark), "ok\n");
	EXPECT_FALSE(fs::exists(testenv::Root() + "/pwned"));
	fs::remove_all(folder);
}

} // namespace
