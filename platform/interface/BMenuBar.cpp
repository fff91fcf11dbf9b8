/*
 * Puts a QMenuBar into the view and leaves item handling to BMenu, which inserts the actions into
 * that bar. The bar can choose its own height from its font and Qt's size hint. When attached it
 * becomes the window's key menu bar if there is none yet, and it gives up that role when detached.
 */
#include "BMenuBar.h"

#include <QMenuBar>

#include <algorithm>
#include <cmath>

#include "BMenuItem.h"
#include "BWindow.h"
#include "QtSupport.h"
#include "ViewBacking.h"

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	: BMenu(name, layout)
{
	fBar = new QMenuBar();
	// Keeps the bar inside this view on platforms that would move it to a system-wide menu bar.
	fBar->setNativeMenuBar(false);
	BFont font;
	GetFont(&font);
	fBar->setFont(qt_support::to_qfont(font));
	Backing()->SetContent(fBar);
	SetResizingMode(resizingMode);
	if (resizeToFit) {
		font_height fh;
		font.GetHeight(&fh);
		// With ascent 11.5, descent 2.75 and a hint of 22, this is max(22, 15 + 10) = 25. A BRect
		// includes both edges, so the bottom is top + 24.
		int height = std::max(fBar->sizeHint().height(), int(std::ceil(fh.ascent + fh.descent)) + 10);
		frame.bottom = frame.top + float(height) - 1;
	}
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
}

BMenuBar::~BMenuBar()
{
	// The items go first, while the bar still exists.
	std::vector<BMenuItem*> items;
	// The BMenu destructor runs next and finds the list empty, so no item is deleted twice.
	items.swap(fItems);
	for (BMenuItem* item : items) {
		fBar->removeAction(item->_Action());
		item->_SetMenu(nullptr);
		delete item;
	}
}

void BMenuBar::AttachedToWindow()
{
	if (Window() != nullptr && Window()->KeyMenuBar() == nullptr)
		Window()->SetKeyMenuBar(this);
}

void BMenuBar::DetachedFromWindow()
{
	if (Window() != nullptr && Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(nullptr);
}
