/*
 * Prints printf-style messages to standard output while AGENDO_DEBUG asks for them; the variable
 * is looked up again on every call, and an empty value counts as off.
 */
#include "Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool diagnostics_enabled()
{
	const char* value = getenv("AGENDO_DEBUG");
	return value && *value && strcmp(value, "0") != 0;
}

void diagnostic(const char* format, ...)
{
	if (!format || !diagnostics_enabled())
		return;
	va_list args;
	va_start(args, format);
	vfprintf(stdout, format, args);
	va_end(args);
	size_t n = strlen(format);
	// Looks at the format, not at the expanded text.
	if (n == 0 || format[n - 1] != '\n')
		fputc('\n', stdout);
	fflush(stdout);
}
