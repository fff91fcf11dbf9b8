// Stands in for the file manager in tests: appends its arguments as one
// line to the file named by AGENDO_TRACKER_LOG.
#include <cstdlib>
#include <string>

#include "LogLine.h"

int main(int argc, char** argv)
{
	const char* log = getenv("AGENDO_TRACKER_LOG");
	if (log == nullptr)
		return 1;
	std::string line = std::to_string(argc - 1);
	for (int i = 1; i < argc; i++)
		line += std::string("\t") + argv[i];
	return AppendLogLine(log, line);
}
