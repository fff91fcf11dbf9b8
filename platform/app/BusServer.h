// The listening side of the message bus: a Unix stream socket served by a
// thread of its own, so that peers are answered while the application is
// busy. Each connection's peer must run as our own user (checked when it is
// accepted); others are closed unread. Whole frames are handled as they
// arrive: a delivered message is unflattened and handed to the delivery
// function on the server's thread (the application's posts it to its looper,
// which dispatches on the GUI thread; malformed messages are refused), an
// information request is answered with the information message.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "SupportDefs.h"

class BMessage;

class BusServer {
public:
	typedef std::function<void(BMessage&)> Deliverer;
	typedef std::function<void(BMessage*)> InfoProvider;

	BusServer(Deliverer deliver, InfoProvider info);
	~BusServer();

	// Binds a socket at path (mode 0600; an existing file there is
	// replaced), listens and starts serving.
	status_t Listen(const std::string& path);
	// Stops serving, closes the connections and removes the socket file.
	void Close();
	bool IsListening() const;
	const std::string& Path() const { return fPath; }

	// Counts of what the server did, for tests.
	int32 RefusedPeers() const;
	int32 Delivered() const;

	// The credential check of accepted peers; replaceable for tests
	// (nullptr restores the real one).
	typedef bool (*PeerCheck)(uid_t uid);
	static void SetPeerCheck(PeerCheck check);

	struct Private;

private:
	friend struct Private;

	std::unique_ptr<Private> fPrivate;
	std::string fPath;
};
