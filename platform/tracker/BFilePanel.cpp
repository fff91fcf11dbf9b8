/*
 * Shows a Qt file dialog inside a BWindow and turns the user's choice into a BMessage for a
 * target. The window and dialog are made on first need, and Configure copies the stored settings
 * into the dialog. When the dialog finishes, DialogFinished collects the paths, Answer builds and
 * sends the message, and Hide follows if the panel is set to hide when done. A cancel or a closed
 * window goes straight to Hide. A test hook can stand in for the dialog, and its answer takes the
 * same way through Answer.
 */
#include "BFilePanel.h"

#include <QFileDialog>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "BApplication.h"
#include "BEntry.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BView.h"
#include "BWindow.h"
#include "Diagnostics.h"
#include "FindDirectory.h"
#include "ViewBacking.h"

namespace {

// One hook for all panels of the process; while it is empty, Show goes straight to the window.
file_panel_test_hook sTestHook;

// The path of a ref, or an empty string for a null ref or one that gives no path.
std::string RefPath(const entry_ref* ref)
{
	char buffer[B_PATH_NAME_LENGTH];
	if (!ref || !ref->get_path(buffer, sizeof(buffer)))
		return std::string();
	return buffer;
}

// The panel's window: closing it hides it, the panel keeps it.
class PanelWindow : public BWindow {
public:
	PanelWindow(BRect frame, const char* title, BFilePanelPrivate* panel)
		: BWindow(frame, title, B_TITLED_WINDOW, 0), fPanel(panel)
	{
	}

	bool QuitRequested() override;

	// Cuts the link to the panel before the panel goes away, so a late close request does not
	// reach freed data.
	void Forget() { fPanel = nullptr; }

private:
	BFilePanelPrivate* fPanel;
};

// The view that holds the dialog widget.
class PanelView : public BView {
public:
	explicit PanelView(BRect frame)
		: BView(frame, "FilePanelView", B_FOLLOW_ALL, 0)
	{
	}
};

} // namespace

// The panel's settings and its window. The settings are kept here because they can be changed
// before a dialog exists; Configure applies them later.
class BFilePanelPrivate {
public:
	BFilePanel* owner = nullptr;
	file_panel_mode mode = B_OPEN_PANEL;
	BMessenger target;
	// While false, answers go to be_app_messenger.
	bool hasTarget = false;
	std::unique_ptr<BMessage> message;
	// The folder the dialog starts in and the base for relative names. It follows the user: an
	// accepted dialog, a save answer and GetPanelDirectory update it.
	std::string directory;
	uint32 flavors = B_FILE_NODE;
	bool multiple = true;
	// Kept as a pointer and not deleted here, so the filter must outlive its use by the panel.
	BRefFilter* filter = nullptr;
	bool modal = false;
	bool hideWhenDone = true;
	std::string saveText;
	std::string defaultLabel;
	std::string cancelLabel;
	PanelWindow* window = nullptr;
	// Becomes null by itself when Qt deletes the dialog, which is why its users test it first.
	QPointer<QFileDialog> dialog;
	bool showing = false;

	void MakeWindow();
	void Configure();
	void DialogFinished(int result);
	void CloseByUser();
};

namespace {

bool PanelWindow::QuitRequested()
{
	// Null once the destructor has called Forget.
	if (fPanel)
		fPanel->CloseByUser();
	return false;
}

} // namespace

void BFilePanelPrivate::MakeWindow()
{
	// Show and Window both call this, so a second call must keep the window that exists.
	if (window)
		return;
	const char* title = mode == B_SAVE_PANEL ? "Save" : "Open";
	window = new PanelWindow(BRect(80, 80, 680, 480), title, this);
	PanelView* view = new PanelView(window->Bounds());
	window->AddChild(view);

	QFileDialog* made = new QFileDialog();
	// Only Qt's own dialog is a widget that can sit inside the view; a native one would open as a
	// separate window.
	made->setOption(QFileDialog::DontUseNativeDialog, true);
	// Removes the dialog's window flags, so that it behaves as a plain child widget.
	made->setWindowFlags(Qt::Widget);
	made->setSizeGripEnabled(false);
	dialog = made;
	BFilePanelPrivate* self = this;
	// Qt sends finished for accept and reject alike; the result tells them apart.
	QObject::connect(made, &QDialog::finished, [self](int result) { self->DialogFinished(result); });
	view->Backing()->SetContent(made);
}

