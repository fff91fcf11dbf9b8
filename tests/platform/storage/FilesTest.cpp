// Files, entries, paths, folders, volumes and the standard folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BDirectory.h"
#include "BEntry.h"
#include "BFile.h"
#include "BPath.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "FindDirectory.h"
#include "TestEnvironment.h"

namespace {

// Makes the folder below the test root and returns its full path. It may exist already: "modes" is
// used by two tests. EXPECT_EQ stands here because the fatal ASSERT macros work only in functions
// that return void.
std::string Folder(const std::string& name)
{
	std::string path = testenv::Root() + "/files/" + name;
	EXPECT_EQ(create_directory(path.c_str(), 0755), B_OK);
	return path;
}

} // namespace

TEST(Path, NormalizesAndSplits)
{
	struct Case {
		const char* label;
		const char* dir;
		const char* leaf;
		const char* path;
		const char* leafName;
	};
	// Each row gives the two constructor arguments, then the expected full path and last part. In
	// "above_root" the two ".." cannot climb past "/", so adding "x" gives "/x". The root's last
	// part is an empty string, not null.
	const Case cases[] = {
		{"plain", "/a/b", nullptr, "/a/b", "b"},
		{"with_leaf", "/a/b", "c.txt", "/a/b/c.txt", "c.txt"},
		{"dots", "/a/./b/../c", nullptr, "/a/c", "c"},
		{"slashes", "//a///b//", nullptr, "/a/b", "b"},
		{"above_root", "/../..", "x", "/x", "x"},
		{"root", "/", nullptr, "/", ""},
		{"leaf_with_folders", "/a", "b/c", "/a/b/c", "c"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		BPath path(c.dir, c.leaf);
		ASSERT_EQ(path.InitCheck(), B_OK);
		EXPECT_STREQ(path.Path(), c.path);
		EXPECT_STREQ(path.Leaf(), c.leafName);
	}
	BPath bad;
	// An empty path is refused, and after the refusal Path() returns null, so a caller must check
	// the status before using the string.
	EXPECT_EQ(bad.SetTo(""), B_BAD_VALUE);
	EXPECT_EQ(bad.Path(), nullptr);
	// The leaf may hold folders, as in the "b/c" row, but it may not be absolute.
	EXPECT_EQ(bad.SetTo("/a", "/b"), B_BAD_VALUE);

	// A relative path is completed with the working folder when it is set, so the stored path is
	// absolute.
	BPath relative("sub/file");
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	EXPECT_EQ(std::string(relative.Path()), std::string(cwd) + "/sub/file");
}

TEST(Path, AppendAndParent)
{
	BPath path("/home/user");
	ASSERT_EQ(path.Append("events"), B_OK);
	EXPECT_STREQ(path.Path(), "/home/user/events");
	// A refused Append leaves the earlier path in place, unlike the failed SetTo above, which left
	// no path.
	EXPECT_EQ(path.Append("/abs"), B_BAD_VALUE);
	EXPECT_STREQ(path.Path(), "/home/user/events");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/home/user");
	BPath root("/");
	// The root has no parent, and this is reported as a missing entry rather than as the root
	// itself.
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);

	entry_ref ref("/home/user", "notes");
	BPath fromRef(&ref);
	EXPECT_STREQ(fromRef.Path(), "/home/user/notes");
	EXPECT_TRUE(fromRef == "/home/user/notes");
	// The right side is normalized while it is built: the double slash and the "." drop out, so
	// both hold the same text.
	EXPECT_TRUE(fromRef == BPath("/home//user/./notes"));
}

