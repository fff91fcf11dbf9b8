/*
 * Implements a BeOS-style window on top of a Qt widget. Qt events arrive at WindowWidget, which
 * turns close, activation and key events into messages; DispatchMessage then translates those
 * messages into the hooks of the window and its views. Geometry travels both ways through
 * _FrameChanged, with the backing's settingGeometry flag marking changes the program itself is
 * making. Children belong to one top view that fills the window, and the pointers to the focus
 * view, default button, key menu bar and last moused view have to be dropped when their view
 * leaves that tree. The pulse timer runs only once the looper has started, which the first Show()
 * brings about.
 */
#include "BWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "BApplication.h"
#include "BButton.h"
#include "BMenuBar.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BView.h"
#include "Clock.h"
#include "QtSupport.h"
#include "ViewBacking.h"
#include "WindowBacking.h"

namespace {

// The message belongs to the table and is deleted when the shortcut is replaced, removed or its
// window destroyed. The target is a plain pointer that the table does not own, so it has to stay
// valid while the shortcut exists.
struct Shortcut {
	BMessage* message;
	BHandler* target;
};

// Shortcuts by window, then by lowercased key and the Shift, Option and Control bits. Command is
// left out of the inner key because _HandleShortcut demands it beforehand.
std::map<const BWindow*, std::map<std::pair<uint32, uint32>, Shortcut>>& shortcut_table()
{
	// Allocated once and not freed, so windows destroyed late during program exit can still look
	// themselves up.
	static auto* table = new std::map<const BWindow*, std::map<std::pair<uint32, uint32>, Shortcut>>;
	return *table;
}

// Finds the deepest visible view under the point by descending the tree, converting the point into
// the local coordinates of the view at each level.
BView* find_view_at(BView* view, BPoint point)
{
	// point is in the coordinates of view's parent.
	if (view->IsHidden() || !view->Frame().Contains(point))
		return nullptr;
	BPoint local = view->ConvertFromParent(point);
	// Goes from the last child to the first, so where siblings overlap the one later in the list
	// wins.
	for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
		BView* found = find_view_at(view->ChildAt(i), local);
		if (found != nullptr)
			return found;
	}
	// No child claimed the point, so the view itself is the answer.
	return view;
}

// Collects the Tab order depth first: a parent before its children, siblings in child order. A
// hidden view drops its whole subtree.
void collect_navigable(BView* view, std::vector<BView*>& into)
{
	if (view->IsHidden())
		return;
	// B_NAVIGABLE_JUMP marks a group (a box); the views that take the
	// focus are the B_NAVIGABLE ones in it.
	if (view->Flags() & B_NAVIGABLE)
		into.push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		collect_navigable(view->ChildAt(i), into);
}

// The offscreen platform (tests, rendering) has no stacking of windows.
bool offscreen()
{
	return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// A view counts as inside itself, which _ViewRemoved relies on when the removed view is itself the
// focus.
bool is_inside(BView* view, BView* ancestor)
{
	for (BView* v = view; v != nullptr; v = v->Parent())
		if (v == ancestor)
			return true;
	return false;
}

} // namespace

// #pragma mark - WindowWidget

WindowWidget::WindowWidget(BWindow* window) : QWidget(nullptr), fWindow(window)
{
	// Keeps Qt from ending the application when the last window closes; quitting is decided by
	// B_QUIT_REQUESTED messages instead.
	setAttribute(Qt::WA_QuitOnClose, false);
	// Lets the window's own widget hold the keyboard, so keys still reach _Key when no view has
	// the focus.
	setFocusPolicy(Qt::StrongFocus);
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
	// Ignoring the event stops Qt from closing the widget by itself. The close becomes a request,
	// and the window goes away only if QuitRequested agrees when the message is dispatched.
	event->ignore();
	if (fWindow == nullptr)
		return;
	if (fWindow->Flags() & B_NOT_CLOSABLE)
		return;
	fWindow->PostMessage(B_QUIT_REQUESTED);
}

void WindowWidget::moveEvent(QMoveEvent* event)
{
	QWidget::moveEvent(event);
	// While _Init or _ApplyGeometry sets the geometry, the resulting event is an echo of the
	// program's own change and must not be reported as a move by the user.
	if (fWindow != nullptr && !fWindow->Backing()->settingGeometry)
		fWindow->_FrameChanged(qt_support::from_pixel_rect(geometry()), true);
}

void WindowWidget::resizeEvent(QResizeEvent* event)
{
	QWidget::resizeEvent(event);
	if (fWindow != nullptr && !fWindow->Backing()->settingGeometry)
		fWindow->_FrameChanged(qt_support::from_pixel_rect(geometry()), true);
}

void WindowWidget::changeEvent(QEvent* event)
{
	QWidget::changeEvent(event);
	if (fWindow == nullptr || event->type() != QEvent::ActivationChange)
		return;
	// Compared with the last known state, so repeated activation events post one message per real
	// change. fActive changes here at once, while the WindowActivated hooks run later from the
	// queue.
	bool active = isActiveWindow();
	if (active == fWindow->fActive)
		return;
	fWindow->fActive = active;
	BMessage message(B_WINDOW_ACTIVATED);
	message.AddBool("active", active);
	message.AddInt64("when", system_time());
	fWindow->PostMessage(&message);
}

