/*
 * Turns a menu item into a Qt separator that stays disabled; its own SetEnabled does nothing, so
 * the constructor calls the base version.
 */
#include "BSeparatorItem.h"

#include <QAction>

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
	_Action()->setSeparator(true);
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

void BSeparatorItem::SetEnabled(bool) {}