TEST(File, OpenModes)
{
	// The blocks below share one file and depend on their order: 11 bytes are written, one is
	// appended, the first is replaced, and at last the file is emptied.
	std::string folder = Folder("modes");
	std::string path = folder + "/f";
	{
		// Without B_CREATE_FILE a missing file is an error and is not made, which lets the next
		// block create it.
		BFile missing(path.c_str(), B_READ_ONLY);
		EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
	}
	{
		BFile created(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
		ASSERT_EQ(created.InitCheck(), B_OK);
		EXPECT_TRUE(created.IsWritable());
		EXPECT_FALSE(created.IsReadable());
		EXPECT_EQ(created.Write("hello world", 11), 11);
	}
	{
		// B_FAIL_IF_EXISTS makes creation exclusive. The 11 bytes must survive this refused
		// opening, since the next block reads them.
		BFile again(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		EXPECT_EQ(again.InitCheck(), B_FILE_EXISTS);
	}
	{
		BFile reader(path.c_str(), B_READ_ONLY);
		ASSERT_EQ(reader.InitCheck(), B_OK);
		EXPECT_TRUE(reader.IsReadable());
		EXPECT_FALSE(reader.IsWritable());
		// The buffer starts as zeros, so the five bytes read are followed by a terminator and can
		// be compared as a string.
		char buffer[32] = {};
		EXPECT_EQ(reader.Read(buffer, 5), 5);
		EXPECT_STREQ(buffer, "hello");
		EXPECT_EQ(reader.Position(), 5);
		// Only a negative result is required of the write, while the size change below must give
		// exactly B_PERMISSION_DENIED.
		EXPECT_LT(reader.Write("x", 1), 0);
		EXPECT_EQ(reader.SetSize(0), B_PERMISSION_DENIED);
	}
	{
		BFile appender(path.c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
		ASSERT_EQ(appender.InitCheck(), B_OK);
		// The position is already at the end, 11, before the first write, so the one byte makes
		// the size 12.
		EXPECT_EQ(appender.Position(), 11);
		EXPECT_EQ(appender.Write("!", 1), 1);
		off_t size;
		ASSERT_EQ(appender.GetSize(&size), B_OK);
		EXPECT_EQ(size, 12);
		// A positioned write still lands where it is asked to.
		EXPECT_EQ(appender.WriteAt(0, "J", 1), 1);
		// On Linux a positioned write to a descriptor opened with O_APPEND goes to the end
		// whatever its offset, which would give "hello world!J" here. The expected text shows that
		// byte 0 was replaced and the size kept.
		EXPECT_EQ(testenv::ReadFile(path), "Jello world!");
	}
	{
		BFile eraser(path.c_str(), B_READ_WRITE | B_ERASE_FILE);
		// Starting at -1 keeps an untouched variable from passing for an empty file.
		off_t size = -1;
		ASSERT_EQ(eraser.GetSize(&size), B_OK);
		EXPECT_EQ(size, 0);
	}
	BFile folderAsFile(folder.c_str(), B_READ_ONLY);
	EXPECT_EQ(folderAsFile.InitCheck(), B_IS_A_DIRECTORY);
	// The path names a plain file that opened in the blocks above, so this refusal comes from the
	// mode alone.
	BFile badMode(path.c_str(), 3);
	EXPECT_EQ(badMode.InitCheck(), B_BAD_VALUE);
}

TEST(File, PositionalIoSeekAndSize)
{
	std::string path = Folder("io") + "/data";
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	int32 header[2] = {100, 200};
	ASSERT_EQ(file.WriteAt(0, header, sizeof(header)), 8);
	// The header takes bytes 0 to 7 and this write takes 20 to 23. The gap between them counts, so
	// the size is 24 and not 12.
	ASSERT_EQ(file.WriteAt(20, "tail", 4), 4);
	off_t size;
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 24);
	int32 back[2] = {};
	EXPECT_EQ(file.ReadAt(0, back, sizeof(back)), 8);
	EXPECT_EQ(back[1], 200);
	// Seek returns the new absolute position: 24 - 4 = 20 here, then 2 from the start, then 2 + 1
	// = 3 from the current place.
	EXPECT_EQ(file.Seek(-4, SEEK_END), 20);
	char tail[5] = {};
	EXPECT_EQ(file.Read(tail, 4), 4);
	EXPECT_STREQ(tail, "tail");
	EXPECT_EQ(file.Seek(2, SEEK_SET), 2);
	EXPECT_EQ(file.Seek(1, SEEK_CUR), 3);
	// Shrinking to 8 cuts off the gap and the tail and keeps the two header numbers.
	EXPECT_EQ(file.SetSize(8), B_OK);
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 8);
	// A negative offset is refused before it can be taken for a distance from the end.
	EXPECT_EQ(file.ReadAt(-1, back, 4), B_BAD_VALUE);
	// The file stays usable while its entry is renamed.
	BEntry entry(path.c_str());
	ASSERT_EQ(entry.Rename("moved"), B_OK);
	// The file object was opened under the old name. Writing 4 bytes at the old end, 8, must reach
	// the same file and make it 12 bytes long.
	EXPECT_EQ(file.WriteAt(8, "more", 4), 4);
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 12);
	BFile copyOfFile(file);
	EXPECT_TRUE(copyOfFile == file);
}

