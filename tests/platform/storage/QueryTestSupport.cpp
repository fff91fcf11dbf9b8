/*
 * Prepares event files, folders and indexes for query tests and runs the queries. Attributes reach
 * a file by two routes, the storage kit's nodes or raw setxattr, so a test can check that a query
 * sees both. Index creation and RunQuery both take their device from BootDevice, so they work on
 * the same volume. A failed ASSERT leaves only the helper it stands in, and the calling test goes
 * on unless it checks for that.
 */
#include "QueryTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BEntry.h"
#include "BFile.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BQuery.h"
#include "BString.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "TestEnvironment.h"
#include "fs_index.h"

namespace querytest {

dev_t BootDevice()
{
	BVolumeRoster roster;
	BVolume volume;
	EXPECT_EQ(roster.GetBootVolume(&volume), B_OK);
	return volume.Device();
}

void MakeEventIndexes()
{
	for (const char* name : {"EVENT:Start", "EVENT:End", "EVENT:Description", "EVENT:Alarm",
			 "EVENT:Extd", "EVENT:Warn"}) {
		status_t status = fs_create_index(BootDevice(), name, B_STRING_TYPE, 0);
		// An index left by an earlier call counts as success, so tests can call this repeatedly.
		ASSERT_TRUE(status == B_OK || status == B_FILE_EXISTS) << name;
	}
}

std::string MakeFolder(const std::string& name)
{
	std::string path = testenv::Home() + "/" + name;
	// Leftovers of the same name must go first, because mkdir fails on an existing folder.
	testenv::RemoveTree(path);
	EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
	return path;
}

void WriteString(const std::string& path, const char* attr, const char* value)
{
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK) << path;
	BString text(value);
	ASSERT_EQ(node.WriteAttrString(attr, &text), B_OK) << path << " " << attr;
}

void MakeEvent(const std::string& path, const char* type, const char* alarm, const char* warn,
	const char* extd)
{
	BFile file(path.c_str(), B_CREATE_FILE | B_READ_WRITE);
	ASSERT_EQ(file.InitCheck(), B_OK) << path;
	if (type && *type) {
		BNodeInfo info(&file);
		ASSERT_EQ(info.SetType(type), B_OK);
	}
	BString text;
	if (alarm && *alarm) {
		text.SetTo(alarm);
		ASSERT_EQ(file.WriteAttrString("EVENT:Alarm", &text), B_OK);
	}
	if (warn && *warn) {
		text.SetTo(warn);
		ASSERT_EQ(file.WriteAttrString("EVENT:Warn", &text), B_OK);
	}
	if (extd && *extd) {
		text.SetTo(extd);
		ASSERT_EQ(file.WriteAttrString("EVENT:Extd", &text), B_OK);
	}
}

void SetAttrOutside(const std::string& path, const char* attr, type_code type,
	const void* data, size_t size)
{
	// Four bytes of type code precede the data: type 0x01020304 with three data bytes gives 01 02
	// 03 04 and then the data, seven bytes in all.
	std::string value(4 + size, '\0');
	value[0] = char(type >> 24);
	value[1] = char(type >> 16);
	value[2] = char(type >> 8);
	value[3] = char(type);
	memcpy(value.data() + 4, data, size);
	std::string name = std::string("user.") + attr;
	ASSERT_EQ(setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << path;
}

void SetStringOutside(const std::string& path, const char* attr, const char* value)
{
	// The terminating NUL is stored too, so "abc" passes four data bytes.
	SetAttrOutside(path, attr, B_STRING_TYPE, value, strlen(value) + 1);
}

void CreateOutside(const std::string& path)
{
	int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
	ASSERT_GE(fd, 0) << path;
	close(fd);
}

std::set<std::string> RunQuery(const char* predicate, const std::string& folder, status_t* status)
{
	std::set<std::string> names;
	BVolume volume(BootDevice());
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	status_t fetched = query.Fetch();
	// Set before the early return, since an empty set alone can't tell a failed Fetch from no
	// match.
	if (status)
		*status = fetched;
	if (fetched != B_OK)
		return names;
	BEntry entry;
	// The trailing slash keeps out siblings: "/h/a/" doesn't match "/h/ab/x".
	std::string prefix = folder + "/";
	while (query.GetNextEntry(&entry) == B_OK) {
		std::string path = entry.EntryPath() ? entry.EntryPath() : "";
		if (path.compare(0, prefix.size(), prefix) == 0)
			names.insert(path.substr(prefix.size()));
	}
	return names;
}

} // namespace querytest
