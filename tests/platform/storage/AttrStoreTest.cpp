// The attribute value store under hostile files and careless users: forged
// references, special files and links in place of store files, store folders
// of other users or open to them, left-overs of killed writes, and the
// collection of store files no file names any more.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "AttrStore.h"
#include "BNode.h"
#include "Sha256.h"
#include "StoreReference.h"
#include "TestEnvironment.h"

namespace {

std::string MakeFile(const std::string& name)
{
	std::string path = testenv::Root() + "/store/" + name;
	EXPECT_TRUE(testenv::WriteFile(path, ""));
	return path;
}

std::string Value(size_t size, char seed)
{
	std::string value(size, '\0');
	for (size_t i = 0; i < size; i++)
		value[i] = char(seed + (i * 13 + i / 97) % 59);
	return value;
}

std::string StorePath(const std::string& hash)
{
	std::string hex = AttrStore::Hex(hash);
	return AttrStore::Folder() + "/" + hex.substr(0, 2) + "/" + hex;
}

// Writes a reference by hand, as a copied file would bring it.
void PlantReference(const std::string& path, const char* name, uint64 size, const std::string& hash)
{
	StoreReference reference;
	reference.type = B_RAW_TYPE;
	reference.size = size;
	reference.hash = hash;
	std::string raw = reference.Encode();
	ASSERT_EQ(setxattr(path.c_str(), (std::string("user.") + name).c_str(), raw.data(), raw.size(), 0),
		0);
}

mode_t ModeOf(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool Exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> Temporaries()
{
	std::vector<std::string> found;
	std::string folder = AttrStore::Folder();
	for (int prefix = 0; prefix < 256; prefix++) {
		char name[3];
		snprintf(name, sizeof(name), "%02x", prefix);
		DIR* dir = opendir((folder + "/" + name).c_str());
		if (!dir)
			continue;
		while (struct dirent* entry = readdir(dir)) {
			if (strncmp(entry->d_name, ".tmp-", 5) == 0)
				found.push_back(folder + "/" + name + "/" + entry->d_name);
		}
		closedir(dir);
	}
	return found;
}

} // namespace

TEST(Sha256, MatchesKnownDigestsAndQt)
{
	EXPECT_EQ(AttrStore::Hex(Sha256::Of("")),
		"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
	EXPECT_EQ(AttrStore::Hex(Sha256::Of("abc")),
		"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	EXPECT_EQ(AttrStore::Hex(Sha256::Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
		"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
	// Every length around the block and padding edges, and fed in pieces.
	for (size_t size : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 1000u, 70000u}) {
		std::string value = Value(size, 'a');
		QByteArray qt = QCryptographicHash::hash(
			QByteArrayView(value.data(), qsizetype(value.size())), QCryptographicHash::Sha256);
		EXPECT_EQ(Sha256::Of(value), std::string(qt.constData(), size_t(qt.size()))) << size;
		Sha256 pieces;
		for (size_t at = 0; at < size; at += 7)
			pieces.Add(value.data() + at, std::min<size_t>(7, size - at));
		EXPECT_EQ(pieces.Finish(), Sha256::Of(value)) << size;
	}
}

// A forged reference is refused before anything is allocated for it, by
// GetAttrInfo and by ReadAttr alike, and the type is still told.
TEST(AttrStore, ForgedReferencesReadAsBadData)
{
	std::string path = MakeFile("forged");
	std::string real = Value(9000, 'r');
	{
		BNode node(path.c_str());
		ASSERT_EQ(node.WriteAttr("real", B_RAW_TYPE, 0, real.data(), real.size()),
			ssize_t(real.size()));
	}
	std::string realHash = Sha256::Of(real);
	std::string unknownHash = Sha256::Of("never stored");
	struct Case {
		const char* name;
		uint64 size;
		std::string hash;
	};
	const Case cases[] = {
		{"tebibyte", uint64(1) << 40, realHash},
		{"all-ones", ~uint64(0), realHash},
		{"two-gibibytes", uint64(2) << 30, unknownHash},
		{"above-the-limit", StoreReference::kMaxValueSize + 1, unknownHash},
		{"one-byte-more", real.size() + 1, realHash},
		{"one-byte-less", real.size() - 1, realHash},
		{"no-store-file", 100, unknownHash},
	};
	for (const Case& c : cases)
		PlantReference(path, c.name, c.size, c.hash);
	BNode node(path.c_str());
	for (const Case& c : cases) {
		attr_info info = {};
		EXPECT_EQ(node.GetAttrInfo(c.name, &info), B_BAD_DATA) << c.name;
		EXPECT_EQ(info.type, B_RAW_TYPE) << c.name;
		char buffer[16];
		EXPECT_EQ(node.ReadAttr(c.name, B_RAW_TYPE, 0, buffer, sizeof(buffer)), B_BAD_DATA)
			<< c.name;
		BString text;
		EXPECT_EQ(node.ReadAttrString(c.name, &text), B_BAD_DATA) << c.name;
	}
	// The genuine value beside them still reads.
	attr_info info = {};
	ASSERT_EQ(node.GetAttrInfo("real", &info), B_OK);
	EXPECT_EQ(info.size, off_t(real.size()));
}

// A special file or a link where a store file should be never blocks a
// reader and never reads through.
TEST(AttrStore, StoreFilesMustBeRegularFilesOfTheUser)
{
	std::string path = MakeFile("special");
	std::string value = Value(12000, 's');
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("value", B_RAW_TYPE, 0, value.data(), value.size()),
		ssize_t(value.size()));
	std::string stored = StorePath(Sha256::Of(value));
	std::string elsewhere = testenv::Root() + "/store/elsewhere";
	ASSERT_TRUE(testenv::WriteFile(elsewhere, value));

	struct Case {
		const char* name;
		bool (*plant)(const std::string& stored, const std::string& elsewhere);
	};
	const Case cases[] = {
		{"fifo", [](const std::string& s, const std::string&) { return mkfifo(s.c_str(), 0600) == 0; }},
		{"link to an equal file",
			[](const std::string& s, const std::string& e) { return symlink(e.c_str(), s.c_str()) == 0; }},
		{"folder", [](const std::string& s, const std::string&) { return mkdir(s.c_str(), 0700) == 0; }},
		{"file of another user",
			[](const std::string& s, const std::string& e) {
				if (geteuid() != 0)
					return false;
				std::string value = testenv::ReadFile(e);
				return testenv::WriteFile(s, value) && chown(s.c_str(), 65534, 65534) == 0;
			}},
	};
	for (const Case& c : cases) {
		ASSERT_EQ(unlink(stored.c_str()) == 0 || rmdir(stored.c_str()) == 0, true) << c.name;
		if (!c.plant(stored, elsewhere)) {
			// Only root can give a file to another user.
			EXPECT_NE(geteuid(), 0u) << c.name << ": could not be planted";
			testenv::WriteFile(stored, value);
			continue;
		}
		attr_info info;
		EXPECT_EQ(node.GetAttrInfo("value", &info), B_BAD_DATA) << c.name;
		char buffer[16];
		EXPECT_EQ(node.ReadAttr("value", B_RAW_TYPE, 0, buffer, sizeof(buffer)), B_BAD_DATA)
			<< c.name;
		// Writing the value again puts a real store file in its place.
		ASSERT_EQ(node.WriteAttr("value", B_RAW_TYPE, 0, value.data(), value.size()),
			ssize_t(value.size())) << c.name;
		EXPECT_EQ(node.GetAttrInfo("value", &info), B_OK) << c.name;
		struct stat st;
		ASSERT_EQ(lstat(stored.c_str(), &st), 0);
		EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
		EXPECT_EQ(st.st_uid, geteuid()) << c.name;
	}
}

TEST(AttrStore, StoreFoldersMustBePrivateFoldersOfTheUser)
{
	std::string path = MakeFile("folders");
	std::string value = Value(15000, 'f');
	std::string folder = AttrStore::Folder();
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("value", B_RAW_TYPE, 0, value.data(), value.size()),
		ssize_t(value.size()));
	std::string prefix = StorePath(Sha256::Of(value));
	prefix = prefix.substr(0, prefix.find_last_of('/'));

