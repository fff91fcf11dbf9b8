// A line between groups of menu items.
#pragma once

#include "BMenuItem.h"

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	~BSeparatorItem() override;
	void SetEnabled(bool enabled) override;
};
