// libFuzzer target: any bytes as a calendar file, cut into event files in
// the fuzzing home's events folder, which is emptied again after each input.
#include <ftw.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CalendarImport.h"

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW* walk)
{
	if (walk->level > 0)
		::remove(path);
	return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string folder = CalendarImport::EventsFolder();
	CalendarImport import;
	import.SetMaxEvents(16);
	import.SetText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.ics");
	import.Run(folder.c_str(), size % 2 == 1);
	import.Report();
	nftw(folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
	return 0;
}
