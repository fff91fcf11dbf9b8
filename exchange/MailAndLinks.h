// Mail to an event's attendees, web links of its description, and people
// and bookmarks dropped on the form.
#pragma once

#include <string>

class BMessage;

// The application signature of the second mail client, which takes a
// mailto text as its one argument.
#define SECOND_MAIL_CLIENT_SIGNATURE "application/x-vnd.agendo-mailto-client"
// The draft file's name in the temporary folder.
#define MAIL_DRAFT_NAME "EventDraft"

// Prepares a mail to the addresses of the attendee block of 'text'.
void OpenMailing(const char* text, const char* subject, bool verbose);
// Opens the first web link of 'text' in the browser.
void OpenThisUrl(const char* text, bool verbose);

class DroppedItems {
public:
	// The description with what the drop's "refs" add: the mail address of
	// each person file (or of each card of a vCard file) in the attendee
	// block, the link of each bookmark above it.
	static std::string Apply(const std::string& description, const BMessage* drop);
	// The executable of a desktop helper ("xdg-open") found in PATH; empty
	// when there is none.
	static std::string FindInPath(const char* program);
};
