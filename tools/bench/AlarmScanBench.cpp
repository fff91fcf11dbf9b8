// Speed of the alarm scan over the event files of a home folder: 1,000 and
// 10,000 events in a temporary home, the first scan (which writes every
// state word) and repeated scans (which find the words current), in events
// per second, and the growth of the scan time from one size to the other.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

#include "AlarmScan.h"
#include "BDirectory.h"
#include "BFile.h"
#include "BList.h"
#include "BNodeInfo.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "EventFile.h"
#include "EventType.h"
#include "FindDirectory.h"

namespace {

const char* const kAlarms[] = {"PT5M", "PT15M", "PT1H", "PT1D", "None", "Rule", "PT2D", "PT30M"};

void WriteText(BFile& file, const char* name, const char* text)
{
	file.WriteAttr(name, B_STRING_TYPE, 0, text, strlen(text) + 1);
}

void WriteTime(BFile& file, const char* name, int32 value)
{
	file.WriteAttr(name, B_TIME_TYPE, 0, &value, sizeof(value));
}

// Events spread over the two weeks around now; a fixed pattern, no chance.
void MakeEvents(const std::string& folder, int from, int to, int32 now)
{
	create_directory(folder.c_str(), 0755);
	BDirectory dir(folder.c_str());
	for (int i = from; i < to; i++) {
		char name[64];
		snprintf(name, sizeof(name), "Event %05d", i);
		BFile file;
		if (dir.CreateFile(name, &file, false) != B_OK) {
			fprintf(stderr, "could not create %s\n", name);
			exit(1);
		}
		BNodeInfo(&file).SetType(EVENT_MIME_TYPE);
		const char* alarm = kAlarms[i % 8];
		const int32 start = now + (i * 7919) % (14 * 86400) - 7 * 86400;
		WriteText(file, EVENT_ATTR_SUMMARY, name);
		WriteText(file, EVENT_ATTR_DESCRIPTION, "");
		WriteText(file, EVENT_ATTR_LOCATION, "");
		WriteText(file, EVENT_ATTR_CATEGORIE, "");
		WriteText(file, EVENT_ATTR_GROUP, "");
		WriteText(file, EVENT_ATTR_ALARM, alarm);
		WriteText(file, EVENT_ATTR_EXTD, EVENT_INITIAL_FLAGS);
		WriteTime(file, EVENT_ATTR_TSTART, start);
		WriteTime(file, EVENT_ATTR_TEND, start + 3600);
		if (strcmp(alarm, "Rule") == 0)
			WriteTime(file, EVENT_ATTR_NEXTA, start + 600);
	}
}

struct Figures {
	int events;
	double firstSeconds;
	double soonSeconds;
	double repeatSeconds;
	int listed;
};

// The first scan, one right after it (the change times of the files it
// wrote are too recent to be trusted), and repeats once they have settled,
// as with scans minutes apart (one scan reads and keeps the values first).
Figures Measure(int events, int repeats)
{
	using bench_support::SecondsSince;
	BList list;
	bigtime_t start = system_time();
	AllEventInAlert(&list, false, true);
	double first = SecondsSince(start);
	start = system_time();
	AllEventInAlert(&list, false, true);
	double soon = SecondsSince(start);
	usleep(1100000);
	AllEventInAlert(&list, false, true);
	start = system_time();
	for (int i = 0; i < repeats; i++)
		AllEventInAlert(&list, false, true);
	Figures f{events, first, soon, SecondsSince(start) / repeats, int(list.CountItems())};
	EmptyEventList(&list);
	return f;
}

} // namespace

