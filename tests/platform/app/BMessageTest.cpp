// Fields of messages, their flat form and how damaged flat buffers are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BMessage.h"
#include "BMessenger.h"
#include "entry_ref.h"

namespace {

// Writes flat messages by hand, to make damaged ones with a valid checksum.
class FlatWriter {
public:
	// Appends the four bytes in the host's byte order. Like the other writers it returns the
	// object, so a chain of calls reads in the order of the bytes in the buffer.
	FlatWriter& U32(uint32 value)
	{
		fBytes.append(reinterpret_cast<const char*>(&value), 4);
		return *this;
	}
	FlatWriter& Bytes(const std::string& bytes)
	{
		fBytes += bytes;
		return *this;
	}
	// Writes 24 bytes: the magic at 0, version at 4, what at 8, flags at 12, field count at 16 and
	// total size at 20. The parameters come in another order, so that flags and version can be
	// left out. Call it first, since Sealed relies on the offset of the total size.
	FlatWriter& Header(uint32 what, uint32 fieldCount, uint32 totalSize, uint32 flags = 0,
		uint32 version = 1)
	{
		fBytes += "AgMs";
		return U32(version).U32(what).U32(flags).U32(fieldCount).U32(totalSize);
	}
	// Writes the name's length, the name without a closing NUL, then type, flags and value count.
	// The values follow through Value. The count is not compared with the values really written,
	// which lets a case claim too many.
	FlatWriter& Field(const std::string& name, uint32 type, uint32 flags, uint32 count)
	{
		return U32(uint32(name.size())).Bytes(name).U32(type).U32(flags).U32(count);
	}
	// Each value carries its own length, even in fields marked as fixed size.
	FlatWriter& Value(const std::string& bytes)
	{
		return U32(uint32(bytes.size())).Bytes(bytes);
	}
	// The buffer with its total size patched in (unless keepSize) and the
	// checksum appended.
	std::string Sealed(bool keepSize = false) const
	{
		std::string out = fBytes;
		if (!keepSize) {
			// Counts the four checksum bytes that are not there yet: a header alone has 24 bytes
			// and gets the total size 28.
			uint32 size = uint32(out.size() + 4);
			// Offset 20 lies behind the magic and four numbers of four bytes each. The patch must
			// come before Seal, because the checksum covers the size as well.
			memcpy(&out[20], &size, 4);
		}
		return Seal(out);
	}
	// Appends the checksum of everything before it. It works on a copy, so a caller can pass a
	// changed part of a real buffer and get it sealed again.
	static std::string Seal(std::string out)
	{
		uint32 crc = Crc32(out);
		out.append(reinterpret_cast<const char*>(&crc), 4);
		return out;
	}
	// The common CRC-32, one bit at a time: it starts with all bits set, shifts right, and inverts
	// the result. The text "123456789" gives 0xcbf43926. It is computed here without the message
	// code, so the tests do not depend on that code for their checksums.
	static uint32 Crc32(const std::string& data)
	{
		uint32 crc = 0xffffffffu;
		for (unsigned char c : data) {
			crc ^= c;
			for (int k = 0; k < 8; k++)
				crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
		}
		return crc ^ 0xffffffffu;
	}

private:
	std::string fBytes;
};

// The bytes of one number, for use as the content of an int32 value; Value adds the length in
// front.
std::string Le32(uint32 value)
{
	return std::string(reinterpret_cast<const char*>(&value), 4);
}

// Uses EXPECT because an ASSERT cannot return from a function with a result. After a failure the
// caller goes on with whatever the string holds.
std::string Flat(const BMessage& message)
{
	std::string flat;
	EXPECT_EQ(message.Flatten(&flat), B_OK);
	return flat;
}

// A message with one field of every kind, nested message included.
BMessage Sample()
{
	BMessage inner('innr');
	inner.AddString("text", "inside");
	inner.AddInt32("number", -7);
	BMessage message('SMPL');
	// The name is added twice so that the sample also has a field with more than one value.
	message.AddString("name", "Agendo");
	message.AddString("name", "second");
	message.AddInt32("count", 42);
	message.AddBool("flag", true);
	message.AddRect("frame", BRect(1, 2, 30, 40));
	message.AddMessage("inner", &inner);
	entry_ref ref("/home/user/events", "Dentist");
	message.AddRef("refs", &ref);
	message.AddData("blob", B_RAW_TYPE, "\x00\x01\x02", 3, false);
	return message;
}

// Counterpart of Keeper: a refused Unflatten must leave the target as it was. The number of names
// matters too, since it would reveal fields left over from a half-read buffer.
void ExpectUnchanged(const BMessage& message)
{
	EXPECT_EQ(message.what, uint32('KEEP'));
	EXPECT_STREQ(message.GetString("kept"), "yes");
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
}

// Gives the target a known content before a damaged buffer is read into it. An empty target could
// not show whether a refusal had cleared it.
BMessage Keeper()
{
	BMessage message('KEEP');
	message.AddString("kept", "yes");
	return message;
}

} // namespace

