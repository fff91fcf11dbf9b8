// Regularity of a tray item's pulse: a view in the hidden window of a
// replicant host counts every pulse as one second, all day long, so the
// pulses must come once per second without drifting. Runs offscreen in a
// temporary home for the given number of pulses; prints the mean interval,
// the largest deviation from one second and the drift over the whole run.
//   TrayPulseBench [PULSES]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BApplication.h"
#include "BView.h"
#include "Clock.h"
#include "ReplicantWindow.h"

namespace {

class PulseView : public BView {
public:
	PulseView(int32 pulses, std::vector<bigtime_t>* times)
		:
		BView(BRect(0, 0, 17, 16), "pulse", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED),
		fPulses(pulses),
		fTimes(times)
	{
	}

	void Pulse() override
	{
		fTimes->push_back(system_time());
		if (int32(fTimes->size()) == fPulses)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}

private:
	int32 fPulses;
	std::vector<bigtime_t>* fTimes;
};

} // namespace

int main(int argc, char** argv)
{
	setvbuf(stdout, nullptr, _IOLBF, 0);
	int pulses = argc > 1 ? atoi(argv[1]) : 30;
	if (pulses < 3)
		pulses = 3;

	// A private home, so nothing of the user's is touched.
	std::string base = std::filesystem::temp_directory_path().string() + "/tray-bench-XXXXXX";
	if (mkdtemp(base.data()) == nullptr)
		return 1;
	setenv("HOME", base.c_str(), 1);
	for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
			 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
		std::string folder = base + "/" + name;
		std::filesystem::create_directories(folder);
		std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
		setenv(name, folder.c_str(), 1);
	}
	setenv("QT_QPA_PLATFORM", "offscreen", 1);

	printf("TrayPulseBench, %d pulses of a hidden tray window\n", pulses);
	std::vector<bigtime_t> times;
	bigtime_t started = 0;
	{
		BApplication app("application/x-vnd.agendo-tray-pulse-bench");
		// The window and its view go when the application quits.
		ReplicantWindow* window = new ReplicantWindow(BRect(0, 0, 17, 16), "pulse", nullptr);
		window->AddChild(new PulseView(pulses, &times));
		started = system_time();
		window->StartHidden();
		app.Run();
	}

	if (times.size() < 2) {
		printf("too few pulses\n");
		return 1;
	}
	double sum = 0, worst = 0;
	for (size_t i = 1; i < times.size(); i++) {
		double interval = double(times[i] - times[i - 1]) / 1000.0;
		sum += interval;
		worst = std::max(worst, std::fabs(interval - 1000.0));
	}
	double mean = sum / double(times.size() - 1);
	double first = double(times[0] - started) / 1000.0;
	double drift = double(times.back() - times[0]) / 1000.0 - 1000.0 * double(times.size() - 1);
	printf("first pulse after start   %8.2f ms\n", first);
	printf("mean interval             %8.2f ms\n", mean);
	printf("largest deviation         %8.2f ms\n", worst);
	printf("drift over %3zu intervals  %8.2f ms\n", times.size() - 1, drift);

	std::error_code ec;
	std::filesystem::remove_all(base, ec);
	return 0;
}
