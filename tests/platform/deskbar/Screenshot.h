// A picture of an X display: RGB bytes, row by row.
#pragma once

#include <vector>

#include "rgb_color.h"

struct Screenshot {
	int width = 0;
	int height = 0;
	std::vector<unsigned char> rgb;

	// Pixels of exactly that colour: how many, and their bounding box.
	int Count(rgb_color color, int* left = nullptr, int* top = nullptr, int* right = nullptr,
		int* bottom = nullptr) const;
};
