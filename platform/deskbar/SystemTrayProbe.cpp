/*
 * Tells whether a tray or an X display is there to use. The X questions each open a connection of
 * their own and close it before returning, so no state is kept between calls; the D-Bus question
 * goes to StatusNotifierItem.
 */
#include "SystemTrayProbe.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <xcb/xcb.h>

#include "StatusNotifierItem.h"

namespace system_tray_probe {

namespace {

// Returns a working connection that the caller must disconnect, or null. screen receives the
// display's preferred screen, 1 for ":0.1".
xcb_connection_t* connect_display(int* screen)
{
	const char* display = getenv("DISPLAY");
	if (display == nullptr || display[0] == '\0')
		return nullptr;
	xcb_connection_t* connection = xcb_connect(display, screen);
	if (connection == nullptr)
		return nullptr;
	// xcb_connect reports failure through an error state on a non-null connection, which still has
	// to be released.
	if (xcb_connection_has_error(connection)) {
		xcb_disconnect(connection);
		return nullptr;
	}
	return connection;
}

} // namespace

bool x11_display_reachable()
{
	int screen = 0;
	xcb_connection_t* connection = connect_display(&screen);
	if (connection == nullptr)
		return false;
	xcb_disconnect(connection);
	return true;
}

bool x11_tray_available()
{
	int screen = 0;
	xcb_connection_t* connection = connect_display(&screen);
	if (connection == nullptr)
		return false;
	char name[64];
	snprintf(name, sizeof(name), "_NET_SYSTEM_TRAY_S%d", screen);
	bool owned = false;
	// The 1 asks for an existing atom only: if nobody has created the name, the reply is
	// XCB_ATOM_NONE and there is no tray to look for.
	xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name), nullptr);
	if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
		xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(connection,
			xcb_get_selection_owner(connection, atom->atom), nullptr);
		owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
		free(owner);
	}
	free(atom);
	xcb_disconnect(connection);
	return owned;
}

bool sni_host_available()
{
	return StatusNotifierItem::HostAvailable();
}

} // namespace system_tray_probe
