/*
 * Reads one typed attribute through a BNode and turns failures into -1, so that callers fall back
 * to their default. Read compares type and size with the attribute's information before it touches
 * the caller's buffer. What is missing stays silent; what is there but unusable goes through
 * say_once, which remembers its messages for the whole process under a lock.
 */
#include "SettingsReader.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "BNode.h"

namespace {

void say_once(const std::string& key, const std::string& text)
{
	static std::mutex lock;
	static std::set<std::string> said;
	std::lock_guard<std::mutex> guard(lock);
	// Once for each setting and what is wrong with it.
	if (said.insert(key + "\n" + text).second)
		fprintf(stderr, "agendo: %s; using the default\n", text.c_str());
}

std::string type_text(type_code type)
{
	// Takes the code from its high byte down: 0x4C4F4E47 gives "LONG", and a byte outside
	// printable ASCII gives "?".
	std::string text;
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = char(type >> shift);
		text += (c >= 0x20 && c < 0x7f) ? c : '?';
	}
	return text;
}

} // namespace

void SettingsReader::CannotOpen(const char* path, status_t status)
{
	if (status == B_ENTRY_NOT_FOUND || path == nullptr)
		return;
	say_once(std::string(path) + "\n", std::string("cannot read the settings file ") + path + ": "
		+ status_text(status));
}

ssize_t SettingsReader::Read(const char* path, const char* attr, type_code type, void* value,
	size_t minSize, size_t maxSize)
{
	if (path == nullptr || attr == nullptr || value == nullptr)
		return -1;
	BNode node(path);
	if (node.InitCheck() != B_OK) {
		CannotOpen(path, node.InitCheck());
		return -1;
	}
	std::string key = std::string(path) + "\n" + attr;
	attr_info info = {};
	status_t status = node.GetAttrInfo(attr, &info);
	if (status == B_ENTRY_NOT_FOUND)
		return -1;
	if (status != B_OK) {
		say_once(key, std::string("cannot read the setting \"") + attr + "\" of " + path + ": "
			+ status_text(status));
		return -1;
	}
	if (info.type != type || info.size < off_t(minSize) || info.size > off_t(maxSize)) {
		say_once(key, std::string("the setting \"") + attr + "\" of " + path + " is "
			+ type_text(info.type) + " of " + std::to_string(info.size) + " bytes, not "
			+ type_text(type) + " of " + std::to_string(minSize)
			+ (maxSize != minSize ? "-" + std::to_string(maxSize) : std::string()) + " bytes");
		return -1;
	}
	// info.size is at most maxSize here, so the value fits the caller's buffer; a read that comes
	// back short counts as B_IO_ERROR.
	ssize_t read = node.ReadAttr(attr, type, 0, value, size_t(info.size));
	if (read != ssize_t(info.size)) {
		say_once(key, std::string("cannot read the setting \"") + attr + "\" of " + path + ": "
			+ status_text(read < 0 ? status_t(read) : B_IO_ERROR));
		return -1;
	}
	return read;
}
