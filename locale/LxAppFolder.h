// The folder of the running executable, where the "Dictionaries" folder lies.
#pragma once

#include "BString.h"

BString LxAppFolder();
