/*
 * Runs a pop-up menu and reports the choice, which comes from a redirect, a test hook or the Qt
 * menu itself, tried in that order. Go() first makes the current thread's window the opener, then
 * picks the source. Choices from the redirect or hook pass through _Chosen, which triggers the
 * item as a click would. The redirect and hook are process-wide state shared by all menus.
 */
#include "BPopUpMenu.h"

#include <QAction>
#include <QMenu>

#include "BMenuItem.h"
#include "BWindow.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::function<int32(BPopUpMenu*, BPoint)>& popup_hook()
{
	static std::function<int32(BPopUpMenu*, BPoint)> hook;
	return hook;
}

std::function<BMenuItem*(BPopUpMenu*, BPoint)>& popup_redirect()
{
	static std::function<BMenuItem*(BPopUpMenu*, BPoint)> redirect;
	return redirect;
}

} // namespace

void set_popup_menu_redirect(std::function<BMenuItem*(BPopUpMenu* menu, BPoint where)> redirect)
{
	popup_redirect() = std::move(redirect);
}

void set_popup_menu_test_hook(std::function<int32(BPopUpMenu* menu, BPoint where)> hook)
{
	popup_hook() = std::move(hook);
}

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout)
	: BMenu(name, layout)
{
	SetRadioMode(radioMode);
	if (radioMode && labelFromMarked)
		SetLabelFromMarked(true);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return Go(where, deliversMessage, openAnyway, BRect(), async);
}

BMenuItem* BPopUpMenu::_Chosen(BMenuItem* item, bool deliversMessage)
{
	if (item == nullptr || item->Submenu() != nullptr || !item->IsEnabled())
		return nullptr;
	// The delivery flag belongs to the menu, so it is set just for this trigger and then put back
	// to true, its resting state.
	_SetDeliversMessages(deliversMessage);
	item->_Triggered();
	_SetDeliversMessages(true);
	return item;
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool, BRect, bool async)
{
	// Items without a target of their own go to the window whose message
	// opened the menu.
	BLooper* current = BLooper::LooperForThread(thread_id(syscall(SYS_gettid)));
	if (BWindow* window = dynamic_cast<BWindow*>(current))
		_SetOpener(window);
	if (popup_redirect()) {
		BMenuItem* item = _Chosen(popup_redirect()(this, where), deliversMessage);
		// An asynchronous caller gets null even though the item was already chosen and triggered
		// above.
		return async ? nullptr : item;
	}
	if (popup_hook()) {
		int32 index = popup_hook()(this, where);
		BMenuItem* item = _Chosen(ItemAt(index), deliversMessage);
		return async ? nullptr : item;
	}
	QPoint point(int(where.x), int(where.y));
	if (async) {
		// popup() returns before the user chooses, so the flag is not reset here; it must still
		// hold when the choice comes.
		_SetDeliversMessages(deliversMessage);
		_Menu()->popup(point);
		return nullptr;
	}
	_SetDeliversMessages(deliversMessage);
	// exec() blocks until the menu closes and gives null if nothing was chosen.
	QAction* chosen = _Menu()->exec(point);
	_SetDeliversMessages(true);
	if (chosen == nullptr)
		return nullptr;
	for (int32 i = 0; i < CountItems(); i++)
		if (ItemAt(i)->_Action() == chosen)
			return ItemAt(i);
	return nullptr;
}
