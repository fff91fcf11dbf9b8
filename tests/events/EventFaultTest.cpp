// Events under faults: two programs at once (one saving events in a loop,
// the other rescanning and querying them), and saves killed at random
// moments. No attribute is ever torn, no save is lost, and afterwards the
// index agrees with the files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AlarmScan.h"
#include "AttrStore.h"
#include "BEntry.h"
#include "BFile.h"
#include "BList.h"
#include "BNode.h"
#include "BQuery.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "Clock.h"
#include "EventFixture.h"
#include "EventFile.h"
#include "TestEnvironment.h"
#include "fs_index.h"

namespace {

// A value that tells whether it is whole: "TAG:GENERATION;" and then bytes
// that follow from the generation, up to the size.
std::string Value(const std::string& tag, int64 generation, size_t size)
{
	std::string value = tag + ":" + std::to_string(generation) + ";";
	for (size_t i = value.size(); i < size; i++)
		value.push_back(char('a' + (uint64(generation) * 31 + i * 7) % 26));
	return value;
}

// The generation of a whole value of that tag and size, or -1.
int64 GenerationOf(const std::string& value, const std::string& tag, size_t size)
{
	if (value.size() != size || value.compare(0, tag.size() + 1, tag + ":") != 0)
		return -1;
	size_t end = value.find(';', tag.size() + 1);
	if (end == std::string::npos)
		return -1;
	int64 generation = strtoll(value.c_str() + tag.size() + 1, nullptr, 10);
	return Value(tag, generation, size) == value ? generation : -1;
}

std::string ReadString(BNode& node, const char* name)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK || info.size < 0)
		return "<missing>";
	std::string bytes(size_t(info.size), '\0');
	ssize_t n = node.ReadAttr(name, info.type, 0, bytes.data(), bytes.size());
	if (n != ssize_t(info.size))
		return "<unreadable>";
	size_t nul = bytes.find('\0');
	if (nul != std::string::npos)
		bytes.resize(nul);
	return bytes;
}

bool WriteString(BNode& node, const char* name, const std::string& text)
{
	return node.WriteAttr(name, B_STRING_TYPE, 0, text.c_str(), text.size() + 1)
		== ssize_t(text.size() + 1);
}

constexpr size_t kSummarySize = 40;
constexpr size_t kLargeSize = 24 * 1024;

std::string Summary(int file, int64 generation)
{
	return Value("sum" + std::to_string(file), generation, kSummarySize);
}

std::string Large(int file, int64 generation, size_t size = kLargeSize)
{
	return Value("text" + std::to_string(file), generation, size);
}

// Paths of the events the query finds.
std::vector<std::string> Query(const char* predicate)
{
	BVolumeRoster roster;
	BVolume volume;
	roster.GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	std::vector<std::string> paths;
	if (query.Fetch() != B_OK)
		return paths;
	BEntry entry;
	while (query.GetNextEntry(&entry) == B_OK) {
		if (entry.EntryPath())
			paths.push_back(entry.EntryPath());
	}
	return paths;
}

std::vector<std::string> MakeEvents(const char* prefix, int count)
{
	ResetFixtureFolders();
	PrepareIndexes();
	// The summaries are indexed too, so that a query can find each by its
	// value (and so check the index against the files).
	BVolumeRoster roster;
	BVolume boot;
	roster.GetBootVolume(&boot);
	fs_create_index(boot.Device(), "EVENT:Summary", B_STRING_TYPE, 0);
	std::vector<std::string> paths;
	int64 now = real_time_clock();
	for (int i = 0; i < count; i++) {
		FixtureEvent event;
		event.name = std::string(prefix) + std::to_string(i);
		event.alarm = "PT5M";
		event.start = now + 7 * 86400 + i * 60;
		paths.push_back(MakeEvent(event));
	}
	return paths;
}

std::vector<std::string> StoreTemporaries()
{
	std::vector<std::string> found;
	std::string folder = AttrStore::Folder();
	DIR* top = opendir(folder.c_str());
	if (!top)
		return found;
	while (struct dirent* prefix = readdir(top)) {
		if (prefix->d_name[0] == '.')
			continue;
		std::string sub = folder + "/" + prefix->d_name;
		DIR* dir = opendir(sub.c_str());
		if (!dir)
			continue;
		while (struct dirent* entry = readdir(dir)) {
			if (strncmp(entry->d_name, ".tmp-", 5) == 0)
				found.push_back(sub + "/" + entry->d_name);
		}
		closedir(dir);
	}
	closedir(top);
	return found;
}

} // namespace

