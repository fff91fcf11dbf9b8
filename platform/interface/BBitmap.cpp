/*
 * Allocates pixel buffers and converts pixels between colour spaces. A conversion goes through
 * rgb_color: read_pixel decodes one source pixel and write_pixel encodes it in the destination's
 * layout, while SetBits and ImportBits work out the addresses. The constructors end in _Init,
 * which leaves an error status unless the buffer was allocated, and the pixel methods check that
 * status before they touch memory.
 */
#include "BBitmap.h"

#include <algorithm>
#include <cstring>

namespace {

// p must point at a whole pixel of the given space. A space without a case here gives opaque black
// rather than an error.
rgb_color read_pixel(const uint8* p, color_space space)
{
	switch (space) {
		case B_CMAP8:
			return system_colors()->color_list[*p];
		case B_GRAY8:
			return make_color(*p, *p, *p);
		case B_RGB32: {
			// The fourth byte stays out of the comparison, so the transparent key is recognised
			// whatever that byte holds.
			uint32 value = uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16;
			if (value == B_TRANSPARENT_MAGIC_RGBA32)
				return B_TRANSPARENT_COLOR;
			return make_color(p[2], p[1], p[0]);
		}
		case B_RGBA32:
			return make_color(p[2], p[1], p[0], p[3]);
		case B_RGB32_BIG:
			return make_color(p[1], p[2], p[3]);
		case B_RGBA32_BIG:
			return make_color(p[1], p[2], p[3], p[0]);
		case B_RGB24:
			return make_color(p[2], p[1], p[0]);
		case B_RGB16: {
			uint16 v = uint16(p[0] | p[1] << 8);
			// Each field is scaled to the full 0 to 255 range: red 31 gives 255, and red 16 gives
			// 16 * 255 / 31 = 131. Green has six bits, hence 63.
			return make_color(uint8((v >> 11) * 255 / 31), uint8(((v >> 5) & 63) * 255 / 63),
				uint8((v & 31) * 255 / 31));
		}
		case B_RGB15:
		case B_RGBA15: {
			uint16 v = uint16(p[0] | p[1] << 8);
			// The top bit is alpha in B_RGBA15 only, so a clear bit means fully transparent there
			// and is ignored for B_RGB15.
			uint8 a = space == B_RGBA15 && (v & 0x8000) == 0 ? 0 : 255;
			return make_color(uint8(((v >> 10) & 31) * 255 / 31), uint8(((v >> 5) & 31) * 255 / 31),
				uint8((v & 31) * 255 / 31), a);
		}
		default:
			return make_color(0, 0, 0);
	}
}

void write_pixel(uint8* p, color_space space, rgb_color c)
{
	switch (space) {
		case B_CMAP8:
			*p = index_for_color(c);
			break;
		// The weights add up to 100, so white stays 255; pure green becomes 255 * 59 / 100 = 150.
		case B_GRAY8:
			*p = uint8((c.red * 30 + c.green * 59 + c.blue * 11) / 100);
			break;
		case B_RGB32:
			// This space keeps no alpha. A fully transparent colour is stored as a key colour
			// instead, and partly transparent ones become opaque.
			if (c.alpha == 0) {
				p[0] = 0x77; p[1] = 0x74; p[2] = 0x77; p[3] = 0;
			} else {
				p[0] = c.blue; p[1] = c.green; p[2] = c.red; p[3] = 255;
			}
			break;
		case B_RGBA32:
			p[0] = c.blue; p[1] = c.green; p[2] = c.red; p[3] = c.alpha;
			break;
		case B_RGB32_BIG:
			p[0] = 255; p[1] = c.red; p[2] = c.green; p[3] = c.blue;
			break;
		case B_RGBA32_BIG:
			p[0] = c.alpha; p[1] = c.red; p[2] = c.green; p[3] = c.blue;
			break;
		case B_RGB24:
			p[0] = c.blue; p[1] = c.green; p[2] = c.red;
			break;
		case B_RGB16: {
			// The low bits are dropped, so a round trip is not exact: red 200 is stored as 25 and
			// reads back as 205.
			uint16 v = uint16((c.red >> 3) << 11 | (c.green >> 2) << 5 | (c.blue >> 3));
			p[0] = uint8(v); p[1] = uint8(v >> 8);
			break;
		}
		case B_RGB15:
		case B_RGBA15: {
			uint16 v = uint16((c.red >> 3) << 10 | (c.green >> 3) << 5 | (c.blue >> 3));
			// One bit of alpha is left, so 128 and above count as opaque.
			if (space == B_RGB15 || c.alpha >= 128)
				v |= 0x8000;
			p[0] = uint8(v); p[1] = uint8(v >> 8);
			break;
		}
		default:
			break;
	}
}

// Bytes a row needs, rounded to four bytes as the drawing code expects.
int32 row_bytes(color_space space, int32 width)
{
	size_t bpp = bytes_per_pixel_for(space);
	// B_GRAY1 packs eight pixels in a byte: 10 pixels need 2 bytes, padded to 4. At three bytes a
	// pixel, 5 pixels need 15, padded to 16.
	int32 bytes = space == B_GRAY1 ? (width + 7) / 8 : int32(bpp) * width;
	return (bytes + 3) & ~3;
}

} // namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool needsContiguous)
{
	_Init(bounds, space, B_ANY_BYTES_PER_ROW, acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow)
{
	_Init(bounds, space, bytesPerRow, flags);
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
	// _Init runs even without a usable source, so that the fields have values and the destructor
	// can delete fBits.
	if (source == nullptr || !source->IsValid()) {
		_Init(BRect(), B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW, 0);
		return;
	}
	// Passing on the source's row length gives both buffers the same layout, which lets one memcpy
	// copy them whole.
	_Init(source->fBounds, source->fSpace, source->fBytesPerRow, source->fFlags);
	if (fBits != nullptr)
		memcpy(fBits, source->fBits, size_t(fBitsLength));
}

BBitmap::BBitmap(const BBitmap& source) : BBitmap(&source) {}

BBitmap::~BBitmap()
{
	delete[] fBits;
}

void BBitmap::_Init(BRect bounds, color_space space, int32 bytesPerRow, uint32 flags)
{
	// The fields are set before the checks, so an early return leaves a null buffer of length 0
	// and an error status.
	fBits = nullptr;
	fBitsLength = 0;
	fBytesPerRow = 0;
	fFlags = flags;
	fSpace = space;
	fBounds = bounds;
	fInitStatus = B_BAD_VALUE;
	if (!bounds.IsValid() || (bytes_per_pixel_for(space) == 0 && space != B_GRAY1))
		return;
	// Bounds include both edges: a rectangle from 0 to 9 is 10 pixels wide.
	int32 width = bounds.IntegerWidth() + 1, height = bounds.IntegerHeight() + 1;
	if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
		return;
	int32 minimum = row_bytes(space, width);
	// A requested row length that is too short for the width is raised to the minimum, so a row
	// never runs into the next.
	fBytesPerRow = bytesPerRow == B_ANY_BYTES_PER_ROW || bytesPerRow < minimum ? minimum
		: bytesPerRow;
	// The product is taken in 64 bits because the largest permitted sides could overflow int32.
	// The limit of 1 GiB then makes the cast below lossless.
	int64 length = int64(fBytesPerRow) * height;
	if (length > (int64(1) << 30)) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBitsLength = int32(length);
	fBits = new (std::nothrow) uint8[size_t(fBitsLength)];
	if (fBits == nullptr) {
		fBitsLength = 0;
		fInitStatus = B_NO_MEMORY;
		return;
	}
	memset(fBits, (flags & B_BITMAP_CLEAR_TO_WHITE) != 0 && space != B_CMAP8 ? 0xff : 0,
		size_t(fBitsLength));
	// A B_CMAP8 byte is a palette index, so white has to be looked up instead of filling with
	// 0xff.
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0 && space == B_CMAP8)
		memset(fBits, index_for_color(255, 255, 255), size_t(fBitsLength));
	fInitStatus = B_OK;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	if (!IsValid() || data == nullptr || length <= 0 || offset < 0)
		return;
	if (space == fSpace) {
		if (offset >= fBitsLength)
			return;
		// Data beyond the end of the buffer is cut off.
		memcpy(fBits + offset, data, size_t(std::min(length, fBitsLength - offset)));
		return;
	}
	// Other spaces: the source is read as packed pixels, row after row
	// of this bitmap's width.
	size_t srcBpp = bytes_per_pixel_for(space);
	size_t dstBpp = bytes_per_pixel_for(fSpace);
	// Both sizes are used as divisors below.
	if (srcBpp == 0 || dstBpp == 0)
		return;
	int32 width = fBounds.IntegerWidth() + 1;
	int32 pixels = length / int32(srcBpp);
	// The byte offset becomes a pixel number: with four bytes a pixel and a width of 10, offset 48
	// gives pixel 12, which is x 2, y 1.
	int32 first = offset / int32(dstBpp);
	const uint8* src = static_cast<const uint8*>(data);
	for (int32 i = 0; i < pixels; i++) {
		int32 index = first + i;
		int32 x = index % width, y = index / width;
		if (y > fBounds.IntegerHeight())
			break;
		write_pixel(fBits + y * fBytesPerRow + x * int32(dstBpp), fSpace,
			read_pixel(src + size_t(i) * srcBpp, space));
	}
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
	color_space space)
{
	if (!IsValid())
		return B_NO_INIT;
	if (data == nullptr || length <= 0 || offset < 0)
		return B_BAD_VALUE;
	size_t srcBpp = bytes_per_pixel_for(space);
	if (srcBpp == 0)
		return B_BAD_VALUE;
	int32 width = fBounds.IntegerWidth() + 1;
	if (bytesPerRow == B_ANY_BYTES_PER_ROW || bytesPerRow <= 0)
		bytesPerRow = int32(srcBpp) * width;
	const uint8* src = static_cast<const uint8*>(data);
	size_t dstBpp = bytes_per_pixel_for(fSpace);
	int32 height = fBounds.IntegerHeight() + 1;
	// Only whole rows of the offset count: with rows of 40 bytes, offset 90 starts at the left
	// edge of row 2.
	int32 firstRow = offset / fBytesPerRow;
	for (int32 row = 0; row + firstRow < height; row++) {
		int64 rowStart = int64(row) * bytesPerRow;
		if (rowStart >= length)
			break;
		for (int32 x = 0; x < width; x++) {
			int64 at = rowStart + int64(x) * int64(srcBpp);
			// A pixel cut short by the end of the data is not read; destination pixels without
			// source data keep their old colour, and the result is still B_OK.
			if (at + int64(srcBpp) > length)
				break;
			write_pixel(fBits + (row + firstRow) * fBytesPerRow + x * int32(dstBpp), fSpace,
				read_pixel(src + at, space));
		}
	}
	return B_OK;
}

