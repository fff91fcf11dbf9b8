/*
 * Turns a tree of views into a tree of Qt widgets, and view drawing calls into QPainter calls.
 * Each view has a State with its drawing settings and a ViewBacking that supplies the widget and
 * the painter. Adding a view to a parent that is in a window runs the attach hooks down the new
 * subtree, and removing it runs the detach hooks before the window pointers are cleared. Moves and
 * resizes go through _SetFrame, which updates the widget, then the children, then calls the frame
 * hooks. Drawing calls open a DrawScope on the State and give up if it has no painter.
 */
#include "BView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "BBitmap.h"
#include "BMessage.h"
#include "BWindow.h"
#include "QtSupport.h"
#include "ViewBacking.h"

using qt_support::to_qcolor;
using qt_support::to_qpoint;

// Drawing settings of one view. The font default dereferences be_plain_font, and the constructors
// create the State before _Init runs, so that pointer must be valid before the first view is
// built.
struct BView::State {
	// What PushState() keeps. The view color and the line array are not part of it, so they carry
	// on unchanged through PopState().
	struct Snapshot {
		rgb_color high, low;
		float penSize;
		drawing_mode mode;
		BFont font;
		BPoint pen;
		cap_mode cap;
		join_mode join;
		float miter;
		BPoint origin;
	};
	rgb_color high = make_color(0, 0, 0);
	rgb_color low = make_color(255, 255, 255);
	rgb_color view = make_color(255, 255, 255);
	float penSize = 1.0f;
	drawing_mode mode = B_OP_COPY;
	BFont font = *be_plain_font;
	BPoint pen;
	cap_mode cap = B_BUTT_CAP;
	join_mode join = B_MITER_JOIN;
	float miter = B_DEFAULT_MITER_LIMIT;
	BPoint origin;
	std::vector<Snapshot> stack;
	struct Line { BPoint start, end; rgb_color color; };
	std::vector<Line> lines;
	bool inLineArray = false;

	// The braces fill Snapshot by position, so a new field has to stand at the same place in the
	// struct and in this list, and must be copied back in Restore() too.
	Snapshot Save() const { return Snapshot{high, low, penSize, mode, font, pen, cap, join, miter, origin}; }
	void Restore(const Snapshot& s)
	{
		high = s.high; low = s.low; penSize = s.penSize; mode = s.mode; font = s.font;
		pen = s.pen; cap = s.cap; join = s.join; miter = s.miter; origin = s.origin;
	}
};

namespace {

bool is_solid_high(const pattern& p) { return p == B_SOLID_HIGH; }
bool is_solid_low(const pattern& p) { return p == B_SOLID_LOW; }

// The color's own alpha counts only in B_OP_ALPHA. Blending replaces it with 128 of 255, about
// half, and the other modes force it to opaque, so a color with alpha 0 still paints solid in
// B_OP_COPY.
QColor mode_color(rgb_color c, drawing_mode mode)
{
	switch (mode) {
		case B_OP_ALPHA:
			return to_qcolor(c);
		case B_OP_BLEND:
			c.alpha = 128;
			return to_qcolor(c);
		default:
			c.alpha = 255;
			return to_qcolor(c);
	}
}

// B_OP_COPY, B_OP_OVER and B_OP_ERASE all end up as SourceOver; what sets them apart is the colors
// DrawScope picks for them.
QPainter::CompositionMode composition_for(drawing_mode mode)
{
	switch (mode) {
		case B_OP_INVERT: return QPainter::RasterOp_NotDestination;
		case B_OP_ADD: return QPainter::CompositionMode_Plus;
		case B_OP_SUBTRACT: return QPainter::CompositionMode_Difference;
		case B_OP_MIN: return QPainter::CompositionMode_Darken;
		case B_OP_MAX: return QPainter::CompositionMode_Lighten;
		default: return QPainter::CompositionMode_SourceOver;
	}
}

// Thin lines ignore the requested cap. A flat cap in Qt stops short of the end point, while a
// square one covers it, so a one-pixel line from 0 to 9 colors all ten pixels.
Qt::PenCapStyle cap_for(cap_mode cap, float size)
{
	if (size <= 1.0f)
		return Qt::SquareCap;
	switch (cap) {
		case B_ROUND_CAP: return Qt::RoundCap;
		case B_SQUARE_CAP: return Qt::SquareCap;
		default: return Qt::FlatCap;
	}
}

Qt::PenJoinStyle join_for(join_mode join)
{
	switch (join) {
		case B_ROUND_JOIN: return Qt::RoundJoin;
		case B_BEVEL_JOIN: return Qt::BevelJoin;
		default: return Qt::MiterJoin;
	}
}

// BRect edges are inclusive: left 0 and right 9 give a Width() of 9 but cover ten pixels, hence
// the added 1.
QRectF fill_rect(const BRect& r)
{
	return QRectF(r.left, r.top, r.Width() + 1, r.Height() + 1);
}

// No added 1 here, because the pen itself covers the far edge: a one-pixel outline of width 9
// starting at 0 touches columns 0 and 9.
QRectF stroke_rect(const BRect& r)
{
	return QRectF(r.left, r.top, r.Width(), r.Height());
}

} // namespace

