/*
 * Draws buttons, check boxes and radio buttons for a view through the application's Qt style, and
 * works out the sizes they need. draw_control borrows the QPainter that the view's ViewBacking
 * holds while it paints, fills a style option from the view's font, bounds and colours, and hands
 * both to the style. The frame and label helpers use the view's own drawing calls instead, and so
 * work on its high colour and pen.
 */
#include "StyleSupport.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

#include "BView.h"
#include "QtSupport.h"
#include "ViewBacking.h"

namespace style_support {

namespace {

// Overrides colour roles in a copy of the application palette, so other controls keep theirs. A
// transparent view colour can't serve as a fill; the panel background takes its place.
QPalette palette_for(const BView* view)
{
	QPalette palette = QApplication::palette();
	QColor background = qt_support::to_qcolor(view->ViewColor());
	if (view->ViewColor() == B_TRANSPARENT_COLOR)
		background = qt_support::to_qcolor(ui_color(B_PANEL_BACKGROUND_COLOR));
	QColor text = qt_support::to_qcolor(view->HighColor());
	palette.setColor(QPalette::Window, background);
	palette.setColor(QPalette::Button, qt_support::to_qcolor(tint_color(
		ui_color(B_PANEL_BACKGROUND_COLOR), B_LIGHTEN_1_TINT)));
	palette.setColor(QPalette::WindowText, text);
	palette.setColor(QPalette::ButtonText, text);
	palette.setColor(QPalette::Text, text);
	palette.setColor(QPalette::Base, QColor(255, 255, 255));
	return palette;
}

} // namespace

void draw_control(BView* view, ControlKind kind, const char* label, bool on, bool pressed,
	bool enabled, bool focus, bool isDefault)
{
	ViewBacking* backing = view->Backing();
	if (backing == nullptr || backing->painter == nullptr)
		return;
	QPainter* p = backing->painter;
	QWidget* widget = backing->Widget();
	BFont font;
	view->GetFont(&font);
	QFont qfont = qt_support::to_qfont(font);
	// The painter serves the whole Draw call, so the font, the hints and whatever the style sets
	// must be undone before returning.
	p->save();
	p->setFont(qfont);
	p->setRenderHint(QPainter::Antialiasing, true);
	p->setRenderHint(QPainter::TextAntialiasing, true);

	QStyleOptionButton option;
	option.initFrom(widget);
	// initFrom takes metrics, rect, palette and state from the widget, so the view's own values
	// have to be set after it.
	option.fontMetrics = QFontMetrics(qfont);
	BRect b = view->Bounds();
	// A BRect from 0 to 74 covers 75 pixels but has a Width() of 74, hence the + 1.
	option.rect = QRect(int(b.left), int(b.top), int(b.Width()) + 1, int(b.Height()) + 1);
	option.palette = palette_for(view);
	option.text = qt_support::to_qstring(label);
	option.state = QStyle::State_None;
	if (enabled)
		option.state |= QStyle::State_Enabled;
	if (focus)
		option.state |= QStyle::State_HasFocus;
	if (pressed)
		option.state |= QStyle::State_Sunken;
	else
		option.state |= QStyle::State_Raised;
	QStyle* style = QApplication::style();
	switch (kind) {
		case kPushButton:
			if (isDefault)
				option.features |= QStyleOptionButton::DefaultButton;
			if (on)
				option.state |= QStyle::State_On;
			style->drawControl(QStyle::CE_PushButton, &option, p, widget);
			break;
		case kCheckBox:
			option.state |= on ? QStyle::State_On : QStyle::State_Off;
			style->drawControl(QStyle::CE_CheckBox, &option, p, widget);
			break;
		case kRadioButton:
			option.state |= on ? QStyle::State_On : QStyle::State_Off;
			style->drawControl(QStyle::CE_RadioButton, &option, p, widget);
			break;
	}
	p->restore();
}

void preferred_size(const BView* view, ControlKind kind, const char* label, float* width,
	float* height)
{
	BFont font;
	view->GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	float textWidth = font.StringWidth(label != nullptr ? label : "");
	float textHeight = std::ceil(fh.ascent + fh.descent);
	float w = 0, h = 0;
	QStyle* style = QApplication::style();
	switch (kind) {
		case kPushButton:
			// A label 40 wide gives 64, so the minimum of 75 applies and 74 is returned; one 60
			// wide gives 84, returned as 83.
			w = std::max(75.0f, textWidth + 24);
			h = textHeight + 12;
			break;
		case kCheckBox:
			w = textWidth + float(style->pixelMetric(QStyle::PM_IndicatorWidth)) + 10;
			h = std::max(textHeight, float(style->pixelMetric(QStyle::PM_IndicatorHeight))) + 4;
			break;
		case kRadioButton:
			w = textWidth + float(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)) + 10;
			h = std::max(textHeight, float(style->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight))) + 4;
			break;
	}
	// Sizes are given as Width()/Height(): one less than the pixels.
	if (width != nullptr)
		*width = std::ceil(w) - 1;
	if (height != nullptr)
		*height = std::ceil(h) - 1;
}

void draw_sunken_frame(BView* view, BRect rect, float shadow, float light, float inner)
{
	view->SetHighColor(tint_color(view->ViewColor(), shadow));
	view->StrokeLine(rect.LeftBottom(), rect.LeftTop());
	view->StrokeLine(rect.RightTop());
	view->SetHighColor(tint_color(view->ViewColor(), light));
	// Starts one below the corner so that the shadow line keeps the top right pixel; the next line
	// spares the bottom left one in the same way.
	view->StrokeLine(rect.RightTop() + BPoint(0, 1), rect.RightBottom());
	view->StrokeLine(rect.LeftBottom() + BPoint(1, 0));
	view->SetHighColor(tint_color(view->ViewColor(), inner));
	view->StrokeRect(rect.InsetByCopy(1, 1));
}

void draw_divider_label(BView* view, const char* label, float divider, alignment align,
	bool enabled)
{
	if (label == nullptr || label[0] == '\0')
		return;
	font_height fh;
	view->GetFontHeight(&fh);
	BRect bounds = view->Bounds();
	float width = view->StringWidth(label);
	float x = 0;
	// With divider 100 and a label 60 wide, right alignment gives x = 36, leaving a gap of 4, and
	// centring gives 20.
	if (align == B_ALIGN_RIGHT)
		x = divider - width - 4;
	else if (align == B_ALIGN_CENTER)
		x = std::floor((divider - width) / 2);
	// The baseline that centres ascent plus descent: 20 pixel rows, ascent 10 and descent 3 give
	// 13.5, floored to 13.
	float y = std::floor((bounds.Height() + 1 + fh.ascent - fh.descent) / 2);
	// Keeps the lighter colour of a disabled label from leaking into later drawing.
	view->PushState();
	if (!enabled)
		view->SetHighColor(tint_color(view->HighColor(), B_LIGHTEN_1_TINT));
	view->DrawString(label, BPoint(x, y));
	view->PopState();
}

} // namespace style_support
