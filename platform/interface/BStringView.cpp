/*
 * Draws one line of text, placed by the alignment and centred vertically from the font's metrics.
 * Text and alignment can be saved to and restored from an archive, and changing either one
 * requests a redraw. On attachment the view takes over its parent's background colour so that it
 * blends in.
 */
#include "BStringView.h"

#include <cmath>

#include "BMessage.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW), fText(text != nullptr ? text : "")
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
}

BStringView::BStringView(BMessage* archive) : BView(archive)
{
	const char* text = nullptr;
	// A missing field is no error: the text stays empty and the alignment stays left.
	if (archive != nullptr && archive->FindString("_text", &text) == B_OK)
		fText = text;
	int32 align = B_ALIGN_LEFT;
	if (archive != nullptr && archive->FindInt32("_align", &align) == B_OK)
		fAlignment = alignment(align);
}

BStringView::~BStringView() = default;

BArchivable* BStringView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BStringView"))
		return nullptr;
	return new BStringView(archive);
}

status_t BStringView::Archive(BMessage* into, bool deep) const
{
	status_t status = BView::Archive(into, deep);
	// The fields are added only if the base class archived itself successfully.
	if (status == B_OK)
		into->AddString("_text", fText.c_str());
	if (status == B_OK)
		into->AddInt32("_align", fAlignment);
	return status;
}

void BStringView::AttachedToWindow()
{
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
		SetViewColor(Parent()->ViewColor());
		// The low colour follows the view colour, so text is drawn against the background it sits
		// on.
		SetLowColor(ViewColor());
	}
}

void BStringView::Draw(BRect)
{
	if (fText.empty())
		return;
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	float width = StringWidth(fText.c_str());
	float x = bounds.left;
	if (fAlignment == B_ALIGN_RIGHT)
		x = bounds.right - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = bounds.left + std::floor((bounds.Width() - width) / 2);
	// DrawString takes the baseline, not the top of the text. With a height of 19 (20 pixels),
	// ascent 12 and descent 4, the baseline is (20 + 12 - 4) / 2 = 14, which leaves 2 pixels above
	// and 2 below.
	float y = bounds.top + std::floor((bounds.Height() + 1 + fh.ascent - fh.descent) / 2);
	DrawString(fText.c_str(), BPoint(x, y));
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	if (width != nullptr)
		*width = std::ceil(StringWidth(fText.c_str()));
	if (height != nullptr)
		*height = std::ceil(fh.ascent + fh.descent + fh.leading);
}

void BStringView::SetText(const char* text)
{
	// A null text is stored as an empty string, which Draw skips.
	fText = text != nullptr ? text : "";
	Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}

B_REGISTER_ARCHIVABLE(BStringView);
