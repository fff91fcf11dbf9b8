// Stands in for the programs the launcher starts: appends its own name
// (the last part of how it was started) and its arguments, joined by tabs,
// as one line to the file named by AGENDO_PROGRAM_LOG.
#include <cstdlib>
#include <cstring>
#include <string>

#include "LogLine.h"

int main(int argc, char** argv)
{
	const char* log = getenv("AGENDO_PROGRAM_LOG");
	if (log == nullptr || argc < 1)
		return 1;
	const char* slash = strrchr(argv[0], '/');
	std::string line = slash != nullptr ? slash + 1 : argv[0];
	for (int i = 1; i < argc; i++)
		line += std::string("\t") + argv[i];
	return AppendLogLine(log, line);
}
