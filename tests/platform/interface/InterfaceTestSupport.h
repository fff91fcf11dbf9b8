// Shared pieces of the interface kit's tests: an application for the whole
// test program, a window that can be looked at, and pixel reading.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BApplication.h"
#include "BBitmap.h"
#include "BMessage.h"
#include "BView.h"
#include "BWindow.h"
#include "InterfaceTesting.h"

namespace interface_test {

// Makes the test program's BApplication (once).
void EnsureApplication();

// A shown window of the given content size at (100, 100); deleted by the
// test through CloseWindow.
BWindow* MakeWindow(float width = 199, float height = 149, const char* title = "Test");
void CloseWindow(BWindow* window);

// The window's rendered content.
std::unique_ptr<BBitmap> Render(BWindow* window);
rgb_color PixelAt(const BBitmap* bitmap, int32 x, int32 y);

// Records what reaches it.
class RecordingHandler : public BHandler {
public:
	RecordingHandler() : BHandler("recorder") {}
	void MessageReceived(BMessage* message) override { messages.push_back(*message); }
	std::vector<BMessage> messages;
};

} // namespace interface_test

::testing::AssertionResult ColorsMatch(rgb_color expected, rgb_color actual, int tolerance = 0);
