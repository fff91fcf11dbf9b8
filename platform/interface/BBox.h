// A box: a border (plain, fancy or none) around its children, with a label
// (text or a view) in the top border.
#pragma once

#include <string>

#include "BView.h"

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	explicit BBox(BMessage* archive);
	~BBox() override;

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;

	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	void SetLabel(const char* label);
	status_t SetLabel(BView* viewLabel);
	const char* Label() const { return fHasLabel ? fLabel.c_str() : nullptr; }
	BView* LabelView() const { return fLabelView; }
	// The area inside the border.
	BRect InnerFrame() const;

private:
	float _TopBorder() const;

	std::string fLabel;
	bool fHasLabel = false;
	BView* fLabelView = nullptr;
	border_style fBorder;
};
