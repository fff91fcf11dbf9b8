// Input and rendering for tests of windows and views: the events go
// through Qt as the desktop's would, so the whole path to the hooks and
// messages is exercised. Points are in the window's coordinates.
#pragma once

#include "BPoint.h"
#include "SupportDefs.h"

class BBitmap;
class BMenu;
class BWindow;

status_t test_mouse_down(BWindow* window, BPoint where, uint32 buttons = 0x01,
	uint32 modifiers = 0, int32 clicks = 1);
status_t test_mouse_up(BWindow* window, BPoint where, uint32 buttons = 0x01,
	uint32 modifiers = 0);
status_t test_mouse_moved(BWindow* window, BPoint where, uint32 buttons = 0);
// Press and release at one place.
status_t test_click(BWindow* window, BPoint where, uint32 buttons = 0x01, uint32 modifiers = 0);
// One notch of the wheel is a delta of 1; positive y moves down.
status_t test_wheel(BWindow* window, BPoint where, float deltaX, float deltaY);
// A key press (and release) at the keyboard focus: key is a character or
// one of the key bytes (B_ENTER, B_LEFT_ARROW ...), or 0 with modifierKey
// set to B_SHIFT_KEY, B_COMMAND_KEY, B_OPTION_KEY or B_CONTROL_KEY for a
// modifier key alone. A key of 0xF1..0xFF is F1..F15 (F13 and up have no
// character and no key number).
status_t test_key_down(BWindow* window, uint32 key, uint32 modifiers = 0, uint32 modifierKey = 0);
status_t test_key_up(BWindow* window, uint32 key, uint32 modifiers = 0, uint32 modifierKey = 0);
status_t test_type(BWindow* window, const char* text);
// Files dropped from the desktop's file manager.
status_t test_drop_files(BWindow* window, BPoint where, const char* const* paths, int32 count);
// Opens (pops up at the screen point) or closes a menu as the user would.
status_t test_show_menu(BMenu* menu, bool show, BPoint where = BPoint(0, 0));
// The close button of the window's title bar.
status_t test_close_window(BWindow* window);
// Runs the event loop until nothing is pending.
void test_process_events();
// The window's content as it would be shown, in B_RGBA32; the caller
// deletes it. Null on failure.
BBitmap* test_render_window(BWindow* window);
