// The host's archive variable names a file anyone could set it to: only the
// archive file AddItem leaves in its private folder of the bus folder is read
// (without blocking) and removed, and only after it proved to be an archive.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BMessage.h"
#include "BusSocket.h"
#include "ReplicantProtocol.h"
#include "TestEnvironment.h"
#include "TestTrayView.h"

extern char** environ;

namespace {

// Uses lstat, so a link counts as itself even when its target is gone, and a fifo is looked at
// without being opened.
bool Exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

// Gives the flat bytes of a real item named "Archived", the same form a host reads. The record
// path is empty, so a view made from them writes no notes.
std::string ItemArchive()
{
	TestTrayView view(BRect(0, 0, 15, 15), "Archived", "");
	BMessage archive;
	view.Archive(&archive, true);
	std::string flat;
	archive.Flatten(&flat);
	return flat;
}

// A private archive folder as AddItem makes it.
std::string MakeArchiveFolder()
{
	// mkdtemp replaces the X's in place, so the string itself becomes the path of the new folder,
	// which only its owner can enter (mode 0700).
	std::string pattern = bus::BusFolder() + "/replicant-XXXXXX";
	EXPECT_NE(mkdtemp(pattern.data()), nullptr);
	return pattern;
}

// Starts the test tray program as a host of path and waits for its report.
int32 RunHost(const std::string& path)
{
	int pipeFds[2];
	// A plain pipe without close-on-exec: the write end has to stay open across the spawn, because
	// the child is told only its number.
	if (pipe(pipeFds) != 0)
		return B_ERROR;
	std::string program = TEST_TRAY_PROGRAM;
	std::vector<std::string> env;
	for (char** e = environ; *e; e++) {
		// Drops the 17-character prefix's variables that this process may have inherited, so the
		// child sees just the values added below.
		if (strncmp(*e, "AGENDO_REPLICANT_", 17) != 0)
			env.push_back(*e);
	}
	env.push_back(std::string(replicant::kHostVariable) + "=" + path);
	env.push_back(std::string(replicant::kStatusVariable) + "=" + std::to_string(pipeFds[1]));
	// The pointers lead into the strings of env, so env must not change between here and the
	// spawn.
	std::vector<char*> envp;
	for (std::string& e : env)
		envp.push_back(e.data());
	envp.push_back(nullptr);
	char* argv[] = {program.data(), nullptr};
	pid_t child;
	int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data());
	// The parent's copy of the write end has to go, or the read loop below would never see the end
	// of the pipe.
	close(pipeFds[1]);
	if (spawned != 0) {
		close(pipeFds[0]);
		return B_ERROR;
	}
	int status;
	waitpid(child, &status, 0);
	int32 result = B_ERROR;
	replicant::Record record;
	// Takes whole records until the pipe ends. The last status record wins, and a host that
	// reports none leaves B_ERROR.
	while (read(pipeFds[0], &record, sizeof(record)) == ssize_t(sizeof(record))) {
		if (record.tag == replicant::kRecordStatus)
			result = record.value;
	}
	close(pipeFds[0]);
	return result;
}

} // namespace

