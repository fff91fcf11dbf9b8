// The attribute tools, run as child processes on files of the test root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "TestEnvironment.h"

// Runs command-line programs with chosen arguments and compares exit status, standard output and
// standard error with what each case expects. Tool() starts a program and gathers its results,
// while MakeFile() and Stored() set up a file and read an attribute back in this process, so a
// tool's work is checked by a second route. Each test builds its file first and then runs the
// tools one after another, since later steps rely on what earlier ones left in the file's
// attributes. The environment is handed on to every child unchanged.
extern char** environ;

namespace {

// Here exit is -1 when the program could not be started or did not end by a normal exit, so it
// cannot be confused with a real status of 0 to 255.
struct ToolRun {
	int exit;
	std::string out;
	std::string err;
};

// The arguments are taken by value because argv needs writable char pointers, and these point
// straight into the strings, which must outlive the spawn. The counter gives each call in this
// process its own pair of output files.
ToolRun Tool(const std::string& name, std::vector<std::string> args)
{
	static int counter = 0;
	std::string base = testenv::Root() + "/tool-output-" + std::to_string(counter++);
	std::string program = testenv::BinDir() + "/" + name;
	std::vector<char*> argv;
	argv.push_back(program.data());
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// addopen copies the path, so the temporary string may die with the statement. Output goes to
	// files rather than pipes, so a child writing 70000 bytes cannot block on a full pipe while
	// the parent waits.
	posix_spawn_file_actions_addopen(&actions, 1, (base + ".out").c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&actions, 2, (base + ".err").c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0600);
	pid_t child;
	int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// posix_spawn returns the error number itself. On failure child holds no process id, so the
	// function must return before waitpid.
	if (spawned != 0)
		return {-1, "", "cannot start " + program};
	int status = 0;
	// The files are read only after the child has ended, when its output is complete.
	waitpid(child, &status, 0);
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testenv::ReadFile(base + ".out"),
		testenv::ReadFile(base + ".err")};
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions returning
// void.
std::string MakeFile(const std::string& name)
{
	std::string path = testenv::Root() + "/tools/" + name;
	EXPECT_TRUE(testenv::WriteFile(path, ""));
	return path;
}

// Asks for the size first and makes the buffer to fit. The caller can check type and size in info
// afterwards, unless the result is "<missing>".
std::string Stored(const std::string& path, const char* name, attr_info* info)
{
	BNode node(path.c_str());
	if (node.GetAttrInfo(name, info) != B_OK)
		return "<missing>";
	std::string bytes(size_t(info->size), '\0');
	node.ReadAttr(name, info->type, 0, bytes.data(), bytes.size());
	return bytes;
}

// Gives the value's memory in host byte order, so int32 -42 becomes d6 ff ff ff on a little-endian
// machine.
template <typename T>
std::string Bytes(T value)
{
	return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

} // namespace

TEST(AttrTools, EveryTypeRoundTripsThroughTheTools)
{
	float rect[4] = {1, 2, 30.5f, 40};
	struct Case {
		const char* label;
		const char* word;
		const char* value;
		type_code type;
		std::string bytes;
		// Differs from value where the tool normalises its input: "0" for a bool prints as
		// "false", and a written date prints as seconds.
		const char* printed;
	};
	// String types are stored with their NUL, so an empty string is one byte. The value -42 begins
	// with a dash but follows the name, so it must not be taken for an option. The date row
	// expects 12:30 in UTC: 19783 days * 86400 + 45000 = 1709296200. The raw bytes need an
	// explicit length because the first one is zero.
	const Case cases[] = {
		{"string", "string", "Hello world", B_STRING_TYPE, std::string("Hello world") + '\0',
			"Hello world"},
		{"empty_string", "string", "", B_STRING_TYPE, std::string(1, '\0'), ""},
		{"int32", "int32", "-42", B_INT32_TYPE, Bytes(int32(-42)), "-42"},
		{"bool", "bool", "true", B_BOOL_TYPE, std::string(1, '\1'), "true"},
		{"bool_false", "bool", "0", B_BOOL_TYPE, std::string(1, '\0'), "false"},
		{"time", "time", "1700000000", B_TIME_TYPE, Bytes(int32(1700000000)), "1700000000"},
		{"time_text", "time", "2024-03-01 12:30", B_TIME_TYPE, Bytes(int32(1709296200)),
			"1709296200"},
		{"rect", "rect", "1 2 30.5 40", B_RECT_TYPE,
			std::string(reinterpret_cast<const char*>(rect), 16), "1 2 30.5 40"},
		{"raw", "raw", "00ff10", B_RAW_TYPE, std::string("\x00\xff\x10", 3), "00ff10"},
		{"mime", "mime", "text/x-Agendo", B_MIME_STRING_TYPE, std::string("text/x-Agendo") + '\0',
			"text/x-Agendo"},
	};
	std::string path = MakeFile("typed");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		std::string name = std::string("t:") + c.label;
		ToolRun added = Tool("addattr", {"-t", c.word, name, c.value, path});
		ASSERT_EQ(added.exit, 0) << added.err;
		attr_info info;
		// Stored() fills info, so this has to come before the type check.
		EXPECT_EQ(Stored(path, name.c_str(), &info), c.bytes);
		EXPECT_EQ(info.type, c.type);
		ToolRun printed = Tool("catattr", {name, path});
		EXPECT_EQ(printed.exit, 0) << printed.err;
		EXPECT_EQ(printed.out, std::string(c.printed) + "\n");
		// With -r the bytes come out exactly as stored, NUL included and with no newline added.
		ToolRun raw = Tool("catattr", {"-r", name, path});
		EXPECT_EQ(raw.out, c.bytes);
	}
	ToolRun listed = Tool("listattr", {path});
	ASSERT_EQ(listed.exit, 0) << listed.err;
	// A listing line is type code, size and name. The sizes count the NUL: "text/x-Agendo" has 13
	// characters and is listed as 14.
	EXPECT_NE(listed.out.find("LONG 4 t:int32\n"), std::string::npos) << listed.out;
	EXPECT_NE(listed.out.find("RECT 16 t:rect\n"), std::string::npos) << listed.out;
	EXPECT_NE(listed.out.find("MIMS 14 t:mime\n"), std::string::npos) << listed.out;
	EXPECT_NE(listed.out.find("CSTR 12 t:string\n"), std::string::npos) << listed.out;
}

