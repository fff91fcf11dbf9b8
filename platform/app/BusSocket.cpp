/*
 * Finds the private folder where the user's programs meet, names their sockets, and moves
 * length-prefixed frames over the connections. Programs find each other only if they arrive at the
 * same folder and the same name, so the order of the folder choices and the naming rules act as a
 * protocol between them. Sending and receiving work without blocking calls and wait in poll
 * against a deadline. Incoming bytes go through FrameParser, which turns arbitrary pieces of the
 * stream back into whole frames.
 */
#include "BusSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "Diagnostics.h"

namespace bus {

namespace {

// Room left in sun_path for the socket's own name.
constexpr size_t kNameRoom = 58;
// With '#' and a pid of up to nine digits, a name of this length fills kNameRoom exactly: 48 + 1 +
// 9 = 58.
constexpr size_t kMaxBaseName = 48;

// An existing folder is accepted only after the checks below. lstat is used so that a symbolic
// link is seen as a link and refused, not followed to its target.
bool MakePrivateFolder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return false;
	struct stat st;
	if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		return false;
	if (st.st_uid != geteuid()) {
		diagnostic("bus: folder %s belongs to another user\n", path.c_str());
		return false;
	}
	// Also restores owner bits that the umask removed when the folder was created.
	if ((st.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0)
		return false;
	return true;
}

bool FitsSocketPath(const std::string& folder)
{
	// sun_path has 108 bytes on Linux, so a folder may be up to 48 bytes long: 48 + 1 + 58 = 107,
	// which leaves one byte for the terminating zero.
	return folder.size() + 1 + kNameRoom < sizeof(((sockaddr_un*)nullptr)->sun_path);
}

// $XDG_CACHE_HOME, else ~/.cache; empty without a home folder.
std::string CacheFolder()
{
	const char* cache = getenv("XDG_CACHE_HOME");
	if (cache && cache[0] == '/')
		return cache;
	const char* home = getenv("HOME");
	if (home && home[0] == '/')
		return std::string(home) + "/.cache";
	return std::string();
}

// Creates each parent in turn: for /home/u/.cache it tries /home, /home/u and then the whole path.
// Results are ignored because existing folders are the normal case, and a real failure shows up
// when the caller makes its own folder inside.
void MakeFolders(const std::string& path)
{
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
		 slash = path.find('/', slash + 1))
		mkdir(path.substr(0, slash).c_str(), 0700);
	mkdir(path.c_str(), 0700);
}

// TMPDIR counts only when the complete folder name still leaves room for a socket. The suffix
// takes 18 bytes, so TMPDIR itself may have at most 30.
std::string TempFolder()
{
	const char* temp = getenv("TMPDIR");
	if (temp && temp[0] == '/' && FitsSocketPath(std::string(temp) + "/agendo-bus-XXXXXX"))
		return temp;
	return "/tmp";
}

// A recorded folder is taken only when it is still a private folder of ours
// of the form the fallback makes.
bool UsableRecordedFolder(const std::string& folder)
{
	std::string prefix = TempFolder() + "/agendo-bus-";
	if (folder.size() != prefix.size() + 6 || folder.compare(0, prefix.size(), prefix) != 0
		|| !FitsSocketPath(folder))
		return false;
	struct stat st;
	// This check has to come before MakePrivateFolder, which would create a missing folder: a
	// recorded folder that has since been removed is to be refused, not made again under its known
	// name.
	if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
		return false;
	return MakePrivateFolder(folder);
}

std::string ReadRecord(const std::string& record)
{
	// O_NONBLOCK keeps the open from hanging if the name belongs to a pipe, and O_NOFOLLOW refuses
	// a symbolic link. The type and owner are then checked on the open descriptor, so they apply
	// to the very file that is read.
	int fd = open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return std::string();
	char buffer[512];
	struct stat st;
	ssize_t n = -1;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
		n = read(fd, buffer, sizeof(buffer) - 1);
	close(fd);
	if (n <= 0)
		return std::string();
	return std::string(buffer, size_t(n));
}

std::string RecordedTempFolder(const std::string& cache)
{
	std::string record = cache.empty() ? std::string() : cache + "/agendo-bus-folder";
	if (!record.empty()) {
		std::string recorded = ReadRecord(record);
		if (UsableRecordedFolder(recorded))
			return recorded;
	}
	std::string pattern = TempFolder() + "/agendo-bus-XXXXXX";
	// mkdtemp replaces the X characters in place, so from here on pattern holds the real folder
	// name.
	if (mkdtemp(pattern.data()) == nullptr)
		return std::string();
	if (record.empty())
		return pattern;
	// Link the new record into place so that of two programs starting at
	// once both take the folder of the first.
	std::string temp = record + ".new-" + std::to_string(getpid());
	int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
	// The folder is still usable by this process, but without a record other programs cannot learn
	// its name.
	if (fd < 0)
		return pattern;
	bool written = write(fd, pattern.data(), pattern.size()) == ssize_t(pattern.size());
	close(fd);
	// link fails when the record exists, where rename would silently replace it. The loser of the
	// race therefore notices, takes the winner's folder and removes its own empty one.
	if (written && link(temp.c_str(), record.c_str()) != 0 && errno == EEXIST) {
		std::string recorded = ReadRecord(record);
		if (UsableRecordedFolder(recorded)) {
			unlink(temp.c_str());
			rmdir(pattern.c_str());
			return recorded;
		}
		// The existing record names no usable folder, so it is replaced. The unlink below then
		// finds nothing to remove; after a successful link it removes the second name of the
		// record.
		rename(temp.c_str(), record.c_str());
	}
	unlink(temp.c_str());
	return pattern;
}

// The result becomes part of the socket names of long signatures. Programs built with different
// constants here would not find each other.
uint64 Fnv1a(const char* text)
{
	uint64 hash = 1469598103934665603ull;
	for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
		hash ^= *p;
		hash *= 1099511628211ull;
	}
	return hash;
}