void WindowWidget::keyPressEvent(QKeyEvent* event)
{
	_Key(event, true);
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event)
{
	_Key(event, false);
}

// Sends a key to the focus view, or to the window itself when there is none; token 0 stands for
// the window. If DispatchNow does not return B_OK, the message is dispatched directly so the key
// is not lost.
void WindowWidget::_Key(QKeyEvent* event, bool down)
{
	if (fWindow == nullptr)
		return;
	BMessage message = input_events::key_message(event, down);
	BHandler* target = fWindow->CurrentFocus() != nullptr
		? static_cast<BHandler*>(fWindow->CurrentFocus()) : fWindow;
	int32 token = target == fWindow ? 0 : target->Token();
	if (fWindow->DispatchNow(message, token, nullptr) != B_OK)
		fWindow->DispatchMessage(&message, target);
}

bool WindowWidget::event(QEvent* event)
{
	// QWidget::event would use Tab to move Qt's own focus before keyPressEvent saw it. Taking it
	// first leaves navigation to the views and to DispatchMessage.
	if (QKeyEvent* tab = input_events::tab_press(event)) {
		keyPressEvent(tab);
		return true;
	}
	// Qt sends this event before it matches a key against its shortcuts, which is the last moment
	// at which the menus can still be updated for that match.
	if (event->type() == QEvent::ShortcutOverride)
		_MenusBeforeShortcut(static_cast<QKeyEvent*>(event));
	return QWidget::event(event);
}

void WindowWidget::_MenusBeforeShortcut(QKeyEvent* event)
{
	// A Command key combination may be the shortcut of a menu item: the
	// window brings its menus up to date first, as it does before it shows
	// them, so an item it enables there takes its key.
	const int key = event->key();
	// Pressing a modifier or lock key by itself cannot complete a shortcut, so it does not trigger
	// a refresh of the menus.
	const bool modifierAlone = (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock)
		|| key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr;
	if (fWindow == nullptr || fWindow->KeyMenuBar() == nullptr || modifierAlone
		|| !(event->modifiers() & Qt::ControlModifier))
		return;
	// The hook belongs to the program and runs with the window locked, as does MenusEnded below.
	fWindow->Lock();
	fWindow->MenusBeginning();
	fWindow->Unlock();
	// MenusEnded waits for the next turn of the event loop, after Qt has had its chance to match
	// the shortcut. By then the window may be gone while the widget remains, since ~WindowBacking
	// only schedules the widget's deletion, hence both tests.
	QPointer<WindowWidget> self(this);
	QTimer::singleShot(0, this, [self]() {
		if (self == nullptr || self->fWindow == nullptr)
			return;
		self->fWindow->Lock();
		self->fWindow->MenusEnded();
		self->fWindow->Unlock();
	});
}

// #pragma mark - WindowBacking

WindowBacking::WindowBacking(BWindow* window)
{
	fWidget = new WindowWidget(window);
	fPulse = new QTimer(fWidget);
	// Programs count pulses as seconds; the coarse default drifts by ~2 %.
	fPulse->setTimerType(Qt::PreciseTimer);
	// Pulses go through the window's queue rather than calling the views from the timer. The rate
	// is tested again so that a timeout after pulsing was turned off posts nothing.
	QObject::connect(fPulse.data(), &QTimer::timeout, fWidget.data(), [window] {
		if (window->PulseRate() > 0)
			window->PostMessage(B_PULSE);
	});
}

// The widget is cut off from the window first, because hiding it can send events that would
// otherwise reach a window being destroyed. deleteLater keeps the widget alive until control
// returns to the event loop, so the destructor may run from within one of the widget's own
// handlers.
WindowBacking::~WindowBacking()
{
	if (fWidget != nullptr) {
		fWidget->ForgetWindow();
		if (fPulse != nullptr)
			fPulse->stop();
		fWidget->hide();
		fWidget->deleteLater();
	}
}

