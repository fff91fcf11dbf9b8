// The pieces of the exchange: content lines, texts, durations, rules, links,
// mailto texts, attendee blocks and vCards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttendeeBlock.h"
#include "ContentLineReader.h"
#include "IcalDuration.h"
#include "IcalText.h"
#include "MailtoBuilder.h"
#include "RuleConversion.h"
#include "TestEnvironment.h"
#include "VCardReader.h"
#include "WebLink.h"
#include "ZoneComponent.h"

namespace {

TEST(ContentLineReader, UnfoldsSplitsAndKeepsOffsets)
{
	// The sample has a quoted comma, a line folded with a space in the middle of "mailto", an
	// empty line, a line folded with a tab, an empty value and a line without a colon.
	std::string text = "BEGIN:VEVENT\r\nATTENDEE;CN=\"Stone, Bob\";ROLE=REQ:ma\r\n ilto:bob@x.org\r\n"
		"\r\nDESCRIPTION;LANGUAGE=de:a\\, b\n\tc\nX-EMPTY:\nNOCOLON\n";
	std::vector<ContentLine> lines = ContentLineReader::ReadAll(text);
	// The empty line gives no entry, hence five. ASSERT protects the indexed accesses below.
	ASSERT_EQ(5u, lines.size());
	EXPECT_EQ("BEGIN", lines[0].name);
	EXPECT_EQ("VEVENT", lines[0].value);
	EXPECT_EQ("ATTENDEE", lines[1].name);
	ASSERT_NE(nullptr, lines[1].Param("CN"));
	EXPECT_EQ("Stone, Bob", *lines[1].Param("CN"));
	EXPECT_EQ("REQ", *lines[1].Param("ROLE"));
	EXPECT_EQ("mailto:bob@x.org", lines[1].value);
	EXPECT_EQ(text.find("ATTENDEE"), lines[1].begin);
	// The offsets refer to the raw text: 'end' lies behind the line's own CRLF, so begin to end
	// also covers the fold inside it.
	EXPECT_EQ(text.find("\r\n\r\n") + 2, lines[1].end);
	// The fold is removed, but the escaped comma stays as it is; undoing escapes is left to
	// IcalText.
	EXPECT_EQ("a\\, bc", lines[2].value);
	EXPECT_TRUE(lines[2].ParamIs("language", "DE") || lines[2].ParamIs("LANGUAGE", "de"));
	EXPECT_EQ("", lines[3].value);
	EXPECT_EQ("NOCOLON", lines[4].name);
}

TEST(ContentLineReader, QuotedPrintableSoftBreaksJoinLines)
{
	// A "=" at the end of a line continues the value without the leading space that folding needs.
	// The second property carries the encoding as a bare parameter, the older vCard style, and
	// must be joined too.
	std::vector<ContentLine> lines = ContentLineReader::ReadAll(
		"NOTE;ENCODING=QUOTED-PRINTABLE:one=\r\ntwo=\r\nthree\r\nNEXT:x\r\n"
		"TEL;HOME;QUOTED-PRINTABLE:1=\r\n2\r\n");
	ASSERT_EQ(3u, lines.size());
	EXPECT_EQ("onetwothree", lines[0].value);
	EXPECT_EQ("x", lines[1].value);
	EXPECT_EQ("12", lines[2].value);
}

struct TextCase {
	const char* name;
	const char* plain;
	const char* escaped;
};

TEST(IcalText, EscapeAndUnescape)
{
	const TextCase cases[] = {
		{"plain", "plain", "plain"},
		{"comma_semicolon", "a,b;c", "a\\,b\\;c"},
		{"backslash", "C:\\dir\\n", "C:\\\\dir\\\\n"},
		{"line_feeds", "one\ntwo\n", "one\\ntwo\\n"},
		{"utf8", "äöü €", "äöü €"},
	};
	for (const TextCase& item : cases) {
		EXPECT_EQ(item.escaped, IcalText::Escape(item.plain)) << item.name;
		EXPECT_EQ(item.plain, IcalText::Unescape(item.escaped)) << item.name;
	}
	// These work in one direction only: "\N" also means a line feed, and an unknown escape such as
	// "\x" keeps its backslash.
	EXPECT_EQ("a\nb\\x", IcalText::Unescape("a\\Nb\\x"));
	// Only unescaped commas separate entries. The escaped one ends up inside "A,B", and the space
	// before "Team" is kept.
	EXPECT_EQ((std::vector<std::string>{"Work", "A,B", " Team"}),
		IcalText::SplitList("Work,A\\,B, Team"));
}

TEST(IcalText, FoldingKeepsLinesShortAndCharactersWhole)
{
	std::string line = "DESCRIPTION:";
	// Each round adds 2 + 3 bytes, which makes 312 with the name. The mixed widths let the limit
	// fall at different places inside a character.
	for (int i = 0; i < 60; i++)
		line += "ä€";
	std::string folded = IcalText::Fold(line);
	std::string unfolded;
	size_t pos = 0;
	// Unfolds by hand. Each part, the last included, must end with a line feed: without one,
	// find() returns npos, and npos + 1 would set pos back to 0.
	while (pos < folded.size()) {
		size_t feed = folded.find('\n', pos);
		std::string part = folded.substr(pos, feed - pos);
		// The 75 bytes include the space that starts a continued line.
		EXPECT_LE(part.size(), 75u);
		// No part starts inside a UTF-8 sequence.
		size_t first = pos == 0 ? 0 : 1;
		ASSERT_GT(part.size(), first);
		// Bytes of the form 10xxxxxx continue a UTF-8 character, so none may come first after the
		// fold's space.
		EXPECT_NE(0x80, static_cast<unsigned char>(part[first]) & 0xC0);
		unfolded += pos == 0 ? part : part.substr(1);
		pos = feed + 1;
	}
	EXPECT_EQ(line, unfolded);
	EXPECT_EQ("SHORT:x\r\n", IcalText::Fold("SHORT:x", "\r\n"));
}

struct DurationCase {
	const char* text;
	bool valid;
	int64 seconds;
};

TEST(IcalDuration, ParseTheForms)
{
	// "P1DT2H3M4S" is 86400 + 7200 + 180 + 4 = 93784. Refused are texts without any number, days
	// after the "T", hours without it, and units out of order. The last long number is refused for
	// its size, although its seconds would fit into an int64.
	const DurationCase cases[] = {
		{"-PT15M", true, -900}, {"PT15M", true, 900}, {"+PT1H", true, 3600},
		{"-P0DT0H30M0S", true, -1800}, {"P1D", true, 86400}, {"-P2W", true, -1209600},
		{"P1DT2H3M4S", true, 93784}, {"PT0S", true, 0}, {"pt5m", true, 300},
		{"P", false, 0}, {"PT", false, 0}, {"15M", false, 0}, {"PT1D", false, 0},
		{"P1H", false, 0}, {"PT5M1H", false, 0}, {"-PT", false, 0}, {"PT99999999999M", false, 0},
		{"", false, 0},
	};
	for (const DurationCase& item : cases) {
		int64 seconds = -1;
		EXPECT_EQ(item.valid, IcalDuration::Parse(item.text, &seconds)) << item.text;
		// The result is looked at only after success, so a failed Parse() may leave anything in
		// it.
		if (item.valid) {
			EXPECT_EQ(item.seconds, seconds) << item.text;
		}
	}
	EXPECT_EQ("-PT15M", IcalDuration::Format(-900));
	// Whole days are written as days, never as weeks here, while 90061 seconds split into one of
	// each unit.
	EXPECT_EQ("-P2D", IcalDuration::Format(-172800));
	EXPECT_EQ("P1DT1H1M1S", IcalDuration::Format(90061));
	EXPECT_EQ("PT0S", IcalDuration::Format(0));
}

// An empty 'rrule' means that the rule has no RRULE form.
struct RuleCase {
	const char* rule;
	const char* rrule;
};

TEST(RuleConversion, RuleTextsOfEachKindAsRrules)
{
	// The weeks of an "MD" rule count from 0, so "0 2" with MO becomes 1MO,3MO. With several
	// weekdays the number counts them together, and "MD 1 D1 TU TH" becomes BYSETPOS=2. Lower-case
	// days are accepted and come out in the order of the week.
	const RuleCase cases[] = {
		{"YM1 6 12 D1 24 18:00  #", "FREQ=YEARLY;BYMONTH=6,12;BYMONTHDAY=24;BYHOUR=18;BYMINUTE=0"},
		{"YM1 3 D1 05 14:00 #0", "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=5;BYHOUR=14;BYMINUTE=0"},
		{"MD 0 2 D1 MO 09:30  #", "FREQ=MONTHLY;BYDAY=1MO,3MO;BYHOUR=9;BYMINUTE=30"},
		{"MD 4 D1 fr 09:00  #", "FREQ=MONTHLY;BYDAY=5FR;BYHOUR=9;BYMINUTE=0"},
		{"MD 1 D1 TU TH 10:00  #", "FREQ=MONTHLY;BYDAY=TU,TH;BYSETPOS=2;BYHOUR=10;BYMINUTE=0"},
		{"W1 MO WE FR 08:15  #", "FREQ=WEEKLY;BYDAY=MO,WE,FR;BYHOUR=8;BYMINUTE=15"},
		{"W1 su sa 23:59  #", "FREQ=WEEKLY;BYDAY=SA,SU;BYHOUR=23;BYMINUTE=59"},
		{"D1 07:00  #", "FREQ=DAILY;BYHOUR=7;BYMINUTE=0"},
		{"D1 9:30  #", "FREQ=DAILY;BYHOUR=9;BYMINUTE=30"},
		{"W1 1  08:00  #", ""},
		{"YM1 D1 24 18:00  #", ""},
	};
	for (const RuleCase& item : cases) {
		EXPECT_EQ(item.rrule, RuleConversion::ToRRule(item.rule)) << item.rule;
		// Back again, the same occurrences in the editor's form.
		if (item.rrule[0] != '\0') {
			std::string back = RuleConversion::FromRRule(item.rrule, 0);
			// The RRULEs are compared rather than the rule texts, since spellings such as "05" or
			// "fr" need not survive the way back.
			EXPECT_EQ(item.rrule, RuleConversion::ToRRule(back.c_str())) << back;
		}
	}
}

struct OccurrenceCase {
	const char* rule;
	int day;	// of March 2026 (the 2nd is a Monday)
	int hour;
	int minute;
	bool occurrence;
};

TEST(RuleConversion, WhetherAStartIsAnOccurrence)
{
	// The Mondays are 2, 9 and 16 March, so "MD 0 2" accepts the 2nd and the 16th but not the 9th.
	// In the list of Tuesdays and Thursdays, 3, 5, 10, 12, 17, number 4 counted from 0 is the
	// 17th.
	const OccurrenceCase cases[] = {
		{"D1 07:00  #", 5, 7, 0, true}, {"D1 07:00  #", 5, 7, 1, false},
		{"W1 MO WE 09:00  #", 4, 9, 0, true}, {"W1 MO WE 09:00  #", 5, 9, 0, false},
		{"YM1 3 D1 05 14:20  #", 5, 14, 20, true}, {"YM1 4 D1 05 14:20  #", 5, 14, 20, false},
		{"MD 0 2 D1 MO 09:30  #", 2, 9, 30, true}, {"MD 0 2 D1 MO 09:30  #", 9, 9, 30, false},
		{"MD 0 2 D1 MO 09:30  #", 16, 9, 30, true},
		// Tuesdays and Thursdays counted together: 3rd, 5th, 10th ...
		{"MD 1 D1 TU TH 10:00  #", 5, 10, 0, true}, {"MD 1 D1 TU TH 10:00  #", 3, 10, 0, false},
		{"MD 4 D1 TU TH 10:00  #", 17, 10, 0, true},
	};
	for (const OccurrenceCase& item : cases)
		EXPECT_EQ(item.occurrence, RuleConversion::IsOccurrence(item.rule,
			LocalTime(2026, 3, item.day, item.hour, item.minute))) << item.rule << " " << item.day;
}

TEST(ZoneComponent, OffsetsAndUnknownZones)
{
	EXPECT_EQ("+0100", ZoneComponent::OffsetText(3600));
	EXPECT_EQ("-0330", ZoneComponent::OffsetText(-12600));
	// 3208 seconds are 53 minutes and 28 seconds; the seconds appear only when they are not 0.
	EXPECT_EQ("+005328", ZoneComponent::OffsetText(3208));
	EXPECT_EQ("", ZoneComponent::Compose("Nowhere/City", 0));
	std::string tokyo = ZoneComponent::Compose("Asia/Tokyo", 1772700000);
	// Japan has no summer time, so the offsets before and after are the same.
	EXPECT_NE(std::string::npos, tokyo.find("TZOFFSETFROM:+0900\nTZOFFSETTO:+0900\n")) << tokyo;
}

struct LinkCase {
	const char* name;
	const char* text;
	WebLink::Result result;
	const char* link;
};

TEST(WebLink, TheFirstLinkOfADescription)
{
	// A link ends before white space, a carriage return or a closing angle bracket. The first by
	// position wins, whether it is http or https.
	const LinkCase cases[] = {
		{"short", "http", WebLink::kTooShort, ""},
		{"none", "no link here", WebLink::kNoLink, ""},
		{"at_start", "http://a.org/x", WebLink::kFound, "http://a.org/x"},
		{"https", "see https://a.org/b?c=1&d=2 now", WebLink::kFound, "https://a.org/b?c=1&d=2"},
		{"upper_case", "Site: HTTP://A.ORG\nnext", WebLink::kFound, "HTTP://A.ORG"},
		{"crlf", "x https://a.org/p\r\nmore", WebLink::kFound, "https://a.org/p"},
		{"angle", "\n <https://a.org/q>\n", WebLink::kFound, "https://a.org/q"},
		{"first_of_two", "https://b.org http://a.org", WebLink::kFound, "https://b.org"},
	};
	for (const LinkCase& item : cases) {
		std::string link;
		EXPECT_EQ(item.result, WebLink::Find(item.text, &link)) << item.name;
		if (item.result == WebLink::kFound) {
			EXPECT_EQ(item.link, link) << item.name;
		}
	}
	EXPECT_TRUE(WebLink::HasLink("go to https://x.org"));
	EXPECT_FALSE(WebLink::HasLink("HTTP://X.ORG"));
}

TEST(MailtoBuilder, AddressesAndSubjectSurviveTheirSpecialCharacters)
{
	// An empty subject is replaced by "Event", and without further people there is no "cc".
	EXPECT_EQ("mailto:a@x.org?subject=Event", MailtoBuilder::Compose("a@x.org", "", {}));
	// "&", "?", "#" and "%" have a meaning in a link, so they are percent-encoded, "ä" as its two
	// UTF-8 bytes. The copies are reduced to bare addresses without names or spaces.
	EXPECT_EQ("mailto:a%2Bb@x.org?subject=Q%26A%3F%20%23%25%C3%A4&cc=c@x.org,d@x.org",
		MailtoBuilder::Compose("a+b@x.org", "Q&A? #%ä", {"Carl <c@x.org>", " d@x.org "}));
	std::vector<std::string> many(200, "someone.with.a.long.name@example.org");
	// Both the subject and the list are too long. The subject is shortened to fit, and the copies
	// are left out altogether.
	std::string text = MailtoBuilder::Compose("a@x.org", std::string(2000, 's'), many);
	EXPECT_LE(text.size(), MailtoBuilder::kMaxLength);
	EXPECT_EQ(0u, text.find("mailto:a@x.org?subject=sss"));
	EXPECT_EQ(std::string::npos, text.find("&cc="));
}

TEST(AttendeeBlock, AddressesLinksAndNewBlocks)
{
	EXPECT_EQ((std::vector<std::string>{"a@x.org", "b@x.org", "c@x.org"}),
		AttendeeBlock::Addresses("Notes\n\nATTENDEE;\na@x.org\nb@x.org\r\nc@x.org\n"));
	// The marker counts only after a line feed, so a block at the very start of a text is not
	// found. In the next case the address lacks its closing line feed and is not taken.
	EXPECT_TRUE(AttendeeBlock::Addresses("ATTENDEE;\na@x.org\n").empty());
	EXPECT_TRUE(AttendeeBlock::Addresses("x\nATTENDEE;\nunfinished").empty());
	std::string two = AttendeeBlock::WithAddress(AttendeeBlock::WithAddress("", "a@x.org"),
		"b@x.org");
	EXPECT_EQ("\nATTENDEE;\na@x.org\nb@x.org\n", two);
	// The link goes in front of the block, because behind it the link would stand among the
	// addresses.
	EXPECT_EQ("http://l.org\n\nATTENDEE;\na@x.org\nb@x.org\n",
		AttendeeBlock::WithLink(two, "http://l.org"));
	EXPECT_EQ("text\nhttp://l.org\n", AttendeeBlock::WithLink("text\n", "http://l.org"));
}

TEST(VCardReader, NamesAndFirstAddressesOfEachCard)
{
	// The cards cover a second address, a Latin-1 "ü" written as =FC, a group prefix "item1.", a
	// card without an address and one without a name.
	std::vector<VCardPerson> people = VCardReader::Read(
		"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Stone;Bob;;;\r\nFN:Bob Stone\r\n"
		"EMAIL;TYPE=INTERNET,WORK:bob@example.com\r\nEMAIL:other@example.com\r\nEND:VCARD\r\n"
		"BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:J=FCrgen\r\n"
		"item1.EMAIL;INTERNET:juergen@example.de\r\nEND:VCARD\r\n"
		"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:No Mail\r\nEND:VCARD\r\n"
		"BEGIN:VCARD\r\nVERSION:4.0\r\nEMAIL:mailto:only@example.org\r\nEND:VCARD\r\n");
	// Four cards give three people: the one without an address is left out.
	ASSERT_EQ(3u, people.size());
	EXPECT_EQ("Bob Stone <bob@example.com>", people[0].Attendee());
	EXPECT_EQ("Jürgen <juergen@example.de>", people[1].Attendee());
	// Without a name the address stands alone, with "mailto:" removed.
	EXPECT_EQ("only@example.org", people[2].Attendee());
}

} // namespace
