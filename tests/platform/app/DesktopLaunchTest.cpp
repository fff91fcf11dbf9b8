// Desktop entries and programs of the search path: the Exec line's
// quoting and field codes, where entries are found, and which entries
// are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DesktopLaunch.h"
#include "TestEnvironment.h"

namespace {

TEST(DesktopExec, SplitsTheExecLineAsTheEntryFormatSays)
{
	struct Case {
		const char* name;
		const char* exec;
		std::vector<std::string> arguments;
	};
	// No files are passed, so standalone field codes vanish instead of leaving empty arguments,
	// while %% gives one percent sign. No shell is involved: ";" and "|" are ordinary words here,
	// although SplitExec of the test parser refuses them. Inside quotes, %F is plain text.
	const Case cases[] = {
		{"program alone", "gedit", {"gedit"}},
		{"file codes dropped", "gedit --new-window %F", {"gedit", "--new-window"}},
		{"every standalone code", "app %f %F %u %U %d %D %n %N %i %c %k %v %m -x", {"app", "-x"}},
		{"percent sign", "app --ratio=50%%", {"app", "--ratio=50%"}},
		{"quoted program with a blank", "\"/opt/My Editor/edit\" --new", {"/opt/My Editor/edit", "--new"}},
		{"escapes inside quotes", "app \"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"",
			{"app", "say \"hi\" $HOME \\ `x`"}},
		{"shell words stay words", "app ; rm -rf ~ | cat > x", {"app", ";", "rm", "-rf", "~", "|", "cat", ">", "x"}},
		{"runs of blanks", "  app   -a\t-b  ", {"app", "-a", "-b"}},
		{"quoted field code is a word", "app \"%F\"", {"app", "%F"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> arguments;
		ASSERT_EQ(desktop_exec_arguments(c.exec, &arguments), B_OK);
		EXPECT_EQ(arguments, c.arguments);
	}
}

TEST(DesktopExec, RefusesWhatDoesNotParse)
{
	// Quotes must enclose a whole argument, so "a"b and a"b" both fail. A field code can't be part
	// of a word, and a lone "%F" leaves no program once it is dropped.
	for (const char* exec : {"", "   ", "\"open quote", "app \"a\"b", "app a\"b\"", "app --file=%f",
			 "app %", "app %z", "%F"}) {
		SCOPED_TRACE(exec);
		std::vector<std::string> arguments;
		EXPECT_EQ(desktop_exec_arguments(exec, &arguments), B_BAD_VALUE);
	}
	EXPECT_EQ(desktop_exec_arguments(nullptr, nullptr), B_BAD_VALUE);
}

class DesktopEntryTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The counter gives each test its own folders; an entry written by one test would
		// otherwise be found by the next.
		fData = testenv::Root() + "/desktop-data-" + std::to_string(++sCount);
		fSystem = fData + "-system";
		std::filesystem::create_directories(fData + "/applications");
		std::filesystem::create_directories(fSystem + "/applications/kde");
		const char* old = getenv("XDG_DATA_HOME");
		// A variable that was not set comes back as an empty one in TearDown, which the XDG rules
		// treat the same way.
		fOldDataHome = old != nullptr ? old : "";
		setenv("XDG_DATA_HOME", fData.c_str(), 1);
		// The relative item comes first, so the lookups also show that it doesn't keep the search
		// from reaching fSystem.
		setenv("XDG_DATA_DIRS", ("relative:" + fSystem).c_str(), 1);
	}
	void TearDown() override
	{
		setenv("XDG_DATA_HOME", fOldDataHome.c_str(), 1);
		unsetenv("XDG_DATA_DIRS");
	}

	void Entry(const std::string& path, const std::string& body)
	{
		// A failed ASSERT leaves just this helper: the test is marked as failed, but its caller
		// goes on.
		ASSERT_TRUE(testenv::WriteFile(path, "[Desktop Entry]\n" + body));
	}

	static int sCount;
	std::string fData;
	std::string fSystem;
	std::string fOldDataHome;
};

int DesktopEntryTest::sCount = 0;

TEST_F(DesktopEntryTest, EntriesAreFoundInTheUsersFolderFirstThenTheSystems)
{
	// The system's entry is written first and found, then the user's entry of the same name has to
	// hide it. In the other order the first lookup would prove nothing about the system folder.
	Entry(fSystem + "/applications/editor.desktop", "Type=Application\nExec=a\n");
	EXPECT_EQ(find_desktop_entry("editor.desktop"), fSystem + "/applications/editor.desktop");
	Entry(fData + "/applications/editor.desktop", "Type=Application\nExec=b\n");
	EXPECT_EQ(find_desktop_entry("editor.desktop"), fData + "/applications/editor.desktop");
	// A "-" of the name may stand for a subfolder.
	Entry(fSystem + "/applications/kde/kwrite.desktop", "Type=Application\nExec=k\n");
	// Tried as a file name first or not, "kde-kwrite.desktop" has to lead to kwrite.desktop in the
	// subfolder kde.
	EXPECT_EQ(find_desktop_entry("kde-kwrite.desktop"), fSystem + "/applications/kde/kwrite.desktop");
	EXPECT_EQ(find_desktop_entry("missing.desktop"), "");
	// Names never lead out of the folders.
	for (const char* name : {"../editor.desktop", "/etc/passwd", "", ".", ".."})
		EXPECT_EQ(find_desktop_entry(name), "") << name;
}

TEST_F(DesktopEntryTest, UnusableEntriesAreRefused)
{
	struct Case {
		const char* name;
		const char* body;
		status_t expected;
	};
	// A null body means that no file is written. Hidden=true gives the same status as a missing
	// entry, since it stands for a deleted one. The last case has a valid Exec line and fails at
	// the program lookup, hence a different status from the broken ones.
	const Case cases[] = {
		{"missing", nullptr, B_ENTRY_NOT_FOUND},
		{"a link, not an application", "Type=Link\nURL=http://example.org\n", B_BAD_VALUE},
		{"hidden", "Type=Application\nHidden=true\nExec=true\n", B_ENTRY_NOT_FOUND},
		{"needs a terminal", "Type=Application\nTerminal=true\nExec=vi\n", B_BAD_VALUE},
		{"no Exec", "Type=Application\nName=x\n", B_BAD_VALUE},
		{"broken Exec", "Type=Application\nExec=\"x\n", B_BAD_VALUE},
		{"Exec in another group", "Type=Application\n[Desktop Action new]\nExec=true\n", B_BAD_VALUE},
		{"program not installed", "Type=Application\nExec=agendo-no-such-program %U\n",
			B_ENTRY_NOT_FOUND},
	};
	int n = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Numbered names keep the cases apart, so the first one really has no file and none sees
		// the body of another.
		std::string name = "refused-" + std::to_string(n++) + ".desktop";
		if (c.body != nullptr)
			Entry(fData + "/applications/" + name, c.body);
		EXPECT_EQ(launch_desktop_entry(name.c_str()), c.expected);
	}
}

