/*
 * Escapes, unescapes, splits and folds the text of calendar values. Folding works on a finished
 * content line, so values are escaped before it.
 */
#include "IcalText.h"

std::string IcalText::Escape(std::string_view text)
{
	std::string result;
	result.reserve(text.size() + 8);
	for (char c : text) {
		switch (c) {
			case '\\': result += "\\\\"; break;
			case ';': result += "\\;"; break;
			case ',': result += "\\,"; break;
			case '\n': result += "\\n"; break;
			// Dropping the carriage return makes a CR LF pair a single escaped line break.
			case '\r': break;
			default: result.push_back(c);
		}
	}
	return result;
}

std::string IcalText::Unescape(std::string_view text)
{
	std::string result;
	result.reserve(text.size());
	for (size_t i = 0; i < text.size(); i++) {
		char c = text[i];
		if (c == '\\' && i + 1 < text.size()) {
			char next = text[i + 1];
			if (next == 'n' || next == 'N') {
				result.push_back('\n');
				i++;
				continue;
			}
			if (next == ',' || next == ';' || next == '\\') {
				result.push_back(next);
				i++;
				continue;
			}
		}
		// An unknown escape, or a backslash at the very end, is kept as written.
		result.push_back(c);
	}
	return result;
}

std::vector<std::string> IcalText::SplitList(std::string_view text)
{
	std::vector<std::string> items;
	size_t start = 0;
	for (size_t i = 0; i <= text.size(); i++) {
		// An escaped comma does not split, so items are unescaped only after the cut: "a\,b,c"
		// gives "a,b" and "c". An empty text gives one empty item.
		if (i < text.size() && text[i] == '\\') {
			i++;
			continue;
		}
		if (i == text.size() || text[i] == ',') {
			items.push_back(Unescape(text.substr(start, i - start)));
			start = i + 1;
		}
	}
	return items;
}

std::string IcalText::Fold(std::string_view line, const char* lineEnd)
{
	std::string result;
	result.reserve(line.size() + line.size() / 70 * 3 + 4);
	size_t pos = 0;
	size_t limit = 75;
	while (line.size() - pos > limit) {
		// The limits count bytes, without the line end. The cut stays beyond the current position,
		// so each round makes progress.
		size_t cut = pos + limit;
		// Back up to the start of a UTF-8 sequence.
		while (cut > pos + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
			cut--;
		result.append(line.substr(pos, cut - pos));
		result += lineEnd;
		result.push_back(' ');
		pos = cut;
		// Later lines hold 74 bytes because their leading blank is the 75th: 160 ASCII bytes
		// become pieces of 75, 74 and 11.
		limit = 74;
	}
	result.append(line.substr(pos));
	result += lineEnd;
	return result;
}
