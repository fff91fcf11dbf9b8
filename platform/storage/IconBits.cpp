/*
 * Converts square B_CMAP8 icons between a bitmap and a packed string holding one byte per pixel,
 * with no padding between rows. Both directions check their arguments first and copy only once
 * size and colour space fit. Where BBitmap.h cannot be included, both return B_NOT_SUPPORTED,
 * while Length still works.
 */
#include "IconBits.h"

#include <cstring>

#if __has_include("BBitmap.h")
#include "BBitmap.h"
#define HAVE_BITMAPS 1
#endif

namespace icon_bits {

size_t Length(icon_size which)
{
	return size_t(which) * size_t(which);
}

#ifdef HAVE_BITMAPS

static bool fits(const BBitmap* bitmap, icon_size which)
{
	BRect bounds = bitmap->Bounds();
	// BRect edges are inclusive: an icon 32 pixels wide has bounds 0 to 31 and a Width() of 31,
	// hence the + 1.
	return bitmap->InitCheck() == B_OK && bitmap->ColorSpace() == B_CMAP8
		&& int32(bounds.Width() + 1) == int32(which) && int32(bounds.Height() + 1) == int32(which)
		&& bitmap->BytesPerRow() >= int32(which);
}

status_t FromBitmap(const BBitmap* bitmap, icon_size which, std::string* bytes)
{
	if (!bitmap || !bytes || (which != B_LARGE_ICON && which != B_MINI_ICON))
		return B_BAD_VALUE;
	if (!fits(bitmap, which))
		return B_BAD_VALUE;
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	size_t side = size_t(which);
	bytes->resize(side * side);
	// A bitmap row may be longer than side, so one memcpy of the whole block would carry padding
	// into the string.
	for (size_t row = 0; row < side; row++)
		memcpy(bytes->data() + row * side, bits + row * size_t(bitmap->BytesPerRow()), side);
	return B_OK;
}

status_t ToBitmap(const std::string& bytes, icon_size which, BBitmap* bitmap)
{
	if (!bitmap || (which != B_LARGE_ICON && which != B_MINI_ICON))
		return B_BAD_VALUE;
	if (bytes.size() != Length(which))
		return B_BAD_DATA;
	if (!fits(bitmap, which))
		return B_BAD_VALUE;
	// Palette indices are copied as they are, row by row.
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	size_t side = size_t(which);
	for (size_t row = 0; row < side; row++)
		memcpy(bits + row * size_t(bitmap->BytesPerRow()), bytes.data() + row * side, side);
	return B_OK;
}

#else

status_t FromBitmap(const BBitmap*, icon_size, std::string*)
{
	return B_NOT_SUPPORTED;
}

status_t ToBitmap(const std::string&, icon_size, BBitmap*)
{
	return B_NOT_SUPPORTED;
}

#endif

} // namespace icon_bits
