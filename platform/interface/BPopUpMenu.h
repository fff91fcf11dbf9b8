// A menu that pops up at a point. Go() either waits for the choice and
// returns the chosen item, or (async) returns at once; with deliversMessage
// the chosen item's message goes to its target.
#pragma once

#include <functional>

#include "BMenu.h"

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;

	// where is in screen coordinates.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
		bool async = false);
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
		bool async = false);
	void SetAsyncAutoDestruct(bool state) { fAutoDestruct = state; }
	bool AsyncAutoDestruct() const { return fAutoDestruct; }

private:
	BMenuItem* _Chosen(BMenuItem* item, bool deliversMessage);
	bool fAutoDestruct = false;
};

// Tests answer pop-up menus without showing them: the hook gets the menu
// and the point and returns the index of the item to choose (or -1 for
// none). An empty function removes the hook.
void set_popup_menu_test_hook(std::function<int32(BPopUpMenu* menu, BPoint where)> hook);

// A tray host whose desktop shows the menu itself takes it instead of
// showing it: while the redirect is set, Go() hands the menu to it and
// chooses the item it returns (any item of the menu or of its submenus; null
// chooses nothing). An empty function removes the redirect.
void set_popup_menu_redirect(std::function<BMenuItem*(BPopUpMenu* menu, BPoint where)> redirect);
