/*
 * Checks that a BList holds the pointers themselves, refuses positions outside it and sorts
 * stably.
 */
#include <gtest/gtest.h>

#include "BList.h"

namespace {
int compare_ints(const void* a, const void* b)
{
	// The comparator gets pointers to the list's slots, not the items, hence the double
	// dereference.
	int x = **(int* const*)a;
	int y = **(int* const*)b;
	return x - y;
}
} // namespace

TEST(BList, AddRemoveAndBounds)
{
	int a = 1, b = 2, c = 3;
	BList list;
	EXPECT_TRUE(list.AddItem(&a));
	EXPECT_TRUE(list.AddItem(&c));
	EXPECT_TRUE(list.AddItem(&b, 1));
	EXPECT_FALSE(list.AddItem(&b, 5));
	ASSERT_EQ(list.CountItems(), 3);
	EXPECT_EQ(list.ItemAt(1), &b);
	EXPECT_EQ(list.ItemAt(3), nullptr);
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	// The int32 cast selects removal by index; the void* cast below selects removal by item.
	EXPECT_EQ(list.RemoveItem(int32(0)), &a);
	EXPECT_TRUE(list.RemoveItem((void*)&c));
	EXPECT_EQ(list.IndexOf(&b), 0);
	EXPECT_EQ(list.IndexOf(&a), -1);
}

TEST(BList, SortIsStable)
{
	// The equal values v[1] and v[3] must keep their order.
	int v[] = {3, 1, 2, 1};
	BList list;
	for (int& x : v)
		list.AddItem(&x);
	list.SortItems(compare_ints);
	EXPECT_EQ(list.ItemAt(0), &v[1]);
	EXPECT_EQ(list.ItemAt(1), &v[3]);
	EXPECT_EQ(list.ItemAt(2), &v[2]);
	EXPECT_EQ(list.ItemAt(3), &v[0]);
}
