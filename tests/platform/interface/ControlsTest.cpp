// Controls, menus and alerts: what they send, how they mark and label, and
// that a window with every control renders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "BAlert.h"
#include "BBox.h"
#include "BButton.h"
#include "BCheckBox.h"
#include "BClipboard.h"
#include "BInvoker.h"
#include "BMenu.h"
#include "BMenuBar.h"
#include "BMenuField.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BPopUpMenu.h"
#include "BRadioButton.h"
#include "BScreen.h"
#include "BScrollBar.h"
#include "BScrollView.h"
#include "BSeparatorItem.h"
#include "BStringView.h"
#include "BTextControl.h"
#include "BTextView.h"
#include "BWindow.h"
#include "InterfaceTestSupport.h"
#include "TestEnvironment.h"

using namespace interface_test;

namespace {

// A window that records the messages it gets.
class Recorder : public BWindow {
public:
	// BRect edges are inclusive, so 100 to 459 by 100 to 379 makes a window of 360 by 280 pixels.
	// The rendering test relies on this when it expects an image with bounds (0, 0, 359, 279).
	Recorder() : BWindow(BRect(100, 100, 459, 379), "Controls", B_TITLED_WINDOW, 0) {}
	// Whatever reaches the window itself is kept, whether or not a test caused it. Tests that
	// compare the full list therefore also fail on a stray or doubled message.
	void MessageReceived(BMessage* message) override
	{
		// The copy is taken before the base class sees the message, so the record does not depend
		// on what that handling does to it.
		messages.push_back(*message);
		BWindow::MessageReceived(message);
	}
	// Gives the codes in order of arrival, so one comparison checks number, order and kind
	// together.
	std::vector<uint32> Whats() const
	{
		std::vector<uint32> whats;
		for (const BMessage& m : messages)
			whats.push_back(m.what);
		return whats;
	}
	std::vector<BMessage> messages;
};

// The application has to exist before a window is made. The window comes back shown and unlocked,
// with pending events handled; callers lock it themselves to add views and end it with
// CloseWindow.
Recorder* MakeRecorder()
{
	EnsureApplication();
	Recorder* window = new Recorder();
	window->Show();
	test_process_events();
	return window;
}

// A 151 by 101 text view at the window's top left; the caller holds its lock.
BTextView* AddTextView(BWindow* window)
{
	// The text rectangle leaves 2 pixels free on each side of the view: 2 to 148 within 0 to 150,
	// and 2 to 98 within 0 to 100.
	BTextView* view = new BTextView(BRect(0, 0, 150, 100), "text", BRect(2, 2, 148, 98),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(view);
	return view;
}

// Going through screen coordinates makes this work for nested views too, where the frame alone
// would be relative to the parent. A button at (10, 10, 90, 35) placed directly in the window
// gives (50, 22.5). The view must already be attached, since its window is used without a check.
BPoint center_of(BView* view)
{
	BRect frame = view->ConvertToScreen(view->Bounds());
	BPoint screen((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	return view->Window()->ConvertFromScreen(screen);
}

} // namespace

TEST(Controls, WindowWithEveryControlRenders)
{
	Recorder* window = MakeRecorder();
	window->Lock();
	// The bar starts with no height. Its bottom edge is read further down, after it has its menu
	// and is in the window, so the box begins 5 below the height the bar has by then.
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 359, 0), "bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
	bar->AddItem(file);
	window->AddChild(bar);
	float top = bar->Frame().bottom + 5;
	BBox* box = new BBox(BRect(5, top, 354, top + 120), "box");
	box->SetLabel("Box");
	window->AddChild(box);
	box->AddChild(new BButton(BRect(10, 20, 90, 45), "button", "Button", new BMessage('butt')));
	box->AddChild(new BCheckBox(BRect(100, 20, 200, 40), "check", "Check", new BMessage('chck')));
	box->AddChild(new BRadioButton(BRect(210, 20, 300, 40), "radio", "Radio", new BMessage('radi')));
	box->AddChild(new BStringView(BRect(10, 50, 150, 65), "string", "String view"));
	box->AddChild(new BTextControl(BRect(10, 70, 200, 92), "text", "Text", "value", nullptr));
	BPopUpMenu* popup = new BPopUpMenu("choice");
	popup->AddItem(new BMenuItem("One", new BMessage('one ')));
	popup->AddItem(new BMenuItem("Two", new BMessage('two ')));
	popup->ItemAt(0)->SetMarked(true);
	box->AddChild(new BMenuField(BRect(210, 70, 340, 95), "field", "Pick", popup));
	BTextView* text = new BTextView(BRect(10, top + 130, 330, top + 200), "textview",
		BRect(0, 0, 300, 60), B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	text->SetText("Several lines\nof text");
	window->AddChild(new BScrollView("scroll", text, B_FOLLOW_ALL_SIDES, 0, false, true));
	window->Unlock();

	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->Bounds(), BRect(0, 0, 359, 279));
	// Buttons, boxes and text areas are drawn: the window is not one colour.
	int differing = 0;
	// Each third pixel in both directions is compared with the panel colour: 94 rows of 120
	// columns, 11280 samples. More than 500 of them must differ, which a blank window cannot
	// reach.
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	for (int y = 0; y < 280; y += 3)
		for (int x = 0; x < 360; x += 3)
			differing += PixelAt(image.get(), x, y) != panel ? 1 : 0;
	EXPECT_GT(differing, 500);
	// The text view's area is white.
	BPoint inText = center_of(text);
	// The two short lines of text begin at the upper left, so a point right of and below the
	// middle meets background and not a letter.
	EXPECT_TRUE(ColorsMatch(make_color(255, 255, 255),
		PixelAt(image.get(), int32(inText.x) + 100, int32(inText.y) + 20)));
	std::string png = testenv::Root() + "/controls.png";
	// The size check guards against a file that was created but holds next to nothing; the picture
	// stays in the test root for a look by eye.
	EXPECT_EQ(render_window_to_png(window, png.c_str()), B_OK);
	EXPECT_GT(testenv::ReadFile(png).size(), 1000u);
	CloseWindow(window);
}

TEST(Controls, ButtonClickInvokesItsMessageAtItsTarget)
{
	Recorder* window = MakeRecorder();
	RecordingHandler* target = new RecordingHandler();
	window->Lock();
	// The handler joins the window before SetTarget is called, because a handler without a looper
	// cannot be reached; the menu item test further down shows a target that stays null for that
	// reason.
	window->AddHandler(target);
	BMessage* message = new BMessage('ESaV');
	message->AddString("from", "button");
	BButton* button = new BButton(BRect(10, 10, 90, 35), "save", "Save", message);
	window->AddChild(button);
	BButton* other = new BButton(BRect(100, 10, 180, 35), "plain", "Plain", new BMessage('plai'));
	window->AddChild(other);
	button->SetTarget(target);
	window->Unlock();
	test_click(window, center_of(button));
	test_click(window, center_of(other));
	test_process_events();
	// Two buttons were clicked, but one message is expected here: the other button's must go to
	// the window and not to this handler.
	ASSERT_EQ(target->messages.size(), 1u);
	const BMessage& sent = target->messages[0];
	EXPECT_EQ(sent.what, uint32('ESaV'));
	const char* from = nullptr;
	EXPECT_EQ(sent.FindString("from", &from), B_OK);
	EXPECT_STREQ(from, "button");
	void* source = nullptr;
	EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
	// The pointer travels as void*, so it equals the button's address only when both sides use the
	// same base class; hence the cast to BView.
	EXPECT_EQ(source, static_cast<BView*>(button));
	int64 when = 0;
	EXPECT_EQ(sent.FindInt64("when", &when), B_OK);
	// Without a target the window gets it.
	EXPECT_EQ(window->Whats(), std::vector<uint32>{'plai'});

	// A press that leaves the button before the release does nothing.
	test_mouse_down(window, center_of(other));
	// The primary button is still held during the move, and (300, 200) lies outside both buttons,
	// so the release happens off the pressed one. The count stays at the 1 left by the earlier
	// click.
	test_mouse_moved(window, BPoint(300, 200), B_PRIMARY_MOUSE_BUTTON);
	test_mouse_up(window, BPoint(300, 200));
	test_process_events();
	EXPECT_EQ(window->messages.size(), 1u);
	// A disabled button ignores clicks.
	window->Lock();
	other->SetEnabled(false);
	window->Unlock();
	test_click(window, center_of(other));
	test_process_events();
	EXPECT_EQ(window->messages.size(), 1u);
	window->Lock();
	// The test owns the handler. It is taken out under the window's lock before being deleted, or
	// the window would keep a pointer to freed memory.
	window->RemoveHandler(target);
	window->Unlock();
	delete target;
	CloseWindow(window);
}

TEST(Controls, DefaultButtonAnswersEnterAndIsOnePerWindow)
{
	Recorder* window = MakeRecorder();
	window->Lock();
	BButton* first = new BButton(BRect(10, 10, 90, 35), "first", "First", new BMessage('frst'));
	BButton* second = new BButton(BRect(100, 10, 180, 35), "second", "Second", new BMessage('scnd'));
	window->AddChild(first);
	window->AddChild(second);
	first->MakeDefault(true);
	EXPECT_EQ(window->DefaultButton(), first);
	// Naming another default through the window has to clear the first button's flag as well;
	// otherwise two buttons would claim Enter.
	window->SetDefaultButton(second);
	EXPECT_FALSE(first->IsDefault());
	EXPECT_TRUE(second->IsDefault());
	float width = 0, height = 0;
	first->GetPreferredSize(&width, &height);
	EXPECT_GE(width, 74);
	EXPECT_GT(height, 15);
	first->ResizeToPreferred();
	EXPECT_EQ(first->Bounds().Width(), width);
	window->Unlock();
	// No view was given the focus in this test, so the key is left to the default button. The
	// second button's message alone proves that the first no longer answers.
	test_key_down(window, B_ENTER);
	test_process_events();
	EXPECT_EQ(window->Whats(), std::vector<uint32>{'scnd'});
	CloseWindow(window);
}

TEST(Controls, CheckBoxTogglesAndRadioButtonsFormAGroup)
{
	Recorder* window = MakeRecorder();
	window->Lock();
	BCheckBox* check = new BCheckBox(BRect(10, 10, 120, 30), "check", "Whole day", new BMessage('chck'));
	window->AddChild(check);
	// The three radio buttons share this view as parent, while the fourth sits directly in the
	// window. That difference is what separates the two groups.
	BView* group = new BView(BRect(10, 40, 350, 70), "group", B_FOLLOW_NONE, 0);
	window->AddChild(group);
	BRadioButton* radios[3];
	const char* labels[] = {"Month", "Week", "Day"};
	const uint32 codes[] = {'OMon', 'OWee', 'ODay'};
	for (int i = 0; i < 3; i++) {
		BMessage* message = new BMessage(codes[i]);
		radios[i] = new BRadioButton(BRect(i * 100, 0, i * 100 + 90, 20), labels[i], labels[i], message);
		group->AddChild(radios[i]);
	}
	BRadioButton* elsewhere = new BRadioButton(BRect(10, 80, 120, 100), "elsewhere", "Elsewhere", nullptr);
	window->AddChild(elsewhere);
	// Values set from code send no messages: the list checked at the end holds just the three
	// clicks. Both groups start with one button on, so a click that reached across groups would
	// show.
	elsewhere->SetValue(B_CONTROL_ON);
	radios[0]->SetValue(B_CONTROL_ON);
	window->Unlock();

	test_click(window, center_of(check));
	test_process_events();
	EXPECT_EQ(check->Value(), B_CONTROL_ON);
	// A second click brings the box back to off. Its message is collected by the event processing
	// after the radio click, which is why the list holds 'chck' twice.
	test_click(window, center_of(check));
	EXPECT_EQ(check->Value(), B_CONTROL_OFF);

	test_click(window, center_of(radios[2]));
	test_process_events();
	EXPECT_EQ(radios[0]->Value(), B_CONTROL_OFF);
	EXPECT_EQ(radios[1]->Value(), B_CONTROL_OFF);
	EXPECT_EQ(radios[2]->Value(), B_CONTROL_ON);
	// Another parent is another group.
	EXPECT_EQ(elsewhere->Value(), B_CONTROL_ON);
	EXPECT_EQ(window->Whats(), (std::vector<uint32>{'chck', 'chck', 'ODay'}));
	int32 value = -1;
	// The first message carries the value at the time of its click, which is on, although the
	// second click has switched the box off since.
	EXPECT_EQ(window->messages[0].FindInt32("be:value", &value), B_OK);
	EXPECT_EQ(value, B_CONTROL_ON);
	CloseWindow(window);
}

TEST(Controls, StringViewAlignsItsText)
{
	// The window is 200 by 60 pixels, which gives each of the three labels a row 20 pixels high: 0
	// to 19, 20 to 39 and 40 to 59.
	BWindow* window = MakeWindow(199, 59);
	window->Lock();
	BStringView* left = new BStringView(BRect(0, 0, 199, 19), "l", "MMM");
	BStringView* right = new BStringView(BRect(0, 20, 199, 39), "r", "MMM");
	right->SetAlignment(B_ALIGN_RIGHT);
	BStringView* centre = new BStringView(BRect(0, 40, 199, 59), "c", "MMM");
	centre->SetAlignment(B_ALIGN_CENTER);
	for (BStringView* v : {left, right, centre}) {
		// View and low colour are both white, so the dark pixels counted below come from the
		// letters and not from a grey panel background.
		v->SetViewColor(255, 255, 255);
		v->SetLowColor(255, 255, 255);
		window->AddChild(v);
	}
	EXPECT_STREQ(right->Text(), "MMM");
	EXPECT_EQ(right->Alignment(), B_ALIGN_RIGHT);
	window->Unlock();
	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	// Finds the leftmost and rightmost columns with a dark pixel in the given rows, both ends
	// included. Columns are scanned from left to right, so the first hit sets the start and each
	// later one moves the end; with no ink both stay -1.
	auto inked_columns = [&](int32 top, int32 bottom, int32* first, int32* last) {
		*first = -1;
		*last = -1;
		for (int32 x = 0; x < 200; x++)
			for (int32 y = top; y <= bottom; y++)
				if (PixelAt(image.get(), x, y).red < 128) {
					if (*first < 0)
						*first = x;
					*last = x;
				}
	};
	int32 first, last;
	inked_columns(0, 19, &first, &last);
	EXPECT_LE(first, 2);
	inked_columns(20, 39, &first, &last);
	EXPECT_GE(last, 196);
	inked_columns(40, 59, &first, &last);
	// Centred text leaves equal margins. Ink from 80 to 118, for example, has 80 free columns on
	// the left and 199 - 118 = 81 on the right, well within the 3 allowed.
	EXPECT_NEAR(first, 199 - last, 3);
	CloseWindow(window);
}

TEST(Menus, RadioModeMarksOneItemAndRelabelsItsField)
{
	Recorder* window = MakeRecorder();
	window->Lock();
	// The defaults of the constructor are what is tested here: radio mode and taking the label
	// from the marked item are both on without being asked for.
	BPopUpMenu* menu = new BPopUpMenu("alarm");
	const char* labels[] = {"None", "PT5M", "PT15M", "Rule"};
	for (const char* label : labels) {
		BMessage* message = new BMessage('AlMn');
		message->AddString("alarm", label);
		menu->AddItem(new BMenuItem(label, message));
	}
	EXPECT_TRUE(menu->IsRadioMode());
	EXPECT_TRUE(menu->IsLabelFromMarked());
	BMenuField* field = new BMenuField(BRect(10, 10, 200, 35), "alarm", "Alarm", menu);
	window->AddChild(field);
	EXPECT_EQ(field->Menu(), menu);
	// Nothing is marked yet, so the field shows the menu's own name.
	EXPECT_STREQ(field->MenuItem()->Label(), "alarm");

	// Marking from code is enough to change what the field shows; no item has to be chosen by a
	// user.
	menu->ItemAt(1)->SetMarked(true);
	EXPECT_STREQ(field->MenuItem()->Label(), "PT5M");
	EXPECT_STREQ(field->_ButtonText(), "PT5M");
	menu->ItemAt(2)->SetMarked(true);
	EXPECT_FALSE(menu->ItemAt(1)->IsMarked());
	EXPECT_TRUE(menu->ItemAt(2)->IsMarked());
	EXPECT_EQ(menu->FindMarked(), menu->ItemAt(2));
	EXPECT_EQ(menu->FindMarkedIndex(), 2);
	EXPECT_STREQ(field->MenuItem()->Label(), "PT15M");
	// Counting over the whole menu catches a mark left on an item that the single checks above did
	// not look at.
	int marked = 0;
	for (int32 i = 0; i < menu->CountItems(); i++)
		marked += menu->ItemAt(i)->IsMarked() ? 1 : 0;
	EXPECT_EQ(marked, 1);
	// The label of the field itself stays.
	EXPECT_STREQ(field->Label(), "Alarm");
	field->SetDivider(60);
	EXPECT_EQ(field->Divider(), 60);
	window->Unlock();
	CloseWindow(window);
}

TEST(Menus, ChoosingAnItemMarksItAndSendsItsMessage)
{
	Recorder* window = MakeRecorder();
	window->Lock();
	BPopUpMenu* menu = new BPopUpMenu("mode");
	menu->AddItem(new BMenuItem("Month", new BMessage('OMon')));
	menu->AddItem(new BMenuItem("Week", new BMessage('OWee')));
	BMenuField* field = new BMenuField(BRect(10, 10, 200, 35), "mode", "Mode", menu);
	window->AddChild(field);
	window->Unlock();
	// A choice in the open menu.
	menu->ItemAt(1)->_Triggered();
	test_process_events();
	EXPECT_TRUE(menu->ItemAt(1)->IsMarked());
	EXPECT_STREQ(field->MenuItem()->Label(), "Week");
	ASSERT_EQ(window->Whats(), std::vector<uint32>{'OWee'});
	int32 index = -1;
	EXPECT_EQ(window->messages[0].FindInt32("index", &index), B_OK);
	// The index is the item's position in its menu: Week was added second, so it is 1.
	EXPECT_EQ(index, 1);
	void* source = nullptr;
	EXPECT_EQ(window->messages[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, menu->ItemAt(1));
	// Disabled items do nothing.
	menu->ItemAt(0)->SetEnabled(false);
	// The call bypasses the menu, so the item itself has to refuse when disabled. The message
	// count therefore stays at 1.
	menu->ItemAt(0)->_Triggered();
	test_process_events();
	EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
	EXPECT_EQ(window->messages.size(), 1u);
	CloseWindow(window);
}

TEST(Menus, ItemsFindRemoveTargetsAndShortcuts)
{
	EnsureApplication();
	BMenu menu("Edit");
	BMenuItem* cut = new BMenuItem("Cut", new BMessage(B_CUT), 'X');
	BMenuItem* copy = new BMenuItem("Copy", new BMessage(B_COPY), 'C', B_SHIFT_KEY);
	BMenu* sub = new BMenu("More");
	BMenuItem* deep = new BMenuItem("Deep", new BMessage('deep'));
	sub->AddItem(deep);
	menu.AddItem(cut);
	menu.AddItem(copy);
	menu.AddSeparatorItem();
	menu.AddItem(sub);
	// Cut, Copy, the separator and the submenu make 4. Deep belongs to the submenu and is not
	// counted, though FindItem below does find it from the outer menu.
	EXPECT_EQ(menu.CountItems(), 4);
	EXPECT_NE(dynamic_cast<BSeparatorItem*>(menu.ItemAt(2)), nullptr);
	EXPECT_EQ(menu.IndexOf(copy), 1);
	EXPECT_EQ(menu.IndexOf(sub), 3);
	EXPECT_EQ(menu.SubmenuAt(3), sub);
	EXPECT_EQ(sub->Supermenu(), &menu);
	EXPECT_EQ(menu.FindItem("Copy"), copy);
	EXPECT_EQ(menu.FindItem("Deep"), deep);
	// The cast selects the search by message code instead of the one by label.
	EXPECT_EQ(menu.FindItem(uint32(B_CUT)), cut);
	EXPECT_EQ(menu.FindItem(uint32('deep')), deep);
	EXPECT_EQ(menu.FindItem("Nothing"), nullptr);
	uint32 mods = 0;
	EXPECT_EQ(cut->Shortcut(&mods), 'X');
	// Cut was made without modifiers and Copy with Shift alone, yet both report the Command key:
	// it is added to whatever the caller passes.
	EXPECT_EQ(mods, uint32(B_COMMAND_KEY));
	EXPECT_EQ(copy->Shortcut(&mods), 'C');
	EXPECT_EQ(mods, uint32(B_COMMAND_KEY | B_SHIFT_KEY));
	EXPECT_EQ(cut->Menu(), &menu);

	RecordingHandler target;
	menu.SetTargetForItems(&target);
	EXPECT_EQ(cut->Target(), nullptr);  // the handler has no looper yet
	// The cast selects removal by index. A removed item belongs to the caller again, has no menu
	// any more and must be deleted here.
	EXPECT_EQ(menu.RemoveItem(int32(0)), cut);
	EXPECT_EQ(cut->Menu(), nullptr);
	EXPECT_EQ(menu.CountItems(), 3);
	delete cut;
	EXPECT_TRUE(menu.RemoveItem(copy));
	// Removing the same item twice must fail cleanly. The pointer is still valid at this point
	// because the delete comes after it.
	EXPECT_FALSE(menu.RemoveItem(copy));
	delete copy;
	cut = new BMenuItem("Cut", nullptr);
	cut->SetEnabled(false);
	EXPECT_FALSE(cut->IsEnabled());
	delete cut;
}

TEST(Menus, PopUpGoWaitingAndNotWaiting)
{
	Recorder* window = MakeRecorder();
	// The two false arguments turn off radio mode and labelling from the marked item, as suits a
	// context menu whose items are commands.
	BPopUpMenu* menu = new BPopUpMenu("popup", false, false);
	menu->AddItem(new BMenuItem("New Event", new BMessage('NEWE')));
	menu->AddItem(new BMenuItem("Rescan", new BMessage('RSCN')));
	// This menu hangs in no window, so its items need the target set explicitly.
	menu->SetTargetForItems(window);
	BPoint asked;
	// The hook answers in place of a user: it gets the position and returns the index of the
	// chosen item, or -1 for none. It refers to a local variable, so it must be cleared before the
	// test returns.
	set_popup_menu_test_hook([&asked](BPopUpMenu*, BPoint where) {
		asked = where;
		return int32(1);
	});
	// Waiting: the chosen item comes back; without deliversMessage no
	// message is sent.
	EXPECT_EQ(menu->Go(BPoint(300, 200)), menu->ItemAt(1));
	EXPECT_EQ(asked, BPoint(300, 200));
	test_process_events();
	EXPECT_TRUE(window->messages.empty());
	// Not waiting, with messages delivered to the items' targets.
	EXPECT_EQ(menu->Go(BPoint(10, 10), true, false, true), nullptr);
	test_process_events();
	EXPECT_EQ(window->Whats(), std::vector<uint32>{'RSCN'});
	// Nothing chosen.
	set_popup_menu_test_hook([](BPopUpMenu*, BPoint) { return int32(-1); });
	EXPECT_EQ(menu->Go(BPoint(0, 0), true), nullptr);
	set_popup_menu_test_hook(nullptr);
	// No window or parent menu owns this menu, so the test deletes it.
	delete menu;
	CloseWindow(window);
}

TEST(Menus, PopUpItemsWithoutATargetGoToTheWindowThatOpenedTheMenu)
{
	Recorder* window = MakeRecorder();
	class Opener : public BView {
	public:
		Opener() : BView(BRect(0, 0, 20, 20), "inWin", B_FOLLOW_NONE, B_WILL_DRAW)
		{
			menu = new BPopUpMenu("popup", false, false);
			menu->AddItem(new BMenuItem("Quit", new BMessage('Evqt')));
		}
		// The menu is a plain member and no child of the view, so the view has to delete it
		// itself.
		~Opener() override { delete menu; }
		void MouseDown(BPoint where) override
		{
			menu->Go(ConvertToScreen(where), true, false, true);
		}
		BPopUpMenu* menu;
	};
	window->Lock();
	Opener* opener = new Opener();
	window->AddChild(opener);
	window->Unlock();
	// The hook goes in before the click and stays until the events are processed, because the menu
	// is opened without waiting. Index 0 picks Quit, whose message has no target and so should
	// land in the window of the view that called Go.
	set_popup_menu_test_hook([](BPopUpMenu*, BPoint) { return int32(0); });
	test_click(window, BPoint(5, 5), B_SECONDARY_MOUSE_BUTTON);
	test_process_events();
	set_popup_menu_test_hook(nullptr);
	EXPECT_EQ(window->Whats(), std::vector<uint32>{'Evqt'});
	CloseWindow(window);
}

TEST(Menus, OpeningAMenuOfTheBarCallsMenusBeginning)
{
	EnsureApplication();
	class MenuWindow : public BWindow {
	public:
		MenuWindow() : BWindow(BRect(10, 10, 300, 200), "Menus", B_TITLED_WINDOW, 0) {}
		void MenusBeginning() override { beginnings++; }
		int beginnings = 0;
	};
	MenuWindow* window = new MenuWindow();
	window->Lock();
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 290, 0), "bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Save", new BMessage(129), 'S'));
	bar->AddItem(file);
	window->AddChild(bar);
	BPopUpMenu* groups = new BPopUpMenu("Group");
	groups->AddItem(new BMenuItem("Work", new BMessage(134)));
	window->AddChild(new BMenuField(BRect(10, 40, 200, 65), "group", "Group", groups));
	// Nobody named a key menu bar; adding the bar to the window is enough to make it one.
	EXPECT_EQ(window->KeyMenuBar(), bar);
	// The bar was created with no height, so this shows that it sized itself to its contents.
	EXPECT_GT(bar->Frame().Height(), 10);
	window->Unlock();
	window->Show();
	test_process_events();
	test_show_menu(file, true);
	test_process_events();
	EXPECT_EQ(window->beginnings, 1);
	// File is closed again before the other menu opens, so the two openings are told apart. The
	// counter must then stay at 1.
	test_show_menu(file, false);
	// A menu field's menu is not the menu bar's.
	test_show_menu(groups, true);
	test_process_events();
	EXPECT_EQ(window->beginnings, 1);
	test_show_menu(groups, false);
	CloseWindow(window);
}

