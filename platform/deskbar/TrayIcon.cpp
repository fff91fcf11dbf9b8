#include "TrayIcon.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include "InterfaceDefs.h"
#include "ReplicantHost.h"

namespace {

// The icon also follows drawing that happens outside the window's messages.
const int kRefreshIntervalMs = 500;

} // namespace

TrayIcon::TrayIcon(ReplicantHost* host)
	:
	fHost(host),
	fIcon(new QSystemTrayIcon(this))
{
	QObject::connect(fIcon, &QSystemTrayIcon::activated, this,
		[this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
	fRefresh.setInterval(kRefreshIntervalMs);
	QObject::connect(&fRefresh, &QTimer::timeout, this, [this]() { fHost->RefreshIcon(); });
}

TrayIcon::~TrayIcon()
{
	fRefresh.stop();
}

bool TrayIcon::Available()
{
	return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetPicture(const QImage& picture)
{
	if (picture == fPicture)
		return;
	fPicture = picture;
	fIcon->setIcon(QIcon(QPixmap::fromImage(picture)));
}

void TrayIcon::Show()
{
	fIcon->show();
	fRefresh.start();
}

void TrayIcon::Hide()
{
	fRefresh.stop();
	fIcon->hide();
}

void TrayIcon::SetToolTip(const char* text)
{
	fIcon->setToolTip(QString::fromUtf8(text));
}

QRect TrayIcon::Geometry() const
{
	return fIcon->geometry();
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
		default:
			return;
	}
	QPoint pointer = QCursor::pos();
	fHost->Clicked(buttons, float(pointer.x()), float(pointer.y()));
}
