/*
 * Reads the whole boot script into memory, edits the watcher's block there and swaps the result in
 * through a temporary file and a rename. The block holds the start command between two marker
 * lines, and a # before the command is the only record of whether it is switched off. Marker and
 * command are found by exact text, so the code that builds them also decides what is recognised
 * later.
 */
#include "FixInUserBootscript.h"

#include <cstring>
#include <string>

#include "AlarmScan.h"
#include "BEntry.h"
#include "BFile.h"
#include "BPath.h"
#include "Diagnostics.h"
#include "FindDirectory.h"

#ifndef AGENDO_WATCHER_BUILD_DIR
#define AGENDO_WATCHER_BUILD_DIR "/usr/local/bin"
#endif

namespace {

// The two trailing blanks belong to the text searched for; any change here makes init add a second
// block to scripts that hold the old one.
const char kMarker[] = "# start Vigilbar (m4) 0.938  ";
const char kNewScript[] = "#!/bin/sh\n\n";
const char kScriptName[] = "UserBootscript";

enum class ReadResult { kRead, kMissing, kUnreadable };

ReadResult ReadScript(const char* path, std::string* text)
{
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK) {
		// Only an entry that resolves but does not exist counts as missing. Every other failure is
		// unreadable, which keeps the caller from trying to create a script.
		BEntry entry(path);
		return entry.InitCheck() == B_OK && !entry.Exists()
			? ReadResult::kMissing : ReadResult::kUnreadable;
	}
	off_t size = 0;
	if (file.GetSize(&size) != B_OK || size < 0)
		return ReadResult::kUnreadable;
	text->clear();
	text->reserve(size_t(size));
	char buffer[4096];
	for (;;) {
		ssize_t got = file.Read(buffer, sizeof(buffer));
		if (got < 0)
			return ReadResult::kUnreadable;
		if (got == 0)
			break;
		text->append(buffer, size_t(got));
	}
	return ReadResult::kRead;
}

