// Speed of the message bus between two processes: a message sent to a
// running application (until it is taken), a look-up of the running
// applications of a signature, and a second launch of a single-launch
// program that hands its arguments over and ends. Runs in a temporary
// runtime folder and home; prints microseconds per call, best of several
// runs.
//   BusBench [CALLS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "BApplication.h"
#include "BMessage.h"
#include "BRoster.h"
#include "BenchSupport.h"
#include "MessageBus.h"

extern char** environ;

namespace {

using bench_support::BestMicros;

const char* kSignature = "application/x-vnd.agendo-bus-bench";

// The receiving side: a single-launch application that takes messages
// until it is told to quit.
class Receiver : public BApplication {
public:
	Receiver() : BApplication(kSignature) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'BQut')
			Quit();
		else if (message->what != 'BMsg')
			BApplication::MessageReceived(message);
	}
	void ArgvReceived(int32, char**) override {}
};

int Serve()
{
	set_app_launch_flags(B_SINGLE_LAUNCH);
	Receiver receiver;
	if (receiver.InitCheck() != B_OK)
		return 1;
	receiver.Run();
	return 0;
}

int RunSelf(const char* self, const char* arg)
{
	char* argv[] = {const_cast<char*>(self), const_cast<char*>(arg), nullptr};
	pid_t pid = -1;
	if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0)
		return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc > 1 && strcmp(argv[1], "--serve") == 0)
		return Serve();
	if (argc > 1 && strcmp(argv[1], "--again") == 0) {
		// A second instance: hands over and ends inside the constructor.
		return Serve();
	}
	int calls = argc > 1 ? atoi(argv[1]) : 500;
	if (calls <= 0) {
		fprintf(stderr, "usage: BusBench [CALLS]\n");
		return 2;
	}

	bench_support::TempHome home("agendo-busbench");
	if (!getenv("QT_QPA_PLATFORM"))
		setenv("QT_QPA_PLATFORM", "offscreen", 1);

	char self[4096];
	ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	if (length <= 0)
		return 1;
	self[length] = '\0';
	const char* serveArgs[] = {"--serve"};
	team_id receiver = spawn_program(self, 1, serveArgs);
	if (receiver < 0 || message_bus_wait_for_team(kSignature, receiver, 10000) != B_OK) {
		fprintf(stderr, "BusBench: the receiver did not start\n");
		return 1;
	}

	BMessage message('BMsg');
	message.AddString("text", "a short text");
	message.AddInt32("number", 42);
	double send = BestMicros(calls, [&](int) { message_bus_send(kSignature, message); });
	double sendToTeam = BestMicros(calls, [&](int) { message_bus_send_to_team(receiver, message); });
	double lookup = BestMicros(calls, [&](int) { message_bus_running(kSignature); });
	int launches = calls / 50 > 0 ? calls / 50 : 1;
	double again = BestMicros(launches, [&](int) { RunSelf(self, "--again"); });

	printf("message to a running application, by signature: %8.1f us\n", send);
	printf("message to a running application, by process:   %8.1f us\n", sendToTeam);
	printf("running applications of a signature:            %8.1f us\n", lookup);
	printf("second launch handing over and ending:          %8.1f us\n", again);

	message_bus_send_to_team(receiver, BMessage('BQut'));
	for (int i = 0; i < 200 && message_bus_is_running(kSignature); i++)
		usleep(10000);
	return 0;
}