namespace {

// One run of the alert test: answer is the index the hook returns, expected is what Go must give
// back. A null entry in buttons means that the alert has no such button.
struct AlertCase {
	const char* name;
	const char* buttons[3];
	int32 answer;
	int32 expected;
};

// GoogleTest finds this function through the type's namespace and uses it to print the case by
// name; without it a failure would show the raw bytes of the struct.
void PrintTo(const AlertCase& c, std::ostream* os)
{
	*os << c.name;
}


class AlertCases : public ::testing::TestWithParam<AlertCase> {};

} // namespace

TEST_P(AlertCases, HookAnswersWithAButtonIndex)
{
	const AlertCase& c = GetParam();
	EnsureApplication();
	std::string title, text;
	std::vector<std::string> seen;
	// The hook writes into locals of this test through references, so it has to be removed before
	// they go out of scope.
	set_alert_test_hook([&](const char* t, const char* x, const char* buttons[3]) {
		title = t;
		text = x;
		// A missing button arrives as null, which must not be turned into a std::string; "-" marks
		// its place so that positions can still be compared.
		for (int i = 0; i < 3; i++)
			seen.push_back(buttons[i] != nullptr ? buttons[i] : "-");
		return c.answer;
	});
	BAlert* alert = new BAlert("AgendoInfo", "Sorry - please restart", c.buttons[0],
		c.buttons[1], c.buttons[2], B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	// This form of Go waits and returns the index. In the last case the hook answers 2, but with
	// Cancel and Save there is no third button, so 0 is expected. The alert is not touched after
	// this call, as Go disposes of it.
	EXPECT_EQ(alert->Go(), c.expected);
	EXPECT_EQ(title, "AgendoInfo");
	EXPECT_EQ(text, "Sorry - please restart");
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(seen[size_t(i)], c.buttons[i] != nullptr ? c.buttons[i] : "-");
	set_alert_test_hook(nullptr);
}

// The trailing lambda turns each case's name into the suffix of the test name, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, AlertCases, ::testing::Values(
	AlertCase{"OneButton", {"OK", nullptr, nullptr}, 0, 0},
	AlertCase{"SecondOfTwo", {"Cancel", "Save", nullptr}, 1, 1},
	AlertCase{"ThirdOfThree", {"Cancel", "Don't save", "Save"}, 2, 2},
	AlertCase{"MissingButtonFallsBackToTheFirst", {"Cancel", "Save", nullptr}, 2, 0}),
	[](const ::testing::TestParamInfo<AlertCase>& info) { return std::string(info.param.name); });