// Round trip of every field type

struct RoundTripCase {
	const char* name;
	std::function<void(BMessage&)> fill;
	std::function<void(const BMessage&)> check;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, SurvivesFlattenAndUnflatten)
{
	const RoundTripCase& c = GetParam();
	BMessage original('RTRP');
	c.fill(original);
	std::string flat = Flat(original);
	// FlattenedSize must agree with the bytes really written, because callers use such a size to
	// prepare a buffer.
	EXPECT_EQ(ssize_t(flat.size()), original.FlattenedSize());

	BMessage copy;
	ASSERT_EQ(copy.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	EXPECT_EQ(copy.what, uint32('RTRP'));
	c.check(copy);
	EXPECT_TRUE(copy.HasSameData(original));
	// Flattening again gives the same bytes.
	EXPECT_EQ(Flat(copy), flat);
}

// Numbers are mostly tried at the ends of their ranges, where a wrong width or sign would show. An
// ASSERT in a check function leaves only that function; the test then goes on to its remaining
// comparisons.
const RoundTripCase kRoundTripCases[] = {
	{"Int8", [](BMessage& m) { m.AddInt8("v", -128); m.AddInt8("v", 127); },
		[](const BMessage& m) {
			int8 v;
			ASSERT_EQ(m.FindInt8("v", 0, &v), B_OK); EXPECT_EQ(v, -128);
			ASSERT_EQ(m.FindInt8("v", 1, &v), B_OK); EXPECT_EQ(v, 127);
		}},
	{"UInt8", [](BMessage& m) { m.AddUInt8("v", 255); },
		[](const BMessage& m) { uint8 v; ASSERT_EQ(m.FindUInt8("v", &v), B_OK); EXPECT_EQ(v, 255); }},
	{"Int16", [](BMessage& m) { m.AddInt16("v", -32768); },
		[](const BMessage& m) { int16 v; ASSERT_EQ(m.FindInt16("v", &v), B_OK); EXPECT_EQ(v, -32768); }},
	{"UInt16", [](BMessage& m) { m.AddUInt16("v", 65535); },
		[](const BMessage& m) { uint16 v; ASSERT_EQ(m.FindUInt16("v", &v), B_OK); EXPECT_EQ(v, 65535); }},
	{"Int32", [](BMessage& m) { m.AddInt32("v", INT32_MIN); m.AddInt32("v", 0); m.AddInt32("v", INT32_MAX); },
		[](const BMessage& m) {
			int32 v;
			ASSERT_EQ(m.FindInt32("v", 0, &v), B_OK); EXPECT_EQ(v, INT32_MIN);
			ASSERT_EQ(m.FindInt32("v", 2, &v), B_OK); EXPECT_EQ(v, INT32_MAX);
			// Three values have the indexes 0 to 2, so 3 is the first one past the end.
			EXPECT_EQ(m.FindInt32("v", 3, &v), B_BAD_INDEX);
		}},
	{"UInt32", [](BMessage& m) { m.AddUInt32("v", 0xdeadbeef); },
		[](const BMessage& m) { uint32 v; ASSERT_EQ(m.FindUInt32("v", &v), B_OK); EXPECT_EQ(v, 0xdeadbeefu); }},
	{"Int64", [](BMessage& m) { m.AddInt64("v", INT64_MIN); },
		[](const BMessage& m) { int64 v; ASSERT_EQ(m.FindInt64("v", &v), B_OK); EXPECT_EQ(v, INT64_MIN); }},
	{"UInt64", [](BMessage& m) { m.AddUInt64("v", UINT64_MAX); },
		[](const BMessage& m) { uint64 v; ASSERT_EQ(m.FindUInt64("v", &v), B_OK); EXPECT_EQ(v, UINT64_MAX); }},
	{"Bool", [](BMessage& m) { m.AddBool("v", true); m.AddBool("v", false); },
		[](const BMessage& m) {
			bool v;
			ASSERT_EQ(m.FindBool("v", 0, &v), B_OK); EXPECT_TRUE(v);
			ASSERT_EQ(m.FindBool("v", 1, &v), B_OK); EXPECT_FALSE(v);
		}},
	{"Float", [](BMessage& m) { m.AddFloat("v", -1.5f); },
		[](const BMessage& m) { float v; ASSERT_EQ(m.FindFloat("v", &v), B_OK); EXPECT_EQ(v, -1.5f); }},
	{"Double", [](BMessage& m) { m.AddDouble("v", 3.141592653589793); },
		[](const BMessage& m) { double v; ASSERT_EQ(m.FindDouble("v", &v), B_OK); EXPECT_EQ(v, 3.141592653589793); }},
	{"String", [](BMessage& m) { m.AddString("v", ""); m.AddString("v", BString("zwei Wörter")); },
		[](const BMessage& m) {
			// The empty string comes first and must stay a value of its own, not vanish or be
			// taken for a missing one.
			const char* s;
			ASSERT_EQ(m.FindString("v", 0, &s), B_OK); EXPECT_STREQ(s, "");
			BString b;
			ASSERT_EQ(m.FindString("v", 1, &b), B_OK); EXPECT_EQ(b, "zwei Wörter");
		}},
	{"Rect", [](BMessage& m) { m.AddRect("v", BRect(-1.5f, 2, 300.25f, 400)); },
		[](const BMessage& m) {
			BRect r;
			ASSERT_EQ(m.FindRect("v", &r), B_OK);
			EXPECT_EQ(r.left, -1.5f); EXPECT_EQ(r.top, 2); EXPECT_EQ(r.right, 300.25f); EXPECT_EQ(r.bottom, 400);
		}},
	{"Point", [](BMessage& m) { m.AddPoint("v", BPoint(12.5f, -3)); },
		[](const BMessage& m) { BPoint p; ASSERT_EQ(m.FindPoint("v", &p), B_OK); EXPECT_EQ(p, BPoint(12.5f, -3)); }},
	{"Color", [](BMessage& m) { m.AddColor("v", make_color(1, 2, 3, 4)); },
		[](const BMessage& m) { rgb_color c; ASSERT_EQ(m.FindColor("v", &c), B_OK); EXPECT_EQ(c, make_color(1, 2, 3, 4)); }},
	{"Pointer", [](BMessage& m) { m.AddPointer("v", reinterpret_cast<void*>(uintptr_t(0x12345678))); },
		[](const BMessage& m) {
			void* p;
			ASSERT_EQ(m.FindPointer("v", &p), B_OK);
			EXPECT_EQ(p, reinterpret_cast<void*>(uintptr_t(0x12345678)));
			// Reads the same value as raw bytes: a pointer takes 8 bytes in its field.
			ssize_t size;
			const void* data;
			ASSERT_EQ(m.FindData("v", B_POINTER_TYPE, &data, &size), B_OK);
			EXPECT_EQ(size, 8);
		}},
	{"Ref", [](BMessage& m) {
			entry_ref a("/home/user/events", "Zahnarzt 10%");
			// An entry directly below the root keeps "/" as its parent, not an empty path.
			entry_ref b("/", "top level");
			m.AddRef("v", &a);
			m.AddRef("v", &b);
		},
		[](const BMessage& m) {
			entry_ref r;
			ASSERT_EQ(m.FindRef("v", 0, &r), B_OK);
			EXPECT_STREQ(r.parent_path(), "/home/user/events");
			EXPECT_STREQ(r.name, "Zahnarzt 10%");
			ASSERT_EQ(m.FindRef("v", 1, &r), B_OK);
			EXPECT_STREQ(r.parent_path(), "/");
			EXPECT_STREQ(r.name, "top level");
		}},
	{"Message", [](BMessage& m) {
			BMessage inner('INNR');
			inner.AddString("s", "deep");
			// Two levels of nesting, so the inner message must carry its own nested field through
			// the round trip.
			BMessage innermost('MOST');
			innermost.AddInt32("i", 9);
			inner.AddMessage("m", &innermost);
			m.AddMessage("v", &inner);
		},
		[](const BMessage& m) {
			BMessage inner, innermost;
			ASSERT_EQ(m.FindMessage("v", &inner), B_OK);
			EXPECT_EQ(inner.what, uint32('INNR'));
			EXPECT_STREQ(inner.GetString("s"), "deep");
			ASSERT_EQ(inner.FindMessage("m", &innermost), B_OK);
			EXPECT_EQ(innermost.GetInt32("i", 0), 9);
		}},
	{"RawData", [](BMessage& m) {
			// The NUL in the middle must survive, so the length 3 is given and the check compares
			// by length. The second value has no bytes at all, which raw data allows, unlike a
			// string, which needs at least its closing NUL.
			m.AddData("v", 'MyTp', "a\0b", 3, false);
			m.AddData("v", 'MyTp', "", 0, false);
		},
		[](const BMessage& m) {
			const void* data;
			ssize_t size;
			ASSERT_EQ(m.FindData("v", 'MyTp', 0, &data, &size), B_OK);
			EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), std::string("a\0b", 3));
			ASSERT_EQ(m.FindData("v", 'MyTp', 1, &data, &size), B_OK);
			EXPECT_EQ(size, 0);
			type_code type;
			int32 count;
			ASSERT_EQ(m.GetInfo("v", &type, &count), B_OK);
			EXPECT_EQ(type, type_code('MyTp'));
			EXPECT_EQ(count, 2);
		}},
	{"Empty", [](BMessage&) {}, [](const BMessage& m) { EXPECT_TRUE(m.IsEmpty()); }},
	{"ManyNames", [](BMessage& m) {
			// Adds n0 to n49, enough names to show that lookup still works in a message with many
			// fields.
			for (int i = 0; i < 50; i++)
				m.AddInt32(("n" + std::to_string(i)).c_str(), i);
		},
		[](const BMessage& m) {
			EXPECT_EQ(m.CountNames(B_INT32_TYPE), 50);
			EXPECT_EQ(m.GetInt32("n49", -1), 49);
		}},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Types, RoundTrip, testing::ValuesIn(kRoundTripCases),
	[](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(BMessageFlat, FlattensIntoBuffersAndStrings)
{
	BMessage message = Sample();
	std::string flat = Flat(message);
	std::vector<char> buffer(flat.size());
	// One byte too few must give an error; the exact size on the next line must be enough.
	EXPECT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size() - 1)), B_BUFFER_OVERFLOW);
	ASSERT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size())), B_OK);
	EXPECT_EQ(std::string(buffer.begin(), buffer.end()), flat);

	BString text;
	ASSERT_EQ(message.Flatten(&text), B_OK);
	// The flat form contains zero bytes, for example in its version number, so the string has to
	// keep the full length and not end at the first NUL.
	ASSERT_EQ(size_t(text.Length()), flat.size());
	BMessage fromText;
	ASSERT_EQ(fromText.Unflatten(text.String(), text.Length()), B_OK);
	EXPECT_TRUE(fromText.HasSameData(message, false, true));
}