// Configures the painter of a view for one drawing call. Outside Draw the
// call draws on the view's scratch layer, which shows above what Draw drew
// until the view is invalidated.
class DrawScope {
public:
	DrawScope(const BView* view, BView::State& state, const pattern& p, bool fill)
		: fBacking(view->Backing()), fPainter(fBacking ? fBacking->painter : nullptr)
	{
		// Without a current painter the scratch layer is tried. fScratch records that it was
		// really opened, so the destructor closes only what was begun here.
		if (fPainter == nullptr && fBacking != nullptr) {
			fPainter = fBacking->BeginScratch();
			fScratch = fPainter != nullptr;
		}
		if (fPainter == nullptr)
			return;
		// Paired with restore() in the destructor, so the pen, transform and render hints of one
		// drawing call do not leak into the next one on the same painter.
		fPainter->save();
		fPainter->setRenderHint(QPainter::Antialiasing, false);
		fPainter->setCompositionMode(composition_for(state.mode));
		// Erasing paints the set bits of the pattern in the low color.
		rgb_color high = state.mode == B_OP_ERASE ? state.low : state.high;
		QColor highColor = mode_color(high, state.mode);
		QColor lowColor = mode_color(state.low, state.mode);
		if (state.mode == B_OP_INVERT)
			highColor = lowColor = QColor(255, 255, 255);
		QBrush brush;
		if (is_solid_high(p))
			brush = QBrush(highColor);
		else if (is_solid_low(p))
			brush = QBrush(state.mode == B_OP_OVER ? QColor(0, 0, 0, 0) : lowColor);
		else {
			// Other patterns become an 8 by 8 tile, one byte per row with the highest bit
			// leftmost: a row of 0x81 sets columns 0 and 7. In B_OP_OVER the clear bits are
			// transparent and leave what is below.
			QImage tile(8, 8, QImage::Format_ARGB32);
			for (int y = 0; y < 8; y++)
				for (int x = 0; x < 8; x++) {
					bool set = (p.data[y] & (0x80 >> x)) != 0;
					QColor c = set ? highColor
						: (state.mode == B_OP_OVER ? QColor(0, 0, 0, 0) : lowColor);
					tile.setPixelColor(x, y, c);
				}
			brush = QBrush(tile);
		}
		if (fill) {
			fPainter->setPen(Qt::NoPen);
			fPainter->setBrush(brush);
		} else {
			// The pen is at least one unit wide, so a pen size of 0 still draws a thin line. The
			// cap is chosen from the unclamped size, which falls under the same thin-line rule.
			QPen pen(brush, std::max(1.0f, state.penSize), Qt::SolidLine,
				cap_for(state.cap, state.penSize), join_for(state.join));
			pen.setMiterLimit(state.miter);
			fPainter->setPen(pen);
			fPainter->setBrush(Qt::NoBrush);
		}
		// Shifts by the origin from SetOrigin(). The scroll offset fOrigin is a different value
		// and is not applied here.
		fPainter->translate(state.origin.x, state.origin.y);
	}
	~DrawScope()
	{
		if (fPainter != nullptr)
			fPainter->restore();
		if (fScratch)
			fBacking->EndScratch();
	}
	QPainter* operator->() const { return fPainter; }
	// Must be tested before operator-> is used, which returns a null pointer when there is nothing
	// to draw on.
	explicit operator bool() const { return fPainter != nullptr; }
	QPainter* Get() const { return fPainter; }

private:
	// Has to stay declared before fPainter: members are initialized in declaration order, and the
	// initializer of fPainter reads this one.
	ViewBacking* fBacking;
	QPainter* fPainter;
	bool fScratch = false;
};

// #pragma mark - construction

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fState(std::make_unique<State>())
{
	_Init(frame, name, resizingMode, flags);
}

BView::BView(BMessage* archive) : BHandler(archive), fState(std::make_unique<State>())
{
	// Defaults for fields the archive lacks: an empty frame at the top left that follows left and
	// top. A null archive yields a plain view with these values.
	BRect frame(0, 0, 0, 0);
	int32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP, flags = 0;
	if (archive != nullptr) {
		archive->FindRect("_frame", &frame);
		archive->FindInt32("_resize_mode", &mode);
		archive->FindInt32("_flags", &flags);
	}
	// Must come before the colors are restored, as SetViewColor() invalidates through the backing
	// created here.
	_Init(frame, Name(), uint32(mode), uint32(flags));
	if (archive == nullptr)
		return;
	rgb_color c;
	if (archive->FindColor("_view_color", &c) == B_OK)
		SetViewColor(c);
	if (archive->FindColor("_high_color", &c) == B_OK)
		SetHighColor(c);
	if (archive->FindColor("_low_color", &c) == B_OK)
		SetLowColor(c);
	float size;
	if (archive->FindFloat("_font_size", &size) == B_OK)
		fState->font.SetSize(size);
	int32 face;
	if (archive->FindInt32("_font_face", &face) == B_OK)
		fState->font.SetFace(uint16(face));
	const char* family = nullptr;
	const char* style = nullptr;
	if (archive->FindString("_font_family", &family) == B_OK
		&& archive->FindString("_font_style", &style) == B_OK) {
		fState->font.SetFamilyAndStyle(family, style);
		// Applied a second time so that the archived face has the last word, whatever setting the
		// family and style does to it.
		if (archive->FindInt32("_font_face", &face) == B_OK)
			fState->font.SetFace(uint16(face));
	}
	BMessage childArchive;
	// Reads by index until the first failure. Appending in that order restores the sibling order
	// Archive() wrote. An object that is not a view is deleted, since nobody else would own it.
	for (int32 i = 0; archive->FindMessage("_views", i, &childArchive) == B_OK; i++) {
		BArchivable* object = instantiate_object(&childArchive);
		BView* child = dynamic_cast<BView*>(object);
		if (child != nullptr)
			AddChild(child);
		else
			delete object;
	}
}

