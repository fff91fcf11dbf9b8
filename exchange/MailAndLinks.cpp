/*
 * Connects an event's description with the desktop: dropped people and bookmarks go into the text,
 * attendees go to a mail program and links to a browser. Apply passes the text through
 * AttendeeBlock once per item, and OpenMailing later reads the addresses back through the same
 * class. The opening functions ask for the preferred application of a type and start it directly
 * or through StartWith, which falls back to a helper program from PATH. Nothing is remembered
 * between calls.
 */
#include "MailAndLinks.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "AlarmScan.h"
#include "AttendeeBlock.h"
#include "BEntry.h"
#include "BFile.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BRoster.h"
#include "BString.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "FindDirectory.h"
#include "MailtoBuilder.h"
#include "VCardReader.h"
#include "WebLink.h"
#include "entry_ref.h"

namespace {

// Longest text, in bytes, taken over from a dropped item; AttrText's buffer has one byte more for
// the closing zero.
const size_t kMaxDropped = 255;

std::string PreferredApp(const char* type)
{
	char signature[B_MIME_TYPE_LENGTH] = "";
	BMimeType mime(type);
	// An empty result means there is no preferred application, which makes StartWith go for the
	// helper.
	if (mime.GetPreferredApp(signature) != B_OK)
		return std::string();
	return signature;
}

// Starts the application of a signature, or a desktop helper when the
// signature has no executable, with one argument.
status_t StartWith(const std::string& signature, const char* helper, const char* argument)
{
	if (!signature.empty()) {
		BMimeType mime(signature.c_str());
		entry_ref ref;
		// Once an executable is known, its launch result is final; the helper is not tried after a
		// failed launch.
		if (mime.GetAppHint(&ref) == B_OK) {
			const char* args[] = {argument};
			return be_roster->Launch(&ref, 1, args);
		}
	}
	std::string program = DroppedItems::FindInPath(helper);
	if (program.empty()) {
		diagnostic("MailAndLinks: no %s\n", helper);
		return B_ENTRY_NOT_FOUND;
	}
	const char* args[] = {argument};
	// A negative team is an error code. The argument is handed over as one element, so blanks in
	// it do not split it.
	team_id team = spawn_program(program.c_str(), 1, args);
	return team < 0 ? status_t(team) : B_OK;
}

std::string AttrText(const BNode& node, const char* name)
{
	char buffer[kMaxDropped + 1];
	// Zero or less covers a missing attribute, a read error and an empty one alike. The read adds
	// no terminator, hence the zero set below.
	ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, buffer, kMaxDropped);
	if (read <= 0)
		return std::string();
	buffer[read] = '\0';
	std::string text(buffer);
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
		text.pop_back();
	// The attendee block keeps one entry per line, so a line break inside the value would split it
	// in two.
	for (char& c : text) {
		if (c == '\n' || c == '\r')
			c = ' ';
	}
	return text;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
	size_t length = strlen(suffix);
	// The length test comes first because the subtraction would wrap around for a text shorter
	// than the suffix.
	return text.size() >= length
		&& strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

} // namespace

std::string DroppedItems::FindInPath(const char* program)
{
	const char* path = getenv("PATH");
	std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
	size_t pos = 0;
	// After a trailing colon pos equals the size; substr then gives an empty folder, which is
	// skipped.
	while (pos <= folders.size()) {
		size_t colon = folders.find(':', pos);
		std::string folder = folders.substr(pos, colon == std::string::npos
			? std::string::npos : colon - pos);
		// Only absolute folders count, so the result does not depend on the current directory.
		if (!folder.empty() && folder[0] == '/') {
			std::string candidate = folder + "/" + program;
			// With true the entry follows symbolic links, so a link to a program passes the file
			// test.
			BEntry entry(candidate.c_str(), true);
			if (entry.Exists() && entry.IsFile())
				return candidate;
		}
		if (colon == std::string::npos)
			break;
		pos = colon + 1;
	}
	return std::string();
}