TEST(ReplicantArchiveFile, OnlyTheArchiveOfAPrivateFolderIsRead)
{
	std::string bus = bus::BusFolder();
	ASSERT_FALSE(bus.empty());
	std::string flat = ItemArchive();
	std::string folder = MakeArchiveFolder();
	std::string archive = folder + "/archive";
	ASSERT_TRUE(testenv::WriteFile(archive, flat));
	std::string read;
	// The accepted case comes first: it shows that the refusals below are due to the path or the
	// file and not to the archive's bytes.
	ASSERT_EQ(replicant::ReadArchiveFile(bus, archive, &read), B_OK);
	EXPECT_EQ(read, flat);

	std::string victim = testenv::Home() + "/precious";
	ASSERT_TRUE(testenv::WriteFile(victim, flat));
	// The name fits and the target is a real folder; only the link itself sets this case apart.
	std::string linked = bus + "/replicant-linked";
	ASSERT_EQ(symlink(testenv::Home().c_str(), linked.c_str()), 0);
	std::string open = bus + "/replicant-opened";
	ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
	// The umask can take bits away from mkdir's mode; chmod makes the folder open to others
	// whatever the umask is.
	ASSERT_EQ(chmod(open.c_str(), 0755), 0);
	ASSERT_TRUE(testenv::WriteFile(open + "/archive", flat));
	// Opening a fifo for reading normally blocks until a writer comes, so a blocking read would
	// hang the test here.
	std::string fifoFolder = MakeArchiveFolder();
	ASSERT_EQ(mkfifo((fifoFolder + "/archive").c_str(), 0600), 0);
	std::string linkFolder = MakeArchiveFolder();
	ASSERT_EQ(symlink(victim.c_str(), (linkFolder + "/archive").c_str()), 0);
	std::string hugeFolder = MakeArchiveFolder();
	{
		int fd = ::open((hugeFolder + "/archive").c_str(), O_WRONLY | O_CREAT, 0600);
		ASSERT_GE(fd, 0);
		// Stretches the file to one byte over the limit without writing any data.
		ASSERT_EQ(ftruncate(fd, off_t(replicant::kMaxArchiveSize) + 1), 0);
		close(fd);
	}

	// B_NOT_ALLOWED stands for a path or folder that is refused, B_BAD_DATA for a file in the
	// right place that cannot be used as an archive.
	struct Case {
		const char* label;
		std::string path;
		status_t expected;
	};
	const Case cases[] = {
		{"a file of the user elsewhere", victim, B_NOT_ALLOWED},
		{"another name in a private folder", folder + "/other", B_NOT_ALLOWED},
		{"a folder not made by AddItem", bus + "/elsewhere/archive", B_NOT_ALLOWED},
		{"dot-dot out of the folder", folder + "/../../archive", B_NOT_ALLOWED},
		{"a linked private folder", linked + "/archive", B_NOT_ALLOWED},
		{"a private folder others can enter", open + "/archive", B_NOT_ALLOWED},
		{"a fifo", fifoFolder + "/archive", B_BAD_DATA},
		{"a link to a file", linkFolder + "/archive", B_BAD_DATA},
		{"too large", hugeFolder + "/archive", B_BAD_DATA},
		{"empty", "", B_NOT_ALLOWED},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(replicant::ReadArchiveFile(bus, c.path, &read), c.expected) << c.label;
		// Removal depends on the place alone: it succeeds for exactly the B_BAD_DATA cases, so
		// even a fifo, a link or an oversized file can be cleared from a private folder.
		EXPECT_EQ(replicant::RemoveArchiveFile(bus, c.path) == B_OK,
			c.expected == B_BAD_DATA) << c.label;
	}
	// The victim was named directly and through the link in linkFolder; removing that link must
	// not have removed its target.
	EXPECT_TRUE(Exists(victim));
	EXPECT_TRUE(Exists(open + "/archive"));
}

TEST(ReplicantArchiveFile, ArchiveChecksNameTheItemAndItsClass)
{
	BMessage archive;
	std::string name;
	EXPECT_EQ(replicant::CheckArchive(ItemArchive(), &archive, &name), B_OK);
	EXPECT_EQ(name, "Archived");
	// Each of the two messages lacks one of the required entries: this one has a class but no
	// "_name", the next a "_name" but no class.
	BMessage nameless('ARCV');
	nameless.AddString("class", "TestTrayView");
	std::string flat;
	nameless.Flatten(&flat);
	EXPECT_EQ(replicant::CheckArchive(flat, &archive, &name), B_BAD_VALUE);
	BMessage classless('ARCV');
	classless.AddString("_name", "x");
	classless.Flatten(&flat);
	EXPECT_EQ(replicant::CheckArchive(flat, &archive, &name), B_BAD_VALUE);
	EXPECT_NE(replicant::CheckArchive("not an archive", &archive, &name), B_OK);
}

// A program started with the variable pointing anywhere else fails, says so
// to its caller and leaves the file alone; a fifo does not hold it up.
TEST(ReplicantArchiveFile, HostStartedOnAForeignFileRemovesNothing)
{
	std::string victim = testenv::Home() + "/notes/precious";
	ASSERT_TRUE(testenv::WriteFile(victim, ItemArchive()));
	// The refusal has to come back through the status pipe; a host that ended silently would give
	// B_ERROR instead.
	EXPECT_EQ(RunHost(victim), B_NOT_ALLOWED);
	EXPECT_TRUE(Exists(victim));
	EXPECT_TRUE(Exists(testenv::Home() + "/notes"));

	std::string folder = MakeArchiveFolder();
	ASSERT_EQ(mkfifo((folder + "/archive").c_str(), 0600), 0);
	// RunHost waits for the child without a time limit, so getting a result at all shows that the
	// fifo did not block the host.
	EXPECT_EQ(RunHost(folder + "/archive"), B_BAD_DATA);
	EXPECT_TRUE(Exists(folder + "/archive"));

	// A damaged archive in the right place is left for AddItem to remove.
	std::string damaged = MakeArchiveFolder();
	ASSERT_TRUE(testenv::WriteFile(damaged + "/archive", "AgMs damaged"));
	EXPECT_NE(RunHost(damaged + "/archive"), B_OK);
	EXPECT_TRUE(Exists(damaged + "/archive"));
}
