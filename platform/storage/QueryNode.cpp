/*
 * Evaluates a tree of comparisons against attributes that a source hands out by name, and rewrites
 * trees so that negation sits in the comparison operators. Evaluate walks the tree and stops as
 * soon as an "and" or "or" is decided, so the source is asked only for the attributes needed up to
 * that point. Each comparison with a present attribute goes to CompareValue, which picks numbers
 * or text from the types involved. Normalize consumes the tree it is given and returns the
 * rewritten one, while Evaluate leaves the nodes unchanged.
 */
#include "QueryNode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Clock.h"
#include "QueryPattern.h"

namespace {

// Turns a negated comparison into a plain one, so "!(size < 5)" becomes "size >= 5". Evaluate
// gives false for a missing attribute under either operator, so the two are opposites only for
// files that have it; Exists and Absent are full opposites.
QueryOp inverse(QueryOp op)
{
	switch (op) {
		case QueryOp::Equal: return QueryOp::NotEqual;
		case QueryOp::NotEqual: return QueryOp::Equal;
		case QueryOp::Less: return QueryOp::GreaterEqual;
		case QueryOp::GreaterEqual: return QueryOp::Less;
		case QueryOp::Greater: return QueryOp::LessEqual;
		case QueryOp::LessEqual: return QueryOp::Greater;
		case QueryOp::Exists: return QueryOp::Absent;
		case QueryOp::Absent: return QueryOp::Exists;
	}
	return op;
}

// Serves numbers directly and text through the sign of a compare result against 0. Exists and
// Absent order nothing and fall to false, so callers settle them first.
template <typename T>
bool ordered(QueryOp op, const T& a, const T& b)
{
	switch (op) {
		case QueryOp::Equal: return a == b;
		case QueryOp::NotEqual: return a != b;
		case QueryOp::Less: return a < b;
		case QueryOp::Greater: return a > b;
		case QueryOp::LessEqual: return a <= b;
		case QueryOp::GreaterEqual: return a >= b;
		default: return false;
	}
}

// Copies the bytes because a string's buffer need not be aligned for T. The caller must have
// checked that data holds at least sizeof(T) bytes.
template <typename T>
T read_as(const std::string& data)
{
	T value;
	memcpy(&value, data.data(), sizeof(T));
	return value;
}

} // namespace

bool QueryNode::IsStringType(type_code type)
{
	return type == B_STRING_TYPE || type == B_MIME_STRING_TYPE;
}

bool QueryNode::IsNumericType(type_code type)
{
	switch (type) {
		case B_INT8_TYPE: case B_INT16_TYPE: case B_INT32_TYPE: case B_INT64_TYPE:
		case B_UINT8_TYPE: case B_UINT16_TYPE: case B_UINT32_TYPE: case B_UINT64_TYPE:
		case B_FLOAT_TYPE: case B_DOUBLE_TYPE: case B_TIME_TYPE: case B_BOOL_TYPE:
		case B_SIZE_T_TYPE: case B_OFF_T_TYPE:
			return true;
		default:
			return false;
	}
}

