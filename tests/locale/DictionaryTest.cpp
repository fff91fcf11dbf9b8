/*
 * Checks the shipped German and French dictionaries against the built-in label table. A plain
 * parser written here turns a file into a map, the label store loads the same file, and both must
 * agree on each label that is not a placeholder. A second test lets the store find its dictionary
 * by language code in the programs' folder. The store is shared by the whole process, so the tests
 * reset it before and after.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LabelTable.h"
#include "LocaleTestSupport.h"
#include "LxAppFolder.h"
#include "LxLabel.h"
#include "TestEnvironment.h"

namespace {

// The entries of a dictionary read plainly: first field -> second field.
std::map<std::string, std::string> ReadEntries(const std::string& content)
{
	std::map<std::string, std::string> entries;
	size_t start = 0;
	while (start < content.size()) {
		size_t end = content.find('\n', start);
		if (end == std::string::npos)
			end = content.size();
		std::string line = content.substr(start, end - start);
		// When the last line has no newline, end is the content's size, so start lands beyond it
		// and the loop stops.
		start = end + 1;
		if (line.empty() || line[0] != '"')
			continue;
		// For "Save", two tabs and "Sichern", the closing and following quotes are at 5, 8 and 16,
		// which gives Save and Sichern. A failed find wraps the next start to 0, so the positions
		// count only after the check of all three.
		size_t q1 = line.find('"', 1);
		size_t q2 = line.find('"', q1 + 1);
		size_t q3 = line.find('"', q2 + 1);
		if (q1 == std::string::npos || q2 == std::string::npos || q3 == std::string::npos)
			continue;
		entries[line.substr(1, q1 - 1)] = line.substr(q2 + 1, q3 - q2 - 1);
	}
	return entries;
}

class ShippedDictionary : public testing::TestWithParam<const char*> {
protected:
	void SetUp() override { ResetStore(); }
	void TearDown() override { ResetStore(); }
};

// Every label but the placeholders has its own line, and loading the file
// gives each label exactly that line's translation.
TEST_P(ShippedDictionary, TranslatesEveryLabel)
{
	std::string path = testenv::BinDir() + "/Dictionaries/Agendo." + GetParam();
	std::string content = testenv::ReadFile(path);
	ASSERT_FALSE(content.empty()) << path;
	std::map<std::string, std::string> entries = ReadEntries(content);

	LxLabel* store = LxLabel::getLxLabel("Agendo");
	store->LoadLangFile(path.c_str());
	EXPECT_STREQ(store->GetLastLanguage(), GetParam());
	for (int i = 0; i < LABEL_COUNT; i++) {
		if (IsPlaceholderLabel(i)) {
			EXPECT_STREQ(getLabel(i), eLabel[i]) << i;
			continue;
		}
		auto entry = entries.find(eLabel[i]);
		// This has to end the test, since the next line dereferences the iterator. Labels with
		// equal text share one entry, as the map is keyed by the text.
		ASSERT_NE(entry, entries.end()) << "no line for label " << i << " '" << eLabel[i] << "'";
		EXPECT_EQ(std::string(getLabel(i)), entry->second) << "label " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedDictionary, testing::Values("deDE", "frFR"),
	[](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(DictionaryFolder, LiesBesideTheExecutable)
{
	ResetStore();
	BString folder = LxAppFolder();
	ASSERT_FALSE(folder.IsEmpty());
	EXPECT_EQ(testenv::ReadFile(std::string(folder.String()) + "/locale_tests").empty(), false);

	// The programs' folder holds the shipped dictionaries.
	LxLabel* store = LxLabel::getLxLabel("Agendo");
	store->FindLangFile(testenv::BinDir().c_str(), "deDE");
	EXPECT_STREQ(getLabel(0), "Datei");
	EXPECT_STREQ(getLabel(139), "Nächste");
	ResetStore();
}

} // namespace