TEST(ProgramSearch, FindsExecutablesOnThePath)
{
	const std::string bin = testenv::Root() + "/path-bin";
	std::filesystem::create_directories(bin + "/folder");
	ASSERT_TRUE(testenv::WriteFile(bin + "/tool", "#!/bin/true\n"));
	ASSERT_TRUE(testenv::WriteFile(bin + "/plain", "not a program\n"));
	// The execute bits are set for tool alone. The folder has such bits too, but there they mean
	// search permission, so the lookup must also check for a regular file.
	std::filesystem::permissions(bin + "/tool", std::filesystem::perms::owner_all);
	const char* old = getenv("PATH");
	const std::string saved = old != nullptr ? old : "";
	// The checks up to the restoring setenv are EXPECTs, which don't return, so a failure can't
	// leave the changed PATH behind.
	setenv("PATH", ("relative:" + bin).c_str(), 1);
	EXPECT_EQ(find_program_on_path("tool"), bin + "/tool");
	EXPECT_EQ(find_program_on_path("plain"), "");
	EXPECT_EQ(find_program_on_path("folder"), "");
	EXPECT_EQ(find_program_on_path("missing"), "");
	// A name with a slash is taken as a path of its own and not looked up in PATH.
	EXPECT_EQ(find_program_on_path((bin + "/tool").c_str()), bin + "/tool");
	EXPECT_EQ(find_program_on_path(""), "");
	setenv("PATH", saved.c_str(), 1);
}

} // namespace
