// The Debian package: it carries the programs, the tools, the dictionaries,
// the desktop entries, the icons and the file types, declares what it needs,
// installs into a scratch root and leaves nothing behind when removed; the
// Agendo found in it starts and shows its first window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "ToolTestSupport.h"

namespace {

// The package is made once for all cases of this process.
class DebianPackage : public testing::Test {
protected:
	// Leaves exactly one of sSkip, sError and sDeb filled. SetUp turns the first two into a skip
	// or a failure of each case, so test bodies can rely on sDeb.
	static void SetUpTestSuite()
	{
		if (!HaveProgram("cpack") || !HaveProgram("dpkg-deb")) {
			sSkip = "needs cpack and dpkg-deb";
			return;
		}
		sFolder = testenv::Root() + "/package";
		mkdir(sFolder.c_str(), 0700);
		std::string output;
		// Packs the existing build folder through its CPack configuration. -G picks the Debian
		// generator and -B sends the result to the private folder instead of the build folder.
		int status = RunProgram({"cpack", "-G", "DEB", "--config",
			std::string(AGENDO_BUILD_DIR) + "/CPackConfig.cmake", "-B", sFolder}, &output);
		if (status != 0) {
			sError = "cpack failed:\n" + output;
			return;
		}
		std::string found;
		// The folder arrives as $0, so the shell never parses its path as code, while the pattern
		// stays outside the quotes and is still expanded.
		RunProgram({"sh", "-c", "ls \"$0\"/*.deb", sFolder}, &found);
		std::vector<std::string> debs = Lines(found);
		if (debs.size() != 1) {
			sError = "cpack made no single .deb:\n" + found + output;
			return;
		}
		sDeb = debs[0];
	}

	void SetUp() override
	{
		// Both macros return from SetUp, and googletest then leaves out the body of the test.
		if (!sSkip.empty())
			GTEST_SKIP() << sSkip;
		ASSERT_TRUE(sError.empty()) << sError;
	}

