/*
 * Implements a byte string on top of std::string. Editing calls change the text in place and
 * return the same object, so they can be chained. Null text counts as empty when assigned or
 * compared and is ignored when added. Searches return a byte offset or an error code, and the
 * removing calls build on them. Case is folded one byte at a time, which keeps lengths equal, so
 * offsets found in a lowered copy also fit the original text.
 */
#include "BString.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Brings a start offset into the text: negative becomes 0, and one past the end becomes the size,
// from where a non-empty search text is not found.
size_t clamp_offset(const std::string& s, int32 offset)
{
	if (offset < 0)
		return 0;
	return std::min(size_t(offset), s.size());
}

std::string lower(const std::string& s)
{
	std::string out(s);
	// The cast matters because tolower is undefined for negative values other than EOF, and a
	// plain char above 0x7F may be negative.
	for (char& c : out)
		c = char(std::tolower((unsigned char)c));
	return out;
}

// The C comparison functions promise only the sign of their result; this makes it exactly -1, 0 or
// 1.
int sign(int value)
{
	return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

BString::BString() = default;
// Null is replaced because std::string must not be built from a null pointer.
BString::BString(const char* text) : fText(text ? text : "") {}
BString::BString(const char* text, int32 maxLength) { SetTo(text, maxLength); }
BString::BString(const BString& other) = default;
BString::BString(BString&& other) noexcept = default;
BString::BString(const std::string& text) : fText(text) {}
BString::~BString() = default;

int32 BString::CountChars() const
{
	int32 count = 0;
	// Counts the bytes that start a UTF-8 character by leaving out continuation bytes, whose top
	// bits are 10. The bytes C3 A9 count as one character: C3 is counted, A9 is not.
	for (unsigned char c : fText)
		if ((c & 0xC0) != 0x80)
			count++;
	return count;
}

BString& BString::operator=(const BString& other) = default;
BString& BString::operator=(BString&& other) noexcept = default;
BString& BString::operator=(const char* text) { return SetTo(text); }
BString& BString::operator=(char c) { fText.assign(1, c); return *this; }

BString& BString::SetTo(const char* text)
{
	fText = text ? text : "";
	return *this;
}

BString& BString::SetTo(const char* text, int32 maxLength)
{
	if (!text || maxLength <= 0) {
		fText.clear();
		return *this;
	}
	// strnlen stops at a NUL or at maxLength, so text needs no terminator when it holds at least
	// maxLength bytes.
	fText.assign(text, strnlen(text, size_t(maxLength)));
	return *this;
}

BString& BString::SetTo(char c, int32 count)
{
	fText.assign(size_t(std::max<int32>(count, 0)), c);
	return *this;
}

BString& BString::SetToFormat(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	va_list copy;
	// The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
	// second pass.
	va_copy(copy, args);
	int needed = vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	if (needed < 0) {
		fText.clear();
	} else {
		// One byte more than needed, for the NUL that vsnprintf writes; the resize cuts it off
		// again. The result is built apart and swapped in last, so arguments may point into this
		// string's own text.
		std::string out(size_t(needed) + 1, '\0');
		vsnprintf(out.data(), out.size(), format, args);
		out.resize(size_t(needed));
		fText.swap(out);
	}
	va_end(args);
	return *this;
}

BString& BString::operator+=(const BString& other) { fText += other.fText; return *this; }
BString& BString::operator+=(const char* text) { if (text) fText += text; return *this; }
BString& BString::operator+=(char c) { fText += c; return *this; }
BString& BString::Append(const BString& other) { return *this += other; }
BString& BString::Append(const char* text) { return *this += text; }

BString& BString::Append(const char* text, int32 length)
{
	if (text && length > 0)
		fText.append(text, strnlen(text, size_t(length)));
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	if (count > 0)
		fText.append(size_t(count), c);
	return *this;
}

BString& BString::Prepend(const char* text)
{
	if (text)
		fText.insert(0, text);
	return *this;
}

BString& BString::Prepend(const BString& other) { return Prepend(other.String()); }

BString& BString::Insert(const char* text, int32 position)
{
	// A position equal to the length appends. Others outside the text are ignored, where
	// std::string would throw.
	if (text && position >= 0 && size_t(position) <= fText.size())
		fText.insert(size_t(position), text);
	return *this;
}

BString& BString::Insert(char c, int32 count, int32 position)
{
	if (count > 0 && position >= 0 && size_t(position) <= fText.size())
		fText.insert(size_t(position), size_t(count), c);
	return *this;
}

BString& BString::operator<<(const char* text) { return *this += text; }
BString& BString::operator<<(const BString& other) { return *this += other; }
BString& BString::operator<<(char c) { return *this += c; }
BString& BString::operator<<(int value) { fText += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned int value) { fText += std::to_string(value); return *this; }
BString& BString::operator<<(long value) { fText += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned long value) { fText += std::to_string(value); return *this; }
BString& BString::operator<<(long long value) { fText += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned long long value) { fText += std::to_string(value); return *this; }

BString& BString::operator<<(float value) { return *this << double(value); }

BString& BString::operator<<(double value)
{
	char buffer[64];
	// Two decimals are written: 3.14159 adds "3.14" and 2 adds "2.00".
	snprintf(buffer, sizeof(buffer), "%.2f", value);
	fText += buffer;
	return *this;
}

BString& BString::Truncate(int32 newLength)
{
	if (newLength < 0)
		newLength = 0;
	// Only shortens; a length beyond the end leaves the text as it is.
	if (size_t(newLength) < fText.size())
		fText.resize(size_t(newLength));
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// A length reaching past the end is fine, since erase stops at the end of the text.
	if (from >= 0 && length > 0 && size_t(from) < fText.size())
		fText.erase(size_t(from), size_t(length));
	return *this;
}

BString& BString::RemoveFirst(const char* text)
{
	int32 at = FindFirst(text);
	// FindFirst reports null text as an error, so strlen is not reached with null.
	if (at >= 0)
		Remove(at, int32(strlen(text)));
	return *this;
}

BString& BString::RemoveLast(const char* text)
{
	int32 at = FindLast(text);
	if (at >= 0)
		Remove(at, int32(strlen(text)));
	return *this;
}

BString& BString::RemoveAll(const char* text) { return ReplaceAll(text, ""); }

BString& BString::RemoveSet(const char* set)
{
	if (!set)
		return *this;
	// strchr also matches the terminator of set, so NUL bytes are excluded by hand and stay in the
	// text. remove_if moves the kept bytes forward and erase cuts off the rest.
	fText.erase(std::remove_if(fText.begin(), fText.end(),
		[set](char c) { return c != '\0' && strchr(set, c) != nullptr; }), fText.end());
	return *this;
}

BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
	// The copy must come before the removal. With a bad range, into is emptied and this text stays
	// whole.
	CopyInto(into, from, length);
	Remove(from, length);
	return *this;
}

