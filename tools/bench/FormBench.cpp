// Speed of the event form: building and showing a window that holds the
// form on a loaded event, saving the event, and building its Group and
// Categorie menus from all events (what the window does when its menus
// open), with 100 and with 1,000 other events in the home folder. Prints
// milliseconds per form (the best of several runs). Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise. Usage: FormBench [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BApplication.h"
#include "BDirectory.h"
#include "BFile.h"
#include "BNodeInfo.h"
#include "BWindow.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "EventFile.h"
#include "EventType.h"
#include "FindDirectory.h"
#include "InterfaceTesting.h"
#include "TEventView.h"
#include "entry_ref.h"

namespace {

void WriteText(BFile& file, const char* name, const char* text)
{
	file.WriteAttr(name, B_STRING_TYPE, 0, text, strlen(text) + 1);
}

void WriteTime(BFile& file, const char* name, int32 value)
{
	file.WriteAttr(name, B_TIME_TYPE, 0, &value, sizeof(value));
}

// An event with every attribute; a weekly rule event every fifth.
void WriteEvent(const std::string& path, int index, int32 now)
{
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
	if (file.InitCheck() != B_OK) {
		fprintf(stderr, "could not create %s\n", path.c_str());
		exit(1);
	}
	BNodeInfo(&file).SetType(EVENT_MIME_TYPE);
	char text[128];
	snprintf(text, sizeof(text), "Meeting %04d", index);
	WriteText(file, EVENT_ATTR_SUMMARY, text);
	WriteText(file, EVENT_ATTR_DESCRIPTION,
		"Agenda: the budget, the new rooms, http://example.org/minutes\nATTENDEE;MAILTO:a@example.org");
	WriteText(file, EVENT_ATTR_LOCATION, "Room 4");
	snprintf(text, sizeof(text), "Category %d, Work", index % 17);
	WriteText(file, EVENT_ATTR_CATEGORIE, text);
	snprintf(text, sizeof(text), "Group %d", index % 23);
	WriteText(file, EVENT_ATTR_GROUP, text);
	const bool rule = index % 5 == 0;
	WriteText(file, EVENT_ATTR_ALARM, rule ? "Rule" : "PT15M");
	WriteText(file, EVENT_ATTR_EXTD, "-U-M--");
	if (rule)
		WriteText(file, EVENT_ATTR_EXRULE, "W1 MO WE 08:15  #");
	WriteText(file, EVENT_ATTR_WARN, "wait");
	const int32 start = now + 3600 + (index * 7919) % (14 * 86400);
	WriteTime(file, EVENT_ATTR_TSTART, start);
	WriteTime(file, EVENT_ATTR_TEND, start + 3600);
	if (rule)
		WriteTime(file, EVENT_ATTR_NEXTA, start);
}

struct Figures {
	double showMs;
	double saveMs;
	double menusMs;
};

// One form: build and show (until its events are handled), save, close.
Figures Measure(const entry_ref& ref, int rounds, int32* saveCounter)
{
	double bestShow = 1e30, bestSave = 1e30, bestMenus = 1e30;
	for (int run = 0; run < bench_support::kRuns; run++) {
		double show = 0, save = 0, menus = 0;
		for (int i = 0; i < rounds; i++) {
			entry_ref fileRef = ref;
			bigtime_t start = system_time();
			BWindow* window = new BWindow(BRect(136, 70, 706, 346), "Event", B_TITLED_WINDOW,
				B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
			TEventView* form = new TEventView(window->Bounds(), "EventView", &fileRef);
			window->AddChild(form);
			window->Show();
			test_process_events();
			show += double(system_time() - start);

			window->Lock();
			char summary[64];
			snprintf(summary, sizeof(summary), "Saved %d", ++*saveCounter);
			form->SetField(FORM_SUMMARY, summary, true);
			start = system_time();
			status_t status = form->Save();
			save += double(system_time() - start);
			start = system_time();
			form->BuildGroupMenu();
			menus += double(system_time() - start);
			window->Unlock();
			if (status != B_OK) {
				fprintf(stderr, "save failed: %s\n", strerror(-status));
				exit(1);
			}
			window->Lock();
			window->Quit();
			test_process_events();
		}
		if (show / rounds < bestShow)
			bestShow = show / rounds;
		if (save / rounds < bestSave)
			bestSave = save / rounds;
		if (menus / rounds < bestMenus)
			bestMenus = menus / rounds;
	}
	return Figures{bestShow / 1000, bestSave / 1000, bestMenus / 1000};
}

} // namespace

int main(int argc, char** argv)
{
	const int rounds = argc > 1 ? atoi(argv[1]) : 10;
	if (rounds <= 0) {
		fprintf(stderr, "usage: FormBench [ROUNDS]\n");
		return 2;
	}
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	bench_support::TempHome home("FormBench");
	new BApplication("application/x-vnd.agendo-form-bench");
	CreateEventIndexes();

	const std::string folder = home.Home() + "/events";
	create_directory(folder.c_str(), 0755);
	const int32 now = int32(real_time_clock());
	const std::string fixture = folder + "/Project review";
	WriteEvent(fixture, 0, now);
	entry_ref ref;
	if (get_ref_for_path(fixture.c_str(), &ref) != B_OK) {
		fprintf(stderr, "no fixture event\n");
		return 1;
	}

	printf("event form, %d forms per run, best of %d runs\n", rounds, bench_support::kRuns);
	printf("%8s  %14s  %10s  %10s\n", "events", "build+show ms", "save ms", "menus ms");
	int made = 1;
	int32 saves = 0;
	for (int count : {100, 1000}) {
		for (; made < count; made++) {
			char name[64];
			snprintf(name, sizeof(name), "/Event %05d", made);
			WriteEvent(folder + name, made, now);
		}
		Figures figures = Measure(ref, rounds, &saves);
		// The last save must have reached the file.
		char expected[64], stored[64] = "";
		snprintf(expected, sizeof(expected), "Saved %d", int(saves));
		BFile check(fixture.c_str(), B_READ_ONLY);
		check.ReadAttr(EVENT_ATTR_SUMMARY, B_STRING_TYPE, 0, stored, sizeof(stored) - 1);
		if (strcmp(stored, expected) != 0) {
			fprintf(stderr, "the form did not save: summary \"%s\"\n", stored);
			return 1;
		}
		printf("%8d  %14.2f  %10.2f  %10.2f\n", count, figures.showMs, figures.saveMs,
			figures.menusMs);
	}
	return 0;
}
