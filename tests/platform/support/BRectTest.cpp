/*
 * Checks BRect arithmetic, where width is right minus left and both edge coordinates belong to the
 * rectangle.
 */
#include <gtest/gtest.h>

#include "BRect.h"

TEST(BRect, GeometryIncludesRightAndBottomEdges)
{
	BRect r(0, 0, 9, 19);
	EXPECT_FLOAT_EQ(r.Width(), 9);
	EXPECT_FLOAT_EQ(r.Height(), 19);
	EXPECT_TRUE(r.Contains(BPoint(9, 19)));
	EXPECT_FALSE(r.Contains(BPoint(9.5, 0)));
	EXPECT_TRUE(r.IsValid());
	EXPECT_FALSE(BRect().IsValid());
}

TEST(BRect, InsetOffsetAndCombine)
{
	BRect r(10, 10, 50, 30);
	// Each side moves inwards: 10+1 and 50-1 across, 10+2 and 30-2 down.
	r.InsetBy(1, 2);
	EXPECT_EQ(r, BRect(11, 12, 49, 28));
	r.OffsetTo(0, 0);
	EXPECT_EQ(r, BRect(0, 0, 38, 16));
	EXPECT_EQ(BRect(0, 0, 10, 10) & BRect(5, 5, 20, 20), BRect(5, 5, 10, 10));
	EXPECT_EQ(BRect(0, 0, 10, 10) | BRect(5, 5, 20, 20), BRect(0, 0, 20, 20));
	EXPECT_FALSE(BRect(0, 0, 10, 10).Intersects(BRect(11, 0, 20, 10)));
}
