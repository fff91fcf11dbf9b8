/*
 * Presents a Qt text editor through an interface that counts in UTF-8 bytes, while Qt counts in
 * UTF-16 units; offsets are converted at each crossing. Changes to the document arrive in
 * _ContentsChanged, which enforces the byte limit, compares with fLastText and calls the
 * DeleteText and InsertText hooks. Text() serves a cached UTF-8 copy that edits mark as stale.
 * Setters for the look change a field and call _ApplyLook, which passes the whole state to the
 * editor.
 */
#include "BTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstring>

#include "BMessage.h"
#include "BWindow.h"
#include "QtSupport.h"
#include "ViewBacking.h"

namespace {

// Byte offsets of UTF-8 text and character positions of Qt's text.
int position_for_offset(const QString& text, const std::string& utf8, int32 offset)
{
	// Offsets outside the text are clamped, and one inside a character moves back to its start. In
	// "aéb", whose é takes bytes 1 and 2, offset 2 becomes 1 and gives position 1, while offset 3
	// gives position 2.
	offset = std::clamp<int32>(offset, 0, int32(utf8.size()));
	// Step back to the start of a character.
	while (offset > 0 && offset < int32(utf8.size()) && (uint8(utf8[size_t(offset)]) & 0xc0) == 0x80)
		offset--;
	return int(QString::fromUtf8(utf8.data(), offset).size());
	(void)text;
}

int32 offset_for_position(const QString& text, int position)
{
	// The reverse conversion: position 2 in "aéb" is byte offset 3. Positions past the end give
	// the full length.
	position = std::clamp(position, 0, int(text.size()));
	return int32(text.left(position).toUtf8().size());
}

} // namespace

class TextEditWidget : public QTextEdit {
public:
	explicit TextEditWidget(BTextView* view) : fView(view)
	{
		// Pasted text loses its formatting, since the view handles plain text only.
		setAcceptRichText(false);
		setFrameShape(QFrame::NoFrame);
		setTabChangesFocus(false);
		// Without Qt's default margin, the distances set by SetTextRect are the only ones around
		// the text.
		document()->setDocumentMargin(0);
		connect(document(), &QTextDocument::contentsChange, this,
			[this](int position, int removed, int added) {
				if (fView != nullptr)
					fView->_ContentsChanged(position, removed, added);
			});
	}
	// After this, document changes during the widget's own teardown no longer reach the view.
	void ForgetView() { fView = nullptr; }
	void SetMargins(int left, int top, int right, int bottom)
	{
		// setViewportMargins is protected in Qt; this wrapper lets BTextView use it.
		setViewportMargins(left, top, right, bottom);
	}

private:
	BTextView* fView;
};

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags | B_NAVIGABLE)
{
	_Init(textRect, nullptr, nullptr);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
	const rgb_color* initialColor, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_NAVIGABLE)
{
	_Init(textRect, initialFont, initialColor);
}

void BTextView::_Init(BRect textRect, const BFont* font, const rgb_color* color)
{
	// Null until the editor is built: the font and colour calls below may lead to
	// _DrawingStateChanged, which returns early on null.
	fEdit = nullptr;
	fTextRect = textRect;
	fTextColor = color != nullptr ? *color : make_color(0, 0, 0);
	if (font != nullptr)
		SetFont(font);
	SetViewColor(255, 255, 255);
	SetLowColor(255, 255, 255);
	SetHighColor(fTextColor);
	fEdit = new TextEditWidget(this);
	Backing()->SetContent(fEdit);
	// Qt delivers a scroll area's mouse input to its viewport, so that is the widget to watch.
	Backing()->WatchInput(fEdit->viewport());
	_ApplyLook();
	SetTextRect(textRect);
}

BTextView::~BTextView()
{
	if (fEdit != nullptr)
		fEdit->ForgetView();
}

