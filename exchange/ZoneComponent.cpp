/*
 * Builds a VTIMEZONE text from a zone's offset changes. Compose resolves the zone name, sorts the
 * transitions into groups of the same kind, offsets and name, and writes each group as one
 * STANDARD or DAYLIGHT block.
 */
#include "ZoneComponent.h"

#include <cstdio>
#include <vector>

#include "IcalText.h"
#include "IcalTime.h"
#include "ZoneDatabase.h"

namespace {

// The last character of the UTC form goes, because the times inside a VTIMEZONE are local and
// carry no UTC mark.
std::string WallText(int64 utc, int32 offset)
{
	std::string text = IcalTime::UtcText(utc + offset);
	text.pop_back();
	return text;
}

struct Group {
	bool daylight;
	int32 from;
	int32 to;
	std::string name;
	std::vector<int64> starts;	// local wall times as UTC-shifted seconds
};

} // namespace

std::string ZoneComponent::OffsetText(int32 seconds)
{
	char text[16];
	int32 size = seconds < 0 ? -seconds : seconds;
	// Seconds are written only when there are some: 19828 gives "+053028", while -12600 gives
	// "-0330".
	if (size % 60 != 0)
		snprintf(text, sizeof(text), "%c%02d%02d%02d", seconds < 0 ? '-' : '+', size / 3600,
			size % 3600 / 60, size % 60);
	else
		snprintf(text, sizeof(text), "%c%02d%02d", seconds < 0 ? '-' : '+', size / 3600,
			size % 3600 / 60);
	return text;
}

std::string ZoneComponent::Compose(const std::string& zone, int64 from)
{
	std::string known;
	if (!ZoneDatabase::Resolve(zone.c_str(), &known))
		return std::string();
	std::vector<zone_transition> transitions;
	ZoneDatabase::Transitions(known, from - 366 * 86400LL, 2147483647LL, &transitions);

	std::vector<Group> groups;
	for (const zone_transition& item : transitions) {
		Group* group = nullptr;
		for (Group& candidate : groups) {
			if (candidate.daylight == item.daylight && candidate.from == item.offsetBefore
					&& candidate.to == item.offsetAfter && candidate.name == item.abbreviation)
				group = &candidate;
		}
		if (group == nullptr) {
			groups.push_back(Group{item.daylight, item.offsetBefore, item.offsetAfter,
				item.abbreviation, {}});
			group = &groups.back();
		}
		// A change is stated in the wall time valid just before it: 01:00 UTC with an offset of
		// 3600 before it is written as 02:00.
		group->starts.push_back(item.at + item.offsetBefore);
	}
	// A zone without changes in the range still needs one block, so it gets a STANDARD one with
	// equal offsets, starting at 0, which is 1970-01-01 00:00.
	if (groups.empty()) {
		int32 offset = ZoneDatabase::OffsetAt(known, from);
		groups.push_back(Group{false, offset, offset, std::string(), {0}});
	}

	std::string text = "BEGIN:VTIMEZONE\n";
	text += IcalText::Fold("TZID:" + known);
	for (const Group& group : groups) {
		const char* kind = group.daylight ? "DAYLIGHT" : "STANDARD";
		text += std::string("BEGIN:") + kind + "\n";
		text += "DTSTART:" + WallText(group.starts[0], 0) + "\n";
		// One RDATE per change, the first one too: some readers take only the
		// first value of an RDATE and skip DTSTART when RDATEs are present.
		if (group.starts.size() > 1) {
			for (int64 start : group.starts)
				text += "RDATE:" + WallText(start, 0) + "\n";
		}
		text += "TZOFFSETFROM:" + OffsetText(group.from) + "\n";
		text += "TZOFFSETTO:" + OffsetText(group.to) + "\n";
		// Names that begin with a sign are bare offsets, such as "+03", and get no TZNAME.
		if (!group.name.empty() && group.name[0] != '+' && group.name[0] != '-')
			text += IcalText::Fold("TZNAME:" + IcalText::Escape(group.name));
		text += std::string("END:") + kind + "\n";
	}
	text += "END:VTIMEZONE\n";
	return text;
}
