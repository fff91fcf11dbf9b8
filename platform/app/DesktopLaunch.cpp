/*
 * Starts a program from the name of its desktop entry. The entry is searched for in the XDG data
 * folders, its keys are read, the Exec value is split into words, and the first word is looked up
 * on PATH before the program is spawned. Escapes are undone in two stages that depend on each
 * other: reading a key removes the general ones and leaves the rest for the splitting of the Exec
 * value.
 */
#include "DesktopLaunch.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "BRoster.h"
#include "Diagnostics.h"

namespace {

// Folders often carry the execute permission as well, so the test for a regular file is needed.
// stat follows symbolic links, so a link to a program counts.
bool IsExecutable(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An unset and an empty variable both give the fallback. "/a::b:/c" yields /a and /c.
std::vector<std::string> SplitFolders(const char* value, const char* fallback)
{
	std::string text = value != nullptr && value[0] != '\0' ? value : fallback;
	std::vector<std::string> folders;
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find(':', start);
		if (end == std::string::npos)
			end = text.size();
		std::string folder = text.substr(start, end - start);
		// Relative folders are ignored, as the XDG rules say.
		if (!folder.empty() && folder[0] == '/')
			folders.push_back(folder);
		// After the last folder this is one past the size, which ends the loop.
		start = end + 1;
	}
	return folders;
}

// The value of a key of the "[Desktop Entry]" group, with the general
// escapes (\s \n \t \r \\) undone; false when the key is missing.
bool ReadKey(const std::string& path, const char* key, std::string* value)
{
	std::ifstream file(path);
	if (!file)
		return false;
	std::string line;
	bool inGroup = false;
	const size_t keyLength = strlen(key);
	while (std::getline(file, line)) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (!line.empty() && line[0] == '[') {
			inGroup = line == "[Desktop Entry]";
			continue;
		}
		// This compares only the beginning of the line. The '=' required after optional spaces
		// then rules out longer keys, so "Name" does not match "Name[de]=". The first match in the
		// group wins.
		if (!inGroup || line.compare(0, keyLength, key) != 0)
			continue;
		size_t at = keyLength;
		while (at < line.size() && line[at] == ' ')
			at++;
		if (at >= line.size() || line[at] != '=')
			continue;
		at++;
		while (at < line.size() && line[at] == ' ')
			at++;
		std::string raw = line.substr(at);
		std::string out;
		for (size_t i = 0; i < raw.size(); i++) {
			// A backslash at the very end has nothing to escape and is kept as it is.
			if (raw[i] != '\\' || i + 1 >= raw.size()) {
				out += raw[i];
				continue;
			}
			char next = raw[++i];
			switch (next) {
				case 's': out += ' '; break;
				case 'n': out += '\n'; break;
				case 't': out += '\t'; break;
				case 'r': out += '\r'; break;
				case '\\': out += '\\'; break;
				default:
					// Left for the Exec quoting (\" \$ \`).
					out += '\\';
					out += next;
					break;
			}
		}
		*value = out;
		return true;
	}
	return false;
}

} // namespace

std::string find_program_on_path(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return std::string();
	// A name with a slash is taken as a path, and PATH is not searched.
	if (strchr(name, '/') != nullptr)
		return IsExecutable(name) ? std::string(name) : std::string();
	for (const std::string& folder : SplitFolders(getenv("PATH"), "/usr/local/bin:/usr/bin:/bin")) {
		std::string path = folder + "/" + name;
		if (IsExecutable(path))
			return path;
	}
	return std::string();
}

