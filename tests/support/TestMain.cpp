// The main of every test program: the private environment is made before
// any test (or any Qt object) exists, and removed when the tests end.
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char** argv)
{
	testenv::Setup(argc > 0 ? argv[0] : nullptr);
	testing::InitGoogleTest(&argc, argv);
	int result = RUN_ALL_TESTS();
	testenv::Teardown();
	return result;
}
