/*
 * Builds Qt input events from the layer's coordinates, button bits and key codes, and delivers
 * them synchronously to a widget chosen by position or by focus. A press is remembered in
 * sPressed, so that a later release, or a move with a button held, can go to the same widget; the
 * result of a mouse call therefore depends on the calls before it. Menus, closing and rendering
 * skip the event building and act on the Qt widget behind the object.
 */
#include "InterfaceTesting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QWheelEvent>

#include <cstring>

#include "BBitmap.h"
#include "BMenu.h"
#include "BView.h"
#include "BWindow.h"
#include "InterfaceDefs.h"
#include "QtSupport.h"
#include "ViewBacking.h"
#include "WindowBacking.h"

// Qt treats events from the window system as spontaneous (a press then
// moves the focus by the widget's focus policy); QEvent lets a class of
// this name mark them so.
class QSpontaneKeyEvent {
public:
	static void setSpontaneous(QEvent* event) { event->setSpontaneous(); }
};

namespace {

// A QPointer turns null when its widget is destroyed, so a handler that deletes the pressed widget
// leaves no dangling target for the release.
QPointer<QWidget> sPressed;
quint64 sTimestamp = 1;

// Real events carry distinct times; so do these.
void stamp(QInputEvent* event)
{
	event->setTimestamp(sTimestamp++);
}

// Finds the innermost child under the point, or the window's own widget where there is none; local
// receives the point in the found widget's coordinates.
QWidget* widget_at(BWindow* window, BPoint where, QPoint* local)
{
	QWidget* top = window->Backing()->Widget();
	QPoint point(int(where.x), int(where.y));
	QWidget* child = top->childAt(point);
	if (child == nullptr)
		child = top;
	*local = child->mapFrom(top, point);
	return child;
}

Qt::MouseButtons qt_buttons(uint32 buttons)
{
	Qt::MouseButtons result;
	if (buttons & B_PRIMARY_MOUSE_BUTTON)
		result |= Qt::LeftButton;
	if (buttons & B_SECONDARY_MOUSE_BUTTON)
		result |= Qt::RightButton;
	if (buttons & B_TERTIARY_MOUSE_BUTTON)
		result |= Qt::MiddleButton;
	return result;
}

// A Qt mouse event names a single button as its cause, so with several bits set the primary wins,
// then the secondary.
Qt::MouseButton first_button(uint32 buttons)
{
	if (buttons & B_PRIMARY_MOUSE_BUTTON)
		return Qt::LeftButton;
	if (buttons & B_SECONDARY_MOUSE_BUTTON)
		return Qt::RightButton;
	if (buttons & B_TERTIARY_MOUSE_BUTTON)
		return Qt::MiddleButton;
	return Qt::NoButton;
}

// Command becomes Qt's Control, option its Alt and control its Meta; key_for() uses the same
// pairing. Lock bits and the left and right variants are dropped.
Qt::KeyboardModifiers qt_modifiers(uint32 modifiers)
{
	Qt::KeyboardModifiers result;
	if (modifiers & B_SHIFT_KEY)
		result |= Qt::ShiftModifier;
	if (modifiers & B_COMMAND_KEY)
		result |= Qt::ControlModifier;
	if (modifiers & B_OPTION_KEY)
		result |= Qt::AltModifier;
	if (modifiers & B_CONTROL_KEY)
		result |= Qt::MetaModifier;
	return result;
}

// The view the window regards as focused comes first, then Qt's own focus widget, and last the top
// widget, so there is a target even with nothing focused.
QWidget* focus_widget(BWindow* window)
{
	if (BView* focus = window->CurrentFocus())
		if (QWidget* widget = focus->Backing()->FocusWidget())
			return widget;
	QWidget* top = window->Backing()->Widget();
	if (QWidget* focus = top->focusWidget())
		return focus;
	return top;
}

// A modifier key takes precedence over key and carries no text. Named keys come next, then
// function keys, and the rest is taken as a character: 'a' (0x61) gives Qt key 0x41, the code of
// its upper case, with the text "a".
void key_for(uint32 key, uint32 modifierKey, int* qtKey, QString* text)
{
	*text = QString();
	switch (modifierKey) {
		case B_SHIFT_KEY: *qtKey = Qt::Key_Shift; return;
		case B_COMMAND_KEY: *qtKey = Qt::Key_Control; return;
		case B_OPTION_KEY: *qtKey = Qt::Key_Alt; return;
		case B_CONTROL_KEY: *qtKey = Qt::Key_Meta; return;
		default: break;
	}
	switch (key) {
		case B_ENTER: *qtKey = Qt::Key_Return; *text = QStringLiteral("\r"); return;
		case B_TAB: *qtKey = Qt::Key_Tab; *text = QStringLiteral("\t"); return;
		case B_ESCAPE: *qtKey = Qt::Key_Escape; *text = QString(QChar(0x1b)); return;
		case B_BACKSPACE: *qtKey = Qt::Key_Backspace; *text = QString(QChar(0x08)); return;
		case B_DELETE: *qtKey = Qt::Key_Delete; *text = QString(QChar(0x7f)); return;
		case B_LEFT_ARROW: *qtKey = Qt::Key_Left; return;
		case B_RIGHT_ARROW: *qtKey = Qt::Key_Right; return;
		case B_UP_ARROW: *qtKey = Qt::Key_Up; return;
		case B_DOWN_ARROW: *qtKey = Qt::Key_Down; return;
		case B_HOME: *qtKey = Qt::Key_Home; return;
		case B_END: *qtKey = Qt::Key_End; return;
		case B_PAGE_UP: *qtKey = Qt::Key_PageUp; return;
		case B_PAGE_DOWN: *qtKey = Qt::Key_PageDown; return;
		case B_INSERT: *qtKey = Qt::Key_Insert; return;
		default: break;
	}
	// Qt numbers its function keys in sequence, so 0xF5 is 4 past Key_F1, which is F5.
	if (key >= 0xF1 && key <= 0xFF) {
		*qtKey = Qt::Key_F1 + int(key - 0xF1);
		return;
	}
	QChar c = QChar(char16_t(key));
	*qtKey = c.toUpper().unicode();
	*text = QString(c);
}

status_t send_key(BWindow* window, uint32 key, uint32 modifiers, uint32 modifierKey, bool down)
{
	if (window == nullptr)
		return B_BAD_VALUE;
	int qtKey = 0;
	QString text;
	key_for(key, modifierKey, &qtKey, &text);
	Qt::KeyboardModifiers mods = qt_modifiers(modifiers);
	// With command held, a letter's text becomes its control character: 'c' is 0x63, and 0x63 &
	// 0x1f is 3.
	if ((modifiers & B_COMMAND_KEY) && !text.isEmpty() && text.at(0).isLetter())
		text = QString(QChar(text.at(0).toLower().unicode() & 0x1f));
	QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, mods, text);
	stamp(&event);
	QWidget* target = focus_widget(window);
	QApplication::sendEvent(target, &event);
	return B_OK;
}

