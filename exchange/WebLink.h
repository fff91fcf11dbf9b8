// Web links in a description: "http:" or "https:", in any case.
#pragma once

#include <string>

class WebLink {
public:
	enum Result {
		kFound = 0,
		kTooShort,	// the text has fewer than 5 characters
		kNoLink
	};

	// Whether the text holds a link (lower case, as the form's flag tests).
	static bool HasLink(const std::string& text);
	// The first link of the text: from "http:" or "https:" (any case) up to
	// the first line end or blank beyond its 7th character.
	static Result Find(const std::string& text, std::string* link);
};
