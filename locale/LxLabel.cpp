/*
 * Keeps two lists that a dictionary is laid over: labels found by index, whose text is replaced in
 * place, and texts found by their original wording, which keep key and translation apart. The
 * lists are filled first and a dictionary is loaded after, since a load changes only entries
 * already present. A load checks the file through CheckReadable, matches its lines by means of
 * DictionaryFile and then remembers the path's extension as the language. Lookups by text fall
 * back to the text asked for, lookups by index to "-nf-".
 */
#include "LxLabel.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BDirectory.h"
#include "BEntry.h"
#include "BFile.h"
#include "BPath.h"
#include "DbBString.h"
#include "DictionaryFile.h"
#include "Diagnostics.h"
#include "FindDirectory.h"
#include "InterfaceDefs.h"
#include "LanguageSettings.h"

LxLabel* LxLabel::labelZgr = nullptr;

namespace {

// Case-insensitive search for 'pattern' in 'text' at a position after the first.
bool ContainsAfterFirst(const char* text, const char* pattern)
{
	size_t textLength = strlen(text);
	size_t patternLength = strlen(pattern);
	// The sum stands on the left so that the unsigned values cannot wrap: for a pattern of 3 in a
	// text of 2, 1 + 3 <= 2 is just false.
	for (size_t at = 1; at + patternLength <= textLength; at++) {
		size_t i = 0;
		while (i < patternLength
			&& tolower((unsigned char)text[at + i]) == tolower((unsigned char)pattern[i]))
			i++;
		if (i == patternLength)
			return true;
	}
	return false;
}

// Takes what follows the last dot of the whole path, so "/x/agendo.deDE" gives "deDE". If only a
// folder has a dot, "/a.b/c" gives "b/c", which is why ExpMissingDbStr replaces slashes.
const char* LanguageOfPath(const char* path)
{
	const char* dot = strrchr(path, '.');
	return dot != nullptr ? dot + 1 : path;
}

// Command, Option or Control held: the translator wants the missing-strings report.
bool TranslatorKeysHeld()
{
	return (modifiers() & (B_COMMAND_KEY | B_OPTION_KEY | B_CONTROL_KEY)) != 0;
}

} // namespace

LxLabel::LxLabel(const char* appKey)
	:
	fLastLanguage("LAST"),
	fAppKey(appKey != nullptr ? appKey : ""),
	fLabelCount(0),
	fDbStrCount(0),
	fLabelsReplaced(0),
	fTextsTranslated(0),
	fLabelList(20),
	fDbStrList(20),
	fDictPath("notset")
{
	strcpy(fNotFound, "-nf-");
	// Assigning to the BString copies the code out of the static buffer before another settings
	// call overwrites it.
	fLastLanguage = AskStrSetting(fAppKey.String(), "LAST", false);
}

LxLabel::~LxLabel()
{
	ClearMirrorList();
	ClearDbStrList();
	// A store made directly with the constructor may be destroyed without disturbing the shared
	// one.
	if (labelZgr == this)
		labelZgr = nullptr;
}

LxLabel* LxLabel::getLxLabel(const char* appKey)
{
	if (labelZgr == nullptr)
		labelZgr = new LxLabel(appKey);
	return labelZgr;
}

void LxLabel::ClearMirrorList()
{
	// The labels come from strdup, so they are released with free.
	for (int32 i = 0; i < fLabelList.CountItems(); i++)
		free(fLabelList.ItemAt(i));
	fLabelList.MakeEmpty();
	fLabelsReplaced = 0;
}

void LxLabel::ClearDbStrList()
{
	// The list holds untyped pointers; the cast is needed for the DbBString destructor to run.
	for (int32 i = 0; i < fDbStrList.CountItems(); i++)
		delete static_cast<DbBString*>(fDbStrList.ItemAt(i));
	fDbStrList.MakeEmpty();
	fTextsTranslated = 0;
}

void LxLabel::DeleteMe()
{
	ClearMirrorList();
	ClearDbStrList();
	fDictPath = "";
	fAppKey = "";
	// The pointer is taken out of labelZgr before the delete, so getLxLabel makes a new store at
	// its next call. The fields are reset earlier because this object may be the one deleted.
	LxLabel* instance = labelZgr;
	labelZgr = nullptr;
	delete instance;
}

void LxLabel::PrintToStream()
{
	diagnostic("LxLabel: language '%s' key '%s' dictionary '%s'\n", fLastLanguage.String(),
		fAppKey.String(), fDictPath.String());
	diagnostic("LxLabel: %ld labels (%ld replaced), %ld texts (%ld translated)\n",
		long(fLabelList.CountItems()), long(fLabelsReplaced), long(fDbStrList.CountItems()),
		long(fTextsTranslated));
}

