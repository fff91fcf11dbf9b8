/*
 * Keeps the interface kit's process-wide state and answers queries about it: keys and modifiers,
 * workspaces, system colours and the cursor. Key state is written through input_state and read by
 * modifiers() and get_key_info(), which take the modifiers from Qt instead when thread and
 * platform allow it. sKeyLock guards the modifier word and the key bitmap, while the two workspace
 * numbers are atomics used without a lock.
 */
#include "InterfaceDefs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include "InputState.h"
#include "ViewBacking.h"

namespace {

std::mutex sKeyLock;
uint32 sModifiers = 0;
uint8 sKeyStates[16] = {};
std::atomic<int32> sWorkspaceCount{4};
std::atomic<int32> sCurrentWorkspace{0};

// Adding 0.5 makes the truncating cast round to nearest. The clamp comes before the cast, since
// converting an out-of-range float to uint8 is undefined.
uint8 clamp_channel(float v)
{
	return uint8(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

} // namespace

namespace input_state {

void set_modifiers(uint32 modifiers)
{
	std::lock_guard<std::mutex> lock(sKeyLock);
	sModifiers = modifiers;
}

uint32 current_modifiers()
{
	std::lock_guard<std::mutex> lock(sKeyLock);
	return sModifiers;
}

void set_key_down(uint32 key, bool down)
{
	// The 16 bytes hold 128 bits, so larger key numbers are dropped rather than written past the
	// array.
	if (key >= 128)
		return;
	std::lock_guard<std::mutex> lock(sKeyLock);
	// Bits count from the top of each byte: key 10 is byte 1, mask 0x20.
	uint8 bit = uint8(0x80 >> (key % 8));
	if (down)
		sKeyStates[key / 8] |= bit;
	else
		sKeyStates[key / 8] &= uint8(~bit);
}

bool is_key_down(uint32 key)
{
	if (key >= 128)
		return false;
	std::lock_guard<std::mutex> lock(sKeyLock);
	return (sKeyStates[key / 8] & (0x80 >> (key % 8))) != 0;
}

void clear()
{
	std::lock_guard<std::mutex> lock(sKeyLock);
	sModifiers = 0;
	memset(sKeyStates, 0, sizeof(sKeyStates));
}

} // namespace input_state

namespace {

// On a real desktop the keyboard itself is asked (keys held before the
// program started count); offscreen only the keys the layer saw count.
bool can_query_keyboard()
{
	QCoreApplication* app = QCoreApplication::instance();
	// A null application fails the cast, so app->thread() isn't reached. Qt's GUI calls belong to
	// the application's thread; other threads fall back to the tracked state.
	return qobject_cast<QGuiApplication*>(app) != nullptr && QThread::currentThread() == app->thread()
		&& QGuiApplication::platformName() != QLatin1String("offscreen");
}

uint32 queried_modifiers()
{
	// Qt's keyboard modifiers have no caps, num or scroll lock flags, so those bits come from the
	// tracked state.
	uint32 locks = input_state::current_modifiers() & (B_CAPS_LOCK | B_NUM_LOCK | B_SCROLL_LOCK);
	return locks | input_events::modifiers_from_qt(QGuiApplication::queryKeyboardModifiers());
}

} // namespace

uint32 modifiers()
{
	if (can_query_keyboard())
		return queried_modifiers();
	return input_state::current_modifiers();
}

status_t get_key_info(key_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	// Read before taking sKeyLock: both paths lock it inside current_modifiers(), and one thread
	// must not lock a std::mutex twice.
	uint32 mods = can_query_keyboard() ? queried_modifiers() : input_state::current_modifiers();
	std::lock_guard<std::mutex> lock(sKeyLock);
	info->modifiers = mods;
	memcpy(info->key_states, sKeyStates, sizeof(sKeyStates));
	return B_OK;
}

// The desktop offers no portable way to learn or switch its virtual
// desktops, so the layer keeps its own count (4 unless set) and current one.
int32 count_workspaces()
{
	return sWorkspaceCount.load();
}

void set_workspace_count(int32 count)
{
	// A uint32 workspace mask has 32 bits, hence the upper limit. Lowering the count pulls the
	// current workspace back into range: at 5, a count of 3 makes it 2.
	sWorkspaceCount = std::clamp<int32>(count, 1, 32);
	if (sCurrentWorkspace >= sWorkspaceCount)
		sCurrentWorkspace = sWorkspaceCount - 1;
}

int32 current_workspace()
{
	return sCurrentWorkspace.load();
}

void activate_workspace(int32 workspace)
{
	if (workspace >= 0 && workspace < sWorkspaceCount)
		sCurrentWorkspace = workspace;
}

rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR: return make_color(216, 216, 216);
		case B_MENU_BACKGROUND_COLOR: return make_color(216, 216, 216);
		case B_WINDOW_TAB_COLOR: return make_color(255, 203, 0);
		case B_KEYBOARD_NAVIGATION_COLOR: return make_color(0, 0, 229);
		case B_DESKTOP_COLOR: return make_color(51, 102, 152);
		case B_MENU_SELECTION_BACKGROUND_COLOR: return make_color(168, 168, 168);
		case B_MENU_ITEM_TEXT_COLOR: return make_color(0, 0, 0);
		case B_MENU_SELECTED_ITEM_TEXT_COLOR: return make_color(0, 0, 0);
		case B_MENU_SELECTED_BORDER_COLOR: return make_color(0, 0, 0);
		case B_PANEL_TEXT_COLOR: return make_color(0, 0, 0);
		case B_DOCUMENT_BACKGROUND_COLOR: return make_color(255, 255, 255);
		case B_DOCUMENT_TEXT_COLOR: return make_color(0, 0, 0);
		case B_CONTROL_BACKGROUND_COLOR: return make_color(245, 245, 245);
		case B_CONTROL_TEXT_COLOR: return make_color(0, 0, 0);
		case B_CONTROL_BORDER_COLOR: return make_color(172, 172, 172);
		case B_CONTROL_HIGHLIGHT_COLOR: return make_color(102, 152, 203);
		case B_NAVIGATION_PULSE_COLOR: return make_color(0, 0, 0);
		case B_SHINE_COLOR: return make_color(255, 255, 255);
		case B_SHADOW_COLOR: return make_color(0, 0, 0);
		case B_TOOL_TIP_BACKGROUND_COLOR: return make_color(255, 255, 216);
		case B_TOOL_TIP_TEXT_COLOR: return make_color(0, 0, 0);
		case B_WINDOW_TEXT_COLOR: return make_color(0, 0, 0);
		case B_WINDOW_INACTIVE_TAB_COLOR: return make_color(232, 232, 232);
		case B_WINDOW_INACTIVE_TEXT_COLOR: return make_color(80, 80, 80);
		case B_SUCCESS_COLOR: return make_color(0, 160, 0);
		case B_FAILURE_COLOR: return make_color(200, 0, 0);
	}
	// Values without a case above come out black.
	return make_color(0, 0, 0);
}

