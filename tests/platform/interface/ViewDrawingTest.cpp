// Drawing: what a view draws lands on the pixels it should, in the colours
// and modes that were set.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "BBitmap.h"
#include "BFont.h"
#include "BView.h"
#include "BWindow.h"
#include "GraphicsDefs.h"
#include "InterfaceDefs.h"
#include "InterfaceTestSupport.h"

using namespace interface_test;

namespace {

// A view that runs a drawing function in Draw.
class PaintView : public BView {
public:
	// The function is taken by value and moved into the view, but whatever its lambda captures by
	// reference has to outlive the view's last Draw.
	PaintView(BRect frame, std::function<void(BView*)> paint)
		: BView(frame, "paint", B_FOLLOW_NONE, B_WILL_DRAW), fPaint(std::move(paint))
	{
	}
	// The update rectangle is ignored and the whole function runs each time, so it has to set up
	// the colours and modes it depends on.
	void Draw(BRect) override
	{
		drawCount++;
		fPaint(this);
	}
	// Lets a test tell a view that was not asked to draw from one that drew the wrong pixels.
	int drawCount = 0;

private:
	std::function<void(BView*)> fPaint;
};

// A position in the rendered window bitmap. In the table below the view sits at (0, 0), so view
// and bitmap coordinates are the same.
struct PixelCheck {
	int32 x, y;
	rgb_color color;
};

// One row of the drawing table: paint runs inside Draw, then each entry of pixels is compared with
// the rendered image. The tolerance is the greatest difference allowed per channel, alpha
// included.
struct DrawingCase {
	const char* name;
	std::function<void(BView*)> paint;
	std::vector<PixelCheck> pixels;
	int tolerance;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const DrawingCase& c, std::ostream* os)
{
	*os << c.name;
}


const rgb_color kWhite = make_color(255, 255, 255);
const rgb_color kRed = make_color(255, 0, 0);
const rgb_color kBlue = make_color(0, 0, 255);
const rgb_color kGreen = make_color(0, 128, 0);

// Rectangles include their right and bottom edges: BRect(10, 10, 19, 14) covers 10 by 5 pixels, so
// (19, 14) is painted while (20, 14) and (19, 15) are not. Most rows pair points inside a shape
// with points just outside it, to catch shapes that are too large as well as too small.
std::vector<DrawingCase> drawing_cases()
{
	return {
		{"FillRectCoversRightAndBottomEdges",
			[](BView* v) { v->SetHighColor(kRed); v->FillRect(BRect(10, 10, 19, 14)); },
			{{10, 10, kRed}, {19, 14, kRed}, {20, 14, kWhite}, {19, 15, kWhite}, {9, 10, kWhite}}, 0},
		{"StrokeRectDrawsTheOutlineOnly",
			[](BView* v) { v->SetHighColor(kBlue); v->StrokeRect(BRect(5, 5, 15, 15)); },
			{{5, 5, kBlue}, {15, 15, kBlue}, {15, 5, kBlue}, {10, 10, kWhite}, {16, 16, kWhite}}, 0},
		{"StrokeLineIncludesBothEnds",
			[](BView* v) { v->SetHighColor(kGreen); v->StrokeLine(BPoint(2, 30), BPoint(12, 30)); },
			{{2, 30, kGreen}, {12, 30, kGreen}, {7, 30, kGreen}, {13, 30, kWhite}, {7, 31, kWhite}}, 0},
		{"FourIntegerColourForm",
			[](BView* v) { v->SetHighColor(10, 20, 30); v->FillRect(BRect(0, 0, 3, 3)); },
			{{1, 1, make_color(10, 20, 30)}}, 0},
		{"AlphaModeBlendsOverTheBackground",
			[](BView* v) {
				// Without this mode the alpha in the next line would have no effect, as the copy
				// case below shows. Black at alpha 128 over white leaves 255 * (255 - 128) / 255 =
				// 127 in each channel; the tolerance of 2 leaves room for rounding.
				v->SetDrawingMode(B_OP_ALPHA);
				v->SetHighColor(0, 0, 0, 128);
				v->FillRect(BRect(0, 0, 9, 9));
			},
			{{5, 5, make_color(127, 127, 127)}}, 2},
		{"CopyModeIgnoresAlpha",
			[](BView* v) {
				// The same half-transparent black as in the blending case, but the result has to
				// be fully black. ColorsMatch compares alpha too, so the 128 must not end up in
				// the image either.
				v->SetDrawingMode(B_OP_COPY);
				v->SetHighColor(0, 0, 0, 128);
				v->FillRect(BRect(0, 0, 9, 9));
			},
			{{5, 5, make_color(0, 0, 0)}}, 0},
		{"LowColourPattern",
			[](BView* v) { v->SetLowColor(kBlue); v->FillRect(BRect(0, 0, 4, 4), B_SOLID_LOW); },
			{{2, 2, kBlue}}, 0},
		{"InvertRectInvertsWhatIsThere",
			[](BView* v) {
				// Red first gives InvertRect a known colour to work on: (255, 0, 0) turns into (0,
				// 255, 255) in columns 0 to 4, while columns 5 to 9 keep the red.
				v->SetHighColor(kRed);
				v->FillRect(BRect(0, 0, 9, 9));
				v->InvertRect(BRect(0, 0, 4, 9));
			},
			{{2, 2, make_color(0, 255, 255)}, {7, 2, kRed}}, 0},
		{"PopStateRestoresColours",
			[](BView* v) {
				v->SetHighColor(kRed);
				// Saves the red. The second FillRect sets no colour of its own, so it paints red
				// only if PopState brings the saved one back.
				v->PushState();
				v->SetHighColor(kBlue);
				v->FillRect(BRect(0, 0, 4, 4));
				v->PopState();
				v->FillRect(BRect(5, 0, 9, 4));
			},
			{{2, 2, kBlue}, {7, 2, kRed}}, 0},
		{"FilledTriangleCoversItsInside",
			[](BView* v) {
				// On row 45 the sides are at x = 42.5 and 57.5, so (50, 45) is inside. On row 58
				// the left side has moved in to x = 49, so (41, 58) is outside the triangle
				// although it is within its bounding box.
				v->SetHighColor(kRed);
				v->FillTriangle(BPoint(40, 40), BPoint(60, 40), BPoint(50, 60));
			},
			{{50, 45, kRed}, {41, 58, kWhite}}, 0},
		{"FilledEllipseCoversItsCentreNotItsCorners",
			[](BView* v) { v->SetHighColor(kBlue); v->FillEllipse(BRect(40, 40, 79, 79)); },
			{{60, 60, kBlue}, {40, 40, kWhite}, {79, 79, kWhite}}, 0},
		{"FilledRoundRectKeepsItsCornersFree",
			[](BView* v) { v->SetHighColor(kGreen); v->FillRoundRect(BRect(40, 40, 79, 79), 8, 8); },
			{{60, 60, kGreen}, {40, 60, kGreen}, {40, 40, kWhite}}, 0},
		{"WidePenStrokesAThickLine",
			[](BView* v) {
				// A pen of 5 is centred on the line: at y = 80 it covers rows 80 - 2 to 80 + 2.
				// Rows 78 and 82 are therefore red, and row 85 is clear of the stroke.
				v->SetHighColor(kRed);
				v->SetPenSize(5);
				v->StrokeLine(BPoint(20, 80), BPoint(60, 80));
			},
			{{40, 78, kRed}, {40, 82, kRed}, {40, 85, kWhite}}, 0},
	};
}

class ViewDrawing : public ::testing::TestWithParam<DrawingCase> {};

} // namespace