void LxLabel::ExpMissingDbStr()
{
	BPath path;
	if (find_directory(B_USER_DIRECTORY, &path) != B_OK)
		return;
	// The language code comes from a file name; it must not lead elsewhere.
	BString language(fLastLanguage);
	language.ReplaceAll('/', '_');
	BString name;
	name << fAppKey << "_" << language << "_Missing.txt";
	if (path.Append(name.String()) != B_OK)
		return;
	FILE* file = fopen(path.Path(), "w");
	if (file == nullptr) {
		diagnostic("LxLabel: cannot write '%s'\n", path.Path());
		return;
	}
	fprintf(file, "# - - - missing in: ");
	fprintf(file, "\n# - - - '%s' ", fDictPath.String());
	int32 texts = fDbStrList.CountItems();
	if (texts > 0) {
		fprintf(file, "\n# - - - %4ld Items (replaced:%ld)", long(texts), long(fTextsTranslated));
		fprintf(file, "\n# - - - \n");
		long missing = 0;
		for (int32 i = 0; i < texts; i++) {
			DbBString* entry = static_cast<DbBString*>(fDbStrList.ItemAt(i));
			if (entry == nullptr || entry->translated)
				continue;
			// Works on a copy, as the stored key must keep its real line breaks for lookups. In
			// the file a break is written as backslash and n, so that an entry stays on one line.
			BString key(entry->key);
			key.ReplaceAll("\n", "\\n");
			fprintf(file, "\"%s\"\t\t\"--\"\n", key.String());
			missing++;
		}
		fprintf(file, "# - - - %ld not translated \n", missing);
	}
	// Labels are listed as they stand now, translated or not, because their original wording is
	// not kept.
	if (fLabelList.CountItems() > 0) {
		fprintf(file, "\n# - - - all direct Labels: \n");
		for (int32 i = 0; i < fLabelList.CountItems(); i++)
			fprintf(file, "\"%s\"\n", static_cast<const char*>(fLabelList.ItemAt(i)));
	}
	fclose(file);
}

// Both loaders call this before they touch a list. A file that cannot be opened makes "_non" the
// remembered language; an empty one returns false and leaves the language alone. Anything that is
// not a regular file keeps size 0 and so counts as empty.
bool LxLabel::CheckReadable(const char* path)
{
	off_t size = 0;
	BEntry entry(path, true);
	if (entry.IsFile()) {
		BFile sizer(path, B_READ_ONLY);
		if (sizer.InitCheck() != B_OK || sizer.GetSize(&size) != B_OK)
			size = 0;
	}
	FILE* file = fopen(path, "r");
	if (file == nullptr) {
		diagnostic("LxLabel: cannot open '%s'\n", path);
		AskStrSetting(fAppKey.String(), "_non", true);
		fLastLanguage = "_non";
		return false;
	}
	// The whole file is read once, in pieces.
	off_t read = 0;
	char buffer[4096];
	while (read < size) {
		// The last piece is cut to what remains: 10000 bytes are read as 4096, 4096 and 1808.
		size_t want = size - read < off_t(sizeof(buffer)) ? size_t(size - read) : sizeof(buffer);
		size_t got = fread(buffer, 1, want, file);
		if (got == 0)
			break;
		read += off_t(got);
	}
	fclose(file);
	if (read == 0) {
		diagnostic("LxLabel: nothing to read in '%s'\n", path);
		return false;
	}
	return true;
}

// Overwrites matching labels with their translations. The original wording is lost by this, so the
// list has to be filled again from the built-in table before another language is laid over it.
void LxLabel::LoadLangFile(const char* path)
{
	if (path == nullptr)
		path = "";
	fDictPath = path;
	fLabelsReplaced = 0;
	if (!CheckReadable(path))
		return;
	FILE* file = fopen(path, "r");
	if (file == nullptr)
		return;
	// Returns before the language is stored; a program that has only texts gets it remembered by
	// LoadDbLangFile.
	if (fLabelList.CountItems() == 0) {
		diagnostic("LxLabel: no labels to translate\n");
		fclose(file);
		return;
	}

	char line[DictionaryFile::kLineLimit + 2];
	std::string translation;
	// ClearMirrorList empties the list but leaves fLabelCount, so the smaller of the two is the
	// bound.
	int32 count = fLabelCount < fLabelList.CountItems() ? fLabelCount : fLabelList.CountItems();
	while (DictionaryFile::NextLine(file, line)) {
		if (line[0] != '"')
			continue;
		for (int32 i = 0; i < count; i++) {
			char* text = static_cast<char*>(fLabelList.ItemAt(i));
			if (!DictionaryFile::IsLabelEntry(line, text)
				|| !DictionaryFile::TranslationOf(line, &translation))
				continue;
			// The copy is made before the old text is freed, so a failed allocation leaves the
			// label usable. The loop goes on after a match, which lets one line translate several
			// equal labels.
			char* copy = strdup(translation.c_str());
			if (copy == nullptr)
				continue;
			free(text);
			fLabelList.ReplaceItem(i, copy);
			fLabelsReplaced++;
		}
	}
	fclose(file);

	fLastLanguage = LanguageOfPath(path);
	AskStrSetting(fAppKey.String(), fLastLanguage.String(), true);
	diagnostic("LxLabel: '%s' replaced %ld labels\n", path, long(fLabelsReplaced));
}

