// The listening side of the bus in this process: a peer of another user is
// refused (by a replaced credential check, and for real by a child process
// that changed its user when the tests run as root), malformed messages are
// refused, a proper one is delivered and acknowledged.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BMessage.h"
#include "BusServer.h"
#include "BusSocket.h"
#include "TestEnvironment.h"

namespace {

// The server serves on its own thread; work plays the peers.
void ServeWhile(const std::function<void()>& work)
{
	work();
}

std::string Flat(const BMessage& message)
{
	std::string flat;
	message.Flatten(&flat);
	return flat;
}

// What a client saw after sending one frame.
struct Outcome {
	bool connected = false;
	status_t read = B_ERROR;
	uint8 kind = 0;
};

Outcome SendOne(const std::string& path, uint8 kind, const std::string& payload)
{
	Outcome outcome;
	int fd = bus::Connect(path);
	if (fd < 0)
		return outcome;
	outcome.connected = true;
	bus::WriteFrame(fd, kind, payload.data(), payload.size(), 2000);
	bus::Frame frame;
	outcome.read = bus::ReadFrame(fd, &frame, 5000);
	outcome.kind = frame.kind;
	close(fd);
	return outcome;
}

class BusServerTest : public testing::Test {
protected:
	void SetUp() override
	{
		fFolder = testenv::Root() + "/server-" + std::to_string(fCounter++);
		ASSERT_EQ(mkdir(fFolder.c_str(), 0700), 0);
		fPath = fFolder + "/socket";
		fServer.reset(new BusServer(
			[this](BMessage& message) {
				std::lock_guard<std::mutex> lock(fLock);
				fReceived.push_back(message.what);
			},
			[](BMessage* info) { info->AddString("signature", "test/x"); }));
		ASSERT_EQ(fServer->Listen(fPath), B_OK);
	}

	void TearDown() override
	{
		BusServer::SetPeerCheck(nullptr);
		fServer.reset();
	}

