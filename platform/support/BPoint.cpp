/*
 * Moves a point to the nearest place inside a rectangle, and prints points.
 */
#include "BPoint.h"

#include <algorithm>
#include <cstdio>

#include "BRect.h"

void BPoint::ConstrainTo(const BRect& rect)
{
	// std::max keeps the upper bound from falling below the lower, which std::clamp requires.
	x = std::clamp(x, rect.left, std::max(rect.left, rect.right));
	y = std::clamp(y, rect.top, std::max(rect.top, rect.bottom));
}

void BPoint::PrintToStream() const
{
	printf("BPoint(x:%.0f, y:%.0f)\n", x, y);
}
