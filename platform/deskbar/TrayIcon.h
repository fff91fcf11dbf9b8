// Private: the system-tray icon of a replicant host. On a desktop with a
// StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator extension, most
// panels) the icon is such an item of our own, which exports the view's
// pop-up menu for the host to show; otherwise it is Qt's tray icon, an
// XEmbed icon in the X tray.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>
#include <QTimer>

#include "SupportDefs.h"

class ReplicantHost;
class StatusNotifierItem;
class TrayMenu;

class TrayIcon : public QObject {
public:
	explicit TrayIcon(ReplicantHost* host);
	~TrayIcon() override;

	// True when the display offers a system tray of either kind.
	static bool Available();

	// Shows the picture; unchanged pictures are not sent again.
	void SetPicture(const QImage& picture);
	void Show();
	void Hide();
	void SetToolTip(const char* text);
	// The menu a StatusNotifierItem host shows; ignored on an X tray.
	void SetMenu(const TrayMenu& menu);
	bool ExportsMenu() const { return fItem != nullptr; }
	// The icon's place on screen (empty when unknown).
	QRect Geometry() const;

private:
	void Activated(QSystemTrayIcon::ActivationReason reason);
	void Clicked(uint32 buttons, const QPoint* where);

	ReplicantHost* fHost;
	QSystemTrayIcon* fIcon = nullptr;
	StatusNotifierItem* fItem = nullptr;
	QImage fPicture;
	QString fToolTip;
	QTimer fRefresh;
};
