#include "AttrStore.h"

#include <QCryptographicHash>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BPath.h"
#include "FindDirectory.h"

namespace {

status_t write_all(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t n = write(fd, data, size);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return status_from_errno(errno);
		}
		data += n;
		size -= size_t(n);
	}
	return B_OK;
}

} // namespace

std::string AttrStore::Folder()
{
	BPath path;
	if (find_directory(B_USER_DATA_DIRECTORY, &path) != B_OK)
		return std::string();
	return std::string(path.Path()) + "/attr-store";
}

std::string AttrStore::Sha256(const std::string& bytes)
{
	QByteArray digest = QCryptographicHash::hash(
		QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
	return std::string(digest.constData(), size_t(digest.size()));
}

std::string AttrStore::Hex(const std::string& bytes)
{
	static const char digits[] = "0123456789abcdef";
	std::string text;
	for (unsigned char c : bytes) {
		text += digits[c >> 4];
		text += digits[c & 15];
	}
	return text;
}

status_t AttrStore::Put(const std::string& bytes, std::string* hash)
{
	std::string folder = Folder();
	if (folder.empty())
		return B_ENTRY_NOT_FOUND;
	*hash = Sha256(bytes);
	std::string hex = Hex(*hash);
	std::string sub = folder + "/" + hex.substr(0, 2);
	status_t status = create_directory(sub.c_str(), 0700);
	if (status != B_OK)
		return status;
	std::string target = sub + "/" + hex;

	// A file already there is kept only when it holds the value whole.
	std::string existing;
	if (Get(*hash, bytes.size(), &existing) == B_OK)
		return B_OK;

	std::string temp = sub + "/.tmp-XXXXXX";
	int fd = mkstemp(temp.data());
	if (fd < 0)
		return status_from_errno(errno);
	status = write_all(fd, bytes.data(), bytes.size());
	if (status == B_OK && fsync(fd) != 0)
		status = status_from_errno(errno);
	if (close(fd) != 0 && status == B_OK)
		status = status_from_errno(errno);
	if (status == B_OK && rename(temp.c_str(), target.c_str()) != 0)
		status = status_from_errno(errno);
	if (status != B_OK) {
		unlink(temp.c_str());
		return status;
	}
	int dirFd = open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dirFd >= 0) {
		fsync(dirFd);
		close(dirFd);
	}
	return B_OK;
}

status_t AttrStore::Get(const std::string& hash, uint64 size, std::string* bytes)
{
	std::string folder = Folder();
	if (folder.empty() || hash.size() != kHashSize)
		return B_BAD_DATA;
	std::string hex = Hex(hash);
	std::string target = folder + "/" + hex.substr(0, 2) + "/" + hex;
	int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return errno == ENOENT ? B_BAD_DATA : status_from_errno(errno);
	// The size comes from the attribute; the file must agree before any
	// memory is set aside for it.
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64(st.st_size) != size) {
		close(fd);
		return B_BAD_DATA;
	}
	std::string data;
	data.resize(size);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t n = read(fd, data.data() + done, size - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			status = n < 0 ? status_from_errno(errno) : B_BAD_DATA;
			break;
		}
		done += size_t(n);
	}
	char extra;
	if (status == B_OK && read(fd, &extra, 1) != 0)
		status = B_BAD_DATA;
	close(fd);
	if (status != B_OK)
		return status;
	if (Sha256(data) != hash)
		return B_BAD_DATA;
	*bytes = std::move(data);
	return B_OK;
}
