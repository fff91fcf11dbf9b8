// The VTIMEZONE component of a zone, made from the zone database's
// transitions.
#pragma once

#include <string>

#include "SupportDefs.h"

class ZoneComponent {
public:
	// The component's content lines (each ending in a line feed) for a zone,
	// covering the changes from a year before 'from' to the end of the
	// 32-bit time values; empty when the zone is unknown.
	static std::string Compose(const std::string& zone, int64 from);
	// "+0100", "-0330", "+053028".
	static std::string OffsetText(int32 seconds);
};