TEST(BMessageFlat, ReadsAMessageAtTheStartOfALargerBuffer)
{
	// The total size in the header says where the message ends, so bytes behind it are no error.
	// That differs from extra bytes counted in the total size, which the damage cases expect to be
	// refused.
	std::string flat = Flat(Sample()) + "trailing bytes of something else";
	BMessage message;
	ASSERT_EQ(message.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	EXPECT_EQ(message.what, uint32('SMPL'));
}

// Damaged buffers

TEST(BMessageDamage, EveryTruncationIsRefused)
{
	std::string flat = Flat(Sample());
	// Runs from the empty buffer to one byte short of the whole, so each cut is tried, within the
	// header, a field or the checksum. A fresh Keeper for each length keeps the results apart.
	for (size_t length = 0; length < flat.size(); length++) {
		BMessage message = Keeper();
		EXPECT_NE(message.Unflatten(flat.data(), ssize_t(length)), B_OK) << "length " << length;
		ExpectUnchanged(message);
	}
}

TEST(BMessageDamage, EveryChangedByteIsRefused)
{
	std::string flat = Flat(Sample());
	for (size_t at = 0; at < flat.size(); at++) {
		// Changes the lowest bit, the highest bit or all eight. No mask is zero, so the byte is
		// different each time: 0x41 becomes 0x40, 0xc1 or 0xbe. The checksum's own four bytes are
		// covered as well.
		for (unsigned char flip : {0x01, 0x80, 0xff}) {
			std::string damaged = flat;
			damaged[at] = char(damaged[at] ^ flip);
			BMessage message = Keeper();
			EXPECT_NE(message.Unflatten(damaged.data(), ssize_t(damaged.size())), B_OK)
				<< "byte " << at << " ^ " << int(flip);
			ExpectUnchanged(message);
		}
	}
}

struct DamageCase {
	const char* name;
	// A function, not a finished string, so the buffer is built while its test runs and a failure
	// inside Flat is reported for that test.
	std::function<std::string()> make;
};

class Damaged : public testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, IsRefusedWithAnError)
{
	std::string flat = GetParam().make();
	BMessage message = Keeper();
	EXPECT_NE(message.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	ExpectUnchanged(message);
	// Through a field of another message it is refused as well.
	BMessage outer;
	// The nested bytes must be checked on adding, not when they are later read. The missing field
	// afterwards shows that the failed call left nothing behind.
	EXPECT_NE(outer.AddData("m", B_MESSAGE_TYPE, flat.data(), ssize_t(flat.size()), false), B_OK);
	EXPECT_FALSE(outer.HasMessage("m"));
}

// Flag 1 marks values of fixed size. With a valueSize of 4 the buffer is valid; another size makes
// the damage. All bytes are 1, so a valid value reads as 0x01010101 in either byte order.
std::string Int32Field(const char* name, uint32 count, uint32 valueSize)
{
	FlatWriter w;
	// The total size 0 is only a placeholder, which Sealed overwrites.
	w.Header('DAMG', 1, 0).Field(name, B_INT32_TYPE, 1, count);
	for (uint32 i = 0; i < count; i++)
		w.Value(std::string(valueSize, '\x01'));
	return w.Sealed();
}

// Wraps the bytes as the one value of a field and seals the result. The outer message is then in
// order with a valid checksum, so a refusal has to come from looking into the inner one.
std::string NestedIn(const std::string& inner)
{
	return FlatWriter().Header('OUTR', 1, 0).Field("m", B_MESSAGE_TYPE, 0, 1).Value(inner).Sealed();
}

// Counts the messages around the leaf: 0 gives the leaf alone, 2 gives a NEST within a NEST around
// it.
std::string DeeplyNested(int levels)
{
	BMessage message('LEAF');
	for (int i = 0; i < levels; i++) {
		BMessage outer('NEST');
		outer.AddMessage("m", &message);
		// The message built so far becomes the content of the next pass, so the nesting grows from
		// the inside out.
		message = outer;
	}
	return Flat(message);
}

// Most buffers get a correct checksum, so the check named by the case must refuse them.
// Sealed(true) keeps a wrong total size, such as 1000 for a buffer of 28 bytes. BadMagic cuts off
// the old checksum and seals the changed bytes again. A ref value is a parent and a leaf, each
// closed by a NUL: "/tmp" with its NUL alone lacks the leaf, and a third part is one too many.
const DamageCase kDamageCases[] = {
	{"Empty", [] { return std::string(); }},
	{"BadMagic", [] { std::string f = Flat(Sample()); f[0] = 'X'; return FlatWriter::Seal(f.substr(0, f.size() - 4)); }},
	{"UnknownVersion", [] { return FlatWriter().Header('DAMG', 0, 0, 0, 2).Sealed(); }},
	{"UnknownMessageFlags", [] { return FlatWriter().Header('DAMG', 0, 0, 0x80).Sealed(); }},
	{"TotalSizeBeyondBuffer", [] { return FlatWriter().Header('DAMG', 0, 1000).Sealed(true); }},
	{"TotalSizeBelowHeader", [] { return FlatWriter().Header('DAMG', 0, 8).Sealed(true); }},
	{"TotalSizeHuge", [] { return FlatWriter().Header('DAMG', 0, 0xffffffffu).Sealed(true); }},
	{"FieldCountPastTheEnd", [] { return FlatWriter().Header('DAMG', 3, 0).Field("a", B_INT32_TYPE, 1, 1).Value(Le32(1)).Sealed(); }},
	{"FieldCountHuge", [] { return FlatWriter().Header('DAMG', 0xffffffffu, 0).Sealed(); }},
	{"NameLengthHuge", [] { return FlatWriter().Header('DAMG', 1, 0).U32(0xfffffff0u).Bytes("abc").Sealed(); }},
	{"NameLengthZero", [] { return FlatWriter().Header('DAMG', 1, 0).Field("", B_INT32_TYPE, 1, 1).Value(Le32(1)).Sealed(); }},
	{"NameWithNul", [] { return FlatWriter().Header('DAMG', 1, 0).Field(std::string("a\0b", 3), B_INT32_TYPE, 1, 1).Value(Le32(1)).Sealed(); }},
	{"DuplicateName", [] {
			// Both fields are well formed and the field count is right; only the repeated name is
			// wrong.
			return FlatWriter().Header('DAMG', 2, 0)
				.Field("a", B_INT32_TYPE, 1, 1).Value(Le32(1))
				.Field("a", B_INT32_TYPE, 1, 1).Value(Le32(2)).Sealed();
		}},
	{"TypeZero", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", 0, 0, 1).Value("x").Sealed(); }},
	{"TypeAny", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_ANY_TYPE, 0, 1).Value("x").Sealed(); }},
	{"UnknownFieldFlags", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_RAW_TYPE, 6, 1).Value("x").Sealed(); }},
	{"FixedTypeNotMarkedFixed", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_INT32_TYPE, 0, 1).Value(Le32(1)).Sealed(); }},
	{"ValueCountZero", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_INT32_TYPE, 1, 0).Sealed(); }},
	{"ValueCountPastTheEnd", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_INT32_TYPE, 1, 5).Value(Le32(1)).Sealed(); }},
	{"ValueCountHuge", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_INT32_TYPE, 1, 0x7fffffffu).Value(Le32(1)).Sealed(); }},
	{"ValueLengthHuge", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_RAW_TYPE, 0, 1).U32(0xffffff00u).Bytes("xyz").Sealed(); }},
	{"Int32OfThreeBytes", [] { return Int32Field("a", 1, 3); }},
	{"Int32OfEightBytes", [] { return Int32Field("a", 1, 8); }},
	{"FixedSizesDiffer", [] {
			// Flag 1 promises values of equal size, but the first has two bytes and the second
			// three.
			return FlatWriter().Header('DAMG', 1, 0).Field("a", B_RAW_TYPE, 1, 2)
				.Value("ab").Value("abc").Sealed();
		}},
	{"BoolOfTwo", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_BOOL_TYPE, 1, 1).Value("\x02").Sealed(); }},
	{"StringWithoutNul", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_STRING_TYPE, 0, 1).Value("abc").Sealed(); }},
	{"StringEmptyValue", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_STRING_TYPE, 0, 1).Value("").Sealed(); }},
	{"RefWithoutLeaf", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_REF_TYPE, 0, 1).Value(std::string("/tmp\0", 5)).Sealed(); }},
	{"RefRelativeParent", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_REF_TYPE, 0, 1).Value(std::string("tmp\0x\0", 6)).Sealed(); }},
	{"RefThreeParts", [] { return FlatWriter().Header('DAMG', 1, 0).Field("a", B_REF_TYPE, 0, 1).Value(std::string("/tmp\0x\0y\0", 9)).Sealed(); }},
	{"BytesAfterTheLastField", [] { return FlatWriter().Header('DAMG', 0, 0).Bytes("junk").Sealed(); }},
	{"NestedTruncated", [] { std::string inner = Flat(Sample()); return NestedIn(inner.substr(0, inner.size() - 9)); }},
	{"NestedBadChecksum", [] { std::string inner = Flat(Sample()); inner[30] ^= 0x20; return NestedIn(inner); }},
	{"NestedDamagedDeepInside", [] {
			// An int32 of five bytes lies under three wrappers, each with a valid checksum. Only a
			// reader that checks all the way down can find it.
			std::string bad = Int32Field("x", 1, 5);
			return NestedIn(NestedIn(NestedIn(bad)));
		}},
	{"NestedNotAMessage", [] { return NestedIn("just some text"); }},
	{"NestedBeyondTheDepthLimit", [] { return DeeplyNested(BMessage::kMaxNesting + 2); }},
};

