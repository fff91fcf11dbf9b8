/*
 * Builds the fixed 256-colour palette with its two lookup tables, and answers colour queries from
 * it. The first call of system_colors() fills the shared map, and later calls return the same one.
 * index_for_color() looks for an exact entry first, then falls back on the 15-bit table. The
 * standard patterns and pixel sizes are also defined here.
 */
#include "GraphicsDefs.h"

#include <mutex>

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
// 0xaa and 0x55 are complementary alternating bits, so swapping them row by row gives a
// checkerboard.
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x73, 0x00};

namespace {

// Layout of the palette: 0-31 a grey ramp from black to white, 32-247 a
// 6x6x6 colour cube, 248-254 a few interface colours, 255 transparent.
void fill_palette(color_map& map)
{
	for (int i = 0; i < 32; i++) {
		// Integer scaling that hits both ends exactly: 0 gives 0, 16 gives 131, 31 gives 255.
		uint8 v = uint8(i * 255 / 31);
		map.color_list[i] = make_color(v, v, v);
	}
	static const uint8 levels[6] = {0, 51, 102, 153, 204, 255};
	// Red varies slowest. Pure red (5, 0, 0) lands at 32 + 180 = 212, and white at 247.
	for (int r = 0; r < 6; r++)
		for (int g = 0; g < 6; g++)
			for (int b = 0; b < 6; b++)
				map.color_list[32 + r * 36 + g * 6 + b] = make_color(levels[r], levels[g], levels[b]);
	map.color_list[248] = make_color(216, 216, 216);  // panel
	map.color_list[249] = make_color(184, 184, 184);
	map.color_list[250] = make_color(152, 152, 152);
	map.color_list[251] = make_color(96, 96, 96);
	map.color_list[252] = make_color(60, 60, 220);   // accent blue
	map.color_list[253] = make_color(232, 232, 232);
	map.color_list[254] = make_color(255, 203, 0);   // highlight
	map.color_list[255] = B_TRANSPARENT_COLOR;

	// Needs the finished colour list. On a tie the lower index wins: black inverts to white at 31,
	// not 247.
	for (int i = 0; i < 256; i++) {
		rgb_color c = map.color_list[i];
		rgb_color inv = make_color(255 - c.red, 255 - c.green, 255 - c.blue);
		map.inversion_map[i] = i == 255 ? 255 : 0;
		int best = -1;
		int bestDistance = 0;
		for (int j = 0; j < 255; j++) {
			rgb_color o = map.color_list[j];
			int dr = o.red - inv.red, dg = o.green - inv.green, db = o.blue - inv.blue;
			int d = dr * dr + dg * dg + db * db;
			if (best < 0 || d < bestDistance) {
				best = j;
				bestDistance = d;
			}
		}
		if (i != 255)
			map.inversion_map[i] = uint8(best);
	}
	for (int rgb = 0; rgb < 32768; rgb++) {
		int r = ((rgb >> 10) & 31) * 255 / 31;
		int g = ((rgb >> 5) & 31) * 255 / 31;
		int b = (rgb & 31) * 255 / 31;
		int best = 0;
		int bestDistance = -1;
		// Nearest entry among the grey ramp and the cube (the fixed
		// interface entries are only used when asked for by index).
		for (int j = 0; j < 248; j++) {
			rgb_color o = map.color_list[j];
			int dr = o.red - r, dg = o.green - g, db = o.blue - b;
			int d = dr * dr + dg * dg + db * db;
			if (bestDistance < 0 || d < bestDistance) {
				best = j;
				bestDistance = d;
			}
		}
		map.index_map[rgb] = uint8(best);
	}
}

} // namespace

const color_map* system_colors()
{
	// call_once lets threads race for the first call; the map then lives as long as the program.
	static color_map map;
	static std::once_flag once;
	std::call_once(once, [] {
		map.id = 0;
		fill_palette(map);
	});
	return &map;
}

uint8 index_for_color(rgb_color color)
{
	if (color.alpha < 128)
		return B_TRANSPARENT_MAGIC_CMAP8;
	const color_map* map = system_colors();
	// Only this exact search can return 248 to 254. Grey 216 gives 248 here, while the table below
	// would give 27.
	for (int i = 0; i < 255; i++) {
		const rgb_color& c = map->color_list[i];
		if (c.red == color.red && c.green == color.green && c.blue == color.blue)
			return uint8(i);
	}
	// Drops the low three bits of each channel, matching the layout of index_map.
	int key = ((color.red >> 3) << 10) | ((color.green >> 3) << 5) | (color.blue >> 3);
	return map->index_map[key];
}

uint8 index_for_color(uint8 r, uint8 g, uint8 b, uint8 a)
{
	return index_for_color(make_color(r, g, b, a));
}

size_t bytes_per_pixel_for(color_space space)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			return 4;
		case B_RGB24:
			return 3;
		case B_RGB16:
		case B_RGB15:
		case B_RGBA15:
			return 2;
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		// Covers B_GRAY1 and unknown values; callers must handle 0 before dividing by it.
		default:
			return 0;
	}
}
