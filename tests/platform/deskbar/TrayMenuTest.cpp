// The copy of a pop-up menu that a StatusNotifierItem host shows: entries in
// display order with their submenus, and a later choice finding its item
// again only while the menu still holds it.
#include <gtest/gtest.h>

#include "BMenu.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BPopUpMenu.h"
#include "BSeparatorItem.h"
#include "TrayMenu.h"

namespace {

// New Event | --- | Queries > (Active, Idle; radio, Idle marked) | Remove (disabled)
BPopUpMenu* MakeMenu()
{
	BPopUpMenu* menu = new BPopUpMenu("menu", false, false);
	menu->AddItem(new BMenuItem("New Event", new BMessage('new ')));
	menu->AddSeparatorItem();
	BMenu* queries = new BMenu("Queries");
	queries->SetRadioMode(true);
	queries->AddItem(new BMenuItem("Active", new BMessage('act ')));
	queries->AddItem(new BMenuItem("Idle", new BMessage('idle')));
	queries->ItemAt(1)->SetMarked(true);
	menu->AddItem(queries);
	BMenuItem* remove = new BMenuItem("Remove", new BMessage('rem '));
	remove->SetEnabled(false);
	menu->AddItem(remove);
	return menu;
}

TEST(TrayMenu, CopiesEntriesInDisplayOrderWithTheirSubmenus)
{
	BPopUpMenu* menu = MakeMenu();
	TrayMenu copy;
	copy.Capture(menu);
	ASSERT_EQ(copy.CountEntries(), 7);
	EXPECT_EQ(copy.EntryAt(0)->children, (std::vector<int32>{1, 2, 3, 6}));
	EXPECT_EQ(copy.EntryAt(1)->label, "New Event");
	EXPECT_TRUE(copy.EntryAt(2)->separator);
	EXPECT_TRUE(copy.EntryAt(3)->submenu);
	EXPECT_EQ(copy.EntryAt(3)->children, (std::vector<int32>{4, 5}));
	EXPECT_TRUE(copy.EntryAt(5)->radio);
	EXPECT_TRUE(copy.EntryAt(5)->marked);
	EXPECT_FALSE(copy.EntryAt(4)->marked);
	EXPECT_FALSE(copy.EntryAt(6)->enabled);
	EXPECT_EQ(copy.EntryAt(5)->path, (std::vector<int32>{2, 1}));
	EXPECT_EQ(copy.EntryAt(7), nullptr);
	EXPECT_EQ(copy.EntryAt(-1), nullptr);

	EXPECT_EQ(copy.ItemFor(5, menu), menu->SubmenuAt(2)->ItemAt(1));
	EXPECT_EQ(copy.ItemFor(1, menu), menu->ItemAt(0));
	EXPECT_EQ(copy.ItemFor(0, menu), nullptr);
	EXPECT_EQ(copy.ItemFor(2, menu), nullptr);
	delete menu;
}

TEST(TrayMenu, AChoiceFromAnOlderCopyFindsNothingWhereTheMenuChanged)
{
	BPopUpMenu* menu = MakeMenu();
	TrayMenu copy;
	copy.Capture(menu);
	// Relabelled (a language change) and shortened since the copy.
	menu->ItemAt(0)->SetLabel("Neuer Termin");
	delete menu->SubmenuAt(2)->RemoveItem(int32(1));
	EXPECT_EQ(copy.ItemFor(1, menu), nullptr);
	EXPECT_EQ(copy.ItemFor(5, menu), nullptr);
	EXPECT_EQ(copy.ItemFor(4, menu), menu->SubmenuAt(2)->ItemAt(0));

	TrayMenu again;
	again.Capture(menu);
	EXPECT_FALSE(again == copy);
	delete menu;
}

} // namespace