// #pragma mark - BWindow

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	: BLooper(title)
{
	// Types not listed in the switch keep the titled look and normal feel, unlike SetType, which
	// rejects types it does not know.
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	switch (type) {
		case B_DOCUMENT_WINDOW: look = B_DOCUMENT_WINDOW_LOOK; break;
		case B_MODAL_WINDOW: look = B_MODAL_WINDOW_LOOK; feel = B_MODAL_APP_WINDOW_FEEL; break;
		case B_BORDERED_WINDOW: look = B_BORDERED_WINDOW_LOOK; break;
		case B_FLOATING_WINDOW: look = B_FLOATING_WINDOW_LOOK; feel = B_FLOATING_APP_WINDOW_FEEL; break;
		default: break;
	}
	_Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	: BLooper(title)
{
	_Init(frame, title, look, feel, flags, workspace);
}

// Shared by both constructors. The order matters: the application object must exist before a
// widget is made, the backing before the top view that is parented to it, and both before
// _ApplyLook, which works on the widget.
void BWindow::_Init(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
{
	qt_support::ensure_application();
	fFrame = frame;
	fLook = look;
	fFeel = feel;
	fFlags = flags;
	// Workspaces are a bit mask: if the current workspace is number 2, the mask becomes 1 << 2 =
	// 4.
	fWorkspaces = workspace == B_CURRENT_WORKSPACE ? (1u << current_workspace()) : workspace;
	// A private copy made with strdup, so it is released with free and not delete. A null title
	// becomes an empty one.
	fTitle = strdup(title != nullptr ? title : "");
	fBacking = new WindowBacking(this);
	WindowWidget* widget = fBacking->Widget();
	widget->setWindowTitle(QString::fromUtf8(fTitle));
	fBacking->settingGeometry = true;
	widget->setGeometry(qt_support::to_pixel_rect(frame));
	fBacking->settingGeometry = false;

	// The top view starts at the window's origin, so its coordinates are those of the window, and
	// _FrameChanged keeps it at the window's size.
	fTopView = new BView(frame.OffsetToCopy(0, 0), nullptr, B_FOLLOW_ALL_SIDES, 0);
	fTopView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	QWidget* top = fTopView->Backing()->Widget();
	top->setParent(widget);
	top->setGeometry(0, 0, widget->width(), widget->height());
	top->show();
	fTopView->_Attach(this);
	_ApplyLook();
	RegisterWindow(this);
}

BWindow::~BWindow()
{
	// The window owns the messages of its shortcuts.
	auto shortcuts = shortcut_table().find(this);
	if (shortcuts != shortcut_table().end()) {
		for (auto& entry : shortcuts->second)
			delete entry.second.message;
		shortcut_table().erase(shortcuts);
	}
	if (fTopView != nullptr) {
		// The views go while the backing still exists, as their widgets are children of its
		// widget. fTopView is cleared before the delete, so code that tests it while the views are
		// being destroyed finds none.
		BView* top = fTopView;
		top->_Detach();
		fFocus = nullptr;
		fTopView = nullptr;
		delete top;
	}
	delete fBacking;
	fBacking = nullptr;
	free(fTitle);
}

void BWindow::QuitHook()
{
	if (fBacking != nullptr && fBacking->Widget() != nullptr) {
		// Stopping the timer keeps new pulses from being queued while the looper winds down.
		if (fBacking->PulseTimer() != nullptr)
			fBacking->PulseTimer()->stop();
		fBacking->Widget()->hide();
	}
}

void BWindow::LoopStarted()
{
	// The looper counts as running only after this hook, so a rate set before
	// the first Show() is started here rather than through SetPulseRate.
	QTimer* timer = fBacking->PulseTimer();
	// The rate is in microseconds and the timer takes milliseconds: 500000 becomes 500. A rate of
	// 500 would divide down to 0, which makes Qt fire continuously, so 1 is the least.
	if (timer != nullptr && fPulseRate > 0)
		timer->start(int(std::max<bigtime_t>(1, fPulseRate / 1000)));
}

void BWindow::Quit()
{
	// Off the GUI thread the looper quits through its queue; QuitHook hides
	// the window there.
	bool guiThread = QCoreApplication::instance() != nullptr
		&& QThread::currentThread() == QCoreApplication::instance()->thread();
	if (guiThread && fBacking != nullptr && fBacking->Widget() != nullptr)
		fBacking->Widget()->hide();
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

// Turns messages into hook calls. A case that returns has consumed the message; one that breaks
// leaves it to BLooper, as happens with mouse messages for a handler that is not a view and with
// window messages addressed to another handler.
void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return;
	BView* view = dynamic_cast<BView*>(handler);
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED: {
			if (view == nullptr)
				break;
			BPoint where;
			// The position in the view's own coordinates is preferred; "where" is the fallback for
			// messages that carry no such field.
			if (message->FindPoint("be:view_where", &where) != B_OK)
				message->FindPoint("where", &where);
			if (message->what == B_MOUSE_DOWN)
				view->MouseDown(where);
			else if (message->what == B_MOUSE_UP)
				view->MouseUp(where);
			else {
				int32 transit = B_INSIDE_VIEW;
				message->FindInt32("be:transit", &transit);
				// Remembered as a plain pointer, which _ViewRemoved clears when the view leaves
				// the window.
				fLastMouseMovedView = view;
				view->MouseMoved(where, uint32(transit), nullptr);
			}
			return;
		}
		case B_KEY_DOWN:
		case B_KEY_UP: {
			// Shortcuts come before the focus view, so a registered Command combination does not
			// reach the view's KeyDown.
			if (message->what == B_KEY_DOWN && _HandleShortcut(message))
				return;
			if (view == nullptr && handler == this && message->what == B_KEY_DOWN) {
				// The window's own handling: shortcuts, navigation, the
				// default button.
				uint32 mods = 0;
				message->FindInt32("modifiers", reinterpret_cast<int32*>(&mods));
				const char* bytes = nullptr;
				message->FindString("bytes", &bytes);
				char byte = bytes != nullptr ? bytes[0] : 0;
				// Tab steps forward through the navigable views and Shift+Tab back, wrapping at
				// the ends. With three views, forward from index 2 gives (2 + 1) % 3 = 0, and back
				// from 0 gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned index
				// from going below zero. If the focus is not in the list, the first view is taken
				// in either direction.
				if (byte == B_TAB) {
					std::vector<BView*> views;
					collect_navigable(fTopView, views);
					if (!views.empty()) {
						auto at = std::find(views.begin(), views.end(), fFocus);
						size_t index = 0;
						if (at != views.end()) {
							size_t current = size_t(at - views.begin());
							index = (mods & B_SHIFT_KEY) ? (current + views.size() - 1) % views.size()
								: (current + 1) % views.size();
						}
						views[index]->MakeFocus(true);
					}
					return;
				}
				// With a hidden default button the key is still used up but presses nothing.
				if (byte == B_ENTER && fDefaultButton != nullptr) {
					BView* button = fDefaultButton;
					if (!button->IsHidden())
						fDefaultButton->_ActivateByKey();
					return;
				}
				if (byte == B_ESCAPE && (fFlags & B_CLOSE_ON_ESCAPE)) {
					PostMessage(B_QUIT_REQUESTED);
					return;
				}
				// Other keys sent to the window itself end here and are not passed to BLooper.
				return;
			}
			// A key without a view as its handler goes to the focus view. If there is none, a key
			// press is dispatched again with the window as handler, which takes the branch above
			// and so does not recurse further; a key release is dropped.
			if (view == nullptr) {
				view = fFocus;
				if (view == nullptr) {
					if (message->what == B_KEY_DOWN)
						DispatchMessage(message, this);
					return;
				}
			}
			const char* bytes = nullptr;
			// The hooks get an empty string rather than null when the message has no text. The
			// length passed on counts bytes, not characters.
			if (message->FindString("bytes", &bytes) != B_OK)
				bytes = "";
			if (message->what == B_KEY_DOWN)
				view->KeyDown(bytes, int32(strlen(bytes)));
			else
				view->KeyUp(bytes, int32(strlen(bytes)));
			return;
		}
		case B_PULSE:
			if (fTopView != nullptr)
				fTopView->_Pulse();
			return;
		case B_WINDOW_ACTIVATED: {
			bool active = false;
			message->FindBool("active", &active);
			// The window's hook runs before the views are told.
			WindowActivated(active);
			if (fTopView != nullptr)
				fTopView->_WindowActivated(active);
			return;
		}
		case B_WINDOW_RESIZED:
			if (handler == this || handler == nullptr) {
				int32 width = 0, height = 0;
				message->FindInt32("width", &width);
				message->FindInt32("height", &height);
				FrameResized(float(width), float(height));
				return;
			}
			break;
		case B_WINDOW_MOVED:
			if (handler == this || handler == nullptr) {
				BPoint where;
				message->FindPoint("where", &where);
				FrameMoved(where);
				return;
			}
			break;
		case B_ZOOM:
			if (handler == this || handler == nullptr) {
				Zoom(fFrame.LeftTop(), fFrame.Width(), fFrame.Height());
				return;
			}
			break;
		case B_MINIMIZE:
			if (handler == this || handler == nullptr) {
				bool minimize = true;
				message->FindBool("minimize", &minimize);
				Minimize(minimize);
				return;
			}
			break;
		case B_QUIT_REQUESTED:
			if (handler == this || handler == nullptr) {
				// The program may refuse here. A waiting sender gets the answer in either case,
				// and before Quit(), which comes last because the window must not be used after
				// it.
				bool quit = QuitRequested();
				if (message->IsSourceWaiting()) {
					BMessage reply(B_REPLY);
					reply.AddBool("result", quit);
					message->SendReply(&reply);
				}
				if (quit) {
					if ((fFlags & B_QUIT_ON_WINDOW_CLOSE) && be_app != nullptr)
						be_app->PostMessage(B_QUIT_REQUESTED);
					Quit();
				}
				return;
			}
			break;
		default:
			break;
	}
	BLooper::DispatchMessage(message, handler);
}

// Command plus a key of a shortcut the window was given (AddShortcut).
bool BWindow::_HandleShortcut(BMessage* message)
{
	int32 mods = 0;
	message->FindInt32("modifiers", &mods);
	// Command is required but not part of the lookup. Command+Shift+S with the text "S" is looked
	// up as 's' together with the Shift bit; AddShortcut stores its keys in the same form.
	if (!(uint32(mods) & B_COMMAND_KEY))
		return false;
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[0] == '\0')
		return false;
	auto found = shortcut_table().find(this);
	if (found == shortcut_table().end())
		return false;
	uint32 key = uint32(std::tolower(uint8(bytes[0])));
	auto at = found->second.find({key, uint32(mods) & (B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY)});
	if (at == found->second.end())
		return false;
	// The table keeps the message for the next press.
	PostMessage(at->second.message, at->second.target);
	return true;
}

void BWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_CUT:
		case B_COPY:
		case B_PASTE:
		case B_SELECT_ALL:
		case B_UNDO:
			// Editing commands go to the focus view (a text view takes them).
			if (fFocus != nullptr) {
				fFocus->MessageReceived(message);
				return;
			}
			break;
		case B_MOUSE_WHEEL_CHANGED:
		case B_KEY_DOWN:
		case B_KEY_UP:
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
		case B_MODIFIERS_CHANGED:
		case B_MOUSE_MOVED:
			// Input nobody took ends here.
			return;
		default:
			break;
	}
	BLooper::MessageReceived(message);
}

// Empty defaults for subclasses to override. FrameMoved, FrameResized and WindowActivated are
// called from DispatchMessage, when the frame or active state has already changed;
// WorkspacesChanged is called directly by SetWorkspaces.
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WorkspacesChanged(uint32, uint32) {}
void BWindow::WorkspaceActivated(int32, bool) {}
void BWindow::WindowActivated(bool) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
void BWindow::ScreenChanged(BRect, color_space) {}

// Toggles between maximized and normal, without using the suggested position and size. The
// resulting frame comes back through the widget's move and resize events.
void BWindow::Zoom(BPoint, float, float)
{
	if (fFlags & B_NOT_ZOOMABLE)
		return;
	QWidget* widget = fBacking->Widget();
	if (widget->isMaximized())
		widget->showNormal();
	else
		widget->showMaximized();
}

