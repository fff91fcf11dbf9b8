/*
 * Connects each BView to a Qt widget: Qt events come in through ViewWidget, or through an event
 * filter on a Qt control inside the view, and ViewBacking turns them into messages dispatched
 * through the view's window. The return values of the input methods tell the filter whether the
 * control may see the event too. Painting runs the other way: Paint lends its QPainter to the view
 * for the length of a Draw call, then lays the scratch picture over the result. Pointer position,
 * buttons, click count and the last delivered event are shared by all views, and handlers note the
 * pointer before they build a message from it.
 */
#include "ViewBacking.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <string>

#include "BView.h"
#include "BWindow.h"
#include "Clock.h"
#include "InputState.h"
#include "QtSupport.h"
#include "entry_ref.h"

namespace {

QPointF sLastScreenPosition;
uint32 sLastButtons = 0;
// Click counting is shared by all views, so quick presses close together on the screen count up
// even when they land in different views.
bigtime_t sLastClickTime = 0;
QPointF sLastClickPosition;
int32 sClicks = 0;

// Dispatches a message to a view through its window, at once, so that the
// window's DispatchMessage and CurrentMessage see it. False when the view
// went away meanwhile.
bool dispatch_to(BView* view, BMessage& message)
{
	BWindow* window = view->Window();
	if (window == nullptr)
		return false;
	// The hook may delete the view, so the token is taken first. Afterwards the pointer is merely
	// compared with what the token finds, not followed.
	int32 token = view->Token();
	// When the window doesn't take the message this way, its DispatchMessage is called directly,
	// under the window's lock.
	if (window->DispatchNow(message, token, nullptr) != B_OK) {
		window->Lock();
		window->DispatchMessage(&message, view);
		window->Unlock();
	}
	return BHandler::FromToken(token) == view;
}

// The overlay that draws a view's DrawAfterChildren above its children.
class OverlayWidget : public QWidget {
public:
	OverlayWidget(ViewBacking* backing, QWidget* parent) : QWidget(parent), fBacking(backing)
	{
		// The overlay covers the whole view, so without this it would take the clicks meant for
		// the children below it.
		setAttribute(Qt::WA_TransparentForMouseEvents);
		// Keeps Qt from filling the overlay's background, which would hide the children.
		setAttribute(Qt::WA_NoSystemBackground);
	}

protected:
	void paintEvent(QPaintEvent* event) override
	{
		QPainter painter(this);
		fBacking->Paint(painter, event->rect(), true);
	}

private:
	ViewBacking* fBacking;
};

struct KeyEntry {
	int qtKey;
	uint32 key;   // the layer's key number
	char byte;    // what "bytes" carries, 0 for none
};

// Key numbers of a classic 101-key layout; letters and digits are filled in
// by key_number_for.
const KeyEntry kKeys[] = {
	{Qt::Key_Escape, 0x01, B_ESCAPE},
	{Qt::Key_F1, 0x02, B_FUNCTION_KEY}, {Qt::Key_F2, 0x03, B_FUNCTION_KEY},
	{Qt::Key_F3, 0x04, B_FUNCTION_KEY}, {Qt::Key_F4, 0x05, B_FUNCTION_KEY},
	{Qt::Key_F5, 0x06, B_FUNCTION_KEY}, {Qt::Key_F6, 0x07, B_FUNCTION_KEY},
	{Qt::Key_F7, 0x08, B_FUNCTION_KEY}, {Qt::Key_F8, 0x09, B_FUNCTION_KEY},
	{Qt::Key_F9, 0x0a, B_FUNCTION_KEY}, {Qt::Key_F10, 0x0b, B_FUNCTION_KEY},
	{Qt::Key_F11, 0x0c, B_FUNCTION_KEY}, {Qt::Key_F12, 0x0d, B_FUNCTION_KEY},
	{Qt::Key_Print, 0x0e, B_FUNCTION_KEY}, {Qt::Key_ScrollLock, 0x0f, 0},
	{Qt::Key_Pause, 0x10, B_FUNCTION_KEY},
	{Qt::Key_Backspace, 0x1e, B_BACKSPACE}, {Qt::Key_Insert, 0x1f, B_INSERT},
	{Qt::Key_Home, 0x20, B_HOME}, {Qt::Key_PageUp, 0x21, B_PAGE_UP},
	{Qt::Key_NumLock, 0x22, 0}, {Qt::Key_Tab, 0x26, B_TAB}, {Qt::Key_Backtab, 0x26, B_TAB},
	{Qt::Key_Delete, 0x34, B_DELETE}, {Qt::Key_End, 0x35, B_END},
	{Qt::Key_PageDown, 0x36, B_PAGE_DOWN}, {Qt::Key_CapsLock, 0x3b, 0},
	{Qt::Key_Return, 0x47, B_ENTER}, {Qt::Key_Enter, 0x5b, B_ENTER},
	{Qt::Key_Shift, 0x4b, 0}, {Qt::Key_Up, 0x57, B_UP_ARROW},
	{Qt::Key_Control, 0x5c, 0}, {Qt::Key_Alt, 0x5d, 0}, {Qt::Key_Space, 0x5e, ' '},
	{Qt::Key_AltGr, 0x5f, 0}, {Qt::Key_Left, 0x61, B_LEFT_ARROW},
	{Qt::Key_Down, 0x62, B_DOWN_ARROW}, {Qt::Key_Right, 0x63, B_RIGHT_ARROW},
	{Qt::Key_Meta, 0x66, 0}, {Qt::Key_Super_L, 0x66, 0}, {Qt::Key_Super_R, 0x67, 0},
	{Qt::Key_Menu, 0x68, 0},
};

const KeyEntry* entry_for(int qtKey)
{
	for (const KeyEntry& e : kKeys)
		if (e.qtKey == qtKey)
			return &e;
	return nullptr;
}

// Looks in the table first, then finds the key by its place in a row: 'W' becomes 'w', at index 1
// of kRow2, and gives 0x28. Returns 0 for a key in neither, such as '!'.
uint32 key_number_for(int qtKey)
{
	if (const KeyEntry* e = entry_for(qtKey))
		return e->key;
	static const char kRow1[] = "`1234567890-=";   // 0x11 ...
	static const char kRow2[] = "qwertyuiop[]\\";  // 0x27 ...
	static const char kRow3[] = "asdfghjkl;'";     // 0x3c ...
	static const char kRow4[] = "zxcvbnm,./";      // 0x4c ...
	// The range also keeps 0 out, for which strchr would find the end of the string and report a
	// match.
	if (qtKey >= 0x20 && qtKey < 0x7f) {
		char c = char(std::tolower(qtKey));
		if (const char* at = strchr(kRow1, c))
			return uint32(0x11 + (at - kRow1));
		if (const char* at = strchr(kRow2, c))
			return uint32(0x27 + (at - kRow2));
		if (const char* at = strchr(kRow3, c))
			return uint32(0x3c + (at - kRow3));
		if (const char* at = strchr(kRow4, c))
			return uint32(0x4c + (at - kRow4));
	}
	return 0;
}

// The lock keys count as modifiers here, though modifier_bits_for_key has no bits for them;
// pressing one still gives B_MODIFIERS_CHANGED.
bool is_modifier_key(int qtKey)
{
	switch (qtKey) {
		case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_AltGr:
		case Qt::Key_Meta: case Qt::Key_Super_L: case Qt::Key_Super_R:
		case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
			return true;
		default:
			return false;
	}
}

// Must agree with modifiers_from_qt, since key_message combines the results of both.
uint32 modifier_bits_for_key(int qtKey)
{
	switch (qtKey) {
		case Qt::Key_Shift: return B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
		case Qt::Key_Control: return B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
		case Qt::Key_Alt: case Qt::Key_AltGr: return B_OPTION_KEY | B_LEFT_OPTION_KEY;
		case Qt::Key_Meta: case Qt::Key_Super_L: case Qt::Key_Super_R:
			return B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
		default: return 0;
	}
}

// Qt passes an input event that a widget leaves to its parents; the layer
// routes each event once, to the view that first saw it.
struct DeliveryKey {
	int type = 0;
	quint64 timestamp = 0;
	int detail = 0;
	QPointF where;
	bool operator==(const DeliveryKey& o) const
	{
		return type == o.type && timestamp == o.timestamp && detail == o.detail && where == o.where;
	}
};

// One entry for all views: it catches a repeat that directly follows the first delivery, as
// happens when an event climbs from a widget to its parents.
DeliveryKey sLastDelivery;

bool first_delivery(QInputEvent* event, int detail, QPointF where)
{
	// A double click may come as a press and a double-click event of the
	// same moment: one press for the layer.
	int type = event->type() == QEvent::MouseButtonDblClick ? int(QEvent::MouseButtonPress)
		: int(event->type());
	DeliveryKey key{type, event->timestamp(), detail, where};
	// Events without a timestamp can't be told apart this way, so each of them counts as new.
	if (key.timestamp != 0 && key == sLastDelivery)
		return false;
	sLastDelivery = key;
	return true;
}

bool first_delivery(QMouseEvent* event)
{
	return first_delivery(event, int(event->button()), event->globalPosition());
}

} // namespace

