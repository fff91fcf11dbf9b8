// Stands in for the file manager in tests: appends its arguments as one
// line to the file named by AGENDO_TRACKER_LOG.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
	const char* log = getenv("AGENDO_TRACKER_LOG");
	if (log == nullptr)
		return 1;
	std::string line = std::to_string(argc - 1);
	for (int i = 1; i < argc; i++)
		line += std::string("\t") + argv[i];
	line += "\n";
	int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
	if (fd < 0)
		return 1;
	ssize_t written = write(fd, line.data(), line.size());
	close(fd);
	return written == ssize_t(line.size()) ? 0 : 1;
}
