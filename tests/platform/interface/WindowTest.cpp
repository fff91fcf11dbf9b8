// Windows and the view tree: frames, resizing modes, closing, hooks,
// archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDefs.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BView.h"
#include "BWindow.h"
#include "Clock.h"
#include "InterfaceTestSupport.h"

using namespace interface_test;

namespace {

// Drives windows and view trees through their public calls and checks the frames, hook calls and
// archives that result. Most window tests build the tree under the window's lock, change it,
// unlock, and finish with CloseWindow, after which the window and its views must not be touched.
// Small subclasses record the hooks they receive in vectors or in a log shared by several views,
// so both count and order can be compared. Closing, keys, activation and pulses pass through the
// event queue, so those tests run test_process_events before they look.
struct ResizeCase {
	const char* name;
	uint32 mode;
	BRect after;  // the child's frame after the parent grew by 40 by 20
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResizeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ResizeCase& c, std::ostream* os)
{
	*os << c.name;
}


class ResizingModes : public ::testing::TestWithParam<ResizeCase> {};

class FrameView : public BView {
public:
	// B_FRAME_EVENTS is the default because BView reports frame changes only to views that carry
	// this flag; without it both vectors would stay empty.
	FrameView(BRect frame, uint32 mode, uint32 flags = B_FRAME_EVENTS)
		: BView(frame, "child", mode, flags)
	{
	}
	// The size is kept as a point, width in x and height in y, so it can be compared in one step.
	void FrameResized(float w, float h) override { resized.push_back(BPoint(w, h)); }
	void FrameMoved(BPoint where) override { moved.push_back(where); }
	std::vector<BPoint> resized, moved;
};

} // namespace