// One process saves events 1,000 times while another rescans and queries
// them 1,000 times: every value read is whole, no save is lost, and the
// index finds each event by its last summary.
TEST(EventFaults, TwoProgramsAtOnce)
{
	constexpr int kFiles = 20;
	constexpr int kRounds = 1000;
	std::vector<std::string> paths = MakeEvents("together", kFiles);
	for (int i = 0; i < kFiles; i++) {
		BNode node(paths[size_t(i)].c_str());
		ASSERT_TRUE(WriteString(node, "EVENT:Summary", Summary(i, 0)));
		ASSERT_TRUE(WriteString(node, "EVENT:Description", Large(i, 0)));
	}

	pid_t saver = fork();
	ASSERT_GE(saver, 0);
	if (saver == 0) {
		int failures = 0;
		for (int round = 1; round <= kRounds; round++) {
			int i = round % kFiles;
			BFile file(paths[size_t(i)].c_str(), B_READ_WRITE);
			// The large value first, then the summary, as a form saves.
			if (!WriteString(file, "EVENT:Description", Large(i, round))
				|| !WriteString(file, "EVENT:Summary", Summary(i, round)))
				failures++;
		}
		_exit(failures == 0 ? 0 : 1);
	}

	int torn = 0;
	int rounds = 0;
	size_t seen = 0;
	for (; rounds < kRounds; rounds++) {
		BList list;
		AlarmEvents(&list);
		EmptyEventList(&list);
		for (const std::string& path : Query("EVENT:Summary=*")) {
			seen++;
			BNode node(path.c_str());
			int i = atoi(path.c_str() + path.rfind("together") + 8);
			std::string summary = ReadString(node, "EVENT:Summary");
			std::string large = ReadString(node, "EVENT:Description");
			if (GenerationOf(summary, "sum" + std::to_string(i), kSummarySize) < 0
				|| GenerationOf(large, "text" + std::to_string(i), kLargeSize) < 0)
				torn++;
		}
	}
	int status = 0;
	ASSERT_EQ(waitpid(saver, &status, 0), saver);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0) << "the saver saw a failed write";
	EXPECT_EQ(torn, 0);
	EXPECT_EQ(rounds, kRounds);
	// Every round found every event.
	EXPECT_EQ(seen, size_t(kRounds) * kFiles);

	// Every last save is there, and the index finds it by its value.
	for (int i = 0; i < kFiles; i++) {
		int last = kRounds - ((kRounds - i) % kFiles);
		if (last <= 0)
			last = 0;
		BNode node(paths[size_t(i)].c_str());
		EXPECT_EQ(ReadString(node, "EVENT:Summary"), Summary(i, last)) << i;
		EXPECT_EQ(ReadString(node, "EVENT:Description"), Large(i, last)) << i;
		std::string predicate = "EVENT:Summary=='" + Summary(i, last) + "'";
		EXPECT_EQ(Query(predicate.c_str()), std::vector<std::string>{paths[size_t(i)]}) << i;
	}
	EXPECT_EQ(Query("EVENT:Summary=*").size(), size_t(kFiles));
}

// A saver of large values killed with SIGKILL at random moments: afterwards
// every event reads whole, each attribute holds a value that was written
// (never an older one than seen before), and the next write leaves no
// temporary file of the killed ones behind.
TEST(EventFaults, KilledSavesLeaveOldOrNewValues)
{
	constexpr int kFiles = 4;
	constexpr int kKills = 25;
	const size_t kHuge = 600 * 1024;
	std::vector<std::string> paths = MakeEvents("killed", kFiles);
	std::vector<int64> seenLarge(kFiles, 0), seenSummary(kFiles, 0);
	for (int i = 0; i < kFiles; i++) {
		BNode node(paths[size_t(i)].c_str());
		ASSERT_TRUE(WriteString(node, "EVENT:Summary", Summary(i, 0)));
		ASSERT_TRUE(WriteString(node, "EVENT:Description", Large(i, 0, kHuge)));
	}
	std::mt19937 random(20261224);
	auto saver = [&](int64 base) {
		pid_t child = fork();
		if (child == 0) {
			for (int64 generation = base + 1;; generation++) {
				int i = int(generation % kFiles);
				BNode node(paths[size_t(i)].c_str());
				WriteString(node, "EVENT:Description", Large(i, generation, kHuge));
				WriteString(node, "EVENT:Summary", Summary(i, generation));
				if (base < 0)
					_exit(0);
			}
		}
		return child;
	};
	for (int kill = 0; kill < kKills; kill++) {
		pid_t child = saver(int64(kill + 1) * 1000000);
		ASSERT_GT(child, 0);
		usleep(useconds_t(1000 + random() % 40000));
		::kill(child, SIGKILL);
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		for (int i = 0; i < kFiles; i++) {
			BNode node(paths[size_t(i)].c_str());
			ASSERT_EQ(node.InitCheck(), B_OK);
			int64 large = GenerationOf(ReadString(node, "EVENT:Description"),
				"text" + std::to_string(i), kHuge);
			int64 summary = GenerationOf(ReadString(node, "EVENT:Summary"),
				"sum" + std::to_string(i), kSummarySize);
			ASSERT_GE(large, seenLarge[size_t(i)]) << "kill " << kill << ", file " << i;
			ASSERT_GE(summary, seenSummary[size_t(i)]) << "kill " << kill << ", file " << i;
			seenLarge[size_t(i)] = large;
			seenSummary[size_t(i)] = summary;
		}
	}
	// The next program that writes to the store removes what the killed
	// writes left.
	pid_t last = saver(-1);
	int status = 0;
	ASSERT_EQ(waitpid(last, &status, 0), last);
	EXPECT_EQ(StoreTemporaries(), std::vector<std::string>{});
}
