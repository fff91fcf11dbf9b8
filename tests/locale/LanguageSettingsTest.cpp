/*
 * Tests the small settings store that remembers the chosen language and a number as attributes of
 * one file. The last argument of both calls selects writing (true) or reading (false), and a read
 * returns the value passed in when nothing is stored. The fixture gives each test a new store
 * folder; the last test works without one to show that values are then not kept.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BNode.h"
#include "LanguageSettings.h"
#include "LocaleTestSupport.h"

namespace {

class LanguageStore : public testing::Test {
protected:
	void SetUp() override { MakeStoreFolder(); }
	void TearDown() override { RemoveStoreFolder(); }

	std::string StoreFile() const { return StoreFolder() + "/lx_simpel_locale"; }
};

TEST_F(LanguageStore, ReadWithNothingStoredReturnsTheValuePassed)
{
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "LAST");
	// The read creates the file, without a value.
	BNode node(StoreFile().c_str());
	EXPECT_EQ(node.InitCheck(), B_OK);
	attr_info info;
	EXPECT_NE(node.GetAttrInfo("_last_lg_selected", &info), B_OK);
}

TEST_F(LanguageStore, WritesAndReadsTheCode)
{
	const struct {
		const char* name;
		const char* written;
		const char* read;
	} cases[] = {
		{"german", "deDE", "deDE"},
		{"reset", "_non", "_non"},
		{"long_value_cut_to_five", "frFRxyz", "frFRx"},
		{"short_value", "de", "de"},
	};
	// The cases share one file, so each write replaces the one before. The two-letter code comes
	// after a five-byte value and must read back as "de", without the old tail.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_STREQ(AskStrSetting("Agendo", c.written, true), c.read);
		EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), c.read);
	}
}

TEST_F(LanguageStore, AttributesHoldFiveBytes)
{
	AskStrSetting("Agendo", "deDE", true);
	BNode node(StoreFile().c_str());
	// One write fills two attributes: the shared one and one named after the key passed in.
	for (const char* name : {"_last_lg_selected", "Agendo"}) {
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(name, &info), B_OK) << name;
		EXPECT_EQ(info.type, uint32(B_STRING_TYPE));
		EXPECT_EQ(info.size, 5);
		char value[5];
		ASSERT_EQ(node.ReadAttr(name, B_STRING_TYPE, 0, value, 5), 5);
		// Five bytes are the four letters and their terminating zero, so the comparison covers the
		// zero too.
		EXPECT_EQ(memcmp(value, "deDE", 5), 0);
	}

	// A longer value keeps five bytes, without a terminating zero.
	AskStrSetting("Agendo", "abcdefgh", true);
	char value[8] = {};
	// Eight bytes are asked for but five arrive. The zeroed buffer is compared by length because
	// the stored value has no end mark.
	ASSERT_EQ(node.ReadAttr("_last_lg_selected", B_STRING_TYPE, 0, value, sizeof(value)), 5);
	EXPECT_EQ(memcmp(value, "abcde", 5), 0);
}

TEST_F(LanguageStore, ReadingUsesTheSharedAttributeWhateverTheKey)
{
	AskStrSetting("Other", "frFR", true);
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "frFR");
}

TEST_F(LanguageStore, NumberIsKept)
{
	EXPECT_EQ(AskIntSetting(7, false), 7);
	EXPECT_EQ(AskIntSetting(42, true), 42);
	// The 7 is only the fallback: it came back while nothing was stored, and now the stored 42
	// wins.
	EXPECT_EQ(AskIntSetting(7, false), 42);
	BNode node(StoreFile().c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("_last_nr_selected", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_INT32_TYPE));
	EXPECT_EQ(info.size, 4);
}

TEST(LanguageStoreWithoutFolder, WritesAreLost)
{
	// A write still returns its value without the folder, so only the following read shows that
	// nothing was kept.
	RemoveStoreFolder();
	EXPECT_STREQ(AskStrSetting("Agendo", "deDE", true), "deDE");
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "LAST");
	EXPECT_EQ(AskIntSetting(5, true), 5);
	EXPECT_EQ(AskIntSetting(9, false), 9);
}

} // namespace
