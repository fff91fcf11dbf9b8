// The language menu: its items from a dictionary folder, their names, order,
// messages and marks, the choice of a language and its memory across starts.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "BMenuItem.h"
#include "BMessage.h"
#include "BSeparatorItem.h"
#include "LabelTable.h"
#include "LanguageSettings.h"
#include "LocaleTestSupport.h"
#include "LxAppFolder.h"
#include "LxLabel.h"
#include "LxLangMenu.h"
#include "TestEnvironment.h"

namespace {

// Both dictionaries translate only label 1, so that one label shows which language is active.
const char kGerman[] = "\"New Event\"\t\t\"Neuer Termin\"\n";
const char kFrench[] = "\"New Event\"\t\t\"Nouvel événement\"\n";

struct Item {
	std::string label;
	bool marked;
	bool separator;
	int32 number;	   // "_MenuItem", -1 without a message
	std::string path;  // "_LangFilePath"
};

// Copies the menu into plain values that can be compared. Items without a message, such as the
// separator, keep the number -1 and an empty path.
std::vector<Item> Items(const LxLangMenu& menu)
{
	std::vector<Item> items;
	for (int32 i = 0; i < menu.CountItems(); i++) {
		BMenuItem* item = menu.ItemAt(i);
		Item it{item->Label(), item->IsMarked(), dynamic_cast<BSeparatorItem*>(item) != nullptr,
			-1, ""};
		if (BMessage* message = item->Message()) {
			EXPECT_EQ(message->what, uint32(LX_LANGUAGE_CHOSEN));
			message->FindInt32("_MenuItem", &it.number);
			const char* path = nullptr;
			// The pointer belongs to the message, so the text is copied into the item.
			if (message->FindString("_LangFilePath", &path) == B_OK)
				it.path = path;
		}
		items.push_back(it);
	}
	return items;
}

std::vector<std::string> Labels(const LxLangMenu& menu)
{
	std::vector<std::string> labels;
	for (const Item& item : Items(menu))
		labels.push_back(item.separator ? "--" : item.label);
	return labels;
}

// A program start: the label store is made afresh and reads the remembered code.
void Restart()
{
	// DeleteMe clears the static pointer, so the next getLxLabel builds a store that reads the
	// settings again. Without this, a code written by a test would not be seen as at a program
	// start.
	if (LxLabel::labelZgr != nullptr)
		LxLabel::labelZgr->DeleteMe();
}

// Gives each test an empty settings folder, a new label store and a base folder of its own for
// dictionaries. The two helpers Owner and Choose repeat what a window does with the menu.
class LangMenuTest : public testing::Test {
protected:
	void SetUp() override
	{
		MakeStoreFolder();
		// The order matters: the old store goes first, then ResetStore makes the new one, which
		// reads its language from the settings folder just made.
		Restart();
		ResetStore();
		fBase = testenv::Root() + "/app" + std::to_string(++sFolders);
	}
	void TearDown() override
	{
		Restart();
		ResetStore();
		RemoveStoreFolder();
		testenv::RemoveTree(fBase);
	}
	std::string Dictionary(const std::string& name, const std::string& content,
		const char* folder = "Dictionaries")
	{
		std::string path = fBase + "/" + folder + "/" + name;
		EXPECT_TRUE(testenv::WriteFile(path, content));
		return path;
	}
	// The owner's steps after building the menu.
	void Owner(LxLangMenu& menu)
	{
		menu.MirrorThisList(eLabel);
		// Six characters or fewer are not a dictionary path: this covers both the empty selection
		// and "_none", which has five.
		if (strlen(menu.SelectedPath()) > 6)
			menu.LoadLangFile(menu.SelectedPath());
	}
	// The owner's steps on 'lxCL'.
	void Choose(LxLangMenu& menu, int32 index)
	{
		BMessage copy(*menu.ItemAt(index)->Message());
		// The labels go back to English before the new dictionary is applied. Lines are matched
		// against the current texts, so French loaded over German would find no "New Event". For
		// the default item, which loads no file, the refill alone restores English.
		menu.ClearList();
		menu.MirrorThisList(eLabel);
		menu.SetLangFile(&copy);
	}

