/*
 * Tests two candidate folders for dictionaries on disk and returns the first that has them, with
 * the programs' folder as the answer when neither does.
 */
#include "LxAppFolder.h"

#include <sys/stat.h>

#include "BPath.h"
#include "FindDirectory.h"

#ifndef AGENDO_DATA_FROM_PROGRAMS
#define AGENDO_DATA_FROM_PROGRAMS "../share/agendo"
#endif

namespace {

bool holds_dictionaries(const BString& folder)
{
	struct stat st;
	BString plain = folder;
	plain << "/Dictionaries";
	BString nested = folder;
	nested << "/Language/Dictionaries";
	return (stat(plain.String(), &st) == 0 && S_ISDIR(st.st_mode))
		|| (stat(nested.String(), &st) == 0 && S_ISDIR(st.st_mode));
}

} // namespace

BString LxAppFolder()
{
	BPath path;
	if (find_directory(B_APPS_DIRECTORY, &path) != B_OK || path.Path() == nullptr)
		return BString();
	BString programs(path.Path());
	if (holds_dictionaries(programs))
		return programs;
	BPath data(path.Path(), AGENDO_DATA_FROM_PROGRAMS, true);
	if (data.InitCheck() == B_OK && holds_dictionaries(BString(data.Path())))
		return BString(data.Path());
	// With no dictionaries in either place the programs' folder still comes back; an empty string
	// means the lookup itself failed.
	return programs;
}
