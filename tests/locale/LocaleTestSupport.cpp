/*
 * Shared setup for the label-store tests: it refills the process-wide store, makes or removes the
 * settings folder that remembers the language, and writes dictionary files.
 */
#include "LocaleTestSupport.h"

#include <gtest/gtest.h>

#include "BPath.h"
#include "FindDirectory.h"
#include "LabelTable.h"
#include "LxLabel.h"
#include "TestEnvironment.h"

void ResetStore()
{
	LxLabel* store = LxLabel::getLxLabel("Agendo");
	// Both lists are emptied first, because filling appends: a second fill alone would leave 360
	// labels instead of 180.
	store->FillMirrorList(nullptr, true);
	store->FillDbStrList(nullptr, true);
	store->FillMirrorList(eLabel, false);
}

std::string StoreFolder()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return std::string();
	return std::string(path.Path()) + "/_LP_x-vnd.Lx";
}

void MakeStoreFolder()
{
	ASSERT_EQ(create_directory(StoreFolder().c_str(), 0755), B_OK);
}

void RemoveStoreFolder()
{
	testenv::RemoveTree(StoreFolder());
}

std::string WriteDictionary(const std::string& name, const std::string& content)
{
	static int sCount = 0;
	// The counter gives each call its own folder (dict1, dict2), so the file name stays as asked;
	// its ending becomes the language code.
	std::string path = testenv::Root() + "/dict" + std::to_string(++sCount) + "/" + name;
	EXPECT_TRUE(testenv::WriteFile(path, content));
	return path;
}