	// Static, because each test gets its own fixture object while the folder numbers must keep
	// rising.
	static int sFolders;
	std::string fBase;
};

int LangMenuTest::sFolders = 0;

TEST_F(LangMenuTest, ShippedDictionariesWithTheStoredLanguageMarked)
{
	AskStrSetting("Agendo", "deDE", true);
	// The code is written before the restart, since the store reads it when it is made and the
	// menu takes its mark from there.
	Restart();
	LxLangMenu menu("Language", "Agendo", testenv::BinDir().c_str());
	const std::string folder = testenv::BinDir() + "/Dictionaries/";
	std::vector<Item> items = Items(menu);
	ASSERT_EQ(items.size(), 4u);
	EXPECT_EQ(items[0].label, "Deutsch");
	EXPECT_TRUE(items[0].marked);
	EXPECT_EQ(items[0].number, 0);
	EXPECT_EQ(items[0].path, folder + "Agendo.deDE");
	EXPECT_EQ(items[1].label, "Français");
	EXPECT_FALSE(items[1].marked);
	EXPECT_EQ(items[1].number, 1);
	EXPECT_EQ(items[1].path, folder + "Agendo.frFR");
	EXPECT_TRUE(items[2].separator);
	EXPECT_EQ(items[3].label, "-default");
	EXPECT_FALSE(items[3].marked);
	// The separator takes position 2, so the default item is number 3 and the number can be used
	// directly as an item index.
	EXPECT_EQ(items[3].number, 3) << "the default item carries its own position";
	EXPECT_EQ(items[3].path, "_none");
	EXPECT_EQ(menu.ItemCount(), 4);
	EXPECT_EQ(menu.MarkedIndex(), 0);
	EXPECT_EQ(menu.SelectedPath(), folder + "Agendo.deDE");
	EXPECT_STREQ(menu.Name(), "Language");

	Owner(menu);
	EXPECT_STREQ(getLabel(1), "Neuer Termin");
}

TEST_F(LangMenuTest, NothingStoredOrResetMarksTheDefault)
{
	Dictionary("Agendo.deDE", kGerman);
	// The empty string stands for nothing stored and has to come first, as the settings folder is
	// not emptied between the two rounds.
	for (const char* stored : {"", "_non"}) {
		SCOPED_TRACE(stored);
		if (*stored != '\0')
			AskStrSetting("Agendo", stored, true);
		Restart();
		LxLangMenu menu("Language", "Agendo", fBase.c_str());
		std::vector<Item> items = Items(menu);
		ASSERT_EQ(items.size(), 3u);
		EXPECT_FALSE(items[0].marked);
		EXPECT_TRUE(items[2].marked);
		// The default item carries the mark, but no dictionary was selected: the index stays -1
		// and the path empty, so Owner loads nothing.
		EXPECT_EQ(menu.MarkedIndex(), -1);
		EXPECT_STREQ(menu.SelectedPath(), "");
		Owner(menu);
		EXPECT_STREQ(getLabel(1), "New Event");
	}
}

TEST_F(LangMenuTest, ChoosingALanguageRelabelsAndIsRemembered)
{
	std::string german = Dictionary("Agendo.deDE", kGerman);
	std::string french = Dictionary("Agendo.frFR", kFrench);
	{
		LxLangMenu menu("Language", "Agendo", fBase.c_str());
		Owner(menu);
		// With two dictionaries the positions are 0 German, 1 French, 2 separator and 3 default.
		Choose(menu, 1);
		EXPECT_STREQ(getLabel(1), "Nouvel événement");
		EXPECT_TRUE(menu.ItemAt(1)->IsMarked());
		EXPECT_FALSE(menu.ItemAt(3)->IsMarked());
		EXPECT_EQ(menu.MarkedIndex(), 1);
		EXPECT_EQ(menu.SelectedPath(), french);
		EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "frFR");

		Choose(menu, 0);
		EXPECT_STREQ(getLabel(1), "Neuer Termin");
		EXPECT_FALSE(menu.ItemAt(1)->IsMarked());
		EXPECT_TRUE(menu.ItemAt(0)->IsMarked());
	}
	// The next start (of either program) marks and loads the choice.
	Restart();
	// After the restart the store is new and empty; this fills it with the English labels, so the
	// translation seen later can only come from the remembered file.
	ResetStore();
	{
		LxLangMenu menu("Language", "Agendo", fBase.c_str());
		EXPECT_EQ(menu.MarkedIndex(), 0);
		EXPECT_EQ(menu.SelectedPath(), german);
		Owner(menu);
		EXPECT_STREQ(getLabel(1), "Neuer Termin");

		Choose(menu, 3);
		EXPECT_STREQ(getLabel(1), "New Event");
		EXPECT_TRUE(menu.ItemAt(3)->IsMarked());
		EXPECT_FALSE(menu.ItemAt(0)->IsMarked());
		// A chosen default reports its position, 3, unlike a default marked while the menu is
		// built, which leaves -1.
		EXPECT_EQ(menu.MarkedIndex(), 3);
		EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "_non");
	}
	Restart();
	LxLangMenu menu("Language", "Agendo", fBase.c_str());
	EXPECT_TRUE(menu.ItemAt(3)->IsMarked());
}

