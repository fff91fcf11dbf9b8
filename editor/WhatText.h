// A message's what-code as text, for diagnostics.
#pragma once

#include <string>

#include "SupportDefs.h"

// The code's four characters, with '.' for any that is not printable.
std::string WhatText(uint32 what);
