/*
 * Keeps mail addresses inside a description as plain text, with the block running from its marker
 * to the end of the text. Because of that, WithAddress can append at the very end, and Addresses
 * reads everything after the marker.
 */
#include "AttendeeBlock.h"

std::vector<std::string> AttendeeBlock::Addresses(const std::string& text)
{
	std::vector<std::string> addresses;
	size_t p = text.find("ATTENDEE;");
	if (p == std::string::npos || p < 1)
		return addresses;
	// Skips the nine characters of the marker and its line feed: with the marker at 3 the first
	// address starts at 13.
	size_t from = p + 10;
	while (from < text.size()) {
		size_t feed = text.find('\n', from);
		if (feed == std::string::npos)
			break;
		std::string address = text.substr(from, feed - from);
		if (!address.empty() && address.back() == '\r')
			address.pop_back();
		if (!address.empty())
			addresses.push_back(address);
		from = feed + 1;
	}
	return addresses;
}

std::string AttendeeBlock::WithAddress(const std::string& text, const std::string& address)
{
	// The line feed in front of a new marker puts it at offset 1 even in an empty text; a marker
	// at offset 0 is not recognised here or in Addresses.
	std::string result = text;
	size_t block = result.find("ATTENDEE;\n");
	if (block == std::string::npos || block < 1)
		result += "\nATTENDEE;\n";
	else if (!result.empty() && result.back() != '\n')
		result += "\n";
	result += address + "\n";
	return result;
}

std::string AttendeeBlock::WithLink(const std::string& text, const std::string& link)
{
	std::string result = text;
	size_t block = result.find("ATTENDEE;\n");
	if (block != std::string::npos && block >= 1)
		result.insert(block - 1, link + "\n");
	else
		result += link + "\n";
	return result;
}