TEST_F(LangMenuTest, WhichFilesAreOfferedAndInWhatOrder)
{
	// Written out of order: the menu lists them by name.
	Dictionary("Agendo.xxXX", kGerman);
	Dictionary("agendo.deDE", kGerman);
	Dictionary("MyAgendo.deDE", kGerman);
	Dictionary("Agendo.frFR", kFrench);
	Dictionary("AGENDO.itIT", kFrench);
	Dictionary("Agendo.empty", "");
	Dictionary("Other.nlNL", kGerman);
	ASSERT_TRUE(testenv::WriteFile(fBase + "/Dictionaries/Agendo.folder/inside", "x"));
	std::string locked = Dictionary("Agendo.svSE", kGerman);
	chmod(locked.c_str(), 0);
	// Mode 0 does not keep root from reading, so the expected list depends on who runs the test.
	bool lockedReadable = access(locked.c_str(), R_OK) == 0;

	LxLangMenu menu("Language", "Agendo", fBase.c_str());
	std::vector<std::string> expected = {"Italian", "Français"};
	if (lockedReadable)
		expected.push_back("Svenska");  // root reads it anyway
	// Names sort by byte value, capitals before small letters: AGENDO, then Agendo.frFR, svSE and
	// xxXX, then agendo.deDE. The key matches in either case but only at the start of the name,
	// which leaves out MyAgendo and Other. The empty file and the folder are left out as well.
	expected.insert(expected.end(), {"Agendo.xxXX", "Deutsch", "--", "-default"});
	EXPECT_EQ(Labels(menu), expected);
	chmod(locked.c_str(), 0644);

	std::vector<Item> items = Items(menu);
	// The last two items, separator and default, are skipped; the others must be numbered without
	// gaps although some files were left out.
	for (size_t i = 0; i + 2 < items.size(); i++)
		EXPECT_EQ(items[i].number, int32(i));
}

TEST_F(LangMenuTest, SecondFolderAndNoFolder)
{
	Dictionary("Agendo.frFR", kFrench, "Language/Dictionaries");
	{
		LxLangMenu menu("Language", "Agendo", fBase.c_str());
		EXPECT_EQ(Labels(menu), (std::vector<std::string>{"Français", "--", "-default"}));
	}
	testenv::RemoveTree(fBase);
	LxLangMenu menu("Language", "Agendo", fBase.c_str());
	std::vector<Item> items = Items(menu);
	ASSERT_EQ(items.size(), 1u);
	// With neither folder present, the only item shows the path searched last. It has no message,
	// so choosing it cannot load anything.
	EXPECT_EQ(items[0].label, fBase + "/Language/Dictionaries");
	EXPECT_EQ(items[0].number, -1);
	EXPECT_EQ(menu.ItemAt(0)->Message(), nullptr);
	EXPECT_EQ(menu.ItemCount(), 1);
	EXPECT_EQ(menu.MarkedIndex(), -1);

	// By default the folder of the running program is searched.
	LxLangMenu beside("Language", "Agendo");
	ASSERT_EQ(beside.CountItems(), 1);
	EXPECT_EQ(std::string(beside.ItemAt(0)->Label()),
		std::string(LxAppFolder().String()) + "/Language/Dictionaries");
}

