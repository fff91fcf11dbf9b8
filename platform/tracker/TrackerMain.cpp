#include "TrackerApp.h"

B_DECLARE_APP_FLAGS(B_SINGLE_LAUNCH);

int main()
{
	TrackerApp* app = new TrackerApp;
	if (app->InitCheck() == B_OK)
		app->Run();
	delete app;
	return 0;
}