// buttons is what is held after the event, changed the button that caused it.
status_t send_mouse(BWindow* window, QEvent::Type type, BPoint where, uint32 buttons,
	uint32 changed, uint32 modifiers)
{
	if (window == nullptr)
		return B_BAD_VALUE;
	QPoint local;
	QWidget* target = widget_at(window, where, &local);
	QWidget* window_widget = window->Backing()->Widget();
	// A press left over from another window must not capture this one's events, and mapFrom()
	// below needs an ancestor of the widget.
	if (sPressed != nullptr && !window_widget->isAncestorOf(sPressed))
		sPressed = nullptr;
	if (type == QEvent::MouseButtonPress)
		sPressed = target;
	else if (type != QEvent::MouseMove && sPressed != nullptr) {
		// The widget that took the press keeps the pointer until release.
		QWidget* top = window->Backing()->Widget();
		local = sPressed->mapFrom(top, QPoint(int(where.x), int(where.y)));
		target = sPressed;
	}
	QPointF global = target->mapToGlobal(QPointF(local));
	QMouseEvent event(type, QPointF(local), QPointF(local), global, first_button(changed),
		qt_buttons(buttons), qt_modifiers(modifiers));
	stamp(&event);
	// sendEvent would clear the mark; notify keeps it.
	QSpontaneKeyEvent::setSpontaneous(&event);
	QCoreApplication::instance()->notify(target, &event);
	if (type == QEvent::MouseButtonRelease)
		sPressed = nullptr;
	return B_OK;
}

} // namespace

status_t test_mouse_down(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers,
	int32 clicks)
{
	return send_mouse(window, clicks > 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
		where, buttons, buttons, modifiers);
}

status_t test_mouse_up(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers)
{
	// Held buttons are 0 because Qt no longer counts the released button in a release event.
	return send_mouse(window, QEvent::MouseButtonRelease, where, 0, buttons, modifiers);
}

status_t test_mouse_moved(BWindow* window, BPoint where, uint32 buttons)
{
	if (window == nullptr)
		return B_BAD_VALUE;
	if (sPressed != nullptr && !window->Backing()->Widget()->isAncestorOf(sPressed))
		sPressed = nullptr;
	// The pressed widget gets the move even outside its bounds, where local can be negative: with
	// the widget at (20, 10), the point (15, 30) maps to (-5, 20).
	if (buttons != 0 && sPressed != nullptr) {
		QWidget* top = window->Backing()->Widget();
		QPoint local = sPressed->mapFrom(top, QPoint(int(where.x), int(where.y)));
		QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(local),
			sPressed->mapToGlobal(QPointF(local)), Qt::NoButton, qt_buttons(buttons), Qt::NoModifier);
		stamp(&event);
		QApplication::sendEvent(sPressed.data(), &event);
		return B_OK;
	}
	return send_mouse(window, QEvent::MouseMove, where, buttons, 0, 0);
}

