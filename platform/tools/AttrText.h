// Turning attribute values into text and back, for the attribute tools.
#pragma once

#include <string>

#include "SupportDefs.h"

namespace attr_text {

// The type code of a type word (string, int32, bool, time, rect, raw,
// mime, int64, float, double); false for an unknown word.
bool TypeOfWord(const char* word, type_code* type);
// The bytes of a value typed in as text; false with a reason when the text
// does not fit the type.
bool Encode(type_code type, const char* text, std::string* bytes, std::string* error);
// The value as text for printing.
std::string Decode(type_code type, const std::string& bytes);
// A type code as its four characters, or in hex when they do not print.
std::string TypeName(type_code type);

} // namespace attr_text
