// A labelled pop-up menu: the label left of the divider, a button right of
// it that shows the label of the menu's superitem (MenuItem()) and opens the
// menu.
#pragma once

#include <string>

#include "BView.h"

class BMenu;
class BMenuItem;
class MenuFieldButton;

class BMenuField : public BView {
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BMenuField() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;
	void GetPreferredSize(float* width, float* height) override;
	void MakeFocus(bool focus = true) override;

	BMenu* Menu() const { return fMenu; }
	BMenuItem* MenuItem() const { return fMenuItem; }
	void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	void SetAlignment(alignment label);
	alignment Alignment() const { return fAlignment; }
	void SetDivider(float position);
	float Divider() const { return fDivider; }

	// For the layer.
	void _SuperitemLabelChanged();
	const char* _ButtonText() const;

private:
	void _Init(const char* label, BMenu* menu);
	void _Layout();
	void _DrawingStateChanged() override;

	BMenu* fMenu = nullptr;
	BMenuItem* fMenuItem = nullptr;
	MenuFieldButton* fButton = nullptr;
	std::string fLabel;
	float fDivider;
	alignment fAlignment = B_ALIGN_LEFT;
	bool fEnabled = true;
};
