/*
 * Asks a question with up to three buttons and reports the index of the one chosen. The
 * constructors collect text and labels through _Init, and _Ask gets the answer from the test hook
 * or a Qt message box. One Go waits and returns the index; the other returns at once, unless a
 * hook is set, and sends the index to an invoker as "which". Both delete the alert, so it must be
 * made with new and not be touched after Go.
 */
#include "BAlert.h"

#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "BInvoker.h"
#include "BMessage.h"
#include "Diagnostics.h"
#include "InterfaceDefs.h"
#include "QtSupport.h"

namespace {

// A local static is built on first use, so a hook can be set even during static initialisation.
alert_test_hook& hook()
{
	static alert_test_hook instance;
	return instance;
}

// Qt has no separate idea icon, so that type shares the information one.
QMessageBox::Icon icon_for(alert_type type)
{
	switch (type) {
		case B_INFO_ALERT: return QMessageBox::Information;
		case B_IDEA_ALERT: return QMessageBox::Information;
		case B_WARNING_ALERT: return QMessageBox::Warning;
		case B_STOP_ALERT: return QMessageBox::Critical;
		default: return QMessageBox::NoIcon;
	}
}

} // namespace

void set_alert_test_hook(alert_test_hook newHook)
{
	hook() = std::move(newHook);
}

namespace {

// Keyed by serial, not address: a new alert may be allocated where a deleted one stood, but
// serials are not handed out twice.
std::map<uint64, BAlert*>& live_alerts()
{
	static std::map<uint64, BAlert*> alerts;
	return alerts;
}

BAlert* live_alert(uint64 serial)
{
	auto it = live_alerts().find(serial);
	return it != live_alerts().end() ? it->second : nullptr;
}

} // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width, alert_type type)
	: BWindow(BRect(100, 100, 400, 200), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE)
{
	_Init(text, button0, button1, button2, type);
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width, button_spacing, alert_type type)
	: BWindow(BRect(100, 100, 400, 200), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE)
{
	_Init(text, button0, button1, button2, type);
}

void BAlert::_Init(const char* text, const char* b0, const char* b1, const char* b2,
	alert_type type)
{
	static uint64 sSerials = 0;
	fSerial = ++sSerials;
	live_alerts()[fSerial] = this;
	fText = text != nullptr ? text : "";
	fType = type;
	const char* labels[3] = {b0, b1, b2};
	// A null label means no button and leaves a gap: labels 0 and 2 keep those indexes. An empty
	// label is still a button.
	for (int i = 0; i < 3; i++) {
		fHasButton[i] = labels[i] != nullptr;
		fButtons[i] = labels[i] != nullptr ? labels[i] : "";
	}
	// An alert always has a button to end it.
	if (!fHasButton[0]) {
		fHasButton[0] = true;
		fButtons[0] = "OK";
	}
}


BAlert::~BAlert()
{
	// From here on an answer still waiting in the event loop finds no alert for this serial.
	live_alerts().erase(fSerial);
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < 3)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < 3 ? fShortcuts[index] : 0;
}

void BAlert::SetText(const char* text)
{
	fText = text != nullptr ? text : "";
}

// Not an upper bound for indexes: with only buttons 0 and 2 it returns 2, while ButtonLabel(1) is
// null.
int32 BAlert::CountButtons() const
{
	int32 count = 0;
	for (bool has : fHasButton)
		count += has ? 1 : 0;
	return count;
}

const char* BAlert::ButtonLabel(int32 index) const
{
	if (index < 0 || index >= 3 || !fHasButton[index])
		return nullptr;
	// The text belongs to the alert, so the pointer ends with it; Go deletes the alert.
	return fButtons[index].c_str();
}

// Asks the question: through the test hook, or with a modal Qt message box
// in a nested event loop. The result is a valid button index.
int32 BAlert::_Ask(bool* answered)
{
	*answered = true;
	const char* labels[3] = {ButtonLabel(0), ButtonLabel(1), ButtonLabel(2)};
	if (hook()) {
		int32 index = hook()(Title(), fText.c_str(), labels);
		// An answer that names no button becomes 0, which _Init guarantees to exist.
		if (index < 0 || index >= 3 || labels[index] == nullptr)
			index = 0;
		return index;
	}
	// Qt needs its application object before the first widget is made.
	qt_support::ensure_application();
	QMessageBox box;
	box.setWindowTitle(QString::fromUtf8(Title()));
	box.setText(QString::fromUtf8(fText.c_str()));
	box.setIcon(icon_for(fType));
	QAbstractButton* buttons[3] = {nullptr, nullptr, nullptr};
	// The buttons stand left to right in index order; the last is the
	// default, as is usual for alerts.
	for (int i = 0; i < 3; i++) {
		if (labels[i] == nullptr)
			continue;
		QPushButton* button = box.addButton(QString::fromUtf8(labels[i]), QMessageBox::ActionRole);
		// B_ESCAPE is not set as a key shortcut: the escape button is the one reported when the
		// user presses Escape or closes the box.
		if (fShortcuts[i] == B_ESCAPE)
			box.setEscapeButton(button);
		else if (fShortcuts[i] != 0)
			button->setShortcut(QKeySequence(QString(QChar(fShortcuts[i]))));
		buttons[i] = button;
	}
	// Searches from the right because later labels may be absent; with one label the default is
	// button 0.
	for (int i = 2; i >= 0; i--)
		if (buttons[i] != nullptr) {
			box.setDefaultButton(static_cast<QPushButton*>(buttons[i]));
			break;
		}
	box.exec();
	QAbstractButton* clicked = box.clickedButton();
	for (int i = 0; i < 3; i++)
		if (clicked != nullptr && clicked == buttons[i])
			return i;
	*answered = false;
	// No button of the three was clicked, so index 0 goes back with *answered false.
	return 0;
}

int32 BAlert::Go()
{
	bool answered = false;
	int32 index = _Ask(&answered);
	delete this;
	return index;
}

status_t BAlert::Go(BInvoker* invoker)
{
	// Asks, hands the answer to the invoker's message, and deletes both;
	// an alert its application quit meanwhile is neither asked nor deleted.
	auto answer = [](uint64 serial, BInvoker* invoker) {
		BAlert* alert = live_alert(serial);
		// The alert was deleted before its turn; the invoker was handed over by the caller and
		// still has to be freed.
		if (alert == nullptr) {
			delete invoker;
			return;
		}
		bool answered = false;
		int32 index = alert->_Ask(&answered);
		if (invoker != nullptr && invoker->Message() != nullptr) {
			// A copy, so that "which" is not added to the invoker's own message.
			BMessage message(*invoker->Message());
			message.AddInt32("which", index);
			invoker->Invoke(&message);
		}
		delete invoker;
		// Looked up again because the nested event loop or the invocation may have deleted the
		// alert; deleting null does nothing.
		delete live_alert(serial);
	};
	// With a hook the answer is given before Go returns and the alert is gone by then, so no
	// member may be used after this call.
	if (hook()) {
		answer(fSerial, invoker);
		return B_OK;
	}
	// Not waiting: the question is asked from the event loop.
	qt_support::ensure_application();
	uint64 serial = fSerial;
	// Captures the serial and not this, since the alert may be deleted before the timer fires.
	QTimer::singleShot(0, [answer, serial, invoker] { answer(serial, invoker); });
	return B_OK;
}
