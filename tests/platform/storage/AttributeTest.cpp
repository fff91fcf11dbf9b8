// Attributes on extended attributes: every value type, info, listing,
// partial writes, values too large for the file system, copies made with
// cp -a, and writers in two processes.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "AttrStore.h"
#include "BFile.h"
#include "BNode.h"
#include "TestEnvironment.h"

// Exercises BNode's attribute calls inside the test process and checks them against the raw
// extended attributes and the files of AttrStore. Small values sit in the attribute behind a
// four-byte type code, while large ones leave a reference there and keep their bytes in a store
// file named after their SHA-256. Most tests write through one node, read back with ReadWhole()
// and compare with bytes from Pattern() or TypedValues(). Others go behind the layer with
// getxattr, setxattr or unlink to see the layout or to damage it. Each test has a file name of its
// own, so attributes do not leak between tests.
extern char** environ;

namespace {

// The number statfs reports for ext4; ext2 and ext3 share it.
constexpr long kExt4Magic = 0xEF53;

std::string MakeFile(const std::string& name)
{
	std::string path = testenv::Root() + "/attr/" + name;
	EXPECT_TRUE(testenv::WriteFile(path, ""));
	return path;
}

std::string Bytes(const void* data, size_t size)
{
	return std::string(static_cast<const char*>(data), size);
}

// Failures come back as marker strings, so a comparison with the expected bytes fails and shows
// the cause. A zero-length value is a success and gives an empty string. infoOut is written only
// after a full read. Size and bytes are fetched by two calls, so the value must not change in
// between.
std::string ReadWhole(const BNode& node, const char* name, attr_info* infoOut = nullptr)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK)
		return "<missing>";
	std::string bytes(size_t(info.size), '\0');
	ssize_t n = node.ReadAttr(name, info.type, 0, bytes.data(), bytes.size());
	if (n != ssize_t(info.size))
		return "<short read>";
	if (infoOut)
		*infoOut = info;
	return bytes;
}

// The bytes run from seed to seed + 60. The i * 7 part alone would repeat every 61 bytes; i / 251
// moves it on by one every 251 bytes, so lost or swapped blocks show up. For i = 251 the offset is
// (1757 + 1) % 61 = 50. The same size and seed give the same value again, so tests can rebuild it
// instead of keeping it.
std::string Pattern(size_t size, char seed)
{
	std::string value(size, '\0');
	for (size_t i = 0; i < size; i++)
		value[i] = char(seed + (i * 7 + i / 251) % 61);
	return value;
}

// A failed statfs counts as not ext4, which makes the caller skip.
bool OnExt4(const std::string& path)
{
	struct statfs info;
	return statfs(path.c_str(), &info) == 0 && info.f_type == kExt4Magic;
}

// Looks the program up in PATH and waits for it. A result of -1 means it did not start or did not
// exit normally.
int RunCommand(std::initializer_list<const char*> args)
{
	std::vector<char*> argv;
	for (const char* arg : args)
		argv.push_back(const_cast<char*>(arg));
	argv.push_back(nullptr);
	pid_t child;
	if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
		return -1;
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TypedValue {
	const char* label;
	type_code type;
	std::string bytes;
};

// The bytes are copied out of the local variables, so the list stays valid after the return.
// "empty_string" is a single NUL while "zero_length" has no bytes at all, and the two must stay
// distinct.
std::vector<TypedValue> TypedValues()
{
	int32 number = -123456;
	int32 seconds = 1700000000;
	float rect[4] = {10.0f, 20.5f, 300.0f, 400.25f};
	uint8 raw[] = {0x00, 0xff, 0x10, 0x7f, 0x80};
	return {
		{"string", B_STRING_TYPE, std::string("Meeting with Anna") + '\0'},
		{"empty_string", B_STRING_TYPE, std::string(1, '\0')},
		{"int32", B_INT32_TYPE, Bytes(&number, 4)},
		{"bool_true", B_BOOL_TYPE, std::string(1, '\1')},
		{"bool_false", B_BOOL_TYPE, std::string(1, '\0')},
		{"time", B_TIME_TYPE, Bytes(&seconds, 4)},
		{"rect", B_RECT_TYPE, Bytes(rect, sizeof(rect))},
		{"raw", B_RAW_TYPE, Bytes(raw, sizeof(raw))},
		{"mime_string", B_MIME_STRING_TYPE, std::string("text/x-Agendo") + '\0'},
		{"mime", B_MIME_TYPE, std::string("text/x-Agendo") + '\0'},
		{"zero_length", B_RAW_TYPE, std::string()},
	};
}

} // namespace

