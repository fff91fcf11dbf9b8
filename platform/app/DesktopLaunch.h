// Starting the desktop's own programs: a program found on the search path,
// and the program of a desktop entry ("org.example.Editor.desktop"). Both
// start with posix_spawn, one argument per value, never through a shell.
#pragma once

#include <string>
#include <vector>

#include "AppDefs.h"
#include "SupportDefs.h"

// The executable a program name stands for: the name itself when it holds
// a "/", else the first executable file of that name in the folders of
// PATH; empty when there is none.
std::string find_program_on_path(const char* name);

// The arguments of a desktop entry's Exec value, program first, with the
// entry format's quoting and escapes undone and the field codes (%f, %U,
// %i ...) dropped ("%%" stands for "%"). B_BAD_VALUE for a value that does
// not parse (an open quote, a field code inside a word, no program).
status_t desktop_exec_arguments(const char* execValue, std::vector<std::string>* arguments);

// The file of a desktop entry: looked up in the "applications" folders of
// XDG_DATA_HOME and then XDG_DATA_DIRS (a "-" of the name may stand for a
// subfolder); empty when none has it.
std::string find_desktop_entry(const char* entryName);

// Starts the program of a desktop entry without files. The entry must be
// of type Application, not hidden, and not need a terminal; its program is
// searched on PATH. Returns the process id or an error: B_ENTRY_NOT_FOUND
// (no such entry, or its program is missing), B_BAD_VALUE (unusable entry).
team_id launch_desktop_entry(const char* entryName);
