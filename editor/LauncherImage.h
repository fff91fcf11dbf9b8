// The launcher image of the form's box: 69 by 68 palette pixels showing the
// overview calendar, a person (the people folder), a note pad (the text
// editor) and a clock (the date and time settings), with a map of which
// launcher each pixel belongs to.
#pragma once

#include "SupportDefs.h"

constexpr int32 kLauncherWidth = 69;
constexpr int32 kLauncherHeight = 68;

enum launcher_region {
	LAUNCHER_NONE = 0,
	LAUNCHER_TEXT_EDITOR = 1,
	LAUNCHER_TIME_SETTINGS = 2,
	LAUNCHER_PEOPLE = 3,
	LAUNCHER_OVERVIEW = 4
};

// The image as it is built into the program (before the index
// replacements) and the region of each pixel, row by row.
void BuildLauncherImage(uint8 pixels[kLauncherWidth * kLauncherHeight],
	uint8 regions[kLauncherWidth * kLauncherHeight]);

// Replaces the palette indices 96, 250, 227, 73 and 93 by 26, 63, 27, 30
// and 31.
void ReplaceLauncherIndices(uint8* pixels, int32 count);