void BFilePanelPrivate::Configure()
{
	if (!dialog)
		return;
	if (mode == B_SAVE_PANEL) {
		dialog->setAcceptMode(QFileDialog::AcceptSave);
		dialog->setFileMode(QFileDialog::AnyFile);
	} else {
		dialog->setAcceptMode(QFileDialog::AcceptOpen);
		// Folder mode applies only when folders are the sole flavor asked for. A mix of folders
		// and files gets a file mode, where multiple decides between one and several.
		if (flavors == B_DIRECTORY_NODE)
			dialog->setFileMode(QFileDialog::Directory);
		else
			dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
	}
	if (!directory.empty())
		dialog->setDirectory(QString::fromStdString(directory));
	if (mode == B_SAVE_PANEL)
		dialog->selectFile(QString::fromStdString(saveText));
	if (!defaultLabel.empty())
		dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(defaultLabel));
	if (!cancelLabel.empty())
		dialog->setLabelText(QFileDialog::Reject, QString::fromStdString(cancelLabel));
}

void BFilePanelPrivate::DialogFinished(int result)
{
	file_panel_answer answer;
	if (result == QDialog::Accepted && dialog) {
		for (const QString& file : dialog->selectedFiles())
			answer.paths.push_back(file.toStdString());
		if (dialog->directory().exists())
			directory = dialog->directory().absolutePath().toStdString();
	}
	// Accepting without a path counts as a cancel, so Answer is not called and nothing is sent.
	answer.cancel = answer.paths.empty();
	if (answer.cancel) {
		CloseByUser();
		return;
	}
	// The message goes out before the panel hides, so WasHidden runs after it.
	owner->Answer(answer);
	if (hideWhenDone) {
		owner->Hide();
	} else if (dialog) {
		// The dialog hides itself when it finishes; keep it open.
		dialog->setVisible(true);
	}
}

void BFilePanelPrivate::CloseByUser()
{
	owner->Hide();
}

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
	uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message, BRefFilter* filter,
	bool modal, bool hideWhenDone)
	: fPrivate(new BFilePanelPrivate)
{
	fPrivate->owner = this;
	fPrivate->mode = mode;
	if (target) {
		fPrivate->target = *target;
		fPrivate->hasTarget = true;
	}
	// No flavor at all means files.
	fPrivate->flavors = nodeFlavors ? nodeFlavors : uint32(B_FILE_NODE);
	fPrivate->multiple = allowMultipleSelection;
	// The panel keeps its own copy, so the caller's message stays the caller's.
	if (message)
		fPrivate->message.reset(new BMessage(*message));
	fPrivate->filter = filter;
	fPrivate->modal = modal;
	fPrivate->hideWhenDone = hideWhenDone;
	if (directory)
		SetPanelDirectory(directory);
	else {
		BPath home;
		if (find_directory(B_USER_DIRECTORY, &home) == B_OK && home.Path())
			fPrivate->directory = home.Path();
	}
}

BFilePanel::~BFilePanel()
{
	if (fPrivate->window) {
		// Forget comes before Quit, and both before fPrivate is deleted, because the window holds
		// a pointer to it.
		fPrivate->window->Forget();
		if (fPrivate->window->Lock())
			fPrivate->window->Quit();
	}
	delete fPrivate;
}

void BFilePanel::Show()
{
	// When the hook returns true, its answer is used at once and no window is made. When it
	// returns false, the real panel opens. showing is true during the call, so IsShowing already
	// answers yes inside the hook.
	if (sTestHook) {
		file_panel_answer answer;
		fPrivate->showing = true;
		if (sTestHook(this, &answer)) {
			fPrivate->showing = false;
			Answer(answer);
			return;
		}
		fPrivate->showing = false;
	}
	fPrivate->MakeWindow();
	// Applied on each Show, so settings changed while the panel was hidden take effect.
	fPrivate->Configure();
	if (fPrivate->dialog)
		fPrivate->dialog->setVisible(true);
	if (fPrivate->window->Lock()) {
		// A window that is already visible is only brought to the front.
		if (fPrivate->window->IsHidden())
			fPrivate->window->Show();
		else
			fPrivate->window->Activate();
		fPrivate->window->Unlock();
	}
	fPrivate->showing = true;
}