status_t BBitmap::ImportBits(const BBitmap* bitmap)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return B_BAD_VALUE;
	// Only the sizes must match; the two bounds may start at different points.
	if (bitmap->fBounds.IntegerWidth() != fBounds.IntegerWidth()
		|| bitmap->fBounds.IntegerHeight() != fBounds.IntegerHeight())
		return B_BAD_VALUE;
	return ImportBits(bitmap->fBits, bitmap->fBitsLength, bitmap->fBytesPerRow, 0,
		bitmap->fSpace);
}

rgb_color BBitmap::ColorAt(int32 x, int32 y) const
{
	// Coordinates count from the first pixel of the buffer, not from the bounds' left and top.
	if (!IsValid() || x < 0 || y < 0 || x > fBounds.IntegerWidth() || y > fBounds.IntegerHeight())
		return B_TRANSPARENT_COLOR;
	size_t bpp = bytes_per_pixel_for(fSpace);
	const uint8* p = fBits + y * fBytesPerRow + x * int32(bpp);
	// read_pixel would return the palette's entry for this index, so transparency has to be tested
	// first.
	if (fSpace == B_CMAP8 && *p == B_TRANSPARENT_MAGIC_CMAP8)
		return B_TRANSPARENT_COLOR;
	return read_pixel(p, fSpace);
}
