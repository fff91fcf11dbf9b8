// Prints the clock of this process in microseconds; with "launch MS" it
// prints its own, waits MS milliseconds and runs itself once more, which
// prints the clock of the launched program.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Clock.h"

extern char** environ;

int main(int argc, char** argv)
{
	printf("%lld\n", (long long)real_time_clock_usecs());
	fflush(stdout);
	if (argc < 3 || strcmp(argv[1], "launch") != 0)
		return 0;
	usleep(useconds_t(atoi(argv[2])) * 1000);
	char* args[] = {argv[0], nullptr};
	pid_t pid = -1;
	if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0)
		return 1;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
