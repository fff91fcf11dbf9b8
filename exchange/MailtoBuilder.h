// "mailto:" texts as RFC 6068 writes them: addresses and header values
// percent-encoded, so that "&", "?", "#", "%" and blanks survive.
#pragma once

#include <string>
#include <vector>

class MailtoBuilder {
public:
	// Longest text handed to a mail client.
	static constexpr size_t kMaxLength = 1023;

	// "mailto:" to "?subject=" subject ["&cc=" the cc addresses]. Addresses
	// may be "Name <address>"; only the address is used. Cc addresses are
	// left out from the end, then the subject shortened, until the text fits
	// kMaxLength.
	static std::string Compose(const std::string& to, const std::string& subject,
		const std::vector<std::string>& cc);
	// Percent-encodes every byte outside the unreserved characters (and "@"
	// when address is true).
	static std::string Encode(const std::string& text, bool address);
	// The address of "Name <address>", or the text itself.
	static std::string AddressPart(const std::string& text);
};
