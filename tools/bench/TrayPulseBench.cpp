// Regularity of a tray item's pulse: a view in the hidden window of a
// replicant host counts every pulse as one second, all day long, so the
// pulses must come once per second without drifting. Runs offscreen in a
// temporary home for the given number of pulses; prints the mean interval,
// the largest deviation from one second and the drift over the whole run.
//   TrayPulseBench [PULSES]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BApplication.h"
#include "BView.h"
#include "BenchSupport.h"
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

	bench_support::TempHome home("tray-bench");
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
	return 0;
}