void BString::CopyInto(BString& into, int32 from, int32 length) const
{
	if (from < 0 || length <= 0 || size_t(from) >= fText.size()) {
		into.fText.clear();
		return;
	}
	into.fText = fText.substr(size_t(from), size_t(length));
}

void BString::CopyInto(char* into, int32 from, int32 length) const
{
	if (!into)
		return;
	if (from < 0 || length <= 0 || size_t(from) >= fText.size())
		return;
	// Copies at most what is left after from and writes no terminator, so into needs room for
	// length bytes and the caller must end the text. A bad range leaves into untouched.
	size_t n = std::min(size_t(length), fText.size() - size_t(from));
	memcpy(into, fText.data() + from, n);
}

BString& BString::ReplaceFirst(const char* a, const char* b)
{
	if (!a || !*a)
		return *this;
	size_t at = fText.find(a);
	if (at != std::string::npos)
		fText.replace(at, strlen(a), b ? b : "");
	return *this;
}

BString& BString::ReplaceLast(const char* a, const char* b)
{
	if (!a || !*a)
		return *this;
	size_t at = fText.rfind(a);
	if (at != std::string::npos)
		fText.replace(at, strlen(a), b ? b : "");
	return *this;
}

BString& BString::ReplaceAll(const char* a, const char* b, int32 fromOffset)
{
	// Empty search text is refused because it would match at every position and the loop below
	// would not end.
	if (!a || !*a)
		return *this;
	const std::string with(b ? b : "");
	const size_t n = strlen(a);
	size_t at = fText.find(a, clamp_offset(fText, fromOffset));
	while (at != std::string::npos) {
		fText.replace(at, n, with);
		// The search goes on behind the inserted text, so a replacement that contains the search
		// text is not replaced again: "a" to "aa" turns "aba" into "aabaa".
		at = fText.find(a, at + with.size());
	}
	return *this;
}

BString& BString::ReplaceAll(char a, char b, int32 fromOffset)
{
	for (size_t i = clamp_offset(fText, fromOffset); i < fText.size(); i++)
		if (fText[i] == a)
			fText[i] = b;
	return *this;
}

BString& BString::IReplaceAll(const char* a, const char* b, int32 fromOffset)
{
	if (!a || !*a)
		return *this;
	const std::string needle = lower(a);
	const std::string with(b ? b : "");
	size_t at = lower(fText).find(needle, clamp_offset(fText, fromOffset));
	while (at != std::string::npos) {
		fText.replace(at, needle.size(), with);
		// Lowered anew each round because the replacement has changed the text and shifted the
		// offsets behind it.
		at = lower(fText).find(needle, at + with.size());
	}
	return *this;
}

BString& BString::ReplaceSet(const char* set, char with)
{
	if (!set)
		return *this;
	for (char& c : fText)
		if (strchr(set, c))
			c = with;
	return *this;
}

