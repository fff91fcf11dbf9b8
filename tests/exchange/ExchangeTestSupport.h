// Events for the exchange tests: built from field texts as the form holds
// them, imported back from a text, and compared field by field.
#pragma once

#include <string>

#include "EventFields.h"

struct EventSample {
	const char* summary = "";
	const char* description = "";
	const char* location = "";
	const char* categories = "";
	const char* group = "";
	const char* alarm = "None";
	const char* rule = "";
	const char* start = "";	// date text in order 0, "2026.03.29 01:30"
	const char* end = "";
};

// The record the form would hold for the sample.
EventFields MakeEvent(const EventSample& sample);
// The record the plain-text import makes of a text.
EventFields ImportText(const std::string& text);
// "" when equal, else the first field that differs with both values.
std::string Difference(const EventFields& expected, const EventFields& actual);

// A folder below the test home, emptied.
std::string FreshFolder(const char* name);
// A text attribute of a file ("" when missing).
std::string ReadTextAttr(const std::string& path, const char* name);
int32 ReadTimeAttr(const std::string& path, const char* name);