TEST(AttrTools, ValuesWrittenThroughTheLayerPrintByType)
{
	std::string path = MakeFile("layer");
	BNode node(path.c_str());
	int32 seconds = 86400;
	node.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &seconds, 4);
	BString summary("Lunch");
	node.WriteAttrString("EVENT:Summary", &summary);
	// Linux limits one extended attribute to 65536 bytes, so this value cannot be held in one and
	// the tools must still give it back whole.
	std::string big(70000, 'q');
	node.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size());
	EXPECT_EQ(Tool("catattr", {"EVENT:tStart", path}).out, "86400\n");
	EXPECT_EQ(Tool("catattr", {"EVENT:Summary", path}).out, "Lunch\n");
	EXPECT_EQ(Tool("catattr", {"-r", "big", path}).out, big);
	ToolRun listed = Tool("listattr", {path});
	EXPECT_NE(listed.out.find("RAWT 70000 big\n"), std::string::npos) << listed.out;
	std::string other = MakeFile("layer-other");
	// With two files each line is prefixed by its path. The file lacking the attribute makes the
	// exit status 1 but does not suppress the other's output.
	ToolRun both = Tool("catattr", {"EVENT:Summary", path, other});
	EXPECT_EQ(both.exit, 1);
	EXPECT_EQ(both.out, path + ": Lunch\n");
	EXPECT_NE(both.err.find(other), std::string::npos);
}

