// Events with rules for the overview tests, and a window that holds the
// overview page.
#pragma once

#include <string>

#include "SupportDefs.h"

class BWindow;
class TEventOver;

// An event with alarm "Rule", its rule text, a start and a next
// occurrence; returns its path.
std::string MakeRuleEvent(const std::string& name, const std::string& rule, int64 start,
	int64 end = 0, const std::string& location = std::string());

// The settings folder and the label list, as the editor's start makes them.
void PrepareEditorSettings();

// Where the tests write their pictures.
std::string OutputPath(const char* name);

// A shown window of the editor's size holding a TEventOver named
// "EventOver", after its start-up message ran.
BWindow* ShowOverviewWindow(TEventOver** page);
void CloseWindow(BWindow* window);
