// libFuzzer entry for reading a dictionary file: any bytes are read line by
// line as the label store reads them, against some labels and text keys of
// the program; a translation never exceeds its limit nor holds a quote, and
// reading always ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DictionaryFile.h"

namespace {

const char* const kLabels[] = {"Save", "New Event", "Agendo", "Alarm", "e17", "", "\"", "Rule",
	"Summary", "Description"};
const char* const kTexts[] = {"Next events", "line one\nline two", "Vigilbar", "%s missed",
	"\\n"};

void Check(const std::string& translation)
{
	if (translation.size() > DictionaryFile::kMaxTranslation
		|| translation.find('"') != std::string::npos)
		abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
	if (!file)
		return 0;
	char line[DictionaryFile::kLineLimit + 2];
	std::string translation;
	size_t lines = 0;
	while (DictionaryFile::NextLine(file, line)) {
		if (++lines > size + 1)
			abort();
		if (strlen(line) > size_t(DictionaryFile::kLineLimit))
			abort();
		if (line[0] != '"')
			continue;
		for (const char* label : kLabels) {
			if (DictionaryFile::IsLabelEntry(line, label)
				&& DictionaryFile::TranslationOf(line, &translation))
				Check(translation);
		}
		for (const char* text : kTexts) {
			if (DictionaryFile::IsTextEntry(line, text)
				&& DictionaryFile::TranslationOf(line, &translation))
				Check(translation);
		}
		if (DictionaryFile::TranslationOf(line, &translation))
			Check(translation);
	}
	fclose(file);
	return 0;
}
