// Wildcard patterns of query values: "*" matches any run of characters, "?"
// one character, "[...]" one character of a class ("[nN]", "[a-z]", "[^0-9]"
// or "[!0-9]" for the complement). A backslash makes the next character
// literal. Characters are UTF-8 code points; an invalid byte counts as one.
#pragma once

#include <string>
#include <string_view>

class QueryPattern {
public:
	// True when text has an unescaped "*", "?" or "[".
	static bool HasWildcards(std::string_view pattern);
	// False when a class is left open or the pattern ends in a lone backslash.
	static bool IsValid(std::string_view pattern);
	// Whole-text match; an invalid pattern matches nothing. Runs in
	// O(pattern * text) at worst, never exponentially.
	static bool Matches(std::string_view pattern, std::string_view text);
	// The literal text before the first wildcard, unescaped.
	static std::string LiteralPrefix(std::string_view pattern);
	// The text with escapes removed (for a value without wildcards).
	static std::string Unescape(std::string_view pattern);
};