int main(int argc, char** argv)
{
	bench_support::TempHome home("agendo-bench");
	const int32 now = 1200391200;	// 2008-01-15 10:00 UTC
	set_real_time_clock_override(now);
	CreateEventIndexes();

	const std::string folder = home.Home() + "/events";
	const int sizes[] = {1000, 10000};
	Figures figures[2];
	int made = 0;
	for (int s = 0; s < 2; s++) {
		MakeEvents(folder, made, sizes[s], now);
		made = sizes[s];
		figures[s] = Measure(sizes[s], s == 0 ? 5 : 2);
	}

	printf("alarm scan (AllEventInAlert, sorted list, no summary)\n");
	printf("%8s %12s %14s %12s %12s %14s %8s\n", "events", "first s", "first ev/s", "soon s",
		"repeat s", "repeat ev/s", "listed");
	for (const Figures& f : figures)
		printf("%8d %12.3f %14.0f %12.3f %12.3f %14.0f %8d\n", f.events, f.firstSeconds,
			f.events / f.firstSeconds, f.soonSeconds, f.repeatSeconds,
			f.events / f.repeatSeconds, f.listed);
	printf("(soon: right after the first scan, change times not settled yet; repeat: settled,"
		" as scans minutes apart)\n");
	printf("growth 1,000 -> 10,000 events: first scan x%.2f, repeat scan x%.2f (x10 is linear)\n",
		figures[1].firstSeconds / figures[0].firstSeconds,
		figures[1].repeatSeconds / figures[0].repeatSeconds);

	// The floor: one lgetxattr by path of each attribute the scan needs
	// (type, alarm, start, state word, both icons), in a C loop.
	double floor = 1e9;
	for (int run = 0; run < bench_support::kRuns; run++) {
		bigtime_t start = system_time();
		char buffer[2048];
		for (int i = 0; i < made; i++) {
			char path[512];
			snprintf(path, sizeof(path), "%s/Event %05d", folder.c_str(), i);
			for (const char* name : {"user.BEOS:TYPE", "user." EVENT_ATTR_ALARM,
					 "user." EVENT_ATTR_TSTART, "user." EVENT_ATTR_WARN,
					 "user." EVENT_ATTR_LARGE_ICON, "user." EVENT_ATTR_SMALL_ICON})
				lgetxattr(path, name, buffer, sizeof(buffer));
		}
		floor = std::min(floor, bench_support::SecondsSince(start));
	}
	printf("repeat scan of %d events: %.1f ms; floor (six lgetxattr an event, one thread)"
		" %.1f ms; ratio x%.2f; goal <= 60 ms\n", made, figures[1].repeatSeconds * 1e3,
		floor * 1e3, figures[1].repeatSeconds / floor);
	bench_support::SyscallCount count;
	BList list;
	// A scan that finds every file changed since (another program wrote
	// each one since the last scan): the values are read again.
	for (int i = 0; i < made; i++) {
		char path[512];
		snprintf(path, sizeof(path), "%s/Event %05d", folder.c_str(), i);
		lsetxattr(path, "user.BENCH:Touched", "MIMS", 4, 0);
	}
	if (count.Start()) {
		AllEventInAlert(&list, false, true);
		long calls = count.Stop();
		printf("system calls of a scan after every file changed: %ld for %d events: %.2f an"
			" event (lgetxattr %ld, llistxattr %ld, lstat %ld)\n", calls, made,
			double(calls) / made, count.Calls("lgetxattr"), count.Calls("llistxattr"),
			count.Calls("newfstatat") + count.Calls("lstat"));
		EmptyEventList(&list);
	}
	usleep(1100000);
	AllEventInAlert(&list, false, true);
	EmptyEventList(&list);
	if (count.Start()) {
		AllEventInAlert(&list, false, true);
		long calls = count.Stop();
		printf("system calls of one repeat scan: %ld for %d events: %.2f an event (lgetxattr"
			" %ld, llistxattr %ld, fsetxattr %ld, openat %ld, newfstatat %ld, futex %ld);"
			" goal <= 5\n", calls, made, double(calls) / made, count.Calls("lgetxattr"),
			count.Calls("llistxattr"), count.Calls("fsetxattr"), count.Calls("openat"),
			count.Calls("newfstatat"), count.Calls("futex"));
		EmptyEventList(&list);
	} else {
		printf("system calls: strace is missing or cannot attach\n");
	}

	if (argc > 1 && strcmp(argv[1], "--keep") == 0) {
		home.Keep();
		printf("kept %s\n", home.Root().c_str());
	}
	return 0;
}