TEST(AttrTools, RemovalAndErrors)
{
	std::string path = MakeFile("errors");
	ASSERT_EQ(Tool("addattr", {"note", "text", path}).exit, 0);
	ToolRun removed = Tool("rmattr", {"note", path});
	EXPECT_EQ(removed.exit, 0) << removed.err;
	attr_info info;
	EXPECT_EQ(Stored(path, "note", &info), "<missing>");

	struct Case {
		const char* label;
		const char* tool;
		std::vector<std::string> args;
		int exit;
		const char* errorText;
	};
	std::string missingFile = testenv::Root() + "/tools/none";
	// Status 1 is for a file or attribute that is not there, 2 for arguments that are wrong in
	// themselves. The first two rows need "note" to have been removed above. 4294967296 is 2^32,
	// too big for 32 bits, and "abc" has valid hex digits but an odd number of them.
	const Case cases[] = {
		{"rm_missing_attr", "rmattr", {"note", path}, 1, "note"},
		{"cat_missing_attr", "catattr", {"note", path}, 1, "Entry not found"},
		{"cat_missing_file", "catattr", {"note", missingFile}, 1, "none"},
		{"list_missing_file", "listattr", {missingFile}, 1, "none"},
		{"add_missing_file", "addattr", {"a", "b", missingFile}, 1, "none"},
		{"add_bad_int", "addattr", {"-t", "int32", "n", "twelve", path}, 2, "twelve"},
		{"add_big_int", "addattr", {"-t", "int32", "n", "4294967296", path}, 2, "32-bit"},
		{"add_bad_rect", "addattr", {"-t", "rect", "r", "1 2 3", path}, 2, "four"},
		{"add_bad_raw", "addattr", {"-t", "raw", "r", "abc", path}, 2, "hex"},
		{"add_bad_bool", "addattr", {"-t", "bool", "b", "maybe", path}, 2, "truth"},
		{"add_bad_type", "addattr", {"-t", "colour", "c", "1", path}, 2, "colour"},
		{"add_too_few", "addattr", {"name", "value"}, 2, "usage"},
		{"cat_too_few", "catattr", {"name"}, 2, "usage"},
		{"rm_too_few", "rmattr", {"name"}, 2, "usage"},
		{"list_none", "listattr", {}, 2, "usage"},
		{"mimeset_none", "mimeset", {}, 2, "usage"},
		{"unknown_option", "listattr", {"-z", path}, 2, "-z"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		ToolRun run = Tool(c.tool, c.args);
		EXPECT_EQ(run.exit, c.exit);
		EXPECT_NE(run.err.find(c.errorText), std::string::npos) << run.err;
	}
	for (const char* tool : {"addattr", "catattr", "listattr", "rmattr", "mimeset"}) {
		ToolRun help = Tool(tool, {"--help"});
		EXPECT_EQ(help.exit, 0) << tool;
		// Position 0 means the help goes to standard output and starts with the usage line.
		EXPECT_EQ(help.out.find("usage: "), 0u) << tool;
	}
}

TEST(AttrTools, MimesetTypesFilesByExtension)
{
	BMessage extensions;
	extensions.AddString("extensions", "ics");
	// The tool runs in another process, so the extension must be registered before it starts.
	ASSERT_EQ(BMimeType("text/calendar").SetFileExtensions(&extensions), B_OK);
	std::string folder = testenv::Root() + "/tools/mimeset";
	std::string untyped = folder + "/party.ics";
	std::string typed = folder + "/sub/typed.ics";
	std::string unknown = folder + "/notes.xyz";
	for (const std::string& file : {untyped, typed, unknown})
		ASSERT_TRUE(testenv::WriteFile(file, ""));
	BNode typedNode(typed.c_str());
	// This type contradicts the .ics extension on purpose, so keeping it and replacing it give
	// different results.
	BNodeInfo(&typedNode).SetType("text/plain");

	ToolRun run = Tool("mimeset", {folder});
	ASSERT_EQ(run.exit, 0) << run.err;
	char type[B_MIME_TYPE_LENGTH];
	BNode node(untyped.c_str());
	ASSERT_EQ(BNodeInfo(&node).GetType(type), B_OK);
	EXPECT_STREQ(type, "text/calendar");
	ASSERT_EQ(BNodeInfo(&typedNode).GetType(type), B_OK);
	EXPECT_STREQ(type, "text/plain");
	BNode unknownNode(unknown.c_str());
	EXPECT_EQ(BNodeInfo(&unknownNode).GetType(type), B_ENTRY_NOT_FOUND);

	// With -f the existing type is replaced by the one the extension gives.
	ASSERT_EQ(Tool("mimeset", {"-f", typed}).exit, 0);
	ASSERT_EQ(BNodeInfo(&typedNode).GetType(type), B_OK);
	EXPECT_STREQ(type, "text/calendar");
	EXPECT_EQ(Tool("mimeset", {folder + "/gone.ics"}).exit, 1);
}

// A forged store reference (as a copied file may bring) is reported, never
// trusted for its size: catattr fails with a message, listattr marks it and
// lists the rest.
TEST(AttrTools, ForgedStoreReferencesAreReportedNotTrusted)
{
	std::string path = MakeFile("forged");
	ASSERT_EQ(Tool("addattr", {"plain", "fine", path}).exit, 0);
	struct Case {
		const char* name;
		uint64 size;
	};
	// The sizes are 2^40, 2^64 - 1 and 2^31. The second is -1 when read as signed 64-bit, the
	// third is one more than a signed 32-bit number can hold.
	const Case cases[] = {{"tebi", uint64(1) << 40}, {"ones", ~uint64(0)}, {"twogig", uint64(2) << 30}};
	for (const Case& c : cases) {
		// The explicit length of 8 keeps the marker's leading NUL, at which a plain C string would
		// end.
		std::string raw = std::string("CSTR") + std::string("\0AGSTOR\1", 8);
		// Writes the size with its highest byte first: 2^40 becomes 00 00 01 00 00 00 00 00.
		for (int shift = 56; shift >= 0; shift -= 8)
			raw.push_back(char(c.size >> shift));
		raw += std::string(32, '\x42');
		// Set directly, because a write through BNode would store these bytes as an ordinary
		// value.
		ASSERT_EQ(setxattr(path.c_str(), (std::string("user.") + c.name).c_str(), raw.data(),
					  raw.size(), 0),
			0);
		ToolRun cat = Tool("catattr", {c.name, path});
		EXPECT_EQ(cat.exit, 1) << c.name;
		EXPECT_NE(cat.err.find(c.name), std::string::npos) << cat.err;
		EXPECT_EQ(cat.out, "") << c.name;
	}
	ToolRun list = Tool("listattr", {path});
	EXPECT_EQ(list.exit, 1);
	EXPECT_NE(list.out.find("CSTR damaged tebi\n"), std::string::npos) << list.out;
	EXPECT_NE(list.out.find("CSTR damaged ones\n"), std::string::npos) << list.out;
	EXPECT_NE(list.out.find(" plain\n"), std::string::npos) << list.out;
	// None of the names contains a dash, so one in the output would mean a size printed as a
	// negative number.
	EXPECT_EQ(list.out.find('-'), std::string::npos) << list.out;
}
