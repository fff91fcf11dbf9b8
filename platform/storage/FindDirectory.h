// The standard folders of the user, from the XDG base folders:
//   B_USER_DIRECTORY           $HOME
//   B_USER_SETTINGS_DIRECTORY  $XDG_CONFIG_HOME (default $HOME/.config)
//   B_USER_CONFIG_DIRECTORY    $XDG_CONFIG_HOME (the same)
//   B_USER_BOOT_DIRECTORY      $XDG_CONFIG_HOME/boot
//   B_USER_DATA_DIRECTORY      $XDG_DATA_HOME/agendo (default $HOME/.local/share/agendo)
//   B_USER_CACHE_DIRECTORY     $XDG_CACHE_HOME/agendo (default $HOME/.cache/agendo)
//   B_SYSTEM_TEMP_DIRECTORY    $TMPDIR (default /tmp)
//   B_TRASH_DIRECTORY          $XDG_DATA_HOME/Trash/files
//   B_APPS_DIRECTORY           the folder of the running executable
#pragma once

#include <sys/types.h>

#include "SupportDefs.h"

class BPath;
class BVolume;

enum directory_which {
	B_USER_DIRECTORY = 3000,
	B_USER_CONFIG_DIRECTORY,
	B_USER_SETTINGS_DIRECTORY,
	B_USER_BOOT_DIRECTORY,
	B_USER_DATA_DIRECTORY,
	B_USER_CACHE_DIRECTORY,
	B_SYSTEM_TEMP_DIRECTORY,
	B_TRASH_DIRECTORY,
	B_APPS_DIRECTORY,
};

// The folder's path; with create, the folder (and its parents) is made when
// missing. The volume, when given, is set to the folder's volume.
status_t find_directory(directory_which which, BPath* path, bool create = false,
	BVolume* volume = nullptr);
status_t find_directory(directory_which which, dev_t volume, bool create, char* buffer,
	int32 length);

// Makes the folder and any missing parents with the given mode.
status_t create_directory(const char* path, mode_t mode);
