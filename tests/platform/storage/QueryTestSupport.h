// Helpers of the query and index tests: event files made through the storage
// kit, files changed behind its back, and running a query.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <sys/types.h>

#include "SupportDefs.h"

namespace querytest {

dev_t BootDevice();
// Creates the string indexes the programs use (existing ones stay).
void MakeEventIndexes();
// A fresh folder below the home folder.
std::string MakeFolder(const std::string& name);

// An event file made through BFile/BNodeInfo/BNode; empty texts leave the
// attribute (or the type) out.
void MakeEvent(const std::string& path, const char* type, const char* alarm, const char* warn,
	const char* extd);
// One event file of a table: its leaf name and the texts MakeEvent takes.
struct EventFile {
	const char* name;
	const char* type;
	const char* alarm;
	const char* warn;
	const char* extd;
};
// Makes every file of the table in folder.
template <size_t N>
void MakeEvents(const std::string& folder, const EventFile (&files)[N])
{
	for (const EventFile& f : files)
		MakeEvent(folder + "/" + f.name, f.type, f.alarm, f.warn, f.extd);
}

void WriteString(const std::string& path, const char* attr, const char* value);

// Changes made without the layer: setxattr(2) with the layer's encoding
// (type code, most significant byte first, then the bytes).
void SetAttrOutside(const std::string& path, const char* attr, type_code type,
	const void* data, size_t size);
void SetStringOutside(const std::string& path, const char* attr, const char* value);
void CreateOutside(const std::string& path);

// Leaf names of the files under folder that the query returns. status, when
// given, gets the result of Fetch.
std::set<std::string> RunQuery(const char* predicate, const std::string& folder,
	status_t* status = nullptr);

} // namespace querytest
