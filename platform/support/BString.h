// A byte string with the editing calls the programs use. Lengths and offsets
// are in bytes; the text is always NUL-terminated.
#pragma once

#include <string>

#include "SupportDefs.h"

// Wraps one std::string and offers C-style text calls on it. Plain C strings convert to it and it
// converts back, so it can be passed where either is expected. Most changing methods return the
// object itself for chaining. Positions are int32 byte offsets, so a multi-byte character takes
// several of them, and searches use values below zero for failure.
class BString {
public:
	BString();
	BString(const char* text);
	BString(const char* text, int32 maxLength);
	BString(const BString& other);
	BString(BString&& other) noexcept;
	// Explicit, unlike the C string constructor; it takes the full length, including NUL bytes
	// inside the text.
	explicit BString(const std::string& text);
	~BString();

	// The pointer belongs to the string and holds only until the text is changed or the object
	// goes away.
	const char* String() const { return fText.c_str(); }
	int32 Length() const { return int32(fText.size()); }
	// Counts UTF-8 characters, so it can be less than Length(); do not use it as an offset.
	int32 CountChars() const;
	bool IsEmpty() const { return fText.empty(); }

	BString& operator=(const BString& other);
	BString& operator=(BString&& other) noexcept;
	BString& operator=(const char* text);
	BString& operator=(char c);
	BString& SetTo(const char* text);
	BString& SetTo(const char* text, int32 maxLength);
	BString& SetTo(char c, int32 count);
	// Lets the compiler check arguments against the format. The hidden this is argument 1, so the
	// format is 2 and the values start at 3.
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

	BString& operator+=(const BString& other);
	BString& operator+=(const char* text);
	BString& operator+=(char c);
	BString& Append(const BString& other);
	BString& Append(const char* text);
	BString& Append(const char* text, int32 length);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* text);
	BString& Prepend(const BString& other);
	BString& Insert(const char* text, int32 position);
	BString& Insert(char c, int32 count, int32 position);

	BString& operator<<(const char* text);
	BString& operator<<(const BString& other);
	BString& operator<<(char c);
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);
	BString& operator<<(double value);

	BString& Truncate(int32 newLength);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const char* text);
	BString& RemoveLast(const char* text);
	BString& RemoveAll(const char* text);
	BString& RemoveSet(const char* setOfCharsToRemove);
	BString& MoveInto(BString& into, int32 from, int32 length);
	// This form replaces the text of into and empties it on a bad range. The char* form below
	// writes raw bytes without a terminator.
	void CopyInto(BString& into, int32 from, int32 length) const;
	void CopyInto(char* into, int32 from, int32 length) const;

	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	// A negative fromOffset counts as 0 here, while FindFirst refuses it with B_BAD_VALUE.
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& ReplaceSet(const char* setOfChars, char with);

	// Offsets of a text, or B_ERROR when it is not there.
	int32 FindFirst(const char* text, int32 fromOffset = 0) const;
	int32 FindFirst(char c, int32 fromOffset = 0) const;
	int32 FindLast(const char* text) const;
	// beforeOffset bounds the end of the match, not its start.
	int32 FindLast(const char* text, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const char* text, int32 fromOffset = 0) const;
	int32 IFindLast(const char* text) const;

	bool StartsWith(const char* text) const;
	bool EndsWith(const char* text) const;

	// These return exactly -1, 0 or 1; null text compares as empty.
	int Compare(const char* text) const;
	int Compare(const BString& other) const;
	int Compare(const char* text, int32 length) const;
	int ICompare(const char* text) const;
	int ICompare(const BString& other) const;
	int ICompare(const char* text, int32 length) const;

	bool operator==(const BString& other) const { return fText == other.fText; }
	bool operator==(const char* text) const;
	bool operator!=(const BString& other) const { return fText != other.fText; }
	bool operator!=(const char* text) const { return !(*this == text); }
	// Orders by unsigned byte value, so "Z" comes before "a"; ICompare ignores case.
	bool operator<(const BString& other) const { return fText < other.fText; }
	bool operator>(const BString& other) const { return fText > other.fText; }
	bool operator<=(const BString& other) const { return fText <= other.fText; }
	bool operator>=(const BString& other) const { return fText >= other.fText; }

	// The index is not checked and must lie inside the text; ByteAt gives 0 for one outside.
	char operator[](int32 index) const { return fText[size_t(index)]; }
	char& operator[](int32 index) { return fText[size_t(index)]; }
	char ByteAt(int32 index) const;
	// Gives the same pointer as String(), with the same lifetime, so one taken from a temporary
	// does not outlast the expression.
	operator const char*() const { return String(); }

	BString& ToLower();
	BString& ToUpper();
	BString& Capitalize();
	BString& Trim();

	// Direct access to the bytes; maxLength grows the buffer, UnlockBuffer
	// takes the length given or the position of the first NUL.
	char* LockBuffer(int32 maxLength);
	BString& UnlockBuffer(int32 length = -1);

	const std::string& StdString() const { return fText; }

private:
	std::string fText;
};

// Free functions, so the left side may be a plain C string. The operands stay unchanged.
BString operator+(const BString& a, const BString& b);
BString operator+(const BString& a, const char* b);
BString operator+(const char* a, const BString& b);
