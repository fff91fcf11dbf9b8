// The people of a vCard file (.vcf, as address books export them): the
// formatted name (FN) and the first mail address (EMAIL) of each card.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VCardPerson {
	std::string name;
	std::string email;
	// "Name <email>", or the address alone without a name.
	std::string Attendee() const;
};

class VCardReader {
public:
	static std::vector<VCardPerson> Read(std::string_view text);
	// Reads at most 1 MiB of a file.
	static std::vector<VCardPerson> ReadFile(const char* path);
};
