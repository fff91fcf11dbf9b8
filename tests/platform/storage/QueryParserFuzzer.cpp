// libFuzzer target: the query parser and the evaluation of what it accepts
// must never crash, whatever the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "MapAttrSource.h"
#include "QueryNode.h"
#include "QueryParser.h"
#include "QueryPattern.h"

namespace {

// Feeds arbitrary bytes to the parser. Accepted text must give a tree, which is evaluated on these
// fixed attributes, again with its comparisons forced to other types, and once more as a clone;
// rejected text must leave an error message. A broken promise ends in a trap, which the fuzzer
// reports as a crash.
class FixedSource : public MapAttrSource {
public:
	FixedSource()
	{
		// The lengths include the terminating zero: 5 + 1 here and 13 + 1 for the type.
		Set("EVENT:Alarm", B_STRING_TYPE, std::string("PT15M\0", 6));
		Set("BEOS:TYPE", B_MIME_STRING_TYPE, std::string("text/x-Agendo\0", 14));
		int32 number = 42;
		Set("size", B_INT32_TYPE, std::string(reinterpret_cast<char*>(&number), 4));
		double real = 2.5;
		Set("ratio", B_DOUBLE_TYPE, std::string(reinterpret_cast<char*>(&real), 8));
		// Three bytes under a type of eight: evaluation must cope with a value that is too short.
		Set("odd", B_INT64_TYPE, "abc");
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);
	std::unique_ptr<QueryNode> tree;
	std::string error;
	// c_str() ends at the first zero byte, so the parser may see less than the pattern step below.
	if (QueryParser::Parse(text.c_str(), &tree, &error) == B_OK) {
		if (!tree)
			__builtin_trap();
		FixedSource source;
		tree->Evaluate(source);
		std::vector<QueryNode*> comparisons;
		tree->CollectComparisons(comparisons);
		for (QueryNode* c : comparisons) {
			c->compareType = B_STRING_TYPE;
			QueryAttrValue attr;
			if (source.GetAttr(c->attribute, &attr))
				QueryNode::CompareValue(*c, attr);
			// Left in place for the next Evaluate, which then compares as integers.
			c->compareType = B_INT64_TYPE;
		}
		tree->Evaluate(source);
		auto copy = tree->Clone();
		copy->Evaluate(source);
	} else if (error.empty()) {
		__builtin_trap();
	}
	// The first line as a pattern, the rest as text.
	size_t newline = text.find('\n');
	if (newline != std::string::npos) {
		std::string pattern = text.substr(0, newline);
		std::string subject = text.substr(newline + 1);
		QueryPattern::Matches(pattern, subject);
		QueryPattern::LiteralPrefix(pattern);
	}
	return 0;
}
