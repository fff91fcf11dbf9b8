// Text values of iCalendar: escaping, unescaping, lists and line folding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class IcalText {
public:
	// "\\" "\;" "\," and line feeds written as "\n"; carriage returns dropped.
	static std::string Escape(std::string_view text);
	// Undoes "\\n" "\\N" "\\," "\\;" "\\\\" in one pass; other backslashes stay.
	static std::string Unescape(std::string_view text);
	// The values of a list, split at commas that are not escaped, each
	// unescaped.
	static std::vector<std::string> SplitList(std::string_view text);
	// Folds one content line (without its line end) into lines of at most
	// 75 bytes, never inside a UTF-8 sequence; continuation lines start with
	// a blank. Each line ends with lineEnd.
	static std::string Fold(std::string_view line, const char* lineEnd = "\n");
};
