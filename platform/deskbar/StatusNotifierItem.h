// Private: a tray icon as a StatusNotifierItem on the session bus, for the
// hosts of today's desktops (KDE Plasma, GNOME's AppIndicator extension, the
// panels of XFCE and LXQt). It exports the icon's picture, its tool tip and
// its menu (com.canonical.dbusmenu) and hands the host's requests to its
// owner: activations as clicks with the place the host gives, the menu's
// showing and the choices made in it.
#pragma once

#include <functional>

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include "SniMarshalling.h"
#include "SupportDefs.h"
#include "TrayMenu.h"

class QDBusServiceWatcher;

class StatusNotifierItem : public QObject {
	Q_OBJECT

public:
	struct Handlers {
		// buttons as GetMouse reports them; where is in screen
		// coordinates, null when the host gave no place.
		std::function<void(uint32 buttons, const QPoint* where)> clicked;
		// The host is about to show the menu: the owner sets it anew.
		std::function<void()> menuAboutToShow;
		// An entry of the menu set last was chosen.
		std::function<void(int32 id)> menuChosen;
	};

	StatusNotifierItem(const QString& id, Handlers handlers, QObject* parent = nullptr);
	~StatusNotifierItem() override;

	// True when the session bus has a StatusNotifierWatcher with a host.
	static bool HostAvailable();

	// Puts the item on the bus and registers it with the watcher; it
	// registers again whenever a watcher appears.
	bool Show();
	void Hide();

	void SetPicture(const QImage& picture);
	void SetToolTip(const QString& text);
	// An empty menu exports none: the host then asks for ContextMenu.
	void SetMenu(const TrayMenu& menu);
	bool HasMenu() const { return !fMenu.IsEmpty(); }

	// For the adaptors.
	const QString& Id() const { return fId; }
	const SniPixmapList& Pixmaps() const { return fPixmaps; }
	const QString& ToolTipText() const { return fToolTip; }
	const TrayMenu& Menu() const { return fMenu; }
	uint Revision() const { return fRevision; }
	void Activated(uint32 buttons, int x, int y);
	bool MenuAboutToShow(int32 id);
	void MenuEvent(int32 id, const QString& eventId);
	DBusMenuLayout Layout(int32 parent, int depth, const QStringList& names) const;
	QVariantMap Properties(int32 id, const QStringList& names) const;

signals:
	void NewIcon();
	void NewToolTip();
	void LayoutUpdated(uint revision, int parent);

private:
	static bool HostAvailableOn(QDBusConnection bus);
	void RegisterWithWatcher();

	QString fId;
	Handlers fHandlers;
	QString fService;
	QObject* fItemObject = nullptr;
	QObject* fMenuObject = nullptr;
	QDBusServiceWatcher* fWatcher = nullptr;
	bool fShown = false;
	QImage fPicture;
	SniPixmapList fPixmaps;
	QString fToolTip;
	TrayMenu fMenu;
	uint fRevision = 1;
};
