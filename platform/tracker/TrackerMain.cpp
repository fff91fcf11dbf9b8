/*
 * Checks the command line and the display before a TrackerApp exists, so help and usage errors
 * work without a display. The loop in main() only validates; the paths themselves are opened later
 * by the application's ArgvReceived(). The exit status then comes from OpenFailed().
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SystemTrayProbe.h"
#include "TrackerApp.h"

B_DECLARE_APP_FLAGS(B_SINGLE_LAUNCH);

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: Tracker [--] PATH...\n"
		"Opens each PATH: a folder in the desktop's file manager, a program by starting\n"
		"it, a query file in a query window, any other file with the preferred\n"
		"application of its type.\n"
		"  --help  show this text\n"
		"Exit status: 0 done, 1 a path could not be opened (or no display), 2 wrong use.\n");
}

// Qt's own options that take a value; Qt reads them from the command line.
bool is_qt_option(const char* argument)
{
	// Only the form with a separate value matches; "-platform=xcb" is refused as an unknown
	// option.
	return strcmp(argument, "-platform") == 0 || strcmp(argument, "-display") == 0;
}

// Without a display Qt cannot start at all.
bool display_possible()
{
	const char* platform = getenv("QT_QPA_PLATFORM");
	bool unset = platform == nullptr || platform[0] == '\0';
	// A platform other than xcb, such as "offscreen", needs no X server. WAYLAND_DISPLAY counts
	// only when no platform is set, since an explicit xcb must reach X11.
	if (!unset && strncmp(platform, "xcb", 3) != 0)
		return true;
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if (unset && wayland != nullptr && wayland[0] != '\0')
		return true;
	return system_tray_probe::x11_display_reachable();
}

} // namespace

int main(int argc, char** argv)
{
	bool platformGiven = false;
	for (int i = 1; i < argc; i++) {
		const char* argument = argv[i];
		if (strcmp(argument, "--") == 0)
			break;
		if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
			usage(stdout);
			return 0;
		}
		if (is_qt_option(argument)) {
			// Steps over the value, so it is not checked as an option itself.
			if (++i >= argc) {
				fprintf(stderr, "Tracker: %s needs a value\n", argument);
				usage(stderr);
				return 2;
			}
			platformGiven = platformGiven || strcmp(argument, "-platform") == 0;
			continue;
		}
		// A lone "-" passes as a path.
		if (argument[0] == '-' && argument[1] != '\0') {
			fprintf(stderr, "Tracker: unknown option %s\n", argument);
			usage(stderr);
			return 2;
		}
	}
	if (!platformGiven && !display_possible()) {
		fprintf(stderr, "Tracker: no display to show windows on (DISPLAY is not set or cannot be "
			"reached)\n");
		return 1;
	}
	TrackerApp* app = new TrackerApp;
	int result = 1;
	if (app->InitCheck() == B_OK) {
		app->Run();
		result = app->OpenFailed() ? 1 : 0;
	}
	delete app;
	return result;
}
