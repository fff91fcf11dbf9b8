/*
 * Answers a tray host's questions about an item from the StatusNotifierItem in fItem and relays
 * its icon and tooltip signals. The three click calls all end in the item's Activated and differ
 * only in the button they pass, so the item handles clicks in one place.
 */
#include "SniItemAdaptor.h"

#include "InterfaceDefs.h"
#include "StatusNotifierItem.h"

SniItemAdaptor::SniItemAdaptor(QObject* object, StatusNotifierItem* item)
	:
	QDBusAbstractAdaptor(object),
	fItem(item)
{
	connect(item, &StatusNotifierItem::NewIcon, this, &SniItemAdaptor::NewIcon);
	connect(item, &StatusNotifierItem::NewToolTip, this, &SniItemAdaptor::NewToolTip);
}

QString SniItemAdaptor::Id() const
{
	return fItem->Id();
}

QString SniItemAdaptor::Title() const
{
	return fItem->Id();
}

SniPixmapList SniItemAdaptor::IconPixmap() const
{
	return fItem->Pixmaps();
}

SniToolTip SniItemAdaptor::ToolTip() const
{
	// Only the title is filled in; the other fields keep the defaults of SniToolTip.
	SniToolTip tip;
	tip.title = fItem->ToolTipText();
	return tip;
}

QDBusObjectPath SniItemAdaptor::Menu() const
{
	// The conventional path of "no menu": hosts then ask for ContextMenu.
	return QDBusObjectPath(fItem->HasMenu() ? "/MenuBar" : "/NO_DBUSMENU");
}

void SniItemAdaptor::Activate(int x, int y)
{
	fItem->Activated(B_PRIMARY_MOUSE_BUTTON, x, y);
}

void SniItemAdaptor::SecondaryActivate(int x, int y)
{
	fItem->Activated(B_TERTIARY_MOUSE_BUTTON, x, y);
}

void SniItemAdaptor::ContextMenu(int x, int y)
{
	fItem->Activated(B_SECONDARY_MOUSE_BUTTON, x, y);
}

// Scrolling is ignored: nothing is passed on to the item.
void SniItemAdaptor::Scroll(int, const QString&) {}

void SniItemAdaptor::ProvideXdgActivationToken(const QString&) {}
