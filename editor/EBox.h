// The box that frames the event form. Its top-left corner carries the
// launcher image, whose regions open the text editor, the date and time
// settings and the people folder, or switch the window between form and
// overview.
#pragma once

#include "BBox.h"

class BBitmap;

enum {
	EBOX_SWITCH_VIEW = 'OVER'	// to the window: form or overview
};

class EBox : public BBox {
public:
	EBox(BRect frame, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	~EBox() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

	virtual void ShowTriangle();
	// Highlights the launcher under a hot rectangle; any other rectangle
	// clears the highlight.
	virtual void Highlight(BRect rect);

	// The hot rectangles in their order (text editor, time settings,
	// people folder, overview), in the box's coordinates.
	static BRect HotRect(int32 index);
	static constexpr int32 kHotRectCount = 4;
	// The first hot rectangle holding the point, or -1.
	static int32 HotRectAt(BPoint where);

	BRect Highlighted() const { return fHighlighted; }
	const BBitmap* LauncherImage() const { return fImage; }
	// Where the launcher image is drawn.
	static BPoint ImageOrigin() { return BPoint(1, 14); }

private:
	void _Act(int32 index);

	BBitmap* fImage;
	BBitmap* fHighlightImage;
	uint8* fRegions;
	BRect fHighlighted;
	BPoint fLastMouse;
	BRect fMouseRect;
	int32 fTriangle = 1;
};
