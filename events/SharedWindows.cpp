/*
 * Builds the two small windows the programs show: the list of coming alarms and the about box.
 * ShowNextWindow sorts the caller's list in place, counts the entries to show, sizes the window
 * from that count and lets each EvCLink add its own row view. ShowAboutWindow lays out fixed text
 * and a button. Both build all their views before Show, because from then on the window runs in
 * its own thread; a caller that keeps the returned pointer must lock the window before using it.
 */
#include "SharedWindows.h"

#include <algorithm>
#include <vector>

#include "BButton.h"
#include "BList.h"
#include "BMessage.h"
#include "BString.h"
#include "BStringView.h"
#include "BTextView.h"
#include "BView.h"
#include "BWindow.h"
#include "EvCLink.h"
#include "LabelTable.h"

BRect next24rect(80, 180, 380, 340);

namespace {

const char* kVersionText = "(m4) 0.938";
const char* kBuildDate = "Dec 30 2007";
const char* kCredits = " everyone who tried it out, translated its labels and sent ideas.";

int64 SecondsFromNow(const EvCLink* link, uint32 nowSec)
{
	// Widened to signed 64 bits first, since a uint32 difference could not go below zero. At 23:00
	// (82800) an alarm at 01:00 (3600) gives -79200, and adding a day makes 7200, two hours ahead.
	// An alarm at this very second gives 0 and sorts first.
	int64 d = int64(link->fAlarmSec) - int64(nowSec);
	if (d < 0)
		d += 86400;
	return d;
}

// A view that takes its colours once it is in a window.
void SetColours(BView* view, rgb_color colour)
{
	view->SetViewColor(colour);
	view->SetLowColor(colour);
}

} // namespace

void SortByAlarmFromNow(BList* list, uint32 nowSec)
{
	if (list == nullptr)
		return;
	std::vector<void*> items;
	for (int32 i = 0; i < list->CountItems(); i++)
		items.push_back(list->ItemAt(i));
	std::stable_sort(items.begin(), items.end(), [nowSec](void* a, void* b) {
		return SecondsFromNow(static_cast<EvCLink*>(a), nowSec)
			< SecondsFromNow(static_cast<EvCLink*>(b), nowSec);
	});
	// Only the pointers are taken out and put back in their new order; the entries themselves are
	// neither copied nor deleted.
	list->MakeEmpty();
	for (void* item : items)
		list->AddItem(item);
}

