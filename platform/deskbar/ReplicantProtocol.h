// Private: what BDeskbar and the replicant host agree on. The host is the
// add-on's own program started with kReplicantHostVariable naming a file with
// the flat archive of the view (in a private folder) and
// kReplicantStatusVariable naming an inherited pipe on which it reports.
// Each report is a record of a tag and a value, 8 bytes in host order.
#pragma once

#include <string>

#include "SupportDefs.h"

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

} // namespace replicant
