// Parses the text of a query predicate into a normalized QueryNode tree.
//
//   predicate  := or
//   or         := and { "||" and }
//   and        := unary { "&&" unary }
//   unary      := "!" unary | "(" or ")" | comparison
//   comparison := attribute op value
//   op         := "==" | "=" | "!=" | "<" | ">" | "<=" | ">="
//   value      := '...' | "..." | unquoted text
//
// Attribute names run up to blank, operator or parenthesis (colons and
// slashes are part of them: EVENT:Alarm, BEOS:TYPE, _trk/qrystr). An
// unquoted value runs up to blank, ")", "&&" or "||"; inside quotes a
// backslash escapes the quote. "attr=*" (unquoted star) tests presence.
// Values may hold the wildcards of QueryPattern. Malformed text, and text
// beyond the length, nesting and size limits, gives B_BAD_VALUE.
#pragma once

#include <memory>
#include <string>

#include "QueryNode.h"
#include "SupportDefs.h"

class QueryParser {
public:
	static constexpr size_t kMaxLength = 64 * 1024;
	static constexpr int kMaxDepth = 64;
	static constexpr int kMaxComparisons = 256;

	// On success *result holds the normalized tree; on failure error (when
	// given) tells what and where.
	static status_t Parse(const char* text, std::unique_ptr<QueryNode>* result,
		std::string* error = nullptr);
};