TEST_F(LangMenuTest, DisplayNames)
{
	LxLangMenu menu("Language", "Agendo", fBase.c_str());
	const struct {
		const char* file;
		const char* name;
	} cases[] = {
		{"Agendo.arAR", "Argentina"}, {"Agendo.nlBE", "Belgisch"}, {"Agendo.bgBG", "Bulgaria"},
		{"Agendo.deDE", "Deutsch"}, {"Agendo.enUK", "English (UK)"},
		{"Agendo.enUS", "English (US)"}, {"Agendo.esES", "Español"}, {"Agendo.etEE", "Estonia"},
		{"Agendo.fiFI", "Finnish"}, {"Agendo.frFR", "Français"}, {"Agendo.itIT", "Italian"},
		{"Agendo.jaJP", "日本語"}, {"Agendo.huHU", "Magyar"}, {"Agendo.nlNL", "Nederlands"},
		{"Agendo.noNO", "Norsk"}, {"Agendo.plPL", "Polish"}, {"Agendo.ptPT", "Português"},
		{"Agendo.ruRU", "Russian"}, {"Agendo.svSE", "Svenska"}, {"Agendo.trTR", "Tuerkç"},
		// Case-sensitive suffixes, anywhere after the first character.
		{"Agendo.DEDE", "Agendo.DEDE"}, {"Agendo.deDE.bak", "Deutsch"},
		{".deDE", ".deDE"}, {".deDE.deDE", "Deutsch"},
		// The first suffix of the table wins.
		{"Agendo.svSE.arAR", "Argentina"},
		{"Agendo.xxXX", "Agendo.xxXX"}, {"", ""},
	};
	for (const auto& c : cases) {
		// The buffer starts with other text so that a name left unwritten would be noticed, above
		// all for the empty file name.
		char name[64] = "junk";
		menu.GetNameFor(c.file, name);
		EXPECT_STREQ(name, c.name) << c.file;
	}

	char name[64];
	std::string longName(70, 'a');
	menu.GetNameFor(longName.c_str(), name);
	// The buffer holds 64 bytes, so 63 letters and the terminating zero fit.
	EXPECT_EQ(std::string(name), std::string(63, 'a'));
	// Cut at 63 bytes, never inside a character.
	std::string wide = std::string(62, 'a') + "ä.xx";
	menu.GetNameFor(wide.c_str(), name);
	EXPECT_EQ(std::string(name), std::string(62, 'a'));
	// A null buffer must be accepted without a write.
	menu.GetNameFor("Agendo.deDE", nullptr);
}

TEST_F(LangMenuTest, KeyIsCutAtALateDot)
{
	Dictionary("Agendo.deDE", kGerman);
	// A dot cuts the key from index 3 on: in "Age.ndo" it is at 3 and "Age" is kept, in "Ag.endo"
	// it is at 2 and the key stays whole. "Age" still begins "Agendo.deDE", giving the file, the
	// separator and the default. The uncut key fits no file, and an existing folder without a
	// match gives no items at all.
	const struct {
		const char* key;
		const char* kept;
		size_t items;
	} cases[] = {
		{"Agendo.app", "Agendo", 3},
		{"Agendo", "Agendo", 3},
		{"Ag.endo", "Ag.endo", 0},
		{"Age.ndo", "Age", 3},
	};
	for (const auto& c : cases) {
		LxLangMenu menu("Language", c.key, fBase.c_str());
		EXPECT_STREQ(menu.AppKey(), c.kept) << c.key;
		EXPECT_EQ(size_t(menu.CountItems()), c.items) << c.key;
	}
}

TEST_F(LangMenuTest, MessagesWithoutTheirFieldsChangeNothing)
{
	Dictionary("Agendo.deDE", kGerman);
	Dictionary("Agendo.frFR", kFrench);
	AskStrSetting("Agendo", "frFR", true);
	Restart();
	LxLangMenu menu("Language", "Agendo", fBase.c_str());
	Owner(menu);
	BMessage empty(LX_LANGUAGE_CHOSEN);
	menu.SetLangFile(&empty);
	menu.SetLangFile(nullptr);
	// French is at position 1, and neither an empty message nor a null one may move the mark or
	// reload labels.
	EXPECT_EQ(menu.MarkedIndex(), 1);
	EXPECT_TRUE(menu.ItemAt(1)->IsMarked());
	EXPECT_STREQ(getLabel(1), "Nouvel événement");

	// Only a number: the mark moves, the language stays.
	BMessage number(LX_LANGUAGE_CHOSEN);
	// Number and path are handled separately: 0 moves the mark to German, but without a path no
	// dictionary is loaded.
	number.AddInt32("_MenuItem", 0);
	menu.SetLangFile(&number);
	EXPECT_TRUE(menu.ItemAt(0)->IsMarked());
	EXPECT_STREQ(getLabel(1), "Nouvel événement");
}

} // namespace
