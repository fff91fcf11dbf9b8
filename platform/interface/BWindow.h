// A window: a looper with a tree of views, shown as a Qt top-level widget.
// Its frame is its content area in screen coordinates. A window is made
// hidden; the first Show() starts its looper. Closing it with the title bar
// posts B_QUIT_REQUESTED, whose default handling asks QuitRequested() and
// then quits (and, with B_QUIT_ON_WINDOW_CLOSE, asks the application to
// quit as well).
#pragma once

#include "BLooper.h"
#include "BPoint.h"
#include "BRect.h"
#include "InterfaceDefs.h"
#include "SupportDefs.h"

// Forward declarations are enough because the class uses these types here only through pointers.
// Code that calls into them needs their own headers.
class BButton;
class BMenuBar;
class BView;
class WindowBacking;

// Titled, modal, document and bordered carry the same numbers as their looks, but floating is 21
// here and 7 in window_look, and untyped (0) has no look at all. A plain cast from type to look
// would therefore go wrong for those two.
enum window_type {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21,
};

enum window_look {
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7,
};

// By value, 1 to 3 are the modal feels and 4 to 6 the floating ones. The lines are not in numeric
// order: the subset feels (2 and 5) stand before the application ones (1 and 4).
enum window_feel {
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6,
};

// One bit for each flag, so they combine with | and are tested with &. B_NOT_RESIZABLE (0x2) is a
// bit of its own, not the sum of the two directions: B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE gives
// 0xC, which a test for 0x2 misses.
enum : uint32 {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
	B_SAME_POSITION_IN_ALL_WORKSPACES = 0x00200000,
	B_AUTO_UPDATE_SIZE_LIMITS = 0x00400000,
	B_CLOSE_ON_ESCAPE = 0x00800000,
};

// The inline getters read the fields directly and take no lock of their own, so a caller on
// another thread has to hold the looper's lock to get a steady answer.
class BWindow : public BLooper {
public:
	// _Init() takes a look and a feel but no window_type, so a type must become such a pair before
	// it can be passed on.
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	// Hooks
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void Quit() override;
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
	virtual void WorkspaceActivated(int32 workspace, bool active);
	virtual void WindowActivated(bool active);
	virtual void MenusBeginning();
	virtual void MenusEnded();
	virtual void Zoom(BPoint origin, float width, float height);
	virtual void Minimize(bool minimize);
	virtual void ScreenChanged(BRect screenFrame, color_space space);
	virtual void Show();
	virtual void Hide();
	// The level is a count, not a flag. It starts at 1, so a new window is hidden; at level 2 it
	// would have to drop twice before this turns false.
	bool IsHidden() const { return fShowLevel > 0; }
	bool IsMinimized() const;

	// Views
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const;
	// Null when no view has the focus, which is also the state a window starts in.
	BView* CurrentFocus() const { return fFocus; }
	BView* LastMouseMovedView() const { return fLastMouseMovedView; }
	BButton* DefaultButton() const { return fDefaultButton; }
	void SetDefaultButton(BButton* button);
	BMenuBar* KeyMenuBar() const { return fKeyMenuBar; }
	// Stores the pointer and nothing else: the previous bar is neither deleted nor told. Passing
	// null clears it.
	void SetKeyMenuBar(BMenuBar* bar) { fKeyMenuBar = bar; }

	// Frame and look
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	void CenterOnScreen();
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
	void SetZoomLimits(float maxWidth, float maxHeight);
	void SetTitle(const char* title);
	const char* Title() const;
	status_t SetType(window_type type);
	// No type is stored among the fields; the window keeps only fLook and fFeel, so the answer has
	// to come from those two.
	window_type Type() const;
	status_t SetLook(window_look look);
	window_look Look() const { return fLook; }
	status_t SetFeel(window_feel feel);
	window_feel Feel() const { return fFeel; }
	status_t SetFlags(uint32 flags);
	uint32 Flags() const { return fFlags; }
	bool IsModal() const;
	bool IsFloating() const;
	uint32 Workspaces() const { return fWorkspaces; }
	void SetWorkspaces(uint32 workspaces);

	BPoint ConvertToScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertFromScreen(BRect rect) const;
	// Converts in place, overwriting the caller's point. The pointer is dereferenced unchecked, so
	// it must not be null.
	void ConvertToScreen(BPoint* point) const { *point = ConvertToScreen(*point); }
	void ConvertFromScreen(BPoint* point) const { *point = ConvertFromScreen(*point); }

	void Activate(bool active = true);
	bool IsActive() const { return fActive; }
	// Reads the same flag as IsActive(), so the two agree at all times; it says nothing about
	// stacking order.
	bool IsFront() const { return fActive; }
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const { return fPulseRate; }
	void UpdateIfNeeded();
	// These four calls have empty bodies. They hold back no drawing and count nothing, so code
	// that uses them need not balance them.
	void DisableUpdates() {}
	void EnableUpdates() {}
	void BeginViewTransaction() {}
	void EndViewTransaction() {}
	void Flush() const;
	void Sync() const;
	bool NeedsUpdate() const;

	// Menu shortcuts of the window (Command plus the key).
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	void RemoveShortcut(uint32 key, uint32 modifiers);

	// For the layer.
	WindowBacking* Backing() const { return fBacking; }
	BView* TopView() const { return fTopView; }

protected:
	void QuitHook() override;
	void LoopStarted() override;

private:
	void _RenderFirstWindowIfAsked();
	// These three classes can reach the private members, so changing a field or an underscored
	// method here may also require changes in them.
	friend class BView;
	friend class WindowBacking;
	friend class WindowWidget;
	void _Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace);
	void _SetFocus(BView* view, bool focus);
	void _ViewRemoved(BView* view);
	void _ApplyLook();
	void _ApplyGeometry();
	void _FrameChanged(BRect frame, bool fromSystem);
	bool _HandleShortcut(BMessage* message);

	WindowBacking* fBacking = nullptr;
	BView* fTopView = nullptr;
	// This and the next three are plain pointers to views and own nothing by their type. One left
	// set after its view is deleted would dangle, and the public getters would hand it out.
	BView* fFocus = nullptr;
	BView* fLastMouseMovedView = nullptr;
	BButton* fDefaultButton = nullptr;
	BMenuBar* fKeyMenuBar = nullptr;
	BRect fFrame;
	char* fTitle = nullptr;
	// Look, feel, flags and workspaces have no default value, unlike their neighbours, so both
	// constructors must see them set before anything reads them.
	window_look fLook;
	window_feel fFeel;
	uint32 fFlags;
	uint32 fWorkspaces;
	// Above 0 means hidden; see IsHidden().
	int32 fShowLevel = 1;
	bool fActive = false;
	bool fShownOnce = false;
	// bigtime_t counts microseconds, so the default is half a second.
	bigtime_t fPulseRate = 500000;
	// The starting limits are wide open: 0 to 32768 in each direction.
	float fMinWidth = 0, fMaxWidth = 32768, fMinHeight = 0, fMaxHeight = 32768;
};

// Renders a window's content, as it would be shown, into a PNG file. Works
// with the offscreen platform; the window need not be shown.
status_t render_window_to_png(BWindow* window, const char* path);
