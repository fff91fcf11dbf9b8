/*
 * Turns a folder constant into a path from environment variables, the password database or the
 * location of the running program. folder_of gives an empty string when no folder can be worked
 * out, which both forms of find_directory report as B_ENTRY_NOT_FOUND; the buffer form is built on
 * the BPath form.
 */
#include "FindDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BPath.h"
#include "BVolume.h"
#include "PathUtils.h"

namespace {

// HOME counts only as an absolute path; otherwise the user's password entry is tried, and failing
// that the result is empty.
std::string home_folder()
{
	const char* home = getenv("HOME");
	if (home && home[0] == '/')
		return storage_paths::Normalize(home);
	struct passwd* entry = getpwuid(getuid());
	if (entry && entry->pw_dir && entry->pw_dir[0] == '/')
		return storage_paths::Normalize(entry->pw_dir);
	return std::string();
}

// An XDG base folder: the variable when it holds an absolute path (as the
// XDG rules demand), otherwise the default under the home folder.
std::string xdg_folder(const char* variable, const char* fallback)
{
	const char* value = getenv(variable);
	if (value && value[0] == '/')
		return storage_paths::Normalize(value);
	// A relative value ends up here too: XDG_CACHE_HOME=cache with the home /home/u gives
	// /home/u/.cache.
	std::string home = home_folder();
	if (home.empty())
		return std::string();
	return storage_paths::Normalize(home + "/" + fallback);
}

std::string executable_folder()
{
	char buffer[B_PATH_NAME_LENGTH * 4];
	ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (n <= 0)
		return std::string();
	// readlink does not terminate the string, which is why one byte was kept back.
	buffer[n] = '\0';
	return storage_paths::Parent(storage_paths::Normalize(buffer));
}

std::string folder_of(directory_which which)
{
	switch (which) {
		case B_USER_DIRECTORY:
			return home_folder();
		case B_USER_CONFIG_DIRECTORY:
		case B_USER_SETTINGS_DIRECTORY:
			return xdg_folder("XDG_CONFIG_HOME", ".config");
		case B_USER_BOOT_DIRECTORY: {
			std::string config = xdg_folder("XDG_CONFIG_HOME", ".config");
			// An empty base stays empty; adding the suffix would name /boot at the root of the
			// file system.
			return config.empty() ? config : config + "/boot";
		}
		case B_USER_DATA_DIRECTORY: {
			std::string data = xdg_folder("XDG_DATA_HOME", ".local/share");
			return data.empty() ? data : data + "/agendo";
		}
		case B_USER_CACHE_DIRECTORY: {
			std::string cache = xdg_folder("XDG_CACHE_HOME", ".cache");
			return cache.empty() ? cache : cache + "/agendo";
		}
		case B_SYSTEM_TEMP_DIRECTORY: {
			const char* temp = getenv("TMPDIR");
			return storage_paths::Normalize(temp && temp[0] == '/' ? temp : "/tmp");
		}
		case B_TRASH_DIRECTORY: {
			std::string data = xdg_folder("XDG_DATA_HOME", ".local/share");
			return data.empty() ? data : data + "/Trash/files";
		}
		case B_APPS_DIRECTORY:
			return executable_folder();
	}
	return std::string();
}

} // namespace

status_t create_directory(const char* path, mode_t mode)
{
	if (!path || !*path)
		return B_BAD_VALUE;
	std::string full = storage_paths::Normalize(path);
	if (full.empty())
		return B_BAD_VALUE;
	struct stat st;
	// An existing folder is accepted as it is; its mode is not changed.
	if (stat(full.c_str(), &st) == 0)
		return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
	size_t position = 1;
	// Makes each parent before its child: /a/b tries /a, then /a/b. EEXIST is passed over because
	// a parent may exist already or be made by another process meanwhile; a file in the way is
	// caught by a later mkdir or by the stat after the loop.
	while (position <= full.size()) {
		size_t end = full.find('/', position);
		if (end == std::string::npos)
			end = full.size();
		std::string part = full.substr(0, end);
		if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		position = end + 1;
	}
	if (stat(full.c_str(), &st) != 0)
		return status_from_errno(errno);
	return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

status_t find_directory(directory_which which, BPath* path, bool create, BVolume* volume)
{
	if (!path)
		return B_BAD_VALUE;
	std::string folder = folder_of(which);
	if (folder.empty()) {
		path->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	if (create) {
		status_t status = create_directory(folder.c_str(), 0755);
		if (status != B_OK)
			return status;
	}
	if (volume) {
		struct stat st;
		std::string probe = folder;
		// Without create the folder may be missing, so the nearest existing parent supplies the
		// device.
		while (stat(probe.c_str(), &st) != 0 && probe != "/")
			probe = storage_paths::Parent(probe);
		volume->SetTo(st.st_dev);
	}
	return path->SetTo(folder.c_str());
}

status_t find_directory(directory_which which, dev_t, bool create, char* buffer, int32 length)
{
	if (!buffer || length <= 0)
		return B_BAD_VALUE;
	BPath path;
	status_t status = find_directory(which, &path, create);
	if (status != B_OK)
		return status;
	size_t size = strlen(path.Path());
	// The terminator needs room too: a length of 10 holds at most 9 characters.
	if (size >= size_t(length))
		return B_BUFFER_OVERFLOW;
	memcpy(buffer, path.Path(), size + 1);
	return B_OK;
}