int32 BString::FindFirst(const char* text, int32 fromOffset) const
{
	if (!text || fromOffset < 0)
		return B_BAD_VALUE;
	// An offset past the end finds nothing and gives B_ERROR; std::string::find does not throw for
	// it.
	size_t at = fText.find(text, size_t(fromOffset));
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		return B_BAD_VALUE;
	size_t at = fText.find(c, size_t(fromOffset));
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(const char* text) const
{
	if (!text)
		return B_BAD_VALUE;
	size_t at = fText.rfind(text);
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(const char* text, int32 beforeOffset) const
{
	if (!text || beforeOffset < 0)
		return B_BAD_VALUE;
	size_t n = strlen(text);
	if (size_t(beforeOffset) < n)
		return B_ERROR;
	// The whole match must end at or before beforeOffset, while rfind limits where it starts,
	// hence the subtraction. For "abc" in "abcabc", a beforeOffset of 5 allows starts up to 2 and
	// finds 0; 6 allows 3 and finds 3.
	size_t at = fText.rfind(text, size_t(beforeOffset) - n);
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(char c) const
{
	size_t at = fText.rfind(c);
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(char c, int32 beforeOffset) const
{
	if (beforeOffset <= 0)
		return B_ERROR;
	// Looks only at bytes before beforeOffset: for '/' in "a/b/c", 3 finds offset 1 and 4 finds
	// offset 3. The check above keeps the subtraction from wrapping at 0.
	size_t at = fText.rfind(c, size_t(beforeOffset) - 1);
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::IFindFirst(const char* text, int32 fromOffset) const
{
	if (!text || fromOffset < 0)
		return B_BAD_VALUE;
	size_t at = lower(fText).find(lower(text), size_t(fromOffset));
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::IFindLast(const char* text) const
{
	if (!text)
		return B_BAD_VALUE;
	size_t at = lower(fText).rfind(lower(text));
	return at == std::string::npos ? B_ERROR : int32(at);
}

bool BString::StartsWith(const char* text) const
{
	// When this text is shorter than the prefix, compare uses the bytes there are and reports a
	// difference. An empty prefix matches.
	return text && fText.compare(0, strlen(text), text) == 0;
}

bool BString::EndsWith(const char* text) const
{
	if (!text)
		return false;
	size_t n = strlen(text);
	// The length test comes first because size() - n would wrap for a longer suffix.
	return n <= fText.size() && fText.compare(fText.size() - n, n, text) == 0;
}

// strcmp stops at the first NUL, while operator== compares the full length.
int BString::Compare(const char* text) const { return sign(strcmp(String(), text ? text : "")); }
int BString::Compare(const BString& other) const { return Compare(other.String()); }

int BString::Compare(const char* text, int32 length) const
{
	// Comparing no bytes counts as equal.
	return length <= 0 ? 0 : sign(strncmp(String(), text ? text : "", size_t(length)));
}

int BString::ICompare(const char* text) const { return sign(strcasecmp(String(), text ? text : "")); }
int BString::ICompare(const BString& other) const { return ICompare(other.String()); }

int BString::ICompare(const char* text, int32 length) const
{
	return length <= 0 ? 0 : sign(strncasecmp(String(), text ? text : "", size_t(length)));
}

bool BString::operator==(const char* text) const { return fText == (text ? text : ""); }

char BString::ByteAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fText.size())
		return 0;
	return fText[size_t(index)];
}

BString& BString::ToLower()
{
	for (char& c : fText)
		c = char(std::tolower((unsigned char)c));
	return *this;
}

BString& BString::ToUpper()
{
	for (char& c : fText)
		c = char(std::toupper((unsigned char)c));
	return *this;
}

BString& BString::Capitalize()
{
	// Everything is lowered first, so only the first byte ends up in upper case: "hELLO wORLD"
	// becomes "Hello world".
	ToLower();
	if (!fText.empty())
		fText[0] = char(std::toupper((unsigned char)fText[0]));
	return *this;
}

BString& BString::Trim()
{
	size_t first = fText.find_first_not_of(" \t\r\n");
	// Text that is empty or all blanks has no first byte to keep, and npos must not go into the
	// arithmetic below.
	if (first == std::string::npos) {
		fText.clear();
		return *this;
	}
	size_t last = fText.find_last_not_of(" \t\r\n");
	// For "  ab " first is 2 and last is 3, so 2 bytes are kept.
	fText = fText.substr(first, last - first + 1);
	return *this;
}

char* BString::LockBuffer(int32 maxLength)
{
	// Grows only, and fills the new bytes with NUL, which lets UnlockBuffer find the end of what
	// was written. The pointer holds until the string is next changed.
	if (maxLength > 0 && size_t(maxLength) > fText.size())
		fText.resize(size_t(maxLength), '\0');
	return fText.data();
}

BString& BString::UnlockBuffer(int32 length)
{
	if (length < 0)
		length = int32(strnlen(fText.c_str(), fText.size()));
	// Cannot grow the text. After LockBuffer(10) on an empty string and writing "abc",
	// UnlockBuffer() finds the NUL at 3 and keeps 3 bytes.
	fText.resize(std::min(size_t(length), fText.size()));
	return *this;
}

BString operator+(const BString& a, const BString& b) { BString r(a); r += b; return r; }
BString operator+(const BString& a, const char* b) { BString r(a); r += b; return r; }
BString operator+(const char* a, const BString& b) { BString r(a); r += b; return r; }
