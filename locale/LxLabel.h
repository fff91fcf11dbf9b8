// The per-process label store: a working copy of the label table with the
// translations of a dictionary file laid over it, and a text-keyed list.
#pragma once

#include "BList.h"
#include "BString.h"
#include "SupportDefs.h"

class DbBString;

class LxLabel {
public:
	explicit LxLabel(const char* appKey);
	virtual ~LxLabel();

	virtual void ClearMirrorList();
	virtual void ClearDbStrList();
	virtual void DeleteMe();
	virtual void PrintToStream();
	// Writes "<home>/<key>_<language>_Missing.txt" in dictionary format.
	virtual void ExpMissingDbStr();
	virtual void LoadLangFile(const char* path);
	virtual void FillMirrorList(const char* const* list, bool clearFirst);
	virtual void LoadDbLangFile(const char* path);
	virtual void FillDbStrList(const char* const* list, bool clearFirst);
	// Loads the first dictionary in <base>/Dictionaries (or
	// <base>/Language/Dictionaries) whose name contains the pattern.
	virtual void FindLangFile(const char* baseFolder, const char* pattern);

	const char* getLabel(int index);
	const char* getLabel(const char* text);
	const char* GetLastLanguage();

	// The process-wide store, made with the key at the first call.
	static LxLabel* getLxLabel(const char* appKey);
	static LxLabel* labelZgr;

	int32 LabelCount() const { return fLabelCount; }
	int32 DbStrCount() const { return fDbStrCount; }
	int32 LabelsReplaced() const { return fLabelsReplaced; }
	int32 TextsTranslated() const { return fTextsTranslated; }
	const char* DictionaryPath() const { return fDictPath.String(); }
	DbBString* DbStrAt(int32 index) const;

private:
	bool CheckReadable(const char* path);

	BString fLastLanguage;
	BString fAppKey;
	int32 fLabelCount;
	int32 fDbStrCount;
	int32 fLabelsReplaced;
	int32 fTextsTranslated;
	BList fLabelList;
	BList fDbStrList;
	BString fDictPath;
	char fNotFound[6];
};