TEST_P(ResizingModes, ChildFollowsItsParent)
{
	const ResizeCase& c = GetParam();
	BWindow* window = MakeWindow(199, 199);
	window->Lock();
	BView* parent = new BView(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	// Edges are inclusive coordinates, so this child has a width and height of 29. It leaves 99 -
	// 49 = 50 to the parent's right edge and 99 - 59 = 40 to its bottom edge, the distances that
	// the right and bottom modes have to keep.
	FrameView* child = new FrameView(BRect(20, 30, 49, 59), c.mode);
	parent->AddChild(child);
	window->AddChild(parent);
	// The parent becomes (0, 0, 139, 119). The child is already attached here, so its hooks can
	// report the change.
	parent->ResizeBy(40, 20);
	window->Unlock();
	EXPECT_EQ(child->Frame(), c.after);
	// The expected hook calls are derived from the expected frame: one call if the size or the
	// position differs from the start, none if it does not. "Right" only moves, "LeftRight" only
	// resizes, and "AllSides" keeps its left top corner and so only resizes too.
	bool sizeChanged = c.after.Width() != 29 || c.after.Height() != 29;
	bool moved = c.after.LeftTop() != BPoint(20, 30);
	EXPECT_EQ(child->resized.size(), sizeChanged ? 1u : 0u);
	EXPECT_EQ(child->moved.size(), moved ? 1u : 0u);
	// The check for an empty vector is needed because EXPECT_EQ above does not end the test, and
	// indexing an empty vector is undefined.
	if (sizeChanged && !child->resized.empty()) {
		EXPECT_EQ(child->resized[0], BPoint(c.after.Width(), c.after.Height()));
	}
	CloseWindow(window);
}

// Following one far edge shifts the child by the full growth: Right gives 20 + 40 = 60 and 49 + 40
// = 89. Following both edges moves only the far one, so LeftRight keeps 20 and ends at 89.
// Centring shifts by half the growth, 20 across and 10 down, which gives (40, 40). The names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ResizingModes, ::testing::Values(
	ResizeCase{"None", B_FOLLOW_NONE, BRect(20, 30, 49, 59)},
	ResizeCase{"LeftTop", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(20, 30, 49, 59)},
	ResizeCase{"Right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(60, 30, 89, 59)},
	ResizeCase{"Bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(20, 50, 49, 79)},
	ResizeCase{"LeftRight", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(20, 30, 89, 59)},
	ResizeCase{"TopBottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(20, 30, 49, 79)},
	ResizeCase{"AllSides", B_FOLLOW_ALL_SIDES, BRect(20, 30, 89, 79)},
	ResizeCase{"RightBottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(60, 50, 89, 79)},
	ResizeCase{"Centred", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(40, 40, 69, 69)}),
	[](const ::testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

// One step of a single pixel moves the centre by half a pixel, so 40 steps must move the view by
// 20, from 40 to 60. If every step were rounded by itself, rounding down would leave the view at
// 40 and rounding up would carry it to 80.
TEST(ResizingModesNested, CentredViewsStayCentredThroughSmallSteps)
{
	BWindow* window = MakeWindow(99, 99);
	window->Lock();
	BView* centred = new BView(BRect(40, 40, 59, 59), "c", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, 0);
	window->AddChild(centred);
	// A window resized by the user grows a pixel at a time.
	for (int i = 0; i < 40; i++)
		window->ResizeBy(1, 1);
	window->Unlock();
	EXPECT_EQ(centred->Frame(), BRect(60, 60, 79, 79));
	CloseWindow(window);
}

TEST(ResizingModesNested, GrandchildrenFollowTheirResizedParent)
{
	BWindow* window = MakeWindow(199, 199);
	window->Lock();
	BView* all = new BView(window->Bounds(), "all", B_FOLLOW_ALL_SIDES, 0);
	// The window grows by 100 across and 50 down. The bar keeps its height and its distance to the
	// bottom, so its top goes from 180 to 230, while its right edge goes from 199 to 299.
	BView* bottomBar = new BView(BRect(0, 180, 199, 199), "bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, 0);
	// The button depends on the bar, not on the window: the bar gets 100 wider but no taller, so
	// the button moves from 150 to 250 and stays at 2 vertically.
	BView* button = new BView(BRect(150, 2, 195, 17), "button", B_FOLLOW_RIGHT | B_FOLLOW_TOP, 0);
	bottomBar->AddChild(button);
	all->AddChild(bottomBar);
	window->AddChild(all);
	window->ResizeTo(299, 249);
	window->Unlock();
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 299, 249));
	EXPECT_EQ(all->Frame(), BRect(0, 0, 299, 249));
	EXPECT_EQ(bottomBar->Frame(), BRect(0, 230, 299, 249));
	EXPECT_EQ(button->Frame(), BRect(250, 2, 295, 17));
	// Conversion adds up the offsets of all ancestors: the window's 100, then the bar's top of 230
	// and the button's 2 inside it, which makes 232 down.
	EXPECT_EQ(button->ConvertToScreen(BPoint(0, 0)), BPoint(100 + 250, 100 + 232));
	CloseWindow(window);
}

namespace {

// Gives the same answer, fixed at construction, to every quit request and counts how often it was
// asked, so a test can tell a refusal from a request that never came.
class HookWindow : public BWindow {
public:
	HookWindow(bool agree)
		: BWindow(BRect(50, 60, 249, 159), "Hooks", B_DOCUMENT_WINDOW, 0), fAgree(agree)
	{
	}
	bool QuitRequested() override
	{
		asked++;
		return fAgree;
	}
	void FrameResized(float w, float h) override { resized.push_back(BPoint(w, h)); }
	void FrameMoved(BPoint where) override { moved.push_back(where); }
	int asked = 0;
	std::vector<BPoint> resized, moved;

private:
	bool fAgree;
};

} // namespace

TEST(Windows, FrameIsTheContentAreaOnScreen)
{
	EnsureApplication();
	HookWindow* window = new HookWindow(true);
	EXPECT_EQ(window->Frame(), BRect(50, 60, 249, 159));
	// Bounds has the size of the frame but starts at the origin: 249 - 50 = 199 and 159 - 60 = 99.
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 199, 99));
	EXPECT_TRUE(window->IsHidden());
	window->Show();
	EXPECT_FALSE(window->IsHidden());
	window->Lock();
	window->MoveTo(70, 80);
	window->ResizeBy(10, 20);
	window->Unlock();
	test_process_events();
	// The width grows from 199 to 209 and the height from 99 to 119, so from the new corner (70,
	// 80) the far edges are 279 and 199.
	EXPECT_EQ(window->Frame(), BRect(70, 80, 279, 199));
	// The test has to stop here if nothing was reported, since back() on an empty vector is
	// undefined. Only the last report is compared, so intermediate ones are allowed.
	ASSERT_FALSE(window->resized.empty());
	EXPECT_EQ(window->resized.back(), BPoint(209, 119));
	ASSERT_FALSE(window->moved.empty());
	EXPECT_EQ(window->moved.back(), BPoint(70, 80));
	EXPECT_EQ(window->ConvertToScreen(BPoint(5, 6)), BPoint(75, 86));
	EXPECT_EQ(window->ConvertFromScreen(BPoint(75, 86)), BPoint(5, 6));
	window->Hide();
	EXPECT_TRUE(window->IsHidden());
	CloseWindow(window);
}

TEST(Windows, ActivationReachesTheWindowAndItsViews)
{
	EnsureApplication();
	class ActiveView : public BView {
	public:
		ActiveView() : BView(BRect(0, 0, 10, 10), "v", B_FOLLOW_NONE, 0) {}
		void WindowActivated(bool active) override { states.push_back(active); }
		std::vector<bool> states;
	};
	class ActiveWindow : public BWindow {
	public:
		ActiveWindow(float x) : BWindow(BRect(x, 10, x + 100, 110), "A", B_TITLED_WINDOW, 0) {}
		void WindowActivated(bool active) override { states.push_back(active); }
		std::vector<bool> states;
	};
	ActiveWindow* first = new ActiveWindow(10);
	ActiveView* view = new ActiveView();
	// The view joins before the first Show, so it misses no activation and its history can be
	// compared with the window's as a whole.
	first->AddChild(view);
	first->Show();
	test_process_events();
	EXPECT_TRUE(first->IsActive());
	ASSERT_FALSE(first->states.empty());
	EXPECT_TRUE(first->states.back());
	ActiveWindow* second = new ActiveWindow(300);
	second->Show();
	test_process_events();
	EXPECT_TRUE(second->IsActive());
	EXPECT_FALSE(first->IsActive());
	// Showing the second window takes the activation away, and the first must be told so, not
	// merely answer differently to IsActive.
	EXPECT_FALSE(first->states.back());
	EXPECT_EQ(view->states, first->states);
	first->Activate();
	test_process_events();
	EXPECT_TRUE(first->IsActive());
	EXPECT_TRUE(view->states.back());
	CloseWindow(second);
	CloseWindow(first);
}

TEST(Windows, SizeLimitsClampResizing)
{
	BWindow* window = MakeWindow(199, 99);
	window->Lock();
	// The order is minimum width, maximum width, minimum height, maximum height. Each direction is
	// clamped by itself: 1000 by 10 becomes 300 by 80, and 100 by 1000 becomes 150 by 200. The
	// result is visible at once, while the lock is still held.
	window->SetSizeLimits(150, 300, 80, 200);
	window->ResizeTo(1000, 10);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 80));
	window->ResizeTo(100, 1000);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 150, 200));
	float minW, maxW, minH, maxH;
	window->GetSizeLimits(&minW, &maxW, &minH, &maxH);
	EXPECT_EQ(minW, 150);
	EXPECT_EQ(maxH, 200);
	window->Unlock();
	CloseWindow(window);
}

