/*
 * Draws the launcher image in the corner of a box and turns mouse positions on it into highlights
 * and actions. The constructor builds the pixels and a map that names the region of each pixel.
 * MouseMoved finds a hot rectangle and Highlight recolours its region in a second bitmap, which
 * Draw then shows instead of the plain one. MouseDown looks up the same table and passes the index
 * to _Act.
 */
#include "EBox.h"

#include <string>

#include "BBitmap.h"
#include "BMessage.h"
#include "BWindow.h"
#include "Diagnostics.h"
#include "EventQueries.h"
#include "LauncherImage.h"
#include "WhatText.h"

namespace {

constexpr uint8 kHighlightIndex = 254;

struct Hot {
	BRect rect;
	uint8 region;
};

// The order settles overlaps, since HotRectAt takes the first hit: (45, 30) lies in the first and
// third rectangles and counts as the text editor.
const Hot kHot[EBox::kHotRectCount] = {
	{BRect(41, 16, 62, 37), LAUNCHER_TEXT_EDITOR},
	{BRect(37, 58, 54, 75), LAUNCHER_TIME_SETTINGS},
	{BRect(22, 20, 53, 66), LAUNCHER_PEOPLE},
	{BRect(4, 30, 20, 75), LAUNCHER_OVERVIEW},
};

// Stands for no highlight. It must differ from every rectangle in kHot, because Draw and Highlight
// tell the states apart by comparison.
const BRect kNoHighlight(2, 2, 3, 3);

// Copies row by row because a bitmap row can be longer than the image is wide.
void PutPixels(BBitmap* bitmap, const uint8* pixels)
{
	for (int32 y = 0; y < kLauncherHeight; y++)
		bitmap->SetBits(pixels + y * kLauncherWidth, kLauncherWidth, y * bitmap->BytesPerRow(),
			B_CMAP8);
}

} // namespace

// The last mouse position and its rectangle start outside the box, so the first move over the
// image is not dismissed as a small one.
EBox::EBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BBox(frame, name, resizingMode, flags, border),
	  fImage(new BBitmap(BRect(0, 0, kLauncherWidth - 1, kLauncherHeight - 1), B_CMAP8)),
	  fHighlightImage(new BBitmap(BRect(0, 0, kLauncherWidth - 1, kLauncherHeight - 1), B_CMAP8)),
	  fRegions(new uint8[kLauncherWidth * kLauncherHeight]),
	  fHighlighted(kNoHighlight),
	  fLastMouse(-100, -100),
	  fMouseRect(-103, -103, -97, -97)
{
	uint8 pixels[kLauncherWidth * kLauncherHeight];
	BuildLauncherImage(pixels, fRegions);
	ReplaceLauncherIndices(pixels, kLauncherWidth * kLauncherHeight);
	PutPixels(fImage, pixels);
	PutPixels(fHighlightImage, pixels);
}

EBox::~EBox()
{
	delete fImage;
	delete fHighlightImage;
	delete[] fRegions;
}

BRect EBox::HotRect(int32 index)
{
	return index >= 0 && index < kHotRectCount ? kHot[index].rect : BRect();
}

int32 EBox::HotRectAt(BPoint where)
{
	for (int32 i = 0; i < kHotRectCount; i++)
		if (kHot[i].rect.Contains(where))
			return i;
	return -1;
}

void EBox::Draw(BRect updateRect)
{
	BBox::Draw(updateRect);
	// Transparent pixels of the image leave the box visible beneath. Copy mode is restored before
	// the triangle is drawn.
	SetDrawingMode(B_OP_OVER);
	bool highlighted = fHighlighted != kNoHighlight;
	DrawBitmap(highlighted ? fHighlightImage : fImage, ImageOrigin());
	SetDrawingMode(B_OP_COPY);
	ShowTriangle();
}

void EBox::ShowTriangle()
{
	SetHighColor(60, 60, 220);
	FillTriangle(BPoint(4, 50), BPoint(12, 50), BPoint(8, 54));
}

void EBox::Highlight(BRect rect)
{
	// Without this return each tested mouse move over the same launcher would rebuild the bitmap
	// and redraw the box.
	if (rect == fHighlighted)
		return;
	fHighlighted = rect;
	uint8 region = LAUNCHER_NONE;
	for (const Hot& hot : kHot)
		if (hot.rect == rect)
			region = hot.region;
	// The region's own pixels turn to the highlight colour; its outlines
	// and the other launchers stay.
	const uint8* source = static_cast<const uint8*>(fImage->Bits());
	uint8 pixels[kLauncherWidth * kLauncherHeight];
	for (int32 y = 0; y < kLauncherHeight; y++)
		for (int32 x = 0; x < kLauncherWidth; x++) {
			// Reads from the plain image, so an earlier highlight disappears by itself. The bitmap
			// is indexed by its own row length, the region map by the image width.
			uint8 index = source[y * fImage->BytesPerRow() + x];
			int32 at = y * kLauncherWidth + x;
			bool outline = index < 12;
			pixels[at] = region != LAUNCHER_NONE && fRegions[at] == region && !outline
				? kHighlightIndex : index;
		}
	PutPixels(fHighlightImage, pixels);
	Invalidate();
}

void EBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (dragMessage != nullptr) {
		// A drop of data is the form's; other drags are only noted.
		if (dragMessage->what != B_SIMPLE_DATA)
			diagnostic("EBox: drag of %s\n", WhatText(dragMessage->what).c_str());
		return;
	}
	if (transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW) {
		Highlight(kNoHighlight);
		return;
	}
	if (where.x >= 70 || where.y >= 80)
		return;
	// Moves of up to three pixels from the last tested point are skipped: after (30, 40), the
	// point (33, 43) is ignored and (34, 40) is tested.
	if (where == fLastMouse || fMouseRect.Contains(where))
		return;
	int32 index = HotRectAt(where);
	Highlight(index >= 0 ? kHot[index].rect : kNoHighlight);
	fLastMouse = where;
	fMouseRect = BRect(where.x - 3, where.y - 3, where.x + 3, where.y + 3);
}

void EBox::MouseDown(BPoint where)
{
	// Tests the click itself rather than the highlight, which may lag by those few pixels.
	int32 index = HotRectAt(where);
	if (index >= 0)
		_Act(index);
}

// The index must be a valid row of kHot, as it is not checked here.
void EBox::_Act(int32 index)
{
	switch (kHot[index].region) {
		case LAUNCHER_TEXT_EDITOR:
			OpenQuery(83, nullptr);
			break;
		case LAUNCHER_TIME_SETTINGS:
			OpenQuery(84, nullptr);
			break;
		case LAUNCHER_PEOPLE:
			OpenQuery(80, nullptr);
			break;
		case LAUNCHER_OVERVIEW:
			if (Window() != nullptr)
				Window()->PostMessage(EBOX_SWITCH_VIEW);
			break;
		default:
			break;
	}
}
