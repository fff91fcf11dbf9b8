// A full disk: on a small ext4 file system the test makes (a loop-mounted
// image; skipped where it cannot mount), writing an attribute fails with a
// clear status, the earlier value survives, the index stays usable and
// nothing half-written remains.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AttrStore.h"
#include "BEntry.h"
#include "BNode.h"
#include "BQuery.h"
#include "BVolume.h"
#include "TestEnvironment.h"
#include "VolumeIndex.h"
#include "fs_index.h"

// The environment handed to posix_spawnp below, so that programs see the variables set by this
// process.
extern char** environ;

namespace {

// Runs a program quietly; its exit code, or -1.
int RunCommand(std::vector<std::string> args, std::string* output = nullptr)
{
	// One log serves every call and is emptied at each start, so it holds only the latest
	// program's output.
	std::string log = testenv::Root() + "/full-disk-command.log";
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	// The pointers lead into the strings of args, which live until this function returns. The list
	// must end with a null.
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	// The actions run in order: output goes to the log first, then errors are joined to it. The
	// other way round, errors would go to the old output.
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	pid_t pid;
	int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	if (output)
		*output = testenv::ReadFile(log);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes repeatable bytes, each 0 to 52 above the seed. With i = 1 the step is 11, with i = 5 it is
// 55 % 53 = 2. The i / 89 part shifts the series, so a block read from the wrong place is likely
// to show.
std::string Pattern(size_t size, char seed)
{
	std::string value(size, '\0');
	for (size_t i = 0; i < size; i++)
		value[i] = char(seed + (i * 11 + i / 89) % 53);
	return value;
}

// Returns the whole value, or a marker in its place. The comparison then fails with readable text
// when the attribute is missing or a read comes back short.
std::string ReadWhole(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK)
		return "<missing>";
	std::string bytes(size_t(info.size), '\0');
	if (node.ReadAttr(name, info.type, 0, bytes.data(), bytes.size()) != ssize_t(info.size))
		return "<unreadable>";
	return bytes;
}

// Looks one level down, in each subfolder of the store, for names that begin with ".tmp-". A
// folder that cannot be opened gives an empty list.
std::vector<std::string> Temporaries(const std::string& folder)
{
	std::vector<std::string> found;
	DIR* top = opendir(folder.c_str());
	if (!top)
		return found;
	while (struct dirent* prefix = readdir(top)) {
		if (prefix->d_name[0] == '.')
			continue;
		std::string sub = folder + "/" + prefix->d_name;
		if (DIR* dir = opendir(sub.c_str())) {
			while (struct dirent* entry = readdir(dir)) {
				if (strncmp(entry->d_name, ".tmp-", 5) == 0)
					found.push_back(sub + "/" + entry->d_name);
			}
			closedir(dir);
		}
	}
	closedir(top);
	return found;
}

// Collects the paths in the order the query gives them. A failed fetch returns a marker, so it
// cannot pass for a query without hits.
std::vector<std::string> Query(dev_t device, const char* predicate)
{
	BVolume volume(device);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	std::vector<std::string> paths;
	if (query.Fetch() != B_OK)
		return {"<fetch failed>"};
	BEntry entry;
	while (query.GetNextEntry(&entry) == B_OK) {
		if (entry.EntryPath())
			paths.push_back(entry.EntryPath());
	}
	return paths;
}

class FullDisk : public testing::Test {
protected:
	void SetUp() override
	{
		if (geteuid() != 0)
			GTEST_SKIP() << "mounting a small file system needs root; the full-disk case is skipped";
		fImage = testenv::Root() + "/small.img";
		fMount = testenv::Root() + "/small";
		std::string output;
		// The image has no journal and keeps no blocks back for root, who runs this test, so the
		// space that is left can be used up by plain writes.
		if (RunCommand({"truncate", "-s", "6M", fImage}) != 0
			|| RunCommand({"mkfs.ext4", "-q", "-F", "-O", "^has_journal", "-m", "0", fImage}, &output) != 0)
			GTEST_SKIP() << "cannot make an ext4 image here (mkfs.ext4): " << output;
		mkdir(fMount.c_str(), 0700);
		if (RunCommand({"mount", "-o", "loop", fImage, fMount}, &output) != 0)
			GTEST_SKIP() << "cannot mount a loop device here, the full-disk case is skipped: "
						 << output;
		// TearDown also runs after a skip, and this flag tells it whether there is a mount and a
		// changed variable to undo.
		fMounted = true;
		const char* data = getenv("XDG_DATA_HOME");
		fSavedData = data ? data : "";
		// The attribute store must lie on the small file system, or filling that disk would not
		// affect it. Indexes opened before the change are closed next.
		setenv("XDG_DATA_HOME", (fMount + "/data").c_str(), 1);
		VolumeIndex::CloseAll();
	}