TEST(Attribute, EveryTypeRoundTripsWithItsInfo)
{
	std::string path = MakeFile("types");
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	for (const TypedValue& value : TypedValues()) {
		SCOPED_TRACE(value.label);
		std::string name = std::string("test:") + value.label;
		// WriteAttr returns the count of value bytes without the type code, so the zero-length
		// value succeeds with 0.
		ASSERT_EQ(node.WriteAttr(name.c_str(), value.type, 0, value.bytes.data(), value.bytes.size()),
			ssize_t(value.bytes.size()));
		attr_info info;
		EXPECT_EQ(ReadWhole(node, name.c_str(), &info), value.bytes);
		EXPECT_EQ(info.type, value.type);
		EXPECT_EQ(info.size, off_t(value.bytes.size()));
	}
	// A fresh node on the same file sees the same values.
	BNode again(path.c_str());
	for (const TypedValue& value : TypedValues())
		EXPECT_EQ(ReadWhole(again, (std::string("test:") + value.label).c_str()), value.bytes)
			<< value.label;
}

TEST(Attribute, StoredAsTypeCodeThenBytesUnderUserPrefix)
{
	std::string path = MakeFile("layout");
	BNode node(path.c_str());
	const char text[] = "wait";
	ASSERT_EQ(node.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, text, 5), 5);
	char raw[64];
	ssize_t n = getxattr(path.c_str(), "user.EVENT:Warn", raw, sizeof(raw));
	// Four bytes of type code plus the five of "wait" with its NUL.
	ASSERT_EQ(n, 9);
	EXPECT_EQ(std::string(raw, 4), "CSTR");
	EXPECT_EQ(std::string(raw + 4, 5), std::string("wait") + '\0');
}