void BView::_Init(BRect frame, const char*, uint32 resizingMode, uint32 flags)
{
	// Qt needs its application object before any widget exists, so this precedes the backing. The
	// frame is stored before SyncGeometry() so that the widget starts out in the right place.
	qt_support::ensure_application();
	fFrame = frame;
	fResizingMode = resizingMode;
	fFlags = flags;
	fBacking = new ViewBacking(this);
	fBacking->SyncGeometry();
}

BView::~BView()
{
	// Leaves the tree first. Hooks called on this view now reach only BView's own empty versions,
	// because the derived part is already destroyed; children are still whole and get their
	// overrides.
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	else if (fWindow != nullptr && fWindow->TopView() != this)
		fWindow->RemoveChild(this);
	// Deletes the children, which this view owns. RemoveChild() clears the child's parent first,
	// so the child's destructor does not call back into this list. The list is read afresh on each
	// pass.
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		RemoveChild(child);
		delete child;
	}
	// The backing may be inside one of its own event handlers (a view that
	// deletes itself on a click), so it goes once the event is done.
	fBacking->Detach();
	fBacking->deleteLater();
	fBacking = nullptr;
}

BArchivable* BView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BView"))
		return nullptr;
	return new BView(archive);
}

// Stores the frame, modes, flags, three colors and the font. Pen position, drawing mode and scroll
// offset are not written here. With deep set, children are added recursively, and one that fails
// to archive is left out without failing the whole.
status_t BView::Archive(BMessage* into, bool deep) const
{
	status_t status = BHandler::Archive(into, deep);
	if (status != B_OK)
		return status;
	into->AddRect("_frame", fFrame);
	into->AddInt32("_resize_mode", int32(fResizingMode));
	into->AddInt32("_flags", int32(fFlags));
	into->AddColor("_view_color", fState->view);
	into->AddColor("_high_color", fState->high);
	into->AddColor("_low_color", fState->low);
	font_family family;
	font_style style;
	fState->font.GetFamilyAndStyle(&family, &style);
	into->AddString("_font_family", family);
	into->AddString("_font_style", style);
	into->AddFloat("_font_size", fState->font.Size());
	into->AddInt32("_font_face", fState->font.Face());
	if (deep) {
		for (BView* child : fChildren) {
			BMessage childArchive;
			if (child->Archive(&childArchive, true) == B_OK)
				into->AddMessage("_views", &childArchive);
		}
	}
	return B_OK;
}

// #pragma mark - hooks

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
// The base mouse button and key hooks only record that they were reached. An override that does
// not call them leaves the flag as it was.
void BView::MouseDown(BPoint) { fDefaultInputHandled = true; }
void BView::MouseUp(BPoint) { fDefaultInputHandled = true; }
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyUp(const char*, int32) { fDefaultInputHandled = true; }
void BView::Pulse() {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}
void BView::TargetedByScrollView(BScrollView*) {}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
	fDefaultInputHandled = true;
	// Multi-byte characters are left alone, as both keys handled below are a single byte.
	if (fWindow == nullptr || bytes == nullptr || numBytes != 1)
		return;
	// Tab moves the focus to the next navigable view; Enter invokes the
	// default button. Both go to the window's default handling.
	if (bytes[0] == B_TAB || bytes[0] == B_ENTER) {
		// Works on the message being handled, so a KeyDown() called directly, with no key-down
		// message current, does nothing here.
		BMessage* current = fWindow->CurrentMessage();
		if (current != nullptr && current->what == B_KEY_DOWN)
			fWindow->DispatchMessage(current, fWindow);
	}
}

// Passes the message on to the next handler, or failing that to the parent, or to the window.
// BHandler's version runs only at the end of the chain, so an unhandled message is not answered
// once per view.
void BView::MessageReceived(BMessage* message)
{
	BHandler* next = NextHandler();
	if (next == nullptr) {
		if (fParent != nullptr)
			next = fParent;
		else if (fWindow != nullptr)
			next = fWindow;
	}
	if (next != nullptr && next != this) {
		next->MessageReceived(message);
		return;
	}
	BHandler::MessageReceived(message);
}

void BView::MakeFocus(bool focus)
{
	if (fWindow == nullptr)
		return;
	fWindow->_SetFocus(this, focus);
}

bool BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->CurrentFocus() == this;
}

void BView::SetFlags(uint32 flags)
{
	uint32 old = fFlags;
	fFlags = flags;
	// The exclusive or leaves just the bits that changed, so the overlay is updated only when one
	// of these three did. Flags such as B_PULSE_NEEDED need nothing here because they are read at
	// the time of use.
	if ((old ^ flags) & (B_DRAW_ON_CHILDREN | B_NAVIGABLE | B_NAVIGABLE_JUMP))
		fBacking->UpdateOverlay();
}

void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

void BView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fFrame.Width();
	if (height != nullptr)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float w = 0, h = 0;
	GetPreferredSize(&w, &h);
	ResizeTo(w, h);
}

