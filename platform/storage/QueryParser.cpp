/*
 * Turns predicate text into a tree by recursive descent, with one method for each level of the
 * grammar. They share one position that only moves forward, and a null node means failure, passed
 * up unchanged to the entry point. The first message recorded is the one reported. A successful
 * tree is normalized before it is handed out, so callers do not see the "not" nodes built here.
 */
#include "QueryParser.h"

#include <cstring>

#include "QueryPattern.h"

namespace {

// Good for one run, since position, comparison count and error are not reset. It only views the
// text, which must stay alive during the parse; the nodes hold their own copies.
class Parser {
public:
	explicit Parser(std::string_view text) : fText(text) {}

	std::unique_ptr<QueryNode> ParseAll()
	{
		auto node = ParseOr(0);
		if (!node)
			return nullptr;
		SkipBlanks();
		if (fPos != fText.size())
			return Fail("unexpected text");
		return node;
	}

	const std::string& Error() const { return fError; }

private:
	std::unique_ptr<QueryNode> Fail(const char* what)
	{
		// Keeps the first message, with the position at the time of the call, so a failure must be
		// reported before anything moves on.
		if (fError.empty())
			fError = std::string(what) + " at offset " + std::to_string(fPos);
		return nullptr;
	}

	void SkipBlanks()
	{
		while (fPos < fText.size()
			&& (fText[fPos] == ' ' || fText[fPos] == '\t' || fText[fPos] == '\n'
				|| fText[fPos] == '\r'))
			fPos++;
	}

	bool Next(const char* token)
	{
		size_t n = strlen(token);
		// The substring is cut at the end of the text, so a token longer than what is left just
		// does not match. The position moves only on a match.
		if (fText.substr(fPos, n) == token) {
			fPos += n;
			return true;
		}
		return false;
	}

	std::unique_ptr<QueryNode> ParseOr(int depth)
	{
		// The looser operator is handled outside, so "a==1 || b==2 && c==3" becomes an Or of a and
		// an And of b and c.
		return ParseList(depth, QueryNode::Or, "||", &Parser::ParseAnd);
	}

	std::unique_ptr<QueryNode> ParseAnd(int depth)
	{
		return ParseList(depth, QueryNode::And, "&&", &Parser::ParseUnary);
	}

	// Operands joined by op: a single one stands alone, more become a node
	// of kind with them as children.
	std::unique_ptr<QueryNode> ParseList(int depth, QueryNode::Kind kind, const char* op,
		std::unique_ptr<QueryNode> (Parser::*operand)(int))
	{
		auto first = (this->*operand)(depth);
		if (!first)
			return nullptr;
		SkipBlanks();
		// Only peeks, so that a single operand returns without a list node around it; the loop
		// below consumes the operator.
		if (fText.compare(fPos, 2, op) != 0)
			return first;
		auto node = std::make_unique<QueryNode>(kind);
		node->children.push_back(std::move(first));
		while (true) {
			SkipBlanks();
			if (!Next(op))
				break;
			auto next = (this->*operand)(depth);
			if (!next)
				return nullptr;
			node->children.push_back(std::move(next));
		}
		return node;
	}

	std::unique_ptr<QueryNode> ParseUnary(int depth)
	{
		// Each "!" and each "(" adds one level, while "&&" and "||" chains add none. This bounds
		// the recursion here and the depth of the tree that later walks recurse into.
		if (depth >= QueryParser::kMaxDepth)
			return Fail("nesting too deep");
		SkipBlanks();
		if (fPos >= fText.size())
			return Fail("missing comparison");
		// A "!=" at this place is left to ParseComparison, which reports the missing attribute
		// name.
		if (fText[fPos] == '!' && fText.substr(fPos, 2) != "!=") {
			fPos++;
			auto inner = ParseUnary(depth + 1);
			if (!inner)
				return nullptr;
			auto node = std::make_unique<QueryNode>(QueryNode::Not);
			node->children.push_back(std::move(inner));
			return node;
		}
		if (fText[fPos] == '(') {
			fPos++;
			auto inner = ParseOr(depth + 1);
			if (!inner)
				return nullptr;
			SkipBlanks();
			if (!Next(")"))
				return Fail("missing \")\"");
			return inner;
		}
		return ParseComparison();
	}