void BFilePanel::Hide()
{
	// Noted before the flag is cleared, so WasHidden is called once per showing and not again for
	// a second Hide. During that call IsShowing is already false.
	bool wasShowing = fPrivate->showing;
	fPrivate->showing = false;
	if (fPrivate->window && fPrivate->window->Lock()) {
		if (!fPrivate->window->IsHidden())
			fPrivate->window->Hide();
		fPrivate->window->Unlock();
	}
	if (wasShowing)
		WasHidden();
}

bool BFilePanel::IsShowing() const
{
	return fPrivate->showing;
}

BWindow* BFilePanel::Window() const
{
	// Asking for the window makes it if needed, but does not show it.
	fPrivate->MakeWindow();
	return fPrivate->window;
}

void BFilePanel::SetTarget(BMessenger target)
{
	fPrivate->target = target;
	fPrivate->hasTarget = true;
}

void BFilePanel::SetMessage(BMessage* message)
{
	fPrivate->message.reset(message ? new BMessage(*message) : nullptr);
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
	fPrivate->filter = filter;
}

BRefFilter* BFilePanel::RefFilter() const
{
	return fPrivate->filter;
}

void BFilePanel::SetSaveText(const char* text)
{
	fPrivate->saveText = text ? text : "";
	// An open save dialog takes the new name at once; otherwise Configure sets it at the next
	// Show.
	if (fPrivate->dialog && fPrivate->mode == B_SAVE_PANEL)
		fPrivate->dialog->selectFile(QString::fromStdString(fPrivate->saveText));
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	if (button == B_DEFAULT_BUTTON)
		fPrivate->defaultLabel = label ? label : "";
	else
		fPrivate->cancelLabel = label ? label : "";
	if (fPrivate->dialog)
		fPrivate->Configure();
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	fPrivate->hideWhenDone = hideWhenDone;
}

bool BFilePanel::HidesWhenDone() const
{
	return fPrivate->hideWhenDone;
}

void BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
	std::string path = RefPath(directory);
	// A ref that gives no path leaves the current folder as it is.
	if (!path.empty())
		SetPanelDirectory(path.c_str());
}

void BFilePanel::SetPanelDirectory(const char* directory)
{
	if (!directory || !directory[0])
		return;
	BPath path(directory);
	if (path.InitCheck() != B_OK)
		return;
	fPrivate->directory = path.Path();
	if (fPrivate->dialog)
		fPrivate->dialog->setDirectory(QString::fromStdString(fPrivate->directory));
}

void BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
	if (!directory)
		return;
	// The user may have moved to another folder in the open dialog, so its folder is stored first
	// and then returned.
	if (fPrivate->dialog && fPrivate->showing)
		fPrivate->directory = fPrivate->dialog->directory().absolutePath().toStdString();
	get_ref_for_path(fPrivate->directory.c_str(), directory);
}

file_panel_mode BFilePanel::PanelMode() const
{
	return fPrivate->mode;
}

const char* BFilePanel::SaveText() const
{
	return fPrivate->saveText.c_str();
}

const BMessage* BFilePanel::Message() const
{
	return fPrivate->message.get();
}

void BFilePanel::WasHidden() {}

void BFilePanel::SelectionChanged() {}

void BFilePanel::SetTestHook(file_panel_test_hook hook)
{
	sTestHook = std::move(hook);
}