TEST(Alerts, NotWaitingSendsTheInvokersMessageWithWhich)
{
	Recorder* window = MakeRecorder();
	set_alert_test_hook([](const char*, const char*, const char**) { return int32(1); });
	BAlert* alert = new BAlert("Question", "Import?", "No", "Yes");
	// With an invoker Go reports merely that the alert was started. The chosen button comes later,
	// as "which" in the message sent to the window.
	EXPECT_EQ(alert->Go(new BInvoker(new BMessage('ItES'), window)), B_OK);
	test_process_events();
	ASSERT_EQ(window->Whats(), std::vector<uint32>{'ItES'});
	int32 which = -1;
	EXPECT_EQ(window->messages[0].FindInt32("which", &which), B_OK);
	EXPECT_EQ(which, 1);
	// Without an invoker nobody hears of the answer.
	alert = new BAlert("AgendoInfo", "Done", "OK");
	EXPECT_EQ(alert->Go(nullptr), B_OK);
	set_alert_test_hook(nullptr);
	CloseWindow(window);
}

// An application that quits quits its windows, alerts that have not asked
// yet among them: the alert is then neither asked nor deleted a second time.
TEST(Alerts, NotWaitingAlertQuitBeforeItAsksIsLeftAlone)
{
	Recorder* window = MakeRecorder();
	int asked = 0;
	// Counts how often an alert is really answered; the first alert below must account for exactly
	// one.
	set_alert_test_hook([&asked](const char*, const char*, const char**) {
		asked++;
		return int32(0);
	});
	BAlert* alert = new BAlert("AgendoInfo", "Done", "OK");
	ASSERT_EQ(alert->Go(new BInvoker(new BMessage('ItES'), window)), B_OK);
	// Go ran the hook at once; one that waits for the event loop is quit first.
	set_alert_test_hook(nullptr);
	EXPECT_EQ(asked, 1);
	alert = new BAlert("AgendoInfo", "Later", "OK");
	ASSERT_EQ(alert->Go(new BInvoker(new BMessage('ItEL'), window)), B_OK);
	// Quit needs the looper's lock. No events may be processed between Go and this point, or the
	// alert would get to ask before it is ended.
	alert->Lock();
	alert->Quit();
	test_process_events();
	// The second alert's 'ItEL' must be absent even after the event loop has run; 'ItES' is left
	// from the first one.
	EXPECT_EQ(window->Whats(), std::vector<uint32>{'ItES'});
	CloseWindow(window);
}

