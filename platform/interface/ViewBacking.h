// Private to the interface kit: the Qt widget behind a BView and the input
// routing from Qt events to the view's hooks and messages.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "BMessage.h"
#include "BPoint.h"
#include "BRect.h"
#include "SupportDefs.h"

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class QDropEvent;
class BView;
class BWindow;

// The widget every view owns. It paints through BView::Draw and turns Qt's
// input events into the layer's hooks and messages.
class ViewWidget : public QWidget {
public:
	explicit ViewWidget(BView* view);
	~ViewWidget() override;

	BView* View() const { return fView; }
	void ForgetView() { fView = nullptr; }

protected:
	void paintEvent(QPaintEvent* event) override;
	void mousePressEvent(QMouseEvent* event) override;
	void mouseReleaseEvent(QMouseEvent* event) override;
	void mouseDoubleClickEvent(QMouseEvent* event) override;
	void mouseMoveEvent(QMouseEvent* event) override;
	void wheelEvent(QWheelEvent* event) override;
	void keyPressEvent(QKeyEvent* event) override;
	void keyReleaseEvent(QKeyEvent* event) override;
	void enterEvent(QEnterEvent* event) override;
	void leaveEvent(QEvent* event) override;
	void focusInEvent(QFocusEvent* event) override;
	void dragEnterEvent(QDragEnterEvent* event) override;
	void dragMoveEvent(QDragMoveEvent* event) override;
	void dropEvent(QDropEvent* event) override;
	bool event(QEvent* event) override;

private:
	BView* fView;
};

class ViewBacking : public QObject {
public:
	explicit ViewBacking(BView* view);
	~ViewBacking() override;

	ViewWidget* Widget() const { return fWidget; }
	// The view is going: the widget forgets it and goes later.
	void Detach();
	BView* View() const { return fView; }

	// A Qt control that fills the view and takes its own input. Its mouse
	// and key events reach the view's hooks first; the control sees them
	// only when the view's base hook ran (fDefaultInputHandled).
	void SetContent(QWidget* content);
	QWidget* Content() const { return fContent; }
	// Routes the input of another widget of the control (a viewport, say).
	void WatchInput(QWidget* widget);
	// The widget that takes the keyboard focus for the view.
	QWidget* FocusWidget() const;

	// The painter while the view draws, else null.
	QPainter* painter = nullptr;
	bool inDraw = false;

	// Drawing outside Draw goes to a scratch layer shown above Draw's
	// picture; invalidating an area clears the layer there.
	QPainter* BeginScratch();
	void EndScratch();
	void ClearScratch(const QRect& area);

	// Input: turns events into messages and dispatches them to the view
	// through its window. These return true when the view's base hook ran.
	bool MouseDown(QMouseEvent* event, QWidget* source);
	bool MouseUp(QMouseEvent* event, QWidget* source);
	void MouseMoved(QPointF widgetPos, QWidget* source, uint32 transit, const BMessage* drag);
	bool Wheel(QWheelEvent* event);
	bool Key(QKeyEvent* event, bool down);
	void Drop(QDropEvent* event, QWidget* source);
	void FocusIn(Qt::FocusReason reason);

	// Geometry: moves the widget to the view's frame (less the parent's
	// scrolling origin).
	void SyncGeometry();
	void UpdateOverlay();
	void Paint(QPainter& painter, const QRect& rect, bool afterChildren);

	// Renders a widget (and its children) into an image.
	static QImage Grab(QWidget* widget);

protected:
	bool eventFilter(QObject* watched, QEvent* event) override;

private:
	BView* fView;
	QPointer<ViewWidget> fWidget;
	QPointer<QWidget> fContent;
	QPointer<QWidget> fOverlay;
	QImage fScratch;
	QPainter* fScratchPainter = nullptr;
};

namespace input_events {

// The layer's message for a Qt key event (B_KEY_DOWN, B_KEY_UP,
// B_UNMAPPED_KEY_DOWN/UP or B_MODIFIERS_CHANGED).
BMessage key_message(QKeyEvent* event, bool down);
uint32 modifiers_from_qt(Qt::KeyboardModifiers modifiers);
// The event when it is a press of Tab or Backtab, which Qt would otherwise
// take for its own focus navigation; nullptr for any other event.
QKeyEvent* tab_press(QEvent* event);
uint32 buttons_from_qt(Qt::MouseButtons buttons);
// Where the pointer was last seen (screen coordinates) and its buttons.
QPointF last_screen_position();
uint32 last_buttons();
void note_pointer(QPointF screenPosition, uint32 buttons);

} // namespace input_events
