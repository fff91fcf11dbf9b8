// The watcher's block in the user boot script: added once with its start
// command commented out, queried, and switched on or off.
#pragma once

#include "BString.h"

// init: make sure the block exists (true when it exists afterwards; false when
// the script had to be created or could not be read or written).
// query: true when the start command is commented out.
// enable: activate the command (returns false); neither flag: comment it out
// (returns true).
bool FixInUserBootscript(bool init, bool enable, bool query);

// "<boot folder>/UserBootscript".
BString UserBootscriptPath();

// The block's marker line, without line breaks.
const char* BootscriptMarkerLine();

// The active command line that starts this watcher in the background, without
// line breaks: the watcher's folder (shell-quoted when needed) and "Vigilbar &".
// Empty when the folder cannot be written on one line.
BString BootscriptCommandLine();

// The folder the block starts the watcher from: the running program's own
// folder when a Vigilbar lies there (an installation, the build folder),
// otherwise the build folder.
BString WatcherInstallFolder();

// The text as one word for the POSIX shell: unchanged when it holds only
// characters without meaning to the shell, otherwise in single quotes.
BString ShellQuoted(const char* text);