// Makes the script only where none exists; an existing one is never touched.
void CreateScript(const char* path)
{
	BFile file(path, B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	if (file.InitCheck() != B_OK) {
		diagnostic("UserBootscript: cannot create %s\n", path);
		return;
	}
	file.Write(kNewScript, strlen(kNewScript));
}

bool WriteAll(BFile& file, const std::string& text)
{
	size_t done = 0;
	while (done < text.size()) {
		ssize_t wrote = file.Write(text.data() + done, text.size() - done);
		// A write of zero bytes counts as a failure, since the loop might otherwise never end.
		if (wrote <= 0)
			return false;
		done += size_t(wrote);
	}
	return true;
}

// Replaces the script's contents: the text goes into a new file beside it,
// which takes the script's mode and then its name, so the script is always
// either the old or the new text. A linked script is replaced where it lies.
bool ReplaceScript(const char* path, const std::string& text)
{
	BEntry target(path, true);
	BPath targetPath;
	if (target.InitCheck() != B_OK || target.GetPath(&targetPath) != B_OK)
		return false;
	// The new file must lie in the script's own folder, as a rename cannot cross volumes.
	BPath folder;
	if (targetPath.GetParent(&folder) != B_OK)
		return false;
	mode_t mode = 0644;
	{
		BNode old(targetPath.Path());
		if (old.InitCheck() != B_OK || old.GetPermissions(&mode) != B_OK)
			return false;
	}

	BFile temp;
	BString tempPath;
	// For UserBootscript this tries .UserBootscript.new0 to .UserBootscript.new99; files left
	// there earlier are passed over, not overwritten.
	for (int attempt = 0; attempt < 100; attempt++) {
		tempPath.SetToFormat("%s/.%s.new%d", folder.Path(), targetPath.Leaf(), attempt);
		if (temp.SetTo(tempPath.String(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS)
			== B_OK)
			break;
	}
	if (temp.InitCheck() != B_OK) {
		diagnostic("UserBootscript: no temporary file beside %s\n", targetPath.Path());
		return false;
	}
	// Sync comes before the rename, so the text is on disk before the script's name points to it.
	bool written = WriteAll(temp, text) && temp.Sync() == B_OK
		&& temp.SetPermissions(mode) == B_OK;
	temp.Unset();
	BEntry tempEntry(tempPath.String());
	if (!written || tempEntry.Rename(targetPath.Leaf(), true) != B_OK) {
		diagnostic("UserBootscript: could not write %s\n", targetPath.Path());
		tempEntry.Remove();
		return false;
	}
	return true;
}

bool SafeForShell(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
		|| strchr("/._-+,:@%", c) != nullptr;
}

} // namespace

BString ShellQuoted(const char* text)
{
	if (text == nullptr)
		return BString("''");
	bool plain = *text != '\0';
	for (const char* p = text; *p != '\0' && plain; p++)
		plain = SafeForShell(*p);
	if (plain)
		return BString(text);
	std::string quoted = "'";
	for (const char* p = text; *p != '\0'; p++) {
		// A single quote cannot stand inside single quotes, so it closes them, adds an escaped
		// quote and opens them again: it's becomes 'it'\''s'.
		if (*p == '\'')
			quoted += "'\\''";
		else
			quoted += *p;
	}
	quoted += "'";
	return BString(quoted.c_str());
}

BString WatcherInstallFolder()
{
	// Installed, the programs lie side by side wherever the prefix put them
	// (a package, cmake --install --prefix): the watcher is the one beside.
	BPath running;
	if (find_directory(B_APPS_DIRECTORY, &running) == B_OK && running.Path() != nullptr) {
		BPath watcher(running.Path(), "Vigilbar");
		if (watcher.InitCheck() == B_OK && BEntry(watcher.Path()).Exists())
			return BString(running.Path());
	}
	return BString(AGENDO_WATCHER_BUILD_DIR);
}

BString BootscriptCommandLine()
{
	BString folder = WatcherInstallFolder();
	for (const char* p = folder.String(); *p != '\0'; p++) {
		// A line break in the folder would split the command in two. The unsigned cast keeps UTF-8
		// bytes above 0x7f from comparing as negative and being refused.
		if ((unsigned char)*p < 0x20 || *p == 0x7f)
			return BString();
	}
	// Quoting the folder alone is enough: '/opt/my apps'/Vigilbar is still one word to the shell.
	BString line = ShellQuoted(folder.String());
	line << "/Vigilbar &";
	return line;
}

const char* BootscriptMarkerLine()
{
	return kMarker;
}

BString UserBootscriptPath()
{
	BPath boot;
	if (find_directory(B_USER_BOOT_DIRECTORY, &boot, true) != B_OK || boot.Path() == nullptr)
		return BString();
	BString path(boot.Path());
	path << "/" << kScriptName;
	return path;
}

bool FixInUserBootscript(bool init, bool enable, bool query)
{
	BString path = UserBootscriptPath();
	if (path.IsEmpty())
		return false;

	std::string text;
	switch (ReadScript(path.String(), &text)) {
		case ReadResult::kMissing:
			CreateScript(path.String());
			return false;
		case ReadResult::kUnreadable:
			diagnostic("UserBootscript: %s cannot be read; left alone\n", path.String());
			return false;
		case ReadResult::kRead:
			break;
	}

	BString command = BootscriptCommandLine();
	if (command.IsEmpty()) {
		diagnostic("UserBootscript: the watcher's folder cannot be named in a script\n");
		return false;
	}
	// The leading line break ties each search to the start of a line: "\n#/usr/local/bin/Vigilbar
	// &" does not contain the active form, because the # stands between the break and the path.
	const std::string marker = std::string("\n") + kMarker;
	const std::string active = std::string("\n") + command.String();
	const std::string inactive = std::string("\n#") + command.String();

	if (init) {
		if (text.find(marker) != std::string::npos)
			return true;
		text += marker + inactive + marker;
		if (!ReplaceScript(path.String(), text))
			return false;
		std::string message = "\tadded" + marker + inactive + "\n\tto UserBootscript..";
		AnyAlert(message.c_str(), "OK");
		return true;
	}

	size_t at = text.find(inactive);
	bool isInactive = at != std::string::npos && at > 1;
	if (query)
		return isInactive;

	const std::string& from = enable ? inactive : active;
	const std::string& to = enable ? active : inactive;
	// When the line already has the wanted form, from is not found and the file is not rewritten.
	size_t found = text.find(from);
	if (found != std::string::npos) {
		text.replace(found, from.size(), to);
		ReplaceScript(path.String(), text);
	}
	return !enable;
}