TEST(Screens, TheMainScreenHasAFrame)
{
	EnsureApplication();
	BScreen screen;
	ASSERT_TRUE(screen.IsValid());
	EXPECT_TRUE(screen.Frame().IsValid());
	EXPECT_GT(screen.Frame().Width(), 100);
	EXPECT_EQ(screen.Frame().LeftTop(), BPoint(0, 0));
	EXPECT_NE(screen.ColorSpace(), B_NO_COLOR_SPACE);
	// Pure red is looked up as an index and turned back into a colour. It must return unchanged,
	// which needs an exact entry and not just a near one.
	EXPECT_EQ(screen.ColorForIndex(screen.IndexForColor(make_color(255, 0, 0))), make_color(255, 0, 0));
	BScreen next(screen_id{7});
	// An id that matches no screen still yields a usable object, which reports itself and its
	// frame as invalid.
	EXPECT_FALSE(next.IsValid());
	EXPECT_FALSE(next.Frame().IsValid());
}

TEST(TextControls, ModificationAndInvocationMessages)
{
	Recorder* window = MakeRecorder();
	window->Lock();
	BTextControl* control = new BTextControl(BRect(10, 10, 250, 34), "summary", "Summary",
		"Dentist", new BMessage('rMSG'));
	control->SetModificationMessage(new BMessage('rMMG'));
	window->AddChild(control);
	EXPECT_STREQ(control->Text(), "Dentist");
	EXPECT_STREQ(control->Label(), "Summary");
	control->SetDivider(80);
	// The text area begins 2 pixels to the right of the divider, so 80 gives 82.
	EXPECT_EQ(control->TextView()->Frame().left, 82);
	control->MakeFocus(true);
	// Focus given to the control passes on to the text view inside it, and that is the view the
	// window reports.
	EXPECT_EQ(window->CurrentFocus(), control->TextView());
	// Puts the cursor behind the 7 letters of "Dentist". After the text is replaced the typed "s"
	// must still land at the end, giving "Doctors".
	control->TextView()->Select(7, 7);
	window->Unlock();
	// Setting the text is no modification.
	window->Lock();
	control->SetText("Doctor");
	window->Unlock();
	test_process_events();
	EXPECT_TRUE(window->messages.empty());

	test_type(window, "s");
	test_process_events();
	EXPECT_STREQ(control->Text(), "Doctors");
	EXPECT_EQ(window->Whats(), std::vector<uint32>{'rMMG'});
	test_key_down(window, B_ENTER);
	test_process_events();
	EXPECT_EQ(window->Whats(), (std::vector<uint32>{'rMMG', 'rMSG'}));
	EXPECT_STREQ(control->Text(), "Doctors");  // Enter does not break the line
	void* source = nullptr;
	EXPECT_EQ(window->messages[1].FindPointer("source", &source), B_OK);
	// The key press went to the inner text view, but the message names the control as its source.
	EXPECT_EQ(source, static_cast<BView*>(control));
	CloseWindow(window);
}

