/*
 * Shows a replicant host's icon through one of two back ends and returns clicks to that host. The
 * constructor makes either fItem or fIcon, and the other stays null for the object's life, so each
 * forwarding method tests fItem to pick its target. Clicks from both meet in Clicked, which
 * settles the position. Between Show and Hide a timer has the host refresh the icon.
 */
#include "TrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

#include "InterfaceDefs.h"
#include "ReplicantHost.h"
#include "StatusNotifierItem.h"

namespace {

// The icon also follows drawing that happens outside the window's messages.
const int kRefreshIntervalMs = 500;

bool headless_platform()
{
	QString name = QGuiApplication::platformName();
	return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

} // namespace

TrayIcon::TrayIcon(ReplicantHost* host)
	:
	fHost(host)
{
	// Decided once: a StatusNotifierItem host that appears later does not change the back end.
	if (StatusNotifierItem::HostAvailable()) {
		StatusNotifierItem::Handlers handlers;
		// The handlers use this and fHost unchecked. The item is a child and goes with this
		// object, but the replicant host has to outlive it.
		handlers.clicked = [this](uint32 buttons, const QPoint* where) { Clicked(buttons, where); };
		handlers.menuAboutToShow = [this]() { fHost->CaptureMenu(); };
		handlers.menuChosen = [this](int32 id) { fHost->ChooseMenuItem(id); };
		fItem = new StatusNotifierItem(QString::fromUtf8(host->ItemName().c_str()),
			std::move(handlers), this);
	} else {
		fIcon = new QSystemTrayIcon(this);
		QObject::connect(fIcon, &QSystemTrayIcon::activated, this,
			[this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
	}
	fRefresh.setInterval(kRefreshIntervalMs);
	QObject::connect(&fRefresh, &QTimer::timeout, this, [this]() { fHost->RefreshIcon(); });
}

TrayIcon::~TrayIcon()
{
	fRefresh.stop();
}

bool TrayIcon::Available()
{
	if (headless_platform())
		return false;
	// Either kind is enough, as the constructor falls back to the Qt icon when no
	// StatusNotifierItem host answers.
	return StatusNotifierItem::HostAvailable() || QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetPicture(const QImage& picture)
{
	if (picture == fPicture)
		return;
	fPicture = picture;
	if (fItem != nullptr)
		fItem->SetPicture(picture);
	else
		fIcon->setIcon(QIcon(QPixmap::fromImage(picture)));
}

void TrayIcon::Show()
{
	if (fItem != nullptr)
		fItem->Show();
	else
		fIcon->show();
	fRefresh.start();
}

void TrayIcon::Hide()
{
	fRefresh.stop();
	if (fItem != nullptr)
		fItem->Hide();
	else
		fIcon->hide();
}

void TrayIcon::SetToolTip(const char* text)
{
	// A null text becomes a null QString, which compares equal to an empty one, so null clears the
	// tip.
	QString tip = QString::fromUtf8(text);
	if (tip == fToolTip)
		return;
	fToolTip = tip;
	if (fItem != nullptr)
		fItem->SetToolTip(tip);
	else
		fIcon->setToolTip(tip);
}

void TrayIcon::SetMenu(const TrayMenu& menu)
{
	if (fItem != nullptr)
		fItem->SetMenu(menu);
}

QRect TrayIcon::Geometry() const
{
	return fIcon != nullptr ? fIcon->geometry() : QRect();
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason)
{
	uint32 buttons = 0;
	switch (reason) {
		case QSystemTrayIcon::Trigger:
		case QSystemTrayIcon::DoubleClick:
			buttons = B_PRIMARY_MOUSE_BUTTON;
			break;
		case QSystemTrayIcon::Context:
			buttons = B_SECONDARY_MOUSE_BUTTON;
			break;
		case QSystemTrayIcon::MiddleClick:
			buttons = B_TERTIARY_MOUSE_BUTTON;
			break;
		// A reason without a matching button is dropped, so the host never receives a click with
		// no button.
		default:
			return;
	}
	Clicked(buttons, nullptr);
}

void TrayIcon::Clicked(uint32 buttons, const QPoint* where)
{
	// The place the host gave, else the pointer as the display knows it,
	// else the middle of the screen.
	QPoint pointer;
	if (where != nullptr) {
		pointer = *where;
	} else {
		pointer = QCursor::pos();
		QScreen* screen = QGuiApplication::primaryScreen();
		// isNull means exactly (0, 0), taken here as an unknown pointer. On a 1920 by 1080 screen
		// at the origin the click then lands at (959, 539).
		if (pointer.isNull() && screen != nullptr)
			pointer = screen->geometry().center();
	}
	fHost->Clicked(buttons, float(pointer.x()), float(pointer.y()));
}
