/*
 * Does the edge arithmetic of rectangles: moving, insetting, hit tests, intersection and union.
 * InsetBy, OffsetBy and OffsetTo change the object and return it, and the Copy forms run them on a
 * copy.
 */
#include "BRect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Rounds up: edges 0 and 9.5 give 10.
int32 BRect::IntegerWidth() const { return int32(std::ceil(right - left)); }
int32 BRect::IntegerHeight() const { return int32(std::ceil(bottom - top)); }

BRect& BRect::InsetBy(float dx, float dy)
{
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
	return *this;
}

BRect& BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
	return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
	// Right and bottom are moved first because they need the old left and top.
	right += x - left;
	bottom += y - top;
	left = x;
	top = y;
	return *this;
}

BRect BRect::InsetByCopy(float dx, float dy) const { BRect r(*this); return r.InsetBy(dx, dy); }
BRect BRect::OffsetByCopy(float dx, float dy) const { BRect r(*this); return r.OffsetBy(dx, dy); }
BRect BRect::OffsetToCopy(float x, float y) const { BRect r(*this); return r.OffsetTo(x, y); }

bool BRect::Contains(BPoint p) const
{
	return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

bool BRect::Contains(const BRect& r) const
{
	return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
}

bool BRect::Intersects(const BRect& r) const
{
	if (!IsValid() || !r.IsValid())
		return false;
	// Edges are inclusive, so rectangles that share just an edge or a corner intersect.
	return !(r.left > right || r.right < left || r.top > bottom || r.bottom < top);
}

BRect BRect::operator&(const BRect& r) const
{
	// Rectangles that lie apart give an invalid result: (0, 0, 4, 4) & (6, 6, 9, 9) is (6, 6, 4,
	// 4), which IsValid rejects.
	return BRect(std::max(left, r.left), std::max(top, r.top),
		std::min(right, r.right), std::min(bottom, r.bottom));
}

BRect BRect::operator|(const BRect& r) const
{
	// Validity is not checked, so the edges of an empty rectangle count too.
	return BRect(std::min(left, r.left), std::min(top, r.top),
		std::max(right, r.right), std::max(bottom, r.bottom));
}

bool BRect::operator==(const BRect& r) const
{
	return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
}

void BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}
