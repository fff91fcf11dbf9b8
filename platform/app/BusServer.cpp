/*
 * Accepts connections on a Unix socket, checks who is calling and answers frames, all from one
 * poll loop on a background thread. Bytes go from the socket into the connection's parser, and
 * whole frames go from there to the delivery or information callback, with the reply sent before
 * the next frame is looked at. Listen fills in the descriptors before it starts the thread, and
 * Close stops and joins the thread before it touches them again; that order stands in for a lock.
 * Only the counters and the peer check are read across threads while the loop runs, so those are
 * atomic.
 */
#include "BusServer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BMessage.h"
#include "BusSocket.h"
#include "Diagnostics.h"

namespace {

// Shared by all servers of the process. Null means that bus::PeerAllowed decides.
std::atomic<BusServer::PeerCheck> sPeerCheck{nullptr};

// Replies are written on the server thread, so a peer that does not read its reply holds up the
// other connections for up to this long.
constexpr int kWriteTimeoutMs = 2000;
constexpr size_t kMaxConnections = 64;

} // namespace

// The server runs on a thread of its own, so that other programs get their
// answers (and their messages are taken) while the application's GUI thread
// is busy; delivered messages are posted to the application's looper.
struct BusServer::Private {
	struct Connection {
		int fd = -1;
		// Keeps the bytes of an unfinished frame from one poll round to the next.
		bus::FrameParser parser;
	};

	BusServer* owner = nullptr;
	Deliverer deliver;
	InfoProvider info;
	int listenFd = -1;
	// An eventfd that Close writes to; poll waits without a timeout and would otherwise not notice
	// that it should stop.
	int wakeFd = -1;
	std::thread thread;
	std::list<Connection> connections;
	std::atomic<int32> refused{0};
	std::atomic<int32> delivered{0};

	void Serve();
	void Accept();
	// False when the connection is to be closed.
	bool Read(Connection& connection);
	bool Handle(Connection& connection, const bus::Frame& frame);
};

