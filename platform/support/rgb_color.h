// A colour with alpha; alpha 255 is opaque.
#pragma once

#include "SupportDefs.h"

// Holds four 8-bit channels that start as opaque black; equality compares alpha too, so two
// colours differing just in opacity are unequal.
struct rgb_color {
	uint8 red = 0;
	uint8 green = 0;
	uint8 blue = 0;
	uint8 alpha = 255;

	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r; green = g; blue = b; alpha = a;
		return *this;
	}
	bool operator==(const rgb_color& o) const
	{
		return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
	}
	bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

inline rgb_color make_color(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
	rgb_color c;
	// set_to() returns a reference to the local c, which is copied into the result before c goes
	// away.
	return c.set_to(r, g, b, a);
}