// B_NOT_RESIZABLE does not hold back a ResizeTo from the program: the height goes from 39 to 125,
// so the frame's bottom becomes 10 + 125 = 135.
TEST(Windows, ANotResizableWindowTakesTheSizeTheProgramGives)
{
	EnsureApplication();
	BWindow* window = new BWindow(BRect(10, 10, 209, 49), "Agendo_NextWin", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	window->SetType(B_BORDERED_WINDOW);
	// This must follow SetType, which sets a look of its own and would replace this one.
	window->SetLook(B_MODAL_WINDOW_LOOK);
	window->Show();
	window->Lock();
	window->ResizeTo(199, 125);
	window->Unlock();
	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->Bounds(), BRect(0, 0, 199, 125));
	EXPECT_EQ(window->Frame(), BRect(10, 10, 209, 135));
	CloseWindow(window);
}

TEST(Windows, TypesLooksTitleAndWorkspaces)
{
	BWindow* window = MakeWindow();
	window->Lock();
	EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
	window->SetType(B_BORDERED_WINDOW);
	EXPECT_EQ(window->Type(), B_BORDERED_WINDOW);
	EXPECT_EQ(window->Look(), B_BORDERED_WINDOW_LOOK);
	window->SetLook(B_MODAL_WINDOW_LOOK);
	EXPECT_EQ(window->Look(), B_MODAL_WINDOW_LOOK);
	// Being modal comes from the feel alone here; the type is still the bordered one. Setting the
	// floating type below then replaces the feel as well.
	window->SetFeel(B_MODAL_APP_WINDOW_FEEL);
	EXPECT_TRUE(window->IsModal());
	window->SetType(B_FLOATING_WINDOW);
	EXPECT_TRUE(window->IsFloating());
	window->SetTitle("Next events");
	EXPECT_STREQ(window->Title(), "Next events");
	// Workspaces are a bit mask with one bit for each workspace, so the first one, index 0, is the
	// value 1.
	EXPECT_EQ(window->Workspaces(), 1u << current_workspace());
	window->SetWorkspaces(B_ALL_WORKSPACES);
	EXPECT_EQ(window->Workspaces(), B_ALL_WORKSPACES);
	window->SetFlags(B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	EXPECT_EQ(window->Flags(), uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));
	window->Unlock();
	EXPECT_EQ(count_workspaces(), 4);
	CloseWindow(window);
}

