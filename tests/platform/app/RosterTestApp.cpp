// A small application for the roster and bus tests. It logs what reaches it
// into the file named by ROSTER_TEST_OUT, one line per item:
//   ready:<pid>            ReadyToRun
//   argv:<pid>:<argument>  each argument after the program name
//   cwd:<pid>:<folder>     the working folder that came with arguments
//   ref:<pid>:<path>       each reference of B_REFS_RECEIVED
//   msg:<pid>:<text>       the string "text" of a 'RTst' message, or
//                          "relaunch" for B_SILENT_RELAUNCH
// ROSTER_TEST_MODE "multi" registers it for multiple launch (single launch
// otherwise), ROSTER_TEST_SIGNATURE gives the signature, ROSTER_TEST_BUSY_MS
// keeps it busy that long before its loop runs. 'RQut' ends it; so
// does an alarm after a while, so that no test leaves it behind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "BApplication.h"
#include "BMessage.h"
#include "BPath.h"
#include "entry_ref.h"

namespace {

class RosterTestApp : public BApplication {
public:
	RosterTestApp(const char* signature, const char* out)
		: BApplication(signature), fOut(out ? out : "")
	{
	}

	void ReadyToRun() override { Log("ready", ""); }

	void ArgvReceived(int32 argc, char** argv) override
	{
		for (int32 i = 1; i < argc; i++)
			Log("argv", argv[i]);
		BMessage* message = CurrentMessage();
		const char* cwd = nullptr;
		if (message && message->FindString("cwd", &cwd) == B_OK)
			Log("cwd", cwd);
	}

	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
			BPath path(&ref);
			Log("ref", path.Path() ? path.Path() : "?");
		}
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'RTst':
				Log("msg", message->GetString("text", ""));
				break;
			case B_SILENT_RELAUNCH:
				Log("msg", "relaunch");
				break;
			case 'RQut':
				Quit();
				break;
			default:
				BApplication::MessageReceived(message);
		}
	}

private:
	void Log(const char* kind, const char* text)
	{
		if (fOut.empty())
			return;
		FILE* file = fopen(fOut.c_str(), "a");
		if (!file)
			return;
		fprintf(file, "%s:%d:%s\n", kind, int(getpid()), text);
		fclose(file);
	}

	std::string fOut;
};

} // namespace

int main()
{
	alarm(120);
	const char* mode = getenv("ROSTER_TEST_MODE");
	set_app_launch_flags(mode && strcmp(mode, "multi") == 0 ? B_MULTIPLE_LAUNCH : B_SINGLE_LAUNCH);
	const char* signature = getenv("ROSTER_TEST_SIGNATURE");
	RosterTestApp app(signature ? signature : "application/x-vnd.agendo-roster-test",
		getenv("ROSTER_TEST_OUT"));
	if (app.InitCheck() != B_OK)
		return 1;
	// A program that is slow to get going (ROSTER_TEST_BUSY_MS).
	if (const char* busy = getenv("ROSTER_TEST_BUSY_MS"))
		usleep(useconds_t(atoi(busy)) * 1000);
	app.Run();
	return 0;
}
