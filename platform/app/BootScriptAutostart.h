// The login entry of the user boot script: an XDG autostart entry that runs
// "UserBootscript" from the user boot folder with sh when the script exists.
#pragma once

#include <string>

#include "SupportDefs.h"

// File name of the entry in $XDG_CONFIG_HOME/autostart.
extern const char* const kBootScriptAutostartName;

// Writes the entry when it is missing or out of date; an entry the user has
// switched off (Hidden=true) is left alone. Cheap when nothing changed.
status_t install_boot_script_autostart();

// Path of the entry file; empty when the settings folder is unknown.
std::string boot_script_autostart_path();

// The entry's text for a script path; empty when the path cannot be written
// in an Exec line (control characters, invalid UTF-8).
std::string boot_script_autostart_entry(const std::string& scriptPath);

// One argument quoted for the Exec key of a desktop entry, in the file's
// escaped form: double quotes, backslash before " ` $ \, "%" as "%%", and
// every backslash doubled for the string escapes of the file format.
std::string desktop_exec_argument(const std::string& argument);