TEST(Attribute, ReadsAndErrors)
{
	std::string path = MakeFile("errors");
	BNode node(path.c_str());
	char buffer[16];
	attr_info info;
	EXPECT_EQ(node.ReadAttr("missing", B_STRING_TYPE, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.GetAttrInfo("missing", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.RemoveAttr("missing"), B_ENTRY_NOT_FOUND);
	BString text;
	EXPECT_EQ(node.ReadAttrString("missing", &text), B_ENTRY_NOT_FOUND);

	// ReadAttr gives the stored bytes whatever type is asked, cut to the
	// buffer, from the offset.
	int32 value = 0x01020304;
	ASSERT_EQ(node.WriteAttr("number", B_INT32_TYPE, 0, &value, 4), 4);
	EXPECT_EQ(node.ReadAttr("number", B_STRING_TYPE, 0, buffer, 2), 2);
	EXPECT_EQ(memcmp(buffer, &value, 2), 0);
	// Only one byte lies at or after offset 3 of a four-byte value. Offset 4, exactly the end, is
	// an empty read and not an error, while a negative offset is refused.
	EXPECT_EQ(node.ReadAttr("number", B_INT32_TYPE, 3, buffer, 16), 1);
	EXPECT_EQ(node.ReadAttr("number", B_INT32_TYPE, 4, buffer, 16), 0);
	EXPECT_EQ(node.ReadAttr("number", B_INT32_TYPE, -1, buffer, 16), B_BAD_VALUE);

	// Linux allows 255 bytes for an attribute name, the "user." prefix included.
	std::string tooLong(300, 'n');
	EXPECT_EQ(node.WriteAttr(tooLong.c_str(), B_INT32_TYPE, 0, &value, 4), B_NAME_TOO_LONG);
	EXPECT_EQ(node.WriteAttr("", B_INT32_TYPE, 0, &value, 4), B_BAD_VALUE);

	// A node that was never given a path answers B_NO_INIT, unlike one whose path does not exist.
	BNode unset;
	EXPECT_EQ(unset.ReadAttr("number", B_INT32_TYPE, 0, buffer, 4), B_NO_INIT);
	EXPECT_EQ(unset.WriteAttr("number", B_INT32_TYPE, 0, &value, 4), B_NO_INIT);
	BNode missing((testenv::Root() + "/attr/no-such-file").c_str());
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Attribute, StringsKeepTheirNulAndReadBackWithoutIt)
{
	std::string path = MakeFile("strings");
	BNode node(path.c_str());
	BString summary("Dentist");
	ASSERT_EQ(node.WriteAttrString("EVENT:Summary", &summary), B_OK);
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("EVENT:Summary", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_STRING_TYPE));
	// Seven letters and the NUL. An empty string therefore has size 1, checked below.
	EXPECT_EQ(info.size, 8);
	BString back;
	ASSERT_EQ(node.ReadAttrString("EVENT:Summary", &back), B_OK);
	EXPECT_STREQ(back.String(), "Dentist");
	BString empty;
	ASSERT_EQ(node.WriteAttrString("EVENT:Location", &empty), B_OK);
	ASSERT_EQ(node.GetAttrInfo("EVENT:Location", &info), B_OK);
	EXPECT_EQ(info.size, 1);
}

TEST(Attribute, WriteAtOffsetPlacesBytesIntoTheValue)
{
	std::string path = MakeFile("offset");
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 0, "abcdef", 6), 6);
	// At a nonzero offset the rest of the value is kept, so "ef" remains.
	ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 2, "XY", 2), 2);
	EXPECT_EQ(ReadWhole(node, "a"), "abXYef");
	// The value was six bytes long, so writing at 8 leaves a gap at 6 and 7 that is filled with
	// zeros, for nine bytes in all.
	ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 8, "Z", 1), 1);
	EXPECT_EQ(ReadWhole(node, "a"), std::string("abXYef\0\0Z", 9));
	// A rewrite at offset zero replaces the whole value.
	ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 0, "q", 1), 1);
	EXPECT_EQ(ReadWhole(node, "a"), "q");
}

TEST(Attribute, ListingShowsOnlyUserAttributesAndRewinds)
{
	std::string path = MakeFile("listing");
	// Set from outside and shorter than a type code, yet its name must still be listed.
	ASSERT_EQ(setxattr(path.c_str(), "user.raw-outside", "x", 1, 0), 0);
	BNode node(path.c_str());
	int32 value = 1;
	node.WriteAttr("one", B_INT32_TYPE, 0, &value, 4);
	node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/plain", 11);
	// Too large for one extended attribute, so this checks that a stored value is listed once,
	// under its own name.
	node.WriteAttr("big", B_RAW_TYPE, 0, Pattern(70000, 'a').data(), 70000);
	// Names outside the user namespace (security.*, trusted.*) are never
	// listed; try one where the caller may set it.
	setxattr(path.c_str(), "trusted.hidden", "x", 1, 0);

	std::set<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (node.GetNextAttrName(name) == B_OK)
		names.insert(name);
	// Names come back without the "user." prefix. The set would hide a name given twice, which the
	// count of 4 after the rewind catches.
	EXPECT_EQ(names, (std::set<std::string>{"raw-outside", "one", "BEOS:TYPE", "big"}));
	EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(node.RewindAttrs(), B_OK);
	int count = 0;
	while (node.GetNextAttrName(name) == B_OK)
		count++;
	EXPECT_EQ(count, 4);

	ASSERT_EQ(node.RemoveAttr("one"), B_OK);
	// Starts the listing afresh, so the removed name cannot come from an earlier pass.
	node.RewindAttrs();
	names.clear();
	while (node.GetNextAttrName(name) == B_OK)
		names.insert(name);
	EXPECT_EQ(names.count("one"), 0u);
}

