// Exports of every kind of event written to a folder for other calendar
// libraries to read, with what they must read in "expected.json".
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

struct ExportSample {
	std::string file;
	std::string summary;
	std::string description;
	std::string location;
	std::vector<std::string> categories;
	bool rule = false;
	int64 start = 0;	// UTC seconds
	int64 end = 0;
	int64 trigger = 0;	// signed seconds from the start; 0 without alarm
	std::string zone;	// zone of a rule event's times ("" for UTC or floating)
	std::vector<std::string> occurrences;	// local wall times from the start on, over a year
	std::string text;	// the export
};

// Writes the samples into the folder and returns them.
std::vector<ExportSample> WriteExportSamples(const std::string& folder);
