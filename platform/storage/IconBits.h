// Moving B_CMAP8 icon bytes in and out of bitmaps (private to the kit).
#pragma once

#include <string>

#include "StorageDefs.h"

class BBitmap;

namespace icon_bits {

size_t Length(icon_size which);
// The size * size palette indices of a B_CMAP8 bitmap of that size.
status_t FromBitmap(const BBitmap* bitmap, icon_size which, std::string* bytes);
status_t ToBitmap(const std::string& bytes, icon_size which, BBitmap* bitmap);

} // namespace icon_bits
