// The watcher's preferences file: complete after the first start, stored
// values kept as stored, nothing written but by Save and the writers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BFile.h"
#include "Prefs.h"
#include "SharedSettings.h"
#include "TestEnvironment.h"

namespace {

// Checks Prefs against the attributes it leaves on disk. The fixture clears the settings folder, a
// test lets a Prefs object load or write, and the result is read back either raw through
// ReadStored, which goes around Prefs, or through the members of a newly built Prefs. Inner blocks
// end one object's life before the file is changed or loaded again, so values can pass from one to
// the next only by way of the file.
std::string SettingsFolder()
{
	char folder[B_PATH_NAME_LENGTH];
	// EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
	// compile in a function that returns a string.
	EXPECT_TRUE(GetSettingsFolder(folder, sizeof(folder)));
	return folder;
}

std::string PrefsPath()
{
	return SettingsFolder() + "/Vigilo_settings";
}

class PrefsTest : public ::testing::Test {
protected:
	// Runs before the test body builds its first Prefs; otherwise values stored by one test would
	// be loaded by the next instead of the defaults.
	void SetUp() override { testenv::RemoveTree(SettingsFolder()); }
};

struct StoredAttr {
	const char* name;
	type_code type;
	size_t size;
	std::string bytes;
};

// Copies the value's memory in the machine's own byte order, so T must be a plain type without
// pointers. Bytes(int32(-1)) gives four 0xFF bytes.
template <typename T>
std::string Bytes(const T& value)
{
	return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The order is left, top, right, bottom; four floats make the 16 bytes expected for a rectangle.
std::string RectBytes(float l, float t, float r, float b)
{
	const float v[4] = {l, t, r, b};
	return std::string(reinterpret_cast<const char*>(v), sizeof(v));
}

// Reads one attribute with its type and size as another program would.
bool ReadStored(const char* name, type_code* type, std::string* bytes)
{
	BFile file(PrefsPath().c_str(), B_READ_ONLY);
	// A missing attribute ends here with false, which the first test uses to show that nothing was
	// stored.
	attr_info info;
	if (file.GetAttrInfo(name, &info) != B_OK)
		return false;
	*type = info.type;
	bytes->resize(size_t(info.size));
	// The byte count must match the stored size, so a short read or an error code also gives
	// false.
	return file.ReadAttr(name, info.type, 0, bytes->data(), bytes->size()) == info.size;
}

TEST_F(PrefsTest, FirstStartCreatesTheFolderAndWritesEveryPreference)
{
	const StoredAttr expected[] = {
		{"prefs_window_rect", B_RECT_TYPE, 16, RectBytes(100, 100, 415, 329)},
		{"nextE_window_rect", B_RECT_TYPE, 16, RectBytes(80, 180, 380, 340)},
		{"window_by_begin", B_BOOL_TYPE, 1, std::string(1, '\0')},
		{"use_sound", B_BOOL_TYPE, 1, std::string(1, '\0')},
		{"time_format", B_INT32_TYPE, 4, Bytes(int32(0))},
		{"on_workspace", B_INT32_TYPE, 4, Bytes(int32(-1))},
	};
	{
		Prefs prefs;
		EXPECT_FALSE(prefs.fFailed);
		EXPECT_EQ(prefs.fOwnFrame, BRect(100, 100, 415, 329));
		EXPECT_EQ(prefs.fNextFrame, BRect(80, 180, 380, 340));
		EXPECT_FALSE(prefs.fWindowAtStart);
		EXPECT_FALSE(prefs.fUseSound);
		EXPECT_EQ(prefs.fTimeFormat, 0);
		EXPECT_EQ(prefs.fWorkspace, -1);
	}
	for (const StoredAttr& attr : expected) {
		SCOPED_TRACE(attr.name);
		type_code type = 0;
		std::string bytes;
		ASSERT_TRUE(ReadStored(attr.name, &type, &bytes));
		EXPECT_EQ(type, attr.type);
		EXPECT_EQ(bytes.size(), attr.size);
		EXPECT_EQ(bytes, attr.bytes);
	}
	// The times and the editor's flag are written only by their writers.
	type_code type = 0;
	std::string bytes;
	EXPECT_FALSE(ReadStored("last_startup", &type, &bytes));
	EXPECT_FALSE(ReadStored("last_shutdown", &type, &bytes));
	EXPECT_FALSE(ReadStored("warn_today", &type, &bytes));
	// The data stream stays empty.
	EXPECT_EQ(testenv::ReadFile(PrefsPath()), "");
}

TEST_F(PrefsTest, StoredValuesAreUsedAsStored)
{
	{
		// Creates the folder and the file, so that the attributes below have a file to be written
		// to.
		Prefs first;
	}
	{
		BFile file(PrefsPath().c_str(), B_READ_WRITE);
		// Far outside a usual screen: the load must neither move nor clamp it.
		const float offScreen[4] = {-5000, 9000, -4700, 9160};
		file.WriteAttr("nextE_window_rect", B_RECT_TYPE, 0, offScreen, sizeof(offScreen));
		const uint8 yes = 1;
		file.WriteAttr("use_sound", B_BOOL_TYPE, 0, &yes, 1);
		const int32 format = 2, workspace = 7;
		file.WriteAttr("time_format", B_INT32_TYPE, 0, &format, 4);
		file.WriteAttr("on_workspace", B_INT32_TYPE, 0, &workspace, 4);
	}
	Prefs prefs;
	EXPECT_FALSE(prefs.fFailed);
	EXPECT_EQ(prefs.fNextFrame, BRect(-5000, 9000, -4700, 9160));
	EXPECT_TRUE(prefs.fUseSound);
	EXPECT_EQ(prefs.fTimeFormat, 2);
	EXPECT_EQ(prefs.fWorkspace, 7);
}

TEST_F(PrefsTest, AMissingPreferenceIsWrittenBackAndTheLoadGoesOn)
{
	{
		Prefs first;
		// Both flags are set against their default of false. After one attribute is removed, false
		// can only be the default and true only the stored value.
		first.fUseSound = true;
		first.fWindowAtStart = true;
		ASSERT_TRUE(first.Save());
	}
	{
		BFile file(PrefsPath().c_str(), B_READ_WRITE);
		ASSERT_EQ(file.RemoveAttr("use_sound"), B_OK);
		const int32 format = 1;
		// Written directly because Save leaves time_format alone.
		file.WriteAttr("time_format", B_INT32_TYPE, 0, &format, 4);
	}
	Prefs prefs;
	EXPECT_TRUE(prefs.LoadPrefs());
	EXPECT_FALSE(prefs.fUseSound);
	EXPECT_TRUE(prefs.fWindowAtStart);
	EXPECT_EQ(prefs.fTimeFormat, 1);  // read after the one that was missing
	type_code type = 0;
	std::string bytes;
	ASSERT_TRUE(ReadStored("use_sound", &type, &bytes));
	EXPECT_EQ(type, type_code(B_BOOL_TYPE));
	EXPECT_EQ(bytes, std::string(1, '\0'));
}

TEST_F(PrefsTest, OnlySaveWritesTheMembersAndNotTheSharedOnes)
{
	{
		Prefs prefs;
		// Differs from the default frame, so a write by the destructor would show in the next
		// block.
		prefs.fOwnFrame.Set(300, 200, 645, 280);
		prefs.fTimeFormat = 2;
		prefs.fWorkspace = 3;
	}  // destroyed without Save
	{
		Prefs prefs;
		EXPECT_EQ(prefs.fOwnFrame, BRect(100, 100, 415, 329));
		prefs.fOwnFrame.Set(300, 200, 645, 280);
		prefs.fNextFrame.Set(1, 2, 3, 4);
		prefs.fTimeFormat = 2;
		prefs.fWorkspace = 3;
		EXPECT_TRUE(prefs.Save());
	}
	Prefs prefs;
	EXPECT_EQ(prefs.fOwnFrame, BRect(300, 200, 645, 280));
	EXPECT_EQ(prefs.fNextFrame, BRect(1, 2, 3, 4));
	// Still the default from the first start, although the member was 2 when Save ran.
	EXPECT_EQ(prefs.fTimeFormat, 0);
	EXPECT_EQ(prefs.fWorkspace, -1);
}

TEST_F(PrefsTest, TimesAreFourByteTimeValues)
{
	Prefs prefs;
	EXPECT_TRUE(prefs.PutStartUpTime(1700000000));
	EXPECT_TRUE(prefs.PutShutDowmTime(1700000123));
	// The cast fixes the expected size at four bytes; both times lie below the int32 limit of
	// 2147483647.
	const StoredAttr expected[] = {
		{"last_startup", B_TIME_TYPE, 4, Bytes(int32(1700000000))},
		{"last_shutdown", B_TIME_TYPE, 4, Bytes(int32(1700000123))},
	};
	for (const StoredAttr& attr : expected) {
		SCOPED_TRACE(attr.name);
		type_code type = 0;
		std::string bytes;
		ASSERT_TRUE(ReadStored(attr.name, &type, &bytes));
		EXPECT_EQ(type, attr.type);
		EXPECT_EQ(bytes, attr.bytes);
	}
}

TEST_F(PrefsTest, SingleValueAccessorsReadWriteAndFallBack)
{
	Prefs prefs;
	int32 number = 0;
	const int32 fallback = 42;
	// Nothing is stored under this name yet, and the call still succeeds by handing out the
	// fallback.
	EXPECT_TRUE(prefs.GetInt("some_number", &number, &fallback));
	EXPECT_EQ(number, 42);
	const int32 other = 7;
	EXPECT_TRUE(prefs.PutInt("some_number", &other));
	EXPECT_TRUE(prefs.GetInt("some_number", &number, &fallback));
	EXPECT_EQ(number, 7);

	// GetStr is given no buffer size, so the buffer has to hold kMaxString bytes.
	char text[Prefs::kMaxString];
	EXPECT_TRUE(prefs.GetStr("some_text", text, "fallback"));
	EXPECT_STREQ(text, "fallback");
	type_code type = 0;
	std::string bytes;
	ASSERT_TRUE(ReadStored("some_text", &type, &bytes));
	EXPECT_EQ(type, type_code(B_STRING_TYPE));
	// Eight letters and the terminating zero make nine bytes.
	EXPECT_EQ(bytes, std::string("fallback", 9));  // with its zero

	// A text longer than a reader takes is stored cut, with its zero.
	const std::string longText(400, 'a');
	EXPECT_TRUE(prefs.PutStr("some_text", longText.c_str()));
	EXPECT_TRUE(prefs.GetStr("some_text", text, "fallback"));
	// Holds only while kMaxString is at most 401; with a larger limit the 400 letters would fit
	// uncut.
	EXPECT_EQ(strlen(text), Prefs::kMaxString - 1);
	EXPECT_FALSE(prefs.fFailed);
}

TEST_F(PrefsTest, AnUnopenableFileFailsEveryReadAndKeepsTheMembers)
{
	// A plain file where the settings folder belongs.
	ASSERT_TRUE(testenv::WriteFile(SettingsFolder(), "not a folder"));
	Prefs prefs;
	EXPECT_TRUE(prefs.fFailed);
	// Set after the failed construction, so a load that reset the members to defaults would be
	// noticed.
	prefs.fOwnFrame.Set(1, 1, 2, 2);
	EXPECT_FALSE(prefs.LoadPrefs());
	EXPECT_EQ(prefs.fOwnFrame, BRect(1, 1, 2, 2));
	EXPECT_FALSE(prefs.Save());
	EXPECT_FALSE(prefs.PutStartUpTime(5));
	EXPECT_EQ(testenv::ReadFile(SettingsFolder()), "not a folder");
	testenv::RemoveTree(SettingsFolder());
}

} // namespace