TEST(Windows, ClosingAsksQuitRequested)
{
	EnsureApplication();
	HookWindow* stubborn = new HookWindow(false);
	stubborn->Show();
	// The messenger is made while the window lives, because it can still be asked about its target
	// after the window is deleted, when the pointer itself may no longer be used.
	BMessenger stubbornMessenger(stubborn);
	test_close_window(stubborn);
	test_process_events();
	EXPECT_EQ(stubborn->asked, 1);
	EXPECT_TRUE(stubbornMessenger.IsValid());

	HookWindow* willing = new HookWindow(true);
	willing->Show();
	BMessenger willingMessenger(willing);
	test_close_window(willing);
	test_process_events();
	// The window said yes and is gone.
	EXPECT_FALSE(willingMessenger.IsValid());
	CloseWindow(stubborn);
}

// The posted message takes the same path through QuitRequested as the close button. The window
// deletes itself when it agrees, so there is no CloseWindow at the end.
TEST(Windows, QuitRequestedFromAButtonClosesTheWindow)
{
	EnsureApplication();
	HookWindow* window = new HookWindow(true);
	window->Show();
	BMessenger messenger(window);
	window->PostMessage(B_QUIT_REQUESTED);
	test_process_events();
	EXPECT_FALSE(messenger.IsValid());
}

