#include "EventFile.h"

#include <cstdio>
#include <cstring>

#include "GraphicsDefs.h"

const char* WatcherStateWord(int32 state)
{
	switch (state) {
		case EV_STATE_IDLE: return "idle";
		case EV_STATE_WAIT: return "wait";
		case EV_STATE_NEXT: return "next";
		case EV_STATE_OOPS: return "OOPS";
		default: return nullptr;
	}
}

void EventPresencePredicate(const char* attribute, char* buffer, size_t size)
{
	snprintf(buffer, size, "((%s=*)&&(BEOS:TYPE=='%s'))", attribute, EVENT_MIME_TYPE);
}

namespace {

// Icons are drawn at 32x32 on a grid of 0..31 and scaled for 16x16: every
// pixel asks the painter which colour it has (or transparency).
typedef uint8 (*IconPainter)(int x, int y, int size);

void Paint(uint8* data, int size, IconPainter painter)
{
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
			data[y * size + x] = painter(x, y, size);
}

// A sheet of a tear-off calendar with a red head and two rings.
uint8 CalendarPixel(int x, int y, int size)
{
	const float k = 32.0f / size;
	const float fx = (x + 0.5f) * k, fy = (y + 0.5f) * k;
	static const uint8 frame = index_for_color(40, 40, 40);
	static const uint8 head = index_for_color(200, 30, 30);
	static const uint8 paper = index_for_color(250, 250, 245);
	static const uint8 ink = index_for_color(60, 60, 150);
	static const uint8 ring = index_for_color(150, 150, 150);
	if (fx < 3 || fx > 29 || fy < 4 || fy > 30)
		return B_TRANSPARENT_MAGIC_CMAP8;
	if ((fx >= 8 && fx < 11 && fy < 9) || (fx >= 21 && fx < 24 && fy < 9))
		return ring;
	if (fx < 4 || fx >= 28 || fy < 5 || fy >= 29)
		return frame;
	if (fy < 11)
		return head;
	// a few lines of "days"
	if ((int(fy) - 13) % 4 == 0 && fy < 27 && int(fx) % 5 != 0)
		return ink;
	return paper;
}

// A red disc with a white exclamation mark: the alarm was missed.
uint8 MissedPixel(int x, int y, int size)
{
	const float k = 32.0f / size;
	const float fx = (x + 0.5f) * k - 16, fy = (y + 0.5f) * k - 16;
	static const uint8 rim = index_for_color(120, 0, 0);
	static const uint8 red = index_for_color(230, 30, 30);
	static const uint8 white = index_for_color(255, 255, 255);
	const float r2 = fx * fx + fy * fy;
	if (r2 > 15.5f * 15.5f)
		return B_TRANSPARENT_MAGIC_CMAP8;
	if (r2 > 13.5f * 13.5f)
		return rim;
	if (fx > -2.2f && fx < 2.2f && ((fy > -10 && fy < 3) || (fy > 6 && fy < 10)))
		return white;
	return red;
}

} // namespace

void GetMissedAlarmIcons(uint8* large, uint8* small)
{
	// Painted once; the scans set them on every missed event.
	static const struct Icons {
		Icons()
		{
			Paint(large, 32, MissedPixel);
			Paint(small, 16, MissedPixel);
		}
		uint8 large[32 * 32];
		uint8 small[16 * 16];
	} icons;
	if (large != nullptr)
		memcpy(large, icons.large, sizeof(icons.large));
	if (small != nullptr)
		memcpy(small, icons.small, sizeof(icons.small));
}

void GetEventTypeIcons(uint8* large, uint8* small)
{
	if (large != nullptr)
		Paint(large, 32, CalendarPixel);
	if (small != nullptr)
		Paint(small, 16, CalendarPixel);
}
