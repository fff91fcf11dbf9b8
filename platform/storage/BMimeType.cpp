/*
 * Keeps MIME types as a folder tree in which attributes of each type's file, or of a supertype's
 * folder, hold the data. The typed getters and setters convert their values and pass them to
 * ReadRaw and WriteRaw, text often by way of ReadText and WriteText. Both raw methods get their
 * path from CheckedPath, which refuses links and entries of other users before the node is opened.
 * WriteRaw installs a missing type first, and Install in turn stores the type's name through
 * WriteText, so the entry must exist before that call. GuessMimeType and GetInstalledTypes instead
 * walk the whole tree with database_files.
 */
#include "BMimeType.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BFile.h"
#include "Diagnostics.h"
#include "BMessage.h"
#include "BNode.h"
#include "BPath.h"
#include "DesktopDefaults.h"
#include "FindDirectory.h"
#include "IconBits.h"
#include "IndexUpdates.h"
#include "PathUtils.h"

namespace {

// Attributes of a type's file in the database.
constexpr char kTypeAttr[] = "mime:type";
constexpr char kShortDescAttr[] = "mime:short_desc";
constexpr char kLongDescAttr[] = "mime:long_desc";
constexpr char kLargeIconAttr[] = "mime:icon:large";
constexpr char kMiniIconAttr[] = "mime:icon:mini";
constexpr char kPreferredAppAttr[] = "mime:preferred_app";
constexpr char kAppHintAttr[] = "mime:app_hint";
constexpr char kExtensionsAttr[] = "mime:extensions";
constexpr char kAttrInfoAttr[] = "mime:attr_info";

// Stored with the icon bytes. GetIcon does not ask ReadRaw for the type, so only the length of the
// bytes is checked on reading.
constexpr type_code kIconType = 'ICON';

// Characters of a type's super and subtype names: printable ASCII without
// blanks and without the separators of MIME headers.
bool valid_char(unsigned char c)
{
	if (c <= 0x20 || c >= 0x7f)
		return false;
	// The slash is in this list, so a valid part can never span two path components when FilePath
	// builds a path from it.
	return strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

bool valid_part(const std::string& part)
{
	// "." and ".." would pass the character test but name other folders once they became part of a
	// path.
	if (part.empty() || part == "." || part == "..")
		return false;
	return std::all_of(part.begin(), part.end(), [](char c) { return valid_char(uint8(c)); });
}

// Changes ASCII letters only, whatever the locale. File names in the database and comparisons both
// rely on it, so "Text/Plain" and "text/plain" share one entry.
std::string lower(std::string text)
{
	for (char& c : text) {
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
	return text;
}

std::string extension_of(const char* filename)
{
	std::string leaf = storage_paths::Leaf(std::string(filename));
	if (leaf.empty())
		leaf = filename;
	// Only the part after the last dot counts: "Photo.TAR.GZ" has it at index 9 and gives "gz". A
	// leading dot, as in ".profile", or a trailing one, as in "notes.", gives no extension.
	size_t dot = leaf.rfind('.');
	if (dot == std::string::npos || dot == 0 || dot + 1 == leaf.size())
		return std::string();
	return lower(leaf.substr(dot + 1));
}

std::vector<std::string> split_lines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		// Empty lines are dropped, so "a\n\nb\n" gives "a" and "b". A last line without a newline
		// is kept, as end is then the size of the text.
		if (end > start)
			lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

// Entries of the database must be the user's own real folders and files:
// an entry that is a link, of another kind or of another user is refused,
// and nothing is read, created or written through it. A database folder of
// ours that others may write to is narrowed first.
bool entry_refused(const std::string& path, bool folder)
{
	struct stat st;
	// lstat looks at a link itself instead of its target. An entry that cannot be examined, such
	// as one not made yet, is not refused, which lets Install go on to create it.
	if (lstat(path.c_str(), &st) != 0)
		return false;
	if (S_ISLNK(st.st_mode) || (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
		|| st.st_uid != geteuid()) {
		diagnostic("mime: refusing %s: not a %s of this user\n", path.c_str(),
			folder ? "folder" : "file");
		return true;
	}
	// Takes the write permission of group and others away: 0777 becomes 0755 and 0770 becomes
	// 0750. A folder that cannot be narrowed is refused. Since every path check comes through
	// here, even a query such as IsInstalled can change the mode.
	if (folder && (st.st_mode & 022) != 0 && chmod(path.c_str(), st.st_mode & 0755) != 0)
		return true;
	return false;
}

// B_NOT_ALLOWED when the database folder, the supertype folder or the type
// file of path (a path inside root) is refused.
status_t check_entry(const std::string& root, const std::string& path, bool supertypeOnly)
{
	if (root.empty() || path.size() <= root.size())
		return B_ENTRY_NOT_FOUND;
	if (entry_refused(root, true))
		return B_NOT_ALLOWED;
	// Skips the root and the slash after it. With root "/s/agendo-mime" (14 characters) and path
	// "/s/agendo-mime/text/plain", the search starts at 15 and finds the slash at 19, so super is
	// "/s/agendo-mime/text". A path for a supertype alone has no further slash and is itself the
	// folder to check.
	size_t slash = path.find('/', root.size() + 1);
	std::string super = slash == std::string::npos ? path : path.substr(0, slash);
	if (entry_refused(super, true))
		return B_NOT_ALLOWED;
	// For a supertype alone, path is the folder checked just above, and testing it as a file would
	// refuse it.
	if (!supertypeOnly && entry_refused(path, false))
		return B_NOT_ALLOWED;
	return B_OK;
}

// Every type file (and supertype folder) of the database, sorted.
std::vector<std::string> database_files()
{
	std::vector<std::string> files;
	std::string root = BMimeType::DatabasePath();
	if (root.empty() || entry_refused(root, true))
		return files;
	DIR* top = opendir(root.c_str());
	if (!top)
		return files;
	while (struct dirent* super = readdir(top)) {
		if (super->d_name[0] == '.')
			continue;
		std::string superPath = root + "/" + super->d_name;
		struct stat st;
		if (lstat(superPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
			continue;
		// The folder is listed before it is opened, so a supertype counts even when its content
		// cannot be read.
		files.push_back(superPath);
		DIR* inner = opendir(superPath.c_str());
		if (!inner)
			continue;
		while (struct dirent* sub = readdir(inner)) {
			if (sub->d_name[0] == '.')
				continue;
			std::string subPath = superPath + "/" + sub->d_name;
			if (lstat(subPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
				files.push_back(subPath);
		}
		closedir(inner);
	}
	closedir(top);
	// readdir gives no fixed order. Sorting makes GuessMimeType choose the same type each time
	// when several claim an extension.
	std::sort(files.begin(), files.end());
	return files;
}

// The attribute keeps the spelling the type was installed with, while the file name is lower case.
// An empty result stands for an entry without a readable type name.
std::string stored_type(const std::string& file)
{
	BNode node(file.c_str());
	BString type;
	if (node.InitCheck() != B_OK || node.ReadAttrString(kTypeAttr, &type) != B_OK)
		return std::string();
	return type.String();
}

} // namespace

BMimeType::BMimeType() : fStatus(B_NO_INIT) {}

BMimeType::BMimeType(const char* type) : BMimeType()
{
	SetTo(type);
}

BMimeType::~BMimeType() {}

bool BMimeType::IsValid(const char* type)
{
	if (!type)
		return false;
	std::string text = type;
	// Leaves room for the terminating null in a buffer of B_MIME_TYPE_LENGTH bytes.
	if (text.size() >= B_MIME_TYPE_LENGTH)
		return false;
	// A name without a slash is a valid supertype: "text" and "text/plain" pass, while "text/" has
	// an empty part and "a/b/c" has a slash too many.
	size_t slash = text.find('/');
	if (slash == std::string::npos)
		return valid_part(text);
	if (text.find('/', slash + 1) != std::string::npos)
		return false;
	return valid_part(text.substr(0, slash)) && valid_part(text.substr(slash + 1));
}

status_t BMimeType::SetTo(const char* type)
{
	Unset();
	if (!IsValid(type))
		return fStatus = B_BAD_VALUE;
	fType = type;
	return fStatus = B_OK;
}

void BMimeType::Unset()
{
	fType.clear();
	fStatus = B_NO_INIT;
}

bool BMimeType::IsSupertypeOnly() const
{
	return fStatus == B_OK && fType.find('/') == std::string::npos;
}

status_t BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (!supertype)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (IsSupertypeOnly())
		return B_BAD_VALUE;
	return supertype->SetTo(fType.substr(0, fType.find('/')).c_str());
}

std::string BMimeType::DatabasePath()
{
	BPath settings;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings) != B_OK)
		return std::string();
	return std::string(settings.Path()) + "/agendo-mime";
}

std::string BMimeType::FilePath() const
{
	std::string root = DatabasePath();
	if (fStatus != B_OK || root.empty())
		return std::string();
	return root + "/" + lower(fType);
}

// An object that is not initialized and a settings folder that cannot be found both give an empty
// path, reported as B_ENTRY_NOT_FOUND. B_OK does not mean that the entry exists, only that nothing
// in place was refused.
status_t BMimeType::CheckedPath(std::string* path) const
{
	*path = FilePath();
	if (path->empty())
		return B_ENTRY_NOT_FOUND;
	return check_entry(DatabasePath(), *path, IsSupertypeOnly());
}

bool BMimeType::IsInstalled() const
{
	std::string path;
	struct stat st;
	return CheckedPath(&path) == B_OK && lstat(path.c_str(), &st) == 0;
}

status_t BMimeType::Install()
{
	if (fStatus != B_OK)
		return fStatus;
	std::string path;
	status_t checked = CheckedPath(&path);
	if (checked != B_OK)
		return checked;
	if (IsInstalled())
		return B_FILE_EXISTS;
	status_t status;
	if (IsSupertypeOnly()) {
		status = create_directory(path.c_str(), 0755);
		if (status != B_OK)
			return status;
		BNode node(path.c_str());
		status = node.InitCheck();
		// The folder exists by now, so WriteRaw finds the type installed and does not call Install
		// again.
		if (status == B_OK)
			status = WriteText(kTypeAttr, fType.c_str());
		return status;
	}
	status = create_directory(storage_paths::Parent(path).c_str(), 0755);
	if (status != B_OK)
		return status;
	// The supertype folder made here is checked again: it may be an entry
	// that create_directory found in place.
	status = CheckedPath(&path);
	if (status != B_OK)
		return status;
	BMimeType supertype;
	// A supertype folder that has no type name yet gets one, so that GetInstalledTypes can list
	// it. The result of the write is ignored: the subtype can be installed without it.
	if (GetSupertype(&supertype) == B_OK && stored_type(supertype.FilePath()).empty()) {
		BNode node(supertype.FilePath().c_str());
		BString text(supertype.Type());
		node.WriteAttrString(kTypeAttr, &text);
	}
	// The file must be there before WriteText, or WriteRaw would find the type missing and call
	// Install again without end.
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
	status = file.InitCheck();
	if (status != B_OK)
		return status;
	return WriteText(kTypeAttr, fType.c_str());
}

status_t BMimeType::Delete()
{
	if (fStatus != B_OK)
		return fStatus;
	std::string path;
	status_t checked = CheckedPath(&path);
	if (checked != B_OK)
		return checked;
	if (!IsInstalled())
		return B_ENTRY_NOT_FOUND;
	// rmdir removes only an empty folder, so deleting a supertype fails with the system's error
	// while it still holds types.
	int result = IsSupertypeOnly() ? rmdir(path.c_str()) : unlink(path.c_str());
	if (result != 0)
		return status_from_errno(errno);
	index_note_removed(path.c_str());
	return B_OK;
}

status_t BMimeType::ReadRaw(const char* attr, std::string* bytes, type_code* type) const
{
	if (fStatus != B_OK)
		return fStatus;
	std::string path;
	status_t checked = CheckedPath(&path);
	if (checked != B_OK)
		return checked;
	if (!IsInstalled())
		return B_ENTRY_NOT_FOUND;
	BNode node(path.c_str());
	if (node.InitCheck() != B_OK)
		return node.InitCheck();
	// The stored size and type are asked first because ReadAttr needs both. The buffer is then cut
	// to the bytes actually read.
	attr_info info;
	status_t status = node.GetAttrInfo(attr, &info);
	if (status != B_OK)
		return status;
	bytes->resize(size_t(info.size));
	ssize_t n = node.ReadAttr(attr, info.type, 0, bytes->data(), bytes->size());
	if (n < 0)
		return status_t(n);
	bytes->resize(size_t(n));
	if (type)
		*type = info.type;
	return B_OK;
}

status_t BMimeType::WriteRaw(const char* attr, type_code type, const void* data, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string path;
	status_t checked = CheckedPath(&path);
	if (checked != B_OK)
		return checked;
	// The first attribute set on a type installs it. B_FILE_EXISTS is accepted because another
	// process may have installed it after the test.
	if (!IsInstalled()) {
		status_t status = Install();
		if (status != B_OK && status != B_FILE_EXISTS)
			return status;
	}
	BNode node(path.c_str());
	if (node.InitCheck() != B_OK)
		return node.InitCheck();
	// Null data means removal, and removing an attribute that is not there counts as success.
	if (!data) {
		status_t status = node.RemoveAttr(attr);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	ssize_t n = node.WriteAttr(attr, type, 0, data, size);
	return n < 0 ? status_t(n) : B_OK;
}

status_t BMimeType::ReadText(const char* attr, char* result, size_t size) const
{
	if (!result)
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = ReadRaw(attr, &bytes, nullptr);
	if (status != B_OK)
		return status;
	// strnlen stops at the end of the bytes, so a value stored without a terminating null is read
	// properly. Text that would not fit with its null gives B_BUFFER_OVERFLOW and leaves result
	// untouched.
	size_t length = strnlen(bytes.c_str(), bytes.size());
	if (length >= size)
		return B_BUFFER_OVERFLOW;
	memcpy(result, bytes.data(), length);
	result[length] = '\0';
	return B_OK;
}

status_t BMimeType::WriteText(const char* attr, const char* text)
{
	if (text && strlen(text) >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	// The terminating null is stored too: "text/plain" takes 11 bytes. Null text becomes null
	// data, which removes the attribute.
	return WriteRaw(attr, B_STRING_TYPE, text, text ? strlen(text) + 1 : 0);
}

status_t BMimeType::GetShortDescription(char* description) const
{
	return ReadText(kShortDescAttr, description, B_MIME_TYPE_LENGTH);
}

status_t BMimeType::SetShortDescription(const char* description)
{
	return WriteText(kShortDescAttr, description);
}

status_t BMimeType::GetLongDescription(char* description) const
{
	return ReadText(kLongDescAttr, description, B_MIME_TYPE_LENGTH);
}

status_t BMimeType::SetLongDescription(const char* description)
{
	return WriteText(kLongDescAttr, description);
}

status_t BMimeType::GetIcon(uint8* data, size_t length, icon_size which) const
{
	if (!data || (which != B_LARGE_ICON && which != B_MINI_ICON))
		return B_BAD_VALUE;
	// A larger buffer is accepted for reading, whereas SetIcon demands the exact length.
	if (length < icon_bits::Length(which))
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = ReadRaw(which == B_LARGE_ICON ? kLargeIconAttr : kMiniIconAttr, &bytes,
		nullptr);
	if (status != B_OK)
		return status;
	if (bytes.size() != icon_bits::Length(which))
		return B_BAD_DATA;
	memcpy(data, bytes.data(), bytes.size());
	return B_OK;
}

status_t BMimeType::SetIcon(const uint8* data, size_t length, icon_size which)
{
	if (which != B_LARGE_ICON && which != B_MINI_ICON)
		return B_BAD_VALUE;
	// The length matters only when there is data; a removal may pass 0.
	if (data && length != icon_bits::Length(which))
		return B_BAD_VALUE;
	return WriteRaw(which == B_LARGE_ICON ? kLargeIconAttr : kMiniIconAttr, kIconType, data,
		length);
}

status_t BMimeType::GetIcon(BBitmap* icon, icon_size which) const
{
	if (!icon || (which != B_LARGE_ICON && which != B_MINI_ICON))
		return B_BAD_VALUE;
	std::string bytes(icon_bits::Length(which), '\0');
	status_t status = GetIcon(reinterpret_cast<uint8*>(bytes.data()), bytes.size(), which);
	if (status != B_OK)
		return status;
	return icon_bits::ToBitmap(bytes, which, icon);
}

status_t BMimeType::SetIcon(const BBitmap* icon, icon_size which)
{
	if (!icon)
		return SetIcon(static_cast<const uint8*>(nullptr), 0, which);
	std::string bytes;
	status_t status = icon_bits::FromBitmap(icon, which, &bytes);
	if (status != B_OK)
		return status;
	return SetIcon(reinterpret_cast<const uint8*>(bytes.data()), bytes.size(), which);
}

status_t BMimeType::GetPreferredApp(char* signature, app_verb) const
{
	if (!signature)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Only B_ENTRY_NOT_FOUND, from a missing type or attribute, leads on to the desktop's default.
	// Other errors, such as B_NOT_ALLOWED for a refused entry, go to the caller.
	status_t status = ReadText(kPreferredAppAttr, signature, B_MIME_TYPE_LENGTH);
	if (status != B_ENTRY_NOT_FOUND)
		return status;
	std::string entry;
	if (desktop_defaults::DefaultApp(fType.c_str(), &entry) != B_OK)
		return B_ENTRY_NOT_FOUND;
	strcpy(signature, entry.c_str());
	return B_OK;
}

status_t BMimeType::SetPreferredApp(const char* signature, app_verb)
{
	// A signature follows the rules of a MIME type. A desktop entry name such as
	// "org.example.Mail.desktop" passes as well, since a name without a slash is valid.
	if (signature && !IsValid(signature))
		return B_BAD_VALUE;
	return WriteText(kPreferredAppAttr, signature);
}

status_t BMimeType::GetAppHint(entry_ref* ref) const
{
	if (!ref)
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = ReadRaw(kAppHintAttr, &bytes, nullptr);
	if (status != B_OK)
		return status;
	// Cuts the stored null off. What is left must be an absolute path, or the hint counts as
	// damaged.
	bytes.resize(strnlen(bytes.c_str(), bytes.size()));
	if (bytes.empty() || bytes[0] != '/')
		return B_BAD_DATA;
	return get_ref_for_path(bytes.c_str(), ref);
}

status_t BMimeType::SetAppHint(const entry_ref* ref)
{
	if (!ref)
		return WriteRaw(kAppHintAttr, B_STRING_TYPE, nullptr, 0);
	std::string path = storage_paths::FromRef(ref);
	if (path.empty())
		return B_BAD_VALUE;
	// Written with WriteRaw because WriteText would refuse a path of B_MIME_TYPE_LENGTH or more
	// characters.
	return WriteRaw(kAppHintAttr, B_STRING_TYPE, path.c_str(), path.size() + 1);
}

status_t BMimeType::GetFileExtensions(BMessage* extensions) const
{
	if (!extensions)
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = ReadRaw(kExtensionsAttr, &bytes, nullptr);
	if (status != B_OK)
		return status;
	// Done only after a successful read, so on failure the message keeps its old strings. Its
	// other fields are not touched.
	extensions->RemoveName("extensions");
	bytes.resize(strnlen(bytes.c_str(), bytes.size()));
	for (const std::string& item : split_lines(bytes))
		extensions->AddString("extensions", item.c_str());
	return B_OK;
}

status_t BMimeType::SetFileExtensions(const BMessage* extensions)
{
	if (!extensions)
		return WriteRaw(kExtensionsAttr, B_STRING_TYPE, nullptr, 0);
	std::string list;
	const char* item = nullptr;
	for (int32 i = 0; extensions->FindString("extensions", i, &item) == B_OK; i++) {
		std::string text = item;
		while (!text.empty() && text[0] == '.')
			text.erase(0, 1);
		// The newline separates the stored items, so no item may contain one. Returning before the
		// write leaves the old list in place.
		if (text.empty() || text.find('\n') != std::string::npos)
			return B_BAD_VALUE;
		list += text + "\n";
	}
	// ".jpg" and "png" are stored as "jpg\npng\n" plus a null, 9 bytes. A message without
	// extensions stores an empty list; only a null message removes the attribute.
	return WriteRaw(kExtensionsAttr, B_STRING_TYPE, list.c_str(), list.size() + 1);
}

status_t BMimeType::GetAttrInfo(BMessage* info) const
{
	if (!info)
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = ReadRaw(kAttrInfoAttr, &bytes, nullptr);
	if (status != B_OK)
		return status;
	// Unflattened into a local message, so damaged data leaves the caller's message as it was.
	BMessage stored;
	status = stored.Unflatten(bytes.data(), ssize_t(bytes.size()));
	if (status != B_OK)
		return B_BAD_DATA;
	*info = stored;
	return B_OK;
}

status_t BMimeType::SetAttrInfo(const BMessage* info)
{
	if (!info)
		return WriteRaw(kAttrInfoAttr, B_MESSAGE_TYPE, nullptr, 0);
	std::string flat;
	status_t status = info->Flatten(&flat);
	if (status != B_OK)
		return status;
	return WriteRaw(kAttrInfoAttr, B_MESSAGE_TYPE, flat.data(), flat.size());
}

status_t BMimeType::GuessMimeType(const char* filename, BMimeType* type)
{
	if (!filename || !type)
		return B_BAD_VALUE;
	std::string extension = extension_of(filename);
	if (extension.empty())
		return B_BAD_VALUE;
	for (const std::string& file : database_files()) {
		BNode node(file.c_str());
		BString list;
		if (node.InitCheck() != B_OK || node.ReadAttrString(kExtensionsAttr, &list) != B_OK)
			continue;
		for (const std::string& item : split_lines(list.String())) {
			// Both sides are in lower case here. The first file in sorted order that claims the
			// extension wins, but one without a valid stored type is passed over and the search
			// goes on.
			if (lower(item) == extension) {
				std::string name = stored_type(file);
				if (!name.empty() && type->SetTo(name.c_str()) == B_OK)
					return B_OK;
			}
		}
	}
	return B_NAME_NOT_FOUND;
}

status_t BMimeType::GetInstalledTypes(BMessage* types)
{
	if (!types)
		return B_BAD_VALUE;
	types->RemoveName("types");
	for (const std::string& file : database_files()) {
		std::string name = stored_type(file);
		// Supertype folders are reported along with the types in them; an entry without a stored
		// name is left out.
		if (!name.empty())
			types->AddString("types", name.c_str());
	}
	return B_OK;
}

bool BMimeType::operator==(const BMimeType& other) const
{
	// Two objects that are not initialized are equal; one that is and one that is not are
	// different.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return lower(fType) == lower(other.fType);
}

bool BMimeType::operator==(const char* type) const
{
	// A null type equals an object that is not initialized.
	if (fStatus != B_OK || !type)
		return fStatus != B_OK && !type;
	return lower(fType) == lower(type);
}