TEST(TextControls, ClicksInTheTextReachTheControlFirst)
{
	Recorder* window = MakeRecorder();
	class DateField : public BTextControl {
	public:
		DateField() : BTextControl(BRect(10, 10, 250, 34), "date", "Start", "2024-05-01", nullptr) {}
		void MouseDown(BPoint where) override
		{
			uint32 buttons = 0;
			BPoint at;
			// The buttons are read during the click to decide who handles it: a primary click ends
			// here, others go on to the base class. The position is recorded before that choice,
			// so both kinds are counted.
			GetMouse(&at, &buttons);
			clicks.push_back(where);
			if (buttons != B_PRIMARY_MOUSE_BUTTON)
				BTextControl::MouseDown(where);
		}
		std::vector<BPoint> clicks;
	};
	window->Lock();
	DateField* field = new DateField();
	window->AddChild(field);
	BTextControl* plain = new BTextControl(BRect(10, 50, 250, 74), "plain", "End", "2024-05-02", nullptr);
	window->AddChild(plain);
	// Both texts are selected in full beforehand, so that a click which reaches the text shows
	// itself by losing the selection.
	field->TextView()->SelectAll();
	plain->TextView()->SelectAll();
	window->Unlock();
	BPoint inText = center_of(field->TextView());
	test_click(window, inText, B_PRIMARY_MOUSE_BUTTON);
	ASSERT_EQ(field->clicks.size(), 1u);
	// The position must arrive in the control's own coordinates, not in those of the text view
	// that was hit.
	EXPECT_EQ(field->clicks[0], field->ConvertFromScreen(window->ConvertToScreen(inText)));
	// The control took the primary click: the text kept its selection.
	int32 start = -1, end = -1;
	field->TextView()->GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	// The whole of "2024-05-01" is 10 bytes, so the selection still runs from 0 to 10.
	EXPECT_EQ(end, 10);
	test_click(window, inText, B_SECONDARY_MOUSE_BUTTON);
	EXPECT_EQ(field->clicks.size(), 2u);
	// A control that lets the text have the click: the click places the cursor.
	test_click(window, center_of(plain->TextView()), B_PRIMARY_MOUSE_BUTTON);
	plain->TextView()->GetSelection(&start, &end);
	EXPECT_EQ(start, end);
	EXPECT_TRUE(plain->TextView()->IsFocus());
	CloseWindow(window);
}