	// Ours but open to others: narrowed back to 0700 at the next use.
	ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
	ASSERT_EQ(chmod(prefix.c_str(), 0775), 0);
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("value", &info), B_OK);
	EXPECT_EQ(ModeOf(folder), mode_t(0700));
	EXPECT_EQ(ModeOf(prefix), mode_t(0700));

	// A link in place of the store folder: nothing is read or written through it.
	std::string aside = folder + ".aside";
	ASSERT_EQ(rename(folder.c_str(), aside.c_str()), 0);
	ASSERT_EQ(symlink(aside.c_str(), folder.c_str()), 0);
	EXPECT_EQ(node.GetAttrInfo("value", &info), B_PERMISSION_DENIED);
	std::string other = Value(16000, 'o');
	EXPECT_EQ(node.WriteAttr("other", B_RAW_TYPE, 0, other.data(), other.size()),
		B_PERMISSION_DENIED);
	std::string otherHex = AttrStore::Hex(Sha256::Of(other));
	EXPECT_FALSE(Exists(aside + "/" + otherHex.substr(0, 2) + "/" + otherHex));
	ASSERT_EQ(unlink(folder.c_str()), 0);
	ASSERT_EQ(rename(aside.c_str(), folder.c_str()), 0);

	// A prefix folder that is a link is refused as well.
	std::string prefixAside = prefix + ".aside";
	ASSERT_EQ(rename(prefix.c_str(), prefixAside.c_str()), 0);
	ASSERT_EQ(symlink(prefixAside.c_str(), prefix.c_str()), 0);
	EXPECT_EQ(node.GetAttrInfo("value", &info), B_PERMISSION_DENIED);
	ASSERT_EQ(unlink(prefix.c_str()), 0);
	ASSERT_EQ(rename(prefixAside.c_str(), prefix.c_str()), 0);
	EXPECT_EQ(node.GetAttrInfo("value", &info), B_OK);

	if (geteuid() != 0)
		GTEST_SKIP() << "folders of another user can be made only as root";
	ASSERT_EQ(chown(prefix.c_str(), 65534, 65534), 0);
	EXPECT_EQ(node.GetAttrInfo("value", &info), B_PERMISSION_DENIED);
	EXPECT_EQ(node.WriteAttr("value", B_RAW_TYPE, 0, value.data(), value.size()),
		B_PERMISSION_DENIED);
	ASSERT_EQ(chown(prefix.c_str(), 0, 0), 0);
	ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
	EXPECT_EQ(node.GetAttrInfo("value", &info), B_PERMISSION_DENIED);
	ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
	EXPECT_EQ(node.GetAttrInfo("value", &info), B_OK);
}

