// A reader of desktop entry files for the tests: the value of a key after
// the string escapes, and an Exec value split into arguments by the quoting
// rules of the desktop entry format.
#pragma once

#include <string>
#include <vector>

namespace desktopentry {

// The unescaped value of key in the [Desktop Entry] group; false when absent.
bool Value(const std::string& file, const std::string& key, std::string* value);

// Splits an unescaped Exec value; false on a malformed value (an open
// quote, a stray escape, a reserved character outside quotes).
bool SplitExec(const std::string& exec, std::vector<std::string>* arguments);

} // namespace desktopentry
