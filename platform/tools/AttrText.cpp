/*
 * Converts attribute values between the text a user types and the bytes that are stored, guided by
 * a type code. TypeOfWord() finds the code for a type word, Encode() checks the text and builds
 * the bytes, and Decode() turns bytes back into text. Numbers are stored in the machine's own byte
 * order. Decode() cannot fail: bytes that do not fit their type come out as hex.
 */
#include "AttrText.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Clock.h"

namespace attr_text {

namespace {

struct Word {
	const char* name;
	type_code type;
};

constexpr Word kWords[] = {
	{"string", B_STRING_TYPE}, {"int32", B_INT32_TYPE}, {"int64", B_INT64_TYPE},
	{"bool", B_BOOL_TYPE}, {"time", B_TIME_TYPE}, {"rect", B_RECT_TYPE},
	{"raw", B_RAW_TYPE}, {"mime", B_MIME_STRING_TYPE}, {"float", B_FLOAT_TYPE},
	{"double", B_DOUBLE_TYPE},
};

// Base 0 lets the text choose: "0x10" is 16 and "010" is 8. errno is reset first because strtoll
// sets it on overflow but does not clear it on success.
bool parse_int(const char* text, int64 low, int64 high, int64* value)
{
	errno = 0;
	char* end = nullptr;
	long long parsed = strtoll(text, &end, 0);
	if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high)
		return false;
	*value = parsed;
	return true;
}

// Writes *value even when it returns false, so check the result first.
bool parse_double(const char* text, double* value)
{
	errno = 0;
	char* end = nullptr;
	*value = strtod(text, &end);
	return errno == 0 && end != text && *end == '\0';
}

// Seconds of a time typed as a number or as a local date and time
// "YYYY-MM-DD[ HH:MM[:SS]]" (read strictly, see parse_local_date_time).
bool parse_time(const char* text, int64* value)
{
	// A plain number wins over a date: "2024" means 2024 seconds, not a year. "2024-01-02" stops
	// at the first "-" here and is then read as a date. Both forms must fit 32 bits, the width in
	// which Encode() stores a time.
	if (parse_int(text, INT32_MIN, INT32_MAX, value))
		return true;
	int64 seconds;
	if (!parse_local_date_time(text, &seconds) || seconds < INT32_MIN || seconds > INT32_MAX)
		return false;
	*value = seconds;
	return true;
}

// The type of the argument sets the number of bytes, which is why callers cast to int32 or float
// first.
template <typename T>
void append(std::string* bytes, T value)
{
	bytes->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Copies with memcpy because the offset need not be aligned for T. The caller must have checked
// that enough bytes are there.
template <typename T>
T take(const std::string& bytes, size_t offset = 0)
{
	T value;
	memcpy(&value, bytes.data() + offset, sizeof(value));
	return value;
}

std::string hex(const std::string& bytes)
{
	std::string text;
	char buffer[4];
	// With a signed char, 0xff would widen to ffffffff and be cut to "fff" by the small buffer.
	for (unsigned char c : bytes) {
		snprintf(buffer, sizeof(buffer), "%02x", c);
		text += buffer;
	}
	return text;
}

} // namespace

bool TypeOfWord(const char* word, type_code* type)
{
	for (const Word& item : kWords) {
		if (strcmp(item.name, word) == 0) {
			*type = item.type;
			return true;
		}
	}
	return false;
}

// The bytes count only when this returns true: a raw value that fails midway leaves the pairs
// already converted. *error is set only on failure.
bool Encode(type_code type, const char* text, std::string* bytes, std::string* error)
{
	bytes->clear();
	int64 number;
	double real;
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
			bytes->assign(text);
			// The terminating zero is part of the stored value, so an empty string takes one byte.
			bytes->push_back('\0');
			return true;
		case B_INT32_TYPE:
			if (!parse_int(text, INT32_MIN, INT32_MAX, &number)) {
				*error = "not a 32-bit integer";
				return false;
			}
			append(bytes, int32(number));
			return true;
		case B_INT64_TYPE:
			if (!parse_int(text, INT64_MIN, INT64_MAX, &number)) {
				*error = "not a 64-bit integer";
				return false;
			}
			append(bytes, int64(number));
			return true;
		case B_BOOL_TYPE:
			if (strcmp(text, "true") == 0 || strcmp(text, "1") == 0) {
				bytes->push_back('\1');
			} else if (strcmp(text, "false") == 0 || strcmp(text, "0") == 0) {
				bytes->push_back('\0');
			} else {
				*error = "not a truth value (true, false, 1, 0)";
				return false;
			}
			return true;
		case B_TIME_TYPE:
			if (!parse_time(text, &number)) {
				*error = "not a time (seconds, or YYYY-MM-DD [HH:MM[:SS]])";
				return false;
			}
			append(bytes, int32(number));
			return true;
		case B_FLOAT_TYPE:
			if (!parse_double(text, &real)) {
				*error = "not a number";
				return false;
			}
			append(bytes, float(real));
			return true;
		case B_DOUBLE_TYPE:
			if (!parse_double(text, &real)) {
				*error = "not a number";
				return false;
			}
			append(bytes, real);
			return true;
		case B_RECT_TYPE: {
			float values[4];
			int used = 0;
			char extra;
			// Numbers must be separated by blanks or commas. The %c catches trailing text:
			// "1,2,3,4" converts four items, while "1,2,3,4 x" converts five and is refused.
			if (sscanf(text, "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f %c%n", &values[0], &values[1],
					&values[2], &values[3], &extra, &used) != 4) {
				*error = "not four numbers (left top right bottom)";
				return false;
			}
			for (float value : values)
				append(bytes, value);
			return true;
		}
		case B_RAW_TYPE: {
			// Blanks and colons may stand anywhere, so "de:ad be" becomes the three bytes de, ad,
			// be. Text without digits gives an empty value.
			std::string digits;
			for (const char* p = text; *p; p++) {
				if (*p == ' ' || *p == ':')
					continue;
				digits += *p;
			}
			if (digits.size() % 2 != 0) {
				*error = "an odd number of hex digits";
				return false;
			}
			for (size_t i = 0; i < digits.size(); i += 2) {
				char pair[3] = {digits[i], digits[i + 1], '\0'};
				char* end = nullptr;
				long value = strtol(pair, &end, 16);
				// strtol alone would accept a sign or blank in front, as in "+f", so the first
				// character is checked separately; the end test covers the second one.
				if (*end != '\0' || !isxdigit(uint8(pair[0]))) {
					*error = "not hex digits";
					return false;
				}
				bytes->push_back(char(value));
			}
			return true;
		}
	}
	*error = "unknown type";
	return false;
}

