// Input: mouse, wheel, keys and drops reach the hooks and messages of the
// view under the pointer or with the focus, with the right coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDefs.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BTextView.h"
#include "BView.h"
#include "BWindow.h"
#include "InterfaceDefs.h"
#include "InterfaceTestSupport.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

using namespace interface_test;

namespace {

// One press or release in the view's own coordinates. Releases are stored with buttons and clicks
// set to 0, so those two fields mean something for presses alone.
struct MouseEvent {
	BPoint where;
	uint32 buttons;
	int32 clicks;
};

// Records each hook call for the tests to inspect afterwards. B_NAVIGABLE makes the view a stop
// for the Tab key.
class InputView : public BView {
public:
	InputView(BRect frame, const char* name)
		: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE)
	{
	}
	// Takes the position twice, from the argument and from GetMouse, so that a test can check that
	// the two agree.
	void MouseDown(BPoint where) override
	{
		uint32 buttons = 0;
		BPoint location;
		GetMouse(&location, &buttons);
		int32 clicks = 0;
		// There is a current message only while the window dispatches one; without it, or without
		// the field, clicks stays 0.
		if (Window()->CurrentMessage() != nullptr)
			Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		downs.push_back({where, buttons, clicks});
		getMouseWhere = location;
	}
	void MouseUp(BPoint where) override { ups.push_back({where, 0, 0}); }
	// Keeps just the what code of a dragged message, not the pointer, which belongs to the caller.
	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		moves.push_back(where);
		transits.push_back(transit);
		if (drag != nullptr)
			dragWhat = drag->what;
	}
	// The bytes are copied by their count, without relying on a terminating zero. The window's
	// current message is copied whole, since it does not outlast the dispatch, and the key then
	// goes on to BView for its usual handling.
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		keyBytes.push_back(std::string(bytes, size_t(numBytes)));
		BMessage* current = Window()->CurrentMessage();
		if (current != nullptr)
			keyMessages.push_back(*current);
		BView::KeyDown(bytes, numBytes);
	}
	void KeyUp(const char* bytes, int32 numBytes) override
	{
		keyUps.push_back(std::string(bytes, size_t(numBytes)));
	}
	// Copies the message before passing it on. The call to BView matters: it hands unhandled
	// messages to the next handler, which is how they reach the parent and the window in the tests
	// below.
	void MessageReceived(BMessage* message) override
	{
		messages.push_back(*message);
		BView::MessageReceived(message);
	}

	std::vector<MouseEvent> downs, ups;
	std::vector<BPoint> moves;
	std::vector<uint32> transits;
	// Stays 0 until the pointer moves over the view with something being dragged.
	uint32 dragWhat = 0;
	BPoint getMouseWhere;
	std::vector<std::string> keyBytes, keyUps;
	std::vector<BMessage> keyMessages;
	std::vector<BMessage> messages;
};

// Stands at the end of the handler chain and records what the views pass up. Its content is 200 by
// 150 pixels with the origin at (100, 100) on the screen.
class RecordingWindow : public BWindow {
public:
	RecordingWindow()
		: BWindow(BRect(100, 100, 299, 249), "Input", B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS)
	{
	}
	void MessageReceived(BMessage* message) override
	{
		messages.push_back(*message);
		BWindow::MessageReceived(message);
	}
	std::vector<BMessage> messages;
};

// A window with two views; the second holds a child.
struct Fixture {
	// Positions of nested views add up: right starts at (100, 10) and child at (20, 30) inside it,
	// so child covers (120, 40) to (159, 79) in the window. The tests below choose their points by
	// this layout.
	Fixture()
	{
		EnsureApplication();
		window = new RecordingWindow();
		window->Lock();
		left = new InputView(BRect(10, 10, 89, 89), "left");
		right = new InputView(BRect(100, 10, 189, 139), "right");
		// Carries B_NAVIGABLE_JUMP without B_NAVIGABLE, which marks a group for keyboard
		// navigation but not a Tab stop.
		group = new BView(BRect(0, 140, 199, 149), "group", B_FOLLOW_NONE, B_NAVIGABLE_JUMP);
		child = new InputView(BRect(20, 30, 59, 69), "child");
		right->AddChild(child);
		window->AddChild(left);
		window->AddChild(right);
		window->AddChild(group);
		window->Unlock();
		window->Show();
		test_process_events();
	}
	// Also runs when a failed ASSERT leaves a test early, so the window does not stay around for
	// the next one.
	~Fixture() { CloseWindow(window); }

