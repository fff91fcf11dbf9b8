/*
 * Unpacks a what-code from its highest byte down, so 'TICK' reads "TICK".
 */
#include "WhatText.h"

std::string WhatText(uint32 what)
{
	std::string text;
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = char((what >> shift) & 0xff);
		text += c >= 0x20 && c < 0x7f ? c : '.';
	}
	return text;
}
