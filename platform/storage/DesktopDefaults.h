// The desktop's default application for a MIME type, asked from
// "xdg-mime query default TYPE" (started without a shell).
#pragma once

#include <string>

#include "SupportDefs.h"

namespace desktop_defaults {

// The desktop entry name ("org.example.App.desktop"); B_NAME_NOT_FOUND when
// the desktop names none or cannot be asked.
status_t DefaultApp(const char* mimeType, std::string* desktopEntry);

} // namespace desktop_defaults