// Splits at spaces and tabs, treating double-quoted words separately. The content of arguments
// counts only on B_OK, since an error can leave the words found so far in it. On B_OK there is at
// least one word, which launch_desktop_entry relies on when it takes arguments[0].
status_t desktop_exec_arguments(const char* execValue, std::vector<std::string>* arguments)
{
	if (execValue == nullptr || arguments == nullptr)
		return B_BAD_VALUE;
	arguments->clear();
	const std::string text(execValue);
	size_t i = 0;
	while (i < text.size()) {
		while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
			i++;
		if (i >= text.size())
			break;
		std::string word;
		bool quoted = false;
		bool fieldCodeOnly = false;
		if (text[i] == '"') {
			quoted = true;
			i++;
			bool closed = false;
			while (i < text.size()) {
				char c = text[i++];
				if (c == '"') {
					closed = true;
					break;
				}
				// Only these four characters can be escaped inside quotes; before any other one
				// the backslash is an ordinary character.
				if (c == '\\' && i < text.size() && strchr("\"`$\\", text[i]) != nullptr)
					c = text[i++];
				word += c;
			}
			if (!closed)
				return B_BAD_VALUE;
			// A closing quote has to end the word, so "a"b is an error and not joined into ab.
			if (i < text.size() && text[i] != ' ' && text[i] != '\t')
				return B_BAD_VALUE;
		} else {
			while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
				char c = text[i++];
				if (c == '"')
					return B_BAD_VALUE;
				if (c == '%') {
					if (i >= text.size())
						return B_BAD_VALUE;
					char code = text[i++];
					if (code == '%') {
						word += '%';
						continue;
					}
					if (strchr("fFuUdDnNickvm", code) == nullptr)
						return B_BAD_VALUE;
					// A field code stands alone as its own word.
					if (!word.empty() || (i < text.size() && text[i] != ' ' && text[i] != '\t'))
						return B_BAD_VALUE;
					// No file or URL is passed on, so the code is dropped together with its word:
					// "foo --bar %U" gives foo and --bar.
					fieldCodeOnly = true;
					continue;
				}
				word += c;
			}
		}
		// An empty quoted word is kept as an empty argument.
		if (!fieldCodeOnly || quoted)
			arguments->push_back(word);
	}
	return arguments->empty() ? B_BAD_VALUE : B_OK;
}

std::string find_desktop_entry(const char* entryName)
{
	// Without slashes and dot names, the name cannot lead out of the applications folders.
	if (entryName == nullptr || entryName[0] == '\0' || strchr(entryName, '/') != nullptr
		|| strcmp(entryName, ".") == 0 || strcmp(entryName, "..") == 0)
		return std::string();
	std::vector<std::string> folders;
	// The user's own folder comes first, so an entry there takes precedence over a system one of
	// the same name.
	const char* dataHome = getenv("XDG_DATA_HOME");
	if (dataHome != nullptr && dataHome[0] == '/')
		folders.push_back(dataHome);
	else if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/')
		folders.push_back(std::string(home) + "/.local/share");
	for (const std::string& folder : SplitFolders(getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
		folders.push_back(folder);

	const std::string name(entryName);
	std::vector<std::string> candidates{name};
	// A dash in an entry's name may stand for a subfolder. One dash is replaced at a time:
	// a-b-c.desktop also tries a/b-c.desktop and a-b/c.desktop.
	for (size_t dash = name.find('-'); dash != std::string::npos; dash = name.find('-', dash + 1)) {
		std::string nested = name;
		nested[dash] = '/';
		candidates.push_back(nested);
	}
	// All spellings are tried in one folder before the next, so the order of the folders outweighs
	// the exact spelling.
	for (const std::string& folder : folders) {
		for (const std::string& candidate : candidates) {
			std::string path = folder + "/applications/" + candidate;
			struct stat st;
			if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
				return path;
		}
	}
	return std::string();
}

team_id launch_desktop_entry(const char* entryName)
{
	std::string path = find_desktop_entry(entryName);
	if (path.empty())
		return B_ENTRY_NOT_FOUND;
	std::string value;
	// A missing key is accepted here and below; value is looked at only when ReadKey has just set
	// it.
	if (ReadKey(path, "Type", &value) && value != "Application")
		return B_BAD_VALUE;
	// A hidden entry counts as not existing. The search has already stopped at it, so one in the
	// user's folder also masks a system entry of that name.
	if (ReadKey(path, "Hidden", &value) && value == "true")
		return B_ENTRY_NOT_FOUND;
	if (ReadKey(path, "Terminal", &value) && value == "true")
		return B_BAD_VALUE;
	std::string exec;
	std::vector<std::string> arguments;
	if (!ReadKey(path, "Exec", &exec) || desktop_exec_arguments(exec.c_str(), &arguments) != B_OK) {
		diagnostic("desktop entry %s: no usable Exec line\n", path.c_str());
		return B_BAD_VALUE;
	}
	std::string program = find_program_on_path(arguments[0].c_str());
	if (program.empty()) {
		diagnostic("desktop entry %s: %s not found\n", path.c_str(), arguments[0].c_str());
		return B_ENTRY_NOT_FOUND;
	}
	// These pointers refer to the strings in arguments, which must stay unchanged until
	// spawn_program returns. The program itself is passed separately, so the list starts with the
	// second word.
	std::vector<const char*> args;
	for (size_t i = 1; i < arguments.size(); i++)
		args.push_back(arguments[i].c_str());
	return spawn_program(program.c_str(), int(args.size()), args.data());
}