void BTextView::_ApplyLook()
{
	BFont font;
	GetFont(&font);
	fEdit->setFont(qt_support::to_qfont(font));
	QPalette palette = fEdit->palette();
	rgb_color view = ViewColor();
	// The editor needs a real colour to paint with, so a transparent view gets white.
	if (view == B_TRANSPARENT_COLOR)
		view = make_color(255, 255, 255);
	palette.setColor(QPalette::Base, qt_support::to_qcolor(view));
	palette.setColor(QPalette::Window, qt_support::to_qcolor(view));
	palette.setColor(QPalette::Text, qt_support::to_qcolor(fTextColor));
	fEdit->setPalette(palette);
	fEdit->setReadOnly(!fEditable);
	// setReadOnly picks interaction flags of its own, so the flags built here have to be applied
	// after it. An editable view that is not selectable still allows selection by keyboard, but
	// not by mouse.
	Qt::TextInteractionFlags interaction = Qt::NoTextInteraction;
	if (fSelectable)
		interaction |= Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
	if (fEditable)
		interaction |= Qt::TextEditable | Qt::TextSelectableByKeyboard;
	fEdit->setTextInteractionFlags(interaction);
	// A single-line view does not wrap, whatever SetWordWrap asked for.
	fEdit->setLineWrapMode(fWordWrap && !fSingleLine ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
	Qt::ScrollBarPolicy policy = fSingleLine ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
	fEdit->setVerticalScrollBarPolicy(fSingleLine ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOff);
	fEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	(void)policy;
	Qt::Alignment align = Qt::AlignLeft;
	if (fAlignment == B_ALIGN_RIGHT)
		align = Qt::AlignRight;
	else if (fAlignment == B_ALIGN_CENTER)
		align = Qt::AlignHCenter;
	QTextOption option = fEdit->document()->defaultTextOption();
	option.setAlignment(align);
	fEdit->document()->setDefaultTextOption(option);
}

void BTextView::AttachedToWindow() {}

void BTextView::_DrawingStateChanged()
{
	if (fEdit == nullptr)
		return;
	// The view's high colour doubles as the text colour.
	fTextColor = HighColor();
	_ApplyLook();
}

// Decides whether the Qt editor gets the key: true lets it act, false keeps the key from it. Tab
// is withheld in read-only and single-line views, so only an editable multi-line view takes it as
// text. Enter in a single-line view becomes a confirmation instead of a new line, and Escape
// always goes to the base class.
void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_TAB && !fEditable) {
		BView::KeyDown(bytes, numBytes);
		_SetInputHandled(false);
		return;
	}
	if (numBytes == 1 && bytes[0] == B_TAB && fSingleLine) {
		BView::KeyDown(bytes, numBytes);
		_SetInputHandled(false);
		return;
	}
	if (numBytes == 1 && bytes[0] == B_ENTER && fSingleLine) {
		_SetInputHandled(false);
		_EnterPressed();
		return;
	}
	if (numBytes == 1 && bytes[0] == B_ESCAPE) {
		BView::KeyDown(bytes, numBytes);
		_SetInputHandled(false);
		return;
	}
	_SetInputHandled(true);
}

void BTextView::_EnterPressed() {}

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
}

void BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_CUT: Cut(); return;
		case B_COPY: Copy(); return;
		case B_PASTE: Paste(); return;
		case B_SELECT_ALL: SelectAll(); return;
		case B_UNDO: Undo(); return;
		default: break;
	}
	BView::MessageReceived(message);
}

void BTextView::FrameResized(float, float) {}

// Translates Qt's report of a change (position, characters removed, characters added) into
// byte-based hook calls. fLastText still holds the text from before the change, which is the only
// place where the removed part can be measured.
void BTextView::_ContentsChanged(int position, int removed, int added)
{
	// Done before the early return, so the nested change made below also makes the cache stale.
	fCacheValid = false;
	if (fChanging)
		return;
	QString text = fEdit->toPlainText();
	std::string utf8 = text.toUtf8().toStdString();
	if (int32(utf8.size()) > fMaxBytes) {
		// Too long: keep as much of what was typed or pasted as fits.
		fChanging = true;
		QString before = QString::fromUtf8(fLastText.c_str());
		QString inserted = text.mid(position, added);
		// The room left once the replaced part is gone. With a limit of 10, an old text of 8 bytes
		// and 3 of them replaced, spare is 10 - 8 + 3 = 5, so a 6-byte ASCII paste loses its last
		// character.
		int32 spare = fMaxBytes - int32(fLastText.size())
			+ int32(before.mid(position, removed).toUtf8().size());
		while (!inserted.isEmpty() && int32(inserted.toUtf8().size()) > spare)
			inserted.chop(1);
		// Rebuilt from the old text, so what stood before and after the edit is kept and only the
		// new part is shortened.
		QString result = before.left(position) + inserted + before.mid(position + removed);
		fEdit->setPlainText(result);
		QTextCursor cursor = fEdit->textCursor();
		// setPlainText resets the cursor, so it is put back behind the inserted part, where typing
		// would have left it.
		cursor.setPosition(std::min(int(result.size()), position + int(inserted.size())));
		fEdit->setTextCursor(cursor);
		fChanging = false;
		text = result;
		utf8 = text.toUtf8().toStdString();
		added = int(inserted.size());
	}
	QString before = QString::fromUtf8(fLastText.c_str());
	// The text before the change is the same in old and new, so from serves as the offset for both
	// the deletion and the insertion.
	int32 from = offset_for_position(before, position);
	int32 to = offset_for_position(before, position + removed);
	std::string old = fLastText;
	// Updated before the hooks run, so that an edit made inside a hook is compared with the
	// current text.
	fLastText = utf8;
	fCacheValid = false;
	// A replacement is reported as a deletion followed by an insertion. Replacing the b of "abc"
	// with é calls DeleteText(1, 2), then InsertText with 2 bytes at offset 1.
	if (to > from)
		DeleteText(from, to);
	if (added > 0) {
		QByteArray insertedBytes = text.mid(position, added).toUtf8();
		InsertText(insertedBytes.constData(), int32(insertedBytes.size()), from, nullptr);
	}
}

