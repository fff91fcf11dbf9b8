/*
 * Opens the log with O_APPEND on each call, so several processes can add lines without overwriting
 * each other's.
 */
#include "LogLine.h"

#include <fcntl.h>
#include <unistd.h>

int AppendLogLine(const char* log, std::string line)
{
	line += "\n";
	int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
	if (fd < 0)
		return 1;
	ssize_t written = write(fd, line.data(), line.size());
	close(fd);
	return written == ssize_t(line.size()) ? 0 : 1;
}
