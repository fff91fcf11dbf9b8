// The Vigilbar program. Started by the tray as the replicant's host it never
// reaches main: the application's constructor runs the host instead.
#include "EventX_App.h"

B_DECLARE_APP_FLAGS(B_SINGLE_LAUNCH);

int main(int argc, char** argv)
{
	EventX_App* app = new EventX_App(argc, argv);
	app->Run();
	delete app;
	return 0;
}