std::string Decode(type_code type, const std::string& bytes)
{
	char buffer[128];
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
		case B_MIME_TYPE: {
			std::string text = bytes;
			// Takes off every trailing zero byte, not just the one Encode() adds.
			while (!text.empty() && text.back() == '\0')
				text.pop_back();
			return text;
		}
		case B_INT32_TYPE:
			if (bytes.size() == 4)
				return std::to_string(take<int32>(bytes));
			break;
		case B_INT64_TYPE:
			if (bytes.size() == 8)
				return std::to_string(take<int64>(bytes));
			break;
		case B_BOOL_TYPE:
			if (bytes.size() == 1)
				return bytes[0] ? "true" : "false";
			break;
		// Accepts 8-byte times as well as the 4-byte ones that Encode() writes, and prints
		// seconds, not a date.
		case B_TIME_TYPE:
			if (bytes.size() == 4)
				return std::to_string(take<int32>(bytes));
			if (bytes.size() == 8)
				return std::to_string(take<int64>(bytes));
			break;
		case B_FLOAT_TYPE:
			if (bytes.size() == 4) {
				// %g keeps six significant digits: 0.1234567 prints as 0.123457, so encoding the
				// text again may give other bytes.
				snprintf(buffer, sizeof(buffer), "%g", double(take<float>(bytes)));
				return buffer;
			}
			break;
		case B_DOUBLE_TYPE:
			if (bytes.size() == 8) {
				snprintf(buffer, sizeof(buffer), "%g", take<double>(bytes));
				return buffer;
			}
			break;
		case B_RECT_TYPE:
			if (bytes.size() == 16) {
				snprintf(buffer, sizeof(buffer), "%g %g %g %g", double(take<float>(bytes, 0)),
					double(take<float>(bytes, 4)), double(take<float>(bytes, 8)),
					double(take<float>(bytes, 12)));
				return buffer;
			}
			break;
	}
	// Reached for types without a case and for sizes that do not match: an int32 value of the
	// bytes 1, 2, 3 gives "010203".
	return hex(bytes);
}

std::string TypeName(type_code type)
{
	char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), '\0'};
	for (int i = 0; i < 4; i++) {
		// One character outside printable ASCII turns the whole code into a number: B_INT32_TYPE
		// gives "LONG", but 1 gives "0x00000001".
		if (uint8(code[i]) < 0x20 || uint8(code[i]) >= 0x7f) {
			char buffer[16];
			snprintf(buffer, sizeof(buffer), "0x%08" PRIx32, type);
			return buffer;
		}
	}
	return code;
}

} // namespace attr_text
