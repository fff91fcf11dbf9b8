// The transport of the per-user message bus: the private folder of the
// sockets, the socket name of a signature, framed writes and reads on a Unix
// stream socket and the check of a peer's credentials.
//
// A frame is a 4-byte length (most significant byte first), one kind byte and
// the payload (a flattened message, or nothing).
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

namespace bus {

enum FrameKind : uint8 {
	kFrameDeliver = 1,   // payload: a flattened message for the application
	kFrameInfoRequest = 2, // no payload; answered by kFrameInfo
	kFrameInfo = 3,      // payload: a flattened message describing the application
	kFrameAck = 4,       // no payload: the delivered message was accepted
	kFrameRefused = 5,   // no payload: the message was malformed or refused
};

// Largest payload accepted; longer frames are refused unread.
constexpr uint32 kMaxPayload = 64u * 1024u * 1024u;
constexpr size_t kFrameHeaderSize = 5;

struct Frame {
	uint8 kind = 0;
	std::vector<char> payload;
};

// The folder of the sockets: $XDG_RUNTIME_DIR/agendo-bus; without a usable
// runtime folder (unset, or too long a path for socket names)
// "agendo-bus" in the user's cache folder; when that path is too long as
// well, a folder "agendo-bus-XXXXXX" of a random name in the temporary folder,
// recorded in the cache folder's "agendo-bus-folder" so that every program of
// the user finds the same one. Never a fixed name in a shared folder. It is
// made with mode 0700; an existing one must be a real folder owned by this
// user, and is narrowed to 0700 when it is wider. Empty on failure.
std::string BusFolder();

// The file name of the sockets of a signature: the signature in lower case
// with every byte outside [a-z0-9.+_-] written as %XX; a long one is cut and
// completed with a hash so that the name stays short. The instance's socket is
// this name + "#" + pid.
std::string SocketBaseName(const char* signature);
std::string SocketNameForInstance(const char* signature, pid_t pid);

// A peer may talk to us only when it runs as our own user.
bool PeerAllowed(uid_t peerUid);
// Reads the peer credentials of a connected socket; false when unavailable.
bool PeerCredentials(int fd, pid_t* pid, uid_t* uid);

// Connects to a listening socket, checks that the listener runs as our user,
// and returns the connected descriptor (non-blocking, close-on-exec) or a
// negative status: B_PERMISSION_DENIED for a listener of another user,
// B_WOULD_BLOCK for one that takes no more connections now. peerPid receives
// the listener's process id when not null.
int Connect(const std::string& path, pid_t* peerPid = nullptr);

// Writes one whole frame, waiting at most timeoutMs for the socket.
status_t WriteFrame(int fd, uint8 kind, const void* data, size_t size, int timeoutMs);
// Reads one whole frame, waiting at most timeoutMs in total.
status_t ReadFrame(int fd, Frame* frame, int timeoutMs);

// Incremental parser for a non-blocking reader: feed what was read, take
// whole frames. A bad header (length over the limit) sets Failed().
class FrameParser {
public:
	void Feed(const char* data, size_t size);
	bool Next(Frame* frame);
	bool Failed() const { return fFailed; }

private:
	std::vector<char> fBuffer;
	bool fFailed = false;
};

// Lists the socket files in the bus folder whose names start with prefix
// (all of them when prefix is empty), as full paths with the pid of each
// name's "#<pid>" suffix.
struct SocketEntry {
	std::string path;
	std::string baseName;
	pid_t pid = 0;
};
std::vector<SocketEntry> ListSockets(const std::string& baseName);

} // namespace bus
