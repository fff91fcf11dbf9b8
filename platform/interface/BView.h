// A view: a rectangle of a window that draws itself and takes the mouse and
// keyboard. Frames are in the parent's coordinates; right and bottom are
// inside the frame. Each view is backed by one Qt widget (private), whose
// paint event calls Draw with the view's drawing state.
#pragma once

#include <string>

#include <memory>
#include <vector>

#include "BFont.h"
#include "BHandler.h"
#include "BPoint.h"
#include "BRect.h"
#include "GraphicsDefs.h"
#include "InterfaceDefs.h"
#include "SupportDefs.h"
#include "View.h"
#include "rgb_color.h"

class BBitmap;
class BMessage;
class BScrollBar;
class BWindow;
class ViewBacking;

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// From an archive made by Archive(): "_frame", "_name", "_resize_mode",
	// "_flags", "_view_color", "_high_color", "_low_color", "_font_size",
	// "_font_face" and the children in "_views".
	explicit BView(BMessage* archive);
	~BView() override;

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

	// Hooks
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	virtual void SetFlags(uint32 flags);
	virtual void SetResizingMode(uint32 mode);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	virtual void Show();
	virtual void Hide();
	virtual void TargetedByScrollView(class BScrollView* scrollView);
	virtual void ScrollTo(BPoint where);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	void ScrollBy(float dx, float dy);
	// Passes what the view does not handle to its parent, then the window.
	void MessageReceived(BMessage* message) override;

	// The tree
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const { return fParent; }
	BWindow* Window() const { return fWindow; }
	// This view or a descendant of that name.
	BView* FindView(const char* name) const;

	// Geometry
	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	uint32 ResizingMode() const { return fResizingMode; }
	uint32 Flags() const { return fFlags; }
	BPoint LeftTop() const { return Bounds().LeftTop(); }

	BPoint ConvertToScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertFromScreen(BRect rect) const;
	BPoint ConvertToParent(BPoint point) const;
	BRect ConvertToParent(BRect rect) const;
	BPoint ConvertFromParent(BPoint point) const;
	BRect ConvertFromParent(BRect rect) const;
	void ConvertToScreen(BPoint* point) const { *point = ConvertToScreen(*point); }
	void ConvertToScreen(BRect* rect) const { *rect = ConvertToScreen(*rect); }
	void ConvertFromScreen(BPoint* point) const { *point = ConvertFromScreen(*point); }
	void ConvertFromScreen(BRect* rect) const { *rect = ConvertFromScreen(*rect); }

	bool IsHidden() const;
	bool IsHidden(const BView* looking) const;
	bool IsFocus() const;

	// The pointer, in this view's coordinates, and the buttons held down.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask() const { return fEventMask; }
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

	// Drawing outside Draw schedules a repaint.
	void Invalidate();
	void Invalidate(BRect rect);
	void Sync() const;
	void Flush() const;

	// Drawing state
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color LowColor() const;
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);

	// The text shown when the pointer rests on the view (and on a tray
	// item's icon); null or empty for none.
	void SetToolTip(const char* text);
	const char* ToolTipText() const { return fToolTip.empty() ? nullptr : fToolTip.c_str(); }
	rgb_color ViewColor() const;
	void SetPenSize(float size);
	float PenSize() const;
	void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	void SetLineMode(cap_mode lineCap, join_mode lineJoin, float miterLimit = B_DEFAULT_MITER_LIMIT);
	cap_mode LineCapMode() const;
	join_mode LineJoinMode() const;
	float LineMiterLimit() const;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const;
	void PushState();
	void PopState();
	void SetOrigin(BPoint origin);
	BPoint Origin() const;

	// Drawing (in this view's coordinates)
	void DrawString(const char* string, const pattern& p = B_SOLID_HIGH);
	void DrawString(const char* string, BPoint where);
	void DrawString(const char* string, int32 length, BPoint where);
	void DrawChar(char c);
	void DrawChar(char c, BPoint where);
	void StrokeLine(BPoint end, const pattern& p = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, const pattern& p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, const pattern& p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, const pattern& p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
	void StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p = B_SOLID_HIGH);
	void FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
		const pattern& p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* points, int32 count, const pattern& p = B_SOLID_HIGH);
	void InvertRect(BRect rect);
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect destination);
	void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where) { DrawBitmap(bitmap, where); }
	void DrawBitmapAsync(const BBitmap* bitmap, BRect destination) { DrawBitmap(bitmap, destination); }
	void DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination)
	{
		DrawBitmap(bitmap, source, destination);
	}
	// Lines collected and drawn at once.
	void BeginLineArray(int32 count);
	void AddLine(BPoint start, BPoint end, rgb_color color);
	void EndLineArray();

	// For the layer.
	ViewBacking* Backing() const { return fBacking; }
	// Lets the Qt control behind the view take the input event now being
	// dispatched (the base hooks of such views do this).
	void _SetInputHandled(bool handled) { fDefaultInputHandled = handled; }

protected:
	// Called when the colours or the font changed (views backed by a Qt
	// control pass them on to it).
	virtual void _DrawingStateChanged() {}

private:
	friend class BWindow;
	friend class ViewBacking;
	friend class DrawScope;
	struct State;
	void _Init(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	void _Attach(BWindow* window);
	void _Detach();
	void _CallDetached();
	void _ForgetWindow();
	// skip: the subtree was told already (its marks are only cleared).
	void _CallAllAttached(bool skip = false);
	void _CallAllDetached();
	void _ParentResized(float dx, float dy, float oldWidth, float oldHeight);
	void _SetFrame(BRect frame, bool notify);
	void _Pulse();
	void _WindowActivated(bool active);

	BRect fFrame;
	BPoint fOrigin;
	uint32 fResizingMode;
	uint32 fFlags;
	uint32 fEventMask = 0;
	int32 fHideLevel = 0;
	BView* fParent = nullptr;
	BWindow* fWindow = nullptr;
	std::vector<BView*> fChildren;
	std::unique_ptr<State> fState;
	ViewBacking* fBacking;
	// Set when a base input hook ran: the Qt control behind the view (a
	// text editor, say) then gets the event as well.
	bool fDefaultInputHandled = false;
	std::string fToolTip;
	// Set while AttachedToWindow runs; views it adds (below it) are attached
	// and told AllAttached by AddChild, and skipped by the pass that follows.
	bool fAttaching = false;
	bool fAllAttachedDone = false;
};