// These hooks are notices: the document has already changed when they run, so an override that
// skips the base version does not prevent the edit.
void BTextView::InsertText(const char*, int32, int32, const text_run_array*) {}
void BTextView::DeleteText(int32, int32) {}

void BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != nullptr ? int32(strlen(text)) : 0, runs);
}

void BTextView::SetText(const char* text, int32 length, const text_run_array*)
{
	// A null text or a negative length gives an empty string.
	std::string value(text != nullptr ? text : "", text != nullptr ? size_t(std::max(length, 0)) : 0);
	value = value.c_str();  // stops at an embedded NUL
	if (int32(value.size()) > fMaxBytes) {
		int32 cut = fMaxBytes;
		// Moves the cut back to the start of a character. With a limit of 2, "aéb" would be cut
		// inside é, so cut drops to 1 and "a" remains. The index is valid because the text is
		// longer than the limit.
		while (cut > 0 && (uint8(value[size_t(cut)]) & 0xc0) == 0x80)
			cut--;
		value.resize(size_t(cut));
	}
	fEdit->setPlainText(QString::fromUtf8(value.c_str()));
	fEdit->moveCursor(QTextCursor::End);
	fCacheValid = false;
}

const char* BTextView::Text() const
{
	// The copy is rebuilt only when first asked for after a change. The returned pointer belongs
	// to the cache, so a later edit followed by another Text() can invalidate it.
	if (!fCacheValid) {
		fTextCache = fEdit->toPlainText().toUtf8().toStdString();
		fCacheValid = true;
	}
	return fTextCache.c_str();
}

int32 BTextView::TextLength() const
{
	// Called for its effect of refreshing fTextCache, as in the other methods that read the cache
	// directly.
	Text();
	return int32(fTextCache.size());
}

void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == nullptr)
		return;
	Text();
	// The offset is clamped first, as the length limit depends on it. For a 5-byte text, offset 3
	// and length 10 copy 2 bytes and put the NUL at buffer[2]. The buffer needs room for length +
	// 1 bytes.
	offset = std::clamp<int32>(offset, 0, int32(fTextCache.size()));
	length = std::clamp<int32>(length, 0, int32(fTextCache.size()) - offset);
	memcpy(buffer, fTextCache.data() + offset, size_t(length));
	buffer[length] = '\0';
}

char BTextView::ByteAt(int32 offset) const
{
	Text();
	if (offset < 0 || offset >= int32(fTextCache.size()))
		return 0;
	return fTextCache[size_t(offset)];
}

int32 BTextView::CountLines() const
{
	// Counts Qt's text blocks, that is paragraphs: one that wraps over several rows counts once,
	// and an empty text gives 1.
	return int32(fEdit->document()->blockCount());
}

void BTextView::Insert(const char* text, const text_run_array* runs)
{
	Insert(text, text != nullptr ? int32(strlen(text)) : 0, runs);
}

void BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	int32 start = 0, end = 0;
	// Only the start is used: the text goes in front of the selection and does not replace it.
	GetSelection(&start, &end);
	Insert(start, text, length, runs);
}

void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array*)
{
	if (text == nullptr || length <= 0)
		return;
	Text();
	QString current = QString::fromUtf8(fTextCache.c_str());
	int position = position_for_offset(current, fTextCache, offset);
	// A separate cursor edits the document without moving the user's selection to the insertion
	// point first.
	QTextCursor cursor(fEdit->document());
	cursor.setPosition(position);
	// Takes at most length bytes and stops at an earlier NUL.
	cursor.insertText(QString::fromUtf8(text, int(strnlen(text, size_t(length)))));
	fCacheValid = false;
}

void BTextView::Delete()
{
	int32 start = 0, end = 0;
	GetSelection(&start, &end);
	Delete(start, end);
}

