/*
 * Selects Qt's X11 platform on a Wayland session that also offers an X display, by setting an
 * environment variable that Qt reads when the application object is created.
 */
#include "QtPlatformChoice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Diagnostics.h"

namespace qt_platform {

namespace {

// A variable set to an empty string counts as unset.
bool is_set(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] != '\0';
}

void note_wayland_limits()
{
	static bool said = false;
	if (said)
		return;
	said = true;
	fprintf(stderr, "agendo: on Wayland, windows open where the compositor puts them (saved "
		"window places are not restored) and tray menus cannot open at the pointer; "
		"unset QT_QPA_PLATFORM to run through XWayland\n");
}

} // namespace

void choose()
{
	const char* platform = getenv("QT_QPA_PLATFORM");
	if (platform != nullptr && platform[0] != '\0') {
		// An explicit choice stands. The prefix test also covers variants such as "wayland-egl".
		if (strncmp(platform, "wayland", 7) == 0)
			note_wayland_limits();
		return;
	}
	const char* session = getenv("XDG_SESSION_TYPE");
	// Either sign is enough.
	bool wayland = is_set("WAYLAND_DISPLAY") || (session != nullptr && strcmp(session, "wayland") == 0);
	if (!wayland)
		return;
	if (is_set("DISPLAY")) {
		diagnostic("Wayland session: running through XWayland");
		setenv("QT_QPA_PLATFORM", "xcb", 1);
	} else {
		note_wayland_limits();
	}
}

} // namespace qt_platform
