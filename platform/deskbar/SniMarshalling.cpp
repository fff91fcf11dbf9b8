/*
 * Converts the tray and menu structs to and from D-Bus arguments and registers them with Qt. Each
 * pair of operators opens a structure, handles the members in one fixed order and closes it; that
 * order is the wire signature, so both directions must change together. The list types need no
 * operators here, since Qt marshals a QList element by element through those of its element type.
 * register_types has to run before the types travel over the bus, which is why the
 * StatusNotifierItem constructor calls it first.
 */
#include "SniMarshalling.h"

#include <QDBusMetaType>

// A QByteArray travels as one byte array, so the signature is (iiay).
QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& value)
{
	arg.beginStructure();
	arg << value.width << value.height << value.pixels;
	arg.endStructure();
	return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& value)
{
	arg.beginStructure();
	arg >> value.width >> value.height >> value.pixels;
	arg.endStructure();
	return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& value)
{
	arg.beginStructure();
	arg << value.iconName << value.pixmaps << value.title << value.text;
	arg.endStructure();
	return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& value)
{
	arg.beginStructure();
	arg >> value.iconName >> value.pixmaps >> value.title >> value.text;
	arg.endStructure();
	return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayout& value)
{
	arg.beginStructure();
	arg << value.id << value.properties;
	// The element type is named up front because an entry without children still has to write an
	// array with a signature.
	arg.beginArray(QMetaType::fromType<QDBusVariant>());
	// Each child is already wrapped in a variant: a D-Bus signature cannot refer to itself, so the
	// nesting of the menu is hidden inside the variants.
	for (const QDBusVariant& child : value.children)
		arg << child;
	arg.endArray();
	arg.endStructure();
	return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayout& value)
{
	arg.beginStructure();
	arg >> value.id >> value.properties;
	// The loop appends, so entries left from an earlier use of value would otherwise stay in front
	// of the new ones.
	value.children.clear();
	arg.beginArray();
	while (!arg.atEnd()) {
		// A structure inside a received variant stays a QDBusArgument; whoever reads the child
		// must cast it to DBusMenuLayout.
		QDBusVariant child;
		arg >> child;
		value.children.append(child);
	}
	arg.endArray();
	arg.endStructure();
	return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemProperties& value)
{
	arg.beginStructure();
	arg << value.id << value.properties;
	arg.endStructure();
	return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemProperties& value)
{
	arg.beginStructure();
	arg >> value.id >> value.properties;
	arg.endStructure();
	return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuRemovedProperties& value)
{
	arg.beginStructure();
	arg << value.id << value.names;
	arg.endStructure();
	return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuRemovedProperties& value)
{
	arg.beginStructure();
	arg >> value.id >> value.names;
	arg.endStructure();
	return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& value)
{
	arg.beginStructure();
	arg << value.id << value.eventId << value.data << value.timestamp;
	arg.endStructure();
	return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& value)
{
	arg.beginStructure();
	arg >> value.id >> value.eventId >> value.data >> value.timestamp;
	arg.endStructure();
	return arg;
}

namespace sni {

void register_types()
{
	// Initialising a local static runs the lambda on the first call only, so each further item's
	// constructor passes through at no cost.
	static const bool registered = [] {
		qDBusRegisterMetaType<SniPixmap>();
		qDBusRegisterMetaType<SniPixmapList>();
		qDBusRegisterMetaType<SniToolTip>();
		qDBusRegisterMetaType<DBusMenuLayout>();
		qDBusRegisterMetaType<DBusMenuItemProperties>();
		qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
		qDBusRegisterMetaType<DBusMenuRemovedProperties>();
		qDBusRegisterMetaType<DBusMenuRemovedPropertiesList>();
		qDBusRegisterMetaType<DBusMenuEvent>();
		qDBusRegisterMetaType<DBusMenuEventList>();
		// Slots name the lists by these names.
		qRegisterMetaType<SniPixmapList>("SniPixmapList");
		qRegisterMetaType<DBusMenuItemPropertiesList>("DBusMenuItemPropertiesList");
		qRegisterMetaType<DBusMenuRemovedPropertiesList>("DBusMenuRemovedPropertiesList");
		qRegisterMetaType<DBusMenuEventList>("DBusMenuEventList");
		return true;
	}();
	(void)registered;
}

} // namespace sni