// #pragma mark - input_events

namespace input_events {

// Ctrl is the shortcut key of the Linux desktop, so it is the Command key;
// Alt is Option and the Super (logo) key is Control.
uint32 modifiers_from_qt(Qt::KeyboardModifiers m)
{
	// Qt's flags don't say which side a key is on, so the left variant is reported.
	uint32 result = 0;
	if (m & Qt::ShiftModifier)
		result |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	if (m & Qt::ControlModifier)
		result |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
	if (m & Qt::AltModifier)
		result |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
	if (m & Qt::MetaModifier)
		result |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
	return result;
}

QKeyEvent* tab_press(QEvent* event)
{
	if (event->type() != QEvent::KeyPress)
		return nullptr;
	QKeyEvent* key = static_cast<QKeyEvent*>(event);
	return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ? key : nullptr;
}

uint32 buttons_from_qt(Qt::MouseButtons b)
{
	uint32 result = 0;
	if (b & Qt::LeftButton)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if (b & Qt::RightButton)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if (b & Qt::MiddleButton)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}

QPointF last_screen_position() { return sLastScreenPosition; }
uint32 last_buttons() { return sLastButtons; }

// Call this before ViewBacking::MouseMoved, which takes the screen position and the buttons of its
// message from here.
void note_pointer(QPointF screenPosition, uint32 buttons)
{
	sLastScreenPosition = screenPosition;
	sLastButtons = buttons;
}

// Besides building the message, this updates input_state with the modifiers and the key's up or
// down state, so it belongs after the check for repeated deliveries.
BMessage key_message(QKeyEvent* event, bool down)
{
	int qtKey = event->key();
	uint32 key = key_number_for(qtKey);
	// Read before set_modifiers below replaces it; the message reports old and new values.
	uint32 oldModifiers = input_state::current_modifiers();
	uint32 mods = modifiers_from_qt(event->modifiers());
	if (is_modifier_key(qtKey)) {
		uint32 bits = modifier_bits_for_key(qtKey);
		// Qt's modifiers may or may not already include the key of this very event, so its bits
		// are forced: set after a press, clear after a release.
		mods = down ? (mods | bits) : (mods & ~bits);
		if (qtKey == Qt::Key_CapsLock && down)
			mods ^= B_CAPS_LOCK;
	}
	input_state::set_modifiers(mods);
	// 0 means that no key number is known, so there is nothing to record.
	if (key != 0)
		input_state::set_key_down(key, down);

	if (is_modifier_key(qtKey)) {
		BMessage message(B_MODIFIERS_CHANGED);
		message.AddInt64("when", system_time());
		message.AddInt32("modifiers", int32(mods));
		message.AddInt32("be:old_modifiers", int32(oldModifiers));
		message.AddInt32("key", int32(key));
		return message;
	}

	std::string bytes;
	int32 rawChar = 0;
	// The table's byte goes before Qt's text: Return must give B_ENTER, where Qt's text holds a
	// carriage return.
	if (const KeyEntry* e = entry_for(qtKey); e != nullptr && e->byte != 0) {
		bytes.assign(1, e->byte);
		rawChar = e->byte;
	} else {
		QString text = event->text();
		// Command combinations carry the key's own character, not a
		// control character.
		if ((text.isEmpty() || text.at(0).unicode() < 0x20) && qtKey >= 0x20 && qtKey < 0x7f) {
			// Ctrl+C arrives with the text 0x03 and key 'C', and becomes "c"; with Shift held as
			// well it stays "C".
			char c = char(qtKey);
			if (!(event->modifiers() & Qt::ShiftModifier))
				c = char(std::tolower(c));
			text = QString(QChar(c));
		}
		bytes = text.toUtf8().toStdString();
		// raw_char ignores Shift: both 'a' and 'A' give 'a'. For a key outside ASCII it is the
		// first UTF-8 byte, so "é" gives 0xc3 and adds two "byte" entries below.
		if (qtKey >= 0x20 && qtKey < 0x7f)
			rawChar = std::tolower(qtKey);
		else if (!bytes.empty())
			rawChar = uint8(bytes[0]);
	}

	// Keys with neither a table byte nor text, such as F13, end up here. Without a key number, the
	// native scan code identifies them.
	if (bytes.empty()) {
		BMessage message(down ? B_UNMAPPED_KEY_DOWN : B_UNMAPPED_KEY_UP);
		message.AddInt64("when", system_time());
		message.AddInt32("key", int32(key != 0 ? key : uint32(event->nativeScanCode())));
		message.AddInt32("modifiers", int32(mods));
		return message;
	}
	BMessage message(down ? B_KEY_DOWN : B_KEY_UP);
	message.AddInt64("when", system_time());
	message.AddInt32("key", int32(key));
	message.AddInt32("modifiers", int32(mods));
	message.AddInt32("raw_char", rawChar);
	message.AddString("bytes", bytes.c_str());
	for (char c : bytes)
		message.AddInt8("byte", int8(c));
	if (event->isAutoRepeat())
		message.AddInt32("be:key_repeat", 1);
	return message;
}

} // namespace input_events

