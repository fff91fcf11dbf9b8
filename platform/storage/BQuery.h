// A query of a volume's files by their attributes. The predicate is text of
// the query language (see QueryParser.h), for example
//   ((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Agendo'))
// Candidates come from the volume's index; each is checked against the
// file's attributes as they are now before it is returned, so a file that
// was removed, renamed or changed since it was recorded is not returned
// while it no longer matches. A query never walks folders.
//
// A live query (SetTarget before Fetch) keeps watching after Fetch: while
// the target's looper runs it receives B_QUERY_UPDATE messages with "opcode"
// B_ENTRY_CREATED or B_ENTRY_REMOVED and the entry as "device" (int32),
// "directory" (int64), "name" (string) and "path" (string), for files that
// start or stop matching, and "ref" (entry_ref). Changes made through the
// layer are picked up at once in this process and within about half a
// second from other programs; changes made without the layer only after a
// reindex.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

#include "SupportDefs.h"

class BEntry;
class BMessenger;
class BString;
class BVolume;
struct entry_ref;

// Operators of the predicate stack (PushAttr/PushString/PushOp).
enum query_op {
	B_INVALID_OP = 0,
	B_EQ,
	B_GT,
	B_GE,
	B_LT,
	B_LE,
	B_NE,
	B_CONTAINS,
	B_BEGINS_WITH,
	B_ENDS_WITH,
	B_AND = 0x101,
	B_OR,
	B_NOT,
};

// "opcode" values of B_QUERY_UPDATE messages.
enum {
	B_ENTRY_CREATED = 1,
	B_ENTRY_REMOVED = 2,
};

class BQuery {
public:
	BQuery();
	virtual ~BQuery();

	BQuery(const BQuery&) = delete;
	BQuery& operator=(const BQuery&) = delete;

	// Forgets predicate, volume, target and results.
	status_t Clear();

	// Builds the predicate from a stack in postfix order; the pushed parts
	// replace a predicate set as text. B_NOT_ALLOWED after Fetch.
	status_t PushAttr(const char* name);
	status_t PushOp(query_op op);
	status_t PushString(const char* value, bool caseInsensitive = false);
	status_t PushInt32(int32 value);
	status_t PushUInt32(uint32 value);
	status_t PushInt64(int64 value);
	status_t PushUInt64(uint64 value);
	status_t PushFloat(float value);
	status_t PushDouble(double value);

	status_t SetPredicate(const char* expression);
	status_t SetVolume(const BVolume* volume);
	status_t SetTarget(BMessenger messenger);
	bool IsLive() const;

	status_t GetPredicate(char* buffer, size_t length);
	status_t GetPredicate(BString* predicate);
	size_t PredicateLength();
	dev_t TargetDevice() const;

	// B_NO_INIT without volume or predicate, B_BAD_VALUE for a malformed
	// predicate, B_NOT_ALLOWED when fetched already.
	status_t Fetch();
	// The next matching entry; B_ENTRY_NOT_FOUND after the last, B_NO_INIT
	// before Fetch.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	// Starts the results again from the first candidate.
	status_t Rewind();
	// The number of entries that match now (does not move the cursor); a
	// negative status before Fetch.
	int32 CountEntries();

	// Layer extensions. AddResultAttr (before Fetch) has the check of each
	// match read the attribute as well; ReadResultAttr gives the bytes of an
	// attribute as read for the entry last returned (the predicate's own
	// attributes included): B_ENTRY_NOT_FOUND when the entry has none,
	// B_NO_INIT when it was not read.
	status_t AddResultAttr(const char* name);
	// True when an index the predicate uses was still being filled at
	// Fetch: the results hold what it had recorded by then.
	bool IndexFilling() const;
	ssize_t ReadResultAttr(const char* name, type_code* type, void* buffer, size_t size) const;

	struct Data;

private:
	status_t NextPath(std::string* path);
	status_t BuildPredicateFromStack();
	// B_OK when a predicate is set (built from the stack if need be).
	status_t CheckPredicate();

	std::unique_ptr<Data> fData;
};
