// One text-keyed entry of the label store: an English text and its translation.
#pragma once

#include "BString.h"
#include "SupportDefs.h"

class DbBString {
public:
	DbBString();
	DbBString(const char* key, const char* value);
	virtual ~DbBString();
	// One diagnostic line: instance count, translated flag, key and value.
	virtual void Zeigen();

	BString key;
	BString value;
	bool translated;

	// Live instances.
	static int32 Nr;
};