// #pragma mark - ViewWidget

ViewWidget::ViewWidget(BView* view) : fView(view)
{
	// Lets moves arrive with no button held too; Qt otherwise reports them just during a press.
	setMouseTracking(true);
	setAcceptDrops(true);
	setFocusPolicy(Qt::NoFocus);
	// Paint fills the background with the view colour itself, or leaves it alone for a transparent
	// view.
	setAttribute(Qt::WA_NoSystemBackground);
	// An explicit hide keeps the widget from appearing along with its parent; it needs a show of
	// its own.
	hide();
}

ViewWidget::~ViewWidget() = default;

void ViewWidget::paintEvent(QPaintEvent* event)
{
	// The widget can outlive its view until deleteLater takes effect, so the handlers check for a
	// view that ForgetView has cleared.
	if (fView == nullptr)
		return;
	QPainter painter(this);
	fView->Backing()->Paint(painter, event->rect(), false);
}

void ViewWidget::mousePressEvent(QMouseEvent* event)
{
	if (fView != nullptr)
		fView->Backing()->MouseDown(event, this);
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
	// The second press of a double click is a press for the view as well; MouseDown raises the
	// click count for it.
	if (fView != nullptr)
		fView->Backing()->MouseDown(event, this);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
	if (fView != nullptr)
		fView->Backing()->MouseUp(event, this);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event)
{
	if (fView == nullptr)
		return;
	input_events::note_pointer(event->globalPosition(),
		input_events::buttons_from_qt(event->buttons()));
	// While a button is held, Qt keeps sending moves to the widget where the press began, so the
	// pointer may be outside: x = 120 on a widget 100 wide gives B_OUTSIDE_VIEW.
	uint32 transit = rect().contains(event->position().toPoint()) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW;
	fView->Backing()->MouseMoved(event->position(), this, transit, nullptr);
}