	void TearDown() override
	{
		if (!fMounted)
			return;
		// Files held open on the mount would keep it busy, so the indexes are closed before
		// umount.
		VolumeIndex::CloseAll();
		setenv("XDG_DATA_HOME", fSavedData.c_str(), 1);
		if (RunCommand({"umount", fMount}) != 0)
			RunCommand({"umount", "-l", fMount});
		unlink(fImage.c_str());
	}

	std::string fImage;
	std::string fMount;
	std::string fSavedData;
	bool fMounted = false;
};

} // namespace

TEST_F(FullDisk, WritesFailClearlyAndKeepWhatWasThere)
{
	struct stat st;
	ASSERT_EQ(stat(fMount.c_str(), &st), 0);
	dev_t device = st.st_dev;
	std::string file = fMount + "/events/ev";
	ASSERT_TRUE(testenv::WriteFile(file, ""));
	ASSERT_EQ(fs_create_index(device, "TEST:Full", B_STRING_TYPE, 0), B_OK);
	std::string big = Pattern(300 * 1024, 'a');
	{
		BNode node(file.c_str());
		const char before[] = "before";
		ASSERT_EQ(node.WriteAttr("TEST:Full", B_STRING_TYPE, 0, before, sizeof(before)),
			ssize_t(sizeof(before)));
		ASSERT_EQ(node.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size()),
			ssize_t(big.size()));
	}
	EXPECT_EQ(Query(device, "TEST:Full==before"), std::vector<std::string>{file});

	// Fill the file system to the last block.
	std::string filler = fMount + "/filler";
	int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_GE(fd, 0);
	std::string chunk(64 * 1024, 'f');
	// The piece is halved from 65536 down to 1 each time a write no longer fits. Large pieces
	// alone could leave up to 65535 bytes free.
	for (size_t size = chunk.size(); size > 0; size /= 2) {
		while (write(fd, chunk.data(), size) == ssize_t(size)) {
		}
	}
	close(fd);

	// A large value that does not fit: a clear status, the old value stays,
	// and no temporary file of the store is left.
	std::string bigger = Pattern(600 * 1024, 'b');
	BNode node(file.c_str());
	// The new value is twice the size of the old one and finds no room. The old one must be
	// replaced only after the new one is complete, or the next check would find it lost.
	EXPECT_EQ(node.WriteAttr("big", B_RAW_TYPE, 0, bigger.data(), bigger.size()), B_DEVICE_FULL);
	EXPECT_EQ(ReadWhole(file, "big"), big);
	EXPECT_EQ(Temporaries(fMount + "/data/agendo/attr-store"), std::vector<std::string>{});
	// A new value too large for the inode: the same.
	std::string medium = Pattern(20 * 1024, 'm');
	EXPECT_EQ(node.WriteAttr("medium", B_RAW_TYPE, 0, medium.data(), medium.size()),
		B_DEVICE_FULL);
	// For a name without an earlier value, failure must leave no attribute at all.
	EXPECT_EQ(ReadWhole(file, "medium"), "<missing>");
	EXPECT_EQ(Temporaries(fMount + "/data/agendo/attr-store"), std::vector<std::string>{});

	// The index still answers.
	EXPECT_EQ(Query(device, "TEST:Full==before"), std::vector<std::string>{file});

	// With room again everything works and a reindex mends what was missed.
	ASSERT_EQ(unlink(filler.c_str()), 0);
	// The same open node is used again, so the failed writes must not have left it unusable.
	EXPECT_EQ(node.WriteAttr("big", B_RAW_TYPE, 0, bigger.data(), bigger.size()),
		ssize_t(bigger.size()));
	EXPECT_EQ(ReadWhole(file, "big"), bigger);
	EXPECT_EQ(fs_reindex(fMount.c_str()), B_OK);
	EXPECT_EQ(Query(device, "TEST:Full==before"), std::vector<std::string>{file});
}