TEST(Attribute, LargeValueOnExt4RoundTripsAndSurvivesCopies)
{
	std::string folder = testenv::Root() + "/attr";
	std::string path = MakeFile("large");
	if (!OnExt4(folder))
		GTEST_SKIP() << "the test folder " << folder << " is not on ext4";
	BNode node(path.c_str());
	// These 65536 bytes and the type code together exceed what Linux takes for one attribute.
	std::string big = Pattern(64 * 1024, 'A');
	std::string small = "kept inline";
	ASSERT_EQ(node.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size()), ssize_t(big.size()));
	ASSERT_EQ(node.WriteAttr("small", B_STRING_TYPE, 0, small.c_str(), small.size() + 1),
		ssize_t(small.size() + 1));
	attr_info info;
	EXPECT_EQ(ReadWhole(node, "big", &info), big);
	EXPECT_EQ(info.type, uint32(B_RAW_TYPE));
	EXPECT_EQ(info.size, off_t(big.size()));
	// The file system keeps only a small reference.
	EXPECT_LT(getxattr(path.c_str(), "user.big", nullptr, 0), 256);

	std::string copy = folder + "/large-copy";
	// cp -a copies extended attributes, so the copy receives the same reference and both files
	// lead to one store file.
	ASSERT_EQ(RunCommand({"cp", "-a", path.c_str(), copy.c_str()}), 0);
	BNode copied(copy.c_str());
	EXPECT_EQ(ReadWhole(copied, "big"), big);
	EXPECT_EQ(ReadWhole(copied, "small"), small + '\0');

	// Rewriting and then removing the original's value leaves the copy whole.
	std::string other = Pattern(64 * 1024, 'b');
	// Different bytes have a different SHA-256 and so another store file; the old one stays for
	// the copy. Removing the attribute must not delete a store file either, since the layer cannot
	// assume that no other file refers to it.
	ASSERT_EQ(node.WriteAttr("big", B_RAW_TYPE, 0, other.data(), other.size()), ssize_t(other.size()));
	EXPECT_EQ(ReadWhole(node, "big"), other);
	EXPECT_EQ(ReadWhole(copied, "big"), big);
	ASSERT_EQ(node.RemoveAttr("big"), B_OK);
	EXPECT_EQ(ReadWhole(copied, "big"), big);
	// Even after the original file is gone.
	ASSERT_EQ(unlink(path.c_str()), 0);
	EXPECT_EQ(ReadWhole(BNode(copy.c_str()), "big"), big);
}

TEST(Attribute, ValuesOfEverySizeRoundTrip)
{
	struct Case {
		const char* label;
		size_t size;
	};
	// The sizes lie around the limits once the type code is added: 4090 + 4 = 4094, just under a
	// 4096-byte block, and 65532 + 4 = 65536, exactly the Linux maximum. All stay on one file, so
	// later values compete with earlier ones for its attribute space.
	const Case cases[] = {
		{"one_byte", 1},     {"under_a_block", 3000},   {"near_a_block", 4090},
		{"over_a_block", 5000}, {"at_the_xattr_cap", 65532}, {"over_the_xattr_cap", 65537},
		{"a_megabyte", 1 << 20},
	};
	std::string path = MakeFile("sizes");
	BNode node(path.c_str());
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		std::string value = Pattern(c.size, 'k');
		ASSERT_EQ(node.WriteAttr(c.label, B_RAW_TYPE, 0, value.data(), value.size()),
			ssize_t(value.size()));
		EXPECT_EQ(ReadWhole(node, c.label), value);
	}
	// Every value is still there once all were written.
	for (const Case& c : cases)
		EXPECT_EQ(ReadWhole(node, c.label), Pattern(c.size, 'k')) << c.label;
}

