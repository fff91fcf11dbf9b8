// The bus transport without a running application: socket names, the
// private folder, frames, peer checks and the launch reference encoding.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BusSocket.h"
#include "LaunchRefs.h"
#include "TestEnvironment.h"

namespace {

struct NameCase {
	const char* label;
	const char* signature;
	const char* expected;
};

// Letters are folded to lower case and escapes use lower case hex, so "/" becomes %2f. The percent
// sign is escaped itself, as %25, which keeps a literal "%2f" in a signature distinct from an
// escaped slash. Dots may stay, since "..%2f..%2fetc" without a slash is one plain file name.
const NameCase kNameCases[] = {
	{"plain", "application/x-vnd.Vigilo", "application%2fx-vnd.vigilo"},
	{"case folded", "APPLICATION/X-EVENT", "application%2fx-event"},
	{"blank and hash", "a b#c", "a%20b%23c"},
	{"percent and dots", "x%..", "x%25.."},
	{"parent folder", "../../etc", "..%2f..%2fetc"},
	{"non-ascii", "t\xc3\xa9", "t%c3%a9"},
	{"empty", "", ""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Failures then show the label instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// A case's test name: its label with all but letters and digits as '_'.
struct LabelName {
	// A template, so that it serves NameCase and RefsCase alike; a case type needs just a label.
	// "blank and hash" becomes blank_and_hash. Labels that differ in punctuation alone would give
	// duplicate test names, which GoogleTest rejects.
	template<typename Case>
	std::string operator()(const testing::TestParamInfo<Case>& info) const
	{
		std::string name = info.param.label;
		for (char& c : name)
			if (!isalnum((unsigned char)c))
				c = '_';
		return name;
	}
};

class SocketName : public testing::TestWithParam<NameCase> {};

TEST_P(SocketName, EscapesIntoOneFileName)
{
	const NameCase& c = GetParam();
	std::string name = bus::SocketBaseName(c.signature);
	EXPECT_EQ(name, c.expected);
	EXPECT_EQ(name.find('/'), std::string::npos);
	// The hash sign separates the name from the instance number, as in "a%2fb#42", so it must not
	// come out of a signature.
	EXPECT_EQ(name.find('#'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SocketName, testing::ValuesIn(kNameCases), LabelName());

TEST(SocketName, LongSignaturesStayShortAndDistinct)
{
	// The two signatures agree in their first 218 characters (18 + 200) and differ in the last
	// three. Cutting them off at 48 would make them equal, so the short name has to depend on the
	// whole signature.
	std::string a = "application/x-vnd." + std::string(200, 'a') + "-one";
	std::string b = "application/x-vnd." + std::string(200, 'a') + "-two";
	std::string nameA = bus::SocketBaseName(a.c_str());
	std::string nameB = bus::SocketBaseName(b.c_str());
	EXPECT_LE(nameA.size(), 48u);
	EXPECT_NE(nameA, nameB);
	// Case does not matter, as for every signature.
	std::string upper = a;
	// Folding has to come before the shortening, or the two spellings of a long signature would
	// end up with different names.
	for (char& c : upper)
		c = char(toupper((unsigned char)c));
	EXPECT_EQ(bus::SocketBaseName(upper.c_str()), nameA);
	EXPECT_EQ(bus::SocketNameForInstance("a/b", 42), "a%2fb#42");
}

TEST(BusFolder, IsPrivateToTheUser)
{
	std::string folder = bus::BusFolder();
	ASSERT_FALSE(folder.empty());
	EXPECT_EQ(folder, std::string(getenv("XDG_RUNTIME_DIR")) + "/agendo-bus");
	struct stat st;
	// lstat looks at the entry itself, so a link to a private folder would not pass as a
	// directory.
	ASSERT_EQ(lstat(folder.c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	EXPECT_EQ(st.st_uid, geteuid());

	// A folder left wider is narrowed again.
	ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
	// The second call has to look at the folder again and repair its mode; returning a remembered
	// path would not be enough.
	EXPECT_EQ(bus::BusFolder(), folder);
	ASSERT_EQ(lstat(folder.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(BusFolder, RefusesALinkInPlaceOfTheFolder)
{
	std::string runtime = testenv::Root() + "/linked-run";
	std::string elsewhere = testenv::Root() + "/elsewhere";
	ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
	ASSERT_EQ(symlink(elsewhere.c_str(), (runtime + "/agendo-bus").c_str()), 0);
	// Copied into a string, because setenv may invalidate the pointer that getenv returned. The
	// variable must be set at this point.
	std::string saved = getenv("XDG_RUNTIME_DIR");
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	std::string folder = bus::BusFolder();
	// Put back before the checks. Nothing between the two setenv calls can leave the test early.
	setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
	EXPECT_NE(folder, runtime + "/agendo-bus");
	EXPECT_EQ(folder, std::string(getenv("XDG_CACHE_HOME")) + "/agendo-bus");
	// The fallback is private as well.
	struct stat st;
	ASSERT_EQ(lstat(folder.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(BusFolder, RefusesAFolderOfAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to hand a folder to another user";
	std::string runtime = testenv::Root() + "/foreign-run";
	ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
	std::string foreign = runtime + "/agendo-bus";
	ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
	ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
	std::string saved = getenv("XDG_RUNTIME_DIR");
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	std::string folder = bus::BusFolder();
	setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
	// Which fallback is chosen is left open here; what counts is that a folder owned by another
	// uid isn't used, even by root.
	EXPECT_NE(folder, foreign);
}

// Restores the variables the bus folder depends on.
class BusFolderEnvironment {
public:
	BusFolderEnvironment()
	{
		for (const char* name : kNames) {
			const char* value = getenv(name);
			// nullopt records a variable that was not set, as distinct from one set to an empty
			// string, so that the destructor can remove it again.
			fSaved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
		}
	}
	// Runs on an early return from a failed ASSERT too, so later tests get their environment back.
	~BusFolderEnvironment()
	{
		for (size_t i = 0; i < fSaved.size(); i++) {
			if (fSaved[i])
				setenv(kNames[i], fSaved[i]->c_str(), 1);
			else
				unsetenv(kNames[i]);
		}
	}

private:
	// fSaved is filled in this order and read back by the same index.
	static constexpr const char* kNames[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME", "TMPDIR"};
	std::vector<std::optional<std::string>> fSaved;
};

TEST(BusFolder, WithoutARuntimeFolderUsesTheCacheFolder)
{
	BusFolderEnvironment restore;
	unsetenv("XDG_RUNTIME_DIR");
	std::string folder = bus::BusFolder();
	EXPECT_EQ(folder, std::string(getenv("XDG_CACHE_HOME")) + "/agendo-bus");
	// Without XDG_CACHE_HOME, the cache folder of the home folder.
	std::string home = testenv::Root() + "/h";
	setenv("HOME", home.c_str(), 1);
	unsetenv("XDG_CACHE_HOME");
	EXPECT_EQ(bus::BusFolder(), home + "/.cache/agendo-bus");
	struct stat st;
	// This test makes neither the home folder nor .cache, so BusFolder has to create the missing
	// parents as well.
	ASSERT_EQ(lstat((home + "/.cache/agendo-bus").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Paths too long for sockets everywhere of the user's own: a folder of a
// random name in the temporary folder, the same for every program of the
// user, never one someone else can make first.
TEST(BusFolder, LongPathsFallBackToARecordedRandomFolder)
{
	BusFolderEnvironment restore;
	// With the slash and "/agendo-bus" this adds 112 characters (1 + 100 + 11) to the root,
	// already more than the 108 bytes of a Linux socket address. The runtime and the cache folder
	// are both ruled out that way, though the cache folder can still hold the record.
	std::string longName = testenv::Root() + "/" + std::string(100, 'l');
	ASSERT_EQ(mkdir(longName.c_str(), 0700), 0);
	setenv("XDG_RUNTIME_DIR", longName.c_str(), 1);
	setenv("XDG_CACHE_HOME", longName.c_str(), 1);
	std::string temp = testenv::Root() + "/tmp";
	setenv("TMPDIR", temp.c_str(), 1);
	// What the old fallback used, taken by someone else first.
	std::string fixed = temp + "/agendo-bus-" + std::to_string(geteuid());
	mkdir(fixed.c_str(), 0777);
	std::string folder = bus::BusFolder();
	ASSERT_FALSE(folder.empty());
	EXPECT_NE(folder, fixed);
	// "/agendo-bus-" has 12 characters; the total of 18 leaves six for the random part.
	EXPECT_EQ(folder.compare(0, temp.size() + 12, temp + "/agendo-bus-"), 0) << folder;
	EXPECT_EQ(folder.size(), temp.size() + 18);
	// A random name can be found again just through the record in the cache folder, which holds
	// the bare path without a line feed.
	EXPECT_EQ(bus::BusFolder(), folder);
	EXPECT_EQ(testenv::ReadFile(longName + "/agendo-bus-folder"), folder);

	// A record pointing at a folder that is no longer private is replaced.
	ASSERT_EQ(rmdir(folder.c_str()), 0);
	// The recorded name now leads to the home folder through a link. Accepting it would put
	// sockets there, so the recorded folder has to be checked anew before it is reused.
	ASSERT_EQ(symlink(testenv::Home().c_str(), folder.c_str()), 0);
	std::string renewed = bus::BusFolder();
	EXPECT_NE(renewed, folder);
	EXPECT_EQ(testenv::ReadFile(longName + "/agendo-bus-folder"), renewed);
	// A record naming a folder elsewhere is not followed.
	ASSERT_TRUE(testenv::WriteFile(longName + "/agendo-bus-folder", testenv::Home()));
	// Here the record names a real folder, but not one of the expected form in the temporary
	// folder. Its content is therefore checked too, not just the state of the folder it names.
	std::string third = bus::BusFolder();
	EXPECT_NE(third, testenv::Home());
	EXPECT_EQ(third.compare(0, temp.size() + 12, temp + "/agendo-bus-"), 0) << third;

	// Another user's programs (another cache folder) get a folder of their own.
	std::string otherCache = testenv::Root() + "/" + std::string(100, 'm');
	ASSERT_EQ(mkdir(otherCache.c_str(), 0700), 0);
	setenv("XDG_CACHE_HOME", otherCache.c_str(), 1);
	// The temporary folder is still the same, but the new cache folder holds no record, so a fresh
	// random name is made.
	EXPECT_NE(bus::BusFolder(), third);
}

TEST(PeerCheck, OnlyTheSameUserIsAllowed)
{
	EXPECT_TRUE(bus::PeerAllowed(geteuid()));
	EXPECT_FALSE(bus::PeerAllowed(geteuid() + 1));
	// The second half makes the check pass when the tests themselves run under uid 65534, where
	// the peer would rightly be allowed.
	EXPECT_FALSE(bus::PeerAllowed(uid_t(65534)) && geteuid() != 65534);
}

TEST(FrameParser, TakesWholeFramesFromPieces)
{
	std::string bytes;
	// Builds a frame by hand: four length bytes, highest first, then the kind, then the payload.
	// The length counts the payload alone, so "hello" starts with 0 0 0 5 and 70000 bytes with 00
	// 01 11 70 in hex.
	auto add = [&](uint8 kind, const std::string& payload) {
		uint32 length = uint32(payload.size());
		bytes += char(length >> 24);
		bytes += char(length >> 16);
		bytes += char(length >> 8);
		bytes += char(length);
		bytes += char(kind);
		bytes += payload;
	};
	add(bus::kFrameDeliver, "hello");
	add(bus::kFrameAck, "");
	add(bus::kFrameInfo, std::string(70000, 'x'));

	bus::FrameParser parser;
	std::vector<bus::Frame> frames;
	// Seven bytes fit no frame border. The first piece ends after "he", the second holds "llo" and
	// the length of the empty frame, and the third brings its kind and the next header. The last
	// piece is shorter: 70020 bytes leave 6 over.
	for (size_t i = 0; i < bytes.size(); i += 7) {
		parser.Feed(bytes.data() + i, std::min<size_t>(7, bytes.size() - i));
		bus::Frame frame;
		// Next is false while a frame is incomplete. The loop is needed because one piece may
		// complete more than one small frame.
		while (parser.Next(&frame))
			frames.push_back(frame);
	}
	ASSERT_EQ(frames.size(), 3u);
	EXPECT_EQ(frames[0].kind, bus::kFrameDeliver);
	EXPECT_EQ(std::string(frames[0].payload.begin(), frames[0].payload.end()), "hello");
	EXPECT_EQ(frames[1].kind, bus::kFrameAck);
	EXPECT_TRUE(frames[1].payload.empty());
	EXPECT_EQ(frames[2].payload.size(), 70000u);
	EXPECT_FALSE(parser.Failed());
}

TEST(FrameParser, RefusesAnOversizedLength)
{
	bus::FrameParser parser;
	// A length of 0x7fffffff. The parser has to refuse it from the header alone instead of waiting
	// for, or reserving, two gigabytes.
	const char header[] = {'\x7f', '\xff', '\xff', '\xff', 1};
	parser.Feed(header, sizeof(header));
	bus::Frame frame;
	EXPECT_FALSE(parser.Next(&frame));
	// Next returning false could also mean that bytes are still to come; Failed tells the two
	// apart.
	EXPECT_TRUE(parser.Failed());
}

struct RefsCase {
	const char* label;
	std::vector<std::string> paths;
	const char* encoded;
};

void PrintTo(const RefsCase& c, std::ostream* os) { *os << c.label; }

class LaunchRefsCoding : public testing::TestWithParam<RefsCase> {};

TEST_P(LaunchRefsCoding, RoundTrips)
{
	const RefsCase& c = GetParam();
	std::string encoded = encode_launch_refs(c.paths);
	EXPECT_EQ(encoded, c.encoded);
	EXPECT_EQ(decode_launch_refs(encoded.c_str()), c.paths);
}

// A line feed separates the paths, so one inside a path is written %0A. The percent sign has to be
// escaped as well: the name "/a%0Ab" becomes "/a%250Ab" and does not decode to a line feed.
// Blanks, quotes and dollar signs pass unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, LaunchRefsCoding,
	testing::Values(
		RefsCase{"one", {"/home/u/events/Dentist"}, "/home/u/events/Dentist"},
		RefsCase{"two", {"/a", "/b c"}, "/a\n/b c"},
		RefsCase{"percent", {"/100%/x"}, "/100%25/x"},
		RefsCase{"line feed", {"/a\nb"}, "/a%0Ab"},
		RefsCase{"escape text", {"/a%0Ab"}, "/a%250Ab"},
		RefsCase{"shell characters", {"/h/-x 'q' \"d\" $HOME; rm"},
			"/h/-x 'q' \"d\" $HOME; rm"}),
	LabelName());

TEST(LaunchRefsCoding, DropsWhatIsNoAbsolutePath)
{
	std::vector<std::string> expected = {"/x", "/y"};
	EXPECT_EQ(decode_launch_refs("\nrelative\n/x\n\n/y\n"), expected);
	EXPECT_TRUE(decode_launch_refs(nullptr).empty());
	// "%zz" is no hex pair and "%2" is cut short, so both stay as literal text.
	std::vector<std::string> literal = {"/a%zz%2"};
	EXPECT_EQ(decode_launch_refs("/a%zz%2"), literal);
}

} // namespace