void BusServer::Private::Serve()
{
	for (;;) {
		std::vector<struct pollfd> fds;
		fds.push_back({wakeFd, POLLIN, 0});
		fds.push_back({listenFd, POLLIN, 0});
		for (const Connection& connection : connections)
			fds.push_back({connection.fd, POLLIN, 0});
		int ready = poll(fds.data(), fds.size(), -1);
		if (ready < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		// The wake event is looked at before any other work and is not read back, since the thread
		// ends here.
		if (fds[0].revents)
			return;
		// Connections first (their order matches fds from index 2 on).
		size_t index = 2;
		// The index advances even when a connection is erased, because fds is a snapshot taken
		// before the loop. With connections A, B and C at 2, 3 and 4, erasing B moves the iterator
		// to C while the index moves to 4.
		for (auto it = connections.begin(); it != connections.end(); index++) {
			if (fds[index].revents && !Read(*it)) {
				close(it->fd);
				it = connections.erase(it);
			} else {
				++it;
			}
		}
		// Accepting comes last: new connections have no element in fds, and adding them before the
		// loop above would let its index run past the end.
		if (fds[1].revents)
			Accept();
	}
}

void BusServer::Private::Accept()
{
	// The listening socket is non-blocking, so this takes waiting connections until accept4
	// reports that there are none left.
	for (;;) {
		int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
		if (fd < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		pid_t pid = 0;
		uid_t uid = 0;
		bool known = bus::PeerCredentials(fd, &pid, &uid);
		BusServer::PeerCheck check = sPeerCheck.load();
		bool allowed = known && (check ? check(uid) : bus::PeerAllowed(uid));
		if (!allowed) {
			diagnostic("bus: refused a peer (pid %d, uid %d)\n", int(pid), int(uid));
			refused++;
			close(fd);
			continue;
		}
		// Connections over the limit are closed without a reply and are not counted as refused
		// peers.
		if (connections.size() >= kMaxConnections) {
			close(fd);
			continue;
		}
		connections.emplace_back();
		connections.back().fd = fd;
	}
}

// Empties the socket first and handles the frames afterwards. A peer that sends a message and
// closes at once still has it delivered, because the end of the stream only affects the result at
// the end.
bool BusServer::Private::Read(Connection& connection)
{
	char chunk[16384];
	bool open = true;
	for (;;) {
		ssize_t got = recv(connection.fd, chunk, sizeof(chunk), 0);
		if (got > 0) {
			connection.parser.Feed(chunk, size_t(got));
			continue;
		}
		if (got < 0 && errno == EINTR)
			continue;
		if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
			open = false;
		break;
	}
	bus::Frame frame;
	while (connection.parser.Next(&frame)) {
		if (!Handle(connection, frame))
			return false;
	}
	// Next returns false both for an unfinished frame and for a bad header; only Failed tells them
	// apart.
	if (connection.parser.Failed()) {
		bus::WriteFrame(connection.fd, bus::kFrameRefused, nullptr, 0, kWriteTimeoutMs);
		return false;
	}
	return open;
}

bool BusServer::Private::Handle(Connection& connection, const bus::Frame& frame)
{
	switch (frame.kind) {
		case bus::kFrameDeliver: {
			BMessage message;
			if (message.Unflatten(frame.payload.data(), ssize_t(frame.payload.size())) != B_OK) {
				diagnostic("bus: refused a malformed message\n");
				bus::WriteFrame(connection.fd, bus::kFrameRefused, nullptr, 0, kWriteTimeoutMs);
				return false;
			}
			if (deliver)
				deliver(message);
			// Counted before the acknowledgement goes out, so a sender that has received it finds
			// its message in Delivered().
			delivered++;
			bus::WriteFrame(connection.fd, bus::kFrameAck, nullptr, 0, kWriteTimeoutMs);
			return true;
		}
		case bus::kFrameInfoRequest: {
			BMessage reply;
			if (info)
				info(&reply);
			std::string flat;
			if (reply.Flatten(&flat) != B_OK)
				return false;
			return bus::WriteFrame(connection.fd, bus::kFrameInfo, flat.data(), flat.size(),
				kWriteTimeoutMs) == B_OK;
		}
		default:
			bus::WriteFrame(connection.fd, bus::kFrameRefused, nullptr, 0, kWriteTimeoutMs);
			return false;
	}
}

BusServer::BusServer(Deliverer deliver, InfoProvider info)
	: fPrivate(new Private)
{
	fPrivate->owner = this;
	fPrivate->deliver = std::move(deliver);
	fPrivate->info = std::move(info);
}

BusServer::~BusServer()
{
	Close();
}

status_t BusServer::Listen(const std::string& path)
{
	// Lets a server that is already listening move to another path.
	Close();
	struct sockaddr_un address;
	// The path needs room for its terminating zero as well. An empty path gets the same error.
	if (path.empty() || path.size() >= sizeof(address.sun_path))
		return B_NAME_TOO_LONG;
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd < 0)
		return status_from_errno(errno);
	memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	// bind fails when a file of that name already exists, such as a socket left by an earlier run.
	unlink(path.c_str());
	// The socket is made private before anyone can connect to it.
	mode_t previous = umask(0077);
	int bound = bind(fd, (struct sockaddr*)&address, sizeof(address));
	// Saved at once, so that the error reported below is the one from bind.
	int bindError = errno;
	umask(previous);
	if (bound != 0 || listen(fd, 16) != 0) {
		int error = bound != 0 ? bindError : errno;
		close(fd);
		return status_from_errno(error);
	}
	int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (wake < 0) {
		int error = errno;
		close(fd);
		unlink(path.c_str());
		return status_from_errno(error);
	}
	fPrivate->listenFd = fd;
	fPrivate->wakeFd = wake;
	fPath = path;
	// The thread uses this raw pointer; it stays valid because the destructor calls Close, which
	// joins the thread before fPrivate is released.
	Private* state = fPrivate.get();
	fPrivate->thread = std::thread([state]() { state->Serve(); });
	return B_OK;
}

// May be called repeatedly, and before any Listen. It must not be called from the delivery or
// information callback: those run on the server thread, which cannot join itself.
void BusServer::Close()
{
	if (fPrivate->thread.joinable()) {
		uint64_t one = 1;
		if (write(fPrivate->wakeFd, &one, sizeof(one)) != ssize_t(sizeof(one)))
			diagnostic("bus: could not stop the server thread\n");
		fPrivate->thread.join();
	}
	for (Private::Connection& connection : fPrivate->connections)
		close(connection.fd);
	fPrivate->connections.clear();
	if (fPrivate->wakeFd >= 0) {
		close(fPrivate->wakeFd);
		fPrivate->wakeFd = -1;
	}
	if (fPrivate->listenFd >= 0) {
		close(fPrivate->listenFd);
		fPrivate->listenFd = -1;
		if (!fPath.empty())
			unlink(fPath.c_str());
	}
	fPath.clear();
}

// Tells whether the listening descriptor is open, which lasts until Close even if Serve has
// returned after a poll error.
bool BusServer::IsListening() const
{
	return fPrivate->listenFd >= 0;
}

int32 BusServer::RefusedPeers() const
{
	return fPrivate->refused.load();
}

int32 BusServer::Delivered() const
{
	return fPrivate->delivered.load();
}

void BusServer::SetPeerCheck(PeerCheck check)
{
	sPeerCheck.store(check);
}
