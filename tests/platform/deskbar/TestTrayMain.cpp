// The test replicant program, single launch like a tray program. Run as a
// replicant host it never reaches this main; run normally it adds its own
// item when asked ("--add NAME RECORD") and ends, as a tray program does,
// or else says that it runs.
#include <cstdio>
#include <cstring>

#include "BApplication.h"
#include "BDeskbar.h"
#include "TestTrayView.h"

B_DECLARE_APP_FLAGS(B_SINGLE_LAUNCH);

int main(int argc, char** argv)
{
	BApplication app(kTestTraySignature);
	if (argc == 4 && strcmp(argv[1], "--add") == 0) {
		TestTrayView view(BRect(0, 0, 15, 15), argv[2], argv[3]);
		status_t status = BDeskbar().AddItem(&view);
		printf("%s\n", status_text(status));
		return status == B_OK ? 0 : 1;
	}
	printf("started normally\n");
	return 0;
}