void ViewWidget::enterEvent(QEnterEvent* event)
{
	if (fView == nullptr)
		return;
	input_events::note_pointer(event->globalPosition(), input_events::last_buttons());
	fView->Backing()->MouseMoved(event->position(), this, B_ENTERED_VIEW, nullptr);
}

void ViewWidget::leaveEvent(QEvent*)
{
	if (fView == nullptr)
		return;
	// A leave event carries no position, so the last one noted is used.
	QPointF local = mapFromGlobal(input_events::last_screen_position());
	fView->Backing()->MouseMoved(local, this, B_EXITED_VIEW, nullptr);
}

void ViewWidget::wheelEvent(QWheelEvent* event)
{
	if (fView != nullptr)
		fView->Backing()->Wheel(event);
	event->accept();
}

void ViewWidget::keyPressEvent(QKeyEvent* event)
{
	if (fView != nullptr)
		fView->Backing()->Key(event, true);
}

void ViewWidget::keyReleaseEvent(QKeyEvent* event)
{
	if (fView != nullptr)
		fView->Backing()->Key(event, false);
}

void ViewWidget::focusInEvent(QFocusEvent* event)
{
	QWidget::focusInEvent(event);
	if (fView != nullptr)
		fView->Backing()->FocusIn(event->reason());
}

void ViewWidget::dragEnterEvent(QDragEnterEvent* event)
{
	if (event->mimeData()->hasUrls())
		event->acceptProposedAction();
}

void ViewWidget::dragMoveEvent(QDragMoveEvent* event)
{
	if (!event->mimeData()->hasUrls())
		return;
	event->acceptProposedAction();
	if (fView != nullptr) {
		// Carries no refs yet; they are collected in Drop. A non-null drag also makes MouseMoved
		// call the view's hook directly.
		BMessage drag(B_SIMPLE_DATA);
		fView->Backing()->MouseMoved(event->position(), this, B_INSIDE_VIEW, &drag);
	}
}

