/*
 * Composes a mailto text of limited length. Compose encodes the whole text again on each round and
 * gives up one piece at a time, because a byte may take three characters once encoded and the
 * final length is not known before.
 */
#include "MailtoBuilder.h"

#include <cstdio>

std::string MailtoBuilder::AddressPart(const std::string& text)
{
	size_t open = text.rfind('<');
	size_t close = text.rfind('>');
	// At least one character must stand between the last "<" and the last ">"; "Ann <>" falls
	// through and is returned whole, trimmed.
	if (open != std::string::npos && close != std::string::npos && close > open + 1)
		return text.substr(open + 1, close - open - 1);
	size_t first = text.find_first_not_of(" \t");
	size_t last = text.find_last_not_of(" \t\r");
	if (first == std::string::npos)
		return std::string();
	return text.substr(first, last - first + 1);
}

std::string MailtoBuilder::Encode(const std::string& text, bool address)
{
	std::string result;
	// Unsigned, so that byte 0xE4 is written as "%E4" and not as a sign-extended number.
	for (unsigned char c : text) {
		bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
			|| c == '-' || c == '.' || c == '_' || c == '~' || (address && c == '@');
		if (plain)
			result.push_back(char(c));
		else {
			char code[4];
			snprintf(code, sizeof(code), "%%%02X", c);
			result += code;
		}
	}
	return result;
}

std::string MailtoBuilder::Compose(const std::string& to, const std::string& subject,
	const std::vector<std::string>& cc)
{
	std::string title = subject.empty() ? "Event" : subject;
	size_t ccCount = cc.size();
	while (true) {
		std::string text = "mailto:" + Encode(AddressPart(to), true) + "?subject="
			+ Encode(title, false);
		std::string list;
		for (size_t i = 0; i < ccCount; i++) {
			if (!list.empty())
				list += ",";
			list += Encode(AddressPart(cc[i]), true);
		}
		if (!list.empty())
			text += "&cc=" + list;
		if (text.size() <= kMaxLength)
			return text;
		// Copies go first, from the end, and the subject is touched only when none are left.
		if (ccCount > 0) {
			ccCount--;
			continue;
		}
		// Only the recipient can still be too long here; the cut guarantees that the loop ends.
		if (title.empty())
			return text.substr(0, kMaxLength);
		// Shorten the subject by one character (a whole UTF-8 sequence).
		title.pop_back();
		while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80)
			title.pop_back();
		if (!title.empty() && static_cast<unsigned char>(title.back()) >= 0xC0)
			title.pop_back();
	}
}
