// Editable text, backed by a Qt text editor so that editing, input methods
// and the clipboard work. Offsets and lengths are in bytes of UTF-8.
#pragma once

#include <string>

#include "BView.h"

class BClipboard;
class TextEditWidget;
struct text_run_array;

class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
		const rgb_color* initialColor, uint32 resizingMode, uint32 flags);
	~BTextView() override;

	void AttachedToWindow() override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float width, float height) override;

	void SetText(const char* text, const text_run_array* runs = nullptr);
	void SetText(const char* text, int32 length, const text_run_array* runs = nullptr);
	const char* Text() const;
	int32 TextLength() const;
	// The caller owns the buffer and must make it large enough for the bytes asked for, since no
	// parameter tells this call how big it is.
	void GetText(int32 offset, int32 length, char* buffer) const;
	// Gives one byte, not one character: in "é1" the accented letter fills offsets 0 and 1, and
	// the digit is at offset 2.
	char ByteAt(int32 offset) const;
	int32 CountLines() const;

	void Insert(const char* text, const text_run_array* runs = nullptr);
	void Insert(const char* text, int32 length, const text_run_array* runs = nullptr);
	// The only Insert that takes a position. The offset comes before the text; a number placed
	// after the text selects the overload above and is taken as a length.
	void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = nullptr);
	void Delete();
	void Delete(int32 startOffset, int32 endOffset);

	void Select(int32 startOffset, int32 endOffset);
	void SelectAll();
	void GetSelection(int32* startOffset, int32* endOffset) const;
	void ScrollToSelection();

	void Cut(BClipboard* clipboard = nullptr);
	void Copy(BClipboard* clipboard = nullptr);
	void Paste(BClipboard* clipboard = nullptr);
	void Clear();
	void Undo(BClipboard* clipboard = nullptr);

	void MakeEditable(bool editable = true);
	bool IsEditable() const { return fEditable; }
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const { return fSelectable; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return fWordWrap; }
	void SetTextRect(BRect rect);
	BRect TextRect() const { return fTextRect; }
	void SetMaxBytes(int32 max);
	int32 MaxBytes() const { return fMaxBytes; }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }
	// Stores the flag and does nothing else, so changing it does not restyle text that is already
	// there.
	void SetStylable(bool stylable) { fStylable = stylable; }
	bool IsStylable() const { return fStylable; }
	void SetAutoindent(bool state) { fAutoindent = state; }
	bool DoesAutoindent() const { return fAutoindent; }
	// Accepted but ignored: nothing is resized and resizeView is not kept.
	void MakeResizable(bool resize, BView* resizeView = nullptr) {}
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = nullptr);
	void GetFontAndColor(BFont* font, uint32* mode, rgb_color* color = nullptr) const;
	void SetViewColorOfText(rgb_color color);
	void HideTyping(bool) {}

	// For the layer: a single line of text (Enter does not break the line).
	void _SetSingleLine(bool single);

protected:
	// Called after the text changed, by the user or by the calls above.
	virtual void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs);
	virtual void DeleteText(int32 fromOffset, int32 toOffset);
	// Called when Enter is typed in a single line.
	virtual void _EnterPressed();
	// BView calls this hook from its color and font setters, so a plain SetFont() or
	// SetHighColor() on a text view reaches this class too.
	void _DrawingStateChanged() override;

private:
	// Gives the widget access to the private members and to the protected hooks, which subclasses
	// may override.
	friend class TextEditWidget;
	void _Init(BRect textRect, const BFont* font, const rgb_color* color);
	// Qt counts text positions in UTF-16 units while the public calls count UTF-8 bytes: "é" is
	// one unit there and two bytes here. Keep the two kinds of offset apart.
	void _ContentsChanged(int position, int removed, int added);
	void _ApplyLook();

	TextEditWidget* fEdit = nullptr;
	// Mutable so that const members can refill it. A pointer into the string is good only until
	// the string next changes.
	mutable std::string fTextCache;
	mutable bool fCacheValid = false;
	std::string fLastText;
	BRect fTextRect;
	// The largest int32, so by default no length that an int32 can hold goes over the limit.
	int32 fMaxBytes = INT32_MAX;
	alignment fAlignment = B_ALIGN_LEFT;
	rgb_color fTextColor;
	bool fEditable = true;
	bool fSelectable = true;
	bool fWordWrap = true;
	bool fStylable = false;
	bool fAutoindent = false;
	bool fSingleLine = false;
	bool fChanging = false;
};
