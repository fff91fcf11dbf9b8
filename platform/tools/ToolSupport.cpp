/*
 * Parses the options in front of a tool's operands, then runs one action on each path operand and
 * turns the outcomes into an exit status. A tool calls ReadOptions first; it asks the tool's
 * handler about each option and sends an unknown one through WrongUse. When -1 comes back, the
 * tool can hand the remaining paths to ForEachNode, which reports a failed path and goes on with
 * the next. The index type table is searched in both directions, by word and by type.
 */
#include "ToolSupport.h"

#include "IndexUpdates.h"

#include <cstdarg>
#include <cstring>

#include "BNode.h"

namespace tool_support {

namespace {

struct IndexType {
	const char* word;
	type_code type;
};

constexpr IndexType kIndexTypes[] = {
	{"string", B_STRING_TYPE}, {"int32", B_INT32_TYPE}, {"uint32", B_UINT32_TYPE},
	{"int64", B_INT64_TYPE}, {"uint64", B_UINT64_TYPE}, {"float", B_FLOAT_TYPE},
	{"double", B_DOUBLE_TYPE}, {"time", B_TIME_TYPE},
};

} // namespace

OptionHandler Flag(const char* option, bool* flag)
{
	// The lambda keeps both pointers, so the flag must live as long as the handler. The whole
	// argument is compared, so joined options such as "-rf" are unknown.
	return [option, flag](const char* given, int, char**, int*) {
		if (strcmp(given, option) != 0)
			return Option::kUnknown;
		*flag = true;
		return Option::kTaken;
	};
}

bool IsHelp(const char* argument)
{
	return strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0;
}

int WrongUse(const Tool& tool, const char* format, ...)
{
	if (format) {
		fprintf(stderr, "%s: ", tool.name);
		va_list arguments;
		va_start(arguments, format);
		vfprintf(stderr, format, arguments);
		va_end(arguments);
		fputc('\n', stderr);
	}
	tool.usage(stderr);
	return kWrongUse;
}

int ReadOptions(const Tool& tool, int argc, char** argv, int operands,
	const OptionHandler& handle, int* first)
{
	int index = 1;
	while (index < argc && argv[index][0] == '-' && argv[index][1] != '\0') {
		const char* option = argv[index];
		if (IsHelp(option)) {
			tool.usage(stdout);
			return kDone;
		}
		// Step past the option before the handler runs, so that *index is where a value would be.
		// For "-t int32 NAME" it is 2 when the handler sees "-t", and 3 once the handler has taken
		// the value.
		index++;
		if (strcmp(option, "--") == 0)
			break;
		Option outcome = handle ? handle(option, argc, argv, &index) : Option::kUnknown;
		if (outcome == Option::kRefused)
			return kWrongUse;
		if (outcome == Option::kUnknown)
			return WrongUse(tool, "unknown option %s", option);
	}
	if (argc - index < operands)
		return WrongUse(tool);
	*first = index;
	// Negative, to differ from the exit statuses, which start at 0.
	return -1;
}

bool IndexTypeOfWord(const char* word, type_code* type)
{
	for (const IndexType& item : kIndexTypes) {
		if (strcmp(item.word, word) == 0) {
			*type = item.type;
			return true;
		}
	}
	return false;
}

const char* IndexTypeWord(type_code type)
{
	for (const IndexType& item : kIndexTypes) {
		if (item.type == type)
			return item.word;
	}
	return "unknown";
}

void ReportFailure(const Tool& tool, const char* path, const char* attribute, status_t status)
{
	if (attribute)
		fprintf(stderr, "%s: %s: %s: %s\n", tool.name, path, attribute, status_text(status));
	else
		fprintf(stderr, "%s: %s: %s\n", tool.name, path, status_text(status));
}

std::string Printable(const std::string& text)
{
	static const char kHex[] = "0123456789abcdef";
	std::string out;
	// Unsigned, so that UTF-8 bytes from 0x80 up pass unchanged; as negative chars they would be
	// below 0x20 and get escaped.
	for (unsigned char c : text) {
		if (c == '\\')
			out += "\\\\";
		else if (c == '\n')
			out += "\\n";
		else if (c == '\t')
			out += "\\t";
		else if (c < 0x20 || c == 0x7f) {
			out += "\\x";
			// High four bits first: byte 0x1b becomes \x1b.
			out += kHex[c >> 4];
			out += kHex[c & 15];
		} else
			out += char(c);
	}
	return out;
}

int ForEachNode(const Tool& tool, char** paths, char** end, const char* attribute,
	const std::function<status_t(BNode& node, const char* path)>& use)
{
	int result = kDone;
	for (char** path = paths; path < end; path++) {
		BNode node(*path);
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = use(node, *path);
		if (status != B_OK) {
			ReportFailure(tool, *path, attribute, status);
			result = kFailed;
		}
	}
	// The storage kit has said on standard error what the index missed.
	if (index_update_failed())
		result = kFailed;
	return result;
}

} // namespace tool_support