// The monotonic clock keeps deadlines correct when the system time is changed.
int64 NowMs()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return int64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits until fd is ready for events or the deadline passes.
status_t WaitFor(int fd, short events, int64 deadline)
{
	for (;;) {
		int64 left = deadline - NowMs();
		if (left < 0)
			left = 0;
		struct pollfd pfd = {fd, events, 0};
		int result = poll(&pfd, 1, int(left));
		// Errors and hang-ups count as ready too; the caller's next send or recv then reports what
		// happened.
		if (result > 0)
			return B_OK;
		if (result == 0)
			return B_TIMED_OUT;
		if (errno != EINTR)
			return status_from_errno(errno);
	}
}

} // namespace

std::string BusFolder()
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime && runtime[0] == '/') {
		std::string folder = std::string(runtime) + "/agendo-bus";
		if (FitsSocketPath(folder) && MakePrivateFolder(folder))
			return folder;
	}
	// Without a runtime folder: one in the user's cache folder, which no
	// other user can create first.
	std::string cache = CacheFolder();
	if (!cache.empty()) {
		MakeFolders(cache);
		std::string folder = cache + "/agendo-bus";
		if (FitsSocketPath(folder) && MakePrivateFolder(folder))
			return folder;
	}
	// A cache path too long for sockets: a folder of a random name in the
	// temporary folder, recorded in the cache folder for the other programs.
	return RecordedTempFolder(cache);
}

