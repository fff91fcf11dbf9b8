/*
 * Reads dictionary lines and picks entries apart by their double quotes, keeping no state but the
 * file position.
 */
#include "DictionaryFile.h"

#include <cstring>

bool DictionaryFile::NextLine(FILE* file, char* line)
{
	if (fgets(line, kLineLimit + 1, file) == nullptr)
		return false;
	size_t length = strlen(line);
	if (length > 0)
		line[length - 1] = '\0';
	return true;
}

bool DictionaryFile::TranslationOf(const char* line, std::string* translation)
{
	const char* p = line;
	// Quotes one and two enclose the English text and the third opens the translation: "Day" "Tag"
	// yields Tag.
	for (int quotes = 0; quotes < 3; quotes++) {
		p = strchr(p, '"');
		if (p == nullptr)
			return false;
		p++;
	}
	const char* end = strchr(p, '"');
	translation->assign(p, end != nullptr ? size_t(end - p) : strlen(p));
	if (translation->size() > kMaxTranslation)
		translation->resize(kMaxTranslation);
	return true;
}

bool DictionaryFile::IsLabelEntry(const char* line, const char* label)
{
	size_t lineLength = strlen(line);
	size_t length = strlen(label);
	// The length test comes first and keeps the index inside the line. For the label Day the
	// closing quote must stand at index 4.
	return line[0] == '"' && length + 1 < lineLength && line[length + 1] == '"'
		&& strstr(line, label) != nullptr;
}

bool DictionaryFile::IsTextEntry(const char* line, const char* text)
{
	std::string pattern = "\"";
	for (const char* p = text; *p; p++) {
		if (*p == '\n')
			pattern += "\\n";
		else
			pattern += *p;
	}
	pattern += '"';
	return line[0] == '"' && strstr(line, pattern.c_str()) != nullptr;
}
