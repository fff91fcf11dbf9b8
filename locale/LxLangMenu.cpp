/*
 * Builds a menu from the dictionary files on disk and hands the chosen one to the shared LxLabel
 * store. The constructor scans the folder, marks the remembered language and empties the store's
 * lists. The program's tables are then added through MirrorThisList and MirrorDbStrList, and a
 * dictionary is loaded last, because loading translates only what is already listed. SetLangFile
 * takes the message of a chosen item, loads its file and moves the mark.
 */
#include "LxLangMenu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "BDirectory.h"
#include "BEntry.h"
#include "BFile.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BSeparatorItem.h"
#include "Diagnostics.h"
#include "LxAppFolder.h"
#include "LxLabel.h"

namespace {

struct LanguageName {
	const char* suffix;
	const char* name;
};

const LanguageName kLanguageNames[] = {
	{".arAR", "Argentina"},
	{".nlBE", "Belgisch"},
	{".bgBG", "Bulgaria"},
	{".deDE", "Deutsch"},
	{".enUK", "English (UK)"},
	{".enUS", "English (US)"},
	{".esES", "Español"},
	{".etEE", "Estonia"},
	{".fiFI", "Finnish"},
	{".frFR", "Français"},
	{".itIT", "Italian"},
	{".jaJP", "日本語"},
	{".huHU", "Magyar"},
	{".nlNL", "Nederlands"},
	{".noNO", "Norsk"},
	{".plPL", "Polish"},
	{".ptPT", "Português"},
	{".ruRU", "Russian"},
	{".svSE", "Svenska"},
	{".trTR", "Tuerkç"},
};

const size_t kNameSize = 64;

// An empty prefix matches every text, so a menu with an empty key lists all readable dictionaries.
bool StartsWithIgnoringCase(const char* text, const char* prefix)
{
	for (; *prefix != '\0'; text++, prefix++) {
		if (*text == '\0'
			|| tolower((unsigned char)*text) != tolower((unsigned char)*prefix))
			return false;
	}
	return true;
}

// A regular file whose whole (non-empty) contents can be read.
bool Readable(const char* path)
{
	BFile file(path, B_READ_ONLY);
	off_t size = 0;
	if (file.InitCheck() != B_OK || file.GetSize(&size) != B_OK || size <= 0)
		return false;
	off_t read = 0;
	char buffer[4096];
	while (read < size) {
		ssize_t got = file.Read(buffer, sizeof(buffer));
		if (got <= 0)
			break;
		read += got;
	}
	return read >= size;
}

} // namespace

LxLangMenu::LxLangMenu(const char* title, const char* appKey, const char* baseFolder)
	:
	BMenu(title, B_ITEMS_IN_COLUMN),
	fAppKey(appKey != nullptr ? appKey : ""),
	fItemCount(0),
	fMarkedIndex(-1),
	fList(20),
	fLabels(nullptr),
	fBaseFolder(baseFolder != nullptr ? baseFolder : "")
{
	// Cuts the key at its first dot when at least 3 characters precede it: "agendo.main" becomes
	// "agendo", while "ab.main" stays whole.
	const char* dot = strchr(fAppKey.String(), '.');
	if (dot != nullptr && dot - fAppKey.String() >= 3)
		fAppKey.Truncate(int32(dot - fAppKey.String()));
	fLabels = LxLabel::getLxLabel(fAppKey.String());
	if (fLabels != nullptr)
		fLastLanguage = fLabels->GetLastLanguage();
	ScanFolder();
	ClearList();
	fItemCount = CountItems();
}

LxLangMenu::~LxLangMenu()
{
	fList.MakeEmpty();
}

// Looks for a known suffix anywhere after the first character; a file name without one is shown as
// it is.
void LxLangMenu::GetNameFor(const char* fileName, char* name)
{
	if (name == nullptr) {
		diagnostic("LxLangMenu: no buffer for the name of '%s'\n", fileName ? fileName : "");
		return;
	}
	if (fileName == nullptr)
		fileName = "";
	const char* found = fileName;
	if (*fileName != '\0') {
		for (const LanguageName& language : kLanguageNames) {
			if (strstr(fileName + 1, language.suffix) != nullptr) {
				found = language.name;
				break;
			}
		}
	}
	size_t length = strlen(found);
	// The cut leaves room for the terminator in 64 bytes. If a two-byte character fills bytes 62
	// and 63, byte 63 is a continuation byte and the length drops from 63 to 62.
	if (length > kNameSize - 1) {
		length = kNameSize - 1;
		// Never leave half a character at the cut.
		while (length > 0 && ((unsigned char)found[length] & 0xc0) == 0x80)
			length--;
	}
	memcpy(name, found, length);
	name[length] = '\0';
}

