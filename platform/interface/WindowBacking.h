// Private to the interface kit: the Qt top-level widget of a BWindow.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class BWindow;

class WindowWidget : public QWidget {
public:
	explicit WindowWidget(BWindow* window);
	void ForgetWindow() { fWindow = nullptr; }
	BWindow* Window() const { return fWindow; }

protected:
	void closeEvent(QCloseEvent* event) override;
	void moveEvent(QMoveEvent* event) override;
	void resizeEvent(QResizeEvent* event) override;
	void changeEvent(QEvent* event) override;
	void keyPressEvent(QKeyEvent* event) override;
	void keyReleaseEvent(QKeyEvent* event) override;
	bool event(QEvent* event) override;

private:
	// Hands a key event to the focus view, or to the window when none has focus.
	void _Key(QKeyEvent* event, bool down);
	// Before Qt matches a key against the menu items' shortcuts.
	void _MenusBeforeShortcut(QKeyEvent* event);

	BWindow* fWindow;
};

class WindowBacking {
public:
	explicit WindowBacking(BWindow* window);
	~WindowBacking();

	WindowWidget* Widget() const { return fWidget; }
	QTimer* PulseTimer() const { return fPulse; }
	// True while the layer itself changes the geometry.
	bool settingGeometry = false;

private:
	QPointer<WindowWidget> fWidget;
	QPointer<QTimer> fPulse;
};
