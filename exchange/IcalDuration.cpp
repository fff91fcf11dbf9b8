/*
 * Converts between duration text and signed seconds. Parse accepts weeks down to seconds in
 * falling order, while Format writes days and smaller units only, so "P2W" comes back as "P14D".
 */
#include "IcalDuration.h"

bool IcalDuration::Parse(std::string_view text, int64* seconds)
{
	size_t pos = 0;
	int sign = 1;
	if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
		sign = text[pos] == '-' ? -1 : 1;
		pos++;
	}
	if (pos >= text.size() || (text[pos] != 'P' && text[pos] != 'p'))
		return false;
	pos++;
	bool inTime = false;
	bool any = false;
	int64 total = 0;
	// Units in the order they may appear: W D, then after T: H M S.
	int lastRank = -1;
	while (pos < text.size()) {
		char c = text[pos];
		if (c == 'T' || c == 't') {
			if (inTime)
				return false;
			inTime = true;
			pos++;
			continue;
		}
		if (c < '0' || c > '9')
			return false;
		int64 number = 0;
		while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
			number = number * 10 + (text[pos] - '0');
			// The cap is tested at every digit, so neither the number nor its product with the
			// largest factor, 604800, can overflow 64 bits.
			if (number > 100000000)
				return false;
			pos++;
		}
		if (pos >= text.size())
			return false;
		// Clearing this bit turns a lower-case letter into upper case.
		char unit = char(text[pos] & ~0x20);
		int rank;
		int64 factor;
		if (!inTime && unit == 'W') {
			rank = 0;
			factor = 7 * 86400;
		} else if (!inTime && unit == 'D') {
			rank = 1;
			factor = 86400;
		} else if (inTime && unit == 'H') {
			rank = 2;
			factor = 3600;
		} else if (inTime && unit == 'M') {
			rank = 3;
			factor = 60;
		} else if (inTime && unit == 'S') {
			rank = 4;
			factor = 1;
		} else
			return false;
		// Ranks must rise, which rejects both repeated and misplaced units. "-P1DT2H" passes with
		// ranks 1 and 2 and adds 86400 and 7200, giving -93600.
		if (rank <= lastRank)
			return false;
		lastRank = rank;
		total += number * factor;
		any = true;
		pos++;
	}
	// "P" or "PT" without a number is no duration; the output is left untouched on every failure.
	if (!any)
		return false;
	*seconds = sign * total;
	return true;
}

std::string IcalDuration::Format(int64 seconds)
{
	std::string text;
	if (seconds < 0) {
		text = "-";
		seconds = -seconds;
	}
	text += "P";
	if (seconds == 0)
		return text + "T0S";
	int64 days = seconds / 86400;
	int64 rest = seconds % 86400;
	if (days > 0)
		text += std::to_string(days) + "D";
	// The "T" appears only when a part of a day is left: -900 gives "-PT15M", and 86400 gives
	// "P1D".
	if (rest > 0) {
		text += "T";
		if (rest / 3600 > 0)
			text += std::to_string(rest / 3600) + "H";
		if (rest % 3600 / 60 > 0)
			text += std::to_string(rest % 3600 / 60) + "M";
		if (rest % 60 > 0)
			text += std::to_string(rest % 60) + "S";
	}
	return text;
}
