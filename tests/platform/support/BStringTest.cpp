/*
 * Checks BString searching, replacing, editing, formatting and direct buffer access, mostly at the
 * edges: absent text, positions past the end and differing case.
 */
#include <gtest/gtest.h>

#include "BString.h"

TEST(BString, FindReturnsErrorWhenAbsent)
{
	BString s("ev/ent/name");
	EXPECT_EQ(s.FindFirst("/"), 2);
	EXPECT_EQ(s.FindLast("/"), 6);
	EXPECT_EQ(s.FindFirst("x"), B_ERROR);
	EXPECT_EQ(s.IFindFirst("ENT"), 3);
	EXPECT_EQ(s.FindFirst("/", 3), 6);
}

TEST(BString, ReplaceAllDoesNotRescanReplacement)
{
	BString s("a/b/c");
	// Rescanning the inserted slashes would never finish, as each replacement contains the pattern
	// again.
	s.ReplaceAll("/", "//");
	EXPECT_STREQ(s.String(), "a//b//c");
	BString t("uUu");
	t.ReplaceAll('u', 'U');
	EXPECT_STREQ(t.String(), "UUU");
	BString u("xAbxab");
	u.IReplaceAll("AB", "-");
	EXPECT_STREQ(u.String(), "x-x-");
}

TEST(BString, EditingOutOfRangeIsHarmless)
{
	BString s("abc");
	s.Remove(10, 2).Truncate(-1);
	EXPECT_STREQ(s.String(), "");
	BString t("abc");
	t.Insert("X", 7);
	EXPECT_STREQ(t.String(), "abc");
	BString part;
	// The length is cut to what is left: from position 1 of "abc" only two bytes remain.
	t.CopyInto(part, 1, 100);
	EXPECT_STREQ(part.String(), "bc");
	EXPECT_EQ(t.ByteAt(99), 0);
}

TEST(BString, StreamAndFormat)
{
	BString s;
	s << "n=" << 42 << ' ' << int64(-7);
	EXPECT_STREQ(s.String(), "n=42 -7");
	s.SetToFormat("%s-%03d", "x", 5);
	EXPECT_STREQ(s.String(), "x-005");
	EXPECT_EQ(BString("abc").Compare("abd"), -1);
	EXPECT_EQ(BString("ABC").ICompare("abc"), 0);
}

TEST(BString, LockBufferKeepsTextUpToNul)
{
	BString s;
	char* buffer = s.LockBuffer(16);
	// Writes six of the 16 bytes; after unlocking, the length is five, counted up to the NUL.
	strcpy(buffer, "hello");
	s.UnlockBuffer();
	EXPECT_EQ(s.Length(), 5);
	EXPECT_STREQ(s.String(), "hello");
}