TEST(Attribute, ValueThatLooksLikeAStoreReferenceIsKeptAsWritten)
{
	std::string path = MakeFile("lookalike");
	BNode node(path.c_str());
	std::string big = Pattern(70000, 'z');
	ASSERT_GT(node.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size()), 0);
	char raw[256];
	ssize_t n = getxattr(path.c_str(), "user.big", raw, sizeof(raw));
	ASSERT_GT(n, 4);
	// Writing the reference's own bytes as a value must give those bytes back.
	std::string lookalike(raw + 4, size_t(n) - 4);
	ASSERT_EQ(node.WriteAttr("copy", B_RAW_TYPE, 0, lookalike.data(), lookalike.size()),
		ssize_t(lookalike.size()));
	EXPECT_EQ(ReadWhole(node, "copy"), lookalike);
}

TEST(Attribute, DamagedOrMissingStoreFileGivesAnError)
{
	std::string path = MakeFile("damaged");
	BNode node(path.c_str());
	std::string big = Pattern(80000, 'd');
	ASSERT_GT(node.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size()), 0);
	std::string hex = AttrStore::Hex(AttrStore::Sha256(big));
	// A store file lies in a subfolder named by the first two hex digits of its digest.
	std::string stored = AttrStore::Folder() + "/" + hex.substr(0, 2) + "/" + hex;
	// The replacement has the right length, so only a check of the content can notice it.
	ASSERT_TRUE(testenv::WriteFile(stored, std::string(80000, 'x')));
	std::string buffer(80000, '\0');
	EXPECT_EQ(node.ReadAttr("big", B_RAW_TYPE, 0, buffer.data(), buffer.size()), B_BAD_DATA);
	// Writing the value again mends the damaged file.
	ASSERT_GT(node.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size()), 0);
	EXPECT_EQ(ReadWhole(node, "big"), big);
	ASSERT_EQ(unlink(stored.c_str()), 0);
	// A missing store file gives the same error as a damaged one, not B_ENTRY_NOT_FOUND, because
	// the attribute itself still exists.
	EXPECT_EQ(node.ReadAttr("big", B_RAW_TYPE, 0, buffer.data(), buffer.size()), B_BAD_DATA);
	ASSERT_GT(node.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size()), 0);
	EXPECT_EQ(ReadWhole(node, "big"), big);

	// A reference that claims an absurd size is refused before anything is
	// read or allocated.
	char raw[256];
	ssize_t n = getxattr(path.c_str(), "user.big", raw, sizeof(raw));
	ASSERT_GT(n, 20);
	// The size field follows the four-byte type code and the eight-byte marker, so it fills bytes
	// 12 to 19. With 0x7f in each it is huge but still positive as a signed number, so a test for
	// negative sizes would not stop it.
	for (int i = 12; i < 20; i++)
		raw[i] = char(0x7f);
	ASSERT_EQ(setxattr(path.c_str(), "user.forged", raw, size_t(n), 0), 0);
	EXPECT_EQ(node.ReadAttr("forged", B_RAW_TYPE, 0, buffer.data(), buffer.size()), B_BAD_DATA);
	// Too short to hold a type code.
	ASSERT_EQ(setxattr(path.c_str(), "user.short", "ab", 2, 0), 0);
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("short", &info), B_BAD_DATA);
}