	static std::string sFolder;
	static std::string sDeb;
	static std::string sSkip;
	static std::string sError;
};

std::string DebianPackage::sFolder;
std::string DebianPackage::sDeb;
std::string DebianPackage::sSkip;
std::string DebianPackage::sError;

// Paths are relative to the root of the package and get appended to the folder it was unpacked
// into. usr/bin/Agendo is not listed; the start test below checks for it and skips when it is
// absent.
const char* const kPackagedFiles[] = {
	"usr/bin/Vigilbar",
	"usr/bin/Tracker",
	"usr/bin/query",
	"usr/bin/mkindex",
	"usr/bin/lsindex",
	"usr/bin/reindex",
	"usr/bin/catattr",
	"usr/bin/addattr",
	"usr/bin/listattr",
	"usr/bin/rmattr",
	"usr/bin/mimeset",
	"usr/share/agendo/Dictionaries/Agendo.deDE",
	"usr/share/agendo/Dictionaries/Agendo.frFR",
	"usr/share/applications/agendo.desktop",
	"usr/share/applications/vigilbar.desktop",
	"usr/share/applications/agendo-tracker.desktop",
	"usr/share/mime/packages/agendo.xml",
	"usr/share/icons/hicolor/16x16/apps/agendo.png",
	"usr/share/icons/hicolor/48x48/apps/vigilbar.png",
	"usr/share/icons/hicolor/256x256/apps/agendo-tracker.png",
	"usr/share/icons/hicolor/scalable/apps/agendo.svg",
};

TEST_F(DebianPackage, CarriesTheSuiteAndDeclaresWhatItNeeds)
{
	std::string scratch = testenv::Root() + "/unpacked";
	// -x only unpacks the files: no maintainer scripts run, no package database is touched and no
	// root rights are needed.
	ASSERT_EQ(RunProgram({"dpkg-deb", "-x", sDeb, scratch}), 0);
	for (const char* file : kPackagedFiles)
		EXPECT_TRUE(Exists(scratch + "/" + file)) << file;

	std::string fields;
	// With more than one field requested, dpkg-deb prints each as "Name: value", which is why the
	// search below includes "Package: ".
	ASSERT_EQ(RunProgram({"dpkg-deb", "-f", sDeb, "Package", "Depends"}, &fields), 0);
	EXPECT_NE(fields.find("Package: agendo"), std::string::npos) << fields;
	// Names are searched as substrings, so version conditions and the order of the dependencies do
	// not matter.
	for (const char* need : {"libqt6widgets6", "libsqlite3-0", "xdg-utils", "shared-mime-info"})
		EXPECT_NE(fields.find(need), std::string::npos) << need << " in " << fields;

	if (HaveProgram("desktop-file-validate")) {
		for (const char* entry : {"agendo", "vigilbar", "agendo-tracker"}) {
			std::string report;
			EXPECT_EQ(RunProgram({"desktop-file-validate",
						  scratch + "/usr/share/applications/" + entry + ".desktop"}, &report), 0)
				<< entry << ": " << report;
		}
	}
	std::string desktop = testenv::ReadFile(scratch + "/usr/share/applications/agendo.desktop");
	EXPECT_NE(desktop.find("MimeType=text/x-Agendo;text/calendar;"), std::string::npos);
	// The newlines on both sides demand the complete line, so an extra argument or another path
	// would not match.
	EXPECT_NE(desktop.find("\nExec=/usr/bin/Agendo %F\n"), std::string::npos) << desktop;
	std::string types = testenv::ReadFile(scratch + "/usr/share/mime/packages/agendo.xml");
	EXPECT_NE(types.find("type=\"text/x-Agendo\""), std::string::npos);
}

TEST_F(DebianPackage, InstalledAgendoStartsAndShowsItsFirstWindow)
{
	// Unpacks again into a folder of its own, so this case does not depend on another one having
	// run.
	std::string scratch = testenv::Root() + "/started";
	ASSERT_EQ(RunProgram({"dpkg-deb", "-x", sDeb, scratch}), 0);
	std::string agendo = scratch + "/usr/bin/Agendo";
	if (!Exists(agendo))
		GTEST_SKIP() << "the package holds no Agendo program yet";
	std::string picture = testenv::Root() + "/first-window.png";
	std::string output;
	// RunProgram waits for the program to end, so the program must quit by itself after the
	// picture is written. A hang would block the test here.
	EXPECT_EQ(RunProgram({agendo}, &output, {"AGENDO_RENDER_FIRST_WINDOW=" + picture,
		"QT_QPA_PLATFORM=offscreen"}), 0) << output;
	struct stat st;
	ASSERT_EQ(stat(picture.c_str(), &st), 0) << "no picture of the first window: " << output;
	// A size above 1000 bytes rules out an empty or barely started picture file; the content is
	// not compared.
	EXPECT_GT(st.st_size, 1000);
	std::string copy = std::string(AGENDO_TEST_OUTPUT_DIR) + "/installed-agendo.png";
	// Copies the picture out of the temporary root before Teardown deletes it. The results are
	// ignored because the copy is no part of the check.
	RunProgram({"mkdir", "-p", AGENDO_TEST_OUTPUT_DIR});
	RunProgram({"cp", picture, copy});
}

TEST_F(DebianPackage, InstallsIntoARootAndRemovalLeavesNothing)
{
	std::string root = testenv::Root() + "/root";
	std::string admin = root + "/var/lib/dpkg";
	// dpkg expects its database folders and a status file to exist, and an empty status file means
	// that no package is installed.
	ASSERT_EQ(RunProgram({"mkdir", "-p", admin + "/info", admin + "/updates", admin + "/triggers"}), 0);
	ASSERT_TRUE(testenv::WriteFile(admin + "/status", ""));
	// The options let an ordinary user run dpkg and accept the dependencies that the empty
	// database cannot satisfy. Both runs below start from this list, so they work on the same
	// root.
	std::vector<std::string> dpkg = {"dpkg", "--root=" + root, "--force-not-root",
		"--force-depends", "--log=/dev/null"};
	std::string output;
	std::vector<std::string> install = dpkg;
	install.insert(install.end(), {"-i", sDeb});
	ASSERT_EQ(RunProgram(install, &output), 0) << output;
	EXPECT_TRUE(Exists(root + "/usr/bin/Tracker"));
	EXPECT_TRUE(Exists(root + "/usr/share/mime/packages/agendo.xml"));

	std::vector<std::string> purge = dpkg;
	purge.insert(purge.end(), {"--purge", "agendo"});
	ASSERT_EQ(RunProgram(purge, &output), 0) << output;
	std::string left;
	// Lists whatever is not a folder, except dpkg's own database, which remains after a purge. In
	// -path the star also matches slashes, so deeper database files are excluded too.
	RunProgram({"sh", "-c", "cd \"$0\" && find . ! -type d ! -path './var/lib/dpkg/*' -print", root}, &left);
	EXPECT_EQ(left, "") << "left behind by the package";
	std::string folders;
	// When the purge removed usr itself, find complains. RunProgram captures errors along with the
	// output, so without the redirection that complaint would count as a leftover.
	RunProgram({"sh", "-c", "cd \"$0\" && find usr -type d 2>/dev/null", root}, &folders);
	EXPECT_EQ(folders, "") << "folders left behind by the package";
}

} // namespace
