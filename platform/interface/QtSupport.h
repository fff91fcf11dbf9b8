// Private to the interface kit: conversions between the layer's types and
// Qt's, and the Qt application object the widgets need.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <QString>

#include "BFont.h"
#include "BPoint.h"
#include "BRect.h"
#include "rgb_color.h"

class BBitmap;

namespace qt_support {

// Makes sure a QApplication exists (BApplication normally makes it first).
void ensure_application();

inline QColor to_qcolor(rgb_color c) { return QColor(c.red, c.green, c.blue, c.alpha); }
inline rgb_color from_qcolor(const QColor& c)
{
	return make_color(uint8(c.red()), uint8(c.green()), uint8(c.blue()), uint8(c.alpha()));
}
inline QPointF to_qpoint(BPoint p) { return QPointF(p.x, p.y); }
inline BPoint from_qpoint(const QPointF& p) { return BPoint(float(p.x()), float(p.y())); }

// The pixels a BRect covers: right and bottom are inside the rectangle.
inline QRect to_pixel_rect(const BRect& r)
{
	int l = int(std::floor(r.left + 0.5f)), t = int(std::floor(r.top + 0.5f));
	int rr = int(std::floor(r.right + 0.5f)), b = int(std::floor(r.bottom + 0.5f));
	return QRect(l, t, rr - l + 1, b - t + 1);
}
inline BRect from_pixel_rect(const QRect& r)
{
	return BRect(float(r.left()), float(r.top()), float(r.left() + r.width() - 1),
		float(r.top() + r.height() - 1));
}

QFont to_qfont(const BFont& font);
inline QString to_qstring(const char* text) { return QString::fromUtf8(text ? text : ""); }

// The bitmap as an ARGB image (palette index 255 and alpha 0 transparent).
QImage to_qimage(const BBitmap* bitmap);

} // namespace qt_support
