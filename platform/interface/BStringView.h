// A line of text, aligned left, right or centred and vertically centred.
#pragma once

#include <string>

#include "BView.h"

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	// Restores what Archive saved; Instantiate checks the archive's class before using this
	// constructor.
	explicit BStringView(BMessage* archive);
	~BStringView() override;

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void GetPreferredSize(float* width, float* height) override;

	void SetText(const char* text);
	// The pointer belongs to fText and is good only until the next SetText or the end of the view;
	// it is not null, even for empty text.
	const char* Text() const { return fText.c_str(); }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }

private:
	std::string fText;
	alignment fAlignment = B_ALIGN_LEFT;
};
