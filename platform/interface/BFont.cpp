/*
 * Keeps a font as a plain value and turns it into a Qt font when text has to be measured. Style
 * name and face bits are kept in step: setting a style derives the bits, setting a face derives
 * the style name. The measuring methods first make sure a Qt application exists, then build new
 * metrics from the current values, so no result is cached between calls.
 */
#include "BFont.h"

#include <QFontMetricsF>

#include <cstdio>
#include <cstring>

#include "QtSupport.h"

namespace {

// A name that doesn't fit is cut and still terminated: with a 64-byte buffer, a 70-character name
// keeps its first 63 characters. Null is stored as an empty string.
void copy_name(char* into, const char* from, size_t size)
{
	snprintf(into, size, "%s", from ? from : "");
}

// SetFace runs last and rewrites the style from the face bits, so the face argument has the final
// say over the style argument.
BFont make_font(const char* family, const char* style, uint16 face, float size)
{
	BFont font;
	font.SetFamilyAndStyle(family, style);
	font.SetFace(face);
	font.SetSize(size);
	return font;
}

const BFont sPlainFont = make_font("DejaVu Sans", "Book", B_REGULAR_FACE, 12.0f);
const BFont sBoldFont = make_font("DejaVu Sans", "Bold", B_BOLD_FACE, 12.0f);
const BFont sFixedFont = make_font("DejaVu Sans Mono", "Book", B_REGULAR_FACE, 12.0f);

} // namespace

// The pointers themselves are constants, but the fonts behind them may be built during static
// initialisation, so static initialisers in other files must not count on their contents.
const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
	: fSize(12.0f), fRotation(0), fShear(90.0f), fFace(B_REGULAR_FACE),
	  fSpacing(B_BITMAP_SPACING), fEncoding(0), fFlags(0)
{
	copy_name(fFamily, "DejaVu Sans", sizeof(fFamily));
	copy_name(fStyle, "Book", sizeof(fStyle));
}

BFont::BFont(const BFont& font) = default;

// Delegating to the default constructor fills the members first, so a null pointer gives the
// default font.
BFont::BFont(const BFont* font) : BFont()
{
	if (font != nullptr)
		*this = *font;
}

BFont& BFont::operator=(const BFont& font) = default;

// Floats are compared exactly, and names are compared up to their terminator and with case.
bool BFont::operator==(const BFont& o) const
{
	return strcmp(fFamily, o.fFamily) == 0 && strcmp(fStyle, o.fStyle) == 0
		&& fSize == o.fSize && fRotation == o.fRotation && fShear == o.fShear
		&& fFace == o.fFace && fSpacing == o.fSpacing && fEncoding == o.fEncoding
		&& fFlags == o.fFlags;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	// A null or empty argument leaves that part of the font as it was.
	if (family != nullptr && family[0] != '\0')
		copy_name(fFamily, family, sizeof(fFamily));
	if (style != nullptr && style[0] != '\0') {
		copy_name(fStyle, style, sizeof(fStyle));
		// The search is case-sensitive. "Bold Oblique" gives 0x20 | 0x01 = 0x21, while "Book"
		// matches nothing and falls back to B_REGULAR_FACE.
		uint16 face = 0;
		if (strstr(style, "Bold") != nullptr)
			face |= B_BOLD_FACE;
		if (strstr(style, "Oblique") != nullptr || strstr(style, "Italic") != nullptr)
			face |= B_ITALIC_FACE;
		fFace = face != 0 ? face : uint16(B_REGULAR_FACE);
	}
	return B_OK;
}

void BFont::SetFamilyAndFace(const char* family, uint16 face)
{
	if (family != nullptr && family[0] != '\0')
		copy_name(fFamily, family, sizeof(fFamily));
	SetFace(face);
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != nullptr)
		copy_name(*family, fFamily, sizeof(font_family));
	if (style != nullptr)
		copy_name(*style, fStyle, sizeof(font_style));
}

void BFont::SetSize(float size)
{
	// Sizes are held between 1 and 10000, so 0 and negative sizes become 1.
	if (size < 1.0f)
		size = 1.0f;
	if (size > 10000.0f)
		size = 10000.0f;
	fSize = size;
}

void BFont::SetFace(uint16 face)
{
	// The regular bit wins over the others: 0x60 (regular and bold) is stored as 0x40.
	if (face == 0 || (face & B_REGULAR_FACE) != 0)
		face = B_REGULAR_FACE;
	fFace = face;
	const char* style = "Book";
	// Only bold and italic choose the style name. Other bits, such as underscore, stay in fFace
	// but leave the style as "Book".
	bool bold = (face & B_BOLD_FACE) != 0, italic = (face & B_ITALIC_FACE) != 0;
	if (bold && italic)
		style = "Bold Oblique";
	else if (bold)
		style = "Bold";
	else if (italic)
		style = "Oblique";
	copy_name(fStyle, style, sizeof(fStyle));
}

void BFont::SetRotation(float degrees)
{
	fRotation = degrees;
}

void BFont::SetShear(float degrees)
{
	// 90 degrees is the default; values outside 45 to 135 are clamped, so 20 becomes 45.
	if (degrees < 45.0f)
		degrees = 45.0f;
	if (degrees > 135.0f)
		degrees = 135.0f;
	fShear = degrees;
}

float BFont::StringWidth(const char* string) const
{
	if (string == nullptr)
		return 0;
	return StringWidth(string, int32(strlen(string)));
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	// The length counts bytes, not characters, and the scan stops at a terminator: "abc" with
	// length 10 measures 3 bytes. A length that ends inside a UTF-8 sequence cuts that character.
	int32 n = 0;
	while (n < length && string[n] != '\0')
		n++;
	qt_support::ensure_application();
	QFontMetricsF metrics(qt_support::to_qfont(*this));
	return float(metrics.horizontalAdvance(QString::fromUtf8(string, n)));
}

void BFont::GetStringWidths(const char* strings[], const int32 lengths[], int32 count,
	float widths[]) const
{
	for (int32 i = 0; i < count; i++)
		widths[i] = StringWidth(strings[i], lengths[i]);
}

void BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	qt_support::ensure_application();
	QFontMetricsF metrics(qt_support::to_qfont(*this));
	height->ascent = float(metrics.ascent());
	height->descent = float(metrics.descent());
	height->leading = float(metrics.leading());
	// A font may report negative leading; with zero instead, the sum of the three values is not
	// less than ascent plus descent.
	if (height->leading < 0)
		height->leading = 0;
}

bool BFont::IsFixed() const
{
	qt_support::ensure_application();
	QFontMetricsF metrics(qt_support::to_qfont(*this));
	// One narrow and one wide letter stand for the whole font; equal advances count as fixed
	// width.
	return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

void BFont::PrintToStream() const
{
	printf("BFont(\"%s\" \"%s\", %.1f, face 0x%x, rotation %.1f)\n", fFamily, fStyle, fSize,
		unsigned(fFace), fRotation);
}
