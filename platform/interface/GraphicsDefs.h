// Colour spaces, drawing modes, patterns and the system palette.
#pragma once

#include "SupportDefs.h"
#include "rgb_color.h"

enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,    // 32 bits a pixel, B G R x in memory
	B_RGBA32 = 0x2008,   // 32 bits a pixel, B G R A in memory
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,    // one palette index a pixel
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
};

enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA,
};

enum source_alpha { B_PIXEL_ALPHA = 0, B_CONSTANT_ALPHA };
enum alpha_function { B_ALPHA_OVERLAY = 0, B_ALPHA_COMPOSITE };

enum cap_mode { B_ROUND_CAP, B_BUTT_CAP, B_SQUARE_CAP };
enum join_mode { B_ROUND_JOIN, B_MITER_JOIN, B_BEVEL_JOIN, B_BUTT_JOIN, B_SQUARE_JOIN };
constexpr float B_DEFAULT_MITER_LIMIT = 10.0f;

// An 8 by 8 pattern, one bit a pixel: set bits take the high colour,
// clear bits the low colour.
struct pattern {
	uint8 data[8];
	bool operator==(const pattern& o) const
	{
		for (int i = 0; i < 8; i++)
			if (data[i] != o.data[i])
				return false;
		return true;
	}
};

extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;
extern const pattern B_MIXED_COLORS;

// The fixed 256-colour palette of B_CMAP8 bitmaps. Index 255 is transparent.
struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	uint8 index_map[32768];  // 15-bit rgb (5 bits a channel) to palette index
};

const color_map* system_colors();

// The palette index nearest to a colour; colours with alpha below 128 give
// the transparent index.
uint8 index_for_color(rgb_color color);
uint8 index_for_color(uint8 r, uint8 g, uint8 b, uint8 a = 255);

constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
constexpr uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;
extern const rgb_color B_TRANSPARENT_COLOR;
#define B_TRANSPARENT_32_BIT B_TRANSPARENT_COLOR
#define B_TRANSPARENT_8_BIT B_TRANSPARENT_MAGIC_CMAP8

// Bytes a pixel of a colour space (0 for less than one byte a pixel).
size_t bytes_per_pixel_for(color_space space);
