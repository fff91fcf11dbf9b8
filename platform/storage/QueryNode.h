// The parsed form of a query predicate: a tree of "and", "or" and "not"
// over comparisons of one attribute with one value. Free of Qt and SQLite,
// so the parser and the evaluation build on their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SupportDefs.h"

enum class QueryOp {
	Equal,
	NotEqual,
	Less,
	Greater,
	LessEqual,
	GreaterEqual,
	Exists, // "attr=*"
	Absent, // the negation of Exists
};

// An attribute as stored: its type code and its bytes.
struct QueryAttrValue {
	type_code type = 0;
	std::string data;
};

// Where a comparison finds the attributes of the file under test.
class QueryAttrSource {
public:
	virtual ~QueryAttrSource() = default;
	// False when the file has no attribute of that name.
	virtual bool GetAttr(const std::string& name, QueryAttrValue* value) = 0;
};

class QueryNode {
public:
	enum Kind { And, Or, Not, Compare };

	explicit QueryNode(Kind kind) : kind(kind) {}

	Kind kind;
	std::vector<std::unique_ptr<QueryNode>> children;

	// Compare only.
	std::string attribute;
	QueryOp op = QueryOp::Equal;
	std::string value;       // as written, backslash escapes kept
	bool wildcards = false;  // value holds "*", "?" or "[...]"
	// The type values are compared by: the type of the attribute's index,
	// or 0 to go by each attribute's own type.
	type_code compareType = 0;

	bool Evaluate(QueryAttrSource& source) const;
	std::unique_ptr<QueryNode> Clone() const;
	// Every comparison of the tree, in order.
	void CollectComparisons(std::vector<QueryNode*>& out);

	// Moves every "not" down to the comparisons (inverting their operators)
	// and merges nested "and"/"or" of the same kind. A comparison then only
	// matches a file that has the attribute, except Absent.
	static std::unique_ptr<QueryNode> Normalize(std::unique_ptr<QueryNode> node);

	// Compares one stored attribute value with a comparison's value.
	static bool CompareValue(const QueryNode& comparison, const QueryAttrValue& attr);

	// Type classes of attribute type codes.
	static bool IsStringType(type_code type);
	static bool IsNumericType(type_code type);
	// The number held by the bytes of a numeric attribute; false when the
	// size does not fit the type.
	static bool NumberOf(const QueryAttrValue& attr, long double* number);
	// The number written in a query value (decimal, with sign, fraction or
	// exponent; "0x" hex); false for anything else.
	static bool ParseNumber(const std::string& text, long double* number);
	// The number a comparison value stands for in a domain: a number, and
	// for B_TIME_TYPE also a local date "YYYY-MM-DD", optionally followed by
	// " HH:MM" or " HH:MM:SS" (or "T" for the blank), as seconds since the
	// epoch.
	static bool ValueNumber(const std::string& text, type_code domain, long double* number);
};