	static bool EndsName(char c)
	{
		return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=' || c == '!'
			|| c == '<' || c == '>' || c == '(' || c == ')' || c == '&' || c == '|'
			|| c == '\'' || c == '"';
	}

	std::unique_ptr<QueryNode> ParseComparison()
	{
		if (++fComparisons > QueryParser::kMaxComparisons)
			return Fail("too many comparisons");
		size_t start = fPos;
		while (fPos < fText.size() && !EndsName(fText[fPos]))
			fPos++;
		if (fPos == start)
			return Fail("missing attribute name");
		auto node = std::make_unique<QueryNode>(QueryNode::Compare);
		node->attribute = std::string(fText.substr(start, fPos - start));
		if (node->attribute.size() >= B_ATTR_NAME_LENGTH)
			return Fail("attribute name too long");
		SkipBlanks();
		// Two-character operators come first; otherwise "<=5" would be read as "<" with the value
		// "=5".
		if (Next("=="))
			node->op = QueryOp::Equal;
		else if (Next("!="))
			node->op = QueryOp::NotEqual;
		else if (Next("<="))
			node->op = QueryOp::LessEqual;
		else if (Next(">="))
			node->op = QueryOp::GreaterEqual;
		else if (Next("="))
			node->op = QueryOp::Equal;
		else if (Next("<"))
			node->op = QueryOp::Less;
		else if (Next(">"))
			node->op = QueryOp::Greater;
		else
			return Fail("missing operator");
		SkipBlanks();
		if (fPos >= fText.size())
			return Fail("missing value");
		char quote = fText[fPos];
		if (quote == '\'' || quote == '"') {
			fPos++;
			std::string value;
			bool closed = false;
			while (fPos < fText.size()) {
				char c = fText[fPos++];
				if (c == quote) {
					closed = true;
					break;
				}
				if (c == '\\') {
					if (fPos >= fText.size())
						break;
					// An escaped quote loses its backslash and any other escape keeps it: 'it\'s
					// \*' becomes it's \*, where the star is still literal to the matcher.
					char escaped = fText[fPos++];
					// Escapes of wildcards stay for the pattern matcher.
					if (escaped != quote)
						value += '\\';
					value += escaped;
					continue;
				}
				value += c;
			}
			if (!closed)
				return Fail("unterminated quoted value");
			node->value = value;
		} else {
			size_t valueStart = fPos;
			while (fPos < fText.size()) {
				char c = fText[fPos];
				if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ')' || c == '(')
					break;
				// Only a doubled character ends the value: "a==x&y" has the value x&y, while
				// "a==x&&b==1" stops after x.
				if ((c == '&' || c == '|') && fPos + 1 < fText.size() && fText[fPos + 1] == c)
					break;
				if (c == '\'' || c == '"')
					return Fail("quote inside unquoted value");
				if (c == '\\' && fPos + 1 < fText.size())
					fPos++;
				fPos++;
			}
			if (fPos == valueStart)
				return Fail("missing value");
			node->value = std::string(fText.substr(valueStart, fPos - valueStart));
			// The quoted form does not come here, so "*" in quotes remains an ordinary pattern.
			if (node->value == "*" && node->op == QueryOp::Equal)
				node->op = QueryOp::Exists;
		}
		if (!QueryPattern::IsValid(node->value))
			return Fail("malformed pattern in value");
		node->wildcards = QueryPattern::HasWildcards(node->value);
		return node;
	}

	std::string_view fText;
	size_t fPos = 0;
	int fComparisons = 0;
	std::string fError;
};

} // namespace

status_t QueryParser::Parse(const char* text, std::unique_ptr<QueryNode>* result,
	std::string* error)
{
	if (!text || !result) {
		if (error)
			*error = "no predicate";
		return B_BAD_VALUE;
	}
	// Looks at no more than one character past the limit, enough to tell too long from just
	// fitting. *result is written only on success.
	size_t length = strnlen(text, kMaxLength + 1);
	if (length > kMaxLength) {
		if (error)
			*error = "predicate too long";
		return B_BAD_VALUE;
	}
	Parser parser(std::string_view(text, length));
	auto node = parser.ParseAll();
	if (!node) {
		if (error)
			*error = parser.Error();
		return B_BAD_VALUE;
	}
	*result = QueryNode::Normalize(std::move(node));
	return B_OK;
}
