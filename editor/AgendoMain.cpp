// The Agendo program: the event editor.
#include "BApplication.h"
#include "TEventApp.h"

B_DECLARE_APP_FLAGS(B_SINGLE_LAUNCH);

int main()
{
	TEventApp* app = new TEventApp;
	app->Run();
	delete app;
	return 0;
}
