/*
 * Paints the launcher picture into a palette buffer and, with the same calls, a parallel map that
 * says which launcher owns each pixel. BuildLauncherImage clears both buffers and lets one
 * function per launcher draw through Canvas, where a later shape overwrites the pixel and the
 * region of an earlier one. ReplaceLauncherIndices is a separate step that swaps the placeholder
 * indices in the finished picture and does not touch the regions.
 */
#include "LauncherImage.h"

#include <cstdlib>

namespace {

constexpr uint8 kClear = 255;	// transparent
constexpr uint8 kBlack = 0;
constexpr uint8 kDarkGrey = 10;

// Palette indices of the colour cube (32 + 36 r + 6 g + b, each 0-5).
constexpr uint8 Cube(int r, int g, int b)
{
	// Cube(1, 2, 4) is 32 + 36 + 12 + 4 = 84. A new colour must not land on a placeholder index:
	// Cube(1, 0, 5) is 73 and would be replaced like kPaper.
	return uint8(32 + 36 * r + 6 * g + b);
}

// Indices that are replaced before use (pale greys and a green).
constexpr uint8 kPaper = 73;	// becomes 30
constexpr uint8 kFace = 93;	// becomes 31
constexpr uint8 kCell = 96;	// becomes 26
constexpr uint8 kRim = 227;	// becomes 27
constexpr uint8 kToday = 250;	// becomes 63

struct Canvas {
	uint8* pixels;
	uint8* regions;

