/*
 * Reads and writes a node's type, icons, preferred application and application hint as attributes
 * of a BNode that the caller owns. Public methods check fStatus and then hand over to helpers for
 * text or icon bytes, while the application hint is converted between an entry_ref and a path in
 * place. Readers ask for an attribute's size before they read it, so that a value of the wrong
 * size is refused early. In the setters a null argument removes the attribute, and removing one
 * that is missing succeeds.
 */
#include "BNodeInfo.h"

#include <cstring>

#include "IconBits.h"
#include "PathUtils.h"

namespace {

constexpr char kTypeAttr[] = "BEOS:TYPE";
constexpr char kPreferredAppAttr[] = "BEOS:PREF_APP";
constexpr char kAppHintAttr[] = "BEOS:PPATH";

// A size other than the two known ones gives nullptr, which read_icon and write_icon turn into
// B_BAD_VALUE.
const char* icon_attr(icon_size which)
{
	switch (which) {
		case B_LARGE_ICON: return "BEOS:L:STD_ICON";
		case B_MINI_ICON: return "BEOS:M:STD_ICON";
	}
	return nullptr;
}

// A text attribute into a buffer of B_MIME_TYPE_LENGTH bytes.
status_t read_text(const BNode* node, const char* name, char* result)
{
	if (!result)
		return B_BAD_VALUE;
	attr_info info;
	status_t status = node->GetAttrInfo(name, &info);
	if (status != B_OK)
		return status;
	if (info.size >= B_MIME_TYPE_LENGTH)
		return B_BAD_DATA;
	char buffer[B_MIME_TYPE_LENGTH];
	// Asks with the type found in the attribute, so the stored type is not checked here.
	ssize_t n = node->ReadAttr(name, info.type, 0, buffer, sizeof(buffer) - 1);
	if (n < 0)
		return status_t(n);
	// The value may have been stored without its NUL, so one is added after the n bytes read. The
	// result is written last and stays as it was when an earlier step fails.
	buffer[n] = '\0';
	strcpy(result, buffer);
	return B_OK;
}

status_t write_text(BNode* node, const char* name, const char* text)
{
	if (!text) {
		status_t status = node->RemoveAttr(name);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	size_t length = strlen(text);
	if (length >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	ssize_t n = node->WriteAttr(name, B_MIME_STRING_TYPE, 0, text, length + 1);
	return n < 0 ? status_t(n) : B_OK;
}

status_t read_icon(const BNode* node, icon_size which, std::string* bytes)
{
	const char* name = icon_attr(which);
	if (!name)
		return B_BAD_VALUE;
	attr_info info;
	status_t status = node->GetAttrInfo(name, &info);
	if (status != B_OK)
		return status;
	// An icon has one valid length for its size, 1024 bytes for a large one. Anything else is
	// refused before memory is set aside for it.
	if (size_t(info.size) != icon_bits::Length(which))
		return B_BAD_DATA;
	bytes->resize(size_t(info.size));
	ssize_t n = node->ReadAttr(name, B_ICON_TYPE, 0, bytes->data(), bytes->size());
	if (n < 0)
		return status_t(n);
	// The attribute may have been replaced since its size was asked for; a shorter read is not
	// passed on as an icon.
	return size_t(n) == bytes->size() ? B_OK : B_BAD_DATA;
}

// A null bytes pointer means removal; an empty string is a value of the wrong length instead.
status_t write_icon(BNode* node, icon_size which, const std::string* bytes)
{
	const char* name = icon_attr(which);
	if (!name)
		return B_BAD_VALUE;
	if (!bytes) {
		status_t status = node->RemoveAttr(name);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	if (bytes->size() != icon_bits::Length(which))
		return B_BAD_VALUE;
	ssize_t n = node->WriteAttr(name, B_ICON_TYPE, 0, bytes->data(), bytes->size());
	return n < 0 ? status_t(n) : B_OK;
}

} // namespace

BNodeInfo::BNodeInfo() : fNode(nullptr), fStatus(B_NO_INIT) {}

BNodeInfo::BNodeInfo(BNode* node) : BNodeInfo()
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo() {}

// The node is borrowed, never deleted, and must outlive its use here. fNode is set exactly when
// fStatus is B_OK, which is why the other methods check the status alone.
status_t BNodeInfo::SetTo(BNode* node)
{
	fNode = nullptr;
	if (!node)
		return fStatus = B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return fStatus = node->InitCheck();
	fNode = node;
	return fStatus = B_OK;
}

status_t BNodeInfo::GetType(char* type) const
{
	if (fStatus != B_OK)
		return fStatus;
	return read_text(fNode, kTypeAttr, type);
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fStatus != B_OK)
		return fStatus;
	return write_text(fNode, kTypeAttr, type);
}

status_t BNodeInfo::GetIcon(uint8* data, size_t length, icon_size which) const
{
	if (fStatus != B_OK)
		return fStatus;
	// The buffer may be larger than the icon but not smaller. It is filled only after the whole
	// icon has been read.
	if (!data || length < icon_bits::Length(which))
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = read_icon(fNode, which, &bytes);
	if (status == B_OK)
		memcpy(data, bytes.data(), bytes.size());
	return status;
}

status_t BNodeInfo::SetIcon(const uint8* data, size_t length, icon_size which)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!data)
		return write_icon(fNode, which, nullptr);
	// The length is not checked here: write_icon accepts it only if it matches the icon size
	// exactly.
	std::string bytes(reinterpret_cast<const char*>(data), length);
	return write_icon(fNode, which, &bytes);
}

