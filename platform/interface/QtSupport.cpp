/*
 * Creates the Qt application when none exists, converts the layer's fonts and bitmaps to Qt's, and
 * routes Qt's messages into diagnostic(). The message handler is installed during static
 * initialisation, ahead of any call to ensure_application(). The conversions return new Qt objects
 * and leave their source untouched.
 */
#include "QtSupport.h"

#include <QApplication>
#include <QFontDatabase>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BBitmap.h"
#include "Diagnostics.h"
#include "GraphicsDefs.h"
#include "QtPlatformChoice.h"

namespace {

// Qt's own warnings (the offscreen platform's "does not support ...", say)
// are diagnostics like the layer's: quiet unless AGENDO_DEBUG is set.
void route_qt_message(QtMsgType type, const QMessageLogContext&, const QString& text)
{
	// Fatal text goes straight to stderr, since diagnostic() may be quiet, and the process ends
	// here.
	if (type == QtFatalMsg) {
		fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
		abort();
	}
	diagnostic("Qt: %s", text.toLocal8Bit().constData());
}

const bool sMessagesRouted = [] {
	qInstallMessageHandler(route_qt_message);
	return true;
}();

} // namespace

namespace qt_support {

void ensure_application()
{
	if (QCoreApplication::instance() != nullptr)
		return;
	// QApplication keeps references to argc and argv, so they must live as long as it does.
	// choose() runs before the constructor because that is where Qt loads its platform plugin.
	static int argc = 1;
	static char name[] = "agendo";
	static char* argv[] = {name, nullptr};
	qt_platform::choose();
	new QApplication(argc, argv);
}

QFont to_qfont(const BFont& font)
{
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	QFont f(QString::fromUtf8(family));
	// One point of the layer is one pixel.
	f.setPixelSize(std::max(1, int(std::lround(font.Size()))));
	uint16 face = font.Face();
	QString styleName = QString::fromUtf8(style);
	bool bold = (face & (B_BOLD_FACE | B_HEAVY_FACE)) != 0
		|| styleName.contains(QLatin1String("Bold"), Qt::CaseInsensitive);
	bool italic = (face & B_ITALIC_FACE) != 0
		|| styleName.contains(QLatin1String("Oblique"), Qt::CaseInsensitive)
		|| styleName.contains(QLatin1String("Italic"), Qt::CaseInsensitive);
	// setBold() sets the weight itself, so the heavy and light faces must follow it. With both of
	// those bits set, light wins.
	f.setBold(bold);
	if (face & B_HEAVY_FACE)
		f.setWeight(QFont::Black);
	if (face & B_LIGHT_FACE)
		f.setWeight(QFont::Light);
	f.setItalic(italic);
	f.setUnderline((face & B_UNDERSCORE_FACE) != 0);
	f.setStrikeOut((face & B_STRIKEOUT_FACE) != 0);
	if (face & B_CONDENSED_FACE)
		f.setStretch(QFont::Condensed);
	if (font.Spacing() == B_FIXED_SPACING)
		f.setFixedPitch(true);
	f.setHintingPreference(QFont::PreferNoHinting);
	return f;
}

QImage to_qimage(const BBitmap* bitmap)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return QImage();
	BRect b = bitmap->Bounds();
	// Both edges are inside the bounds, so 0 to 99 makes 100 pixels.
	int w = b.IntegerWidth() + 1, h = b.IntegerHeight() + 1;
	QImage image(w, h, QImage::Format_ARGB32);
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	int32 bpr = bitmap->BytesPerRow();
	const color_map* map = system_colors();
	for (int y = 0; y < h; y++) {
		const uint8* row = bits + y * bpr;
		QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
		for (int x = 0; x < w; x++) {
			switch (bitmap->ColorSpace()) {
				case B_CMAP8: {
					uint8 index = row[x];
					rgb_color c = map->color_list[index];
					out[x] = index == B_TRANSPARENT_MAGIC_CMAP8 ? qRgba(0, 0, 0, 0)
						: qRgba(c.red, c.green, c.blue, 255);
					break;
				}
				case B_RGBA32: {
					const uint8* p = row + x * 4;
					out[x] = qRgba(p[2], p[1], p[0], p[3]);
					break;
				}
				case B_RGB32: {
					const uint8* p = row + x * 4;
					// The bytes lie blue, green, red; the fourth is left out, so a transparent
					// pixel is matched by its colour alone.
					uint32 value = uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16;
					out[x] = value == B_TRANSPARENT_MAGIC_RGBA32 ? qRgba(0, 0, 0, 0)
						: qRgba(p[2], p[1], p[0], 255);
					break;
				}
				case B_GRAY8: {
					uint8 v = row[x];
					out[x] = qRgba(v, v, v, 255);
					break;
				}
				// Other colour spaces go pixel by pixel through ColorAt().
				default: {
					rgb_color c = bitmap->ColorAt(x, y);
					out[x] = qRgba(c.red, c.green, c.blue, c.alpha);
					break;
				}
			}
		}
	}
	return image;
}

} // namespace qt_support