TEST(Windows, ShortcutsTakeCommandKeysBeforeTheFocusView)
{
	EnsureApplication();
	class ShortcutWindow : public BWindow {
	public:
		ShortcutWindow() : BWindow(BRect(10, 10, 200, 100), "Keys", B_TITLED_WINDOW, 0) {}
		void MessageReceived(BMessage* message) override
		{
			whats.push_back(message->what);
			BWindow::MessageReceived(message);
		}
		std::vector<uint32> whats;
	};
	class KeyView : public BView {
	public:
		KeyView() : BView(BRect(0, 0, 50, 50), "keys", B_FOLLOW_NONE, B_WILL_DRAW) {}
		void KeyDown(const char* bytes, int32) override { keys += bytes; }
		std::string keys;
	};
	ShortcutWindow* window = new ShortcutWindow();
	window->Lock();
	KeyView* view = new KeyView();
	window->AddChild(view);
	// Letter case does not matter for the key: this shortcut is added as 'N' and is hit, and later
	// removed, as 'n'. The modifiers do matter, so the entry with Shift is a separate one.
	window->AddShortcut('N', B_COMMAND_KEY, new BMessage('Enew'));
	window->AddShortcut('n', B_COMMAND_KEY | B_SHIFT_KEY, new BMessage('ENEW'));
	view->MakeFocus(true);
	window->Unlock();
	window->Show();
	test_process_events();
	test_key_down(window, 'n', B_COMMAND_KEY);
	test_key_down(window, 'N', B_COMMAND_KEY | B_SHIFT_KEY);
	// Without the Command key no shortcut matches, so this key goes to the focus view and is the
	// only one it sees so far.
	test_key_down(window, 'n');
	test_process_events();
	EXPECT_EQ(window->whats, (std::vector<uint32>{'Enew', 'ENEW'}));
	EXPECT_EQ(view->keys, "n");
	window->Lock();
	window->RemoveShortcut('n', B_COMMAND_KEY);
	window->Unlock();
	test_key_down(window, 'n', B_COMMAND_KEY);
	test_process_events();
	EXPECT_EQ(window->whats.size(), 2u);
	// With its shortcut gone, Command and 'n' falls through to the focus view, which adds a second
	// "n"; the window gets no further message.
	EXPECT_EQ(view->keys, "nn");
	CloseWindow(window);
}

// A closed window deletes the messages of the shortcuts it still holds.
TEST(Windows, ClosingDeletesTheShortcutMessages)
{
	EnsureApplication();
	// Static because a member function of a local class cannot use an automatic variable of the
	// enclosing function. It is reset below so that a repeated run in the same process starts from
	// zero.
	static int alive = 0;
	struct CountedMessage : BMessage {
		explicit CountedMessage(uint32 what) : BMessage(what) { alive++; }
		~CountedMessage() override { alive--; }
	};
	alive = 0;
	BWindow* window = new BWindow(BRect(10, 10, 200, 100), "Keys", B_TITLED_WINDOW, 0);
	window->AddShortcut('a', B_COMMAND_KEY, new CountedMessage('Ea'));
	window->AddShortcut('b', B_COMMAND_KEY, new CountedMessage('Eb'));
	// The same key and modifiers again replace the entry before and delete its message: three were
	// made, one is gone, so two are alive.
	window->AddShortcut('b', B_COMMAND_KEY, new CountedMessage('Eb2'));
	EXPECT_EQ(alive, 2);
	CloseWindow(window);
	EXPECT_EQ(alive, 0);
}

TEST(Windows, NotClosableIgnoresTheCloseButton)
{
	EnsureApplication();
	HookWindow* window = new HookWindow(true);
	window->SetFlags(B_NOT_CLOSABLE);
	window->Show();
	test_close_window(window);
	test_process_events();
	// The flag stops the request before QuitRequested is called; a willing window would otherwise
	// have been closed.
	EXPECT_EQ(window->asked, 0);
	CloseWindow(window);
}

namespace {

// Views of one test write to the same log, which shows the order of hooks across views. The log is
// borrowed, not owned, so it must outlive the views.
class TreeView : public BView {
public:
	TreeView(const char* name, std::vector<std::string>* log, uint32 flags = 0)
		: BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, flags), fLog(log)
	{
	}
	void AttachedToWindow() override { fLog->push_back(std::string("attached ") + Name()); }
	void AllAttached() override { fLog->push_back(std::string("all attached ") + Name()); }
	void DetachedFromWindow() override { fLog->push_back(std::string("detached ") + Name()); }
	void AllDetached() override { fLog->push_back(std::string("all detached ") + Name()); }
	void Pulse() override { fLog->push_back(std::string("pulse ") + Name()); }

private:
	std::vector<std::string>* fLog;
};

} // namespace

