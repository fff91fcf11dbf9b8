// An image in memory: its bounds, colour space and rows of pixels.
#pragma once

#include "BRect.h"
#include "GraphicsDefs.h"
#include "SupportDefs.h"

class BView;

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_NO_SERVER_LINK = 0x00000010,
};

constexpr int32 B_ANY_BYTES_PER_ROW = -1;

class BBitmap {
public:
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
		bool needsContiguous = false);
	BBitmap(BRect bounds, uint32 flags, color_space space,
		int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
	BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
	BBitmap(const BBitmap& source);
	~BBitmap();
	BBitmap& operator=(const BBitmap&) = delete;

	status_t InitCheck() const { return fInitStatus; }
	bool IsValid() const { return fInitStatus == B_OK; }

	void* Bits() const { return fBits; }
	int32 BitsLength() const { return fBitsLength; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	color_space ColorSpace() const { return fSpace; }
	BRect Bounds() const { return fBounds; }

	// Copies length bytes of data in colour space `space` into the bitmap,
	// starting at byte offset; B_CMAP8 and B_RGB32/B_RGBA32 sources are
	// converted to the bitmap's space.
	void SetBits(const void* data, int32 length, int32 offset, color_space space);
	status_t ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
		color_space space);
	status_t ImportBits(const BBitmap* bitmap);

	// The colour of one pixel (transparent for the transparent index).
	rgb_color ColorAt(int32 x, int32 y) const;

private:
	void _Init(BRect bounds, color_space space, int32 bytesPerRow, uint32 flags);

	BRect fBounds;
	color_space fSpace;
	int32 fBytesPerRow;
	int32 fBitsLength;
	uint8* fBits;
	uint32 fFlags;
	status_t fInitStatus;
};
