// The references handed to a launched program in the environment variable
// BE_LAUNCH_REFS: absolute paths separated by '\n', with '%' written as "%25"
// and '\n' as "%0A" inside a path.
#pragma once

#include <string>
#include <vector>

#define B_LAUNCH_REFS_VARIABLE "BE_LAUNCH_REFS"

// Encodes the paths; relative paths are taken as they are (callers pass
// absolute ones).
std::string encode_launch_refs(const std::vector<std::string>& paths);
// Decodes the variable's value; empty items and items that are not absolute
// paths are dropped, a malformed escape is taken literally.
std::vector<std::string> decode_launch_refs(const char* value);