INSTANTIATE_TEST_SUITE_P(Buffers, Damaged, testing::ValuesIn(kDamageCases),
	[](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// Guards the damage table: if FlatWriter made unreadable buffers, those cases would be refused for
// the wrong reason and still pass.
TEST(BMessageDamage, TheHandWrittenFormIsRead)
{
	// The writer the damaged cases are made with gives readable buffers.
	std::string flat = FlatWriter().Header('HAND', 2, 0)
		.Field("a", B_INT32_TYPE, 1, 2).Value(Le32(5)).Value(Le32(6))
		.Field("m", B_MESSAGE_TYPE, 0, 1).Value(Int32Field("x", 1, 4)).Sealed();
	BMessage message;
	ASSERT_EQ(message.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	// The arguments are name, index and default: index 1 is the second value, 6, while 0 would
	// mean that it was not found.
	EXPECT_EQ(message.GetInt32("a", 1, 0), 6);
	BMessage inner;
	ASSERT_EQ(message.FindMessage("m", &inner), B_OK);
	EXPECT_EQ(inner.what, uint32('DAMG'));
	EXPECT_EQ(inner.GetInt32("x", 0), 0x01010101);
}

// Counterpart of the case in the damage table: kMaxNesting wrappers around the leaf are read,
// kMaxNesting + 2 are refused. A change to how levels are counted has to satisfy both.
TEST(BMessageDamage, NestingUpToTheLimitIsRead)
{
	std::string flat = DeeplyNested(BMessage::kMaxNesting);
	BMessage message;
	EXPECT_EQ(message.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
}

TEST(BMessageDamage, NullAndNegativeSizesAreRefused)
{
	// One target serves both calls, so the final check covers them together. Here the exact error
	// matters, not just that there is one.
	BMessage message = Keeper();
	EXPECT_EQ(message.Unflatten(nullptr, 10), B_BAD_VALUE);
	std::string flat = Flat(Sample());
	EXPECT_EQ(message.Unflatten(flat.data(), -1), B_BAD_VALUE);
	ExpectUnchanged(message);
}

// Fields

TEST(BMessageFields, NamesHoldValuesOfOneType)
{
	BMessage message;
	ASSERT_EQ(message.AddInt32("n", 1), B_OK);
	// The name already holds an int32, so the string is turned away. Looking it up as a string
	// then gives B_BAD_TYPE, while an unknown name gives B_NAME_NOT_FOUND.
	EXPECT_EQ(message.AddString("n", "text"), B_BAD_TYPE);
	const char* text;
	EXPECT_EQ(message.FindString("n", &text), B_BAD_TYPE);
	EXPECT_EQ(message.FindString("missing", &text), B_NAME_NOT_FOUND);
	int32 value;
	// An index past the end and a negative one are different errors: the first can end a loop over
	// the values, the second is a wrong argument.
	EXPECT_EQ(message.FindInt32("n", 1, &value), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32("n", -1, &value), B_BAD_VALUE);
	EXPECT_EQ(message.FindInt32(nullptr, &value), B_BAD_VALUE);
	EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddInt32("", 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE);
	// The first value of a fixed-size field sets the size for those that follow: after two bytes,
	// three are refused.
	EXPECT_EQ(message.AddData("f", B_RAW_TYPE, "ab", 2, true), B_OK);
	EXPECT_EQ(message.AddData("f", B_RAW_TYPE, "abc", 3, true), B_BAD_VALUE);
	// AddData applies the rules of the type it is given: an int32 needs four bytes, a string must
	// include its closing NUL, and a message must be a readable flat one.
	EXPECT_EQ(message.AddData("i", B_INT32_TYPE, "ab", 2), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("s", B_STRING_TYPE, "ab", 2), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("m", B_MESSAGE_TYPE, "garbage", 7), B_NOT_A_MESSAGE);
}

TEST(BMessageFields, ReplaceRemoveAndInfo)
{
	BMessage message('INFO');
	message.AddString("s", "one");
	message.AddString("s", "two");
	message.AddString("s", "three");
	message.AddInt32("i", 5);
	message.AddBool("b", false);

	// The new value is longer than the old one, so this also shows that its neighbour at index 2
	// is not overwritten or moved.
	EXPECT_EQ(message.ReplaceString("s", 1, "a much longer second value"), B_OK);
	EXPECT_STREQ(message.GetString("s", 1, nullptr), "a much longer second value");
	EXPECT_STREQ(message.GetString("s", 2, nullptr), "three");
	// Replacing does not append: with three values, index 3 is an error.
	EXPECT_EQ(message.ReplaceString("s", 3, "x"), B_BAD_INDEX);
	EXPECT_EQ(message.ReplaceInt32("s", 7), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceInt32("none", 7), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.ReplaceInt32("i", 7), B_OK);
	EXPECT_EQ(message.GetInt32("i", 0), 7);

	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);
	const char* name;
	type_code type;
	int32 count;
	// With B_ANY_TYPE the index counts names in the order they were added: s is 0, i is 1 and b is
	// 2.
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "i");
	EXPECT_EQ(type, B_INT32_TYPE);
	// With a certain type the index counts only names of that type. An index past them gives
	// B_BAD_INDEX, but a type that no field has gives B_BAD_TYPE.
	ASSERT_EQ(message.GetInfo(B_STRING_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_EQ(count, 3);
	EXPECT_EQ(message.GetInfo(B_STRING_TYPE, 1, &name, &type, &count), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_DOUBLE_TYPE, 0, &name, &type, &count), B_BAD_TYPE);
	// Cleared so that the check cannot pass on an old value. The name may be null and the count
	// left out when the caller does not want them.
	type = 0;
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 2, nullptr, &type), B_OK);
	EXPECT_EQ(type, B_BOOL_TYPE);
	bool fixed;
	ASSERT_EQ(message.GetInfo("b", &type, &fixed), B_OK);
	EXPECT_TRUE(fixed);

	// Later values move down by one: the former second value is now at index 0.
	EXPECT_EQ(message.RemoveData("s", 0), B_OK);
	EXPECT_STREQ(message.GetString("s"), "a much longer second value");
	EXPECT_EQ(message.RemoveData("s", 5), B_BAD_INDEX);
	// These two calls remove what is left. With its last value gone the name disappears too, so
	// later lookups report B_NAME_NOT_FOUND.
	EXPECT_EQ(message.RemoveData("s", 0), B_OK);
	EXPECT_EQ(message.RemoveData("s", 0), B_OK);
	EXPECT_FALSE(message.HasString("s"));
	EXPECT_EQ(message.GetInfo("s", &type, &count), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.RemoveName("i"), B_OK);
	EXPECT_EQ(message.RemoveName("i"), B_NAME_NOT_FOUND);
	EXPECT_FALSE(message.IsEmpty());
	// Removes the fields but keeps what, as the last check shows.
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, uint32('INFO'));
}

