// Wildcard patterns and the evaluation of parsed predicates on attributes
// held in memory (no index involved).
#include <gtest/gtest.h>

#include <cstring>

#include "MapAttrSource.h"
#include "QueryNode.h"
#include "QueryParser.h"
#include "QueryPattern.h"

namespace {

// Checks matching in two layers, without files: tables of patterns and texts go straight to
// QueryPattern, then parsed predicates are evaluated on attributes held in memory. The evaluation
// tests leave the comparison type as parsed, so that the attribute's own type decides, or set it
// by hand as an index of that type would need.
struct PatternCase {
	const char* pattern;
	const char* text;
	bool matches;
};

// A pattern must cover the whole text, so NONEs fails where NONE matches. In a class, a leading ]
// and a trailing - are plain characters, and both ^ and ! negate. The row of repeated a* has no b
// to find in its text and would take very long with a matcher that backtracks through every split.
const PatternCase kPatterns[] = {
	{"*", "", true},
	{"*", "anything", true},
	{"", "", true},
	{"", "x", false},
	{"None", "None", true},
	{"None", "none", false},
	{"[nN][oO][nN][eE]", "nOnE", true},
	{"[nN][oO][nN][eE]", "NONE", true},
	{"[nN][oO][nN][eE]", "NONEs", false},
	{"-U*", "-U-m--", true},
	{"-U*", "-u-m--", false},
	{"*M*", "-u-M--", true},
	{"*M*", "-u-m--", false},
	{"*--*", "-u-m--", true},
	{"*--*", "-u-m-x", false},
	{"PT?M", "PT5M", true},
	{"PT?M", "PT15M", false},
	{"[a-c]x", "bx", true},
	{"[a-c]x", "dx", false},
	{"[^a-c]x", "dx", true},
	{"[!a-c]x", "ax", false},
	{"[]]", "]", true},
	{"[a-]", "-", true},
	{"\\*", "*", true},
	{"\\*", "x", false},
	{"a\\?", "a?", true},
	{"?", "\xc3\xa9", true},          // one UTF-8 character
	{"[\xc3\xa9\xc3\xa8]t\xc3\xa9", "\xc3\xa8t\xc3\xa9", true},
	{"?", "\xff", true},              // an invalid byte is one character
	{"a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
	{"*a*", "bab", true},
	{"a*", "ba", false},
	{"*.txt", "notes.txt", true},
	{"*.txt", "notes.txt.bak", false},
};

} // namespace

TEST(QueryPattern, TableOfMatches)
{
	for (const PatternCase& c : kPatterns)
		EXPECT_EQ(QueryPattern::Matches(c.pattern, c.text), c.matches)
			<< "'" << c.pattern << "' against '" << c.text << "'";
}

TEST(QueryPattern, ValidityPrefixAndUnescape)
{
	EXPECT_FALSE(QueryPattern::IsValid("[ab"));
	EXPECT_FALSE(QueryPattern::IsValid("ab\\"));
	// An unclosed class matches nothing, although a is among its characters.
	EXPECT_FALSE(QueryPattern::Matches("[ab", "a"));
	EXPECT_TRUE(QueryPattern::IsValid("[ab]*"));
	EXPECT_TRUE(QueryPattern::HasWildcards("a*"));
	EXPECT_FALSE(QueryPattern::HasWildcards("a\\*"));
	EXPECT_EQ(QueryPattern::LiteralPrefix("-U*"), "-U");
	// The prefix ends at the first live wildcard and comes back unescaped: the escaped star stays
	// as a plain star and the question mark ends it, giving a*b.
	EXPECT_EQ(QueryPattern::LiteralPrefix("a\\*b?"), "a*b");
	EXPECT_EQ(QueryPattern::LiteralPrefix("[nN]one"), "");
	EXPECT_EQ(QueryPattern::Unescape("a\\*b"), "a*b");
}

namespace {

// Attributes of one imaginary file.
class MapSource : public MapAttrSource {
public:
	void String(const char* name, const char* value)
	{
		// Stores the terminating zero as part of the value.
		Set(name, B_STRING_TYPE, std::string(value, strlen(value) + 1));
	}
	// Copies the raw bytes, so T must have the width that type implies. Callers name T because a
	// literal such as 1700000000 is an int and would otherwise store 4 bytes under a 64-bit type.
	template <typename T>
	void Number(const char* name, type_code type, T value)
	{
		Set(name, type, std::string(reinterpret_cast<const char*>(&value), sizeof value));
	}
};

struct EvalCase {
	const char* predicate;
	bool matches;
};

} // namespace

TEST(QueryParser, EvaluatesByTheAttributesOwnTypes)
{
	MapSource file;
	file.String("EVENT:Alarm", "PT15M");
	file.String("_trk/qrystr", "x y");
	file.Number<int32>("size32", B_INT32_TYPE, -5);
	file.Number<int64>("EVENT:tStart", B_TIME_TYPE, 1700000000);
	file.Number<double>("ratio", B_DOUBLE_TYPE, 2.5);
	file.Number<uint8>("flag", B_BOOL_TYPE, 1);

	// A comparison on a missing attribute is false, even with !=. Negation acts as if pushed down
	// to the comparisons: !(EVENT:Missing==a||EVENT:Alarm==b) becomes two != tests joined by &&,
	// and the missing attribute makes it false. A negated presence test is true for a missing
	// attribute. 0x6553F100 is 1700000000 in hexadecimal.
	const EvalCase cases[] = {
		{"EVENT:Alarm=PT15M", true},
		{"EVENT:Alarm==\"PT15M\"", true},
		{"EVENT:Alarm!=PT15M", false},
		{"EVENT:Alarm=*", true},
		{"EVENT:Missing=*", false},
		{"EVENT:Missing!=x", false},
		{"!(EVENT:Missing=*)", true},
		{"!(EVENT:Alarm==PT15M)", false},
		{"!(EVENT:Alarm==PT15M&&EVENT:Missing=*)", true},
		{"!(EVENT:Missing==a||EVENT:Alarm==b)", false},
		{"_trk/qrystr=='x y'", true},
		{"size32<0", true},
		{"size32>=-5", true},
		{"size32>-5", false},
		{"size32==-5.0", true},
		{"EVENT:tStart>=1700000000", true},
		{"EVENT:tStart<1700000000", false},
		{"EVENT:tStart==0x6553F100", true},
		{"ratio>2.4&&ratio<2.6", true},
		{"ratio==2.5e0", true},
		{"flag==1", true},
		{"size32==abc", false},
		{"(EVENT:Alarm==x)||(size32<0&&ratio>2)", true},
	};
	for (const EvalCase& c : cases) {
		std::unique_ptr<QueryNode> tree;
		ASSERT_EQ(QueryParser::Parse(c.predicate, &tree), B_OK) << c.predicate;
		EXPECT_EQ(tree->Evaluate(file), c.matches) << c.predicate;
	}
}

TEST(QueryParser, ComparesByTheIndexTypeWhenGiven)
{
	MapSource file;
	file.String("text", "10");
	file.Number<int32>("number", B_INT32_TYPE, 10);
	std::unique_ptr<QueryNode> tree;
	// A string index compares text: "10" < "9".
	ASSERT_EQ(QueryParser::Parse("text<9", &tree), B_OK);
	// Setting the type on the root is enough because the tree is a single comparison. As numbers,
	// 10 < 9 would be false.
	tree->compareType = B_STRING_TYPE;
	EXPECT_TRUE(tree->Evaluate(file));
	// A number is not matched by a string index, nor text by a number index.
	ASSERT_EQ(QueryParser::Parse("number==10", &tree), B_OK);
	tree->compareType = B_STRING_TYPE;
	EXPECT_FALSE(tree->Evaluate(file));
	ASSERT_EQ(QueryParser::Parse("text==10", &tree), B_OK);
	tree->compareType = B_INT32_TYPE;
	EXPECT_FALSE(tree->Evaluate(file));
	ASSERT_EQ(QueryParser::Parse("number>9", &tree), B_OK);
	// The widths may differ: a 32-bit attribute is still compared under a 64-bit index type.
	tree->compareType = B_INT64_TYPE;
	EXPECT_TRUE(tree->Evaluate(file));
}
