/*
 * Forwards each D-Bus menu call to the StatusNotifierItem in fItem and keeps no menu state of its
 * own. Layouts and properties are read from the item on demand, choices go to its MenuEvent, and
 * its layout signal is relayed to the bus. Calls that take several ids look each one up first, so
 * one unknown id does not spoil the rest.
 */
#include "DBusMenuAdaptor.h"

#include "StatusNotifierItem.h"

DBusMenuAdaptor::DBusMenuAdaptor(QObject* object, StatusNotifierItem* item)
	:
	QDBusAbstractAdaptor(object),
	fItem(item)
{
	connect(item, &StatusNotifierItem::LayoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth,
	const QStringList& propertyNames, DBusMenuLayout& layout)
{
	layout = fItem->Layout(parentId, recursionDepth, propertyNames);
	return fItem->Revision();
}

DBusMenuItemPropertiesList DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
	const QStringList& propertyNames)
{
	DBusMenuItemPropertiesList list;
	// An unknown id is skipped without an error, so the reply can be shorter than ids; each entry
	// carries its id for matching.
	for (int id : ids) {
		if (fItem->Menu().EntryAt(id) == nullptr)
			continue;
		list.append({id, fItem->Properties(id, propertyNames)});
	}
	return list;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name)
{
	return QDBusVariant(fItem->Properties(id, {name}).value(name));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
	fItem->MenuEvent(id, eventId);
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList& events)
{
	QList<int> errors;
	// Known events are still delivered when others fail: with ids 3 and 99, and only 3 in the
	// menu, 3 is handled and 99 returned.
	for (const DBusMenuEvent& event : events) {
		if (fItem->Menu().EntryAt(event.id) == nullptr)
			errors.append(event.id);
		else
			fItem->MenuEvent(event.id, event.eventId);
	}
	return errors;
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
	return fItem->MenuAboutToShow(id);
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
	QList<int> updates;
	for (int id : ids) {
		if (fItem->Menu().EntryAt(id) == nullptr)
			idErrors.append(id);
		else if (fItem->MenuAboutToShow(id))
			updates.append(id);
	}
	return updates;
}