TEST(BMessageFields, FoundStringsStayValidWhileTheFieldGrows)
{
	BMessage message;
	message.AddString("s", "short");
	const char* first;
	ASSERT_EQ(message.FindString("s", &first), B_OK);
	// First more values for the same name, then many new names: neither may move the bytes that
	// the earlier pointer leads to. Storage that relocates its contents when it grows would leave
	// that pointer dangling.
	for (int i = 0; i < 100; i++)
		message.AddString("s", "another");
	for (int i = 0; i < 100; i++)
		message.AddInt32(("n" + std::to_string(i)).c_str(), i);
	EXPECT_STREQ(first, "short");
}

TEST(BMessageFields, CopiesAreIndependent)
{
	BMessage original = Sample();
	BMessage copy(original);
	// Changes an existing value and adds a new field, since shared storage could show in either
	// way.
	copy.ReplaceString("name", "changed");
	copy.AddInt32("extra", 1);
	EXPECT_STREQ(original.GetString("name"), "Agendo");
	EXPECT_FALSE(original.HasInt32("extra"));
	BMessage assigned;
	assigned = original;
	EXPECT_TRUE(assigned.HasSameData(original, false, true));
	EXPECT_FALSE(copy.HasSameData(original));
}

TEST(BMessageFields, DropInformationIsKept)
{
	BMessage message(B_SIMPLE_DATA);
	EXPECT_FALSE(message.WasDropped());
	message.SetDropInfo(BPoint(10, 20), BPoint(3, 4));
	// The drop point and offset must come along with a copy, although they are not fields of the
	// message.
	BMessage copy(message);
	EXPECT_TRUE(copy.WasDropped());
	BPoint offset;
	EXPECT_EQ(copy.DropPoint(&offset), BPoint(10, 20));
	EXPECT_EQ(offset, BPoint(3, 4));
}

