// The one channel for diagnostics: lines on standard output, written only
// while the environment variable AGENDO_DEBUG is set (to anything but "0").
#pragma once

void diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool diagnostics_enabled();