TEST(TextViews, TextSelectionAndLimitsInBytes)
{
	BWindow* window = MakeWindow();
	window->Lock();
	BTextView* view = AddTextView(window);
	view->SetText("Grüße");  // ü and ß are two bytes each
	// Offsets count bytes: G is at 0, r at 1, ü at 2 and 3, ß at 4 and 5, e at 6, which makes 7.
	// Selecting 2 to 4 therefore covers exactly the ü.
	EXPECT_EQ(view->TextLength(), 7);
	view->Select(2, 4);
	int32 start = -1, end = -1;
	view->GetSelection(&start, &end);
	EXPECT_EQ(start, 2);
	EXPECT_EQ(end, 4);
	view->Delete();
	EXPECT_STREQ(view->Text(), "Grße");
	// The last argument is a length in bytes, so the single letter ü needs 2.
	view->Insert(2, "ü", 2);
	EXPECT_STREQ(view->Text(), "Grüße");
	view->Insert(0, "Viele ", 6);
	EXPECT_STREQ(view->Text(), "Viele Grüße");
	view->Delete(0, 6);
	EXPECT_STREQ(view->Text(), "Grüße");
	char buffer[8];
	// Offset and length are in bytes as well. The buffer must have room for the terminating null
	// on top of the 2 bytes asked for.
	view->GetText(2, 2, buffer);
	EXPECT_STREQ(buffer, "ü");
	EXPECT_EQ(view->ByteAt(0), 'G');

	// The limit applies to text set from code too: of the 13 characters the first 9 remain.
	view->SetMaxBytes(9);
	view->SetText("0123456789ABC");
	EXPECT_STREQ(view->Text(), "012345678");
	view->SetText("Grüße");
	view->Select(7, 7);
	window->Unlock();
	view->MakeFocus(true);
	// The text holds 7 of 9 bytes, so n and x fit while y and z are dropped.
	test_type(window, "nxyz");
	EXPECT_STREQ(view->Text(), "Grüßenx");  // typing stops at the limit
	EXPECT_LE(view->TextLength(), 9);

	window->Lock();
	view->MakeEditable(false);
	EXPECT_FALSE(view->IsEditable());
	view->SetWordWrap(false);
	EXPECT_FALSE(view->DoesWordWrap());
	view->SetAlignment(B_ALIGN_CENTER);
	EXPECT_EQ(view->Alignment(), B_ALIGN_CENTER);
	view->SetTextRect(BRect(5, 5, 140, 90));
	EXPECT_EQ(view->TextRect(), BRect(5, 5, 140, 90));
	window->Unlock();
	test_type(window, "q");
	EXPECT_STREQ(view->Text(), "Grüßenx");
	CloseWindow(window);
}

