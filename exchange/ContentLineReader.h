// Reads iCalendar and vCard text as content lines: unfolds continuation
// lines (and quoted-printable soft breaks), splits each logical line into
// its name, parameters and value, and keeps where it lay in the text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SupportDefs.h"

struct ContentLine {
	std::string name;	// upper case
	std::vector<std::pair<std::string, std::string>> params;	// names upper case, values unquoted
	std::string value;	// as written, escapes kept
	size_t begin = 0;	// offset of the line's first byte in the text
	size_t end = 0;		// offset after its last line end

	// The value of a parameter, or null.
	const std::string* Param(const char* param) const;
	bool ParamIs(const char* param, const char* value) const;
};

class ContentLineReader {
public:
	explicit ContentLineReader(std::string_view text);

	// The next logical line; false at the end of the text. Blank lines are
	// skipped.
	bool Next(ContentLine* line);

	// Reads the whole text.
	static std::vector<ContentLine> ReadAll(std::string_view text);

private:
	// One physical line without its line end; false at the end.
	bool NextPhysical(std::string_view* line, size_t* begin, size_t* end);
	static void Split(std::string_view logical, ContentLine* line);

	std::string_view fText;
	size_t fPos;
};