// Undoes one Hide(). After two calls to Hide() the first Show() lowers the level from 2 to 1 and
// the view stays hidden. Surplus calls are harmless, as the level does not go below 0.
void BView::Show()
{
	if (fHideLevel > 0)
		fHideLevel--;
	if (fHideLevel == 0)
		fBacking->Widget()->setVisible(true);
}

void BView::Hide()
{
	// Gives up the focus before the widget disappears. Nested calls skip this because the first
	// one did it.
	if (fHideLevel == 0 && IsFocus())
		MakeFocus(false);
	fHideLevel++;
	fBacking->Widget()->setVisible(false);
}

bool BView::IsHidden() const
{
	return IsHidden(nullptr);
}

bool BView::IsHidden(const BView* looking) const
{
	// Tested before the comparison with looking, so a Hide() on looking itself counts, while one
	// on its parents does not. With null the walk goes up to the window.
	if (fHideLevel > 0)
		return true;
	if (this == looking)
		return false;
	if (fParent != nullptr)
		return fParent->IsHidden(looking);
	if (fWindow != nullptr && fWindow->TopView() == this)
		return fWindow->IsHidden();
	return false;
}

// #pragma mark - tree

void BView::AddChild(BView* child, BView* before)
{
	// Keeps each view under one parent, which the tree walks and the deletion in the destructor
	// rely on.
	if (child == nullptr || child == this || child->fParent != nullptr)
		return;
	if (child->fWindow != nullptr && child->fWindow->TopView() != child)
		return;
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(at, child);
	child->fParent = this;
	QWidget* widget = child->fBacking->Widget();
	widget->setParent(fBacking->Widget());
	if (before != nullptr && before->fBacking != nullptr)
		widget->stackUnder(before->fBacking->Widget());
	// Qt moves a widget to the corner of its new parent and hides it when the parent changes, so
	// position and visibility are both set again after setParent().
	child->fBacking->SyncGeometry();
	widget->setVisible(child->fHideLevel == 0);
	fBacking->UpdateOverlay();
	if (fWindow != nullptr) {
		// The whole new subtree gets AttachedToWindow() before AllAttached() is called on any of
		// it.
		child->_Attach(fWindow);
		child->_CallAllAttached();
		// If this view or an ancestor is still inside AttachedToWindow(), its own AllAttached()
		// pass will come later and visit the child again. The mark makes that pass skip the
		// child's subtree, so its hooks run once.
		for (BView* view = this; view != nullptr; view = view->fParent)
			if (view->fAttaching) {
				child->fAllAttachedDone = true;
				break;
			}
	}
}

// Takes the child out without deleting it; from then on the caller owns it. Returns false for null
// or for a view that is not a direct child.
bool BView::RemoveChild(BView* child)
{
	auto at = std::find(fChildren.begin(), fChildren.end(), child);
	if (child == nullptr || at == fChildren.end())
		return false;
	// Detaches while the child is still in the tree, so its hooks can still reach the parent and
	// the window.
	if (child->fWindow != nullptr) {
		child->fWindow->_ViewRemoved(child);
		child->_Detach();
	}
	// Searched again instead of reusing the first result, because the detach hooks may have
	// changed the list and made that iterator invalid.
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = nullptr;
	if (child->fBacking != nullptr && child->fBacking->Widget() != nullptr) {
		// Hidden first, since a widget without a parent is a top-level window in Qt. Clearing the
		// parent also keeps Qt from deleting it together with this view's widget.
		child->fBacking->Widget()->hide();
		child->fBacking->Widget()->setParent(nullptr);
	}
	return true;
}

bool BView::RemoveSelf()
{
	if (fParent != nullptr)
		return fParent->RemoveChild(this);
	if (fWindow != nullptr)
		return fWindow->RemoveChild(this);
	return false;
}

int32 BView::CountChildren() const
{
	return int32(fChildren.size());
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= int32(fChildren.size()))
		return nullptr;
	return fChildren[size_t(index)];
}

BView* BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& list = fParent->fChildren;
	auto at = std::find(list.begin(), list.end(), this);
	if (at == list.end() || at + 1 == list.end())
		return nullptr;
	return *(at + 1);
}

BView* BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& list = fParent->fChildren;
	auto at = std::find(list.begin(), list.end(), this);
	if (at == list.end() || at == list.begin())
		return nullptr;
	return *(at - 1);
}

// Searches depth first, starting with this view itself. With duplicate names the first match in
// child order wins, even if a later sibling has one nearer the top.
BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	if (Name() != nullptr && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		BView* found = child->FindView(name);
		if (found != nullptr)
			return found;
	}
	return nullptr;
}

void BView::_Attach(BWindow* window)
{
	// The window and the next handler are set before the hook, so AttachedToWindow() can use both.
	fWindow = window;
	window->AddHandler(this);
	SetNextHandler(fParent != nullptr ? static_cast<BHandler*>(fParent)
		: static_cast<BHandler*>(window));
	fAttaching = true;
	AttachedToWindow();
	fAttaching = false;
	// Children that AttachedToWindow added are attached already.
	for (size_t i = 0; i < fChildren.size(); i++)
		if (fChildren[i]->fWindow != window)
			fChildren[i]->_Attach(window);
}

// Children first, then the view. A mark set by AddChild() covers the whole subtree through the
// skip argument and is cleared here, so that a later attach starts fresh.
void BView::_CallAllAttached(bool skip)
{
	skip = skip || fAllAttachedDone;
	fAllAttachedDone = false;
	// Loops over hooks use an index and reread the size, because a hook may add or remove
	// children, which would break an iterator.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_CallAllAttached(skip);
	if (!skip)
		AllAttached();
}