// A hidden window is not restored, because showNormal would put it on the screen in spite of the
// pending Hide().
void BWindow::Minimize(bool minimize)
{
	QWidget* widget = fBacking->Widget();
	if (minimize)
		widget->showMinimized();
	else if (!IsHidden())
		widget->showNormal();
}

bool BWindow::IsMinimized() const
{
	return fBacking->Widget()->isMinimized();
}

// Show and Hide nest through fShowLevel, and the widget appears when the level is 0. After two
// calls of Hide on a visible window, the first Show lowers 2 to 1 and returns; the second reaches
// 0. A Show at level 0 stays at 0 but still brings the window to the front.
void BWindow::Show()
{
	if (fShowLevel > 0)
		fShowLevel--;
	if (fShowLevel != 0)
		return;
	// Read before fShownOnce changes, since the rendering request below is looked at after the
	// widget is shown.
	bool first = !fShownOnce;
	if (!fShownOnce) {
		fShownOnce = true;
		if (!IsRunning())
			Run();
	}
	fBacking->Widget()->show();
	if (first)
		_RenderFirstWindowIfAsked();
	// A window that is shown comes to the front and takes the keyboard.
	if (!(fFlags & B_AVOID_FOCUS)) {
		if (!offscreen())
			fBacking->Widget()->raise();
		fBacking->Widget()->activateWindow();
	}
	// The focus view may have been chosen before the window was on the screen, so its Qt widget is
	// given the keyboard now.
	if (fFocus != nullptr) {
		QWidget* focus = fFocus->Backing()->FocusWidget();
		if (focus != nullptr)
			focus->setFocus(Qt::OtherFocusReason);
	}
}

// AGENDO_RENDER_FIRST_WINDOW=FILE.png: the first window a program shows is
// written into that file once it has drawn, and the program then quits (a
// check that an installed program starts, and pictures for the documents).
void BWindow::_RenderFirstWindowIfAsked()
{
	const char* target = getenv("AGENDO_RENDER_FIRST_WINDOW");
	if (target == nullptr || target[0] == '\0')
		return;
	std::string path = target;
	// Removed so that windows shown later do not render as well.
	unsetenv("AGENDO_RENDER_FIRST_WINDOW");
	// The delay gives the event loop time to draw the window. With the widget as context, the call
	// is dropped if the widget is destroyed first. The program quits even when the picture could
	// not be written.
	QTimer::singleShot(500, fBacking->Widget(), [this, path]() {
		status_t status = render_window_to_png(this, path.c_str());
		if (status != B_OK)
			fprintf(stderr, "cannot render the window into %s: %s\n", path.c_str(),
				status_text(status));
		if (be_app != nullptr)
			be_app->PostMessage(B_QUIT_REQUESTED);
	});
}

// Only the step from 0 to 1 hides the widget; further calls just raise the number of Show calls
// needed to bring it back.
void BWindow::Hide()
{
	fShowLevel++;
	if (fShowLevel == 1)
		fBacking->Widget()->hide();
}

// #pragma mark - views

void BWindow::AddChild(BView* child, BView* before)
{
	// The window has no child list of its own: adding, removing, counting and indexing all work on
	// the top view's children.
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

// The search begins at the top view's children, so the internal top view itself is not returned.
// The first match wins.
BView* BWindow::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (int32 i = 0; i < fTopView->CountChildren(); i++) {
		BView* found = fTopView->ChildAt(i)->FindView(name);
		if (found != nullptr)
			return found;
	}
	return nullptr;
}

// Takes a point in window coordinates. Where no child lies, the result is the top view rather than
// null; null means the point is outside or the top view is hidden.
BView* BWindow::FindView(BPoint point) const
{
	return find_view_at(fTopView, point);
}

void BWindow::SetDefaultButton(BButton* button)
{
	if (button == fDefaultButton)
		return;
	BButton* old = fDefaultButton;
	// Changed before the buttons are told, so code that runs inside MakeDefault already sees the
	// new default, and setting the same button again returns at once.
	fDefaultButton = button;
	if (old != nullptr)
		old->MakeDefault(false);
	if (button != nullptr)
		button->MakeDefault(true);
}