// Runs one row of the table: the case's function becomes the Draw of a fresh view, the window is
// rendered, and the listed pixels are read back.
TEST_P(ViewDrawing, PixelsHaveTheColoursThatWereSet)
{
	const DrawingCase& c = GetParam();
	// The size is the extent, one less than the pixel count, so the content is 120 by 120 pixels.
	// The 100 by 100 view in its corner contains all the points that the table checks.
	BWindow* window = MakeWindow(119, 119);
	// MakeWindow has already shown the window, so its view tree may only be changed under the
	// lock.
	window->Lock();
	PaintView* view = new PaintView(BRect(0, 0, 99, 99), c.paint);
	// Gives the pixels that paint leaves alone the white that the table expects there.
	view->SetViewColor(kWhite);
	window->AddChild(view);
	window->Unlock();
	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	// Checked before the pixels, so that a missing Draw call is reported as such and not just as
	// wrong colours.
	EXPECT_GT(view->drawCount, 0);
	for (const PixelCheck& p : c.pixels)
		EXPECT_TRUE(ColorsMatch(p.color, PixelAt(image.get(), p.x, p.y), c.tolerance))
			<< "at (" << p.x << ", " << p.y << ")";
	CloseWindow(window);
}

// The case name becomes part of the test name, so it has to be unique within the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ViewDrawing, ::testing::ValuesIn(drawing_cases()),
	[](const ::testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.name); });

