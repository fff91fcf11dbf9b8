// The login entry of the user boot script: its Exec line survives the
// desktop entry escapes for awkward folder names and really runs the script.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BootScriptAutostart.h"
#include "DesktopEntryParser.h"
#include "TestEnvironment.h"

// POSIX leaves the declaration of environ to the program. It has to stand outside the unnamed
// namespace below, where the name would get internal linkage and not bind to the C library's
// variable.
extern char** environ;

namespace {

// The name is used twice: as the test's suffix, so it must be unique and made of letters, digits
// or underscores, and in the case's own directory, which keeps the mark files apart.
struct FolderCase {
	const char* name;
	const char* folder;
};

const FolderCase kFolders[] = {
	{"Plain", "boot"},
	{"Blanks", "my boot folder"},
	{"Quotes", "it's \"here\""},
	{"ShellCharacters", "a$HOME`id`;b&&c|d"},
	{"Backslashes", "back\\slash\\\\twice"},
	{"Percent", "100%s %% %f"},
	{"Unicode", "B\xc3\xbc" "ro \xe2\x82\xac"},
};

// Runs argv with MARK set and returns the exit status.
int RunCommand(const std::vector<std::string>& argv, const std::string& mark)
{
	// The pointers borrow the strings of argv, which therefore have to outlive the spawn. The list
	// must end in a null pointer.
	std::vector<char*> args;
	for (const std::string& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	// The environment is copied completely before a pointer into it is taken: a growing vector
	// moves its strings, and pointers to short ones would dangle.
	std::vector<std::string> env;
	for (char** e = environ; *e; e++)
		env.emplace_back(*e);
	env.push_back("MARK=" + mark);
	std::vector<char*> envp;
	for (std::string& e : env)
		envp.push_back(e.data());
	envp.push_back(nullptr);
	pid_t pid = 0;
	// The p variant looks up a bare name such as "sh" in PATH. It returns an error number directly
	// rather than through errno.
	if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0)
		return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	// Death by a signal gives -1 too, which can't be confused with an exit status of 0 to 255.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Exists(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

class BootScriptEntry : public testing::TestWithParam<FolderCase> {};

TEST_P(BootScriptEntry, ExecLineRunsTheScriptOfThatFolder)
{
	const FolderCase& c = GetParam();
	std::string folder = testenv::Root() + "/entry-" + c.name + "/" + c.folder;
	std::string script = folder + "/UserBootscript";
	// The mark lies beside the awkward folder, not in it, so its directory exists once the script
	// has been written further down.
	std::string mark = testenv::Root() + "/entry-" + c.name + "/ran";

	std::string entry = boot_script_autostart_entry(script);
	ASSERT_FALSE(entry.empty());
	std::string exec;
	ASSERT_TRUE(desktopentry::Value(entry, "Exec", &exec)) << entry;
	std::vector<std::string> argv;
	ASSERT_TRUE(desktopentry::SplitExec(exec, &argv)) << exec;
	ASSERT_GE(argv.size(), 2u);
	EXPECT_EQ(argv[0], "sh");
	// The path must arrive as one argument, byte for byte, after both the string escapes and the
	// Exec quoting are undone.
	EXPECT_EQ(argv.back(), script);

	// Without the script the entry does nothing.
	RunCommand(argv, mark);
	EXPECT_FALSE(Exists(mark));

	// The script writes the path it was started by, so the mark proves which file ran as well as
	// that it ran.
	ASSERT_TRUE(testenv::WriteFile(script, "#!/bin/sh\n\nprintf '%s\\n' \"$0\" > \"$MARK\"\n"));
	EXPECT_EQ(RunCommand(argv, mark), 0);
	EXPECT_EQ(testenv::ReadFile(mark), script + "\n");
}

INSTANTIATE_TEST_SUITE_P(Folders, BootScriptEntry, testing::ValuesIn(kFolders),
	[](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(BootScriptEntryText, RefusesPathsAnExecLineCannotCarry)
{
	EXPECT_TRUE(boot_script_autostart_entry("").empty());
	EXPECT_TRUE(boot_script_autostart_entry("/a\nb/UserBootscript").empty());
	EXPECT_TRUE(boot_script_autostart_entry("/a\tb/UserBootscript").empty());
	// The literal is split because b is a hex digit and would be read as part of the \xff escape.
	// The byte 0xff can't occur in UTF-8, and the next case ends after a lead byte without its
	// continuation.
	EXPECT_TRUE(boot_script_autostart_entry("/a\xff" "b/UserBootscript").empty());
	EXPECT_TRUE(boot_script_autostart_entry("/a\xc3").empty());
}

TEST(BootScriptAutostartInstall, WritesTheEntryForTheUserBootFolderOnce)
{
	std::string config = testenv::Root() + "/install/con fig \"x\"";
	EnvGuard guard("XDG_CONFIG_HOME", config.c_str());
	ASSERT_EQ(install_boot_script_autostart(), B_OK);

	std::string path = config + "/autostart/agendo-userbootscript.desktop";
	EXPECT_EQ(boot_script_autostart_path(), path);
	std::string entry = testenv::ReadFile(path);
	EXPECT_EQ(entry, boot_script_autostart_entry(config + "/boot/UserBootscript"));
	std::string type;
	ASSERT_TRUE(desktopentry::Value(entry, "Type", &type));
	EXPECT_EQ(type, "Application");

	// A second start changes nothing.
	struct stat before;
	ASSERT_EQ(stat(path.c_str(), &before), 0);
	ASSERT_EQ(install_boot_script_autostart(), B_OK);
	struct stat after;
	ASSERT_EQ(stat(path.c_str(), &after), 0);
	// An equal inode shows that the file was not replaced by a new one; the comparison after it
	// shows that the text is unchanged.
	EXPECT_EQ(before.st_ino, after.st_ino);
	EXPECT_EQ(testenv::ReadFile(path), entry);
}

TEST(BootScriptAutostartInstall, RefreshesAStaleEntryAndKeepsOneSwitchedOff)
{
	std::string config = testenv::Root() + "/refresh";
	EnvGuard guard("XDG_CONFIG_HOME", config.c_str());
	std::string path = config + "/autostart/agendo-userbootscript.desktop";

	ASSERT_TRUE(testenv::WriteFile(path, "[Desktop Entry]\nType=Application\nExec=sh /old/UserBootscript\n"));
	ASSERT_EQ(install_boot_script_autostart(), B_OK);
	EXPECT_EQ(testenv::ReadFile(path), boot_script_autostart_entry(config + "/boot/UserBootscript"));

	// This is the stale text from above plus Hidden=true. That one key decides: the entry must
	// stay as it is, old Exec path included.
	std::string off = "[Desktop Entry]\nType=Application\nExec=sh /old/UserBootscript\nHidden=true\n";
	ASSERT_TRUE(testenv::WriteFile(path, off));
	ASSERT_EQ(install_boot_script_autostart(), B_OK);
	EXPECT_EQ(testenv::ReadFile(path), off);
}

} // namespace