// Each size is checked before read_as, which does not check it itself. Times are accepted in 4 or
// 8 bytes, both signed.
bool QueryNode::NumberOf(const QueryAttrValue& attr, long double* number)
{
	const std::string& d = attr.data;
	size_t n = d.size();
	switch (attr.type) {
		case B_INT8_TYPE: if (n != 1) return false; *number = read_as<int8>(d); return true;
		case B_BOOL_TYPE:
		case B_UINT8_TYPE: if (n != 1) return false; *number = read_as<uint8>(d); return true;
		case B_INT16_TYPE: if (n != 2) return false; *number = read_as<int16>(d); return true;
		case B_UINT16_TYPE: if (n != 2) return false; *number = read_as<uint16>(d); return true;
		case B_INT32_TYPE: if (n != 4) return false; *number = read_as<int32>(d); return true;
		case B_UINT32_TYPE: if (n != 4) return false; *number = read_as<uint32>(d); return true;
		case B_UINT64_TYPE:
		case B_SIZE_T_TYPE: if (n != 8) return false; *number = read_as<uint64>(d); return true;
		case B_INT64_TYPE:
		case B_OFF_T_TYPE: if (n != 8) return false; *number = read_as<int64>(d); return true;
		case B_TIME_TYPE:
			if (n == 4) { *number = read_as<int32>(d); return true; }
			if (n == 8) { *number = read_as<int64>(d); return true; }
			return false;
		case B_FLOAT_TYPE: if (n != 4) return false; *number = read_as<float>(d); return true;
		case B_DOUBLE_TYPE: if (n != 8) return false; *number = read_as<double>(d); return true;
		default: return false;
	}
}

bool QueryNode::ParseNumber(const std::string& text, long double* number)
{
	size_t start = 0, end = text.size();
	while (start < end && (text[start] == ' ' || text[start] == '\t'))
		start++;
	while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
		end--;
	if (start == end)
		return false;
	std::string t = text.substr(start, end - start);
	errno = 0;
	char* stop = nullptr;
	// Integers are tried before reals so that large whole numbers do not pass through a decimal
	// fraction parser. Base 0 is what accepts "0x10" as 16.
	long long whole = strtoll(t.c_str(), &stop, 0);
	if (errno == 0 && stop && *stop == '\0') {
		*number = whole;
		return true;
	}
	errno = 0;
	unsigned long long big = strtoull(t.c_str(), &stop, 0);
	// Takes what is too large for the signed parse, such as 18446744073709551615. A minus sign is
	// excluded because strtoull would wrap it to a positive number.
	if (errno == 0 && stop && *stop == '\0' && t[0] != '-') {
		*number = big;
		return true;
	}
	errno = 0;
	long double real = strtold(t.c_str(), &stop);
	// The self-comparison is false only for NaN, so the text "nan", which strtold accepts, is
	// refused.
	if (errno == 0 && stop && *stop == '\0' && real == real) {
		*number = real;
		return true;
	}
	return false;
}

bool QueryNode::ValueNumber(const std::string& text, type_code domain, long double* number)
{
	// A plain number wins over a date: "2024" is 2024 seconds even for a time, while "2024-01-02"
	// fails as a number and goes on to the date parser.
	if (ParseNumber(text, number))
		return true;
	if (domain != B_TIME_TYPE)
		return false;
	int64 seconds;
	if (!parse_local_date_time(text.c_str(), &seconds))
		return false;
	*number = static_cast<long double>(seconds);
	return true;
}

bool QueryNode::CompareValue(const QueryNode& c, const QueryAttrValue& attr)
{
	if (c.op == QueryOp::Exists)
		return true;
	if (c.op == QueryOp::Absent)
		return false;
	type_code domain = c.compareType ? c.compareType : attr.type;
	if (IsNumericType(domain)) {
		long double have;
		// An attribute that is not numeric, or whose size does not fit its type, matches nothing
		// here, not even NotEqual.
		if (!IsNumericType(attr.type) || !NumberOf(attr, &have))
			return false;
		if (c.wildcards && (c.op == QueryOp::Equal || c.op == QueryOp::NotEqual)) {
			char text[64];
			// The pattern runs over the printed number, so "15*" matches 1500. With 17 significant
			// digits, whole numbers of up to 17 digits print without an exponent.
			snprintf(text, sizeof text, "%.17Lg", have);
			bool match = QueryPattern::Matches(c.value, text);
			return c.op == QueryOp::Equal ? match : !match;
		}
		long double want;
		// A value that is no number matches nothing under any operator, and so does a pattern used
		// with "<" or ">".
		if (!ValueNumber(QueryPattern::Unescape(c.value), domain, &want))
			return false;
		return ordered(c.op, have, want);
	}
	if (c.compareType && IsNumericType(attr.type))
		return false;
	if (c.compareType && IsStringType(c.compareType) && !IsStringType(attr.type))
		return false;
	std::string_view text(attr.data);
	// Text ends at the first zero byte, so a value stored with its terminator equals the same word
	// without one.
	size_t nul = text.find('\0');
	if (nul != std::string_view::npos)
		text = text.substr(0, nul);
	if (c.wildcards && (c.op == QueryOp::Equal || c.op == QueryOp::NotEqual)) {
		bool match = QueryPattern::Matches(c.value, text);
		return c.op == QueryOp::Equal ? match : !match;
	}
	std::string want = QueryPattern::Unescape(c.value);
	// This is byte order, without locale or case folding: "Zebra" sorts before "apple", and "10"
	// before "9".
	int cmp = text.compare(std::string_view(want));
	return ordered(c.op, cmp, 0);
}