// Moves or clears the focus, keeping the window's pointer, the looper's preferred handler and Qt's
// keyboard focus in step.
void BWindow::_SetFocus(BView* view, bool focus)
{
	if (focus) {
		if (fFocus == view)
			return;
		BView* old = fFocus;
		// Recorded before the old view is told: if its MakeFocus(false) leads back here, it is no
		// longer the focus view and the clearing branch does nothing.
		fFocus = view;
		SetPreferredHandler(view);
		if (old != nullptr)
			old->MakeFocus(false);
		// The old view's MakeFocus may have moved the focus elsewhere, and that newer choice
		// stands.
		if (fFocus != view)
			return;
		QWidget* widget = view->Backing()->FocusWidget();
		if (widget != nullptr && !widget->hasFocus())
			widget->setFocus(Qt::OtherFocusReason);
		view->Invalidate();
	} else if (fFocus == view) {
		fFocus = nullptr;
		SetPreferredHandler(nullptr);
		// The keyboard returns to the window's widget, so later keys still arrive at
		// WindowWidget::_Key.
		QWidget* widget = view->Backing()->FocusWidget();
		if (widget != nullptr && widget->hasFocus())
			fBacking->Widget()->setFocus(Qt::OtherFocusReason);
		view->Invalidate();
	}
}

// Clears the window's pointers into the subtree that is leaving. The parent links from the
// descendants up to this view must still be intact, as is_inside follows them. No MakeFocus(false)
// is sent from here.
void BWindow::_ViewRemoved(BView* view)
{
	if (fFocus != nullptr && is_inside(fFocus, view)) {
		fFocus = nullptr;
		SetPreferredHandler(nullptr);
	}
	if (fLastMouseMovedView != nullptr && is_inside(fLastMouseMovedView, view))
		fLastMouseMovedView = nullptr;
	if (fDefaultButton != nullptr && is_inside(fDefaultButton, view))
		fDefaultButton = nullptr;
	if (fKeyMenuBar != nullptr && is_inside(fKeyMenuBar, view))
		fKeyMenuBar = nullptr;
}

// #pragma mark - frame

BRect BWindow::Frame() const
{
	return fFrame;
}

BRect BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

// Where a new frame takes effect, whether from the program or from the system. fFrame is stored
// first because _ApplyGeometry reads it; a frame that came from Qt is not set on the widget again.
void BWindow::_FrameChanged(BRect frame, bool fromSystem)
{
	BRect old = fFrame;
	fFrame = frame;
	if (!fromSystem)
		_ApplyGeometry();
	// The top view follows at once, while the program's FrameResized hook waits for the message.
	// An unchanged size or position posts nothing.
	if (frame.Width() != old.Width() || frame.Height() != old.Height()) {
		fTopView->_SetFrame(BRect(0, 0, frame.Width(), frame.Height()), false);
		BMessage message(B_WINDOW_RESIZED);
		message.AddInt64("when", system_time());
		message.AddInt32("width", int32(frame.Width()));
		message.AddInt32("height", int32(frame.Height()));
		PostMessage(&message);
	}
	if (frame.LeftTop() != old.LeftTop()) {
		BMessage message(B_WINDOW_MOVED);
		message.AddInt64("when", system_time());
		message.AddPoint("where", frame.LeftTop());
		PostMessage(&message);
	}
}