// A tint below 1 moves each channel towards white (0 gives white), above 1
// towards black (2 gives black). Alpha is kept.
rgb_color tint_color(rgb_color color, float tint)
{
	rgb_color result = color;
	// Lightening scales the distance to white, darkening scales the channel itself. For 216, tint
	// 0.59 gives 255 - 39 * 0.59 = 231.99, so 232; tint 1.147 gives 216 * 0.853 = 184.25, so 184.
	// Tints outside 0 to 2 act as the nearer end.
	auto apply = [tint](uint8 c) {
		if (tint < 1.0f)
			return clamp_channel(255.0f - (255.0f - c) * std::max(tint, 0.0f));
		return clamp_channel(c * (2.0f - std::min(tint, 2.0f)));
	};
	result.red = apply(color.red);
	result.green = apply(color.green);
	result.blue = apply(color.blue);
	return result;
}

struct cursor_data {
	cursor_which which;
};
static const cursor_data sHandCursor = {B_CURSOR_HAND};
static const cursor_data sIBeamCursor = {B_CURSOR_I_BEAM};
const cursor_data* B_HAND_CURSOR = &sHandCursor;
const cursor_data* B_I_BEAM_CURSOR = &sIBeamCursor;

void set_application_cursor(const void* cursor)
{
	if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
		return;
	// Qt stacks override cursors, so the stack is emptied first or repeated calls would pile up.
	// Cursors are told apart by address, and anything but B_I_BEAM_CURSOR leaves no override.
	while (QGuiApplication::overrideCursor() != nullptr)
		QGuiApplication::restoreOverrideCursor();
	if (cursor == B_I_BEAM_CURSOR)
		QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
}
