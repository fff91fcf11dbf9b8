// Constants and free functions of the interface kit: keys and modifiers,
// mouse buttons, alignments, borders, system colours and tints, workspaces.
#pragma once

#include "GraphicsDefs.h"
#include "SupportDefs.h"
#include "rgb_color.h"

class BRect;

// Bytes that special keys produce in B_KEY_DOWN's "bytes".
enum {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	B_ENTER = 0x0a,
	B_SPACE = 0x20,
	B_TAB = 0x09,
	B_ESCAPE = 0x1b,
	B_SUBSTITUTE = 0x1a,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_INSERT = 0x05,
	B_DELETE = 0x7f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,
	B_FUNCTION_KEY = 0x10,
};

// Key numbers of the function keys and a few others ("key" of B_KEY_DOWN
// when "bytes" is B_FUNCTION_KEY).
enum {
	B_F1_KEY = 0x02, B_F2_KEY, B_F3_KEY, B_F4_KEY, B_F5_KEY, B_F6_KEY,
	B_F7_KEY, B_F8_KEY, B_F9_KEY, B_F10_KEY, B_F11_KEY, B_F12_KEY,
	B_PRINT_KEY = 0x0e,
	B_SCROLL_KEY = 0x0f,
	B_PAUSE_KEY = 0x10,
};

// Modifier bits ("modifiers" of key and mouse messages, modifiers()).
enum {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
	B_CAPS_LOCK = 0x00000008,
	B_SCROLL_LOCK = 0x00000010,
	B_NUM_LOCK = 0x00000020,
	B_OPTION_KEY = 0x00000040,
	B_MENU_KEY = 0x00000080,
	B_LEFT_SHIFT_KEY = 0x00000100,
	B_RIGHT_SHIFT_KEY = 0x00000200,
	B_LEFT_COMMAND_KEY = 0x00000400,
	B_RIGHT_COMMAND_KEY = 0x00000800,
	B_LEFT_CONTROL_KEY = 0x00001000,
	B_RIGHT_CONTROL_KEY = 0x00002000,
	B_LEFT_OPTION_KEY = 0x00004000,
	B_RIGHT_OPTION_KEY = 0x00008000,
};

// Mouse buttons ("buttons" of mouse messages, GetMouse).
enum {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// The transit argument of MouseMoved.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW,
};

enum border_style { B_PLAIN_BORDER, B_FANCY_BORDER, B_NO_BORDER };
enum orientation { B_HORIZONTAL, B_VERTICAL };
enum alignment { B_ALIGN_LEFT, B_ALIGN_RIGHT, B_ALIGN_CENTER };
enum vertical_alignment {
	B_ALIGN_TOP = 0x10, B_ALIGN_MIDDLE = 0x20, B_ALIGN_BOTTOM = 0x30,
	B_ALIGN_NO_VERTICAL = -1,
};

// Workspaces: a bit mask, bit n for workspace n.
constexpr uint32 B_CURRENT_WORKSPACE = 0;
constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;

int32 count_workspaces();
void set_workspace_count(int32 count);
int32 current_workspace();
void activate_workspace(int32 workspace);

// The key state of the keyboard: modifier bits, and one bit for each key
// number held down (bit 7 of byte 0 is key 0).
struct key_info {
	uint32 modifiers;
	uint8 key_states[16];
};

uint32 modifiers();
status_t get_key_info(key_info* info);

// Colours of the user interface.
enum color_which {
	B_PANEL_BACKGROUND_COLOR = 1,
	B_MENU_BACKGROUND_COLOR = 2,
	B_WINDOW_TAB_COLOR = 3,
	B_KEYBOARD_NAVIGATION_COLOR = 4,
	B_DESKTOP_COLOR = 5,
	B_MENU_SELECTION_BACKGROUND_COLOR = 6,
	B_MENU_ITEM_TEXT_COLOR = 7,
	B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
	B_MENU_SELECTED_BORDER_COLOR = 9,
	B_PANEL_TEXT_COLOR = 10,
	B_DOCUMENT_BACKGROUND_COLOR = 11,
	B_DOCUMENT_TEXT_COLOR = 12,
	B_CONTROL_BACKGROUND_COLOR = 13,
	B_CONTROL_TEXT_COLOR = 14,
	B_CONTROL_BORDER_COLOR = 15,
	B_CONTROL_HIGHLIGHT_COLOR = 16,
	B_NAVIGATION_PULSE_COLOR = 17,
	B_SHINE_COLOR = 18,
	B_SHADOW_COLOR = 19,
	B_TOOL_TIP_BACKGROUND_COLOR = 20,
	B_TOOL_TIP_TEXT_COLOR = 21,
	B_WINDOW_TEXT_COLOR = 22,
	B_WINDOW_INACTIVE_TAB_COLOR = 23,
	B_WINDOW_INACTIVE_TEXT_COLOR = 24,
	B_SUCCESS_COLOR = 100,
	B_FAILURE_COLOR = 101,
};

rgb_color ui_color(color_which which);

// Tints: below 1 lightens towards white, above 1 darkens towards black.
constexpr float B_LIGHTEN_MAX_TINT = 0.0f;
constexpr float B_LIGHTEN_2_TINT = 0.385f;
constexpr float B_LIGHTEN_1_TINT = 0.590f;
constexpr float B_NO_TINT = 1.0f;
constexpr float B_DARKEN_1_TINT = 1.147f;
constexpr float B_DARKEN_2_TINT = 1.295f;
constexpr float B_DARKEN_3_TINT = 1.407f;
constexpr float B_DARKEN_4_TINT = 1.555f;
constexpr float B_DARKEN_MAX_TINT = 2.0f;
constexpr float B_DISABLED_LABEL_TINT = B_DARKEN_3_TINT;
constexpr float B_HIGHLIGHT_BACKGROUND_TINT = B_DARKEN_2_TINT;
constexpr float B_DISABLED_MARK_TINT = B_LIGHTEN_2_TINT;

rgb_color tint_color(rgb_color color, float tint);

// Cursors the application can show (BApplication::SetCursor).
enum cursor_which {
	B_CURSOR_DEFAULT = 0,
	B_CURSOR_I_BEAM = 2,
	B_CURSOR_HAND = 3,
};
// B_HAND_CURSOR is the ordinary pointer of the desktop.
struct cursor_data;
extern const cursor_data* B_HAND_CURSOR;
extern const cursor_data* B_I_BEAM_CURSOR;
// The cursor of the whole application (what BApplication::SetCursor does).
void set_application_cursor(const void* cursor);