// Neither view overrides Draw, so all the colours checked here come from the view colours and the
// window's background.
TEST(ViewDrawingState, ViewColourFillsTheViewAndChildrenSitAtTheirFrames)
{
	BWindow* window = MakeWindow(99, 99);
	window->Lock();
	// Covers pixels 10 to 59 in both directions. That makes (10, 10) and (59, 59) its corners and
	// (60, 60) the first point beyond it.
	BView* outer = new BView(BRect(10, 10, 59, 59), "outer", B_FOLLOW_NONE, 0);
	outer->SetViewColor(0, 0, 200);
	BView* inner = new BView(BRect(5, 5, 14, 14), "inner", B_FOLLOW_NONE, 0);
	inner->SetViewColor(200, 0, 0);
	outer->AddChild(inner);
	window->AddChild(outer);
	window->Unlock();
	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(ColorsMatch(make_color(0, 0, 200), PixelAt(image.get(), 10, 10)));
	EXPECT_TRUE(ColorsMatch(make_color(0, 0, 200), PixelAt(image.get(), 59, 59)));
	// No view covers this point, so the window's own panel colour shows.
	EXPECT_TRUE(ColorsMatch(ui_color(B_PANEL_BACKGROUND_COLOR), PixelAt(image.get(), 60, 60)));
	// inner's frame is in outer's coordinates: (15, 15) to (24, 24) in the window.
	EXPECT_TRUE(ColorsMatch(make_color(200, 0, 0), PixelAt(image.get(), 15, 15)));
	EXPECT_TRUE(ColorsMatch(make_color(200, 0, 0), PixelAt(image.get(), 24, 24)));
	// One pixel past inner's last corner, where outer's colour has to show again.
	EXPECT_TRUE(ColorsMatch(make_color(0, 0, 200), PixelAt(image.get(), 25, 25)));
	CloseWindow(window);
}

// Checks the painting order with a child that crosses the parent's line: the parent's hook has to
// run after the child has been filled.
TEST(ViewDrawingState, DrawAfterChildrenPaintsOverTheChildren)
{
	class Marker : public BView {
	public:
		// B_DRAW_ON_CHILDREN is what asks for DrawAfterChildren; without the flag the hook is not
		// called.
		Marker() : BView(BRect(0, 0, 59, 59), "list", B_FOLLOW_NONE, B_WILL_DRAW | B_DRAW_ON_CHILDREN) {}
		void DrawAfterChildren(BRect) override
		{
			SetHighColor(kRed);
			StrokeLine(BPoint(0, 30), BPoint(59, 30));
		}
	};
	BWindow* window = MakeWindow(99, 99);
	window->Lock();
	Marker* list = new Marker();
	// Fills rows 20 to 39, so the line on row 30 runs through it. Blue at (10, 25) proves that the
	// row was painted, and red at (10, 30) that the line came later.
	BView* row = new BView(BRect(0, 20, 59, 39), "row", B_FOLLOW_NONE, 0);
	row->SetViewColor(kBlue);
	list->AddChild(row);
	window->AddChild(list);
	window->Unlock();
	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(ColorsMatch(kBlue, PixelAt(image.get(), 10, 25)));
	EXPECT_TRUE(ColorsMatch(kRed, PixelAt(image.get(), 10, 30)));
	CloseWindow(window);
}