BWindow* ShowNextWindow(BList* list, uint32 nowSec)
{
	if (list == nullptr)
		return nullptr;

	// Made resizable, so that it takes its height; fixed once it has it.
	BWindow* window = new BWindow(next24rect, NEXT_WINDOW_NAME, B_TITLED_WINDOW,
		B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE);
	window->SetType(B_BORDERED_WINDOW);
	// SetType chooses both look and feel, so the look has to be set after it or it would be
	// overwritten.
	window->SetLook(B_MODAL_WINDOW_LOOK);

	SortByAlarmFromNow(list, nowSec);
	int32 rows = 0;
	// This test must match the one in the row loop below, or the height would not fit the rows.
	for (int32 i = 0; i < list->CountItems(); i++)
		if (static_cast<EvCLink*>(list->ItemAt(i))->fDays >= 0)
			rows++;
	// 28.5 is the step AddAsChildView uses for big rows, and 40 leaves room for the button. Three
	// rows give 125.5: the last row ends at 82.5 and the button starts at 95.5.
	const float height = rows * 28.5f + 40;

	// The list view gets its final height before the rows go in, so that
	// the rows keep the places they are given.
	BRect bounds = window->Bounds();
	bounds.bottom = bounds.top + height;
	BView* view = new BView(bounds, "view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_DRAW_ON_CHILDREN);
	BFont font(be_plain_font);
	font.SetSize(8);
	view->SetFont(&font);
	view->SetViewColor(232, 232, 232);

	int32 row = 0;
	for (int32 i = 0; i < list->CountItems(); i++) {
		EvCLink* link = static_cast<EvCLink*>(list->ItemAt(i));
		if (link->fDays < 0)
			continue;
		link->fInView = 1;
		// Set before the row is made, because AddAsChildView picks the frame from fKind.
		link->fKind = link->fAlarmSec >= nowSec ? EV_KIND_AHEAD : EV_KIND_PASSED;
		// The row number grows only for entries that are shown, so skipped ones leave no gap.
		link->AddAsChildView(view, row++, 7, true);
	}

	BString label;
	if (rows > 0)
		label = " OK ";
	else
		label << " 0 " << getLabel(109);
	// The message has no target of its own, so it goes to the button's window and asks it to
	// close.
	BButton* button = new BButton(BRect(0, 0, 10, 10), "exit", label.String(),
		new BMessage(B_QUIT_REQUESTED), B_FOLLOW_TOP, B_WILL_DRAW);
	// The button draws its label in its high colour: that stays the default,
	// or the label would vanish in the button's face.
	SetColours(button, rgb_color{232, 232, 216, 255});
	button->ResizeToPreferred();
	// Needs the width ResizeToPreferred has just set, as the button is placed 20 from the right
	// edge whatever its label.
	button->MoveTo(view->Bounds().right - 20 - button->Bounds().Width(), height - 30);

	// Resized before the view is added: the view already has its final height and follows all
	// sides, so a later resize would stretch it and its rows.
	window->ResizeTo(window->Bounds().Width(), height);
	window->SetFlags(B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	window->AddChild(view);
	// Added after the list so that it stays in front of it.
	window->AddChild(button);
	window->Show();
	return window;
}

BWindow* ShowAboutWindow(int which)
{
	BWindow* window = new BWindow(BRect(200, 200, 580, 340), ABOUT_WINDOW_NAME, B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE);
	window->SetType(B_BORDERED_WINDOW);
	window->SetLook(B_MODAL_WINDOW_LOOK);
	const BRect bounds = window->Bounds();

	BString heading(which == 0 ? "Agendo" : "Vigilbar");
	heading << " " << kVersionText;
	BStringView* bord = new BStringView(BRect(bounds.left, bounds.top, bounds.right, 45), "bord",
		heading.String(), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW);
	bord->SetAlignment(B_ALIGN_CENTER);
	BFont headingFont(be_plain_font);
	headingFont.SetFace(B_BOLD_FACE | B_ITALIC_FACE);
	headingFont.SetSize(28);
	bord->SetFont(&headingFont);
	bord->SetHighColor(80, 0, 0, 50);
	SetColours(bord, tint_color(rgb_color{216, 216, 216, 255}, B_DARKEN_1_TINT));
	window->AddChild(bord);

	BView* view = new BView(BRect(bounds.left, 46, bounds.right, bounds.bottom), "view",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	SetColours(view, rgb_color{216, 216, 216, 255});
	// The view's own coordinates, starting at 0, 0: 380 wide and 94 high, as the heading takes the
	// window's first 46. The build text then spans 5 to 49, the thanks 54 to 94 and the button 64
	// to 85.
	const BRect inner = view->Bounds();

	BFont plain(be_plain_font);
	plain.SetSize(10);
	const rgb_color black = {0, 0, 0, 255};

	BRect txFrame(inner.left + 10, inner.top + 5, inner.right - 10, inner.bottom - 45);
	// The text rectangle counts from the text view's own corner, hence the move to 0, 0 before the
	// inset: a frame of 10, 5, 370, 49 gives 2, 2, 358, 42.
	BTextView* tx = new BTextView(txFrame, "tx", txFrame.OffsetToCopy(0, 0).InsetByCopy(2, 2),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	tx->SetFontAndColor(&plain, B_FONT_ALL, &black);
	BString build("\t Build: ");
	build << kBuildDate << "\n";
	tx->SetText(build.String());
	tx->MakeEditable(false);
	tx->MakeSelectable(false);
	SetColours(tx, rgb_color{216, 216, 216, 255});
	view->AddChild(tx);

	BRect txlFrame(inner.left + 40, inner.bottom - 40, inner.right - 90, inner.bottom);
	BTextView* txl = new BTextView(txlFrame, "txl", txlFrame.OffsetToCopy(0, 0).InsetByCopy(2, 2),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
	txl->SetFontAndColor(&plain, B_FONT_ALL, &black);
	BString thanks(getLabel(107));
	thanks << ":" << kCredits;
	txl->SetText(thanks.String());
	txl->MakeEditable(false);
	txl->MakeSelectable(false);
	SetColours(txl, rgb_color{216, 216, 216, 255});
	view->AddChild(txl);

	BButton* exit = new BButton(BRect(inner.right - 80, inner.bottom - 30, inner.right - 20,
		inner.bottom - 9), "exit", " OK ", new BMessage(B_QUIT_REQUESTED),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
	view->AddChild(exit);
	window->AddChild(view);
	// The button must already be in the window, so this follows AddChild; Enter then presses it.
	window->SetDefaultButton(exit);
	window->Show();
	return window;
}
