/*
 * Collects people from vCard lines, one card at a time. ReadFile loads the bytes and hands them to
 * Read, which fills one person between BEGIN and END and keeps the first usable name and address,
 * each cleaned by Value.
 */
#include "VCardReader.h"

#include "BFile.h"
#include "ContentLineReader.h"
#include "IcalText.h"
#include "PlainImport.h"

namespace {

const size_t kMaxField = 255;

std::string Value(const ContentLine& line)
{
	std::string value = line.value;
	if (line.ParamIs("ENCODING", "QUOTED-PRINTABLE"))
		PlainImport::IsoToUtf(&value);
	else
		value = IcalText::Unescape(value);
	// Angle brackets would break the "Name <email>" form that Attendee builds, and line ends would
	// split it.
	for (char& c : value) {
		if (c == '\n' || c == '\r' || c == '<' || c == '>')
			c = ' ';
	}
	if (value.size() > kMaxField)
		value.resize(kMaxField);
	return value;
}

} // namespace

std::string VCardPerson::Attendee() const
{
	if (name.empty())
		return email;
	return name + " <" + email + ">";
}

std::vector<VCardPerson> VCardReader::Read(std::string_view text)
{
	std::vector<VCardPerson> people;
	ContentLineReader reader(text);
	ContentLine line;
	VCardPerson person;
	bool inCard = false;
	while (reader.Next(&line)) {
		// Names may carry a group: "item1.EMAIL".
		std::string name = line.name;
		// Only what follows the last dot counts, so "item1.EMAIL" is read as "EMAIL".
		size_t dot = name.rfind('.');
		if (dot != std::string::npos)
			name.erase(0, dot + 1);
		if (name == "BEGIN" && line.value == "VCARD") {
			person = VCardPerson();
			inCard = true;
		} else if (name == "END" && line.value == "VCARD") {
			// A card without a usable address is dropped, even when it has a name.
			if (inCard && !person.email.empty())
				people.push_back(person);
			inCard = false;
		} else if (inCard && name == "FN" && person.name.empty())
			person.name = Value(line);
		else if (inCard && name == "EMAIL" && person.email.empty()) {
			std::string email = Value(line);
			if (email.compare(0, 7, "mailto:") == 0)
				email.erase(0, 7);
			// A refused address leaves the field empty, so a later EMAIL line of the card can
			// still fill it.
			if (email.find('@') != std::string::npos && email.find(' ') == std::string::npos)
				person.email = email;
		}
	}
	return people;
}

std::vector<VCardPerson> VCardReader::ReadFile(const char* path)
{
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return {};
	std::string text(1024 * 1024, '\0');
	ssize_t read = file.ReadAt(0, text.data(), text.size());
	if (read <= 0)
		return {};
	text.resize(size_t(read));
	return Read(text);
}
