// The folder where the "Dictionaries" folder lies: the folder of the running
// executable (the build tree, or a folder that holds the programs and their
// dictionaries together), else the suite's data folder beside the installed
// programs ("../share/agendo" from the programs' folder).
#pragma once

#include "BString.h"

BString LxAppFolder();
