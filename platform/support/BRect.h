// A rectangle given by its edges; right and bottom are inside the rectangle,
// so a rect (0, 0, 9, 9) is 10 by 10 pixels and has Width() 9.
#pragma once

#include "BPoint.h"
#include "SupportDefs.h"

// Stores four float edges that callers may set directly, in any order; nothing sorts or checks
// them. IsValid tells whether the edges are in order, and Intersects relies on it. Methods
// returning a reference change this rectangle and can be chained, while the Copy forms leave it
// alone.
class BRect {
public:
	float left = 0;
	float top = 0;
	// With left and top at 0, -1 makes a default rectangle invalid, so it stands for an empty one.
	float right = -1;
	float bottom = -1;

	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	// Moves only this corner; the opposite one stays, so the size changes. OffsetTo moves the
	// whole rectangle.
	void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
	void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }

	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;
	// Equal edges are valid: (3, 3, 3, 3) covers one pixel.
	bool IsValid() const { return left <= right && top <= bottom; }

	BRect& InsetBy(float dx, float dy);
	BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
	BRect& OffsetBy(float dx, float dy);
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	BRect& OffsetTo(float x, float y);
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect InsetByCopy(float dx, float dy) const;
	BRect OffsetByCopy(float dx, float dy) const;
	BRect OffsetToCopy(float x, float y) const;

	bool Contains(BPoint p) const;
	bool Contains(const BRect& r) const;
	bool Intersects(const BRect& r) const;

	BRect operator&(const BRect& r) const;  // intersection
	BRect operator|(const BRect& r) const;  // union
	bool operator==(const BRect& r) const;
	bool operator!=(const BRect& r) const { return !(*this == r); }

	void PrintToStream() const;
};
