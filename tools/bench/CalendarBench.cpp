// Figures of the calendar core: next occurrences of rules (the longest scan
// is a leap-day rule seen from the 1st of March after a leap day), date
// values from texts and display texts, and applying a dictionary to the
// label table. Runs in a private temporary home, so the language store of
// the user is never written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AlarmTiming.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Datum.h"
#include "LabelTable.h"
#include "LxAppFolder.h"
#include "LxLabel.h"
#include "RecurrenceRules.h"

namespace {

template<typename Work>
void Measure(const char* name, int rounds, Work work)
{
	bigtime_t start = system_time();
	for (int i = 0; i < rounds; i++)
		work();
	double seconds = bench_support::SecondsSince(start);
	printf("%-44s %9d calls %10.0f calls/s %9.2f us/call\n", name, rounds,
		seconds > 0 ? rounds / seconds : 0.0, seconds * 1e6 / rounds);
}

} // namespace

int main()
{
	bench_support::TempHome home("agendo-calendar-bench");

	// 1 March 2024, 09:00 UTC: the next 29 February is four years ahead.
	setenv("TZ", "UTC", 1);
	set_real_time_clock_override(1709283600);

	Datum anchor(int32(0));
	Datum::fDFormat = 0;

	Measure("GetNextRuleAlert daily", 20000, [] { GetNextRuleAlert("D1 07:00  #"); });
	Measure("GetNextRuleAlert weekly", 20000, [] { GetNextRuleAlert("W1 MO WE FR 08:15  #"); });
	Measure("GetNextRuleAlert monthly (fifth Friday)", 5000,
		[] { GetNextRuleAlert("MD 4 D1 FR 09:00  #"); });
	Measure("GetNextRuleAlert yearly (two months)", 5000,
		[] { GetNextRuleAlert("YM1 6 12 D1 24 18:00  #"); });
	Measure("GetNextRuleAlert yearly (29 February)", 2000,
		[] { GetNextRuleAlert("YM1 2 D1 29 12:00  #"); });
	Measure("Datum from a date text", 100000, [] { Datum value("2007/12/30 14:30:00"); });
	Measure("Datum from a time value", 100000, [] { Datum value(int32(1199025000)); });
	Measure("AlarmValue", 100000,
		[] { AlarmValue("20240301T101500", "PT15M", nullptr, nullptr); });

	LxLabel* store = LxLabel::getLxLabel("Agendo");
	store->FillMirrorList(eLabel, true);
	Datum moment(int32(1199025000));
	Measure("Datum::Styled(5) with labels", 100000, [&] { moment.Styled(5); });

	std::string dictionary = std::string(LxAppFolder().String()) + "/Dictionaries/Agendo.deDE";
	if (std::filesystem::exists(dictionary)) {
		Measure("Label table refilled + German dictionary", 200, [&] {
			store->FillMirrorList(nullptr, true);
			store->FillMirrorList(eLabel, false);
			store->LoadLangFile(dictionary.c_str());
		});
		printf("labels replaced by the German dictionary: %ld\n", long(store->LabelsReplaced()));
	} else
		printf("no dictionary at %s\n", dictionary.c_str());
	return 0;
}
