/*
 * Puts up, renders and tears down the windows that the interface tests look at, and compares
 * colours. MakeWindow starts the application first, because a BWindow needs one, and shows the
 * window before a test adds views to it. The test then takes a bitmap from Render, reads it with
 * PixelAt and ends with CloseWindow.
 */
#include "InterfaceTestSupport.h"

#include <cstdlib>

namespace interface_test {

void EnsureApplication()
{
	if (be_app == nullptr)
		new BApplication("application/x-vnd.agendo-interface-test");
}

BWindow* MakeWindow(float width, float height, const char* title)
{
	EnsureApplication();
	BWindow* window = new BWindow(BRect(100, 100, 100 + width, 100 + height), title,
		B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS);
	window->Show();
	test_process_events();
	return window;
}

void CloseWindow(BWindow* window)
{
	if (window == nullptr)
		return;
	// Quit expects a locked window and deletes it, so no Unlock follows and the caller's pointer
	// is dead.
	window->Lock();
	window->Quit();
	test_process_events();
}

std::unique_ptr<BBitmap> Render(BWindow* window)
{
	test_process_events();
	return std::unique_ptr<BBitmap>(test_render_window(window));
}

rgb_color PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
	return bitmap->ColorAt(x, y);
}

} // namespace interface_test

::testing::AssertionResult ColorsMatch(rgb_color expected, rgb_color actual, int tolerance)
{
	// The channels widen to int, so 127 - 128 gives -1 and not a wrapped value.
	auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
	if (near(expected.red, actual.red) && near(expected.green, actual.green)
		&& near(expected.blue, actual.blue) && near(expected.alpha, actual.alpha))
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure()
		<< "expected (" << int(expected.red) << ", " << int(expected.green) << ", "
		<< int(expected.blue) << ", " << int(expected.alpha) << ") but got ("
		<< int(actual.red) << ", " << int(actual.green) << ", " << int(actual.blue) << ", "
		<< int(actual.alpha) << ")";
}