	void Set(int x, int y, uint8 index, uint8 region)
	{
		// Clips every shape to the image, so the drawing code may run over an edge without writing
		// outside the buffers.
		if (x < 0 || y < 0 || x >= kLauncherWidth || y >= kLauncherHeight)
			return;
		pixels[y * kLauncherWidth + x] = index;
		regions[y * kLauncherWidth + x] = region;
	}
	void Fill(int left, int top, int right, int bottom, uint8 index, uint8 region)
	{
		for (int y = top; y <= bottom; y++)
			for (int x = left; x <= right; x++)
				Set(x, y, index, region);
	}
	void Frame(int left, int top, int right, int bottom, uint8 index, uint8 region)
	{
		for (int x = left; x <= right; x++) {
			Set(x, top, index, region);
			Set(x, bottom, index, region);
		}
		for (int y = top; y <= bottom; y++) {
			Set(left, y, index, region);
			Set(right, y, index, region);
		}
	}
	// A filled disc with an outline.
	void Disc(int cx, int cy, int radius, uint8 fill, uint8 outline, uint8 region)
	{
		for (int y = cy - radius; y <= cy + radius; y++)
			for (int x = cx - radius; x <= cx + radius; x++) {
				int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
				// An outline about a pixel and a half wide, without gaps.
				const float inner = radius - 1.5f;
				// The test is strict, so radius 8 reaches only 7 pixels from the centre. There
				// inner is 6.5 and its square 42.25: distances squared up to 42 are filled, 43 to
				// 63 form the outline.
				if (d < radius * radius)
					Set(x, y, float(d) > inner * inner ? outline : fill, region);
			}
	}
	void Line(int x0, int y0, int x1, int y1, uint8 index, uint8 region)
	{
		// Integer line stepping with dy kept negative; both ends are drawn. From (31, 23) to (33,
		// 24) it sets (31, 23), (32, 24) and (33, 24), as both tests below may pass in one round
		// and give a diagonal step.
		int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
		int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
		int error = dx + dy;
		for (;;) {
			Set(x0, y0, index, region);
			if (x0 == x1 && y0 == y1)
				break;
			int e2 = 2 * error;
			if (e2 >= dy) {
				error += dy;
				x0 += sx;
			}
			if (e2 <= dx) {
				error += dx;
				y0 += sy;
			}
		}
	}
};

// A person: head and shoulders, mostly left of the note pad and above the
// clock, whose hot rectangles come first.
void DrawPerson(Canvas& c)
{
	const uint8 region = LAUNCHER_PEOPLE;
	const uint8 shirt = Cube(1, 2, 4);
	const uint8 skin = Cube(5, 4, 3);
	// Shoulders: a half disc.
	for (int y = 30; y <= 46; y++)
		for (int x = 20; x <= 48; x++) {
			int dx = x - 34, dy = y - 46;
			int d = dx * dx + dy * dy;
			// The loop ends at the centre row 46, which leaves the upper half of a disc of radius
			// 14. Its rim and that bottom row take the outline colour.
			if (d <= 14 * 14 && y <= 46)
				c.Set(x, y, d > 13 * 13 || y == 46 ? kDarkGrey : shirt, region);
		}
	c.Disc(34, 20, 8, skin, kDarkGrey, region);
	// Eyes and a smile.
	c.Set(31, 18, kBlack, region);
	c.Set(37, 18, kBlack, region);
	c.Line(31, 23, 33, 24, kBlack, region);
	c.Line(35, 24, 37, 23, kBlack, region);
}

void DrawNotePad(Canvas& c)
{
	const uint8 region = LAUNCHER_TEXT_EDITOR;
	c.Fill(42, 3, 59, 22, kPaper, region);
	c.Frame(42, 3, 59, 22, kDarkGrey, region);
	c.Fill(43, 4, 58, 5, Cube(5, 5, 1), region);
	for (int y = 9; y <= 20; y += 3)
		c.Line(45, y, 56, y, Cube(2, 3, 5), region);
	// A pencil across the corner.
	c.Line(51, 20, 60, 11, Cube(5, 3, 0), region);
	// A second line one pixel to the right makes the pencil two pixels wide. Its tip leaves the
	// pad but still belongs to the text editor's region.
	c.Line(52, 20, 61, 11, Cube(5, 3, 0), region);
	c.Line(50, 21, 51, 21, kBlack, region);
}

void DrawClock(Canvas& c)
{
	const uint8 region = LAUNCHER_TIME_SETTINGS;
	c.Disc(45, 53, 8, kFace, Cube(5, 2, 0), region);
	for (int y = 45; y <= 61; y++)
		for (int x = 37; x <= 53; x++) {
			int dx = x - 45, dy = y - 53;
			int d = dx * dx + dy * dy;
			// Covers the outermost part of the face: 42 is the last squared distance that Disc
			// filled above, so the outline stays untouched.
			if (d <= 42 && d > 30)
				c.Set(x, y, kRim, region);
		}
	c.Line(45, 53, 45, 48, kBlack, region);
	c.Line(45, 53, 49, 55, kBlack, region);
	c.Set(45, 46, kDarkGrey, region);
	c.Set(45, 60, kDarkGrey, region);
	c.Set(38, 53, kDarkGrey, region);
	c.Set(52, 53, kDarkGrey, region);
}

// A tall calendar page; the middle band is left free for the triangle.
void DrawCalendar(Canvas& c)
{
	const uint8 region = LAUNCHER_OVERVIEW;
	c.Fill(3, 16, 19, 61, kPaper, region);
	c.Frame(3, 16, 19, 61, kDarkGrey, region);
	c.Fill(4, 17, 18, 20, Cube(4, 0, 0), region);
	c.Set(7, 15, kDarkGrey, region);
	c.Set(15, 15, kDarkGrey, region);
	for (int row = 0; row < 3; row++)
		for (int col = 0; col < 3; col++) {
			int x = 5 + col * 5, y = 23 + row * 4;
			// Only the middle cell of the upper block, x 10 to 13 and y 27 to 29, gets the today
			// index.
			c.Fill(x, y, x + 3, y + 2, row == 1 && col == 1 ? kToday : kCell, region);
		}
	for (int row = 0; row < 3; row++)
		for (int col = 0; col < 3; col++) {
			int x = 5 + col * 5, y = 46 + row * 5;
			c.Fill(x, y, x + 3, y + 3, kCell, region);
		}
}

} // namespace

void BuildLauncherImage(uint8 pixels[kLauncherWidth * kLauncherHeight],
	uint8 regions[kLauncherWidth * kLauncherHeight])
{
	// Both buffers must hold 69 * 68 = 4692 bytes. Pixels that no shape covers stay transparent
	// and belong to no launcher.
	for (int32 i = 0; i < kLauncherWidth * kLauncherHeight; i++) {
		pixels[i] = kClear;
		regions[i] = LAUNCHER_NONE;
	}
	Canvas canvas{pixels, regions};
	DrawPerson(canvas);
	DrawNotePad(canvas);
	DrawClock(canvas);
	DrawCalendar(canvas);
}

void ReplaceLauncherIndices(uint8* pixels, int32 count)
{
	// Pairs by position, to be kept in step with the placeholder constants above. No target is
	// also a source, so a second run changes nothing.
	static const uint8 kFrom[] = {96, 250, 227, 73, 93};
	static const uint8 kTo[] = {26, 63, 27, 30, 31};
	for (int32 i = 0; i < count; i++)
		for (int k = 0; k < 5; k++)
			if (pixels[i] == kFrom[k]) {
				pixels[i] = kTo[k];
				break;
			}
}