void BView::_CallAllDetached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_CallAllDetached();
	AllDetached();
}

// Leaving the window: DetachedFromWindow parents first, then AllDetached
// children first, then the views let go of the window.
void BView::_Detach()
{
	_CallDetached();
	_CallAllDetached();
	_ForgetWindow();
}

void BView::_CallDetached()
{
	DetachedFromWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_CallDetached();
}

void BView::_ForgetWindow()
{
	// Runs after both rounds of detach hooks, which still see the window. Handlers are removed
	// from the deepest views upwards.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_ForgetWindow();
	if (fWindow != nullptr)
		fWindow->RemoveHandler(this);
	SetNextHandler(nullptr);
	fWindow = nullptr;
}

void BView::_Pulse()
{
	// The flag decides only for this view; children are visited either way, so a child can ask for
	// pulses when its parent does not.
	if (fFlags & B_PULSE_NEEDED)
		Pulse();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Pulse();
}

void BView::_WindowActivated(bool active)
{
	WindowActivated(active);
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_WindowActivated(active);
}

// #pragma mark - geometry

BRect BView::Bounds() const
{
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

// The new frame is stored before children are adjusted and hooks run, so all of them see the final
// size. Children adjust only to a change of size, and their frame hooks come before this view's.
void BView::_SetFrame(BRect frame, bool notify)
{
	BRect old = fFrame;
	fFrame = frame;
	fBacking->SyncGeometry();
	float dw = frame.Width() - old.Width(), dh = frame.Height() - old.Height();
	if (dw != 0 || dh != 0) {
		for (size_t i = 0; i < fChildren.size(); i++)
			fChildren[i]->_ParentResized(dw, dh, old.Width(), old.Height());
		if (fFlags & B_FULL_UPDATE_ON_RESIZE)
			Invalidate();
	}
	if (!notify || !(fFlags & B_FRAME_EVENTS))
		return;
	if (frame.LeftTop() != old.LeftTop())
		FrameMoved(frame.LeftTop());
	if (dw != 0 || dh != 0)
		FrameResized(frame.Width(), frame.Height());
}

// Applies the resizing mode, low four bits for horizontal and the next four for vertical. If the
// parent grows by 40, following the right edge moves the view by 40, following both edges widens
// it by 40, and centering moves it by 20. Other modes leave that axis alone.
void BView::_ParentResized(float dx, float dy, float, float)
{
	BRect f = fFrame;
	switch (fResizingMode & 0x0f) {
		case B_FOLLOW_RIGHT:
			f.OffsetBy(dx, 0);
			break;
		case B_FOLLOW_LEFT_RIGHT:
			f.right += dx;
			break;
		case B_FOLLOW_H_CENTER:
			f.OffsetBy(dx / 2, 0);
			break;
		default:
			break;
	}
	switch (fResizingMode & 0xf0) {
		case B_FOLLOW_BOTTOM:
			f.OffsetBy(0, dy);
			break;
		case B_FOLLOW_TOP_BOTTOM:
			f.bottom += dy;
			break;
		case B_FOLLOW_V_CENTER:
			f.OffsetBy(0, dy / 2);
			break;
		default:
			break;
	}
	// An unchanged frame ends the recursion here; otherwise _SetFrame() passes the change on to
	// the next level down.
	if (f != fFrame)
		_SetFrame(f, true);
}

void BView::MoveTo(BPoint where)
{
	_SetFrame(fFrame.OffsetToCopy(where.x, where.y), true);
}

void BView::MoveBy(float dx, float dy)
{
	_SetFrame(fFrame.OffsetByCopy(dx, dy), true);
}

void BView::ResizeTo(float width, float height)
{
	BRect f = fFrame;
	// The limit is -1, not 0, because edges are inclusive: a width of 0 is still one pixel, and -1
	// is none.
	f.right = f.left + std::max(width, -1.0f);
	f.bottom = f.top + std::max(height, -1.0f);
	_SetFrame(f, true);
}

void BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BView::ScrollTo(BPoint where)
{
	if (where == fOrigin)
		return;
	// The children's frames do not change, as they are in this view's scrolled coordinates; only
	// their widgets are placed anew.
	fOrigin = where;
	for (BView* child : fChildren)
		child->fBacking->SyncGeometry();
	Invalidate();
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}

// Removes the scroll offset, then adds the frame's position: with the frame at left 10 and a
// scroll of 20, x 25 becomes 15. ConvertFromParent() is the exact reverse.
BPoint BView::ConvertToParent(BPoint p) const
{
	return BPoint(p.x - fOrigin.x + fFrame.left, p.y - fOrigin.y + fFrame.top);
}

BRect BView::ConvertToParent(BRect r) const
{
	return BRect(ConvertToParent(r.LeftTop()), ConvertToParent(r.RightBottom()));
}

BPoint BView::ConvertFromParent(BPoint p) const
{
	return BPoint(p.x - fFrame.left + fOrigin.x, p.y - fFrame.top + fOrigin.y);
}

BRect BView::ConvertFromParent(BRect r) const
{
	return BRect(ConvertFromParent(r.LeftTop()), ConvertFromParent(r.RightBottom()));
}

BPoint BView::ConvertToScreen(BPoint p) const
{
	// Climbs to the topmost view, converting one level at a time. For a tree without a window the
	// result stays in the coordinates around that topmost view.
	const BView* view = this;
	while (view != nullptr) {
		p = view->ConvertToParent(p);
		if (view->fParent == nullptr)
			break;
		view = view->fParent;
	}
	// p is now in the coordinates of the top view's parent: the window's.
	if (view != nullptr && view->fWindow != nullptr)
		p = view->fWindow->ConvertToScreen(p);
	return p;
}

BRect BView::ConvertToScreen(BRect r) const
{
	return BRect(ConvertToScreen(r.LeftTop()), ConvertToScreen(r.RightBottom()));
}

BPoint BView::ConvertFromScreen(BPoint p) const
{
	// All the steps are plain shifts, so the screen position of (0, 0) is the whole offset. If it
	// is (110, 60), the screen point (150, 100) becomes (40, 40).
	BPoint zero = ConvertToScreen(BPoint(0, 0));
	return BPoint(p.x - zero.x, p.y - zero.y);
}

BRect BView::ConvertFromScreen(BRect r) const
{
	return BRect(ConvertFromScreen(r.LeftTop()), ConvertFromScreen(r.RightBottom()));
}

// Reports the last position and buttons that input_events recorded, the position in this view's
// coordinates. Either pointer may be null.
void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	if (location != nullptr)
		*location = ConvertFromScreen(qt_support::from_qpoint(input_events::last_screen_position()));
	if (buttons != nullptr)
		*buttons = input_events::last_buttons();
}