	static int fCounter;
	std::string fFolder;
	std::string fPath;
	std::unique_ptr<BusServer> fServer;
	std::mutex fLock;
	std::vector<uint32> fReceived;
};

int BusServerTest::fCounter = 0;

TEST_F(BusServerTest, DeliversAndAcknowledgesAMessageOfTheSameUser)
{
	struct stat st;
	ASSERT_EQ(stat(fPath.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0077, 0u);

	Outcome outcome;
	ServeWhile([&]() { outcome = SendOne(fPath, bus::kFrameDeliver, Flat(BMessage('hell'))); });
	EXPECT_TRUE(outcome.connected);
	EXPECT_EQ(outcome.read, B_OK);
	EXPECT_EQ(outcome.kind, bus::kFrameAck);
	EXPECT_EQ(fServer->Delivered(), 1);
	// The message was handed on before it was acknowledged.
	std::lock_guard<std::mutex> lock(fLock);
	ASSERT_EQ(fReceived.size(), 1u);
	EXPECT_EQ(fReceived[0], uint32('hell'));
}

TEST_F(BusServerTest, RefusesAPeerOfAnotherUser)
{
	// The peer's uid as the kernel reports it is checked; here the check is
	// told that it belongs to someone else.
	BusServer::SetPeerCheck([](uid_t) { return false; });
	Outcome outcome;
	ServeWhile([&]() { outcome = SendOne(fPath, bus::kFrameDeliver, Flat(BMessage('hell'))); });
	EXPECT_NE(outcome.read, B_OK);
	EXPECT_EQ(fServer->RefusedPeers(), 1);
	EXPECT_EQ(fServer->Delivered(), 0);
	EXPECT_TRUE(fReceived.empty());
}

TEST_F(BusServerTest, RefusesAProcessThatRunsAsAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to run a peer as another user";
	// Let the other user reach this one socket, as a careless set-up would.
	ASSERT_EQ(chmod(testenv::Root().c_str(), 0711), 0);
	ASSERT_EQ(chmod(fFolder.c_str(), 0777), 0);
	ASSERT_EQ(chmod(fPath.c_str(), 0777), 0);
	std::string flat = Flat(BMessage('hell'));

	int childStatus = -1;
	ServeWhile([&]() {
		pid_t child = fork();
		if (child == 0) {
			if (setgid(65534) != 0 || setuid(65534) != 0)
				_exit(3);
			// The client side's own check would refuse the root listener, so
			// this peer talks to the socket directly.
			int fd = socket(AF_UNIX, SOCK_STREAM, 0);
			struct sockaddr_un address = {};
			address.sun_family = AF_UNIX;
			strncpy(address.sun_path, fPath.c_str(), sizeof(address.sun_path) - 1);
			if (connect(fd, (struct sockaddr*)&address, sizeof(address)) != 0)
				_exit(4);
			bus::WriteFrame(fd, bus::kFrameDeliver, flat.data(), flat.size(), 2000);
			bus::Frame frame;
			status_t status = bus::ReadFrame(fd, &frame, 5000);
			_exit(status == B_OK && frame.kind == bus::kFrameAck ? 1 : 0);
		}
		waitpid(child, &childStatus, 0);
	});
	chmod(testenv::Root().c_str(), 0700);
	ASSERT_TRUE(WIFEXITED(childStatus));
	EXPECT_EQ(WEXITSTATUS(childStatus), 0) << "the peer was not refused (or could not connect)";
	EXPECT_EQ(fServer->RefusedPeers(), 1);
	EXPECT_TRUE(fReceived.empty());
}

TEST_F(BusServerTest, RefusesMalformedMessagesAndUnknownFrames)
{
	std::string flat = Flat(BMessage('hell'));
	std::string damaged = flat;
	damaged[damaged.size() / 2] ^= 0x55;
	std::vector<Outcome> outcomes;
	ServeWhile([&]() {
		outcomes.push_back(SendOne(fPath, bus::kFrameDeliver, "not a message"));
		outcomes.push_back(SendOne(fPath, bus::kFrameDeliver, damaged));
		outcomes.push_back(SendOne(fPath, 99, flat));
		outcomes.push_back(SendOne(fPath, bus::kFrameInfoRequest, ""));
	});
	ASSERT_EQ(outcomes.size(), 4u);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(outcomes[i].read, B_OK) << i;
		EXPECT_EQ(outcomes[i].kind, bus::kFrameRefused) << i;
	}
	EXPECT_EQ(outcomes[3].kind, bus::kFrameInfo);
	EXPECT_TRUE(fReceived.empty());
	EXPECT_EQ(fServer->Delivered(), 0);
}

TEST_F(BusServerTest, ClientRefusesAListenerOfAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to run a listener as another user";
	ASSERT_EQ(chmod(testenv::Root().c_str(), 0711), 0);
	std::string folder = testenv::Root() + "/foreign";
	ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
	ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
	std::string path = folder + "/socket";
	int ready[2];
	ASSERT_EQ(pipe(ready), 0);
	pid_t child = fork();
	if (child == 0) {
		close(ready[0]);
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(3);
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		struct sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
		if (bind(fd, (struct sockaddr*)&address, sizeof(address)) != 0 || listen(fd, 4) != 0)
			_exit(4);
		chmod(path.c_str(), 0777);
		if (write(ready[1], "r", 1) != 1)
			_exit(5);
		sleep(10);
		_exit(0);
	}
	close(ready[1]);
	char byte = 0;
	ssize_t got = read(ready[0], &byte, 1);
	close(ready[0]);
	if (got != 1) {
		int status = 0;
		waitpid(child, &status, 0);
		chmod(testenv::Root().c_str(), 0700);
		FAIL() << "the listener of the other user did not start (exit "
			<< (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
	}
	EXPECT_EQ(bus::Connect(path), B_PERMISSION_DENIED);
	kill(child, SIGKILL);
	waitpid(child, nullptr, 0);
	chmod(testenv::Root().c_str(), 0700);
}

} // namespace
