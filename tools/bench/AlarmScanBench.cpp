// Speed of the alarm scan over the event files of a home folder: 1,000 and
// 10,000 events in a temporary home, the first scan (which writes every
// state word) and repeated scans (which find the words current), in events
// per second, and the growth of the scan time from one size to the other.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "AlarmScan.h"
#include "BDirectory.h"
#include "BFile.h"
#include "BList.h"
#include "BNodeInfo.h"
#include "Clock.h"
#include "EventFile.h"
#include "EventType.h"
#include "FindDirectory.h"

namespace {

const char* const kAlarms[] = {"PT5M", "PT15M", "PT1H", "PT1D", "None", "Rule", "PT2D", "PT30M"};

// A temporary home with its XDG folders; the benchmark never touches the
// user's own.
std::string MakeHome()
{
	const char* base = getenv("TMPDIR");
	std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp")
		+ "/agendo-bench-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr) {
		perror("mkdtemp");
		exit(1);
	}
	const std::string root = pattern;
	const std::string home = root + "/home";
	setenv("HOME", home.c_str(), 1);
	setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
	setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
	setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
	setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
	setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
	setenv("TMPDIR", (root + "/tmp").c_str(), 1);
	create_directory((root + "/run").c_str(), 0700);
	create_directory((root + "/tmp").c_str(), 0700);
	create_directory((home + "/.config").c_str(), 0755);
	create_directory((home + "/.local/share").c_str(), 0755);
	return root;
}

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
	double repeatSeconds;
	int listed;
};

Figures Measure(int events, int repeats)
{
	BList list;
	bigtime_t t0 = system_time();
	AllEventInAlert(&list, false, true);
	bigtime_t t1 = system_time();
	for (int i = 0; i < repeats; i++)
		AllEventInAlert(&list, false, true);
	bigtime_t t2 = system_time();
	Figures f{events, (t1 - t0) / 1e6, (t2 - t1) / 1e6 / repeats, int(list.CountItems())};
	EmptyEventList(&list);
	return f;
}

} // namespace

int main(int argc, char** argv)
{
	const std::string root = MakeHome();
	const int32 now = 1200391200;	// 2008-01-15 10:00 UTC
	set_real_time_clock_override(now);
	CreateEventIndexes();

	const std::string folder = std::string(getenv("HOME")) + "/events";
	const int sizes[] = {1000, 10000};
	Figures figures[2];
	int made = 0;
	for (int s = 0; s < 2; s++) {
		MakeEvents(folder, made, sizes[s], now);
		made = sizes[s];
		figures[s] = Measure(sizes[s], s == 0 ? 5 : 2);
	}

	printf("alarm scan (AllEventInAlert, sorted list, no summary)\n");
	printf("%8s %12s %14s %12s %14s %8s\n", "events", "first s", "first ev/s", "repeat s",
		"repeat ev/s", "listed");
	for (const Figures& f : figures)
		printf("%8d %12.3f %14.0f %12.3f %14.0f %8d\n", f.events, f.firstSeconds,
			f.events / f.firstSeconds, f.repeatSeconds, f.events / f.repeatSeconds, f.listed);
	printf("growth 1,000 -> 10,000 events: first scan x%.2f, repeat scan x%.2f (x10 is linear)\n",
		figures[1].firstSeconds / figures[0].firstSeconds,
		figures[1].repeatSeconds / figures[0].repeatSeconds);

	if (argc < 2 || strcmp(argv[1], "--keep") != 0) {
		std::error_code error;
		std::filesystem::remove_all(root, error);
	} else
		printf("kept %s\n", root.c_str());
	return 0;
}
