/*
 * Joins paths into one string with a newline between them and splits such a string again, escaping
 * just '%' and newline inside a path.
 */
#include "LaunchRefs.h"

std::string encode_launch_refs(const std::vector<std::string>& paths)
{
	std::string result;
	for (size_t i = 0; i < paths.size(); i++) {
		if (i > 0)
			result += '\n';
		for (char c : paths[i]) {
			// '%' is escaped too, so a path that really contains "%0A" travels as "%250A" and does
			// not come back as a newline.
			if (c == '%')
				result += "%25";
			else if (c == '\n')
				result += "%0A";
			else
				result += c;
		}
	}
	return result;
}

std::vector<std::string> decode_launch_refs(const char* value)
{
	std::vector<std::string> result;
	if (!value)
		return result;
	std::string current;
	auto flush = [&]() {
		if (!current.empty() && current[0] == '/')
			result.push_back(current);
		current.clear();
	};
	for (const char* p = value; *p; p++) {
		if (*p == '\n') {
			flush();
		} else if (p[0] == '%' && p[1] == '2' && p[2] == '5') {
			current += '%';
			p += 2;
		} else if (p[0] == '%' && p[1] == '0' && (p[2] == 'A' || p[2] == 'a')) {
			current += '\n';
			p += 2;
		} else {
			current += *p;
		}
	}
	// The last path has no newline after it.
	flush();
	return result;
}