std::string DroppedItems::Apply(const std::string& description, const BMessage* drop)
{
	std::string text = description;
	if (drop == nullptr)
		return text;
	entry_ref ref;
	for (int32 i = 0; drop->FindRef("refs", i, &ref) == B_OK; i++) {
		BNode node(&ref);
		if (node.InitCheck() != B_OK)
			continue;
		// Starts empty so that a file without a type matches none of the types below and its name
		// can still mark it as a vCard.
		char type[B_MIME_TYPE_LENGTH] = "";
		BNodeInfo info(&node);
		info.GetType(type);
		BPath path(&ref);
		std::string name = path.Path() != nullptr ? path.Path() : "";
		if (strcmp(type, "application/x-person") == 0) {
			std::string email = AttrText(node, "META:email");
			if (!email.empty())
				text = AttendeeBlock::WithAddress(text, email);
		} else if (strcmp(type, "application/x-vnd.Be-bookmark") == 0) {
			std::string url = AttrText(node, "META:url");
			if (!url.empty())
				text = AttendeeBlock::WithLink(text, url);
		} else if (strcmp(type, "text/x-vcard") == 0 || strcmp(type, "text/vcard") == 0
				|| strcmp(type, "text/directory") == 0 || EndsWithNoCase(name, ".vcf")) {
			for (const VCardPerson& person : VCardReader::ReadFile(name.c_str())) {
				std::string attendee = person.Attendee();
				// An attendee text over the limit is given up for the bare address, itself cut to
				// 255 bytes.
				if (attendee.size() > kMaxDropped)
					attendee = person.email.substr(0, kMaxDropped);
				text = AttendeeBlock::WithAddress(text, attendee);
			}
		}
	}
	return text;
}

void OpenMailing(const char* text, const char* subject, bool verbose)
{
	std::vector<std::string> addresses = AttendeeBlock::Addresses(text != nullptr ? text : "");
	// The first address becomes the recipient and the others get copies; without any, the mail
	// opens with no recipient.
	std::string to = addresses.empty() ? std::string() : addresses[0];
	std::vector<std::string> cc;
	std::string ccText;
	for (size_t i = 1; i < addresses.size(); i++) {
		cc.push_back(addresses[i]);
		if (!ccText.empty())
			ccText += " , ";
		ccText += addresses[i];
	}
	std::string title = subject != nullptr ? subject : "";

	std::string client = PreferredApp("text/x-email");
	// This client reads a draft file whose headers are attributes; the ways further down pass one
	// mailto text instead.
	if (client == "application/x-vnd.Be-MAIL") {
		BPath temp;
		if (find_directory(B_SYSTEM_TEMP_DIRECTORY, &temp) != B_OK)
			return;
		std::string draft = std::string(temp.Path()) + "/" + MAIL_DRAFT_NAME;
		BFile file(draft.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		if (file.InitCheck() != B_OK)
			return;
		file.Write("\n ", 2);
		BString value(ccText.c_str());
		file.WriteAttrString("MAIL:cc", &value);
		// A subject of fewer than three bytes is replaced by "Event".
		value = title.size() < 3 ? "Event" : title.c_str();
		file.WriteAttrString("MAIL:subject", &value);
		value = to.c_str();
		file.WriteAttrString("MAIL:to", &value);
		// value still holds the recipient, so MAIL:name gets the same text as MAIL:to.
		status_t status = file.WriteAttrString("MAIL:name", &value);
		if (status != B_OK)
			diagnostic("err.writing: %s\n", status_text(status));
		int32 one = 1;
		ssize_t written = file.WriteAttr("MAIL:draft", B_INT32_TYPE, 0, &one, sizeof(one));
		if (written != ssize_t(sizeof(one)))
			diagnostic("err.writing: %s\n", status_text(status_t(written)));
		BNodeInfo(&file).SetType("text/x-vnd.Be-MailDraft");
		// Closes the draft before another program is told to open it.
		file.Unset();
		StartWith(PreferredApp("text/x-vnd.Be-MailDraft"), "xdg-open", draft.c_str());
		return;
	}
	std::string mailto = MailtoBuilder::Compose(to, title, cc);
	if (client == SECOND_MAIL_CLIENT_SIGNATURE) {
		const char* args[] = {mailto.c_str()};
		be_roster->Launch(client.c_str(), 1, args);
	} else if (client.empty())
		StartWith(std::string(), "xdg-email", mailto.c_str());
}

void OpenThisUrl(const char* text, bool verbose)
{
	std::string source = text != nullptr ? text : "";
	std::string link;
	// A missing link is reported in any case, a too short one only when verbose is set.
	switch (WebLink::Find(source, &link)) {
		case WebLink::kTooShort:
			if (verbose)
				AnyAlert(source.c_str(), "URL to Short!");
			return;
		case WebLink::kNoLink:
			AnyAlert(source.c_str(), "no http");
			return;
		case WebLink::kFound:
			break;
	}
	if (verbose)
		AnyAlert(link.c_str(), "Doit");
	StartWith(PreferredApp("text/html"), "xdg-open", link.c_str());
}
