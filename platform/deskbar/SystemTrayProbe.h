// Private: whether the desktop offers a system tray, asked without a Qt
// application so that a process running offscreen can still tell.
#pragma once

namespace system_tray_probe {

// True when the X display of $DISPLAY has an owner of the system tray
// selection of its default screen.
bool x11_tray_available();

// True when the session bus has a StatusNotifierWatcher with a host, the
// tray of most of today's desktops (X or Wayland).
bool sni_host_available();

// True when $DISPLAY names an X display that accepts a connection.
bool x11_display_reachable();

} // namespace system_tray_probe
