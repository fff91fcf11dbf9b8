/*
 * Holds a label text with its translation; both constructors written here raise the shared count
 * Nr, the destructor lowers it, and Zeigen prints it.
 */
#include "DbBString.h"

#include "Diagnostics.h"

int32 DbBString::Nr = 0;

DbBString::DbBString()
	:
	key("---"),
	value("n/a"),
	translated(false)
{
	Nr++;
}

DbBString::DbBString(const char* key, const char* value)
	:
	key(key != nullptr ? key : ""),
	value(value != nullptr ? value : ""),
	translated(false)
{
	Nr++;
}

DbBString::~DbBString()
{
	Nr--;
}

void DbBString::Zeigen()
{
	diagnostic("DbBString %ld %s '%s' -> '%s'\n", long(Nr), translated ? "yes" : "no ",
		key.String(), value.String());
}