void ViewWidget::dropEvent(QDropEvent* event)
{
	if (fView != nullptr)
		fView->Backing()->Drop(event, this);
}

bool ViewWidget::event(QEvent* event)
{
	// Tab belongs to the view (navigation is the window's business).
	if (QKeyEvent* tab = input_events::tab_press(event)) {
		// Returning without QWidget::event keeps Qt from moving its own focus.
		keyPressEvent(tab);
		return true;
	}
	return QWidget::event(event);
}

// #pragma mark - ViewBacking

ViewBacking::ViewBacking(BView* view) : fView(view)
{
	fWidget = new ViewWidget(view);
}

ViewBacking::~ViewBacking()
{
	// A painter must end before its image goes, and fScratch is destroyed after this body.
	delete fScratchPainter;
	Detach();
}

// Can run more than once: the destructor calls it again and then finds no widget.
void ViewBacking::Detach()
{
	fView = nullptr;
	if (fWidget != nullptr) {
		fWidget->ForgetView();
		fWidget->hide();
		fWidget->setParent(nullptr);
		// The view may be deleted from a hook that this widget's event handler is still running,
		// so the widget must outlive the event. The content and the overlay, being its children,
		// go with it.
		fWidget->deleteLater();
		fWidget = nullptr;
	}
}

// A null content just clears the pointer; a control set earlier stays a child of the widget.
void ViewBacking::SetContent(QWidget* content)
{
	fContent = content;
	if (content == nullptr)
		return;
	content->setParent(fWidget);
	content->setGeometry(fWidget->rect());
	// Needed after setParent, which hides a widget.
	content->show();
	WatchInput(content);
	// Focus given to the view's widget lands in the control.
	fWidget->setFocusProxy(content);
	// The new child is stacked on top, so the overlay has to be lifted above it again.
	if (fOverlay != nullptr)
		fOverlay->raise();
}

void ViewBacking::WatchInput(QWidget* widget)
{
	// The filter sees the widget's events before the widget does, which lets the view's hooks go
	// first.
	if (widget != nullptr)
		widget->installEventFilter(this);
}

QWidget* ViewBacking::FocusWidget() const
{
	if (fContent != nullptr)
		return fContent;
	return fWidget;
}

void ViewBacking::SyncGeometry()
{
	if (fWidget == nullptr || fView == nullptr)
		return;
	BRect frame = fView->Frame();
	if (BView* parent = fView->Parent()) {
		// A frame at x = 30 in a parent scrolled to x = 10 puts the widget at 20, since Qt's child
		// positions know nothing of the parent's scrolling.
		BPoint origin = parent->Bounds().LeftTop();
		frame.OffsetBy(-origin.x, -origin.y);
	}
	QRect r = qt_support::to_pixel_rect(frame);
	// A collapsed frame can give a negative size; the widget then gets an empty one.
	if (r.width() < 0)
		r.setWidth(0);
	if (r.height() < 0)
		r.setHeight(0);
	fWidget->setGeometry(r);
	// A control with this property set keeps the geometry it was given.
	if (fContent != nullptr && !fContent->property("agendo_nofill").toBool())
		fContent->setGeometry(fWidget->rect());
	if (fOverlay != nullptr)
		fOverlay->setGeometry(fWidget->rect());
}

void ViewBacking::UpdateOverlay()
{
	if (fWidget == nullptr || fView == nullptr)
		return;
	bool wanted = (fView->Flags() & B_DRAW_ON_CHILDREN) != 0;
	if (wanted && fOverlay == nullptr) {
		fOverlay = new OverlayWidget(this, fWidget);
		fOverlay->setGeometry(fWidget->rect());
		fOverlay->show();
	} else if (!wanted && fOverlay != nullptr) {
		// The QPointer turns null by itself when the overlay is deleted, so the test below is
		// false.
		delete fOverlay.data();
	}
	if (fOverlay != nullptr)
		fOverlay->raise();
}

// Gives a painter in view coordinates, or null when the view is detached, the widget is empty or a
// scratch painter is already open. Each painter handed out must be closed with EndScratch before
// the next call.
QPainter* ViewBacking::BeginScratch()
{
	if (fWidget == nullptr || fView == nullptr || fScratchPainter != nullptr)
		return nullptr;
	QSize size = fWidget->size();
	if (size.isEmpty())
		return nullptr;
	if (fScratch.size() != size) {
		QImage image(size, QImage::Format_ARGB32_Premultiplied);
		image.fill(Qt::transparent);
		// After a resize the old picture is kept at the top left; a smaller size cuts it off.
		if (!fScratch.isNull()) {
			QPainter copy(&image);
			copy.drawImage(0, 0, fScratch);
		}
		fScratch = image;
	}
	fScratchPainter = new QPainter(&fScratch);
	BPoint origin = fView->Bounds().LeftTop();
	fScratchPainter->translate(-origin.x, -origin.y);
	return fScratchPainter;
}