status_t BFilePanel::Answer(const file_panel_answer& answer)
{
	// Nothing is sent for a cancel, but WasHidden is still called, since an answer from the hook
	// has no Hide after it.
	if (answer.cancel || answer.paths.empty()) {
		WasHidden();
		return B_CANCELED;
	}
	BMessage message(fPrivate->mode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED);
	// The given message replaces the default one, its code included. Working on a copy keeps the
	// fields added below from piling up in the stored message from one answer to the next.
	if (fPrivate->message)
		message = *fPrivate->message;

	if (fPrivate->mode == B_SAVE_PANEL) {
		std::string chosen = answer.paths.front();
		if (chosen.empty())
			return B_BAD_VALUE;
		// A relative answer belongs to the panel's folder: with /tmp/docs and "a.txt" the path is
		// /tmp/docs/a.txt, so "directory" refers to /tmp/docs and "name" is a.txt.
		if (chosen[0] != '/')
			chosen = fPrivate->directory + "/" + chosen;
		BPath path(chosen.c_str());
		BPath parent;
		if (path.InitCheck() != B_OK || !path.Leaf() || !path.Leaf()[0]
			|| path.GetParent(&parent) != B_OK)
			return B_BAD_VALUE;
		entry_ref directory;
		// Only the parent folder needs a ref; the file to be saved is passed by name, as it may
		// not exist yet.
		status_t status = get_ref_for_path(parent.Path(), &directory);
		if (status != B_OK)
			return status;
		message.AddRef("directory", &directory);
		message.AddString("name", path.Leaf());
		// Remembered for the next showing and as the base of later relative names.
		fPrivate->directory = parent.Path();
		fPrivate->saveText = path.Leaf();
	} else {
		int32 added = 0;
		for (const std::string& item : answer.paths) {
			std::string full = item;
			if (!full.empty() && full[0] != '/')
				full = fPrivate->directory + "/" + full;
			entry_ref ref;
			// A path without a ref is left out, and the others still count.
			if (get_ref_for_path(full.c_str(), &ref) != B_OK)
				continue;
			if (fPrivate->filter) {
				BNode node(&ref);
				struct stat st;
				char type[B_MIME_TYPE_LENGTH] = "";
				// If the node cannot be opened or read, the filter gets a null stat and an empty
				// type, but is still asked.
				bool statted = node.InitCheck() == B_OK && node.GetStat(&st) == B_OK;
				if (statted) {
					BNodeInfo info(&node);
					info.GetType(type);
				}
				if (!fPrivate->filter->Filter(&ref, &node, statted ? &st : nullptr, type))
					continue;
			}
			message.AddRef("refs", &ref);
			added++;
			// Tested after the filter, so a single selection takes the first path that is
			// accepted, not simply the first in the list.
			if (!fPrivate->multiple)
				break;
		}
		// If no path is left, the target gets no message.
		if (added == 0)
			return B_ENTRY_NOT_FOUND;
	}

	BMessenger target = fPrivate->hasTarget ? fPrivate->target : be_app_messenger;
	status_t status = target.SendMessage(&message);
	if (status != B_OK)
		diagnostic("file panel: could not send its message: %s\n", status_text(status));
	return status;
}

// Makes a choice in the open dialog as a user would, so the normal route through DialogFinished is
// used. The panel must be showing; before that the result is B_NO_INIT.
status_t BFilePanel::ChooseInDialog(const char* path)
{
	if (!path || !path[0])
		return B_BAD_VALUE;
	if (!fPrivate->dialog || !fPrivate->showing)
		return B_NO_INIT;
	std::string full = path[0] == '/' ? std::string(path) : fPrivate->directory + "/" + path;
	BPath chosen(full.c_str());
	BPath parent;
	if (chosen.InitCheck() != B_OK || chosen.GetParent(&parent) != B_OK)
		return B_BAD_VALUE;
	fPrivate->dialog->setDirectory(QString::fromUtf8(parent.Path()));
	fPrivate->dialog->selectFile(QString::fromUtf8(chosen.Leaf()));
	// Called by name because accept is protected in QFileDialog. The direct connection runs it
	// before this line returns. B_OK then means that the choice was handed to the dialog, not that
	// a message was delivered.
	QMetaObject::invokeMethod(fPrivate->dialog.data(), "accept", Qt::DirectConnection);
	return B_OK;
}