TEST(TextViews, EditingCommandsGoThroughTheClipboard)
{
	BWindow* window = MakeWindow();
	window->Lock();
	BTextView* view = AddTextView(window);
	view->SetText("alarm at noon");
	view->MakeFocus(true);
	view->Select(0, 5);
	window->Unlock();
	// The command is posted to the window, which has to hand it to the focused text view. Events
	// must be processed before the clipboard is read.
	window->PostMessage(B_COPY);
	test_process_events();
	ASSERT_TRUE(be_clipboard->Lock());
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	// The length comes from the size and not from a terminating null, which clipboard data need
	// not have.
	EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), "alarm");
	// Old contents are cleared before new ones are added, and Commit publishes them. All of this
	// happens while the clipboard is locked; once unlocked, Data gives null.
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "Wake", 4);
	EXPECT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	EXPECT_EQ(be_clipboard->Data(), nullptr);
	window->Lock();
	// Selects "alarm" again so that the paste replaces it instead of inserting at a cursor.
	view->Select(0, 5);
	window->Unlock();
	window->PostMessage(B_PASTE);
	test_process_events();
	EXPECT_STREQ(view->Text(), "Wake at noon");
	CloseWindow(window);
}

TEST(Clipboard, WatchersHearOfChanges)
{
	Recorder* window = MakeRecorder();
	BMessenger messenger(window);
	// Watching begins before the change is committed, since the notice goes to those registered at
	// that time.
	ASSERT_EQ(be_clipboard->StartWatching(messenger), B_OK);
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "note", 4);
	be_clipboard->Commit();
	be_clipboard->Unlock();
	test_process_events();
	EXPECT_FALSE(window->messages.empty());
	EXPECT_EQ(window->messages.back().what, uint32(B_CLIPBOARD_CHANGED));
	EXPECT_EQ(be_clipboard->StopWatching(messenger), B_OK);
	// The first call removed the watcher, so a second one finds nothing to remove and says so.
	EXPECT_EQ(be_clipboard->StopWatching(messenger), B_BAD_VALUE);
	CloseWindow(window);
}