// A palette bitmap with red on the left and transparent pixels on the right is drawn over blue; in
// B_OP_OVER the right half has to let the blue through.
TEST(ViewDrawingState, BitmapOverModeLeavesTransparentPixels)
{
	BBitmap bitmap(BRect(0, 0, 3, 3), B_CMAP8);
	ASSERT_EQ(bitmap.InitCheck(), B_OK);
	// The pixels of a B_CMAP8 bitmap are palette indices, so the colour has to be looked up before
	// it can be stored.
	uint8 red = index_for_color(kRed);
	uint8* bits = static_cast<uint8*>(bitmap.Bits());
	// Columns 0 and 1 become red, 2 and 3 transparent. Rows are stepped by BytesPerRow and not by
	// the width, because a row may be padded.
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
			bits[y * bitmap.BytesPerRow() + x] = x < 2 ? red : B_TRANSPARENT_MAGIC_CMAP8;
	BWindow* window = MakeWindow(49, 49);
	window->Lock();
	// The bitmap is captured by reference. It stays alive for every Draw because it is a local of
	// this test and the window is closed before the function returns.
	PaintView* view = new PaintView(BRect(0, 0, 29, 29), [&bitmap](BView* v) {
		v->SetHighColor(kBlue);
		v->FillRect(v->Bounds());
		v->SetDrawingMode(B_OP_OVER);
		// The offset of one shifts the bitmap's pixels: its (0, 0) and (1, 3) land on (1, 1) and
		// (2, 4) and are red, while its transparent (2, 0) and (3, 3) land on (3, 1) and (4, 4),
		// where the blue fill stays.
		v->DrawBitmap(&bitmap, BPoint(1, 1));
		// The drawing mode belongs to the view's state and would otherwise still be set at the
		// next Draw.
		v->SetDrawingMode(B_OP_COPY);
	});
	window->AddChild(view);
	window->Unlock();
	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(ColorsMatch(kRed, PixelAt(image.get(), 1, 1)));
	EXPECT_TRUE(ColorsMatch(kRed, PixelAt(image.get(), 2, 4)));
	EXPECT_TRUE(ColorsMatch(kBlue, PixelAt(image.get(), 3, 1)));
	EXPECT_TRUE(ColorsMatch(kBlue, PixelAt(image.get(), 4, 4)));
	CloseWindow(window);
}

TEST(ViewDrawingState, StringsDrawInTheHighColourAndAdvanceThePen)
{
	BWindow* window = MakeWindow(149, 49);
	// penAfter and width are filled in by the lambda while the window draws, so they hold results
	// only after Render.
	BPoint penAfter;
	float width = 0;
	window->Lock();
	PaintView* view = new PaintView(BRect(0, 0, 149, 49), [&](BView* v) {
		v->SetHighColor(kRed);
		// Works on a copy, so the shared bold font keeps its size for the other tests.
		BFont font(be_bold_font);
		font.SetSize(20);
		v->SetFont(&font);
		width = v->StringWidth("MMMM");
		v->DrawString("MMMM", BPoint(5, 30));
		// The string starts at x = 5 on the baseline y = 30, so the pen should end at 5 + width
		// with the same y.
		penAfter = v->PenLocation();
	});
	view->SetViewColor(kWhite);
	window->AddChild(view);
	window->Unlock();
	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	EXPECT_GT(width, 40.0f);
	EXPECT_FLOAT_EQ(penAfter.x, 5 + width);
	EXPECT_FLOAT_EQ(penAfter.y, 30);
	// Counts the clearly red pixels in the box of the text. The limits leave out the pale pixels
	// of smoothed edges, and the test asks for a minimum instead of an exact shape, which would
	// depend on the font.
	int redish = 0;
	for (int x = 5; x < 5 + int(width); x++)
		for (int y = 12; y <= 30; y++) {
			rgb_color c = PixelAt(image.get(), x, y);
			if (c.red > 200 && c.green < 80 && c.blue < 80)
				redish++;
		}
	EXPECT_GT(redish, 40);
	// Nothing is drawn below the baseline by capitals, nor above the ascent.
	for (int x = 0; x < 150; x++)
		EXPECT_TRUE(ColorsMatch(kWhite, PixelAt(image.get(), x, 40)));
	CloseWindow(window);
}