// Both writers keep replacing one attribute while the parent reads it. A read may find no value
// yet or any of the four values, but never a mixture or a reference whose bytes are not there.
TEST(Attribute, TwoProcessesWritingOneAttributeLeaveWholeValues)
{
	std::string path = MakeFile("race");
	// Each writer alternates between a small and a large value of its own.
	const std::string values[4] = {Pattern(40, 'a'), Pattern(20000, 'b'), Pattern(60, 'c'),
		Pattern(90000, 'd')};
	const int kRounds = 150;
	pid_t writers[2];
	for (int w = 0; w < 2; w++) {
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			// Opened after the fork, so each process works through a node of its own.
			BNode node(path.c_str());
			bool ok = node.InitCheck() == B_OK;
			for (int round = 0; round < kRounds && ok; round++) {
				// Writer 0 uses values 0 and 1, writer 1 uses 2 and 3, so each round switches
				// between inline and stored form.
				const std::string& value = values[w * 2 + round % 2];
				ok = node.WriteAttr("shared", B_RAW_TYPE, 0, value.data(), value.size())
					== ssize_t(value.size());
			}
			// _exit leaves without running the exit handlers or flushing the output buffers
			// inherited from the test process.
			_exit(ok ? 0 : 1);
		}
		writers[w] = child;
	}
	BNode reader(path.c_str());
	std::set<std::string> allowed(std::begin(values), std::end(values));
	int reads = 0, bad = 0;
	int exitStatus[2] = {-1, -1};
	bool finished[2] = {false, false};
	// Larger than the longest value, 90000 bytes, so a read is never cut short by the buffer.
	std::string buffer(100000, '\0');
	while (!(finished[0] && finished[1])) {
		for (int w = 0; w < 2; w++) {
			int status = 0;
			// WNOHANG makes waitpid return 0 while the child runs, so reading goes on. The
			// finished flag prevents a second wait for a child already collected.
			if (!finished[w] && waitpid(writers[w], &status, WNOHANG) == writers[w]) {
				finished[w] = true;
				exitStatus[w] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			}
		}
		ssize_t n = reader.ReadAttr("shared", B_RAW_TYPE, 0, buffer.data(), buffer.size());
		// Normal until the first write has landed, so it counts neither as a read nor as bad.
		if (n == B_ENTRY_NOT_FOUND)
			continue;
		reads++;
		// The sign is tested first because a negative n turned into size_t would make substr take
		// the whole buffer.
		if (n < 0 || allowed.count(buffer.substr(0, size_t(n))) == 0)
			bad++;
	}
	EXPECT_EQ(exitStatus[0], 0);
	EXPECT_EQ(exitStatus[1], 0);
	EXPECT_EQ(bad, 0) << "of " << reads << " reads";
	std::string last = ReadWhole(reader, "shared");
	EXPECT_EQ(allowed.count(last), 1u);
}

TEST(Attribute, RelativePathsAreTakenAgainstTheWorkingFolder)
{
	std::string path = MakeFile("relative");
	std::string folder = testenv::Root() + "/attr";
	char previous[4096];
	ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
	ASSERT_EQ(chdir(folder.c_str()), 0);
	BNode node("./relative");
	// The working folder is restored before the node is checked, so a failed assertion there does
	// not leave later tests in the wrong folder. It also shows that the path was resolved when the
	// node was made.
	ASSERT_EQ(chdir(previous), 0);
	ASSERT_EQ(node.InitCheck(), B_OK);
	EXPECT_STREQ(node.NodePath(), path.c_str());
}

TEST(Attribute, NodesOfPipesOpenWithoutWaiting)
{
	// Creating the neighbour first ensures the folder exists before mkfifo.
	std::string path = MakeFile("pipe-neighbour") + "-pipe";
	ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
	// A plain open of a pipe for reading waits for a writer, and there is none, so a blocking open
	// would hang the test here.
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	attr_info info;
	// Linux keeps user attributes only on regular files and directories, so a query on a pipe must
	// come out as an ordinary missing attribute.
	EXPECT_EQ(node.GetAttrInfo("none", &info), B_ENTRY_NOT_FOUND);
}