void BWindow::MoveTo(BPoint where)
{
	// Rounds down to whole pixels, also below zero: 10.7 becomes 10 and -0.5 becomes -1.
	_FrameChanged(fFrame.OffsetToCopy(std::floor(where.x), std::floor(where.y)), false);
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

void BWindow::ResizeTo(float width, float height)
{
	// Rounded down before clamping: with a minimum of 100, a width of 80.9 becomes 80 and then
	// 100. std::clamp needs the minimum not to exceed the maximum, which SetSizeLimits ensures.
	width = std::clamp(std::floor(width), fMinWidth, fMaxWidth);
	height = std::clamp(std::floor(height), fMinHeight, fMaxHeight);
	BRect frame = fFrame;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	_FrameChanged(frame, false);
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BWindow::CenterOnScreen()
{
	QScreen* screen = QGuiApplication::primaryScreen();
	if (screen == nullptr)
		return;
	// The available area leaves out space reserved by the desktop, such as panels. With 1920
	// available from x = 0 and a frame width of 799, the left edge is 560.5, which MoveTo rounds
	// down to 560.
	QRect s = screen->availableGeometry();
	MoveTo(BPoint(float(s.x()) + (float(s.width()) - fFrame.Width()) / 2,
		float(s.y()) + (float(s.height()) - fFrame.Height()) / 2));
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fMinWidth = std::max(0.0f, minWidth);
	// The minimum wins over the maximum: limits of 300 and 200 give a maximum of 300.
	fMaxWidth = std::max(fMinWidth, std::min(maxWidth, 32766.0f));
	fMinHeight = std::max(0.0f, minHeight);
	fMaxHeight = std::max(fMinHeight, std::min(maxHeight, 32766.0f));
	// Hands the new limits to Qt first; the current size is then pulled into them if it lies
	// outside.
	_ApplyLook();
	float w = std::clamp(fFrame.Width(), fMinWidth, fMaxWidth);
	float h = std::clamp(fFrame.Height(), fMinHeight, fMaxHeight);
	if (w != fFrame.Width() || h != fFrame.Height())
		ResizeTo(w, h);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight) const
{
	if (minWidth) *minWidth = fMinWidth;
	if (maxWidth) *maxWidth = fMaxWidth;
	if (minHeight) *minHeight = fMinHeight;
	if (maxHeight) *maxHeight = fMaxHeight;
}

void BWindow::SetZoomLimits(float, float) {}

// Keeps three things in step: the window's own copy, the looper's name and the widget's title.
void BWindow::SetTitle(const char* title)
{
	free(fTitle);
	fTitle = strdup(title != nullptr ? title : "");
	SetName(fTitle);
	fBacking->Widget()->setWindowTitle(QString::fromUtf8(fTitle));
}

// The pointer belongs to the window and is valid until the next SetTitle or the window's
// destruction.
const char* BWindow::Title() const
{
	return fTitle;
}

// Sets look and feel together. An unknown type is rejected before either changes.
status_t BWindow::SetType(window_type type)
{
	switch (type) {
		case B_TITLED_WINDOW: case B_UNTYPED_WINDOW:
			fLook = B_TITLED_WINDOW_LOOK; fFeel = B_NORMAL_WINDOW_FEEL; break;
		case B_DOCUMENT_WINDOW:
			fLook = B_DOCUMENT_WINDOW_LOOK; fFeel = B_NORMAL_WINDOW_FEEL; break;
		case B_MODAL_WINDOW:
			fLook = B_MODAL_WINDOW_LOOK; fFeel = B_MODAL_APP_WINDOW_FEEL; break;
		case B_BORDERED_WINDOW:
			fLook = B_BORDERED_WINDOW_LOOK; fFeel = B_NORMAL_WINDOW_FEEL; break;
		case B_FLOATING_WINDOW:
			fLook = B_FLOATING_WINDOW_LOOK; fFeel = B_FLOATING_APP_WINDOW_FEEL; break;
		default:
			return B_BAD_VALUE;
	}
	_ApplyLook();
	return B_OK;
}

// Derived from the look alone, so SetLook can change the answer. A window set to B_UNTYPED_WINDOW
// has the titled look and reports B_TITLED_WINDOW.
window_type BWindow::Type() const
{
	switch (fLook) {
		case B_DOCUMENT_WINDOW_LOOK: return B_DOCUMENT_WINDOW;
		case B_MODAL_WINDOW_LOOK: return B_MODAL_WINDOW;
		case B_BORDERED_WINDOW_LOOK: return B_BORDERED_WINDOW;
		case B_FLOATING_WINDOW_LOOK: return B_FLOATING_WINDOW;
		case B_TITLED_WINDOW_LOOK: return B_TITLED_WINDOW;
		default: return B_UNTYPED_WINDOW;
	}
}

status_t BWindow::SetLook(window_look look)
{
	fLook = look;
	_ApplyLook();
	return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fFeel = feel;
	_ApplyLook();
	return B_OK;
}

status_t BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	_ApplyLook();
	return B_OK;
}

// Decided by the feel: a modal look by itself does not make the window block others.
bool BWindow::IsModal() const
{
	return fFeel == B_MODAL_APP_WINDOW_FEEL || fFeel == B_MODAL_SUBSET_WINDOW_FEEL
		|| fFeel == B_MODAL_ALL_WINDOW_FEEL;
}

bool BWindow::IsFloating() const
{
	return fFeel == B_FLOATING_APP_WINDOW_FEEL || fFeel == B_FLOATING_SUBSET_WINDOW_FEEL
		|| fFeel == B_FLOATING_ALL_WINDOW_FEEL;
}

// Rebuilds Qt's window flags from look, feel and flags, so it has to run after a change to one of
// them.
void BWindow::_ApplyLook()
{
	WindowWidget* widget = fBacking->Widget();
	Qt::WindowFlags flags = Qt::Window;
	if (fLook == B_MODAL_WINDOW_LOOK)
		flags = Qt::Dialog;
	// Replaces the dialog kind chosen above, so a floating feel wins over a modal look.
	if (fLook == B_FLOATING_WINDOW_LOOK || IsFloating())
		flags = Qt::Tool;
	if (fLook == B_BORDERED_WINDOW_LOOK || fLook == B_NO_BORDER_WINDOW_LOOK) {
		flags |= Qt::FramelessWindowHint;
	} else {
		// With CustomizeWindowHint Qt leaves out its default title bar controls, so a button
		// appears only if its hint is added below.
		flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
		if (!(fFlags & B_NOT_CLOSABLE))
			flags |= Qt::WindowCloseButtonHint;
		if (!(fFlags & B_NOT_MINIMIZABLE) && fLook != B_MODAL_WINDOW_LOOK)
			flags |= Qt::WindowMinimizeButtonHint;
		if (!(fFlags & B_NOT_ZOOMABLE) && !(fFlags & B_NOT_RESIZABLE))
			flags |= Qt::WindowMaximizeButtonHint;
	}
	if (fFeel == B_FLOATING_ALL_WINDOW_FEEL || fFeel == B_MODAL_ALL_WINDOW_FEEL)
		flags |= Qt::WindowStaysOnTopHint;
	if (fFlags & B_AVOID_FOCUS)
		flags |= Qt::WindowDoesNotAcceptFocus;
	// Read beforehand because setWindowFlags hides a visible widget; it is shown again at the end.
	// Unchanged flags are not set again, which avoids that.
	bool visible = widget->isVisible();
	if (widget->windowFlags() != flags)
		widget->setWindowFlags(flags);
	widget->setWindowModality(IsModal() ? Qt::ApplicationModal : Qt::NonModal);

	_ApplyGeometry();
	if (visible)
		widget->show();
}

// The size limits (a window that is not resizable keeps the size the
// program gives it) and the frame.
void BWindow::_ApplyGeometry()
{
	WindowWidget* widget = fBacking->Widget();
	// A BRect includes its right and bottom edges, so a width of 299 covers 300 pixels. The limits
	// are converted the same way.
	int w = int(fFrame.Width()) + 1, h = int(fFrame.Height()) + 1;
	int minW = int(fMinWidth) + 1, maxW = int(fMaxWidth) + 1;
	int minH = int(fMinHeight) + 1, maxH = int(fMaxHeight) + 1;
	// Equal minimum and maximum pin that direction for the user, while ResizeTo can still change
	// it because the pin follows fFrame.
	if (fFlags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE))
		minW = maxW = w;
	if (fFlags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE))
		minH = maxH = h;
	fBacking->settingGeometry = true;
	// The limits are widened to take in the frame, otherwise Qt would alter the size being set.
	// With a minimum of 200 pixels and a frame of 150, Qt is given 150. They are set before the
	// geometry so that older limits do not restrict it.
	widget->setMinimumSize(std::min(minW, w), std::min(minH, h));
	widget->setMaximumSize(std::max(maxW, w), std::max(maxH, h));
	widget->setGeometry(qt_support::to_pixel_rect(fFrame));
	fBacking->settingGeometry = false;
}