TEST(ViewDrawingState, DrawingOutsideDrawSchedulesARepaint)
{
	BWindow* window = MakeWindow(49, 49);
	window->Lock();
	// The empty function keeps the drawing inside Draw out of the picture; just the number of
	// calls counts.
	PaintView* view = new PaintView(BRect(0, 0, 29, 29), [](BView*) {});
	window->AddChild(view);
	window->Unlock();
	Render(window);
	// Read after a first Render, so that the draws caused by showing the view are already in the
	// count.
	int before = view->drawCount;
	window->Lock();
	view->FillRect(BRect(0, 0, 3, 3));
	window->Unlock();
	Render(window);
	EXPECT_GT(view->drawCount, before);
	CloseWindow(window);
}

// The red square is drawn from outside Draw and the blue one inside it. They overlap from 5 to 9,
// which shows which of them ends up on top.
TEST(ViewDrawingState, DrawingOutsideDrawShowsUntilTheViewIsInvalidated)
{
	BWindow* window = MakeWindow(49, 49);
	window->Lock();
	PaintView* view = new PaintView(BRect(0, 0, 29, 29), [](BView* v) {
		// Needed at each Draw, because the test sets the same view's high colour to red from
		// outside.
		v->SetHighColor(kBlue);
		v->FillRect(BRect(0, 0, 9, 9));
	});
	view->SetViewColor(kWhite);
	window->AddChild(view);
	view->SetHighColor(kRed);
	view->FillRect(BRect(5, 5, 14, 14));
	window->Unlock();
	std::unique_ptr<BBitmap> image = Render(window);
	ASSERT_NE(image, nullptr);
	// (2, 2) lies in the blue square alone, (12, 12) in the red one alone and (7, 7) in both, so
	// red at (7, 7) means the outside drawing lies over what Draw painted.
	EXPECT_TRUE(ColorsMatch(kBlue, PixelAt(image.get(), 2, 2)));
	EXPECT_TRUE(ColorsMatch(kRed, PixelAt(image.get(), 7, 7)));
	EXPECT_TRUE(ColorsMatch(kRed, PixelAt(image.get(), 12, 12)));
	window->Lock();
	// The next Render rebuilds the view from its colour and Draw alone: (7, 7) goes back to blue
	// and (12, 12) to the white background.
	view->Invalidate();
	window->Unlock();
	image = Render(window);
	EXPECT_TRUE(ColorsMatch(kBlue, PixelAt(image.get(), 7, 7)));
	EXPECT_TRUE(ColorsMatch(kWhite, PixelAt(image.get(), 12, 12)));
	CloseWindow(window);
}

