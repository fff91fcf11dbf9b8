// Speed of the overview's month fill: 1,000 events of which 100 follow a
// rule, in a temporary home. Times the logic alone (query, entries, day
// marks of every rule day, sort) and the page's whole move to the next
// month with its row views, offscreen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BApplication.h"
#include "BBitmap.h"
#include "BDirectory.h"
#include "BFile.h"
#include "BList.h"
#include "BNodeInfo.h"
#include "BWindow.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Datum.h"
#include "EvCLink.h"
#include "EventFile.h"
#include "EventType.h"
#include "FindDirectory.h"
#include "InterfaceTesting.h"
#include "OverviewDays.h"
#include "AlarmScan.h"
#include "TEventOver.h"
#include "TMonatView.h"

namespace {

// The rule events take these in turn by (i / 10) % 5: event 30 gets index 3, event 50 index 0
// again.
const char* const kRules[] = {"W1 MO WE FR 08:15  #", "MD 0 2 D1 TU 09:30  #",
	"YM1 3 6 9 12 D1 15 18:00  #", "D1 07:00  #", "W1 SA 10:00  #"};

void WriteText(BFile& file, const char* name, const char* text)
{
	// The terminating NUL is stored too, so an empty text still makes an attribute of one byte.
	file.WriteAttr(name, B_STRING_TYPE, 0, text, strlen(text) + 1);
}

void WriteTime(BFile& file, const char* name, int32 value)
{
	file.WriteAttr(name, B_TIME_TYPE, 0, &value, sizeof(value));
}

// Single events spread over three months around now; every tenth a rule.
void MakeEvents(const std::string& folder, int count, int32 now)
{
	create_directory(folder.c_str(), 0755);
	BDirectory dir(folder.c_str());
	for (int i = 0; i < count; i++) {
		char name[64];
		snprintf(name, sizeof(name), "Event %05d", i);
		BFile file;
		if (dir.CreateFile(name, &file, false) != B_OK) {
			fprintf(stderr, "could not create %s\n", name);
			exit(1);
		}
		BNodeInfo(&file).SetType(EVENT_MIME_TYPE);
		const bool rule = i % 10 == 0;
		// Steps of 7,919 seconds wrap at 90 days, and 45 days are taken off. Event 1 starts
		// 3,880,081 seconds before now; event 982 is the first to wrap, to 458 seconds after the
		// earliest start. The product fits an int for the 1,000 events made here.
		const int32 start = now + (i * 7919) % (90 * 86400) - 45 * 86400;
		WriteText(file, EVENT_ATTR_SUMMARY, name);
		WriteText(file, EVENT_ATTR_LOCATION, "");
		WriteText(file, EVENT_ATTR_ALARM, rule ? "Rule" : "PT15M");
		WriteText(file, EVENT_ATTR_EXTD, EVENT_INITIAL_FLAGS);
		WriteTime(file, EVENT_ATTR_TSTART, start);
		WriteTime(file, EVENT_ATTR_TEND, start + 3600);
		// Only rule events carry the rule text and a next alarm time, ten minutes after their
		// start.
		if (rule) {
			WriteText(file, EVENT_ATTR_EXRULE, kRules[(i / 10) % 5]);
			WriteTime(file, EVENT_ATTR_NEXTA, start + 600);
		}
	}
}

} // namespace

int main(int argc, char** argv)
{
	bench_support::TempHome home("agendo-overview-bench");
	// The last argument 0 keeps a platform that the caller has set already.
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	const int32 now = 1797328800;	// 2026-12-15 10:00 UTC
	// A fixed clock gives each run of the program the same month and the same spread of events.
	set_real_time_clock_override(now);
	CreateEventIndexes();
	MakeEvents(home.Home() + "/events", 1000, now);

	// The logic alone.
	BList list;
	const Datum shown(now);
	int rows = 0;
	// Each pass does the whole chain on the same list: collect, mark the days, sort, pick the
	// month's rows. The row count printed later is that of the last pass.
	const double logic = bench_support::BestMicros(10, [&](int) {
		CollectAlarmEvents(&list);
		MarkEventDays(&list, &shown);
		SortAttValue(&list);
		rows = int(OverviewRows(&list, OVER_MODE_MONTH, shown).size());
	});
	const double collect = bench_support::BestMicros(10, [&](int) { CollectAlarmEvents(&list); });
	// Works on the list that the last collection filled. Later passes get it as the previous pass
	// left it, already sorted once.
	const double mark = bench_support::BestMicros(10, [&](int) {
		MarkEventDays(&list, &shown);
		SortAttValue(&list);
	});
	// Counted before the list is emptied, for the report at the end.
	const int entries = int(list.CountItems());
	EmptyEventList(&list);

	// The page in a window: " + " and " - " in month mode.
	new BApplication("application/x-vnd.agendo-overview-bench");
	BWindow* window = new BWindow(BRect(136, 70, 706, 346), "Overview", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	TEventOver* page = new TEventOver(window->Bounds(), "EventOver", nullptr);
	window->AddChild(page);
	window->Show();
	test_process_events();
	// The sign flips after each pass, so ten passes go forward and back between two months and end
	// on the first one.
	int32 step = 1;
	int views = 0;
	window->Lock();
	// Handed straight to the page instead of posted, so month mode is set before the timing
	// starts.
	BMessage month(OVER_MONTH);
	page->MessageReceived(&month);
	const double fill = bench_support::BestMicros(10, [&](int) {
		page->ModifyShowDatum(step, false);
		page->EventsInStyle();
		step = -step;
		views = int(page->Grid()->CountChildren());
	});
	window->Unlock();
	// Each pass also frees the picture it rendered, and that time is included.
	const double draw = bench_support::BestMicros(5, [&](int) {
		delete test_render_window(window);
	});
	// Quit needs the lock and deletes the window with the page in it.
	window->Lock();
	window->Quit();

	printf("overview month fill, %d events with an alarm (100 rule events)\n", entries);
	printf("  logic (query, entries, day marks, sort):  %8.2f ms, %d rows\n", logic / 1000, rows);
	printf("    of which the query and the entries:     %8.2f ms\n", collect / 1000);
	printf("    of which the day marks and the sort:    %8.2f ms\n", mark / 1000);
	printf("  page move to the next month with rows:    %8.2f ms, %d row views\n", fill / 1000,
		views);
	printf("  drawing the window once:                  %8.2f ms\n", draw / 1000);
	printf("goal: month fill within 50 ms\n");
	// Recognised as the first argument only. The home is otherwise temporary, so this has to come
	// before main returns.
	if (argc > 1 && strcmp(argv[1], "--keep") == 0) {
		home.Keep();
		printf("kept %s\n", home.Root().c_str());
	}
	return 0;
}