TEST(ViewTree, HooksRunParentsFirstAndTheAllHooksChildrenFirst)
{
	std::vector<std::string> log;
	BWindow* window = MakeWindow();
	window->Lock();
	TreeView* parent = new TreeView("parent", &log);
	TreeView* child = new TreeView("child", &log);
	// The subtree is put together before it meets the window, so the single AddChild below sets
	// off the hooks of both views.
	parent->AddChild(child);
	window->AddChild(parent);
	EXPECT_EQ(log, (std::vector<std::string>{"attached parent", "attached child",
		"all attached child", "all attached parent"}));
	EXPECT_EQ(child->Window(), window);
	EXPECT_EQ(child->Parent(), parent);
	EXPECT_EQ(window->FindView("child"), child);
	EXPECT_EQ(window->CountChildren(), 1);
	EXPECT_EQ(window->ChildAt(0), parent);
	log.clear();
	EXPECT_TRUE(parent->RemoveSelf());
	EXPECT_EQ(child->Window(), nullptr);
	EXPECT_EQ(log, (std::vector<std::string>{"detached parent", "detached child",
		"all detached child", "all detached parent"}));
	EXPECT_EQ(window->FindView("child"), nullptr);
	window->Unlock();
	// After RemoveSelf the window no longer owns the view, so the test deletes it; its child is
	// still attached to it and goes with it.
	delete parent;
	CloseWindow(window);
}

namespace {

// Adds a child, and a child of that child, while it is being attached.
class BuildingView : public TreeView {
public:
	BuildingView(std::vector<std::string>* log) : TreeView("builder", log), fLog(log) {}
	void AttachedToWindow() override
	{
		// Logs the builder itself before its children are added, since adding them runs their
		// hooks at once.
		TreeView::AttachedToWindow();
		TreeView* built = new TreeView("built", fLog);
		AddChild(built);
		built->AddChild(new TreeView("inner", fLog));
	}

private:
	std::vector<std::string>* fLog;
};

} // namespace

TEST(ViewTree, ViewsAddedWhileAttachingAreAttachedOnce)
{
	std::vector<std::string> log;
	BWindow* window = MakeWindow();
	window->Lock();
	window->AddChild(new BuildingView(&log));
	// The builder is already attached when its hook runs, so "built" gets both its hooks inside
	// AddChild, and "inner" gets both after that. Going on to the children once the hook returns
	// must not attach them again; only the builder's own AllAttached is still due.
	EXPECT_EQ(log, (std::vector<std::string>{"attached builder", "attached built",
		"all attached built", "attached inner", "all attached inner", "all attached builder"}));
	EXPECT_EQ(window->FindView("builder")->CountChildren(), 1);
	log.clear();
	// A view added later is told once as well, and so is one moved elsewhere.
	window->FindView("built")->AddChild(new TreeView("later", &log));
	EXPECT_EQ(log, (std::vector<std::string>{"attached later", "all attached later"}));
	log.clear();
	BView* inner = window->FindView("inner");
	// Moving a view means removing it and adding it again, so it hears the full detach pair and
	// then the full attach pair.
	inner->RemoveSelf();
	window->AddChild(inner);
	EXPECT_EQ(log, (std::vector<std::string>{"detached inner", "all detached inner",
		"attached inner", "all attached inner"}));
	window->Unlock();
	CloseWindow(window);
}

TEST(ViewTree, PulseReachesOnlyViewsThatAskForIt)
{
	std::vector<std::string> log;
	BWindow* window = MakeWindow();
	window->Lock();
	window->AddChild(new TreeView("quiet", &log));
	window->AddChild(new TreeView("pulsing", &log, B_PULSE_NEEDED));
	// The rate is in microseconds. One second leaves the timer little chance to add a pulse of its
	// own beside the one posted by hand, which would break the exact comparison.
	window->SetPulseRate(1000000);
	EXPECT_EQ(window->PulseRate(), 1000000);
	log.clear();
	window->Unlock();
	window->PostMessage(B_PULSE);
	test_process_events();
	EXPECT_EQ(log, (std::vector<std::string>{"pulse pulsing"}));
	CloseWindow(window);
}

