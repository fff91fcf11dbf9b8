// The open and save panels: a file dialog of the layer (non-native, so it
// works offscreen too). When the user confirms, the panel sends its message
// to its target: an open panel B_REFS_RECEIVED (or the given message) with
// the entry_refs "refs"; a save panel B_SAVE_REQUESTED (or the given
// message) with the entry_ref "directory" and the string "name". Closing
// without a choice sends nothing. The default target is the application.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "StorageDefs.h"
#include "entry_ref.h"

struct stat;
class BMessage;
class BMessenger;
class BNode;
class BWindow;

enum file_panel_mode {
	B_OPEN_PANEL,
	B_SAVE_PANEL,
};

enum file_panel_button {
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON,
};

// Decides which entries an open panel shows.
class BRefFilter {
public:
	virtual ~BRefFilter() {}
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
		const char* mimeType) = 0;
};

// What a test hook answers instead of the user: cancel, or the chosen paths
// (an open panel: one or more entries; a save panel: one path, the folder
// and the name to save as).
struct file_panel_answer {
	bool cancel = false;
	std::vector<std::string> paths;
};

class BFilePanel;
// Called by Show() while set; the panel then is not shown but answered at
// once as the hook says. Return false to show the panel after all. An empty
// function removes the hook.
typedef std::function<bool(BFilePanel* panel, file_panel_answer* answer)> file_panel_test_hook;

class BFilePanelPrivate;

class BFilePanel {
public:
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
		const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
		bool allowMultipleSelection = true, BMessage* message = nullptr,
		BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();

	void Show();
	void Hide();
	bool IsShowing() const;

	// The panel's window, made with the panel and kept for its life: Show,
	// Activate, SetTitle and MoveTo act on the dialog.
	BWindow* Window() const;

	void SetTarget(BMessenger target);
	void SetMessage(BMessage* message);
	void SetRefFilter(BRefFilter* filter);
	BRefFilter* RefFilter() const;
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	void SetHideWhenDone(bool hideWhenDone);
	bool HidesWhenDone() const;

	void SetPanelDirectory(const entry_ref* directory);
	void SetPanelDirectory(const char* directory);
	void GetPanelDirectory(entry_ref* directory) const;

	file_panel_mode PanelMode() const;
	// The text of the name field of a save panel.
	const char* SaveText() const;
	// The message the panel sends (nullptr: the default one).
	const BMessage* Message() const;

	// Called after the panel sent its message or was cancelled.
	virtual void WasHidden();
	virtual void SelectionChanged();

	static void SetTestHook(file_panel_test_hook hook);
	// Enters path (absolute, or a name in the panel's folder) in the shown
	// dialog and confirms it, as a user would. B_NO_INIT while not shown.
	status_t ChooseInDialog(const char* path);

	// Sends what a user's choice of these paths would send; used by the
	// dialog and by the test hook. Returns B_OK when the message was sent.
	status_t Answer(const file_panel_answer& answer);

private:
	BFilePanel(const BFilePanel&) = delete;
	BFilePanel& operator=(const BFilePanel&) = delete;

	BFilePanelPrivate* fPrivate;
};
