// What a tray item's archive carries and how it is made again: the view's
// frame, name, flags, resizing mode and colours, the class names with the
// most derived first and the item's own class entry after them, "add_on";
// the class's Instantiate refuses an archive that lacks its class entry.
#include <gtest/gtest.h>

#include <cerrno>

#include "BMessage.h"
#include "TestTrayView.h"

namespace {

TEST(ReplicantArchive, CarriesWhatTheHostNeedsAndMakesTheViewAgain)
{
	TestTrayView view(BRect(2, 3, 17, 18), "Archived", "/nowhere/record");
	view.SetViewColor(make_color(1, 2, 3));
	view.SetHighColor(make_color(4, 5, 6));
	view.SetLowColor(make_color(7, 8, 9));
	view.SetFlags(B_WILL_DRAW | B_PULSE_NEEDED | B_FRAME_EVENTS);
	view.SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);

	BMessage archive;
	ASSERT_EQ(view.Archive(&archive, true), B_OK);
	const char* name = nullptr;
	ASSERT_EQ(archive.FindString("class", 0, &name), B_OK);
	EXPECT_STREQ(name, "TestTrayView");
	ASSERT_EQ(archive.FindString("class", 1, &name), B_OK);
	EXPECT_STREQ(name, kTestTrayClass);
	ASSERT_EQ(archive.FindString("add_on", &name), B_OK);
	EXPECT_STREQ(name, kTestTraySignature);

	// Through the flat form, as the host gets it.
	std::string flat;
	ASSERT_EQ(archive.Flatten(&flat), B_OK);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(flat), B_OK);
	BArchivable* object = instantiate_object(&copy);
	TestTrayView* made = dynamic_cast<TestTrayView*>(object);
	ASSERT_NE(made, nullptr);
	EXPECT_STREQ(made->Name(), "Archived");
	EXPECT_EQ(made->Frame(), BRect(2, 3, 17, 18));
	EXPECT_EQ(made->Flags(), uint32(B_WILL_DRAW | B_PULSE_NEEDED | B_FRAME_EVENTS));
	EXPECT_EQ(made->ResizingMode(), uint32(B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM));
	EXPECT_EQ(made->ViewColor(), make_color(1, 2, 3));
	EXPECT_EQ(made->HighColor(), make_color(4, 5, 6));
	EXPECT_EQ(made->LowColor(), make_color(7, 8, 9));
	delete made;
}

TEST(ReplicantArchive, InstantiateRefusesAnArchiveWithoutItsClassEntry)
{
	TestTrayView view(BRect(0, 0, 15, 15), "Other", "", "SomeOtherTray");
	BMessage archive;
	ASSERT_EQ(view.Archive(&archive, true), B_OK);
	EXPECT_TRUE(validate_instantiation(&archive, "TestTrayView"));
	EXPECT_TRUE(validate_instantiation(&archive, "SomeOtherTray"));
	errno = 0;
	EXPECT_FALSE(validate_instantiation(&archive, kTestTrayClass));
	EXPECT_EQ(errno, B_MISMATCHED_VALUES);
	EXPECT_EQ(instantiate_object(&archive), nullptr);
}

} // namespace