// Escaping also covers '/', '#' and '%', so the name is a single path component and the '#' before
// the pid is the only one. For example, "application/x-vnd.Foo" becomes "application%2fx-vnd.foo".
// A null signature gives an empty name.
std::string SocketBaseName(const char* signature)
{
	std::string name;
	if (!signature)
		return name;
	static const char kHex[] = "0123456789abcdef";
	for (const unsigned char* p = (const unsigned char*)signature; *p; p++) {
		unsigned char c = *p;
		if (c >= 'A' && c <= 'Z')
			c = c - 'A' + 'a';
		if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '_'
			|| c == '-') {
			name += char(c);
		} else {
			name += '%';
			name += kHex[c >> 4];
			name += kHex[c & 15];
		}
	}
	if (name.size() > kMaxBaseName) {
		// The hash is taken over the lower-case signature, so spellings that differ only in case
		// still share one name.
		std::string lower(signature);
		for (char& c : lower)
			if (c >= 'A' && c <= 'Z')
				c = c - 'A' + 'a';
		uint64 hash = Fnv1a(lower.c_str());
		// 31 characters, '~' and 16 hex digits make 48 again. An uncut name cannot contain '~',
		// which would have been written as %7e, so cut and uncut names never collide.
		name.resize(kMaxBaseName - 17);
		name += '~';
		for (int shift = 60; shift >= 0; shift -= 4)
			name += kHex[(hash >> shift) & 15];
	}
	return name;
}

std::string SocketNameForInstance(const char* signature, pid_t pid)
{
	return SocketBaseName(signature) + "#" + std::to_string(pid);
}

bool PeerAllowed(uid_t peerUid)
{
	return peerUid == geteuid();
}

bool PeerCredentials(int fd, pid_t* pid, uid_t* uid)
{
	struct ucred cred;
	socklen_t length = sizeof(cred);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof(cred))
		return false;
	if (pid)
		*pid = cred.pid;
	if (uid)
		*uid = cred.uid;
	return true;
}

// Callers tell the results apart by sign: a descriptor is zero or greater, and the caller has to
// close it.
int Connect(const std::string& path, pid_t* peerPid)
{
	struct sockaddr_un address;
	if (path.size() >= sizeof(address.sun_path))
		return B_NAME_TOO_LONG;
	// Non-blocking: a listener that stopped taking connections (its queue is
	// full) must not hold the caller.
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd < 0)
		return status_from_errno(errno);
	memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	int connected;
	do {
		connected = connect(fd, (struct sockaddr*)&address, sizeof(address));
	} while (connected != 0 && errno == EINTR);
	if (connected != 0) {
		int error = errno;
		close(fd);
		// A Unix socket reports a full queue of waiting connections as EAGAIN.
		return error == EAGAIN ? B_WOULD_BLOCK : status_from_errno(error);
	}
	pid_t pid = 0;
	uid_t uid = 0;
	// Credentials exist only once the socket is connected; the check comes before the caller can
	// send anything.
	if (!PeerCredentials(fd, &pid, &uid) || !PeerAllowed(uid)) {
		diagnostic("bus: listener of %s is not our user; refused\n", path.c_str());
		close(fd);
		return B_PERMISSION_DENIED;
	}
	if (peerPid)
		*peerPid = pid;
	return fd;
}

// After an error part of the frame may already have been sent, so the stream can no longer carry
// another one.
status_t WriteFrame(int fd, uint8 kind, const void* data, size_t size, int timeoutMs)
{
	if (size > kMaxPayload)
		return B_BAD_VALUE;
	std::vector<char> buffer(kFrameHeaderSize + size);
	uint32 length = uint32(size);
	// The most significant byte goes first: a length of 300 is stored as 0, 0, 1, 44.
	buffer[0] = char(length >> 24);
	buffer[1] = char(length >> 16);
	buffer[2] = char(length >> 8);
	buffer[3] = char(length);
	buffer[4] = char(kind);
	if (size)
		memcpy(buffer.data() + kFrameHeaderSize, data, size);
	int64 deadline = NowMs() + timeoutMs;
	size_t done = 0;
	while (done < buffer.size()) {
		// MSG_NOSIGNAL turns a closed peer into an EPIPE error where SIGPIPE could end the
		// process. MSG_DONTWAIT makes the deadline hold for blocking descriptors as well.
		ssize_t written = send(fd, buffer.data() + done, buffer.size() - done,
			MSG_NOSIGNAL | MSG_DONTWAIT);
		if (written > 0) {
			done += size_t(written);
			continue;
		}
		if (written < 0 && errno == EINTR)
			continue;
		if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
			status_t status = WaitFor(fd, POLLOUT, deadline);
			if (status != B_OK)
				return status;
			continue;
		}
		return written < 0 ? status_from_errno(errno) : B_IO_ERROR;
	}
	return B_OK;
}