status_t test_click(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers)
{
	status_t status = test_mouse_down(window, where, buttons, modifiers);
	if (status != B_OK)
		return status;
	return test_mouse_up(window, where, buttons, modifiers);
}

status_t test_wheel(BWindow* window, BPoint where, float deltaX, float deltaY)
{
	if (window == nullptr)
		return B_BAD_VALUE;
	QPoint local;
	QWidget* target = widget_at(window, where, &local);
	// Qt counts 120 units a notch, positive away from the user, so the sign flips: a deltaY of 1
	// becomes -120, 0.5 becomes -60.
	QPoint angle(int(-deltaX * 120), int(-deltaY * 120));
	QWheelEvent event(QPointF(local), target->mapToGlobal(QPointF(local)), QPoint(), angle,
		Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
	stamp(&event);
	QApplication::sendEvent(target, &event);
	return B_OK;
}

status_t test_key_down(BWindow* window, uint32 key, uint32 modifiers, uint32 modifierKey)
{
	return send_key(window, key, modifiers, modifierKey, true);
}

status_t test_key_up(BWindow* window, uint32 key, uint32 modifiers, uint32 modifierKey)
{
	return send_key(window, key, modifiers, modifierKey, false);
}

status_t test_type(BWindow* window, const char* text)
{
	if (window == nullptr || text == nullptr)
		return B_BAD_VALUE;
	QString string = QString::fromUtf8(text);
	// Each UTF-16 unit is pressed and released in turn. Control characters go through key_for()
	// too, so "\n" (0x0a) types Return. The results can be ignored, as send_key() fails only on a
	// null window.
	for (QChar c : string) {
		uint32 mods = c.isUpper() ? B_SHIFT_KEY : 0;
		send_key(window, c.unicode(), mods, 0, true);
		send_key(window, c.unicode(), mods, 0, false);
	}
	return B_OK;
}

status_t test_drop_files(BWindow* window, BPoint where, const char* const* paths, int32 count)
{
	if (window == nullptr || paths == nullptr || count <= 0)
		return B_BAD_VALUE;
	QPoint local;
	QWidget* target = widget_at(window, where, &local);
	// The events hold just a pointer to data, so it must outlive both of them.
	QMimeData data;
	QList<QUrl> urls;
	for (int32 i = 0; i < count; i++)
		urls << QUrl::fromLocalFile(QString::fromUtf8(paths[i]));
	data.setUrls(urls);
	// QApplication gives a drop to the widget that accepted the drag enter, so the enter has to be
	// sent first.
	QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
	QApplication::sendEvent(target, &enter);
	QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
	QApplication::sendEvent(target, &drop);
	return B_OK;
}

status_t test_show_menu(BMenu* menu, bool show, BPoint where)
{
	if (menu == nullptr)
		return B_BAD_VALUE;
	// popup() returns at once, unlike exec(), so a test can go on while the menu is open.
	if (show)
		menu->_Menu()->popup(QPoint(int(where.x), int(where.y)));
	else
		menu->_Menu()->hide();
	return B_OK;
}

status_t test_close_window(BWindow* window)
{
	if (window == nullptr)
		return B_BAD_VALUE;
	// close() sends a close event that the window may refuse; B_OK says only that the request was
	// made.
	window->Backing()->Widget()->close();
	return B_OK;
}

void test_process_events()
{
	// A fixed twenty rounds, so that work queued by a handler in one round can be picked up in a
	// later one.
	for (int i = 0; i < 20; i++) {
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	}
}

BBitmap* test_render_window(BWindow* window)
{
	if (window == nullptr)
		return nullptr;
	QImage image = ViewBacking::Grab(window->Backing()->Widget());
	if (image.isNull())
		return nullptr;
	image = image.convertToFormat(QImage::Format_ARGB32);
	// The right and bottom edges of a BRect are inside it, so an image 100 pixels wide ends at 99.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, float(image.width() - 1), float(image.height() - 1)),
		B_RGBA32);
	// Rows are copied one at a time because the two strides may differ. Format_ARGB32 lies in
	// memory as blue, green, red, alpha on little-endian machines, the order to_qimage() reads for
	// B_RGBA32.
	for (int y = 0; y < image.height(); y++)
		memcpy(static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow(), image.constScanLine(y),
			size_t(image.width()) * 4);
	return bitmap;
}