TEST(ViewTree, PulseRateSetBeforeTheFirstShowStartsPulsing)
{
	EnsureApplication();
	std::vector<std::string> log;
	BWindow* window = new BWindow(BRect(100, 100, 200, 200), "Pulsing", B_TITLED_WINDOW, 0);
	window->Lock();
	window->AddChild(new TreeView("pulsing", &log, B_PULSE_NEEDED));
	window->SetPulseRate(10000);
	window->Show();
	window->Unlock();
	log.clear();
	// Five seconds at most. The loop ends with the first pulse, due after about 10 milliseconds,
	// so the full wait is spent only on failure.
	const bigtime_t deadline = system_time() + 5000000;
	while (log.empty() && system_time() < deadline)
		test_process_events();
	EXPECT_EQ(log.empty() ? std::string() : log.front(), "pulse pulsing");
	CloseWindow(window);
}

TEST(ViewTree, HiddenViewsAndTheirChildren)
{
	BWindow* window = MakeWindow();
	window->Lock();
	BView* parent = new BView(BRect(0, 0, 50, 50), "p", B_FOLLOW_NONE, 0);
	BView* child = new BView(BRect(0, 0, 10, 10), "c", B_FOLLOW_NONE, 0);
	parent->AddChild(child);
	window->AddChild(parent);
	EXPECT_FALSE(child->IsHidden());
	parent->Hide();
	EXPECT_TRUE(child->IsHidden());
	EXPECT_TRUE(parent->IsHidden());
	parent->Show();
	EXPECT_FALSE(child->IsHidden());
	// A point finds the deepest view under it: (5, 5) lies in both views and gives the child,
	// while (30, 30) is beyond the child's edge at 10 and gives the parent.
	EXPECT_EQ(window->FindView(BPoint(5, 5)), child);
	EXPECT_EQ(window->FindView(BPoint(30, 30)), parent);
	window->Unlock();
	CloseWindow(window);
}

TEST(ViewArchive, FrameNameModeFlagsColoursAndChildrenSurvive)
{
	EnsureApplication();
	BView original(BRect(1, 2, 15, 16), "Vigilbar", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_PULSE_NEEDED);
	// The three colours differ in every component, so a mix-up between them in the archive would
	// show.
	original.SetViewColor(10, 20, 30);
	original.SetHighColor(40, 50, 60, 70);
	original.SetLowColor(80, 90, 100);
	original.SetFontSize(11);
	original.AddChild(new BView(BRect(0, 0, 3, 3), "inner", B_FOLLOW_NONE, 0));
	BMessage archive;
	ASSERT_EQ(original.Archive(&archive, true), B_OK);
	// The object is built from the class name stored in the archive and belongs to the caller,
	// hence the delete below. A null result stays null through dynamic_cast and is caught by the
	// assertion.
	BArchivable* object = instantiate_object(&archive);
	BView* copy = dynamic_cast<BView*>(object);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->Frame(), original.Frame());
	EXPECT_STREQ(copy->Name(), "Vigilbar");
	EXPECT_EQ(copy->ResizingMode(), original.ResizingMode());
	EXPECT_EQ(copy->Flags(), original.Flags());
	EXPECT_EQ(copy->ViewColor(), make_color(10, 20, 30));
	EXPECT_EQ(copy->HighColor(), make_color(40, 50, 60, 70));
	EXPECT_EQ(copy->LowColor(), make_color(80, 90, 100));
	BFont font;
	copy->GetFont(&font);
	EXPECT_EQ(font.Size(), 11);
	ASSERT_EQ(copy->CountChildren(), 1);
	EXPECT_STREQ(copy->ChildAt(0)->Name(), "inner");
	delete copy;

	BMessage shallow;
	// With false the children are left out, although the original still has one.
	ASSERT_EQ(original.Archive(&shallow, false), B_OK);
	BView* alone = dynamic_cast<BView*>(instantiate_object(&shallow));
	ASSERT_NE(alone, nullptr);
	EXPECT_EQ(alone->CountChildren(), 0);
	delete alone;
}

TEST(ViewArchive, MalformedArchiveGivesNoView)
{
	BMessage bogus('junk');
	// Two ways to fail: a class name that cannot be found, and below a message with no fields at
	// all. Both must give null, not a half-filled view.
	bogus.AddString("class", "NoSuchView");
	EXPECT_EQ(instantiate_object(&bogus), nullptr);
	BMessage empty;
	EXPECT_EQ(BView::Instantiate(&empty), nullptr);
}