// A temporary file of a killed write goes at the next write; one that a
// writer still holds stays.
TEST(AttrStore, NextWriteRemovesLeftoversOfKilledWrites)
{
	std::string path = MakeFile("leftovers");
	BNode node(path.c_str());
	std::string value = Value(21000, '2');
	std::string prefix = StorePath(Sha256::Of(value));
	prefix = prefix.substr(0, prefix.find_last_of('/'));
	mkdir(AttrStore::Folder().c_str(), 0700);
	mkdir(prefix.c_str(), 0700);
	std::string stale = prefix + "/.tmp-stale0001";
	std::string held = prefix + "/.tmp-held00001";
	std::string oldStyle = prefix + "/.tmp-Ab12Cd";
	ASSERT_TRUE(testenv::WriteFile(stale, std::string(30000, 'x')));
	ASSERT_TRUE(testenv::WriteFile(oldStyle, std::string(10, 'x')));
	ASSERT_TRUE(testenv::WriteFile(held, std::string(10, 'x')));
	int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
	ASSERT_GE(holder, 0);
	ASSERT_EQ(flock(holder, LOCK_EX), 0);

	ASSERT_GT(node.WriteAttr("value", B_RAW_TYPE, 0, value.data(), value.size()), 0);
	EXPECT_FALSE(Exists(stale));
	EXPECT_FALSE(Exists(oldStyle));
	EXPECT_TRUE(Exists(held));
	close(holder);
	StoreFolder store(AttrStore::Folder());
	int removed = 0;
	ASSERT_EQ(store.RemoveStaleTemporaries(&removed), B_OK);
	EXPECT_EQ(removed, 1);
	EXPECT_TRUE(Temporaries().empty());
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("value", &info), B_OK);
}

