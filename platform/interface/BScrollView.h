// A frame around a target view with scroll bars along its right and bottom
// edges. The scroll view takes the target's place; the target moves inside.
#pragma once

#include "BView.h"

class BScrollBar;

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
		bool horizontal = false, bool vertical = false, border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	void Draw(BRect updateRect) override;
	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const { return fTarget; }
	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }

private:
	BView* fTarget;
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
	border_style fBorder;
};
