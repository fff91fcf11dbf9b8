// A point in view coordinates.
#pragma once

#include "SupportDefs.h"

// Holds a pair of float coordinates with componentwise arithmetic. BRect is only declared here
// because its header includes this one and needs the complete BPoint.
class BRect;

class BPoint {
public:
	float x = 0;
	float y = 0;

	constexpr BPoint() = default;
	constexpr BPoint(float px, float py) : x(px), y(py) {}

	void Set(float px, float py) { x = px; y = py; }
	void ConstrainTo(const BRect& rect);
	void PrintToStream() const;

	BPoint operator+(const BPoint& o) const { return BPoint(x + o.x, y + o.y); }
	BPoint operator-(const BPoint& o) const { return BPoint(x - o.x, y - o.y); }
	BPoint operator-() const { return BPoint(-x, -y); }
	BPoint& operator+=(const BPoint& o) { x += o.x; y += o.y; return *this; }
	BPoint& operator-=(const BPoint& o) { x -= o.x; y -= o.y; return *this; }
	// Compares the floats exactly, so coordinates that differ by a rounding error are unequal.
	bool operator==(const BPoint& o) const { return x == o.x && y == o.y; }
	bool operator!=(const BPoint& o) const { return !(*this == o); }
};

constexpr BPoint B_ORIGIN(0, 0);