TEST(File, PermissionsReadAndSet)
{
	std::string path = Folder("modes") + "/script";
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	for (mode_t mode : {mode_t(0750), mode_t(0600), mode_t(04755)}) {
		// The file type bit is passed along, as it would be in a mode taken from stat, and must be
		// left out of what GetPermissions gives back. 04755 also checks that the set-user-ID bit
		// is kept.
		ASSERT_EQ(file.SetPermissions(mode | S_IFREG), B_OK) << std::oct << mode;
		mode_t back = 0;
		ASSERT_EQ(file.GetPermissions(&back), B_OK);
		EXPECT_EQ(back, mode) << "only the permission bits";
		// A stat by path checks the mode on disk without relying on the class under test.
		struct stat st;
		ASSERT_EQ(stat(path.c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, mode);
	}
	EXPECT_EQ(file.GetPermissions(nullptr), B_BAD_VALUE);
	BFile unset;
	mode_t mode = 0;
	// An object that was never opened must fail both calls. Which status it gives is left open.
	EXPECT_NE(unset.GetPermissions(&mode), B_OK);
	EXPECT_NE(unset.SetPermissions(0644), B_OK);
}

TEST(Entry, ExistenceKindsAndNames)
{
	std::string folder = Folder("entries");
	testenv::WriteFile(folder + "/file.txt", "x");
	// The link's text is relative, so it is resolved from the folder that holds the link and not
	// from the working folder.
	ASSERT_EQ(symlink("file.txt", (folder + "/link").c_str()), 0);

	BEntry file((folder + "/file.txt").c_str());
	EXPECT_TRUE(file.Exists());
	EXPECT_TRUE(file.IsFile());
	EXPECT_FALSE(file.IsDirectory());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(file.GetName(name), B_OK);
	EXPECT_STREQ(name, "file.txt");
	BPath path;
	ASSERT_EQ(file.GetPath(&path), B_OK);
	EXPECT_EQ(std::string(path.Path()), folder + "/file.txt");
	entry_ref ref;
	ASSERT_EQ(file.GetRef(&ref), B_OK);
	// The ref keeps the last name and the parent path apart, and an entry built from it equals the
	// one it came from.
	EXPECT_STREQ(ref.name, "file.txt");
	EXPECT_EQ(std::string(ref.parent_path()), folder);
	BEntry fromRef(&ref);
	EXPECT_TRUE(fromRef == file);

	BEntry link((folder + "/link").c_str());
	EXPECT_TRUE(link.IsSymLink());
	// The second argument makes the entry follow the link. Its path is then the target's, while
	// the entry above stays on the link itself.
	BEntry followed((folder + "/link").c_str(), true);
	EXPECT_TRUE(followed.IsFile());
	EXPECT_STREQ(followed.EntryPath(), (folder + "/file.txt").c_str());

	BEntry absent((folder + "/absent").c_str());
	// A missing last part is still a valid entry, so that a name can be held before its file
	// exists. Only a missing parent folder makes the entry invalid, as the next case shows.
	EXPECT_EQ(absent.InitCheck(), B_OK);
	EXPECT_FALSE(absent.Exists());
	BEntry noParent((folder + "/no/such/thing").c_str());
	EXPECT_EQ(noParent.InitCheck(), B_ENTRY_NOT_FOUND);

	BEntry parent;
	ASSERT_EQ(file.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.EntryPath(), folder.c_str());
	EXPECT_TRUE(parent.IsDirectory());
	// GetParent also fills a BDirectory, which must name the same folder as the BEntry form.
	BDirectory parentFolder;
	ASSERT_EQ(file.GetParent(&parentFolder), B_OK);
	EXPECT_STREQ(parentFolder.NodePath(), folder.c_str());
}

TEST(Entry, RenameMoveAndRemove)
{
	std::string folder = Folder("moves");
	std::string other = Folder("moves/other");
	testenv::WriteFile(folder + "/a", "a");
	testenv::WriteFile(folder + "/b", "b");
	// This one entry is followed through the whole test: a, c, b, other/b, other/renamed, then
	// removed. After each successful step it must hold the new path, because the next step starts
	// from there.
	BEntry a((folder + "/a").c_str());
	// The name is taken, so the rename is refused and b keeps its own content.
	EXPECT_EQ(a.Rename("b"), B_FILE_EXISTS);
	EXPECT_EQ(testenv::ReadFile(folder + "/b"), "b");
	ASSERT_EQ(a.Rename("c"), B_OK);
	EXPECT_STREQ(a.EntryPath(), (folder + "/c").c_str());
	EXPECT_TRUE(a.Exists());
	// With true the existing b is replaced. Its content "a" proves that the renamed file took its
	// place.
	ASSERT_EQ(a.Rename("b", true), B_OK);
	EXPECT_EQ(testenv::ReadFile(folder + "/b"), "a");

	BDirectory target(other.c_str());
	// Without a name MoveTo keeps the last part, b. The second call stays in the same folder and
	// changes only the name.
	ASSERT_EQ(a.MoveTo(&target), B_OK);
	EXPECT_STREQ(a.EntryPath(), (other + "/b").c_str());
	ASSERT_EQ(a.MoveTo(&target, "renamed"), B_OK);
	EXPECT_TRUE(BEntry((other + "/renamed").c_str()).Exists());

	ASSERT_EQ(a.Remove(), B_OK);
	EXPECT_FALSE(a.Exists());
	// The entry remembers its path after the removal, so a second Remove looks for it again and
	// finds nothing.
	EXPECT_EQ(a.Remove(), B_ENTRY_NOT_FOUND);
	// The folder still holds b and other, so it cannot be removed. The inner folder is empty by
	// now, as its one file was removed above.
	BEntry notEmpty(folder.c_str());
	EXPECT_EQ(notEmpty.Remove(), B_DIRECTORY_NOT_EMPTY);
	BEntry emptyFolder(other.c_str());
	EXPECT_EQ(emptyFolder.Remove(), B_OK);
}

TEST(Directory, CreateListAndFind)
{
	std::string path = Folder("listing");
	BDirectory folder(path.c_str());
	ASSERT_EQ(folder.InitCheck(), B_OK);
	BFile file;
	ASSERT_EQ(folder.CreateFile("one", &file), B_OK);
	EXPECT_TRUE(file.IsWritable());
	EXPECT_EQ(file.Write("data", 4), 4);
	// An existing file is taken over (and emptied) unless refused.
	BFile again;
	// With true as the last argument an existing file is an error. With false, on the next line,
	// its 4 bytes are dropped.
	EXPECT_EQ(folder.CreateFile("one", &again, true), B_FILE_EXISTS);
	ASSERT_EQ(folder.CreateFile("one", &again, false), B_OK);
	off_t size = -1;
	again.GetSize(&size);
	EXPECT_EQ(size, 0);
	// The out pointer may be null when the caller needs only the file.
	ASSERT_EQ(folder.CreateFile("two", nullptr), B_OK);
	BDirectory sub;
	ASSERT_EQ(folder.CreateDirectory("sub", &sub), B_OK);
	EXPECT_EQ(folder.CreateDirectory("sub", nullptr), B_FILE_EXISTS);
	EXPECT_STREQ(sub.NodePath(), (path + "/sub").c_str());

	// The three are one, two and sub. The "." and ".." entries of the file system are not counted.
	EXPECT_EQ(folder.CountEntries(), 3);
	// A set is used because a folder's listing order is not fixed.
	std::set<std::string> names;
	BEntry entry;
	while (folder.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		names.insert(name);
	}
	EXPECT_EQ(names, (std::set<std::string>{"one", "two", "sub"}));
	EXPECT_EQ(folder.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
	// The listing is at its end and stays there until Rewind, so without this call the loop over
	// refs would find none.
	ASSERT_EQ(folder.Rewind(), B_OK);
	entry_ref ref;
	int refs = 0;
	while (folder.GetNextRef(&ref) == B_OK) {
		EXPECT_EQ(std::string(ref.parent_path()), path);
		refs++;
	}
	EXPECT_EQ(refs, 3);

	EXPECT_TRUE(folder.Contains("one"));
	EXPECT_TRUE(folder.Contains("sub", B_DIRECTORY_NODE));
	// The second argument limits the kind, so a folder of that name does not count as a file.
	EXPECT_FALSE(folder.Contains("sub", B_FILE_NODE));
	EXPECT_FALSE(folder.Contains("three"));
	BEntry found;
	ASSERT_EQ(folder.FindEntry("two", &found), B_OK);
	EXPECT_STREQ(found.EntryPath(), (path + "/two").c_str());
	EXPECT_EQ(folder.FindEntry("three", &found), B_ENTRY_NOT_FOUND);
	// After the failed search the entry must not still name "two", the earlier hit, which the
	// folder does contain.
	EXPECT_TRUE(folder.Contains(&found) == false);
	BEntry one((path + "/one").c_str());
	EXPECT_TRUE(folder.Contains(&one));
	EXPECT_FALSE(sub.Contains(&one));

	BDirectory notAFolder((path + "/one").c_str());
	EXPECT_EQ(notAFolder.InitCheck(), B_NOT_A_DIRECTORY);
	BFile relative(&folder, "one", B_READ_ONLY);
	EXPECT_EQ(relative.InitCheck(), B_OK);
}

TEST(StandardFolders, FollowHomeAndXdgVariables)
{
	std::string root = testenv::Root() + "/standard";
	// Each variable gets a folder of its own, so a lookup that used the wrong one gives a visibly
	// different path.
	EnvGuard home("HOME", (root + "/h").c_str());
	EnvGuard config("XDG_CONFIG_HOME", (root + "/c").c_str());
	EnvGuard data("XDG_DATA_HOME", (root + "/d").c_str());
	EnvGuard cache("XDG_CACHE_HOME", (root + "/k").c_str());
	EnvGuard temp("TMPDIR", (root + "/t").c_str());
	struct Case {
		const char* label;
		directory_which which;
		std::string path;
	};
	const Case cases[] = {
		{"user", B_USER_DIRECTORY, root + "/h"},
		{"settings", B_USER_SETTINGS_DIRECTORY, root + "/c"},
		{"config", B_USER_CONFIG_DIRECTORY, root + "/c"},
		{"boot", B_USER_BOOT_DIRECTORY, root + "/c/boot"},
		{"data", B_USER_DATA_DIRECTORY, root + "/d/agendo"},
		{"cache", B_USER_CACHE_DIRECTORY, root + "/k/agendo"},
		{"temp", B_SYSTEM_TEMP_DIRECTORY, root + "/t"},
		{"trash", B_TRASH_DIRECTORY, root + "/d/Trash/files"},
	};
	// Settings and config share one path, so the check that nothing was made by the lookup runs
	// only the first time a path appears. For the same reason a parent such as "/c" stands before
	// "/c/boot" in the table.
	std::set<std::string> made;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		BPath path;
		ASSERT_EQ(find_directory(c.which, &path), B_OK);
		EXPECT_EQ(std::string(path.Path()), c.path);
		struct stat st;
		if (made.insert(c.path).second) {
			EXPECT_NE(stat(c.path.c_str(), &st), 0) << "made without the create flag";
		}
		// Only this call, with the create flag set, may make the folder, together with the parents
		// it lacks.
		ASSERT_EQ(find_directory(c.which, &path, true), B_OK);
		EXPECT_EQ(stat(c.path.c_str(), &st), 0);
		char buffer[B_PATH_NAME_LENGTH];
		ASSERT_EQ(find_directory(c.which, -1, false, buffer, sizeof(buffer)), B_OK);
		EXPECT_EQ(std::string(buffer), c.path);
		// Four bytes cannot hold the path and its terminator, and the call reports that rather
		// than giving a cut path.
		EXPECT_EQ(find_directory(c.which, -1, false, buffer, 4), B_BUFFER_OVERFLOW);
	}
}

TEST(StandardFolders, DefaultsAndTheProgramsFolder)
{
	std::string root = testenv::Root() + "/defaults";
	EnvGuard home("HOME", root.c_str());
	EnvGuard config("XDG_CONFIG_HOME", nullptr);
	// A relative value is treated as if the variable were not set, so the default below HOME is
	// used, as for the unset settings variable.
	EnvGuard data("XDG_DATA_HOME", "relative/is/ignored");
	BPath path;
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
	EXPECT_EQ(std::string(path.Path()), root + "/.config");
	ASSERT_EQ(find_directory(B_USER_DATA_DIRECTORY, &path), B_OK);
	EXPECT_EQ(std::string(path.Path()), root + "/.local/share/agendo");

	ASSERT_EQ(find_directory(B_APPS_DIRECTORY, &path), B_OK);
	char self[4096];
	ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
	ASSERT_GT(n, 0);
	// readlink writes no terminator, which is why one byte of the buffer was held back above.
	self[n] = '\0';
	BPath expected(self);
	BPath folder;
	expected.GetParent(&folder);
	EXPECT_TRUE(path == folder);
}

TEST(StandardFolders, CreateDirectoryMakesParents)
{
	std::string path = testenv::Root() + "/made/a/b/c";
	EXPECT_EQ(create_directory(path.c_str(), 0700), B_OK);
	EXPECT_TRUE(BEntry(path.c_str()).IsDirectory());
	// Asking again for a folder that exists succeeds. The cases after it show that a plain file at
	// the end of the path, or in the middle of it, does not.
	EXPECT_EQ(create_directory(path.c_str(), 0700), B_OK);
	testenv::WriteFile(testenv::Root() + "/made/file", "x");
	EXPECT_EQ(create_directory((testenv::Root() + "/made/file").c_str(), 0700), B_NOT_A_DIRECTORY);
	EXPECT_EQ(create_directory((testenv::Root() + "/made/file/below").c_str(), 0700),
		B_NOT_A_DIRECTORY);
}

TEST(Volume, BootVolumeHoldsTheHomeFolder)
{
	BVolumeRoster roster;
	BVolume boot;
	ASSERT_EQ(roster.GetBootVolume(&boot), B_OK);
	struct stat st;
	ASSERT_EQ(stat(testenv::Home().c_str(), &st), 0);
	// The boot volume is recognized by the device number of the home folder, so the two must agree
	// even where home is a mount of its own.
	EXPECT_EQ(boot.Device(), st.st_dev);
	BDirectory root;
	ASSERT_EQ(boot.GetRootDirectory(&root), B_OK);
	struct stat rootStat;
	ASSERT_EQ(root.GetStat(&rootStat), B_OK);
	EXPECT_EQ(rootStat.st_dev, st.st_dev);
	EXPECT_GT(boot.Capacity(), 0);

	bool seen = false;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK)
		seen = seen || volume == boot;
	EXPECT_TRUE(seen);
	BVolume fromFolder;
	BPath home;
	// The lookup can also report the volume on which the folder lies.
	ASSERT_EQ(find_directory(B_USER_DIRECTORY, &home, false, &fromFolder), B_OK);
	EXPECT_TRUE(fromFolder == boot);
}
