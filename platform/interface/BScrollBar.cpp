/*
 * Keeps a float scroll position in step with an integer Qt scroll bar and scrolls a target view to
 * match. User movement arrives through _BarMoved, program changes through SetValue or SetRange;
 * both end in ValueChanged. The fields of BScrollBar are the authority, and _Sync copies them into
 * the Qt bar without reporting the copy as a movement.
 */
#include "BScrollBar.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "ViewBacking.h"

class ScrollBarWidget : public QScrollBar {
public:
	ScrollBarWidget(Qt::Orientation o, BScrollBar* owner) : QScrollBar(o), fOwner(owner)
	{
		connect(this, &QScrollBar::valueChanged, this, [this](int value) {
			if (fOwner != nullptr)
				fOwner->_BarMoved(value);
		});
	}
	// Called by the owner's destructor, so that a later valueChanged signal does not reach a
	// destroyed BScrollBar.
	void Forget() { fOwner = nullptr; }

private:
	BScrollBar* fOwner;
};

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	: BView(frame, name,
		direction == B_VERTICAL ? (B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM)
			: (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM),
		B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target), fMin(min), fMax(std::max(min, max)), fOrientation(direction)
{
	fBar = new ScrollBarWidget(direction == B_VERTICAL ? Qt::Vertical : Qt::Horizontal, this);
	fBar->setProperty("agendo_layer_wheel", true);
	Backing()->SetContent(fBar);
	_Sync();
}

BScrollBar::~BScrollBar()
{
	if (fBar != nullptr)
		fBar->Forget();
}

void BScrollBar::_Sync()
{
	// setRange and setValue can both emit valueChanged; the flag makes _BarMoved ignore those
	// signals, which would otherwise overwrite fValue with a half-updated position.
	fSyncing = true;
	fBar->setRange(int(std::lround(fMin)), int(std::lround(fMax)));
	fBar->setSingleStep(std::max(1, int(std::lround(fSmallStep))));
	fBar->setPageStep(std::max(1, int(std::lround(fLargeStep))));
	if (fProportion > 0 && fProportion < 1) {
		// Qt sizes the knob by the page step: page / (range + page).
		float range = fMax - fMin;
		// Solving page / (range + page) = proportion for page: a range of 900 and a proportion of
		// 0.1 give 900 * 0.1 / 0.9 = 100, and 100 / 1000 is 0.1 again. Proportions 0 and 1 keep
		// the large step as page, which also avoids dividing by zero.
		int page = int(std::lround(range * fProportion / (1 - fProportion)));
		fBar->setPageStep(std::max(1, page));
	}
	fBar->setValue(int(std::lround(fValue)));
	fSyncing = false;
}

void BScrollBar::_BarMoved(int position)
{
	if (fSyncing)
		return;
	float value = float(position);
	if (value == fValue)
		return;
	fValue = value;
	ValueChanged(value);
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		fTarget->ScrollTo(BPoint(origin.x, newValue));
	else
		fTarget->ScrollTo(BPoint(newValue, origin.y));
}

void BScrollBar::SetValue(float value)
{
	value = std::clamp(std::round(value), fMin, fMax);
	if (value == fValue)
		return;
	// The value is stored before the Qt bar and the target are told, so a call back with the same
	// value ends at the equality test.
	fValue = value;
	_Sync();
	ValueChanged(value);
}

void BScrollBar::SetProportion(float proportion)
{
	fProportion = std::clamp(proportion, 0.0f, 1.0f);
	_Sync();
}

void BScrollBar::SetRange(float min, float max)
{
	fMin = min;
	fMax = std::max(min, max);
	// Shrinking the range can push the value out: with value 80 and a new range of 0 to 50, the
	// value becomes 50 and the target is scrolled there.
	float value = std::clamp(fValue, fMin, fMax);
	_Sync();
	if (value != fValue) {
		fValue = value;
		_Sync();
		ValueChanged(value);
	}
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
	_Sync();
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	fTarget = target;
}

void BScrollBar::SetTarget(const char* targetName)
{
	// The name is looked up from the top of the view tree, so the target may be anywhere in it,
	// not just below this bar.
	BView* root = this;
	while (root->Parent() != nullptr)
		root = root->Parent();
	fTarget = root->FindView(targetName);
}
