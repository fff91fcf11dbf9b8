// Private: the D-Bus value types of a StatusNotifierItem and of the menu it
// exports (com.canonical.dbusmenu), with their marshalling.
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One picture of an icon: ARGB32 pixels in network byte order.
struct SniPixmap {
	int width = 0;
	int height = 0;
	QByteArray pixels;
};
using SniPixmapList = QList<SniPixmap>;

// (sa(iiay)ss): icon name, icon pictures, title, text.
struct SniToolTip {
	QString iconName;
	SniPixmapList pixmaps;
	QString title;
	QString text;
};

// (ia{sv}av): one menu entry with its properties and its children, each
// child a variant holding another entry.
struct DBusMenuLayout {
	int id = 0;
	QVariantMap properties;
	QList<QDBusVariant> children;
};

// (ia{sv}): the properties of one entry.
struct DBusMenuItemProperties {
	int id = 0;
	QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// (ias): the properties an entry no longer has.
struct DBusMenuRemovedProperties {
	int id = 0;
	QStringList names;
};
using DBusMenuRemovedPropertiesList = QList<DBusMenuRemovedProperties>;

// (isvu): one event of EventGroup.
struct DBusMenuEvent {
	int id = 0;
	QString eventId;
	QDBusVariant data;
	uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)
Q_DECLARE_METATYPE(DBusMenuLayout)
Q_DECLARE_METATYPE(DBusMenuItemProperties)
Q_DECLARE_METATYPE(DBusMenuRemovedProperties)
Q_DECLARE_METATYPE(DBusMenuEvent)

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& value);
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayout& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayout& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemProperties& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemProperties& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuRemovedProperties& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuRemovedProperties& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& value);

namespace sni {

// Registers the types with Qt's D-Bus marshalling; safe to call again.
void register_types();

} // namespace sni
