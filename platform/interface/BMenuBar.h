// The bar of menus along the top of a window (a Qt menu bar).
#pragma once

#include "BMenu.h"

class QMenuBar;

enum menu_bar_border { B_BORDER_FRAME, B_BORDER_CONTENTS, B_BORDER_EACH_ITEM };

class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	~BMenuBar() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void SetBorder(menu_bar_border border) { fBorder = border; }
	menu_bar_border Border() const { return fBorder; }

	// For the layer.
	QMenuBar* _Bar() const { return fBar; }

private:
	QMenuBar* fBar;
	menu_bar_border fBorder = B_BORDER_FRAME;
};