TEST(ScrollBars, RangeValueStepsAndTheTarget)
{
	BWindow* window = MakeWindow(199, 199);
	window->Lock();
	BView* target = new BView(BRect(0, 0, 179, 179), "target", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	BScrollView* scroll = new BScrollView("scroll", target, B_FOLLOW_ALL_SIDES, 0, true, true);
	window->AddChild(scroll);
	BScrollBar* vertical = scroll->ScrollBar(B_VERTICAL);
	ASSERT_NE(vertical, nullptr);
	ASSERT_NE(scroll->ScrollBar(B_HORIZONTAL), nullptr);
	EXPECT_EQ(scroll->Target(), target);
	// The range comes before the value, because values are clamped to it: 1000 becomes 400 and -5
	// becomes 0.
	vertical->SetRange(0, 400);
	vertical->SetSteps(10, 80);
	vertical->SetProportion(0.25f);
	vertical->SetValue(120);
	EXPECT_EQ(vertical->Value(), 120);
	// Setting the bar scrolls the target: its bounds now start at 120, the bar's value.
	EXPECT_EQ(target->Bounds().top, 120);
	vertical->SetValue(1000);
	EXPECT_EQ(vertical->Value(), 400);
	vertical->SetValue(-5);
	EXPECT_EQ(vertical->Value(), 0);
	float min = 0, max = 0, small = 0, large = 0;
	vertical->GetRange(&min, &max);
	vertical->GetSteps(&small, &large);
	EXPECT_EQ(max, 400);
	EXPECT_EQ(large, 80);
	EXPECT_FLOAT_EQ(vertical->Proportion(), 0.25f);
	vertical->SetRange(0, 50);
	EXPECT_EQ(vertical->Value(), 0);
	window->Unlock();
	CloseWindow(window);
}
