// The attendee block of a description: a line "ATTENDEE;" followed by one
// mail address per line, each ending in a line feed.
#pragma once

#include <string>
#include <vector>

class AttendeeBlock {
public:
	// The addresses of the block, in order: from the line after the first
	// "ATTENDEE;" (found at offset 1 or later) up to the last line feed.
	static std::vector<std::string> Addresses(const std::string& text);
	// The text with an address added to its block (the block is started
	// when the text has none).
	static std::string WithAddress(const std::string& text, const std::string& address);
	// The text with a link line put above the block, or at the end.
	static std::string WithLink(const std::string& text, const std::string& link);
};
