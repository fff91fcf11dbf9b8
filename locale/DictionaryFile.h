// How a dictionary file is read, line by line: only lines that begin with a
// double quote are entries; an entry's first field is the English text, its
// translation the text after the third double quote up to the next one (or
// the line's end), at most 255 bytes. Lines are read in pieces of at most
// 254 bytes, each piece losing its last byte as the line end. Plain C++ (the
// dictionary fuzz target builds it alone).
#pragma once

#include <cstdio>
#include <string>

class DictionaryFile {
public:
	static constexpr int kLineLimit = 254;
	static constexpr size_t kMaxTranslation = 255;

	// Reads the next line piece into line (kLineLimit + 2 bytes); false at
	// the end of the file.
	static bool NextLine(FILE* file, char* line);
	// The translation of an entry line; false when it has no third quote.
	static bool TranslationOf(const char* line, std::string* translation);
	// True when line is the entry of a numbered label: its first field is
	// as long as the label's text, and the text occurs in the line.
	static bool IsLabelEntry(const char* line, const char* label);
	// True when line holds the quoted text of a text-keyed entry (a line
	// break of the text written as \n).
	static bool IsTextEntry(const char* line, const char* text);
};