void ViewBacking::EndScratch()
{
	delete fScratchPainter;
	fScratchPainter = nullptr;
	// The scratch picture reaches the screen through Paint, so a repaint is requested.
	if (fWidget != nullptr)
		fWidget->update();
}

void ViewBacking::ClearScratch(const QRect& area)
{
	if (fScratch.isNull() || fScratchPainter != nullptr)
		return;
	// When everything is to be cleared the image is dropped, and Paint then skips it.
	if (area.contains(fScratch.rect())) {
		fScratch = QImage();
		return;
	}
	QPainter clear(&fScratch);
	// With the default mode, filling with a transparent colour would leave the pixels as they are.
	clear.setCompositionMode(QPainter::CompositionMode_Clear);
	clear.fillRect(area, Qt::transparent);
}

// Runs once from the view's widget and, if there is an overlay, again from it with afterChildren
// set. The second pass leaves out the background and the scratch picture, which would cover the
// children.
void ViewBacking::Paint(QPainter& p, const QRect& rect, bool afterChildren)
{
	if (fView == nullptr)
		return;
	BPoint origin = fView->Bounds().LeftTop();
	if (!afterChildren) {
		rgb_color viewColor = fView->ViewColor();
		if (viewColor != B_TRANSPARENT_COLOR)
			p.fillRect(rect, qt_support::to_qcolor(viewColor));
	}
	// A view that doesn't draw still shows its background and scratch picture. The image is in
	// widget pixels, so it goes out before the translation below.
	if (!(fView->Flags() & B_WILL_DRAW)) {
		if (!afterChildren && !fScratch.isNull())
			p.drawImage(rect, fScratch, rect);
		return;
	}
	// In a view scrolled to y = 50, pixel row 0 becomes y = 50, for the drawing as well as for the
	// update rect.
	p.translate(-origin.x, -origin.y);
	BRect update = qt_support::from_pixel_rect(rect).OffsetByCopy(origin.x, origin.y);
	// Valid just for the length of the hook: the QPainter is a local of paintEvent, so the pointer
	// must be cleared afterwards.
	painter = &p;
	inDraw = true;
	BWindow* window = fView->Window();
	if (window != nullptr)
		window->Lock();
	if (afterChildren)
		fView->DrawAfterChildren(update);
	else
		fView->Draw(update);
	if (window != nullptr)
		window->Unlock();
	inDraw = false;
	painter = nullptr;
	if (!afterChildren && !fScratch.isNull()) {
		// Back to widget pixels for the scratch image; the hook may have changed the composition
		// mode as well.
		p.resetTransform();
		p.setCompositionMode(QPainter::CompositionMode_SourceOver);
		p.drawImage(rect, fScratch, rect);
	}
}

// Qt hands the focus to a widget when a window becomes active; the layer's
// focus view stays what the program made it (none at first).
void ViewBacking::FocusIn(Qt::FocusReason reason)
{
	BWindow* window = fView->Window();
	if (window == nullptr || fView->IsFocus())
		return;
	// With these reasons the focus wasn't given to this view by a click or Tab, so it is handed
	// back to the window's focus view, or to the Qt window when there is none.
	if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
		|| reason == Qt::OtherFocusReason) {
		BView* focus = window->CurrentFocus();
		QWidget* widget = focus != nullptr ? focus->Backing()->FocusWidget() : nullptr;
		if (widget == nullptr)
			widget = fWidget->window();
		if (widget != nullptr)
			widget->setFocus(Qt::OtherFocusReason);
		return;
	}
	fView->MakeFocus(true);
}

