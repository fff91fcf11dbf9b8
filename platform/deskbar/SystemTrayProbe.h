// Private: whether the display offers a system tray, asked without Qt so
// that a process running offscreen can still tell.
#pragma once

namespace system_tray_probe {

// True when the X display of $DISPLAY has an owner of the system tray
// selection of its default screen.
bool x11_tray_available();

// True when $DISPLAY names an X display that accepts a connection.
bool x11_display_reachable();

} // namespace system_tray_probe
