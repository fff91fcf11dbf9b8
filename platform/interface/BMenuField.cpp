/*
 * Draws a label and places a Qt button right of the divider that opens the menu. The field creates
 * an item that becomes the menu's superitem and listens to it, so a change of that item's label
 * reaches the button's text. The item owns the menu, which means that destroying the field
 * destroys the menu too. The button's geometry follows from the bounds and the divider and is set
 * again when either changes.
 */
#include "BMenuField.h"

#include <QMenu>
#include <QPushButton>

#include <cmath>

#include "BMenu.h"
#include "BMenuItem.h"
#include "QtSupport.h"
#include "StyleSupport.h"
#include "ViewBacking.h"

class MenuFieldButton : public QPushButton {
public:
	// Lets the button take focus from both the Tab key and a click.
	MenuFieldButton() { setFocusPolicy(Qt::StrongFocus); }
};

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
	_Init(label, menu);
}

// The unnamed bool is ignored; both constructors do the same work.
BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
	_Init(label, menu);
}

void BMenuField::_Init(const char* label, BMenu* menu)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	SetHighColor(ui_color(B_CONTROL_TEXT_COLOR));
	fLabel = label != nullptr ? label : "";
	// A label 41.3 wide gives 42 + 8 = 50. With an empty label the divider is 0 and the button
	// fills the field.
	fDivider = fLabel.empty() ? 0 : std::ceil(StringWidth(fLabel.c_str())) + 8;
	fMenu = menu;
	fMenuItem = new BMenuItem(menu);
	fMenuItem->_SetLabelListener(this);
	fButton = new MenuFieldButton();
	fButton->setProperty("agendo_nofill", true);
	if (menu != nullptr)
		fButton->setMenu(menu->_Menu());
	Backing()->SetContent(fButton);
	_DrawingStateChanged();
	// An item may have been marked before the menu had a superitem to pass the label to, so it is
	// fetched now.
	if (menu != nullptr && menu->IsLabelFromMarked())
		if (BMenuItem* marked = menu->FindMarked())
			fMenuItem->SetLabel(marked->Label());
	// Needed when no item was marked, since SetLabel then hasn't filled in the button's text.
	_SuperitemLabelChanged();
	_Layout();
}

BMenuField::~BMenuField()
{
	// Deleting the item also deletes the menu, so the button must let go of it first, and the item
	// must stop reporting to this field.
	fButton->setMenu(nullptr);
	fMenuItem->_SetLabelListener(nullptr);
	delete fMenuItem;
}

void BMenuField::_DrawingStateChanged()
{
	// Guards against a call that comes before _Init has made the button.
	if (fButton == nullptr)
		return;
	BFont font;
	GetFont(&font);
	fButton->setFont(qt_support::to_qfont(font));
}

void BMenuField::AttachedToWindow()
{
	// Taking over the parent's colour lets the label's background match its surroundings.
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(ViewColor());
	}
	_Layout();
}

void BMenuField::_Layout()
{
	BRect bounds = Bounds();
	int x = int(fDivider);
	// A BRect's width is the distance between its edges, hence the + 1: bounds from 0 to 199 with
	// divider 50 give a button 200 - 50 = 150 wide. A divider beyond the right edge gives width 0.
	fButton->setGeometry(x, 0, std::max(0, int(bounds.Width()) + 1 - x), int(bounds.Height()) + 1);
}

void BMenuField::Draw(BRect)
{
	style_support::draw_divider_label(this, fLabel.c_str(), fDivider, fAlignment, fEnabled);
}

void BMenuField::FrameResized(float, float)
{
	_Layout();
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	// The label shown now is measured, not the widest item in the menu.
	float labelWidth = fMenuItem != nullptr ? StringWidth(fMenuItem->Label()) : 0;
	if (width != nullptr)
		*width = std::ceil(fDivider + labelWidth + 40);
	if (height != nullptr)
		*height = std::ceil(fh.ascent + fh.descent + fh.leading) + 9;
}

void BMenuField::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
}

void BMenuField::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

void BMenuField::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	fButton->setEnabled(enabled);
	// The menu is disabled along with the button, so its items' actions can't be used while the
	// field is off.
	if (fMenu != nullptr)
		fMenu->SetEnabled(enabled);
	Invalidate();
}

void BMenuField::SetAlignment(alignment label)
{
	fAlignment = label;
	Invalidate();
}

void BMenuField::SetDivider(float position)
{
	// Negative positions become 0 and fractions are dropped, so 50.7 becomes 50.
	fDivider = std::floor(std::max(0.0f, position));
	_Layout();
	Invalidate();
}

void BMenuField::_SuperitemLabelChanged()
{
	if (fButton == nullptr || fMenuItem == nullptr)
		return;
	QString text = QString::fromUtf8(fMenuItem->Label());
	// Qt takes a single ampersand as the mark for a keyboard mnemonic; "Cut & Paste" must be
	// passed as "Cut && Paste" to show as written.
	text.replace(QLatin1Char('&'), QLatin1String("&&"));
	fButton->setText(text);
}

const char* BMenuField::_ButtonText() const
{
	return fMenuItem != nullptr ? fMenuItem->Label() : "";
}