// Collection removes only store files that no file under the walked folders
// names and that are older than the grace time.
TEST(AttrStore, CollectKeepsEveryValueAFileStillNames)
{
	std::string tree = testenv::Root() + "/collect";
	std::string kept = tree + "/kept";
	std::string copy = tree + "/deep/er/copy";
	std::string dropped = tree + "/dropped";
	ASSERT_TRUE(testenv::WriteFile(kept, ""));
	ASSERT_TRUE(testenv::WriteFile(copy, ""));
	ASSERT_TRUE(testenv::WriteFile(dropped, ""));
	std::string named = Value(30000, 'k');
	std::string onlyCopy = Value(31000, 'c');
	std::string onFolder = Value(32000, 'd');
	std::string gone = Value(33000, 'g');
	BNode(kept.c_str()).WriteAttr("v", B_RAW_TYPE, 0, named.data(), named.size());
	BNode(copy.c_str()).WriteAttr("v", B_RAW_TYPE, 0, onlyCopy.data(), onlyCopy.size());
	BNode((tree + "/deep").c_str()).WriteAttr("v", B_RAW_TYPE, 0, onFolder.data(), onFolder.size());
	{
		BNode node(dropped.c_str());
		node.WriteAttr("v", B_RAW_TYPE, 0, gone.data(), gone.size());
		ASSERT_EQ(node.RemoveAttr("v"), B_OK);
	}
	// A link to a file outside the tree is not followed: its value is not
	// counted as named, and the file outside keeps its own.
	std::string outside = testenv::Root() + "/outside";
	std::string outsideValue = Value(34000, 'x');
	ASSERT_TRUE(testenv::WriteFile(outside, ""));
	BNode(outside.c_str()).WriteAttr("v", B_RAW_TYPE, 0, outsideValue.data(), outsideValue.size());
	ASSERT_EQ(symlink(outside.c_str(), (tree + "/link").c_str()), 0);
	ASSERT_EQ(mkfifo((tree + "/fifo").c_str(), 0600), 0);

	StoreFolder::CollectResult result;
	std::vector<std::string> skipped;
	// Within the grace time nothing goes.
	ASSERT_EQ(AttrStore::Collect({tree, outside}, 3600, &result, &skipped), B_OK);
	EXPECT_EQ(result.removed, 0);
	EXPECT_TRUE(Exists(StorePath(Sha256::Of(gone))));

	ASSERT_EQ(AttrStore::Collect({tree, outside}, 0, &result, &skipped), B_OK);
	EXPECT_TRUE(skipped.empty());
	for (const std::string* value : {&named, &onlyCopy, &onFolder, &outsideValue})
		EXPECT_TRUE(Exists(StorePath(Sha256::Of(*value)))) << value->size();
	EXPECT_FALSE(Exists(StorePath(Sha256::Of(gone))));
	EXPECT_GE(result.removed, 1);
	EXPECT_GE(result.bytes, uint64(gone.size()));
	attr_info info;
	EXPECT_EQ(BNode(copy.c_str()).GetAttrInfo("v", &info), B_OK);

	// Walking only the tree leaves the outside file's value unnamed.
	ASSERT_EQ(AttrStore::Collect({tree}, 0, &result, &skipped), B_OK);
	EXPECT_FALSE(Exists(StorePath(Sha256::Of(outsideValue))));
	EXPECT_TRUE(Exists(StorePath(Sha256::Of(named))));

	// A path that cannot be read stops the collection: it may name anything.
	ASSERT_EQ(AttrStore::Collect({tree, tree + "/missing-folder/x"}, 0, &result, &skipped), B_OK);
	if (geteuid() == 0)
		return;
	std::string closed = tree + "/closed";
	ASSERT_EQ(mkdir(closed.c_str(), 0), 0);
	EXPECT_EQ(AttrStore::Collect({tree}, 0, &result, &skipped), B_PERMISSION_DENIED);
	EXPECT_EQ(skipped, std::vector<std::string>{closed});
	chmod(closed.c_str(), 0700);
}