// Expects a menu without items, because the running number of a language is also used as its item
// index.
void LxLangMenu::ScanFolder()
{
	fItemCount = 0;
	fMarkedIndex = -1;

	BString base = fBaseFolder.IsEmpty() ? LxAppFolder() : fBaseFolder;
	if (base.IsEmpty()) {
		diagnostic("LxLangMenu: the program's folder is unknown\n");
		return;
	}
	BString folderPath(base);
	folderPath << "/Dictionaries";
	BDirectory folder(folderPath.String());
	if (folder.InitCheck() != B_OK) {
		folderPath = base;
		folderPath << "/Language/Dictionaries";
		folder.SetTo(folderPath.String());
	}
	if (folder.InitCheck() != B_OK) {
		// The item has no message; it only shows the last folder tried.
		AddItem(new BMenuItem(folderPath.String(), nullptr));
		return;
	}

	// Entries by name, so the menu is the same at every start.
	std::vector<std::string> names;
	BEntry entry;
	while (folder.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		if (entry.GetName(name) == B_OK)
			names.push_back(name);
	}
	std::sort(names.begin(), names.end());

	int32 languages = 0;
	for (const std::string& name : names) {
		std::string path = std::string(folderPath.String()) + "/" + name;
		BEntry file(path.c_str());
		if (file.InitCheck() != B_OK || !file.IsFile())
			continue;
		if (!StartsWithIgnoringCase(name.c_str(), fAppKey.String()))
			continue;
		if (!Readable(path.c_str())) {
			diagnostic("LxLangMenu: cannot read '%s'\n", path.c_str());
			continue;
		}
		char label[kNameSize];
		GetNameFor(name.c_str(), label);
		BMessage* message = new BMessage(LX_LANGUAGE_CHOSEN);
		message->AddInt32("_MenuItem", languages);
		message->AddString("_LangFilePath", path.c_str());
		BMenuItem* item = new BMenuItem(label, message);
		AddItem(item);
		// The language is searched for in the whole path. When several files match, the mark moves
		// on each time and the last in name order keeps it.
		if (!fLastLanguage.IsEmpty() && strstr(path.c_str(), fLastLanguage.String()) != nullptr) {
			if (fMarkedIndex >= 0 && ItemAt(fMarkedIndex) != nullptr)
				ItemAt(fMarkedIndex)->SetMarked(false);
			item->SetMarked(true);
			fMarkedIndex = languages;
			fSelectedPath = path.c_str();
		}
		languages++;
	}

	if (languages > 0) {
		AddItem(new BSeparatorItem());
		BMessage* message = new BMessage(LX_LANGUAGE_CHOSEN);
		// The separator takes an index too: with 3 languages at 0 to 2 it lies at 3, and
		// "-default" at 4, which is languages + 1.
		message->AddInt32("_MenuItem", languages + 1);
		// No dictionary is meant by this path. When it cannot be opened, the store remembers
		// "_non", and if no path contains that, the next scan marks "-default".
		message->AddString("_LangFilePath", "_none");
		BMenuItem* item = new BMenuItem("-default", message);
		AddItem(item);
		if (fMarkedIndex < 0)
			item->SetMarked(true);
	}
	fItemCount = CountItems();
}

// Empties the lists of the label store, not the menu; the items stay.
void LxLangMenu::ClearList()
{
	if (fLabels == nullptr) {
		diagnostic("LxLangMenu: no label store\n");
		return;
	}
	fLabels->FillMirrorList(nullptr, true);
	fLabels->FillDbStrList(nullptr, true);
}

void LxLangMenu::MirrorThisList(const char* const* list)
{
	if (fLabels == nullptr) {
		diagnostic("LxLangMenu: no label store\n");
		return;
	}
	// Appends, so several tables can be added one after another and their label indexes continue.
	fLabels->FillMirrorList(list, false);
}

void LxLangMenu::MirrorDbStrList(const char* const* list)
{
	if (fLabels == nullptr) {
		diagnostic("LxLangMenu: no label store\n");
		return;
	}
	fLabels->FillDbStrList(list, false);
}

void LxLangMenu::LoadLangFile(const char* path)
{
	if (fLabels == nullptr) {
		diagnostic("LxLangMenu: no label store\n");
		return;
	}
	// Labels and texts are separate passes over the same file, and each opens and checks it anew.
	fLabels->LoadLangFile(path);
	fLabels->LoadDbLangFile(path);
}

void LxLangMenu::LoadDbLangFile(const char* path)
{
	if (fLabels == nullptr) {
		diagnostic("LxLangMenu: no label store\n");
		return;
	}
	fLabels->LoadDbLangFile(path);
}

void LxLangMenu::SetLangFile(BMessage* message)
{
	if (message == nullptr)
		return;
	const char* path = nullptr;
	if (message->FindString("_LangFilePath", &path) == B_OK && path != nullptr) {
		fSelectedPath = path;
		LoadLangFile(path);
		LoadDbLangFile(path);
	} else {
		diagnostic("LxLangMenu: 'lxCL' without \"_LangFilePath\"\n");
	}
	// Without an item number the dictionary has been loaded already, but the marks stay as they
	// were.
	int32 chosen = -1;
	if (message->FindInt32("_MenuItem", &chosen) != B_OK) {
		diagnostic("LxLangMenu: 'lxCL' without \"_MenuItem\"\n");
		return;
	}
	// Goes over every item so that the previous mark is removed; a number outside the menu leaves
	// nothing marked.
	for (int32 i = 0; i < fItemCount; i++) {
		BMenuItem* item = ItemAt(i);
		if (item != nullptr)
			item->SetMarked(i == chosen);
	}
	fMarkedIndex = chosen;
}
