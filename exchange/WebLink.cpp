/*
 * Finds web links by plain text search, without checking that an address is well formed.
 */
#include "WebLink.h"

#include <cctype>

namespace {

size_t FindNoCase(const std::string& text, const char* needle)
{
	std::string lower(text);
	for (char& c : lower)
		c = char(tolower((unsigned char)c));
	return lower.find(needle);
}

} // namespace

bool WebLink::HasLink(const std::string& text)
{
	return text.find("http:") != std::string::npos || text.find("https:") != std::string::npos;
}

WebLink::Result WebLink::Find(const std::string& text, std::string* link)
{
	if (text.size() < 5)
		return kTooShort;
	size_t http = FindNoCase(text, "http:");
	size_t https = FindNoCase(text, "https:");
	// npos is the largest size_t, so the smaller value is the earlier link, and it is npos only
	// when both searches failed.
	size_t p = http < https ? http : https;
	if (p == std::string::npos)
		return kNoLink;
	// Cut from the original text, so the link keeps its case.
	std::string result = text.substr(p);
	for (char stop : {'\n', '\r', ' ', '\t', '>'}) {
		size_t at = result.find(stop, 7);
		if (at != std::string::npos)
			result.resize(at);
	}
	*link = result;
	return kFound;
}
