// Private: what BDeskbar and the replicant host agree on. The host is the
// add-on's own program started with kReplicantHostVariable naming a file with
// the flat archive of the view (in a private folder) and
// kReplicantStatusVariable naming an inherited pipe on which it reports.
// Each report is a record of a tag and a value, 8 bytes in host order.
#pragma once

#include <string>

#include "SupportDefs.h"

class BMessage;

namespace replicant {

extern const char* const kHostVariable;
extern const char* const kStatusVariable;

enum : uint32 {
	kRecordPid = 'rpid',    // value: the process id of the host
	kRecordStatus = 'rsta', // value: B_OK once the item shows, or an error
};

struct Record {
	uint32 tag;
	int32 value;
};

// Messages the host understands through the bus.
enum : uint32 {
	kRemoveItem = 'DBrm',
};

// The bus signature of the host of an item: a prefix of its own and the
// name, every byte outside [a-z0-9-] written as _xx so that names differing
// only in case stay apart; long names are cut and completed with a hash.
extern const char* const kHostSignaturePrefix;
std::string HostSignature(const char* itemName);

// The archive of one host start lives as "archive" in a folder
// "replicant-XXXXXX" that AddItem made in the bus folder. ReadArchiveFile
// takes only that form: both folders real folders of this user (the bus
// folder as it is, the private one of mode 0700), the file a regular file of
// this user of at most kMaxArchiveSize bytes, opened without following links
// or blocking. Anything else is B_NOT_ALLOWED (or B_BAD_DATA for the file).
constexpr size_t kMaxArchiveSize = 16 * 1024 * 1024;
extern const char* const kArchiveFolderPrefix;
extern const char* const kArchiveFileName;
status_t ReadArchiveFile(const std::string& busFolder, const std::string& path,
	std::string* flat);
// Removes that file only (its folder belongs to the caller of AddItem).
status_t RemoveArchiveFile(const std::string& busFolder, const std::string& path);
// Reads a flat archive of a tray item: a message that names its item
// ("_name") and its class ("class"); B_BAD_DATA or B_BAD_VALUE otherwise.
status_t CheckArchive(const std::string& flat, BMessage* archive, std::string* itemName);

} // namespace replicant
