// What the command-line tools share: options ahead of the operands, the usage
// text, and one line on standard error for each failure.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "SupportDefs.h"

class BNode;

namespace tool_support {

// The exit statuses of every tool.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongUse = 2;

struct Tool {
	const char* name;
	void (*usage)(FILE* out);
};

// What a tool makes of one of its options.
enum class Option {
	kTaken,    // understood (with any value it needed)
	kUnknown,  // not an option of this tool
	kRefused,  // understood but wrong; the handler has said why
};

// Handles the option argv[*next - 1]; one that takes a value reads it at
// *next and moves *next past it.
using OptionHandler = std::function<Option(const char* option, int argc, char** argv, int* next)>;

// A handler for one option that takes no value and sets *flag.
OptionHandler Flag(const char* option, bool* flag);

// True for "--help" and "-h".
bool IsHelp(const char* argument);

// Prints "TOOL: " and the message (when there is one) on standard error, then
// the usage; returns kWrongUse.
int WrongUse(const Tool& tool, const char* format = nullptr, ...)
	__attribute__((format(printf, 2, 3)));

// Reads the options that come before the operands, up to the first argument
// that does not start with '-' (a lone "-" is an operand) or past "--".
// "--help" and "-h" print the usage on standard output; an option the handler
// (which may be empty) does not know is wrong use, as are fewer than
// `operands` operands. Returns -1 with *first at the first operand, or the
// status the tool is to exit with.
int ReadOptions(const Tool& tool, int argc, char** argv, int operands,
	const OptionHandler& handle, int* first);

// The type of an index named by its word (string, int32, uint32, int64,
// uint64, float, double, time); false for another word.
bool IndexTypeOfWord(const char* word, type_code* type);
// The word of an index type, "unknown" for a type no index has.
const char* IndexTypeWord(type_code type);

// A name or path as one line of output: a backslash and bytes below 0x20
// (a line break among them) or 0x7f written as \\, \n, \t or \xHH.
std::string Printable(const std::string& text);

// Prints "TOOL: PATH: STATUS", or "TOOL: PATH: ATTRIBUTE: STATUS" when an
// attribute is given, on standard error.
void ReportFailure(const Tool& tool, const char* path, const char* attribute, status_t status);

// Opens each path as a node and hands it to `use`; a node that does not open
// or a failure from `use` is reported with the attribute (may be null).
// Returns kFailed when any path failed, else kDone.
int ForEachNode(const Tool& tool, char** paths, char** end, const char* attribute,
	const std::function<status_t(BNode& node, const char* path)>& use);

} // namespace tool_support
