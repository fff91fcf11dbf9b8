// The attributes of one event file as the event form reads and writes
// them, without controls: reading every attribute, and writing them in the
// form's order with the outcome of every write.
#pragma once

#include <vector>

#include "BString.h"
#include "SupportDefs.h"

class BNode;

class EventRecord {
public:
	struct Failure {
		const char* attribute;
		status_t status;
	};

	EventRecord();

	// Reads every attribute; a missing one leaves its default (empty text,
	// no time). The state word is cut to 15 characters.
	void Read(const BNode* node);

	// Writes, in this order: EVENT:Summary, EVENT:Description (first
	// 'firstDescription', then the description), EVENT:Location,
	// EVENT:Categorie, EVENT:Group, EVENT:Alarm, EVENT:Extd; for a rule
	// event EVENT:ExRule and EVENT:Warn "wait", else the removal of
	// EVENT:ExRule; EVENT:tStart, EVENT:tEnd; for a rule event EVENT:NextA,
	// else its removal. Every write is made even after a failed one; the
	// failed ones are listed in order (a removal of a missing attribute is
	// no failure). Returns B_OK or the first failure's status.
	status_t Write(BNode* node, const char* firstDescription, bool ruleEvent,
		std::vector<Failure>* failures) const;

	static bool Failed(const std::vector<Failure>& failures, const char* attribute);
	// One text attribute as stored (up to its NUL); false when missing.
	static bool ReadText(const BNode* node, const char* name, BString* text);

	// Tests watch the order of the writes: the observer gets every attribute
	// written or removed, as it happens. Null removes it.
	typedef void (*WriteObserver)(const char* attribute, bool removal);
	static void SetWriteObserver(WriteObserver observer);

	BString summary;
	BString description;
	BString location;
	BString categorie;
	BString group;
	BString alarm;
	BString extd;
	BString rule;
	BString warn;
	int32 start;
	int32 end;
	int32 next;
	bool hasAlarm;
	bool hasStart;
	bool hasEnd;
	bool hasNext;
};
