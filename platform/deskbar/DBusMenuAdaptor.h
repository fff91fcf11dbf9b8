// Private: the com.canonical.dbusmenu interface through which a
// StatusNotifierItem host reads the item's menu and reports choices.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QStringList>

#include "SniMarshalling.h"

class StatusNotifierItem;

// QtDBus exports the slots, properties and signals declared here on behalf of the parent object
// given to the constructor. Changing a signature therefore changes what a menu host sees on the
// bus.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
	Q_OBJECT
	Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
	Q_PROPERTY(uint Version READ Version)
	Q_PROPERTY(QString TextDirection READ TextDirection)
	Q_PROPERTY(QString Status READ Status)
	Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

public:
	explicit DBusMenuAdaptor(QObject* object, StatusNotifierItem* item);

	uint Version() const { return 3; }
	QString TextDirection() const { return QStringLiteral("ltr"); }
	QString Status() const { return QStringLiteral("normal"); }
	QStringList IconThemePath() const { return QStringList(); }

public slots:
	// QtDBus treats a non-const reference parameter as an output: the reply holds the returned
	// revision first, then layout.
	uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
		DBusMenuLayout& layout);
	DBusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
		const QStringList& propertyNames);
	QDBusVariant GetProperty(int id, const QString& name);
	void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
	QList<int> EventGroup(const DBusMenuEventList& events);
	bool AboutToShow(int id);
	// The reply holds two lists: first the ids whose menu needs an update, then the ids that are
	// unknown. A known id without an update is in neither.
	QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
	void ItemsPropertiesUpdated(const DBusMenuItemPropertiesList& updated,
		const DBusMenuRemovedPropertiesList& removed);
	void LayoutUpdated(uint revision, int parent);
	void ItemActivationRequested(int id, uint timestamp);

private:
	// Not deleted here. It must stay valid while calls can arrive, since the slots use it
	// directly.
	StatusNotifierItem* fItem;
};
