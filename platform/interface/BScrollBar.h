// A scroll bar (a Qt scroll bar) that scrolls its target view.
#pragma once

#include "BView.h"

constexpr float B_V_SCROLL_BAR_WIDTH = 14.0f;
constexpr float B_H_SCROLL_BAR_HEIGHT = 14.0f;

class ScrollBarWidget;

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	~BScrollBar() override;

	// Called when the value changes; the default scrolls the target.
	virtual void ValueChanged(float newValue);

	void SetValue(float value);
	float Value() const { return fValue; }
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	// For the layer: the Qt bar moved.
	void _BarMoved(int position);

private:
	void _Sync();

	ScrollBarWidget* fBar = nullptr;
	BView* fTarget;
	float fMin, fMax, fValue = 0;
	float fProportion = 0;
	float fSmallStep = 1, fLargeStep = 10;
	orientation fOrientation;
	bool fSyncing = false;
};
