// The remembered language: attributes of "lx_simpel_locale" in the folder
// "_LP_x-vnd.Lx" of the user settings folder (the folder is not created by
// the reads and writes).
#pragma once

#include "SupportDefs.h"

// Writes (write = true) or reads the language code. The result is a static
// 6-byte buffer overwritten by the next call; values are cut to 5 characters.
// A read with nothing stored returns 'value'.
const char* AskStrSetting(const char* key, const char* value, bool write);

// Writes or reads "_last_nr_selected"; a read with nothing stored returns 'value'.
int32 AskIntSetting(int32 value, bool write);

// Makes the store's folder when it is missing (the user chose a language, and
// nothing else made it, as in a fresh installation); true when it exists.
bool MakeLanguageStoreFolder();