bool QueryNode::Evaluate(QueryAttrSource& source) const
{
	switch (kind) {
		case And:
			for (const auto& child : children)
				if (!child->Evaluate(source))
					return false;
			return true;
		case Or:
			for (const auto& child : children)
				if (child->Evaluate(source))
					return true;
			return false;
		case Not:
			return children.empty() ? false : !children[0]->Evaluate(source);
		case Compare: {
			QueryAttrValue attr;
			bool present = source.GetAttr(attribute, &attr);
			if (op == QueryOp::Absent)
				return !present;
			if (!present)
				return false;
			return CompareValue(*this, attr);
		}
	}
	return false;
}

std::unique_ptr<QueryNode> QueryNode::Clone() const
{
	// Copies field by field and recurses into the children, so the copy shares no nodes. A field
	// added to the class has to be added here too, or clones lose it.
	auto copy = std::make_unique<QueryNode>(kind);
	copy->attribute = attribute;
	copy->op = op;
	copy->value = value;
	copy->wildcards = wildcards;
	copy->compareType = compareType;
	for (const auto& child : children)
		copy->children.push_back(child->Clone());
	return copy;
}

void QueryNode::CollectComparisons(std::vector<QueryNode*>& out)
{
	if (kind == Compare)
		out.push_back(this);
	for (auto& child : children)
		child->CollectComparisons(out);
}

namespace {

// Carries the pending negation down and swaps "and" with "or" on the way. For !(a==1 && !(b<2)),
// the outer "not" turns the And into Or, a==1 becomes a!=1, and the second "not" cancels the
// first, giving a!=1 || b<2.
std::unique_ptr<QueryNode> normalize(std::unique_ptr<QueryNode> node, bool negate)
{
	switch (node->kind) {
		case QueryNode::Compare:
			if (negate)
				node->op = inverse(node->op);
			return node;
		case QueryNode::Not: {
			if (node->children.empty())
				return node;
			return normalize(std::move(node->children[0]), !negate);
		}
		case QueryNode::And:
		case QueryNode::Or: {
			QueryNode::Kind kind = node->kind;
			if (negate)
				kind = kind == QueryNode::And ? QueryNode::Or : QueryNode::And;
			auto result = std::make_unique<QueryNode>(kind);
			for (auto& child : node->children) {
				auto c = normalize(std::move(child), negate);
				// The child is already normalized, so lifting its children by one level is enough
				// to leave no nested node of the same kind.
				if (c->kind == kind) {
					for (auto& grandchild : c->children)
						result->children.push_back(std::move(grandchild));
				} else {
					result->children.push_back(std::move(c));
				}
			}
			if (result->children.size() == 1)
				return std::move(result->children[0]);
			return result;
		}
	}
	return node;
}

} // namespace

std::unique_ptr<QueryNode> QueryNode::Normalize(std::unique_ptr<QueryNode> node)
{
	if (!node)
		return node;
	return normalize(std::move(node), false);
}
