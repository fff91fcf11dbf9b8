/*
 * Draws a border whose top line runs through the middle of its label, and works out the area left
 * for content. The label is either text painted by Draw or a child view that paints itself, and
 * setting one discards the other. _TopBorder turns the label's height into the offset at which
 * Draw starts the border.
 */
#include "BBox.h"

#include <cmath>

#include "BMessage.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW), fBorder(border)
{
	SetFont(be_bold_font);
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
}

// The fancy border stays when the archive has no "_style".
BBox::BBox(BMessage* archive) : BView(archive), fBorder(B_FANCY_BORDER)
{
	int32 border = B_FANCY_BORDER;
	if (archive != nullptr && archive->FindInt32("_style", &border) == B_OK)
		fBorder = border_style(border);
	const char* label = nullptr;
	if (archive != nullptr && archive->FindString("_label", &label) == B_OK)
		SetLabel(label);
}

BBox::~BBox() = default;

BArchivable* BBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BBox"))
		return nullptr;
	return new BBox(archive);
}

status_t BBox::Archive(BMessage* into, bool deep) const
{
	status_t status = BView::Archive(into, deep);
	if (status != B_OK)
		return status;
	into->AddInt32("_style", fBorder);
	if (fHasLabel)
		into->AddString("_label", fLabel.c_str());
	return B_OK;
}

void BBox::AttachedToWindow()
{
	// Sharing the parent's colour makes the box blend in, including the patch Draw paints behind
	// the label. A transparent parent has no colour to share.
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(ViewColor());
	}
}

float BBox::_TopBorder() const
{
	// Half the label's height puts the line at its middle: a height of 13 gives 6.
	if (fLabelView != nullptr)
		return std::floor(fLabelView->Bounds().Height() / 2);
	if (!fHasLabel || fLabel.empty())
		return 0;
	font_height fh;
	GetFontHeight(&fh);
	return std::floor((fh.ascent + fh.descent) / 2);
}

BRect BBox::InnerFrame() const
{
	BRect r = Bounds();
	float inset = fBorder == B_FANCY_BORDER ? 2 : (fBorder == B_PLAIN_BORDER ? 1 : 0);
	r.InsetBy(inset, inset);
	float top = _TopBorder();
	if (fHasLabel || fLabelView != nullptr) {
		font_height fh;
		GetFontHeight(&fh);
		// With a label, the content starts below the full text height rather than below the line:
		// ascent plus descent of 11.5 gives 12 + 1 = 13.
		r.top = Bounds().top + std::ceil(fh.ascent + fh.descent) + 1;
	} else
		r.top += top;
	return r;
}

void BBox::Draw(BRect)
{
	BRect r = Bounds();
	r.top += _TopBorder();
	rgb_color base = ViewColor();
	PushState();
	switch (fBorder) {
		case B_FANCY_BORDER:
			SetHighColor(tint_color(base, B_DARKEN_2_TINT));
			// Two outlines shifted by one pixel look like a groove; the light one comes second and
			// covers the dark one where they cross.
			StrokeRect(BRect(r.left, r.top, r.right - 1, r.bottom - 1));
			SetHighColor(tint_color(base, B_LIGHTEN_MAX_TINT));
			StrokeRect(BRect(r.left + 1, r.top + 1, r.right, r.bottom));
			break;
		case B_PLAIN_BORDER:
			SetHighColor(tint_color(base, B_DARKEN_2_TINT));
			StrokeRect(r);
			break;
		case B_NO_BORDER:
			break;
	}
	PopState();
	if (fHasLabel && !fLabel.empty() && fLabelView == nullptr) {
		font_height fh;
		GetFontHeight(&fh);
		float width = StringWidth(fLabel.c_str());
		BRect back(Bounds().left + 6, Bounds().top, Bounds().left + 6 + width + 6,
			Bounds().top + std::ceil(fh.ascent + fh.descent));
		// The patch hides the border line behind the text, with 3 units to spare on each side.
		// Popping the state brings back the text colour for DrawString.
		PushState();
		SetHighColor(ViewColor());
		FillRect(back);
		PopState();
		DrawString(fLabel.c_str(), BPoint(back.left + 3, Bounds().top + std::ceil(fh.ascent)));
	}
}

void BBox::FrameResized(float, float)
{
	Invalidate();
}

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}

void BBox::SetLabel(const char* label)
{
	// The box owns its label view, so a pointer from LabelView() is no longer valid after this
	// call.
	if (fLabelView != nullptr) {
		RemoveChild(fLabelView);
		delete fLabelView;
		fLabelView = nullptr;
	}
	fHasLabel = label != nullptr;
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

status_t BBox::SetLabel(BView* viewLabel)
{
	// The cast selects the text overload, which removes the old label of either kind. A null view
	// therefore just clears the label.
	SetLabel(static_cast<const char*>(nullptr));
	if (viewLabel == nullptr)
		return B_OK;
	fLabelView = viewLabel;
	fLabelView->MoveTo(10, 0);
	// The label view goes in front of the existing first child.
	AddChild(fLabelView, ChildAt(0));
	Invalidate();
	return B_OK;
}

B_REGISTER_ARCHIVABLE(BBox);