	RecordingWindow* window;
	// The views belong to the window, which deletes them when it closes; these pointers are valid
	// as long as the fixture is.
	InputView* left;
	InputView* right;
	InputView* child;
	BView* group;
};

// A click at windowPoint has to arrive at the view with this name, at viewPoint in that view's
// coordinates, and at neither of the other two.
struct MouseCase {
	const char* name;
	BPoint windowPoint;
	uint32 buttons;
	const char* view;
	BPoint viewPoint;
};

void PrintTo(const MouseCase& c, std::ostream* os)
{
	*os << c.name;
}


class MouseDownCases : public ::testing::TestWithParam<MouseCase> {};

} // namespace

// Presses and releases at one point, then checks all three views: the named one has to get the
// event once, the others not at all.
TEST_P(MouseDownCases, ReachTheViewUnderThePointerInItsCoordinates)
{
	const MouseCase& c = GetParam();
	Fixture f;
	InputView* views[] = {f.left, f.right, f.child};
	ASSERT_EQ(test_mouse_down(f.window, c.windowPoint, c.buttons), B_OK);
	ASSERT_EQ(test_mouse_up(f.window, c.windowPoint, c.buttons), B_OK);
	test_process_events();
	for (InputView* view : views) {
		// Also covers parent and child: a press on child must not show up in right as well.
		if (strcmp(view->Name(), c.view) != 0) {
			EXPECT_TRUE(view->downs.empty()) << view->Name();
			continue;
		}
		ASSERT_EQ(view->downs.size(), 1u) << view->Name();
		EXPECT_EQ(view->downs[0].where, c.viewPoint);
		EXPECT_EQ(view->downs[0].buttons, c.buttons);
		// The position that GetMouse gave inside the hook has to use the same coordinates as the
		// argument.
		EXPECT_EQ(view->getMouseWhere, c.viewPoint);
		ASSERT_EQ(view->ups.size(), 1u);
		EXPECT_EQ(view->ups[0].where, c.viewPoint);
	}
}