status_t BView::SetEventMask(uint32 mask, uint32)
{
	fEventMask = mask;
	return B_OK;
}

status_t BView::SetMouseEventMask(uint32, uint32)
{
	// Qt keeps delivering the pointer to the view that took the press.
	return B_OK;
}

void BView::Invalidate()
{
	// Ignored during Draw(): asking for an update while painting would schedule the next paint
	// each time and never come to rest.
	if (fBacking == nullptr || fBacking->Widget() == nullptr || fBacking->inDraw)
		return;
	fBacking->ClearScratch(fBacking->Widget()->rect());
	fBacking->Widget()->update();
}

void BView::Invalidate(BRect rect)
{
	if (fBacking == nullptr || fBacking->Widget() == nullptr || fBacking->inDraw)
		return;
	// Goes from scrolled view coordinates to widget coordinates: with a scroll of 20, a top of 25
	// becomes 5. The scratch layer is cleared over the same area, so stray drawing does not
	// outlive the repaint.
	rect.OffsetBy(-fOrigin.x, -fOrigin.y);
	QRect area = qt_support::to_pixel_rect(rect);
	fBacking->ClearScratch(area);
	fBacking->Widget()->update(area);
}

void BView::Sync() const {}
void BView::Flush() const {}

// #pragma mark - drawing state

void BView::SetHighColor(rgb_color color) { fState->high = color; _DrawingStateChanged(); }
void BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetHighColor(make_color(r, g, b, a)); }
rgb_color BView::HighColor() const { return fState->high; }
void BView::SetLowColor(rgb_color color) { fState->low = color; _DrawingStateChanged(); }
void BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetLowColor(make_color(r, g, b, a)); }
rgb_color BView::LowColor() const { return fState->low; }

void BView::SetToolTip(const char* text)
{
	fToolTip = text != nullptr ? text : "";
	if (fBacking != nullptr && fBacking->Widget() != nullptr)
		fBacking->Widget()->setToolTip(QString::fromStdString(fToolTip));
}

void BView::SetViewColor(rgb_color color)
{
	fState->view = color;
	Invalidate();
	_DrawingStateChanged();
}

void BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetViewColor(make_color(r, g, b, a)); }
rgb_color BView::ViewColor() const { return fState->view; }
void BView::SetPenSize(float size) { fState->penSize = std::max(size, 0.0f); }
float BView::PenSize() const { return fState->penSize; }
void BView::SetDrawingMode(drawing_mode mode) { fState->mode = mode; }
drawing_mode BView::DrawingMode() const { return fState->mode; }
void BView::SetBlendingMode(source_alpha, alpha_function) {}

void BView::SetLineMode(cap_mode lineCap, join_mode lineJoin, float miterLimit)
{
	fState->cap = lineCap;
	fState->join = lineJoin;
	fState->miter = miterLimit;
}

cap_mode BView::LineCapMode() const { return fState->cap; }
join_mode BView::LineJoinMode() const { return fState->join; }
float BView::LineMiterLimit() const { return fState->miter; }

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	BFont& f = fState->font;
	// The whole font is copied at once; otherwise each mask bit copies one property and the rest
	// stay as they are.
	if (mask == B_FONT_ALL) {
		f = *font;
		_DrawingStateChanged();
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		f.SetFamilyAndStyle(family, style);
	}
	if (mask & B_FONT_SIZE)
		f.SetSize(font->Size());
	if (mask & B_FONT_SHEAR)
		f.SetShear(font->Shear());
	if (mask & B_FONT_ROTATION)
		f.SetRotation(font->Rotation());
	if (mask & B_FONT_SPACING)
		f.SetSpacing(font->Spacing());
	if (mask & B_FONT_ENCODING)
		f.SetEncoding(font->Encoding());
	// Comes after the family and style, so a face that is asked for is not overridden by them.
	if (mask & B_FONT_FACE)
		f.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		f.SetFlags(font->Flags());
	_DrawingStateChanged();
}

void BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fState->font;
}

void BView::SetFontSize(float size)
{
	fState->font.SetSize(size);
	_DrawingStateChanged();
}
void BView::GetFontHeight(font_height* height) const { fState->font.GetHeight(height); }
float BView::StringWidth(const char* string) const { return fState->font.StringWidth(string); }

float BView::StringWidth(const char* string, int32 length) const
{
	return fState->font.StringWidth(string, length);
}

void BView::MovePenTo(BPoint point) { fState->pen = point; }
void BView::MovePenBy(float dx, float dy) { fState->pen += BPoint(dx, dy); }
BPoint BView::PenLocation() const { return fState->pen; }

void BView::PushState()
{
	fState->stack.push_back(fState->Save());
}

// Calls without a matching PushState() are ignored.
void BView::PopState()
{
	if (fState->stack.empty())
		return;
	fState->Restore(fState->stack.back());
	fState->stack.pop_back();
}

void BView::SetOrigin(BPoint origin) { fState->origin = origin; }
BPoint BView::Origin() const { return fState->origin; }

// #pragma mark - drawing

void BView::DrawString(const char* string, const pattern&)
{
	DrawString(string, fState->pen);
}

void BView::DrawString(const char* string, BPoint where)
{
	if (string == nullptr)
		return;
	DrawString(string, int32(strlen(string)), where);
}

// Draws UTF-8 text with its baseline starting at where. The length is in bytes and is an upper
// limit: "abc" with a length of 100 draws three characters.
void BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == nullptr || length <= 0)
		return;
	int32 n = 0;
	while (n < length && string[n] != '\0')
		n++;
	QString text = QString::fromUtf8(string, n);
	const BFont& font = fState->font;
	float width = font.StringWidth(string, n);
	float angle = font.Rotation();
	// The pen moves to the end of the text even when there is no painter. As y grows downwards,
	// text 100 wide rotated by 90 degrees leaves the pen 100 above where.
	fState->pen = BPoint(where.x + width * std::cos(angle * float(M_PI) / 180.0f),
		where.y - width * std::sin(angle * float(M_PI) / 180.0f));
	DrawScope painter(this, *fState, B_SOLID_HIGH, false);
	if (!painter)
		return;
	painter->setRenderHint(QPainter::TextAntialiasing, true);
	painter->setRenderHint(QPainter::Antialiasing, true);
	QFont qfont = qt_support::to_qfont(font);
	painter->setFont(qfont);
	painter->translate(where.x, where.y);
	// BFont angles run counterclockwise and Qt's clockwise, hence the minus sign.
	if (angle != 0)
		painter->rotate(-angle);
	// A shear of 90 is upright. At 110 the factor is about -0.36, so a point 10 above the baseline
	// moves right by about 3.6.
	if (font.Shear() != 90.0f)
		painter->shear(-std::tan((font.Shear() - 90.0f) * float(M_PI) / 180.0f), 0);
	// Taken from the pen DrawScope set up, so the drawing mode's choice of color and alpha carries
	// over to text.
	QColor color = painter->pen().color();
	if (font.Face() & B_OUTLINED_FACE) {
		QPainterPath path;
		path.addText(QPointF(0, 0), qfont, text);
		painter->setPen(QPen(color, 1.0));
		painter->setBrush(Qt::NoBrush);
		painter->drawPath(path);
	} else {
		painter->setPen(color);
		painter->drawText(QPointF(0, 0), text);
	}
}

// Takes a single byte, so only ASCII characters can be drawn this way.
void BView::DrawChar(char c)
{
	char text[2] = {c, 0};
	DrawString(text);
}

void BView::DrawChar(char c, BPoint where)
{
	char text[2] = {c, 0};
	DrawString(text, where);
}

void BView::StrokeLine(BPoint end, const pattern& p)
{
	StrokeLine(fState->pen, end, p);
}

void BView::StrokeLine(BPoint start, BPoint end, const pattern& p)
{
	// Moves the pen before looking for a painter, so a chain of lines keeps its place when nothing
	// is drawn. The start was passed by value and is not affected.
	fState->pen = end;
	DrawScope painter(this, *fState, p, false);
	if (!painter)
		return;
	painter->drawLine(to_qpoint(start), to_qpoint(end));
}

void BView::StrokeRect(BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	DrawScope painter(this, *fState, p, false);
	if (!painter)
		return;
	if (fState->penSize <= 1.0f)
		painter->drawRect(stroke_rect(rect));
	else {
		// Insets thick outlines so they stay inside the rectangle. With a pen of 4 on 0 to 9 the
		// path runs from 2 to 8, and the pen covers 0 to 10, exactly the ten pixels.
		float inset = fState->penSize / 2;
		painter->drawRect(QRectF(rect.left + inset, rect.top + inset,
			rect.Width() + 1 - fState->penSize, rect.Height() + 1 - fState->penSize));
	}
}