// The parser lives only for this call, so bytes received beyond the first frame are lost. Use it
// where the peer sends a single frame in reply.
status_t ReadFrame(int fd, Frame* frame, int timeoutMs)
{
	int64 deadline = NowMs() + timeoutMs;
	FrameParser parser;
	char chunk[4096];
	for (;;) {
		if (parser.Next(frame))
			return B_OK;
		if (parser.Failed())
			return B_BAD_DATA;
		ssize_t got = recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
		if (got > 0) {
			parser.Feed(chunk, size_t(got));
			continue;
		}
		if (got == 0)
			return B_BUSTED_PIPE;
		if (errno == EINTR)
			continue;
		if (errno == EAGAIN || errno == EWOULDBLOCK) {
			status_t status = WaitFor(fd, POLLIN, deadline);
			if (status != B_OK)
				return status;
			continue;
		}
		return status_from_errno(errno);
	}
}

void FrameParser::Feed(const char* data, size_t size)
{
	if (fFailed)
		return;
	fBuffer.insert(fBuffer.end(), data, data + size);
}

// Leaves frame untouched when it returns false, which means either that more bytes are needed or
// that the parser has failed.
bool FrameParser::Next(Frame* frame)
{
	if (fFailed || fBuffer.size() < kFrameHeaderSize)
		return false;
	const unsigned char* header = (const unsigned char*)fBuffer.data();
	uint32 length = (uint32(header[0]) << 24) | (uint32(header[1]) << 16)
		| (uint32(header[2]) << 8) | uint32(header[3]);
	// Checked as soon as the header is there, before a payload of that size is collected. The
	// failure is final: the position of the next frame is unknown.
	if (length > kMaxPayload) {
		fFailed = true;
		fBuffer.clear();
		return false;
	}
	if (fBuffer.size() < kFrameHeaderSize + length)
		return false;
	frame->kind = header[4];
	frame->payload.assign(fBuffer.begin() + kFrameHeaderSize,
		fBuffer.begin() + kFrameHeaderSize + length);
	// What follows the frame stays as the start of the next one. With 10 bytes buffered and a
	// payload of 3, 5 + 3 bytes are removed and 2 remain.
	fBuffer.erase(fBuffer.begin(), fBuffer.begin() + kFrameHeaderSize + length);
	return true;
}

// A non-empty baseName has to equal the whole part before the '#', not just its beginning. Whether
// the process still runs is not tested, so a socket file left behind is listed too.
std::vector<SocketEntry> ListSockets(const std::string& baseName)
{
	std::vector<SocketEntry> result;
	std::string folder = BusFolder();
	if (folder.empty())
		return result;
	DIR* dir = opendir(folder.c_str());
	if (!dir)
		return result;
	while (struct dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		size_t hash = name.rfind('#');
		if (hash == std::string::npos || hash == 0)
			continue;
		std::string base = name.substr(0, hash);
		if (!baseName.empty() && base != baseName)
			continue;
		char* end = nullptr;
		long pid = strtol(name.c_str() + hash + 1, &end, 10);
		// Refuses names with anything after the digits, and also an empty suffix, for which strtol
		// returns 0.
		if (!end || *end != '\0' || pid <= 0)
			continue;
		std::string path = folder + "/" + name;
		struct stat st;
		if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
			continue;
		result.push_back({path, base, pid_t(pid)});
	}
	closedir(dir);
	return result;
}

} // namespace bus
