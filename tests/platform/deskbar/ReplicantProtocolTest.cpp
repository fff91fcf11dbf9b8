// The bus signature of an item's host: valid for any item name, distinct for
// names that differ in case or in bytes the encoding replaces, and short.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BMimeType.h"
#include "ReplicantProtocol.h"

namespace {

struct NameCase {
	const char* label;
	std::string name;
};

const NameCase kNames[] = {
	{"Plain", "Vigilbar"},
	{"LowerCase", "vigilbar"},
	{"Blank", "Vigil bar"},
	{"Underscore", "Vigil_bar"},
	{"Encoded", "Vigil_20bar"},
	{"Slash", "a/b"},
	{"Unicode", "Vigil\xc3\xbc" "bar"},
	{"Punctuation", "%#.;'\"$`"},
	{"Long", std::string(300, 'x')},
	{"LongOther", std::string(299, 'x') + "y"},
};

TEST(ReplicantHostSignature, IsAValidApplicationSignatureForEveryName)
{
	std::set<std::string> seen;
	for (const NameCase& c : kNames) {
		std::string signature = replicant::HostSignature(c.name.c_str());
		SCOPED_TRACE(c.label);
		EXPECT_TRUE(BMimeType::IsValid(signature.c_str())) << signature;
		EXPECT_EQ(signature.rfind(replicant::kHostSignaturePrefix, 0), 0u);
		EXPECT_LE(signature.size(), 160u);
		EXPECT_TRUE(seen.insert(signature).second) << "two names share " << signature;
		EXPECT_EQ(replicant::HostSignature(c.name.c_str()), signature);
	}
}

} // namespace