// Records the mask and calls the hook if it changed; the widget is not touched.
void BWindow::SetWorkspaces(uint32 workspaces)
{
	if (workspaces == B_CURRENT_WORKSPACE)
		workspaces = 1u << current_workspace();
	uint32 old = fWorkspaces;
	fWorkspaces = workspaces;
	if (old != workspaces)
		WorkspacesChanged(old, workspaces);
}

// The frame covers the content without the title bar, so its corner is the window's origin: with
// the frame at (100, 50), the point (10, 5) becomes (110, 55).
BPoint BWindow::ConvertToScreen(BPoint point) const
{
	return BPoint(point.x + fFrame.left, point.y + fFrame.top);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.left, fFrame.top);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return BPoint(point.x - fFrame.left, point.y - fFrame.top);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

// A hidden window is not activated, and deactivating means lowering it. The active state is not
// changed here; it follows when Qt reports the change to changeEvent.
void BWindow::Activate(bool active)
{
	QWidget* widget = fBacking->Widget();
	if (active) {
		if (IsHidden())
			return;
		if (!offscreen())
			widget->raise();
		widget->activateWindow();
	} else if (!offscreen()) {
		widget->lower();
	}
}

void BWindow::SetPulseRate(bigtime_t rate)
{
	fPulseRate = rate < 0 ? 0 : rate;
	QTimer* timer = fBacking->PulseTimer();
	if (timer == nullptr)
		return;
	// Before the looper runs, the rate is just remembered and LoopStarted starts the timer. A rate
	// of 0, which negative values become, turns pulsing off.
	if (fPulseRate == 0 || !IsRunning()) {
		timer->stop();
		return;
	}
	timer->start(int(std::max<bigtime_t>(1, fPulseRate / 1000)));
}

void BWindow::UpdateIfNeeded()
{
	QWidget* widget = fBacking->Widget();
	// repaint draws before it returns, whereas update would wait for the event loop.
	if (widget->isVisible())
		widget->repaint();
}

void BWindow::Flush() const {}
void BWindow::Sync() const {}

bool BWindow::NeedsUpdate() const
{
	return false;
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, this);
}

// Takes ownership of the message, which must have been allocated with new. Keys are lowercased, so
// 'S' and 's' are the same shortcut, and modifiers other than Shift, Option and Control are
// ignored. An existing shortcut of the same combination is replaced and its message deleted.
void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	auto& table = shortcut_table()[this];
	auto keyPair = std::make_pair(uint32(std::tolower(int(key))),
		modifiers & (B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY));
	auto at = table.find(keyPair);
	if (at != table.end())
		delete at->second.message;
	table[keyPair] = Shortcut{message, target};
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	// Builds the key just as AddShortcut does, or the entry would not be found. For a window
	// without shortcuts the lookup makes an empty entry, which the destructor erases.
	auto& table = shortcut_table()[this];
	auto at = table.find({uint32(std::tolower(int(key))),
		modifiers & (B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY)});
	if (at != table.end()) {
		delete at->second.message;
		table.erase(at);
	}
}

// Draws the window's widget into an image and saves it as PNG. B_ERROR means that no image could
// be taken, B_IO_ERROR that it could not be saved.
status_t render_window_to_png(BWindow* window, const char* path)
{
	if (window == nullptr || path == nullptr)
		return B_BAD_VALUE;
	QWidget* widget = window->Backing()->Widget();
	if (widget == nullptr)
		return B_NO_INIT;
	QImage image = ViewBacking::Grab(widget);
	if (image.isNull())
		return B_ERROR;
	return image.save(QString::fromUtf8(path), "PNG") ? B_OK : B_IO_ERROR;
}