void LxLabel::LoadDbLangFile(const char* path)
{
	if (path == nullptr)
		path = "";
	fDictPath = path;
	if (!CheckReadable(path))
		return;
	FILE* file = fopen(path, "r");
	if (file == nullptr)
		return;

	char line[DictionaryFile::kLineLimit + 2];
	std::string translation;
	while (DictionaryFile::NextLine(file, line)) {
		if (line[0] != '"')
			continue;
		for (int32 i = 0; i < fDbStrList.CountItems(); i++) {
			DbBString* entry = static_cast<DbBString*>(fDbStrList.ItemAt(i));
			if (entry == nullptr)
				break;
			// The first translation found for an entry stays. Later lines and later dictionaries
			// pass it by until FillDbStrList rebuilds the list.
			if (entry->translated)
				continue;
			if (!DictionaryFile::IsTextEntry(line, entry->key.String())
				|| !DictionaryFile::TranslationOf(line, &translation))
				continue;
			entry->value = translation.c_str();
			entry->translated = true;
			fTextsTranslated++;
		}
	}
	fclose(file);

	fLastLanguage = LanguageOfPath(path);
	AskStrSetting(fAppKey.String(), fLastLanguage.String(), true);

	if (TranslatorKeysHeld()) {
		PrintToStream();
		ExpMissingDbStr();
	}
}

// Copies a table that ends with a null pointer. Without clearFirst the labels are appended and the
// indexes run on: after a table of 10, the next table's first label is number 10. A null list with
// clearFirst just empties the store.
void LxLabel::FillMirrorList(const char* const* list, bool clearFirst)
{
	if (clearFirst) {
		ClearMirrorList();
		fLabelCount = 0;
		fLabelsReplaced = 0;
	}
	if (list == nullptr)
		return;
	for (int32 i = 0; list[i] != nullptr; i++) {
		char* copy = strdup(list[i]);
		if (copy != nullptr)
			fLabelList.AddItem(copy);
	}
	fLabelCount = fLabelList.CountItems();
}

void LxLabel::FillDbStrList(const char* const* list, bool clearFirst)
{
	if (clearFirst) {
		ClearDbStrList();
		fDbStrCount = 0;
		fTextsTranslated = 0;
	}
	if (list == nullptr)
		return;
	// Equal texts are not merged; each gets its own entry.
	for (int32 i = 0; list[i] != nullptr; i++)
		fDbStrList.AddItem(new DbBString(list[i], ""));
	fDbStrCount = fDbStrList.CountItems();
}

// Takes the first match in the directory's own order, which is not sorted, and translates only the
// labels. The texts need a LoadDbLangFile call of their own.
void LxLabel::FindLangFile(const char* baseFolder, const char* pattern)
{
	if (baseFolder == nullptr || pattern == nullptr)
		return;
	BPath folder(baseFolder, "Dictionaries");
	BDirectory directory(folder.Path() != nullptr ? folder.Path() : "");
	if (directory.InitCheck() != B_OK) {
		folder.SetTo(baseFolder, "Language/Dictionaries");
		directory.SetTo(folder.Path() != nullptr ? folder.Path() : "");
		if (directory.InitCheck() != B_OK) {
			diagnostic("LxLabel: no dictionaries below '%s'\n", baseFolder);
			return;
		}
	}
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		if (!entry.IsFile())
			continue;
		BPath path(&entry);
		if (path.Path() == nullptr || path.Leaf() == nullptr)
			continue;
		if (!ContainsAfterFirst(path.Leaf(), pattern) || strstr(path.Path(), pattern) == nullptr)
			continue;
		FILE* file = fopen(path.Path(), "r");
		if (file == nullptr)
			continue;
		fclose(file);
		LoadLangFile(path.Path());
		return;
	}
}

// The pointer belongs to the store and is valid only until the label is replaced or the list
// cleared.
const char* LxLabel::getLabel(int index)
{
	if (index < 0 || index >= fLabelCount || index >= fLabelList.CountItems())
		return fNotFound;
	const char* text = static_cast<const char*>(fLabelList.ItemAt(index));
	return text != nullptr ? text : fNotFound;
}

const char* LxLabel::getLabel(const char* text)
{
	if (text == nullptr)
		return text;
	// Searches from the end, so of several translated entries with the same key the one added last
	// wins. An empty translation yields the original text.
	for (int32 i = fDbStrList.CountItems() - 1; i >= 0; i--) {
		DbBString* entry = static_cast<DbBString*>(fDbStrList.ItemAt(i));
		if (entry == nullptr || !entry->translated || entry->key != text)
			continue;
		return entry->value.IsEmpty() ? text : entry->value.String();
	}
	return text;
}

const char* LxLabel::GetLastLanguage()
{
	return fLastLanguage.String();
}

DbBString* LxLabel::DbStrAt(int32 index) const
{
	return static_cast<DbBString*>(fDbStrList.ItemAt(index));
}
