// Pieces of the event form tests: fixture event files, a window that holds a
// form and hands it the commands as the editor's window does, the attribute
// tools' view of a file, recorded alerts, and files the system refuses to
// change.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BPoint.h"
#include "BWindow.h"
#include "SupportDefs.h"

class BMenuField;
class BView;
class TEventView;
struct entry_ref;

namespace form_test {

// One fixture event: the attributes it carries (unset ones are not written).
struct EventSample {
	std::string name;
	std::optional<std::string> summary;
	std::optional<std::string> description;
	std::optional<std::string> location;
	std::optional<std::string> categorie;
	std::optional<std::string> group;
	std::optional<std::string> alarm;
	std::optional<std::string> extd = std::string("-u-m--");
	std::optional<std::string> rule;
	std::optional<std::string> warn;
	std::optional<int64> start;
	std::optional<int64> end;
	std::optional<int64> next;
	std::string folder;	// empty: $HOME/events
};

// Writes the event file (typed "text/x-Agendo"); returns its path.
std::string WriteEvent(const EventSample& event);
// Removes the events folder of the test home and folders made by the tests.
void ResetEvents();
entry_ref RefOf(const std::string& path);

// An attribute as the attribute tools show it.
struct ToolAttr {
	std::string type;
	int64 size = 0;
	std::string bytes;
};
// Every attribute of the file by name, read with listattr and catattr -r.
std::map<std::string, ToolAttr> ReadWithTools(const std::string& path);

// The window of a form: it holds one form named "EventView" that fills it and
// passes the commands on as the editor's window does (Save, Revert, the
// Group and Categorie items, the rule toggle ...).
class FormWindow : public BWindow {
public:
	// A new event without a path.
	explicit FormWindow(const std::string& path = std::string(), BRect frame = BRect(136, 70, 706, 346));
	void MessageReceived(BMessage* message) override;
	TEventView* Form() const { return fForm; }

private:
	TEventView* fForm;
};

// Makes and shows a form window and lets it settle (locked when returned:
// no).
FormWindow* OpenForm(const std::string& path = std::string());
void CloseForm(FormWindow* window);

// The centre of a view in its window's coordinates.
BPoint CenterOf(BView* view);
// A point inside a view, given in the view's own coordinates, in the
// window's coordinates.
BPoint PointIn(BView* view, BPoint where);

// Picks item index of a pop-up menu field with a real click.
void PickFromMenuField(BWindow* window, BMenuField* field, int32 index);

// The alerts shown since the last call: title, text and first button.
struct Alert {
	std::string title;
	std::string text;
	std::string button;
};
void RecordAlerts();
std::vector<Alert> TakeAlerts();

// What a form case starts from: the application, the language, no events,
// the alerts recorded, date order 0.
void PrepareFormCase(const char* language);
// Closes the case's form window (when there is one) and clears it, and stops
// recording alerts.
void EndFormCase(FormWindow*& window);

// A local time in the zone of the test.
int64 At(int year, int month, int day, int hour, int minute = 0);
// Tuesday, 10 March 2026, 10:00, in the zone of the test.
int64 Now();

// A file or folder that not even root may change (the immutable flag),
// cleared again by the guard; Active() is false where the flag is not
// available.
class Unchangeable {
public:
	explicit Unchangeable(const std::string& path);
	~Unchangeable();
	bool Active() const { return fActive; }

private:
	std::string fPath;
	bool fActive;
	bool fImmutable;
	uint32 fMode;
};

// Runs a program with its arguments (no shell); its standard output.
std::string RunProgram(const std::vector<std::string>& arguments, int* exitCode = nullptr);

} // namespace form_test
