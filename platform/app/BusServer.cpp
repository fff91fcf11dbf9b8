#include "BusServer.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <list>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "BMessage.h"
#include "BusSocket.h"
#include "Diagnostics.h"

namespace {

BusServer::PeerCheck sPeerCheck = nullptr;

constexpr int kWriteTimeoutMs = 2000;
constexpr size_t kMaxConnections = 64;

} // namespace

struct BusServer::Private {
	struct Connection {
		int fd = -1;
		QSocketNotifier* notifier = nullptr;
		bus::FrameParser parser;
	};

	BusServer* owner = nullptr;
	Deliverer deliver;
	InfoProvider info;
	int listenFd = -1;
	QSocketNotifier* listenNotifier = nullptr;
	std::list<Connection> connections;

	void Accept();
	void Read(int fd);
	void Drop(int fd);
	// False when the connection must be closed.
	bool Handle(Connection& connection, const bus::Frame& frame);
};

void BusServer::Private::Accept()
{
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
		bool allowed = known && (sPeerCheck ? sPeerCheck(uid) : bus::PeerAllowed(uid));
		if (!allowed) {
			diagnostic("bus: refused a peer (pid %d, uid %d)\n", int(pid), int(uid));
			owner->fRefusedPeers++;
			close(fd);
			continue;
		}
		if (connections.size() >= kMaxConnections) {
			close(fd);
			continue;
		}
		connections.emplace_back();
		Connection& connection = connections.back();
		connection.fd = fd;
		connection.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
		QObject::connect(connection.notifier, &QSocketNotifier::activated,
			[this, fd]() { Read(fd); });
	}
}

void BusServer::Private::Read(int fd)
{
	auto it = connections.begin();
	while (it != connections.end() && it->fd != fd)
		++it;
	if (it == connections.end())
		return;
	Connection& connection = *it;
	char chunk[16384];
	bool closed = false;
	for (;;) {
		ssize_t got = recv(fd, chunk, sizeof(chunk), 0);
		if (got > 0) {
			connection.parser.Feed(chunk, size_t(got));
			continue;
		}
		if (got < 0 && errno == EINTR)
			continue;
		if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
			closed = true;
		break;
	}
	bus::Frame frame;
	while (connection.parser.Next(&frame)) {
		if (!Handle(connection, frame)) {
			closed = true;
			break;
		}
	}
	if (connection.parser.Failed()) {
		bus::WriteFrame(fd, bus::kFrameRefused, nullptr, 0, kWriteTimeoutMs);
		closed = true;
	}
	if (closed)
		Drop(fd);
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
			bus::WriteFrame(connection.fd, bus::kFrameAck, nullptr, 0, kWriteTimeoutMs);
			owner->fDelivered++;
			if (deliver)
				deliver(message);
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

void BusServer::Private::Drop(int fd)
{
	for (auto it = connections.begin(); it != connections.end(); ++it) {
		if (it->fd != fd)
			continue;
		it->notifier->setEnabled(false);
		it->notifier->deleteLater();
		close(it->fd);
		connections.erase(it);
		return;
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
	Close();
	struct sockaddr_un address;
	if (path.empty() || path.size() >= sizeof(address.sun_path))
		return B_NAME_TOO_LONG;
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd < 0)
		return status_from_errno(errno);
	memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	unlink(path.c_str());
	// The socket is made private before anyone can connect to it.
	mode_t previous = umask(0077);
	int bound = bind(fd, (struct sockaddr*)&address, sizeof(address));
	int bindError = errno;
	umask(previous);
	if (bound != 0 || listen(fd, 16) != 0) {
		int error = bound != 0 ? bindError : errno;
		close(fd);
		return status_from_errno(error);
	}
	fPrivate->listenFd = fd;
	fPrivate->listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
	Private* state = fPrivate.get();
	QObject::connect(fPrivate->listenNotifier, &QSocketNotifier::activated,
		[state]() { state->Accept(); });
	fPath = path;
	return B_OK;
}

void BusServer::Close()
{
	while (!fPrivate->connections.empty())
		fPrivate->Drop(fPrivate->connections.front().fd);
	if (fPrivate->listenNotifier) {
		fPrivate->listenNotifier->setEnabled(false);
		delete fPrivate->listenNotifier;
		fPrivate->listenNotifier = nullptr;
	}
	if (fPrivate->listenFd >= 0) {
		close(fPrivate->listenFd);
		fPrivate->listenFd = -1;
		if (!fPath.empty())
			unlink(fPath.c_str());
	}
	fPath.clear();
}

bool BusServer::IsListening() const
{
	return fPrivate->listenFd >= 0;
}

void BusServer::SetPeerCheck(PeerCheck check)
{
	sPeerCheck = check;
}
