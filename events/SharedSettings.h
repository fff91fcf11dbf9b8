// The settings both programs share: attributes of "Vigilo_settings" and
// "Agendo_settings" in the folder "Agendo" of the user settings folder.
#pragma once

#include "SupportDefs.h"

#define SETTINGS_FOLDER_NAME "Agendo"
#define WATCHER_SETTINGS_NAME "Vigilo_settings"
#define EDITOR_SETTINGS_NAME "Agendo_settings"

// The settings folder path into buffer; false when the user settings folder
// is unknown. With create, the folder is made when missing.
bool GetSettingsFolder(char* buffer, size_t size, bool create = false);
// The path of one file of the settings folder.
bool GetSettingsFile(const char* name, char* buffer, size_t size, bool create = false);

// "warn_today" of "Vigilo_settings".
void SetWarningState(bool warn);
// Missing gives true, as the start-up check treats it.
bool GetWarningState();
bool GetWarningState(bool defaultValue);

// "view_mode" of "Agendo_settings" (one byte): store=false reads it (3 when
// missing); store=true stores the low byte of value and returns 0.
int32 PageViewValue(int32 value, bool store);

// "on_workspace" of "Vigilo_settings": store=true writes value; store=false
// reads the stored value when present. Returns the value.
int32 SGWorkspace(int32 value, bool store);
