// libical reads every export sample: the instant (or the wall time of each
// occurrence over a year for rule events), summary, description, location,
// categories and the alarm's trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExportSamples.h"
#include "TestEnvironment.h"

#ifdef AGENDO_HAVE_LIBICAL
#include <libical/ical.h>

namespace {

// Gives the wall time alone, with no zone mark, in the form the samples use for their occurrences,
// since the two are compared as text.
std::string Wall(const icaltimetype& time)
{
	char text[32];
	snprintf(text, sizeof(text), "%04d%02d%02dT%02d%02d%02d", time.year, time.month, time.day,
		time.hour, time.minute, time.second);
	return text;
}

// A time without a zone is counted as UTC here, so a caller holding a local time has to set its
// zone first.
int64 Instant(const icaltimetype& time)
{
	const icaltimezone* zone = time.zone != nullptr ? time.zone
		: icaltimezone_get_utc_timezone();
	return int64(icaltime_as_timet_with_zone(time, zone));
}

TEST(LibicalReads, EveryExportSample)
{
	std::string folder = testenv::Home() + "/libical-samples";
	for (const ExportSample& sample : WriteExportSamples(folder)) {
		// Adds the file name and the full export to the report of a failure in this pass.
		SCOPED_TRACE(sample.file + "\n" + sample.text);
		icalcomponent* calendar = icalparser_parse_string(sample.text.c_str());
		ASSERT_NE(nullptr, calendar);
		icalcomponent* event = icalcomponent_get_first_component(calendar,
			ICAL_VEVENT_COMPONENT);
		ASSERT_NE(nullptr, event);
		EXPECT_EQ(sample.summary, icalcomponent_get_summary(event));
		EXPECT_EQ(sample.description, icalcomponent_get_description(event));
		EXPECT_EQ(sample.location, icalcomponent_get_location(event));
		// The values are gathered over several properties: "Work" and "Team" have to come back as
		// two entries in that order, not as one joined text.
		std::vector<std::string> categories;
		for (icalproperty* property = icalcomponent_get_first_property(event,
				ICAL_CATEGORIES_PROPERTY); property != nullptr;
				property = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY))
			categories.push_back(icalproperty_get_categories(property));
		EXPECT_EQ(sample.categories, categories);

		icaltimetype start = icalcomponent_get_dtstart(event);
		icaltimetype end = icalcomponent_get_dtend(event);
		EXPECT_EQ(sample.start, Instant(start));
		EXPECT_EQ(sample.end, Instant(end));

		icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
		// Zero stands for no alarm, which covers rule events too: their times are in the RRULE,
		// and no VALARM may be there.
		if (sample.trigger != 0) {
			ASSERT_NE(nullptr, alarm);
			icalproperty* trigger = icalcomponent_get_first_property(alarm,
				ICAL_TRIGGER_PROPERTY);
			ASSERT_NE(nullptr, trigger);
			EXPECT_EQ(sample.trigger,
				icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration));
		} else
			EXPECT_EQ(nullptr, alarm);

		icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
		EXPECT_EQ(sample.rule, rule != nullptr);
		if (rule != nullptr) {
			icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
			// The iterator knows only the rule and the start, so excluded dates have to be taken
			// out by hand below.
			icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, start);
			ASSERT_NE(nullptr, iterator);
			std::vector<std::string> excluded;
			for (icalproperty* exdate = icalcomponent_get_first_property(event,
					ICAL_EXDATE_PROPERTY); exdate != nullptr;
					exdate = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
				excluded.push_back(Wall(icalproperty_get_exdate(exdate)));
			std::vector<std::string> times;
			for (icaltimetype next = icalrecur_iterator_next(iterator);
					!icaltime_is_null_time(next); next = icalrecur_iterator_next(iterator)) {
				// Without the start's zone, Instant would count the wall time as UTC: 07:00 in a
				// Berlin summer is 05:00 UTC, so the limits below would be two hours off.
				next.zone = start.zone;
				int64 moment = Instant(next);
				// The same limit as in the samples, with day 365 itself included. It also ends the
				// loop for a rule that has no end of its own.
				if (moment > sample.start + 365 * 86400LL)
					break;
				// Exclusions are matched by wall time, the form in which they were collected.
				if (moment >= sample.start
						&& std::find(excluded.begin(), excluded.end(), Wall(next)) == excluded.end())
					times.push_back(Wall(next));
			}
			icalrecur_iterator_free(iterator);
			EXPECT_EQ(sample.occurrences, times);
		}
		// Frees the event, the alarm and their properties along with the calendar, so it comes
		// after the last use of them.
		icalcomponent_free(calendar);
	}
}

} // namespace

#else

// Has the same name as the real test, so a build without libical reports a skip instead of
// silently lacking the test.
TEST(LibicalReads, EveryExportSample)
{
	GTEST_SKIP() << "libical-dev was not installed when the build was configured "
		"(tools/agendo build installs it)";
}

#endif
