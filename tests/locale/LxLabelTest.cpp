/*
 * Tests the label store from filling to lookup. Labels come from the built-in table by index,
 * texts from a second list keyed by the text itself, and a dictionary file then replaces entries
 * in either list. Loading also takes the language code from the file's path and writes it to the
 * settings folder, where a newly made store reads it. The fixtures therefore make that folder,
 * refill the shared store and undo both afterwards. The later tests cover the report of
 * untranslated texts and the search for a dictionary in a folder.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DbBString.h"
#include "InputState.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "LanguageSettings.h"
#include "LocaleTestSupport.h"
#include "LxLabel.h"
#include "TestEnvironment.h"

namespace {

// Gives each test a store holding only the built-in English labels, and an empty settings folder
// so that a loaded language code can be remembered.
class LabelStore : public testing::Test {
protected:
	void SetUp() override
	{
		MakeStoreFolder();
		ResetStore();
		fStore = LxLabel::getLxLabel("Agendo");
	}
	void TearDown() override
	{
		ResetStore();
		RemoveStoreFolder();
	}

	LxLabel* fStore = nullptr;
};

TEST_F(LabelStore, LabelsByIndex)
{
	// The table holds 180 labels, so 179 is the last valid index. The index 180, a negative one
	// and one far outside all give the not-found text. "Cancel" appears at both 54 and 101, which
	// matters for the replacement counts further down.
	const struct {
		int index;
		const char* text;
	} cases[] = {
		{0, "File"}, {54, "Cancel"}, {101, "Cancel"}, {45, " 1 "}, {100, " Save before quitting?"},
		{179, "e179"}, {180, "-nf-"}, {-1, "-nf-"}, {500, "-nf-"},
	};
	for (const auto& c : cases) {
		EXPECT_STREQ(fStore->getLabel(c.index), c.text) << c.index;
		EXPECT_STREQ(getLabel(c.index), c.text) << c.index;
	}
	EXPECT_EQ(fStore->LabelCount(), 180);
}

TEST_F(LabelStore, EmptyListGivesTheNotFoundText)
{
	fStore->FillMirrorList(nullptr, true);
	EXPECT_EQ(fStore->LabelCount(), 0);
	EXPECT_STREQ(getLabel(0), "-nf-");

	// Cleared without refilling: the count stays, the texts are gone.
	fStore->FillMirrorList(eLabel, false);
	// Unlike the fill with null and true above, this leaves the old indexes in range, so the
	// lookup has to cope with entries that have no text.
	fStore->ClearMirrorList();
	EXPECT_STREQ(getLabel(0), "-nf-");
	EXPECT_STREQ(getLabel(179), "-nf-");
}

TEST_F(LabelStore, FillingTwiceAppendsASecondCopy)
{
	fStore->FillMirrorList(eLabel, false);
	// The second copy starts at index 180, so 180 is "File" again and 359 (180 + 179) is "e179".
	EXPECT_EQ(fStore->LabelCount(), 360);
	EXPECT_STREQ(getLabel(180), "File");
	EXPECT_STREQ(getLabel(359), "e179");
}

TEST_F(LabelStore, PlaceholdersAreTheirOwnIndex)
{
	int placeholders = 0;
	for (int i = 0; i < LABEL_COUNT; i++) {
		if (IsPlaceholderLabel(i))
			placeholders++;
	}
	// 28 placeholders and the reserved entry 155.
	EXPECT_EQ(placeholders, 29);
	EXPECT_TRUE(IsPlaceholderLabel(17));
	EXPECT_TRUE(IsPlaceholderLabel(155));
	EXPECT_FALSE(IsPlaceholderLabel(18));
	// The table ends with a null entry after its 180 labels. LABEL_COUNT loops stop before it.
	EXPECT_EQ(eLabel[180], nullptr);
}

// One dictionary content with the labels expected after loading it. The number counts
// replacements, not distinct labels, so a label replaced by two lines counts twice.
struct LineCase {
	const char* name;
	std::string content;
	std::map<int, std::string> labels;	// expected texts after the load
	int32 replaced;
};

// Each line is compared with all labels as they read at that moment. "Save" stands at 2 and 103,
// so one line for it counts 2; a following line keyed by "Sichern" replaces both again and makes
// it 4. In the long-line case nine characters come before the translation and 244 of the 300 are
// kept; the rest is read as a line of its own that does not start with a quote, so it is skipped
// and the "Url" line still works.
const LineCase kLineCases[] = {
	{"one_line_translates_both_duplicates", "\"Cancel\"\t\t\"Abbrechen\"\n",
		{{54, "Abbrechen"}, {101, "Abbrechen"}, {53, "Skip"}}, 2},
	{"duplicate_pairs", "\"Save\"\t\"Speichern\"\n\"Quit\"\t\"Beenden\"\n\" 1 \"\t\" 1 \"\n",
		{{2, "Speichern"}, {103, "Speichern"}, {5, "Beenden"}, {102, "Beenden"}, {45, " 1 "},
			{49, " 1 "}, {3, "Save As"}},
		6},
	// The label is compared in its translated text: a second line for the
	// English text no longer matches, one keyed by the translation does.
	{"second_line_for_the_english_text", "\"Save\"\t\t\"Sichern\"\n\"Save\"\t\t\"Speichern\"\n",
		{{2, "Sichern"}, {103, "Sichern"}}, 2},
	{"later_line_for_the_translation_wins",
		"\"Save\"\t\t\"Sichern\"\n\"Sichern\"\t\t\"Speichern\"\n",
		{{2, "Speichern"}, {103, "Speichern"}}, 4},
	{"same_length_first_field", "\"Dax\"\t\t\"Day off\"\n", {{93, "Day off"}, {94, "Days"}}, 1},
	{"last_line_without_line_end", "\"Quit\"\t\t\"Beenden\"", {{5, "Beenden"}, {102, "Beenden"}},
		2},
	{"last_line_without_line_end_or_quote", "\"Quit\"\t\t\"Beenden",
		{{5, "Beende"}, {102, "Beende"}}, 2},
	{"missing_fourth_quote", "\"Open\"\t\t\"Oeffnen und mehr\n", {{18, "Oeffnen und mehr"}}, 1},
	{"after_the_fourth_quote_ignored", "\"Edit\" -> \"Bearbeiten\" (menu)\n",
		{{6, "Bearbeiten"}}, 1},
	{"without_translation_unchanged", "\"Edit\"\n\"Undo\"\t\t\n", {{6, "Edit"}, {7, "Undo"}}, 0},
	{"empty_translation", "\"Skip\"\t\t\"\"\n", {{53, ""}}, 1},
	{"comments_and_blank_lines", "# \"File\"\t\t\"Datei\"\n\n \"File\"\t\t\"Datei\"\nFile\n",
		{{0, "File"}}, 0},
	{"crlf_line_end_kept_out", "\"Day\"\t\t\"Tag\"\r\n", {{93, "Tag"}}, 1},
	{"blanks_are_part_of_the_text", "\" 5 \"\t\t\" 5 min\"\n\"5 \"\t\t\"x\"\n", {{41, " 5 min"}}, 1},
	{"weekday_and_month_runs",
		"\"Sunday\"\t\t\"Sonntag\"\n\"Sun.\"\t\t\"So.\"\n\"May.\"\t\t\"Mai\"\n\"May\"\t\t\"Mai\"\n",
		{{65, "Sonntag"}, {130, "So."}, {79, "Mai"}, {144, "Mai"}}, 5},
	{"long_line_is_cut_and_continued",
		"\"Mail\"\t\t\"" + std::string(300, 'x') + "\"\n\"Url\"\t\t\"Link\"\n",
		{{123, std::string(244, 'x')}, {122, "Link"}}, 2},
};

// Runs one load per LineCase on a freshly filled store. The refill is needed because replaced
// labels stay in the shared store and would no longer match the English text of the next case.
class DictionaryLines : public testing::TestWithParam<LineCase> {
protected:
	void SetUp() override
	{
		MakeStoreFolder();
		ResetStore();
	}
	void TearDown() override
	{
		ResetStore();
		RemoveStoreFolder();
	}
};

TEST_P(DictionaryLines, ReplaceLabels)
{
	const LineCase& c = GetParam();
	// The part after the dot becomes the language code, so "xxXX" is expected below whatever the
	// lines contain, even when no label was replaced.
	std::string path = WriteDictionary("Agendo.xxXX", c.content);
	LxLabel* store = LxLabel::getLxLabel("Agendo");
	store->LoadLangFile(path.c_str());
	for (const auto& [index, text] : c.labels)
		EXPECT_EQ(std::string(getLabel(index)), text) << "label " << index;
	EXPECT_EQ(store->LabelsReplaced(), c.replaced);
	EXPECT_STREQ(store->GetLastLanguage(), "xxXX");
	EXPECT_STREQ(store->DictionaryPath(), path.c_str());
	// Labels the dictionary does not name stay English.
	EXPECT_STREQ(getLabel(26), "Group");
}

INSTANTIATE_TEST_SUITE_P(Lines, DictionaryLines, testing::ValuesIn(kLineCases),
	[](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(LabelStore, HostileDictionaryLinesAreRead)
{
	std::string content = "\"\n\"\"\n\"\"\"\n\"\"\"\"\"\"\n\"\"\t\t\"\"\n";
	// The explicit length is needed: built from the bare literal, the string would end at the zero
	// byte after File.
	content += std::string("\"File\0\"\t\"x\"\n", 13);
	content += "\"" + std::string(1000, '"') + "\n";
	// The last line is longer than the reader's line buffer and has neither a closing quote nor a
	// line end, so reading must stop at the end of the file.
	content += "\"" + std::string(600, 'a');
	std::string path = WriteDictionary("Agendo.zzZZ", content);
	fStore->LoadLangFile(path.c_str());
	fStore->LoadDbLangFile(path.c_str());
	// The contents of the labels are left open here, apart from "File"; what counts is that each
	// index still gives a text after both kinds of load.
	for (int i = 0; i < LABEL_COUNT; i++)
		ASSERT_NE(getLabel(i), nullptr);
	EXPECT_STREQ(getLabel(0), "File");
	EXPECT_STREQ(fStore->GetLastLanguage(), "zzZZ");
}

TEST_F(LabelStore, LoadingStoresTheLanguageCode)
{
	std::string path = WriteDictionary("Agendo.deDE", "\"File\"\t\t\"Datei\"\n");
	fStore->LoadLangFile(path.c_str());
	EXPECT_STREQ(fStore->GetLastLanguage(), "deDE");
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "deDE");
	// A new store reads the remembered code.
	LxLabel fresh("Agendo");
	// This object is separate from the process-wide store, so the code can only have reached it
	// through the settings folder.
	EXPECT_STREQ(fresh.GetLastLanguage(), "deDE");
}

TEST_F(LabelStore, MissingDictionaryResetsTheLanguageToNon)
{
	std::string path = WriteDictionary("Agendo.deDE", "\"File\"\t\t\"Datei\"\n");
	fStore->LoadLangFile(path.c_str());
	ASSERT_STREQ(getLabel(0), "Datei");

	// The default item of the language menu loads the path "_none".
	fStore->LoadLangFile("_none");
	// The file does not exist, so the code is set to the fixed "_non" and not taken from the path.
	// The stored code changes with it, which keeps the next start from returning to German.
	EXPECT_STREQ(fStore->GetLastLanguage(), "_non");
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "_non");
	// The labels keep their texts; the owner refills them.
	EXPECT_STREQ(getLabel(0), "Datei");
	LxLabel fresh("Agendo");
	EXPECT_STREQ(fresh.GetLastLanguage(), "_non");

	// The same holds for the text list: a missing file ending in frFR does not make frFR the
	// language.
	fStore->LoadDbLangFile((testenv::Root() + "/gone/Agendo.frFR").c_str());
	EXPECT_STREQ(fStore->GetLastLanguage(), "_non");
}

TEST_F(LabelStore, EmptyOrUnreadableDictionaryChangesNothing)
{
	// A code is stored beforehand so that an unwanted write would show: loading the empty deDE
	// file must leave frFR in place.
	AskStrSetting("Agendo", "frFR", true);
	std::string empty = WriteDictionary("Agendo.deDE", "");
	fStore->LoadLangFile(empty.c_str());
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "frFR");
	EXPECT_STREQ(getLabel(0), "File");

	// A folder is no dictionary either.
	fStore->LoadLangFile(testenv::Root().c_str());
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "frFR");
}

TEST_F(LabelStore, EmptyLabelListIsNotTranslated)
{
	AskStrSetting("Agendo", "frFR", true);
	// With no labels to translate, the load stops short of storing the code, although the file
	// itself is valid.
	fStore->FillMirrorList(nullptr, true);
	std::string path = WriteDictionary("Agendo.deDE", "\"File\"\t\t\"Datei\"\n");
	fStore->LoadLangFile(path.c_str());
	EXPECT_EQ(fStore->LabelsReplaced(), 0);
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "frFR");
}

TEST_F(LabelStore, PathWithoutDotIsTheWholeCode)
{
	std::string path = WriteDictionary("AgendoGerman", "\"File\"\t\t\"Datei\"\n");
	fStore->LoadLangFile(path.c_str());
	// The code is whatever follows the last dot of the whole path, not just of the file name. The
	// temporary root may contain a dot, so the expected value is worked out here. The settings
	// keep only its first five bytes.
	size_t dot = path.rfind('.');
	std::string code = dot == std::string::npos ? path : path.substr(dot + 1);
	EXPECT_EQ(std::string(fStore->GetLastLanguage()), code);
	EXPECT_EQ(std::string(AskStrSetting("Agendo", "LAST", false)), code.substr(0, 5));
}

TEST_F(LabelStore, TextKeyedEntries)
{
	const char* texts[] = {"Hello\nWorld", "Bye", "Empty", "Untouched", nullptr};
	// The null ends the list, so four texts are stored. Their line breaks are real, while the
	// dictionary writes them as a backslash and an n; the two must still match.
	fStore->FillDbStrList(texts, false);
	EXPECT_EQ(fStore->DbStrCount(), 4);
	std::string path = WriteDictionary("Agendo.deDE",
		"\"Hello\\nWorld\"\t\t\"Hallo\\nWelt\"\n"
		"\"Bye\"\t\t\"Tschuess\"\n"
		"\"Bye\"\t\t\"Ade\"\n"
		"\"Empty\"\t\t\"\"\n");
	fStore->LoadDbLangFile(path.c_str());
	// "Hello", "Bye" and "Empty" count. An entry with an empty translation is counted too, but its
	// lookup falls back to the original text, as it does for an unknown key.
	EXPECT_EQ(fStore->TextsTranslated(), 3);
	// The translation is kept verbatim; the first matching line wins.
	EXPECT_STREQ(fStore->getLabel("Hello\nWorld"), "Hallo\\nWelt");
	EXPECT_STREQ(fStore->getLabel("Bye"), "Tschuess");
	EXPECT_STREQ(fStore->getLabel("Empty"), "Empty");
	EXPECT_STREQ(fStore->getLabel("Untouched"), "Untouched");
	EXPECT_STREQ(fStore->getLabel("Unknown"), "Unknown");
	EXPECT_FALSE(fStore->DbStrAt(3)->translated);
	EXPECT_STREQ(fStore->GetLastLanguage(), "deDE");
}

TEST(LabelStoreLife, FreshStoreAndProcessInstance)
{
	LxLabel fresh("Agendo");
	EXPECT_STREQ(fresh.DictionaryPath(), "notset");
	EXPECT_EQ(fresh.LabelCount(), 0);
	EXPECT_STREQ(fresh.getLabel(0), "-nf-");
	// "LAST" is the fallback for an empty settings store. This test has no fixture and relies on
	// the others having removed their folder.
	EXPECT_STREQ(fresh.GetLastLanguage(), "LAST");

	LxLabel* first = LxLabel::getLxLabel("Agendo");
	EXPECT_EQ(LxLabel::getLxLabel("Other"), first);
	EXPECT_EQ(LxLabel::labelZgr, first);
	// Deleting also clears the static pointer, which lets the next getLxLabel make a new store.
	// The pointer in first must not be used after this, so the new store is not compared with it.
	first->DeleteMe();
	EXPECT_EQ(LxLabel::labelZgr, nullptr);
	// The next use makes a new, empty store.
	LxLabel* second = LxLabel::getLxLabel("Agendo");
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->LabelCount(), 0);
	ResetStore();
	EXPECT_STREQ(getLabel(0), "File");
}

TEST(DbBStrings, CountLiveInstances)
{
	// The count is compared with its value at the start, because other strings may be alive in the
	// shared store. The inner block destroys both objects before the last check.
	int32 before = DbBString::Nr;
	{
		DbBString plain;
		DbBString keyed("Key", "Value");
		EXPECT_EQ(DbBString::Nr, before + 2);
		EXPECT_EQ(plain.key, "---");
		EXPECT_EQ(plain.value, "n/a");
		EXPECT_EQ(keyed.key, "Key");
		EXPECT_FALSE(keyed.translated);
	}
	EXPECT_EQ(DbBString::Nr, before);
}

class MissingStringsReport : public LabelStore {
protected:
	void TearDown() override
	{
		// The modifiers are global. Left set, Control would make loads in later tests write
		// reports into the home folder.
		input_state::set_modifiers(0);
		LabelStore::TearDown();
	}

	std::string ReportFor(const std::string& language) const
	{
		return testenv::Home() + "/Agendo_" + language + "_Missing.txt";
	}
};

TEST_F(MissingStringsReport, WrittenWhileControlIsHeld)
{
	const char* texts[] = {"Bye", "Hello\nWorld", nullptr};
	fStore->FillDbStrList(texts, false);
	std::string path = WriteDictionary("Agendo.deDE",
		"\"File\"\t\t\"Datei\"\n\"Bye\"\t\t\"Tschuess\"\n");
	// The keys are looked at during the load, so they must be set first. The labels are loaded
	// before the texts, which is why the report already lists "Datei" among the direct labels.
	input_state::set_modifiers(B_CONTROL_KEY);
	fStore->LoadLangFile(path.c_str());
	fStore->LoadDbLangFile(path.c_str());

	std::string report = testenv::ReadFile(ReportFor("deDE"));
	// Of the two texts only "Bye" has a line, hence 2 items, 1 replaced and 1 not translated. The
	// line break of the other is written as a backslash and an n, ready for use as a dictionary
	// key.
	std::string expected = "# - - - missing in: \n# - - - '" + path + "' "
		"\n# - - -    2 Items (replaced:1)\n# - - - \n"
		"\"Hello\\nWorld\"\t\t\"--\"\n"
		"# - - - 1 not translated \n"
		"\n# - - - all direct Labels: \n\"Datei\"\n\"New Event\"\n";
	// Only the beginning is compared exactly; finding the last label, e179, shows that the list
	// runs to its end.
	EXPECT_EQ(report.substr(0, expected.size()), expected);
	EXPECT_NE(report.find("\"e179\"\n"), std::string::npos);
}

TEST_F(MissingStringsReport, NotWrittenWithoutTheKeys)
{
	std::string path = WriteDictionary("Agendo.frFR", "\"File\"\t\t\"Fichier\"\n");
	input_state::set_modifiers(0);
	fStore->LoadDbLangFile(path.c_str());
	EXPECT_EQ(testenv::ReadFile(ReportFor("frFR")), "");
}

TEST_F(MissingStringsReport, LanguageCodeCannotLeadOutOfTheHomeFolder)
{
	// Without a dot in the file name the code runs from the folder's dot.
	std::string path = testenv::Root() + "/dicts.v2/AgendoGerman";
	ASSERT_TRUE(testenv::WriteFile(path, "\"File\"\t\t\"Datei\"\n"));
	fStore->LoadLangFile(path.c_str());
	ASSERT_STREQ(fStore->GetLastLanguage(), "v2/AgendoGerman");
	// Called directly, the report is written without a key being held. The slash in the code
	// becomes an underscore, so the file stays directly in the home folder instead of naming a
	// subfolder.
	fStore->ExpMissingDbStr();
	EXPECT_NE(testenv::ReadFile(ReportFor("v2_AgendoGerman")), "");
}

class LanguageFiles : public LabelStore {};

TEST_F(LanguageFiles, FindsTheDictionaryByPattern)
{
	std::string base = testenv::Root() + "/app";
	ASSERT_TRUE(testenv::WriteFile(base + "/Dictionaries/Agendo.deDE", "\"File\"\t\t\"Datei\"\n"));
	ASSERT_TRUE(testenv::WriteFile(base + "/Dictionaries/Agendo.frFR",
		"\"File\"\t\t\"Fichier\"\n"));
	fStore->FindLangFile(base.c_str(), "frfr");
	// The pattern must also occur as written somewhere in the path.
	EXPECT_STREQ(getLabel(0), "File");
	// The refused pattern left the labels in English, so this load can still match "File" without
	// a reset.
	fStore->FindLangFile(base.c_str(), "frFR");
	EXPECT_STREQ(getLabel(0), "Fichier");
	ResetStore();
	// Not at the very start of the name.
	fStore->FindLangFile(base.c_str(), "Agendo");
	EXPECT_STREQ(getLabel(0), "File");
}

TEST_F(LanguageFiles, FallsBackToTheLanguageFolder)
{
	std::string base = testenv::Root() + "/app2";
	ASSERT_TRUE(testenv::WriteFile(base + "/Language/Dictionaries/Agendo.deDE",
		"\"File\"\t\t\"Datei\"\n"));
	// There is no Dictionaries folder directly under the base, so the search goes on to
	// Language/Dictionaries.
	fStore->FindLangFile(base.c_str(), "deDE");
	EXPECT_STREQ(getLabel(0), "Datei");
	EXPECT_STREQ(fStore->GetLastLanguage(), "deDE");
}

} // namespace