void BTextView::Delete(int32 startOffset, int32 endOffset)
{
	Text();
	QString current = QString::fromUtf8(fTextCache.c_str());
	int from = position_for_offset(current, fTextCache, startOffset);
	int to = position_for_offset(current, fTextCache, endOffset);
	// An empty or reversed range deletes nothing, unlike in Select, which swaps reversed ends.
	if (to <= from)
		return;
	QTextCursor cursor(fEdit->document());
	cursor.setPosition(from);
	// KeepAnchor leaves the other end at from, so the two calls together span the range to remove.
	cursor.setPosition(to, QTextCursor::KeepAnchor);
	cursor.removeSelectedText();
	fCacheValid = false;
}

void BTextView::Select(int32 startOffset, int32 endOffset)
{
	Text();
	QString current = QString::fromUtf8(fTextCache.c_str());
	if (endOffset < startOffset)
		std::swap(startOffset, endOffset);
	int from = position_for_offset(current, fTextCache, startOffset);
	int to = position_for_offset(current, fTextCache, endOffset);
	QTextCursor cursor = fEdit->textCursor();
	cursor.setPosition(from);
	cursor.setPosition(to, QTextCursor::KeepAnchor);
	// textCursor() returns a copy, so the selection takes effect only when the cursor is handed
	// back.
	fEdit->setTextCursor(cursor);
}

void BTextView::SelectAll()
{
	fEdit->selectAll();
}

void BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
	QTextCursor cursor = fEdit->textCursor();
	QString text = fEdit->toPlainText();
	// Without a selection both offsets are the cursor's place. Otherwise the start is the smaller
	// one, whichever way the user dragged.
	if (startOffset != nullptr)
		*startOffset = offset_for_position(text, cursor.selectionStart());
	if (endOffset != nullptr)
		*endOffset = offset_for_position(text, cursor.selectionEnd());
}

void BTextView::ScrollToSelection()
{
	fEdit->ensureCursorVisible();
}

// The clipboard arguments are ignored; the editor works with the clipboard Qt uses.
void BTextView::Cut(BClipboard*) { fEdit->cut(); }
void BTextView::Copy(BClipboard*) { fEdit->copy(); }
void BTextView::Paste(BClipboard*) { fEdit->paste(); }
// Removes the selected text only, without copying it to the clipboard.
void BTextView::Clear() { fEdit->textCursor().removeSelectedText(); }
void BTextView::Undo(BClipboard*) { fEdit->undo(); }

void BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	_ApplyLook();
}

void BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	_ApplyLook();
}

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	_ApplyLook();
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	BRect bounds = Bounds();
	// Turns the rectangle into margins around the editor's viewport. Bounds of 0 to 200 and a
	// rectangle of 3 to 197 give 3 on the left and 3 on the right. The margins are fixed numbers,
	// so a caller that resizes the view sets the rectangle again, as BTextControl::_Layout does.
	int left = int(std::max(0.0f, rect.left - bounds.left));
	int top = int(std::max(0.0f, rect.top - bounds.top));
	int right = rect.IsValid() ? int(std::max(0.0f, bounds.right - rect.right)) : 0;
	if (fSingleLine) {
		// One line sits in the middle of the view.
		QFontMetrics metrics(fEdit->font());
		// Replaces the rectangle's own top: a height of 19 (20 pixels) and a line of 14 give (20 -
		// 14) / 2 = 3. A line taller than the view starts at 0.
		top = std::max(0, (int(bounds.Height()) + 1 - metrics.height()) / 2);
	}
	fEdit->SetMargins(left, top, right, 0);
}

void BTextView::SetMaxBytes(int32 max)
{
	// A negative limit means no limit.
	fMaxBytes = max < 0 ? INT32_MAX : max;
	Text();
	// Text already over the new limit is cut by SetText, which copies its argument before the
	// cache it points into can change.
	if (int32(fTextCache.size()) > fMaxBytes)
		SetText(fTextCache.c_str());
}

void BTextView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	_ApplyLook();
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	if (font != nullptr)
		SetFont(font, mode);
	if (color != nullptr)
		SetHighColor(*color);
	_ApplyLook();
}

void BTextView::GetFontAndColor(BFont* font, uint32* mode, rgb_color* color) const
{
	if (font != nullptr)
		GetFont(font);
	// The whole view shares one font and colour, so the mode reported is always B_FONT_ALL.
	if (mode != nullptr)
		*mode = B_FONT_ALL;
	if (color != nullptr)
		*color = fTextColor;
}

void BTextView::SetViewColorOfText(rgb_color color)
{
	SetViewColor(color);
	SetLowColor(color);
	_ApplyLook();
}

void BTextView::_SetSingleLine(bool single)
{
	fSingleLine = single;
	_ApplyLook();
	// Vertical centring depends on fSingleLine, so the margins are worked out again from the
	// stored rectangle.
	SetTextRect(fTextRect);
}