// Returns whether the view's base hook ran, which eventFilter reads as leave to pass the event to
// the control. A repeated delivery and a view without a window return true as well.
bool ViewBacking::MouseDown(QMouseEvent* event, QWidget* source)
{
	if (!first_delivery(event))
		return true;
	// The pressed button is added in case the event's button set doesn't hold it yet.
	uint32 buttons = input_events::buttons_from_qt(event->buttons() | event->button());
	input_events::note_pointer(event->globalPosition(), buttons);
	input_state::set_modifiers(input_events::modifiers_from_qt(event->modifiers()));
	if (fView->Window() == nullptr)
		return true;
	bigtime_t now = system_time();
	QPointF screen = event->globalPosition();
	bool near = std::abs(screen.x() - sLastClickPosition.x()) < 5
		&& std::abs(screen.y() - sLastClickPosition.y()) < 5;
	// The interval is in milliseconds and system_time in microseconds: 400 ms is 400000. Each
	// press is compared with the one before it, so a third quick press gives 3.
	if (now - sLastClickTime < bigtime_t(QApplication::doubleClickInterval()) * 1000 && near)
		sClicks++;
	else
		sClicks = 1;
	sLastClickTime = now;
	sLastClickPosition = screen;

	// The event may come from a control inside the view, whose own coordinates have to be mapped
	// to the view's widget first.
	QPointF local = source == fWidget ? event->position()
		: source->mapTo(fWidget.data(), event->position());
	BPoint origin = fView->Bounds().LeftTop();
	// A press at (12, 5) in a view scrolled to (0, 100) is reported as (12, 105).
	BPoint where(float(local.x()) + origin.x, float(local.y()) + origin.y);
	BMessage message(B_MOUSE_DOWN);
	message.AddInt64("when", now);
	message.AddPoint("where", where);
	message.AddPoint("be:view_where", where);
	message.AddPoint("screen_where", qt_support::from_qpoint(screen));
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", int32(input_state::current_modifiers()));
	message.AddInt32("clicks", sClicks);
	fView->fDefaultInputHandled = false;
	// The hook may delete the view, and this object's state can't be relied on then. So the view
	// is kept in a local, and its flag is read just when dispatch_to reports it alive.
	BView* view = fView;
	if (!dispatch_to(view, message))
		return false;
	return view->fDefaultInputHandled;
}

bool ViewBacking::MouseUp(QMouseEvent* event, QWidget* source)
{
	if (!first_delivery(event))
		return true;
	// Holds the buttons still down, so releasing the last one gives 0.
	uint32 buttons = input_events::buttons_from_qt(event->buttons());
	input_events::note_pointer(event->globalPosition(), buttons);
	if (fView->Window() == nullptr)
		return true;
	QPointF local = source == fWidget ? event->position()
		: source->mapTo(fWidget.data(), event->position());
	BPoint origin = fView->Bounds().LeftTop();
	BPoint where(float(local.x()) + origin.x, float(local.y()) + origin.y);
	BMessage message(B_MOUSE_UP);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddPoint("be:view_where", where);
	message.AddPoint("screen_where", qt_support::from_qpoint(event->globalPosition()));
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", int32(input_state::current_modifiers()));
	fView->fDefaultInputHandled = false;
	BView* view = fView;
	if (!dispatch_to(view, message))
		return false;
	return view->fDefaultInputHandled;
}

// The position is relative to source, while the screen position comes from note_pointer. Moves
// aren't checked for repeated delivery.
void ViewBacking::MouseMoved(QPointF widgetPos, QWidget* source, uint32 transit,
	const BMessage* drag)
{
	BWindow* window = fView->Window();
	if (window == nullptr)
		return;
	QPointF local = source == fWidget ? widgetPos : source->mapTo(fWidget.data(), widgetPos);
	BPoint origin = fView->Bounds().LeftTop();
	BPoint where(float(local.x()) + origin.x, float(local.y()) + origin.y);
	if (drag != nullptr) {
		// Drags from other programs are delivered at once with their data.
		window->Lock();
		fView->MouseMoved(where, transit, drag);
		window->Unlock();
		return;
	}
	BMessage message(B_MOUSE_MOVED);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddPoint("be:view_where", where);
	message.AddPoint("screen_where", qt_support::from_qpoint(input_events::last_screen_position()));
	message.AddInt32("buttons", int32(input_events::last_buttons()));
	message.AddInt32("modifiers", int32(input_state::current_modifiers()));
	message.AddInt32("be:transit", int32(transit));
	dispatch_to(fView, message);
}

