/*
 * Matches text against shell-like patterns by code point, and takes patterns apart for callers
 * that need plain text. Matches checks the whole pattern first, and its loop relies on that, since
 * it does not test for open classes or a trailing backslash again. The class matcher serves both
 * steps, so validation and matching agree on where a class ends.
 */
#include "QueryPattern.h"

#include <cstdint>

namespace {

// Decodes one code point at text[pos] and advances pos; an invalid or
// truncated sequence yields its first byte as one character.
uint32_t next_char(std::string_view text, size_t& pos)
{
	unsigned char c = static_cast<unsigned char>(text[pos]);
	int extra = 0;
	uint32_t value = c;
	// The lead byte gives the number of bytes that follow. C3 A9 yields 3 << 6 | 0x29, which is
	// 0xE9; bytes that cannot start a sequence, such as C0 or FF, stand for themselves.
	if (c >= 0xF0 && c <= 0xF4) {
		extra = 3;
		value = c & 0x07;
	} else if (c >= 0xE0 && c <= 0xEF) {
		extra = 2;
		value = c & 0x0F;
	} else if (c >= 0xC2 && c <= 0xDF) {
		extra = 1;
		value = c & 0x1F;
	}
	if (extra > 0 && pos + extra < text.size()) {
		bool ok = true;
		for (int i = 1; i <= extra; i++) {
			unsigned char cc = static_cast<unsigned char>(text[pos + i]);
			if ((cc & 0xC0) != 0x80) {
				ok = false;
				break;
			}
			value = (value << 6) | (cc & 0x3F);
		}
		if (ok) {
			pos += extra + 1;
			return value;
		}
	}
	pos += 1;
	return c;
}

// Matches the class starting at pattern[pos] == '[' against ch; pos moves
// past the closing bracket. Returns false for an open class (valid = false).
bool match_class(std::string_view pattern, size_t& pos, uint32_t ch, bool& valid)
{
	size_t p = pos + 1;
	bool negate = false;
	if (p < pattern.size() && (pattern[p] == '^' || pattern[p] == '!')) {
		negate = true;
		p++;
	}
	bool matched = false;
	bool first = true;
	while (true) {
		if (p >= pattern.size()) {
			valid = false;
			return false;
		}
		// A "]" right after the opening or the negation is a member, so "[]a]" matches "]" or "a".
		if (pattern[p] == ']' && !first)
			break;
		first = false;
		if (pattern[p] == '\\') {
			p++;
			if (p >= pattern.size()) {
				valid = false;
				return false;
			}
		}
		uint32_t low = next_char(pattern, p);
		uint32_t high = low;
		// A "-" just before the closing bracket is a plain member: "[a-]" matches "a" or "-".
		if (p + 1 < pattern.size() && pattern[p] == '-' && pattern[p + 1] != ']') {
			p++;
			if (pattern[p] == '\\') {
				p++;
				if (p >= pattern.size()) {
					valid = false;
					return false;
				}
			}
			high = next_char(pattern, p);
		}
		// Goes on after a hit, because the closing bracket must still be found to set pos.
		if (ch >= low && ch <= high)
			matched = true;
	}
	pos = p + 1;
	valid = true;
	return matched != negate;
}

// Skips a class without matching; false when it is left open.
bool skip_class(std::string_view pattern, size_t& pos)
{
	bool valid = true;
	// The character 0 is arbitrary, as only the position and the validity are used.
	match_class(pattern, pos, 0, valid);
	return valid;
}

} // namespace

bool QueryPattern::HasWildcards(std::string_view pattern)
{
	for (size_t i = 0; i < pattern.size(); i++) {
		char c = pattern[i];
		if (c == '\\') {
			i++;
			continue;
		}
		if (c == '*' || c == '?' || c == '[')
			return true;
	}
	return false;
}

bool QueryPattern::IsValid(std::string_view pattern)
{
	size_t i = 0;
	while (i < pattern.size()) {
		char c = pattern[i];
		if (c == '\\') {
			if (i + 1 >= pattern.size())
				return false;
			i += 2;
		} else if (c == '[') {
			if (!skip_class(pattern, i))
				return false;
		} else {
			i++;
		}
	}
	return true;
}

bool QueryPattern::Matches(std::string_view pattern, std::string_view text)
{
	if (!IsValid(pattern))
		return false;
	size_t p = 0, t = 0;
	// Where to resume after the last star: the pattern behind it and the text it has not
	// swallowed. For "*ab" on "aab", the first try fails at the second "a", starT moves from 0 to
	// 1, and "ab" then matches. Going back to the last star alone is enough, as an earlier one
	// taking more would gain nothing.
	size_t starP = std::string_view::npos, starT = 0;
	while (t < text.size()) {
		if (p < pattern.size()) {
			char pc = pattern[p];
			if (pc == '*') {
				while (p < pattern.size() && pattern[p] == '*')
					p++;
				if (p == pattern.size())
					return true;
				starP = p;
				starT = t;
				continue;
			}
			size_t nextT = t;
			uint32_t ch = next_char(text, nextT);
			bool ok = false;
			size_t nextP = p;
			if (pc == '?') {
				ok = true;
				nextP = p + 1;
			} else if (pc == '[') {
				bool valid = true;
				ok = match_class(pattern, nextP, ch, valid);
			} else {
				if (pc == '\\')
					nextP++;
				uint32_t want = next_char(pattern, nextP);
				ok = want == ch;
			}
			if (ok) {
				p = nextP;
				t = nextT;
				continue;
			}
		}
		if (starP == std::string_view::npos)
			return false;
		// Let the last star take one more character and try again.
		next_char(text, starT);
		t = starT;
		p = starP;
	}
	// Stars left over match the empty rest, so "ab*" matches "ab".
	while (p < pattern.size() && pattern[p] == '*')
		p++;
	return p == pattern.size();
}

std::string QueryPattern::LiteralPrefix(std::string_view pattern)
{
	// Escapes are resolved on the way: "foo\*b*r" gives "foo*b".
	std::string prefix;
	for (size_t i = 0; i < pattern.size(); i++) {
		char c = pattern[i];
		if (c == '*' || c == '?' || c == '[')
			break;
		if (c == '\\') {
			if (i + 1 >= pattern.size())
				break;
			c = pattern[++i];
		}
		prefix += c;
	}
	return prefix;
}

std::string QueryPattern::Unescape(std::string_view pattern)
{
	std::string text;
	for (size_t i = 0; i < pattern.size(); i++) {
		char c = pattern[i];
		// A lone backslash at the end has nothing to escape and is kept.
		if (c == '\\' && i + 1 < pattern.size())
			c = pattern[++i];
		text += c;
	}
	return text;
}