// The view point is the window point less the origins of the view and its parents. For the nested
// child that is (125, 45) - (100, 10) - (20, 30) = (5, 5). Two cases use the first and last pixel
// of left, (10, 10) and (89, 89), to check that both edges belong to it.
INSTANTIATE_TEST_SUITE_P(Cases, MouseDownCases, ::testing::Values(
	MouseCase{"PrimaryAtTheTopLeftPixel", BPoint(10, 10), B_PRIMARY_MOUSE_BUTTON, "left", BPoint(0, 0)},
	MouseCase{"SecondaryInside", BPoint(50, 60), B_SECONDARY_MOUSE_BUTTON, "left", BPoint(40, 50)},
	MouseCase{"TertiaryAtTheBottomRightPixel", BPoint(89, 89), B_TERTIARY_MOUSE_BUTTON, "left",
		BPoint(79, 79)},
	MouseCase{"NestedChildTakesItsOwnArea", BPoint(125, 45), B_PRIMARY_MOUSE_BUTTON, "child",
		BPoint(5, 5)},
	MouseCase{"ParentAroundTheChild", BPoint(105, 15), B_SECONDARY_MOUSE_BUTTON, "right",
		BPoint(5, 5)}),
	[](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

TEST(ViewInput, DoubleClickCountsTwoClicks)
{
	Fixture f;
	test_mouse_down(f.window, BPoint(20, 20));
	test_mouse_up(f.window, BPoint(20, 20));
	// The last argument is the click count put into the message; the first press leaves it out and
	// is expected to report 1.
	test_mouse_down(f.window, BPoint(20, 20), B_PRIMARY_MOUSE_BUTTON, 0, 2);
	test_mouse_up(f.window, BPoint(20, 20));
	ASSERT_EQ(f.left->downs.size(), 2u);
	EXPECT_EQ(f.left->downs[0].clicks, 1);
	EXPECT_EQ(f.left->downs[1].clicks, 2);
}

// Scrolling moves the origin of the view's bounds, and the points it receives have to move along.
TEST(ViewInput, ScrolledViewGetsPointsInItsBounds)
{
	Fixture f;
	f.window->Lock();
	f.left->ScrollTo(BPoint(100, 200));
	f.window->Unlock();
	// The size stays the same, 79 in each direction; just the origin changes.
	EXPECT_EQ(f.left->Bounds(), BRect(100, 200, 179, 279));
	test_click(f.window, BPoint(15, 20));
	ASSERT_EQ(f.left->downs.size(), 1u);
	// (15, 20) is (5, 10) from the view's corner at (10, 10), and adding the scroll origin (100,
	// 200) gives (105, 210).
	EXPECT_EQ(f.left->downs[0].where, BPoint(105, 210));
}

TEST(ViewInput, MovesReportEnteringInsideAndLeaving)
{
	Fixture f;
	test_mouse_moved(f.window, BPoint(30, 30));
	test_mouse_moved(f.window, BPoint(31, 32));
	ASSERT_FALSE(f.left->moves.empty());
	// back() is the second move: (31, 32) less the view's origin (10, 10). The first move had
	// already entered the view, so this one counts as inside.
	EXPECT_EQ(f.left->moves.back(), BPoint(21, 22));
	EXPECT_EQ(f.left->transits.back(), uint32(B_INSIDE_VIEW));
	EXPECT_EQ(f.window->LastMouseMovedView(), f.left);
}

TEST(ViewInput, WheelReachesTheWindowWithItsDeltas)
{
	Fixture f;
	// A precondition: with a focus view the wheel would go there and not to the view under the
	// pointer.
	ASSERT_EQ(f.window->CurrentFocus(), nullptr);
	test_wheel(f.window, BPoint(30, 30), 0, 2);
	test_process_events();
	// Unhandled by the views, the message passes up to the window.
	ASSERT_FALSE(f.left->messages.empty());
	EXPECT_EQ(f.left->messages[0].what, uint32(B_MOUSE_WHEEL_CHANGED));
	// Points into the window's vector, so it is read before the next wheel event, which may make
	// the vector grow and move its elements.
	const BMessage* atWindow = nullptr;
	for (const BMessage& m : f.window->messages)
		if (m.what == B_MOUSE_WHEEL_CHANGED)
			atWindow = &m;
	ASSERT_NE(atWindow, nullptr);
	// dx starts at 1 so that the 0 expected below has to come from the message.
	float dy = 0, dx = 1;
	EXPECT_EQ(atWindow->FindFloat("be:wheel_delta_y", &dy), B_OK);
	EXPECT_EQ(atWindow->FindFloat("be:wheel_delta_x", &dx), B_OK);
	EXPECT_FLOAT_EQ(dy, 2.0f);
	EXPECT_FLOAT_EQ(dx, 0.0f);

	// Scrolling away from the user gives a negative delta.
	test_wheel(f.window, BPoint(30, 30), 0, -1);
	ASSERT_EQ(f.left->messages.back().FindFloat("be:wheel_delta_y", &dy), B_OK);
	EXPECT_FLOAT_EQ(dy, -1.0f);
}

// The pointer is over left while child has the focus, so the two possible receivers differ.
TEST(ViewInput, WheelGoesToTheFocusViewWhenThereIsOne)
{
	Fixture f;
	f.window->Lock();
	f.child->MakeFocus(true);
	f.window->Unlock();
	test_wheel(f.window, BPoint(30, 30), 0, 1);
	// Exactly one message: the view must not get it once for the focus and again for the position.
	ASSERT_EQ(f.child->messages.size(), 1u);
	EXPECT_EQ(f.child->messages[0].what, uint32(B_MOUSE_WHEEL_CHANGED));
	// On its way up it passes the child's parent.
	ASSERT_EQ(f.right->messages.size(), 1u);
	EXPECT_TRUE(f.left->messages.empty());
}

namespace {

// The first two numbers go into the simulated key press, the rest is what should come out: the
// bytes, the character without modifiers, and the modifier bits that have to be set. A
// modifierBits of 0 means that none of the four main modifiers may be set.
struct KeyCase {
	const char* name;
	uint32 key;
	uint32 modifiers;
	std::string bytes;
	int32 rawChar;
	uint32 modifierBits;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
	*os << c.name;
}


class KeyCases : public ::testing::TestWithParam<KeyCase> {};

} // namespace

// Sends one key to the focused view and checks it in two places: the arguments of the hooks, and
// the fields of the message behind KeyDown.
TEST_P(KeyCases, KeyDownCarriesBytesAndModifiers)
{
	const KeyCase& c = GetParam();
	Fixture f;
	f.window->Lock();
	// Key events go to the focus view, so without this left would record nothing.
	f.left->MakeFocus(true);
	f.window->Unlock();
	ASSERT_EQ(f.window->CurrentFocus(), f.left);
	test_key_down(f.window, c.key, c.modifiers);
	test_key_up(f.window, c.key, c.modifiers);
	ASSERT_EQ(f.left->keyBytes.size(), 1u);
	EXPECT_EQ(f.left->keyBytes[0], c.bytes);
	ASSERT_EQ(f.left->keyMessages.size(), 1u);
	const BMessage& m = f.left->keyMessages[0];
	EXPECT_EQ(m.what, uint32(B_KEY_DOWN));
	const char* bytes = nullptr;
	ASSERT_EQ(m.FindString("bytes", &bytes), B_OK);
	EXPECT_EQ(std::string(bytes), c.bytes);
	// key starts at -1 so that the check for a positive number fails if the field is not filled
	// in.
	int32 mods = 0, raw = 0, key = -1;
	ASSERT_EQ(m.FindInt32("modifiers", &mods), B_OK);
	EXPECT_EQ(uint32(mods) & c.modifierBits, c.modifierBits);
	// Looks at these four bits alone, so the state of a lock key does not disturb the test.
	if (c.modifierBits == 0) {
		EXPECT_EQ(uint32(mods) & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY), 0u);
	}
	ASSERT_EQ(m.FindInt32("raw_char", &raw), B_OK);
	EXPECT_EQ(raw, c.rawChar);
	EXPECT_EQ(m.FindInt32("key", &key), B_OK);
	EXPECT_GT(key, 0);
	ASSERT_EQ(f.left->keyUps.size(), 1u);
	EXPECT_EQ(f.left->keyUps[0], c.bytes);
}

// Shift changes the bytes but not the raw character: 'A' arrives as "A" with raw 'a'. Command,
// Option and Control leave the bytes alone, so Control with 'w' gives "w" and not a control code.
// The function key case is the one whose raw character, B_FUNCTION_KEY, is not the key that was
// sent.
INSTANTIATE_TEST_SUITE_P(Cases, KeyCases, ::testing::Values(
	KeyCase{"Letter", 'a', 0, "a", 'a', 0},
	KeyCase{"ShiftedLetter", 'A', B_SHIFT_KEY, "A", 'a', B_SHIFT_KEY},
	KeyCase{"CommandLetterKeepsTheCharacter", 'x', B_COMMAND_KEY, "x", 'x', B_COMMAND_KEY},
	KeyCase{"OptionDigit", '7', B_OPTION_KEY, "7", '7', B_OPTION_KEY},
	KeyCase{"ControlLetter", 'w', B_CONTROL_KEY, "w", 'w', B_CONTROL_KEY},
	KeyCase{"Enter", B_ENTER, 0, "\n", B_ENTER, 0},
	KeyCase{"Escape", B_ESCAPE, 0, "\x1b", B_ESCAPE, 0},
	KeyCase{"Backspace", B_BACKSPACE, 0, "\x08", B_BACKSPACE, 0},
	KeyCase{"Delete", B_DELETE, 0, "\x7f", B_DELETE, 0},
	KeyCase{"LeftArrow", B_LEFT_ARROW, 0, "\x1c", B_LEFT_ARROW, 0},
	KeyCase{"RightArrow", B_RIGHT_ARROW, 0, "\x1d", B_RIGHT_ARROW, 0},
	KeyCase{"UpArrow", B_UP_ARROW, 0, "\x1e", B_UP_ARROW, 0},
	KeyCase{"DownArrow", B_DOWN_ARROW, 0, "\x1f", B_DOWN_ARROW, 0},
	KeyCase{"PageUp", B_PAGE_UP, 0, "\x0b", B_PAGE_UP, 0},
	KeyCase{"PageDown", B_PAGE_DOWN, 0, "\x0c", B_PAGE_DOWN, 0},
	KeyCase{"Home", B_HOME, 0, "\x01", B_HOME, 0},
	KeyCase{"End", B_END, 0, "\x04", B_END, 0},
	KeyCase{"FunctionKey", 0xF5, 0, "\x10", B_FUNCTION_KEY, 0}),
	[](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A modifier pressed by itself produces no character: it changes the global state and sends a
// message on press and on release, without a KeyDown.
TEST(ViewInput, ModifierKeysAloneSendModifiersChangedAndSetModifiers)
{
	Fixture f;
	f.window->Lock();
	f.left->MakeFocus(true);
	f.window->Unlock();
	test_key_down(f.window, 0, 0, B_SHIFT_KEY);
	// Read between press and release, because the state is cleared again by test_key_up.
	EXPECT_NE(modifiers() & B_SHIFT_KEY, 0u);
	key_info info;
	ASSERT_EQ(get_key_info(&info), B_OK);
	EXPECT_NE(info.modifiers & B_SHIFT_KEY, 0u);
	test_key_up(f.window, 0, B_SHIFT_KEY, B_SHIFT_KEY);
	EXPECT_EQ(modifiers() & B_SHIFT_KEY, 0u);
	std::vector<uint32> whats;
	for (const BMessage& m : f.left->messages)
		whats.push_back(m.what);
	// One message for the press and one for the release.
	ASSERT_EQ(whats.size(), 2u);
	EXPECT_EQ(whats[0], uint32(B_MODIFIERS_CHANGED));
	// old starts at -1, which has all bits set, so the check that Shift was up before the press
	// passes only with the value from the message.
	int32 mods = 0, old = -1;
	EXPECT_EQ(f.left->messages[0].FindInt32("modifiers", &mods), B_OK);
	EXPECT_EQ(f.left->messages[0].FindInt32("be:old_modifiers", &old), B_OK);
	EXPECT_NE(uint32(mods) & B_SHIFT_KEY, 0u);
	EXPECT_EQ(uint32(old) & B_SHIFT_KEY, 0u);
	// The messages no view takes end at the window.
	int atWindow = 0;
	// Counts both messages again at the window, which they reach because InputView hands them to
	// BView.
	for (const BMessage& m : f.window->messages)
		atWindow += m.what == B_MODIFIERS_CHANGED ? 1 : 0;
	EXPECT_EQ(atWindow, 2);
	EXPECT_TRUE(f.left->keyBytes.empty());
}

TEST(ViewInput, KeysWithoutACharacterSendUnmappedKeyMessages)
{
	Fixture f;
	f.window->Lock();
	f.left->MakeFocus(true);
	f.window->Unlock();
	test_key_down(f.window, 0xFD);  // F13: no character, no key number
	test_key_up(f.window, 0xFD);
	EXPECT_TRUE(f.left->keyBytes.empty());
	// Both events arrive through MessageReceived, press first, and KeyDown is not called for them.
	ASSERT_EQ(f.left->messages.size(), 2u);
	EXPECT_EQ(f.left->messages[0].what, uint32(B_UNMAPPED_KEY_DOWN));
	EXPECT_EQ(f.left->messages[1].what, uint32(B_UNMAPPED_KEY_UP));
	int32 mods = -1;
	EXPECT_EQ(f.left->messages[1].FindInt32("modifiers", &mods), B_OK);
}

// The order is left, right, child: a parent comes before its children, and Shift walks the same
// ring backwards.
TEST(ViewInput, TabMovesTheFocusAlongNavigableViews)
{
	Fixture f;
	f.window->Lock();
	f.left->MakeFocus(true);
	f.window->Unlock();
	test_key_down(f.window, B_TAB);
	EXPECT_EQ(f.window->CurrentFocus(), f.right);
	test_key_down(f.window, B_TAB);
	EXPECT_EQ(f.window->CurrentFocus(), f.child);
	// A group is no stop of its own: past the last view comes the first.
	test_key_down(f.window, B_TAB);
	EXPECT_EQ(f.window->CurrentFocus(), f.left);
	// Going back from the first view wraps around to the last one.
	test_key_down(f.window, B_TAB, B_SHIFT_KEY);
	EXPECT_EQ(f.window->CurrentFocus(), f.child);
	test_key_down(f.window, B_TAB, B_SHIFT_KEY);
	EXPECT_EQ(f.window->CurrentFocus(), f.right);
	// The views' own answers have to agree with the window's CurrentFocus.
	EXPECT_TRUE(f.right->IsFocus());
	EXPECT_FALSE(f.left->IsFocus());
}

// Two files are dropped on child; it has to get one message with both paths in their original
// order.
TEST(ViewInput, DroppedFilesArriveAsSimpleDataWithRefs)
{
	Fixture f;
	// The space in the name shows that a path comes through whole.
	std::string first = testenv::Home() + "/dropped one.txt";
	std::string second = testenv::Home() + "/two";
	ASSERT_TRUE(testenv::WriteFile(first, "x"));
	ASSERT_TRUE(testenv::WriteFile(second, "y"));
	// Borrows the characters of the two strings, which therefore have to stay unchanged until the
	// drop is done.
	const char* paths[] = {first.c_str(), second.c_str()};
	ASSERT_EQ(test_drop_files(f.window, BPoint(130, 50), paths, 2), B_OK);
	test_process_events();
	ASSERT_FALSE(f.child->messages.empty());
	const BMessage& drop = f.child->messages[0];
	EXPECT_EQ(drop.what, uint32(B_SIMPLE_DATA));
	EXPECT_TRUE(drop.WasDropped());
	// The drop point is in screen coordinates: (130, 50) in the window plus the window's origin
	// (100, 100).
	EXPECT_EQ(drop.DropPoint(), BPoint(230, 150));
	entry_ref ref;
	char path[B_PATH_NAME_LENGTH];
	ASSERT_EQ(drop.FindRef("refs", 0, &ref), B_OK);
	ASSERT_TRUE(ref.get_path(path, sizeof(path)));
	EXPECT_EQ(std::string(path), first);
	ASSERT_EQ(drop.FindRef("refs", 1, &ref), B_OK);
	ASSERT_TRUE(ref.get_path(path, sizeof(path)));
	EXPECT_EQ(std::string(path), second);
	// A third ref must not exist, so the message holds exactly the two files.
	EXPECT_NE(drop.FindRef("refs", 2, &ref), B_OK);
}

// Both views destroy objects that the window is still using to dispatch the press; the event code
// must not touch them afterwards.
TEST(ViewInput, AViewMayDeleteItselfOrQuitItsWindowOnAClick)
{
	EnsureApplication();
	class SelfDeleting : public BView {
	public:
		SelfDeleting() : BView(BRect(0, 0, 50, 50), "gone", B_FOLLOW_NONE, B_WILL_DRAW) {}
		void MouseDown(BPoint) override
		{
			// The view has to leave its parent before it is deleted, or the window would still
			// hold it. Nothing may use the object after the delete.
			RemoveSelf();
			delete this;
		}
	};
	class Quitting : public BView {
	public:
		Quitting() : BView(BRect(60, 0, 110, 50), "quit", B_FOLLOW_NONE, B_WILL_DRAW) {}
		// Quit deletes the window together with this view, so it has to be the last thing the hook
		// does.
		void MouseDown(BPoint) override { Window()->Quit(); }
	};
	BWindow* window = MakeWindow();
	window->Lock();
	window->AddChild(new SelfDeleting());
	window->AddChild(new Quitting());
	window->Unlock();
	test_click(window, BPoint(10, 10));
	test_process_events();
	EXPECT_EQ(window->FindView("gone"), nullptr);
	// Created while the window still exists: afterwards the pointer may not be used, and IsValid
	// is the way to ask whether the window is gone. For the same reason the test ends without
	// CloseWindow.
	BMessenger messenger(window);
	// The window is gone after the press; the release has nowhere to go.
	test_mouse_down(window, BPoint(70, 10));
	test_process_events();
	EXPECT_FALSE(messenger.IsValid());
}

TEST(ViewInput, ClickingIntoATextViewGivesItTheFocus)
{
	EnsureApplication();
	BWindow* window = MakeWindow();
	window->Lock();
	BTextView* text = new BTextView(BRect(10, 10, 150, 60), "text", BRect(0, 0, 140, 50),
		B_FOLLOW_NONE, B_WILL_DRAW);
	window->AddChild(text);
	// Lies below the text view, so the clicks at (50, 30) and (50, 90) each hit one of the two.
	InputView* plain = new InputView(BRect(10, 70, 150, 120), "plain");
	window->AddChild(plain);
	window->Unlock();
	test_process_events();
	EXPECT_TRUE(window->IsActive());
	test_click(window, BPoint(50, 30));
	test_process_events();
	EXPECT_TRUE(text->IsFocus());
	test_type(window, "Hi");
	EXPECT_STREQ(text->Text(), "Hi");
	// A plain view takes the focus only when it asks for it.
	test_click(window, BPoint(50, 90));
	// InputView's MouseDown does not call MakeFocus, so the click leaves the focus where it was.
	EXPECT_TRUE(text->IsFocus());
	window->Lock();
	plain->MakeFocus(true);
	window->Unlock();
	EXPECT_FALSE(text->IsFocus());
	test_type(window, "x");
	// Unchanged text together with the recorded "x" shows that the key went to the new focus view
	// alone.
	EXPECT_STREQ(text->Text(), "Hi");
	ASSERT_EQ(plain->keyBytes.size(), 1u);
	EXPECT_EQ(plain->keyBytes[0], "x");
	CloseWindow(window);
}

TEST(ViewInput, FilesDroppedOnATextViewGoToItsParents)
{
	Fixture f;
	f.window->Lock();
	// Covers (105, 15) to (160, 70) in the window. It overlaps child, but is added after it and so
	// lies in front at the drop point (130, 40).
	BTextView* text = new BTextView(BRect(5, 5, 60, 60), "description", BRect(0, 0, 55, 55),
		B_FOLLOW_NONE, B_WILL_DRAW);
	text->SetText("Call");
	f.right->AddChild(text);
	f.window->Unlock();
	std::string person = testenv::Home() + "/Ada Lovelace";
	ASSERT_TRUE(testenv::WriteFile(person, ""));
	const char* paths[] = {person.c_str()};
	ASSERT_EQ(test_drop_files(f.window, BPoint(130, 40), paths, 1), B_OK);
	test_process_events();
	// The text view does not take files: its parent gets them, the text stays.
	ASSERT_FALSE(f.right->messages.empty());
	EXPECT_EQ(f.right->messages[0].what, uint32(B_SIMPLE_DATA));
	entry_ref ref;
	EXPECT_EQ(f.right->messages[0].FindRef("refs", &ref), B_OK);
	// The name of a ref is the last part of the path, without the directory.
	EXPECT_STREQ(ref.name, "Ada Lovelace");
	// Neither the file's name nor its path may have been inserted as text.
	EXPECT_STREQ(text->Text(), "Call");
}
