/*
 * Searches a captured picture for the pixels of one colour, so that tests can find what is drawn
 * on the display.
 */
#include "Screenshot.h"

#include <algorithm>

int Screenshot::Count(rgb_color color, int* left, int* top, int* right, int* bottom) const
{
	int count = 0;
	// Starts with an inverted box; without a match it stays so: left = width, right = -1.
	int l = width, t = height, r = -1, b = -1;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const unsigned char* p = &rgb[size_t(y * width + x) * 3];
			if (p[0] != color.red || p[1] != color.green || p[2] != color.blue)
				continue;
			count++;
			l = std::min(l, x);
			t = std::min(t, y);
			r = std::max(r, x);
			b = std::max(b, y);
		}
	}
	if (left)
		*left = l;
	if (top)
		*top = t;
	if (right)
		*right = r;
	if (bottom)
		*bottom = b;
	return count;
}