status_t BNodeInfo::GetIcon(BBitmap* icon, icon_size which) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (!icon)
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = read_icon(fNode, which, &bytes);
	if (status != B_OK)
		return status;
	return icon_bits::ToBitmap(bytes, which, icon);
}

status_t BNodeInfo::SetIcon(const BBitmap* icon, icon_size which)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!icon)
		return write_icon(fNode, which, nullptr);
	std::string bytes;
	// The conversion comes first, so a bitmap that cannot be converted leaves the stored icon as
	// it was.
	status_t status = icon_bits::FromBitmap(icon, which, &bytes);
	if (status != B_OK)
		return status;
	return write_icon(fNode, which, &bytes);
}

// The verb is ignored: there is one preferred application for all verbs.
status_t BNodeInfo::GetPreferredApp(char* signature, app_verb) const
{
	if (fStatus != B_OK)
		return fStatus;
	return read_text(fNode, kPreferredAppAttr, signature);
}

status_t BNodeInfo::SetPreferredApp(const char* signature, app_verb)
{
	if (fStatus != B_OK)
		return fStatus;
	return write_text(fNode, kPreferredAppAttr, signature);
}

status_t BNodeInfo::GetAppHint(entry_ref* ref) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (!ref)
		return B_BAD_VALUE;
	attr_info info;
	status_t status = fNode->GetAttrInfo(kAppHintAttr, &info);
	if (status != B_OK)
		return status;
	// Limits how much memory a stored value can make this call allocate.
	if (info.size <= 0 || info.size > B_PATH_NAME_LENGTH * 4)
		return B_BAD_DATA;
	std::string path(size_t(info.size), '\0');
	ssize_t n = fNode->ReadAttr(kAppHintAttr, info.type, 0, path.data(), path.size());
	if (n < 0)
		return status_t(n);
	// Cuts the path at its first NUL, or at the bytes read when there is none.
	path.resize(strnlen(path.c_str(), size_t(n)));
	// A relative path would depend on the working folder of the reading process, so it is refused.
	if (path.empty() || path[0] != '/')
		return B_BAD_DATA;
	return get_ref_for_path(path.c_str(), ref);
}

status_t BNodeInfo::SetAppHint(const entry_ref* ref)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!ref) {
		status_t status = fNode->RemoveAttr(kAppHintAttr);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	// The hint is kept as a path and turned back into a reference by GetAppHint. A reference that
	// gives no path leaves the old hint in place.
	std::string path = storage_paths::FromRef(ref);
	if (path.empty())
		return B_BAD_VALUE;
	ssize_t n = fNode->WriteAttr(kAppHintAttr, B_MIME_STRING_TYPE, 0, path.c_str(), path.size() + 1);
	return n < 0 ? status_t(n) : B_OK;
}