TEST(Colours, TintsMoveTowardsWhiteAndBlack)
{
	// The unusual alpha of 77 shows that tinting changes the colour channels and carries alpha
	// over unchanged.
	rgb_color base = make_color(200, 100, 50, 77);
	EXPECT_EQ(tint_color(base, B_NO_TINT), base);
	EXPECT_EQ(tint_color(base, B_LIGHTEN_MAX_TINT), make_color(255, 255, 255, 77));
	EXPECT_EQ(tint_color(base, B_DARKEN_MAX_TINT), make_color(0, 0, 0, 77));
	rgb_color darker = tint_color(base, B_DARKEN_1_TINT);
	rgb_color darkest = tint_color(base, B_DARKEN_4_TINT);
	// Darkening is followed on red, the largest channel with the most room to fall; lightening
	// below uses blue, the smallest, with the most room to rise.
	EXPECT_LT(darker.red, base.red);
	EXPECT_LT(darkest.red, darker.red);
	rgb_color lighter = tint_color(base, B_LIGHTEN_1_TINT);
	rgb_color lightest = tint_color(base, B_LIGHTEN_2_TINT);
	EXPECT_GT(lighter.blue, base.blue);
	EXPECT_GT(lightest.blue, lighter.blue);
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), make_color(216, 216, 216));
}

TEST(Colours, PaletteRoundTripsItsOwnColoursAndKeepsTransparency)
{
	const color_map* map = system_colors();
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map->color_list[B_TRANSPARENT_MAGIC_CMAP8].alpha, 0);
	// Compares the colours and not the indices, so a palette holding the same colour twice would
	// still pass.
	for (int i = 0; i < 248; i++)
		EXPECT_EQ(map->color_list[index_for_color(map->color_list[i])], map->color_list[i]) << i;
	// An alpha of 0 decides the result, whatever the other three channels say.
	EXPECT_EQ(index_for_color(make_color(1, 2, 3, 0)), B_TRANSPARENT_MAGIC_CMAP8);
}

TEST(Fonts, SizeFaceAndMeasuring)
{
	BFont font(be_plain_font);
	font.SetSize(12);
	float small = font.StringWidth("Agendo");
	font.SetSize(24);
	float large = font.StringWidth("Agendo");
	EXPECT_GT(small, 10);
	// Twice the size should give about twice the width, but glyph widths need not scale exactly.
	// With small = 40, anything from 72 to 88 passes.
	EXPECT_NEAR(large, 2 * small, small * 0.2);
	// The second argument limits the bytes that are measured: the first 3 of "Agendo" are "Age".
	EXPECT_FLOAT_EQ(font.StringWidth("Agendo", 3), font.StringWidth("Age"));
	EXPECT_EQ(font.StringWidth(nullptr), 0);
	font_height height;
	font.GetHeight(&height);
	EXPECT_GT(height.ascent, height.descent);
	EXPECT_GT(height.descent, 0);
	// The face is a set of bits, so two styles can be set together and have to be read back
	// together.
	font.SetFace(B_BOLD_FACE | B_OUTLINED_FACE);
	EXPECT_EQ(font.Face(), B_BOLD_FACE | B_OUTLINED_FACE);
	font.SetFace(B_REGULAR_FACE);
	EXPECT_EQ(font.Face(), B_REGULAR_FACE);
	font.SetRotation(61);
	EXPECT_FLOAT_EQ(font.Rotation(), 61);
	// Equal widths are accepted, since a bold face need not be wider than the plain one.
	EXPECT_GE(be_bold_font->StringWidth("Agendo"), be_plain_font->StringWidth("Agendo"));
	EXPECT_TRUE(be_fixed_font->IsFixed());
}

