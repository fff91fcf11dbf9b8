// A small application for the launch tests: writes what it receives, in
// order, to the file named by APP_CHILD_LOG, and quits when ready.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BApplication.h"
#include "BMessage.h"
#include "entry_ref.h"

namespace {

// Opens and closes the file for each line, in append mode, so lines stay in call order and are
// handed over before the next step. With no variable set or a failed open, the line is dropped.
void Log(const std::string& line)
{
	const char* path = getenv("APP_CHILD_LOG");
	if (path == nullptr)
		return;
	std::string escaped;
	// Keeps one call to one line of the file: a path with a real line break is written with the
	// two characters \n.
	for (char c : line)
		escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
	if (FILE* file = fopen(path, "a")) {
		fprintf(file, "%s\n", escaped.c_str());
		fclose(file);
	}
}

class ChildApp : public BApplication {
public:
	ChildApp() : BApplication("application/x-vnd.agendo-launch-child")
	{
		Log(getenv("BE_LAUNCH_REFS") ? "refs variable kept" : "refs variable cleared");
	}

	void ArgvReceived(int32 argc, char** argv) override
	{
		std::string line = "argv " + std::to_string(argc);
		// Leaves out the program name, though the printed count includes it: two arguments give
		// "argv 3 one|two words".
		for (int32 i = 1; i < argc; i++)
			line += std::string(i == 1 ? " " : "|") + argv[i];
		Log(line);
	}

	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
			char path[B_PATH_NAME_LENGTH];
			if (ref.get_path(path, sizeof(path)))
				Log(std::string("ref ") + path);
		}
	}

	void ReadyToRun() override
	{
		Log("ready");
		Quit();
	}
};

} // namespace

int main()
{
	ChildApp app;
	app.Run();
	Log("run returned");
	return 0;
}
