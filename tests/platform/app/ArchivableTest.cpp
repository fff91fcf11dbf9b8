// The archiving registry: archives name their class, instantiate_object
// makes the object again, and archives from outside never crash it.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "BArchivable.h"
#include "BHandler.h"
#include "BMessage.h"

// Smallest complete archivable class: one constructor for normal use, one that reads an archive,
// and the Archive and Instantiate pair that writes and checks it.
class ArchivedGadget : public BArchivable {
public:
	explicit ArchivedGadget(int32 size) : fSize(size) {}
	// A missing size becomes -1, which differs from the sizes used in the tests, so a lost field
	// shows.
	explicit ArchivedGadget(BMessage* from) : BArchivable(from), fSize(from->GetInt32("size", -1)) {}

	// The base class runs first, and its error is returned without adding the size. The parent
	// call is also what puts the class name into the archive.
	status_t Archive(BMessage* into, bool deep) const override
	{
		status_t status = BArchivable::Archive(into, deep);
		if (status == B_OK)
			status = into->AddInt32("size", fSize);
		return status;
	}

	// Gives null when the archive does not name this class. The new object belongs to the caller;
	// the tests delete it.
	static BArchivable* Instantiate(BMessage* from)
	{
		if (!validate_instantiation(from, "ArchivedGadget"))
			return nullptr;
		return new ArchivedGadget(from);
	}

	int32 fSize;
};

// Makes the class known to the registry, so find_instantiation_func can lead from the name in an
// archive to Instantiate.
B_REGISTER_ARCHIVABLE(ArchivedGadget);

namespace gadgets {
class Nested : public BArchivable {};
} // namespace gadgets

TEST(Archivable, ArchiveNamesTheMostDerivedClass)
{
	BMessage archive;
	ArchivedGadget gadget(12);
	ASSERT_EQ(gadget.Archive(&archive, true), B_OK);
	EXPECT_STREQ(archive.GetString("class"), "ArchivedGadget");
	EXPECT_EQ(archive.GetInt32("size", 0), 12);

	BMessage nested;
	// Nested overrides nothing, so the name must come from the object's dynamic type, with its
	// namespace.
	gadgets::Nested().Archive(&nested, true);
	EXPECT_STREQ(nested.GetString("class"), "gadgets::Nested");
	EXPECT_EQ(BArchivable().Archive(nullptr), B_BAD_VALUE);
}

TEST(Archivable, InstantiateObjectMakesTheRegisteredClass)
{
	BMessage archive;
	ArchivedGadget(77).Archive(&archive, true);
	// Through the flat form, as an archive travels.
	std::string flat;
	ASSERT_EQ(archive.Flatten(&flat), B_OK);
	BMessage read;
	ASSERT_EQ(read.Unflatten(flat), B_OK);

	EXPECT_EQ(find_instantiation_func(&read), &ArchivedGadget::Instantiate);
	BArchivable* object = instantiate_object(&read);
	auto* gadget = dynamic_cast<ArchivedGadget*>(object);
	ASSERT_NE(gadget, nullptr);
	EXPECT_EQ(gadget->fSize, 77);
	delete object;
}

TEST(Archivable, HandlersKeepTheirName)
{
	BMessage archive;
	BHandler("keeper").Archive(&archive);
	EXPECT_STREQ(archive.GetString("class"), "BHandler");
	// The registration is made here by hand, before the lookup, so that the name "BHandler" in the
	// archive can be resolved.
	ASSERT_TRUE(register_instantiation_func("BHandler", &BHandler::Instantiate));
	BArchivable* object = instantiate_object(&archive);
	auto* handler = dynamic_cast<BHandler*>(object);
	ASSERT_NE(handler, nullptr);
	EXPECT_STREQ(handler->Name(), "keeper");
	delete object;
}

TEST(Archivable, ValidateInstantiationReportsAMismatch)
{
	BMessage archive;
	// Two class names, as for a derived class and its base. Validation accepts either of them, not
	// just the first.
	archive.AddString("class", "ArchivedGadget");
	archive.AddString("class", "BArchivable");
	// Cleared first, so the zero checked after two matches shows that success leaves errno alone.
	// The later resets make each mismatch set it anew.
	errno = 0;
	EXPECT_TRUE(validate_instantiation(&archive, "ArchivedGadget"));
	EXPECT_TRUE(validate_instantiation(&archive, "BArchivable"));
	EXPECT_EQ(errno, 0);
	EXPECT_FALSE(validate_instantiation(&archive, "Other"));
	EXPECT_EQ(errno, B_MISMATCHED_VALUES);
	errno = 0;
	BMessage wrongType;
	wrongType.AddInt32("class", 1);
	EXPECT_FALSE(validate_instantiation(&wrongType, "ArchivedGadget"));
	EXPECT_EQ(errno, B_MISMATCHED_VALUES);
	errno = 0;
	EXPECT_FALSE(validate_instantiation(nullptr, "ArchivedGadget"));
	EXPECT_EQ(errno, B_MISMATCHED_VALUES);
}

struct StrangeArchive {
	const char* name;
	std::function<void(BMessage&)> fill;
};

class StrangeArchives : public testing::TestWithParam<StrangeArchive> {};

TEST_P(StrangeArchives, GiveNoObject)
{
	BMessage archive;
	GetParam().fill(archive);
	// An old error would satisfy the check below, so errno is cleared after the archive is filled.
	errno = 0;
	EXPECT_EQ(instantiate_object(&archive), nullptr);
	EXPECT_NE(errno, 0);
}

const StrangeArchive kStrangeArchives[] = {
	{"Empty", [](BMessage&) {}},
	{"UnknownClass", [](BMessage& m) { m.AddString("class", "NoSuchClass"); }},
	{"EmptyClassName", [](BMessage& m) { m.AddString("class", ""); }},
	{"ClassOfWrongType", [](BMessage& m) { m.AddInt32("class", 5); }},
	// The object is made from the most derived class only.
	{"RegisteredClassSecond", [](BMessage& m) {
			// The registered class is second here, and no object may be made from it, although
			// validate_instantiation would accept that name.
			m.AddString("class", "Unknown");
			m.AddString("class", "ArchivedGadget");
		}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StrangeArchives, testing::ValuesIn(kStrangeArchives),
	[](const testing::TestParamInfo<StrangeArchive>& info) { return info.param.name; });

TEST(Archivable, NullArchiveGivesNoObject)
{
	EXPECT_EQ(instantiate_object(nullptr), nullptr);
	EXPECT_EQ(find_instantiation_func(static_cast<BMessage*>(nullptr)), nullptr);
	EXPECT_FALSE(register_instantiation_func(nullptr, &ArchivedGadget::Instantiate));
	EXPECT_FALSE(register_instantiation_func("X", nullptr));
}
