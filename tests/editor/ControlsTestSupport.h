// Pieces the tests of the editor's controls share: the application, a
// window that records what reaches it, the language of the labels and
// renderings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BMessage.h"
#include "BWindow.h"
#include "rgb_color.h"

namespace controls_test {

void EnsureApplication();

// A shown window that keeps a copy of every message it is handed.
class RecordingWindow : public BWindow {
public:
	explicit RecordingWindow(BRect frame, const char* title = "Controls");
	void MessageReceived(BMessage* message) override;
	// The recorded messages of one what-code.
	std::vector<BMessage> Received(uint32 what) const;
	std::vector<BMessage> messages;
};

// Shows a window and lets its events run.
void ShowAndSettle(BWindow* window);
void CloseWindow(BWindow* window);

// "en" (the built-in table), "de" or "fr" (the dictionaries of the source
// tree).
void UseLanguage(const char* language);

// The user's date order, as the settings file holds it.
void SetStoredDateOrder(int32 order);

// Equal colours, alpha included, with a readable failure.
::testing::AssertionResult ColorsMatchExactly(rgb_color expected, rgb_color actual);

// Renders the window into the test output folder; returns the path.
std::string RenderToFile(BWindow* window, const std::string& name);

} // namespace controls_test
