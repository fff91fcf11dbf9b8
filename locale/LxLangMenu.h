// The language menu: one item per dictionary file beside the program, the
// current language marked, and "-default" for the built-in texts. Choosing an
// item sends 'lxCL' with "_MenuItem" and "_LangFilePath" to its target.
#pragma once

#include "BList.h"
#include "BMenu.h"
#include "BString.h"
#include "SupportDefs.h"

class BMessage;
class LxLabel;

enum { LX_LANGUAGE_CHOSEN = 'lxCL' };

class LxLangMenu : public BMenu {
public:
	// The dictionaries are looked for in the folder "Dictionaries" (or
	// "Language/Dictionaries") of baseFolder, by default the folder of the
	// running program.
	LxLangMenu(const char* title, const char* appKey, const char* baseFolder = nullptr);
	~LxLangMenu() override;

	// The display name of a dictionary file name, into a 64-byte buffer.
	virtual void GetNameFor(const char* fileName, char* name);
	virtual void ScanFolder();
	virtual void ClearList();
	virtual void SetLangFile(BMessage* message);
	virtual void MirrorThisList(const char* const* list);
	virtual void LoadLangFile(const char* path);
	virtual void MirrorDbStrList(const char* const* list);
	virtual void LoadDbLangFile(const char* path);

	const char* AppKey() const { return fAppKey.String(); }
	int32 ItemCount() const { return fItemCount; }
	int32 MarkedIndex() const { return fMarkedIndex; }
	const char* LastLanguage() const { return fLastLanguage.String(); }
	const char* SelectedPath() const { return fSelectedPath.String(); }

private:
	BString fAppKey;
	int32 fItemCount;
	int32 fMarkedIndex;
	BList fList;
	BString fLastLanguage;
	BString fSelectedPath;
	LxLabel* fLabels;
	BString fBaseFolder;
};
