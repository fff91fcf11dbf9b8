/*
 * Puts a desktop entry into the user's autostart folder so that the user's boot script is run at
 * login. Installing builds the whole text of the entry first, compares it with the file already
 * there, and writes only when the two differ and the user has not turned the entry off. A script
 * path that cannot stand in the entry yields an empty text, which ends the installation before any
 * file is touched.
 */
#include "BootScriptAutostart.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "BPath.h"
#include "Diagnostics.h"
#include "FindDirectory.h"

const char* const kBootScriptAutostartName = "agendo-userbootscript.desktop";

namespace {

// The entry is read line by line, so a newline inside a path would start a new key; refusing bytes
// below 0x20 rules that out.
bool valid_utf8_without_controls(const std::string& text)
{
	size_t i = 0;
	while (i < text.size()) {
		unsigned char c = static_cast<unsigned char>(text[i]);
		if (c < 0x20 || c == 0x7f)
			return false;
		int follow = 0;
		if (c < 0x80)
			follow = 0;
		else if ((c & 0xe0) == 0xc0 && c >= 0xc2)
			follow = 1;
		else if ((c & 0xf0) == 0xe0)
			follow = 2;
		else if ((c & 0xf8) == 0xf0 && c <= 0xf4)
			follow = 3;
		else
			return false;
		// The sequence is cut off by the end of the text. A lone 0xc3 as the whole text gives 0 +
		// 1 >= 1 and is refused, so the loop below stays inside the string.
		if (i + follow >= text.size() && follow > 0)
			return false;
		for (int k = 1; k <= follow; k++) {
			unsigned char f = static_cast<unsigned char>(text[i + k]);
			if ((f & 0xc0) != 0x80)
				return false;
		}
		i += follow + 1;
	}
	return true;
}

bool read_file(const std::string& path, std::string* content)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::ostringstream buffer;
	buffer << in.rdbuf();
	*content = buffer.str();
	return true;
}

// A line has to match byte for byte; the entry built below says X-GNOME-Autostart-enabled=true and
// so does not count as switched off.
bool switched_off(const std::string& content)
{
	std::istringstream lines(content);
	std::string line;
	while (std::getline(lines, line)) {
		if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
			return true;
	}
	return false;
}

status_t write_atomically(const std::string& path, const std::string& content)
{
	// The temporary file lies beside the target because rename replaces a file in one step only
	// within one file system. The pid keeps two processes from writing to the same temporary file.
	std::string temp = path + ".tmp-" + std::to_string(getpid());
	int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return status_from_errno(errno);
	size_t done = 0;
	while (done < content.size()) {
		ssize_t n = write(fd, content.data() + done, content.size() - done);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			status_t error = status_from_errno(errno);
			close(fd);
			unlink(temp.c_str());
			return error;
		}
		done += size_t(n);
	}
	if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
		status_t error = status_from_errno(errno);
		unlink(temp.c_str());
		return error;
	}
	return B_OK;
}

} // namespace

// A reader undoes the file's string escapes first and the Exec quoting second, so a quoting
// backslash is written twice. A $ is stored as \\$, becomes \$ after the first step and $ after
// the second; one backslash is stored as four.
std::string desktop_exec_argument(const std::string& argument)
{
	std::string quoted = "\"";
	for (char c : argument) {
		switch (c) {
			case '"':
			case '`':
			case '$':
				quoted += "\\\\";
				quoted += c;
				break;
			case '\\':
				quoted += "\\\\\\\\";
				break;
			case '%':
				quoted += "%%";
				break;
			default:
				quoted += c;
		}
	}
	quoted += '"';
	return quoted;
}

std::string boot_script_autostart_entry(const std::string& scriptPath)
{
	if (scriptPath.empty() || !valid_utf8_without_controls(scriptPath))
		return std::string();
	// The script's path reaches sh as $0 of a fixed command, so no byte of
	// it is ever read as shell text.
	std::string command = desktop_exec_argument("test -f \"$0\" && exec sh \"$0\"");
	std::string entry;
	entry += "[Desktop Entry]\n";
	entry += "Type=Application\n";
	entry += "Name=User boot script\n";
	entry += "Comment=Runs UserBootscript of the user boot folder at login\n";
	entry += "Exec=sh -c " + command + " " + desktop_exec_argument(scriptPath) + "\n";
	entry += "Terminal=false\n";
	entry += "NoDisplay=true\n";
	entry += "X-GNOME-Autostart-enabled=true\n";
	return entry;
}

std::string boot_script_autostart_path()
{
	BPath settings;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings) != B_OK || settings.Path() == nullptr)
		return std::string();
	return std::string(settings.Path()) + "/autostart/" + kBootScriptAutostartName;
}

status_t install_boot_script_autostart()
{
	BPath boot;
	status_t status = find_directory(B_USER_BOOT_DIRECTORY, &boot);
	if (status != B_OK)
		return status;
	if (boot.Path() == nullptr)
		return B_ERROR;
	std::string entry = boot_script_autostart_entry(std::string(boot.Path()) + "/UserBootscript");
	if (entry.empty()) {
		diagnostic("boot script entry: the boot folder's path cannot be written in an entry");
		return B_BAD_VALUE;
	}
	std::string path = boot_script_autostart_path();
	if (path.empty())
		return B_ENTRY_NOT_FOUND;

	std::string existing;
	// A switched-off entry stays as it is even when its script path is outdated. A missing or
	// unreadable file falls through and is written.
	if (read_file(path, &existing) && (existing == entry || switched_off(existing)))
		return B_OK;

	std::string folder = path.substr(0, path.rfind('/'));
	status = create_directory(folder.c_str(), 0755);
	if (status != B_OK)
		return status;
	status = write_atomically(path, entry);
	if (status != B_OK)
		diagnostic("boot script entry: cannot write %s: %s", path.c_str(), status_text(status));
	return status;
}
