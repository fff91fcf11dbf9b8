/*
 * Undoes the two layers of an Exec line in their fixed order. Value finds the key and removes the
 * string escapes, and its result goes to SplitExec, which removes the quoting. A backslash in a
 * path is thus doubled twice in the file: four become two in Value and one in SplitExec.
 */
#include "DesktopEntryParser.h"

#include <cstring>
#include <sstream>

namespace desktopentry {

static std::string Unescape(const std::string& raw)
{
	std::string out;
	for (size_t i = 0; i < raw.size(); i++) {
		if (raw[i] != '\\' || i + 1 == raw.size()) {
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
			// An unknown escape keeps its backslash, so that \" and \$ reach SplitExec intact.
			default: out += '\\'; out += next;
		}
	}
	return out;
}

bool Value(const std::string& file, const std::string& key, std::string* value)
{
	std::istringstream lines(file);
	std::string line;
	bool inGroup = false;
	while (std::getline(lines, line)) {
		if (!line.empty() && line[0] == '[') {
			// Another group's header ends the search area, so its keys are not taken for the
			// entry's own.
			inGroup = line == "[Desktop Entry]";
			continue;
		}
		if (!inGroup || line.compare(0, key.size() + 1, key + "=") != 0)
			continue;
		*value = Unescape(line.substr(key.size() + 1));
		return true;
	}
	return false;
}

bool SplitExec(const std::string& exec, std::vector<std::string>* arguments)
{
	arguments->clear();
	std::string current;
	bool inArgument = false;
	bool quoted = false;
	for (size_t i = 0; i < exec.size(); i++) {
		char c = exec[i];
		// Tested before the quotes, so %% means a percent sign inside them too.
		if (c == '%') {
			if (i + 1 < exec.size() && exec[i + 1] == '%') {
				current += '%';
				inArgument = true;
				i++;
				continue;
			}
			return false; // field codes are not expected here
		}
		if (quoted) {
			if (c == '\\') {
				if (i + 1 == exec.size() || !strchr("\"`$\\", exec[i + 1]))
					return false;
				current += exec[++i];
			} else if (c == '"') {
				quoted = false;
			} else {
				current += c;
			}
			continue;
		}
		if (c == ' ') {
			if (inArgument)
				arguments->push_back(current);
			current.clear();
			inArgument = false;
			continue;
		}
		if (c == '"') {
			quoted = true;
			// Set at the opening quote, so that "" counts as an empty argument.
			inArgument = true;
			continue;
		}
		if (strchr("\t\n'\\><~|&;$*?#()`", c))
			return false;
		current += c;
		inArgument = true;
	}
	if (quoted)
		return false;
	if (inArgument)
		arguments->push_back(current);
	return true;
}

} // namespace desktopentry
