// Private: the org.kde.StatusNotifierItem interface of a StatusNotifierItem.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

#include "SniMarshalling.h"

class StatusNotifierItem;

// Answers a tray host's property reads, with fixed values given inline and the rest taken from the
// StatusNotifierItem. Qt exports properties, public slots and signals under their C++ names, so
// renaming one or changing an argument type changes the interface that hosts see.
class SniItemAdaptor : public QDBusAbstractAdaptor {
	Q_OBJECT
	Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
	Q_PROPERTY(QString Category READ Category)
	Q_PROPERTY(QString Id READ Id)
	Q_PROPERTY(QString Title READ Title)
	Q_PROPERTY(QString Status READ Status)
	Q_PROPERTY(int WindowId READ WindowId)
	Q_PROPERTY(QString IconThemePath READ IconThemePath)
	Q_PROPERTY(QString IconName READ IconName)
	Q_PROPERTY(SniPixmapList IconPixmap READ IconPixmap)
	Q_PROPERTY(QString OverlayIconName READ EmptyName)
	Q_PROPERTY(SniPixmapList OverlayIconPixmap READ NoPixmaps)
	Q_PROPERTY(QString AttentionIconName READ EmptyName)
	Q_PROPERTY(SniPixmapList AttentionIconPixmap READ NoPixmaps)
	Q_PROPERTY(QString AttentionMovieName READ EmptyName)
	Q_PROPERTY(SniToolTip ToolTip READ ToolTip)
	Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
	Q_PROPERTY(QDBusObjectPath Menu READ Menu)

public:
	// StatusNotifierItem passes its fItemObject as object, which it later registers with
	// ExportAdaptors, and itself as item.
	explicit SniItemAdaptor(QObject* object, StatusNotifierItem* item);

	QString Category() const { return QStringLiteral("ApplicationStatus"); }
	QString Id() const;
	QString Title() const;
	// Constant: an icon is withdrawn by StatusNotifierItem::Hide taking it off the bus, not by a
	// change of status.
	QString Status() const { return QStringLiteral("Active"); }
	int WindowId() const { return 0; }
	QString IconThemePath() const { return QString(); }
	QString IconName() const { return QString(); }
	// One getter serves the overlay icon, attention icon and attention movie names, so a value
	// returned here would appear in all three.
	QString EmptyName() const { return QString(); }
	SniPixmapList IconPixmap() const;
	SniPixmapList NoPixmaps() const { return SniPixmapList(); }
	SniToolTip ToolTip() const;
	bool ItemIsMenu() const { return false; }
	QDBusObjectPath Menu() const;

public slots:
	void Activate(int x, int y);
	void SecondaryActivate(int x, int y);
	void ContextMenu(int x, int y);
	void Scroll(int delta, const QString& orientation);
	void ProvideXdgActivationToken(const QString& token);

signals:
	void NewTitle();
	void NewIcon();
	void NewAttentionIcon();
	void NewOverlayIcon();
	void NewToolTip();
	void NewStatus(const QString& status);

private:
	StatusNotifierItem* fItem;
};
