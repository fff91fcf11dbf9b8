/*
 * Ties an invoker to a Qt action: the label, mark and enabled state live here and are copied to
 * the action. A click runs _Triggered, which settles the mark first and then invokes, adding the
 * item's pointer and index to the stamped message. An item with a submenu uses the submenu's own
 * action and owns the submenu. Without a set target, messages go to the window that owns the menu,
 * or else to the application.
 */
#include "BMenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <cctype>

#include "BApplication.h"
#include "BMenu.h"
#include "BMenuField.h"
#include "BMessage.h"
#include "BWindow.h"
#include "Clock.h"
#include "QtSupport.h"

namespace {

// Doubles ampersands so that Qt shows them instead of reading them as mnemonic marks.
QString action_text(const std::string& label)
{
	QString text = QString::fromUtf8(label.c_str());
	text.replace(QLatin1Char('&'), QLatin1String("&&"));
	return text;
}

} // namespace

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, nullptr, nullptr)
{
	qt_support::ensure_application();
	fAction = new QAction();
	QObject::connect(fAction, &QAction::triggered, fAction, [this] { _Triggered(); });
	_Init(label);
	SetShortcut(shortcut, modifiers);
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message) : BInvoker(message, nullptr, nullptr)
{
	qt_support::ensure_application();
	fSubmenu = submenu;
	if (submenu != nullptr) {
		// This action belongs to the QMenu, so it isn't deleted with the item, and clicks on it
		// aren't connected to _Triggered.
		fAction = submenu->_Menu()->menuAction();
		submenu->_SetSuperitem(this);
		_Init(submenu->Name());
	} else {
		fAction = new QAction();
		_Init("");
	}
}

void BMenuItem::_Init(const char* label)
{
	fLabel = label != nullptr ? label : "";
	fAction->setText(action_text(fLabel));
	if (fSubmenu != nullptr)
		fSubmenu->_Menu()->setTitle(action_text(fLabel));
}

BMenuItem::~BMenuItem()
{
	// The menu must drop its pointer and take the action out while both still exist.
	if (fMenu != nullptr)
		fMenu->RemoveItem(this);
	if (fField != nullptr)
		fField = nullptr;
	if (fSubmenu != nullptr) {
		// Cleared first so that the submenu doesn't point to a half-destroyed item while it is
		// being deleted.
		fSubmenu->_SetSuperitem(nullptr);
		delete fSubmenu;
	} else if (fAction != nullptr) {
		fAction->disconnect();
		// The item may be deleted while its action is still emitting a signal, so the action is
		// freed later, from the event loop.
		fAction->deleteLater();
	}
}

void BMenuItem::_SetMenu(BMenu* menu)
{
	fMenu = menu;
	_UpdateAction();
}

void BMenuItem::_UpdateAction()
{
	if (fAction == nullptr)
		return;
	// In a radio menu plain items can be checked even when unmarked; elsewhere just a marked item
	// can. This is set before the check itself because an action that isn't checkable can't be
	// checked.
	bool checkable = fMarked || (fMenu != nullptr && fMenu->IsRadioMode() && fSubmenu == nullptr);
	fAction->setCheckable(checkable);
	fAction->setChecked(fMarked);
	fAction->setEnabled(fEnabled);
}

void BMenuItem::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	fAction->setText(action_text(fLabel));
	if (fSubmenu != nullptr)
		fSubmenu->_Menu()->setTitle(action_text(fLabel));
	if (fField != nullptr)
		fField->_SuperitemLabelChanged();
}

void BMenuItem::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	_UpdateAction();
}

// A submenu's item counts as enabled when both it and the submenu are.
bool BMenuItem::IsEnabled() const
{
	if (fSubmenu != nullptr)
		return fEnabled && fSubmenu->IsEnabled();
	return fEnabled;
}

void BMenuItem::SetMarked(bool marked)
{
	fMarked = marked;
	_UpdateAction();
	if (marked && fMenu != nullptr)
		fMenu->_ItemMarked(this);
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
	// For a submenu the shortcut is remembered but not given to the action.
	if (fSubmenu != nullptr)
		return;
	if (shortcut == 0) {
		fAction->setShortcut(QKeySequence());
		return;
	}
	// Shortcuts always take the Command key (Ctrl on this desktop).
	int key = std::toupper(uint8(shortcut));
	// 's' with B_SHIFT_KEY becomes Ctrl+Shift+S. Since Ctrl already stands for Command,
	// B_CONTROL_KEY is mapped to Meta.
	int combination = key | Qt::ControlModifier;
	if (modifiers & B_SHIFT_KEY)
		combination |= Qt::ShiftModifier;
	if (modifiers & B_OPTION_KEY)
		combination |= Qt::AltModifier;
	if (modifiers & B_CONTROL_KEY)
		combination |= Qt::MetaModifier;
	fAction->setShortcut(QKeySequence(combination));
	fAction->setShortcutContext(Qt::WindowShortcut);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	// Command is reported even if it wasn't passed in, to match the key that is really set;
	// without a shortcut the modifiers are 0.
	if (modifiers != nullptr)
		*modifiers = fShortcut != 0 ? (fModifiers | B_COMMAND_KEY) : 0;
	return fShortcut;
}

void BMenuItem::_Triggered()
{
	if (fSubmenu != nullptr)
		return;
	if (!IsEnabled()) {
		// Qt flips a checkable action before it emits triggered, so the check must be put back to
		// match fMarked.
		_UpdateAction();
		return;
	}
	BMenu* menu = fMenu;
	// Marking comes before Invoke, so the receiver finds the new mark in place. Clicking the
	// marked item again leaves it marked.
	if (menu != nullptr && menu->IsRadioMode())
		SetMarked(true);
	else
		_UpdateAction();
	// An item outside a menu has no menu to hold its message back.
	if (menu == nullptr || menu->_DeliversMessages())
		Invoke();
}

status_t BMenuItem::Invoke(BMessage* message)
{
	BMessage copy;
	if (!StampInvokeMessage(message, &copy))
		return B_BAD_VALUE;
	// The receiver gets the bare pointer, which is valid for as long as the item lives. The index
	// is the position in the direct menu, or -1 without one.
	copy.AddPointer("source", this);
	copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);
	return SendInvokeMessage(&copy);
}

// The window is looked up at send time, so an item can be created before its menu is in a window.
BLooper* BMenuItem::DefaultTargetLooper() const
{
	if (fMenu != nullptr) {
		if (BWindow* window = fMenu->_OwnerWindow())
			return window;
	}
	return be_app;
}
