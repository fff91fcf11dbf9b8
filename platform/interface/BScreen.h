// The screen a window is on (the primary screen).
#pragma once

#include "BRect.h"
#include "GraphicsDefs.h"
#include "SupportDefs.h"

class BWindow;

struct screen_id { int32 id; };
constexpr screen_id B_MAIN_SCREEN_ID = {0};

class BScreen {
public:
	explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
	explicit BScreen(BWindow* window);
	~BScreen();

	bool IsValid() const;
	status_t SetToNext();
	BRect Frame() const;
	color_space ColorSpace() const;
	screen_id ID() const { return fID; }
	// Same as Frame, less space the desktop keeps for panels.
	BRect AvailableFrame() const;
	const color_map* ColorMap() const { return system_colors(); }
	uint8 IndexForColor(rgb_color color) const { return index_for_color(color); }
	rgb_color ColorForIndex(uint8 index) const { return system_colors()->color_list[index]; }
	status_t WaitForRetrace() { return B_OK; }

private:
	screen_id fID;
};
