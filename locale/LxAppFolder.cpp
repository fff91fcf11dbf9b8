#include "LxAppFolder.h"

#include "BPath.h"
#include "FindDirectory.h"

BString LxAppFolder()
{
	BPath path;
	if (find_directory(B_APPS_DIRECTORY, &path) != B_OK || path.Path() == nullptr)
		return BString();
	return BString(path.Path());
}