TEST(Bitmaps, SpacesRowsAndImport)
{
	// The bitmaps are 15 pixels wide: 15 one-byte pixels are padded to 16 bytes, while 15 * 4 = 60
	// is already a multiple of four.
	struct Case { color_space space; int32 bytesPerRow; };
	// Rows are padded to four bytes.
	for (Case c : {Case{B_CMAP8, 16}, Case{B_RGBA32, 60}, Case{B_RGB32, 60}}) {
		BBitmap bitmap(BRect(0, 0, 14, 14), c.space);
		ASSERT_EQ(bitmap.InitCheck(), B_OK);
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
		// BRect(0, 0, 14, 14) has 15 rows, which makes 240 bytes for the palette bitmap and 900
		// for the 32-bit ones.
		EXPECT_EQ(bitmap.BitsLength(), c.bytesPerRow * 15);
		EXPECT_EQ(bitmap.ColorSpace(), c.space);
		EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, 14, 14));
	}
	// The icon of 16 by 15 pixels copied in as 240 bytes.
	BBitmap icon(BRect(0, 0, 15, 14), B_CMAP8);
	uint8 data[240];
	// Even bytes hold index 40 and odd ones the transparent index. A row is 16 bytes long with no
	// padding, so the pattern forms columns.
	for (int i = 0; i < 240; i++)
		data[i] = uint8(i % 2 ? B_TRANSPARENT_MAGIC_CMAP8 : 40);
	icon.SetBits(data, 240, 0, B_CMAP8);
	EXPECT_EQ(icon.BitsLength(), 240);
	EXPECT_EQ(icon.ColorAt(0, 0), system_colors()->color_list[40]);
	EXPECT_EQ(icon.ColorAt(1, 0).alpha, 0);
	// RGBA pixels imported into a palette bitmap take their nearest index.
	BBitmap converted(BRect(0, 0, 1, 0), B_CMAP8);
	uint8 rgba[8] = {0, 0, 255, 255, 255, 0, 0, 255};  // red, blue (B G R A)
	// One row of two pixels at four bytes each gives both the length and the row length of 8.
	EXPECT_EQ(converted.ImportBits(rgba, 8, 8, 0, B_RGBA32), B_OK);
	EXPECT_EQ(converted.ColorAt(0, 0), kRed);
	EXPECT_EQ(converted.ColorAt(1, 0), kBlue);
	// Data that does not fit is cut, never written past the bitmap.
	BBitmap small(BRect(0, 0, 3, 3), B_CMAP8);
	// The bitmap holds 4 * 4 = 16 bytes, so 1000 bytes overrun it from offset 0, and from offset
	// 12 just 4 of them fit. An offset of 5000 starts beyond the end. These SetBits calls have no
	// result to check; the test has to get through them.
	std::vector<uint8> lots(1000, 7);
	small.SetBits(lots.data(), int32(lots.size()), 0, B_CMAP8);
	small.SetBits(lots.data(), int32(lots.size()), 12, B_CMAP8);
	small.SetBits(lots.data(), 4, 5000, B_CMAP8);
	small.SetBits(lots.data(), int32(lots.size()), 0, B_RGBA32);
	small.SetBits(nullptr, 10, 0, B_CMAP8);
	// A row length of 3 is less than one 32-bit pixel, and the 2 bytes in the next call are half
	// of one. Both are expected to return B_OK, unlike null data or B_NO_COLOR_SPACE.
	EXPECT_EQ(small.ImportBits(lots.data(), int32(lots.size()), 3, 0, B_RGB32), B_OK);
	EXPECT_EQ(small.ImportBits(lots.data(), 2, B_ANY_BYTES_PER_ROW, 0, B_RGBA32), B_OK);
	EXPECT_EQ(small.ImportBits(nullptr, 10, 4, 0, B_CMAP8), B_BAD_VALUE);
	EXPECT_EQ(small.ImportBits(lots.data(), 10, 4, 0, B_NO_COLOR_SPACE), B_BAD_VALUE);
	EXPECT_EQ(small.ImportBits(&icon), B_BAD_VALUE);  // another size
	BBitmap copy(&icon);
	EXPECT_EQ(copy.BitsLength(), icon.BitsLength());
	EXPECT_EQ(memcmp(copy.Bits(), icon.Bits(), size_t(icon.BitsLength())), 0);
	// Columns run from 0 to 3, so -1 and 4 are the nearest points outside, and both read as
	// transparent.
	EXPECT_EQ(small.ColorAt(-1, 0).alpha, 0);
	EXPECT_EQ(small.ColorAt(4, 0).alpha, 0);
	// Bad bounds give an error, never a crash.
	BBitmap bad(BRect(0, 0, -5, 3), B_RGBA32);
	EXPECT_NE(bad.InitCheck(), B_OK);
	EXPECT_EQ(bad.Bits(), nullptr);
}