void BView::FillRect(BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	DrawScope painter(this, *fState, p, true);
	if (!painter)
		return;
	painter->drawRect(fill_rect(rect));
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	if (!rect.IsValid())
		return;
	DrawScope painter(this, *fState, p, false);
	if (!painter)
		return;
	painter->setRenderHint(QPainter::Antialiasing, true);
	// With antialiasing on, a one-pixel line on whole coordinates would smear over two pixels; the
	// half-pixel shift centers it on one.
	painter->drawRoundedRect(stroke_rect(rect).translated(0.5, 0.5), xRadius, yRadius);
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	if (!rect.IsValid())
		return;
	DrawScope painter(this, *fState, p, true);
	if (!painter)
		return;
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->drawRoundedRect(fill_rect(rect), xRadius, yRadius);
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
	BPoint points[3] = {p1, p2, p3};
	StrokePolygon(points, 3, true, p);
}

// The rectangle is ignored, here and in the FillTriangle() that takes one.
void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, BRect, const pattern& p)
{
	StrokeTriangle(p1, p2, p3, p);
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
	BPoint points[3] = {p1, p2, p3};
	FillPolygon(points, 3, p);
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, BRect, const pattern& p)
{
	FillTriangle(p1, p2, p3, p);
}

// Needs at least two points. When closed, Qt adds the line from the last point back to the first;
// the inside stays empty as DrawScope sets no brush for strokes.
void BView::StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p)
{
	if (points == nullptr || count < 2)
		return;
	DrawScope painter(this, *fState, p, false);
	if (!painter)
		return;
	QPolygonF polygon;
	for (int32 i = 0; i < count; i++)
		polygon << to_qpoint(points[i]);
	if (closed)
		painter->drawPolygon(polygon);
	else
		painter->drawPolyline(polygon);
}

void BView::FillPolygon(const BPoint* points, int32 count, const pattern& p)
{
	if (points == nullptr || count < 3)
		return;
	DrawScope painter(this, *fState, p, true);
	if (!painter)
		return;
	// The filled area includes its edges, as with rectangles: the outline
	// is drawn in the fill's brush as well.
	QPolygonF polygon;
	for (int32 i = 0; i < count; i++)
		polygon << to_qpoint(points[i]);
	QBrush brush = painter->brush();
	painter->setPen(QPen(brush, 1.0));
	painter->drawPolygon(polygon);
}

void BView::StrokeEllipse(BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	DrawScope painter(this, *fState, p, false);
	if (!painter)
		return;
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->drawEllipse(stroke_rect(rect).translated(0.5, 0.5));
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, const pattern& p)
{
	StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), p);
}

void BView::FillEllipse(BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	DrawScope painter(this, *fState, p, true);
	if (!painter)
		return;
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->drawEllipse(fill_rect(rect));
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, const pattern& p)
{
	FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), p);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
	DrawScope painter(this, *fState, p, false);
	if (!painter)
		return;
	painter->setRenderHint(QPainter::Antialiasing, true);
	// Qt takes angles in sixteenths of a degree, so 90 becomes 1440. Finer fractions are cut off.
	painter->drawArc(stroke_rect(rect).translated(0.5, 0.5), int(startAngle * 16), int(arcAngle * 16));
}

void BView::FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
	DrawScope painter(this, *fState, p, true);
	if (!painter)
		return;
	painter->setRenderHint(QPainter::Antialiasing, true);
	// Fills the wedge between the arc and the center, not just the area under the arc.
	painter->drawPie(fill_rect(rect), int(startAngle * 16), int(arcAngle * 16));
}

void BView::InvertRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	DrawScope painter(this, *fState, B_SOLID_HIGH, true);
	if (!painter)
		return;
	// Replaces the composition mode DrawScope chose, so the result does not depend on the drawing
	// mode. Inverting the same area twice brings the old colors back.
	painter->setCompositionMode(QPainter::RasterOp_NotDestination);
	painter->setBrush(QColor(255, 255, 255));
	painter->drawRect(fill_rect(rect));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fState->pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
	if (bitmap == nullptr)
		return;
	DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return;
	DrawScope painter(this, *fState, B_SOLID_HIGH, true);
	if (!painter)
		return;
	QImage image = qt_support::to_qimage(bitmap);
	BRect b = bitmap->Bounds();
	// Converts the source to image coordinates, as a bitmap's bounds need not start at 0: with
	// bounds starting at 10, a source of 10 to 19 becomes 0 with a width of 10. A destination of
	// another size scales the image.
	QRectF src(source.left - b.left, source.top - b.top, source.Width() + 1, source.Height() + 1);
	QPainter::CompositionMode mode = composition_for(fState->mode);
	painter->setCompositionMode(mode);
	painter->drawImage(fill_rect(destination), image, src);
}

// The count only reserves space; AddLine() may go past it, and a negative one is taken as 0. Lines
// left from an unfinished array are dropped.
void BView::BeginLineArray(int32 count)
{
	fState->lines.clear();
	fState->lines.reserve(size_t(std::max(count, 0)));
	fState->inLineArray = true;
}

// Lines added outside a Begin and End pair are ignored.
void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	if (fState->inLineArray)
		fState->lines.push_back({start, end, color});
}

void BView::EndLineArray()
{
	fState->inLineArray = false;
	std::vector<State::Line> lines;
	// Empties the stored list before drawing, so the State holds no old lines afterwards.
	lines.swap(fState->lines);
	rgb_color high = fState->high;
	for (const State::Line& line : lines) {
		// Sets the color directly instead of through SetHighColor(), which would call the change
		// hook for each line. The caller's color is put back below, but the pen stays at the end
		// of the last line.
		fState->high = line.color;
		StrokeLine(line.start, line.end);
	}
	fState->high = high;
}

B_REGISTER_ARCHIVABLE(BView);
