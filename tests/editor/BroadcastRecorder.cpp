// A running program that keeps the editor's window-close broadcasts: for
// each 'Agen' it appends "_info|_vers|path of _evRef" as one line to the
// file named by AGENDO_BROADCAST_LOG; "ready" is its first line. It ends
// when told to quit, or by itself after two minutes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BApplication.h"
#include "BMessage.h"
#include "BPath.h"
#include "entry_ref.h"

namespace {

void Append(const std::string& line)
{
	const char* log = getenv("AGENDO_BROADCAST_LOG");
	if (log == nullptr)
		return;
	if (FILE* out = fopen(log, "a")) {
		fprintf(out, "%s\n", line.c_str());
		fclose(out);
	}
}

class Recorder : public BApplication {
public:
	Recorder() : BApplication("application/x-vnd.agendo-test-broadcasts") {}
	void ReadyToRun() override { Append("ready"); }
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'Agen') {
			BApplication::MessageReceived(message);
			return;
		}
		std::string line = message->GetString("_info", "-");
		line += std::string("|") + message->GetString("_vers", "-") + "|";
		entry_ref ref;
		if (message->FindRef("_evRef", &ref) == B_OK)
			line += BPath(&ref).Path() != nullptr ? BPath(&ref).Path() : "?";
		Append(line);
	}
};

} // namespace

int main()
{
	alarm(120);
	Recorder app;
	app.Run();
	return 0;
}