TEST(BMessageFields, ReplyWithoutSenderIsRefused)
{
	// Built here and not sent by anyone, so there is no address to answer to. The reply must come
	// back with an error.
	BMessage message('ASK ');
	EXPECT_FALSE(message.IsSourceWaiting());
	EXPECT_EQ(message.SendReply('ANSW'), B_BAD_REPLY);
	EXPECT_FALSE(message.ReturnAddress().IsValid());
}

TEST(BMessageFields, PrintToStreamShowsEveryField)
{
	BMessage inner('INNR');
	inner.AddInt32("depth", 2);
	BMessage message('PRNT');
	message.AddString("name", "Agendo");
	message.AddInt32("count", -5);
	message.AddBool("flag", true);
	message.AddRect("frame", BRect(1, 2, 3, 4));
	message.AddMessage("inner", &inner);
	entry_ref ref("/home/user", "file");
	message.AddRef("ref", &ref);
	// Capturing must start before the message prints and end before the text is searched.
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string out = testing::internal::GetCapturedStdout();
	// Each part is searched for on its own, so the order of fields, the indentation and any other
	// text stay open. A value appears as name, index, type code and content; the nested message
	// must show its own fields too. The whole output is added to a failure.
	for (const char* part : {"BMessage('PRNT')", "name[0] 'CSTR' \"Agendo\"", "count[0] 'LONG' -5",
			 "flag[0] 'BOOL' true", "frame[0] 'RECT' (1, 2, 3, 4)", "BMessage('INNR')",
			 "depth[0] 'LONG' 2", "ref[0] 'RREF' \"/home/user/file\""})
		EXPECT_NE(out.find(part), std::string::npos) << part << " in\n" << out;
}
