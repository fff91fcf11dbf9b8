// Writes the export samples into a folder: exchange_sample_dump FOLDER.
#include <cstdio>

#include "ExportSamples.h"
#include "TestEnvironment.h"

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: exchange_sample_dump FOLDER\n");
		return 2;
	}
	testenv::Setup(argv[0]);
	for (const ExportSample& sample : WriteExportSamples(argv[1]))
		printf("%s\n", sample.file.c_str());
	testenv::Teardown();
	return 0;
}
