// A font: family and style, size in points (one point is one pixel), face
// bits, rotation and shear. Measuring works without a window.
#pragma once

#include "SupportDefs.h"

// These are bits that can be combined. Regular has a bit of its own instead of being zero, and
// SetFace turns a zero face into it.
enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
	B_CONDENSED_FACE = 0x0080,
	B_LIGHT_FACE = 0x0100,
	B_HEAVY_FACE = 0x0200,
};

// Which properties SetFont copies.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x0001,
	B_FONT_SIZE = 0x0002,
	B_FONT_SHEAR = 0x0004,
	B_FONT_ROTATION = 0x0008,
	B_FONT_SPACING = 0x0010,
	B_FONT_ENCODING = 0x0020,
	B_FONT_FACE = 0x0040,
	B_FONT_FLAGS = 0x0080,
	B_FONT_FALSE_BOLD_WIDTH = 0x0100,
	// The nine bits above added together, 0x0001 up to 0x0100. A new property needs its bit
	// included here too.
	B_FONT_ALL = 0x01ff,
};

// Plain consecutive numbers from 0, not bits to be combined.
enum { B_CHAR_SPACING, B_STRING_SPACING, B_BITMAP_SPACING, B_FIXED_SPACING };

// The lengths leave out the terminator, so the array types below hold 64 bytes. Because they are
// array types, sizeof(font_family) gives that size even where a pointer to one is passed.
constexpr int32 B_FONT_FAMILY_LENGTH = 63;
constexpr int32 B_FONT_STYLE_LENGTH = 63;
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// GetHeight fills this in; the three values added together give the line height.
struct font_height {
	float ascent;
	float descent;
	float leading;
};

// The names are stored inside the object, so a copy shares nothing with its source.
class BFont {
public:
	BFont();
	BFont(const BFont& font);
	// This is not explicit, so a pointer such as be_plain_font can be passed where a BFont is
	// expected.
	BFont(const BFont* font);
	BFont& operator=(const BFont& font);
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const { return !(*this == font); }

	status_t SetFamilyAndStyle(const char* family, const char* style);
	void SetFamilyAndFace(const char* family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;

	void SetSize(float size);
	float Size() const { return fSize; }
	// Sets the face bits; B_REGULAR_FACE clears the others.
	void SetFace(uint16 face);
	uint16 Face() const { return fFace; }
	void SetRotation(float degrees);
	float Rotation() const { return fRotation; }
	void SetShear(float degrees);
	float Shear() const { return fShear; }
	// Spacing, flags and encoding are stored unchecked, but they do take part in operator==.
	void SetSpacing(uint8 spacing) { fSpacing = spacing; }
	uint8 Spacing() const { return fSpacing; }
	void SetFlags(uint32 flags) { fFlags = flags; }
	uint32 Flags() const { return fFlags; }
	void SetEncoding(uint8 encoding) { fEncoding = encoding; }
	uint8 Encoding() const { return fEncoding; }

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* strings[], const int32 lengths[], int32 count,
		float widths[]) const;
	void GetHeight(font_height* height) const;
	bool IsFixed() const;

	void PrintToStream() const;

private:
	font_family fFamily;
	font_style fStyle;
	float fSize;
	float fRotation;
	float fShear;
	uint16 fFace;
	uint8 fSpacing;
	uint8 fEncoding;
	uint32 fFlags;
};

// These are shared by the whole program and const; copy one to change it.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
