// Private: the system-tray icon of a replicant host, on Qt's tray icon.
#pragma once

#include <QImage>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

class ReplicantHost;

class TrayIcon : public QObject {
public:
	explicit TrayIcon(ReplicantHost* host);
	~TrayIcon() override;

	// True when the display offers a system tray.
	static bool Available();

	// Shows the picture; unchanged pictures are not sent again.
	void SetPicture(const QImage& picture);
	void Show();
	void Hide();
	void SetToolTip(const char* text);
	// The icon's place on screen (empty when unknown).
	QRect Geometry() const;

private:
	void Activated(QSystemTrayIcon::ActivationReason reason);

	ReplicantHost* fHost;
	QSystemTrayIcon* fIcon;
	QImage fPicture;
	QTimer fRefresh;
};