bool ViewBacking::Wheel(QWheelEvent* event)
{
	// Packs both axes into one number, so that events of the same moment that scroll differently
	// count as different: 120 down the y axis gives 840, along x 120.
	if (!first_delivery(event, event->angleDelta().y() * 7 + event->angleDelta().x(),
			event->globalPosition()))
		return true;
	BWindow* window = fView->Window();
	if (window == nullptr)
		return true;
	input_events::note_pointer(event->globalPosition(),
		input_events::buttons_from_qt(event->buttons()));
	QPoint angle = event->angleDelta();
	// Qt counts 120 per wheel notch, positive away from the user. One notch away gives -1 here,
	// one notch towards the user +1.
	float dy = -float(angle.y()) / 120.0f;
	float dx = -float(angle.x()) / 120.0f;
	if (event->inverted()) {
		dx = -dx;
		dy = -dy;
	}
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	message.AddFloat("be:wheel_delta_x", dx);
	message.AddFloat("be:wheel_delta_y", dy);
	// The focus view takes the wheel; without one, the view under the
	// pointer. Either passes what it does not handle up to the window.
	BView* target = window->CurrentFocus() != nullptr ? window->CurrentFocus() : fView;
	dispatch_to(target, message);
	return true;
}

bool ViewBacking::Key(QKeyEvent* event, bool down)
{
	if (!first_delivery(event, event->key(), QPointF()))
		return true;
	// Comes before the window check, so that input_state follows the keys even when the view is in
	// no window.
	BMessage message = input_events::key_message(event, down);
	BWindow* window = fView->Window();
	if (window == nullptr)
		return true;
	BView* view = fView;
	// Modifier changes and unmapped keys start out as handled, so a Qt control still gets them
	// unless the flag is cleared during dispatch.
	view->fDefaultInputHandled = message.what != B_KEY_DOWN && message.what != B_KEY_UP;
	if (!dispatch_to(view, message))
		return false;
	return view->fDefaultInputHandled;
}

void ViewBacking::Drop(QDropEvent* event, QWidget* source)
{
	const QMimeData* data = event->mimeData();
	if (!data->hasUrls() || fView->Window() == nullptr)
		return;
	BMessage message(B_SIMPLE_DATA);
	int32 count = 0;
	for (const QUrl& url : data->urls()) {
		// Skips links that aren't local files: two files dropped together with a web address give
		// two refs.
		if (!url.isLocalFile())
			continue;
		QByteArray path = url.toLocalFile().toUtf8();
		entry_ref ref;
		if (get_ref_for_path(path.constData(), &ref) == B_OK) {
			message.AddRef("refs", &ref);
			count++;
		}
	}
	// Without a usable ref the drop isn't accepted and the view gets no message.
	if (count == 0)
		return;
	QPointF local = source == fWidget ? event->position()
		: source->mapTo(fWidget.data(), event->position());
	// The drop point is passed in screen coordinates, unlike "where" in the mouse messages.
	QPointF screen = fWidget->mapToGlobal(local);
	message.SetDropInfo(qt_support::from_qpoint(screen));
	event->acceptProposedAction();
	dispatch_to(fView, message);
}

// Returning true stops the event, hence the negations: when the base hook ran, the control gets
// the event; when the view handled it or is gone, it doesn't.
bool ViewBacking::eventFilter(QObject* watched, QEvent* event)
{
	QWidget* source = qobject_cast<QWidget*>(watched);
	if (source == nullptr || fView == nullptr)
		return false;
	switch (event->type()) {
		case QEvent::MouseButtonPress:
		case QEvent::MouseButtonDblClick:
			return !MouseDown(static_cast<QMouseEvent*>(event), source);
		case QEvent::MouseButtonRelease:
			return !MouseUp(static_cast<QMouseEvent*>(event), source);
		case QEvent::KeyPress:
			return !Key(static_cast<QKeyEvent*>(event), true);
		case QEvent::KeyRelease:
			return !Key(static_cast<QKeyEvent*>(event), false);
		case QEvent::Wheel:
			// Controls that scroll by the layer's message leave Qt's own
			// wheel handling out.
			Wheel(static_cast<QWheelEvent*>(event));
			return source->property("agendo_layer_wheel").toBool();
		case QEvent::FocusIn:
			FocusIn(static_cast<QFocusEvent*>(event)->reason());
			// The control still needs the event for its own focus handling.
			return false;
		case QEvent::Drop: {
			QDropEvent* drop = static_cast<QDropEvent*>(event);
			if (drop->mimeData()->hasUrls()) {
				Drop(drop, source);
				// A drop with URLs doesn't reach the control, even when Drop found no file in it.
				return true;
			}
			return false;
		}
		default:
			return false;
	}
}

QImage ViewBacking::Grab(QWidget* widget)
{
	if (widget == nullptr)
		return QImage();
	QImage image(widget->size(), QImage::Format_ARGB32);
	// A new QImage holds undefined pixels; clearing them leaves the parts the widget doesn't paint
	// transparent.
	image.fill(Qt::transparent);
	widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
	return image;
}
