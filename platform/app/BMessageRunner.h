// Sends a message to a target repeatedly: every interval microseconds,
// count times (-1: until the runner is deleted). Runs on a timer of the GUI
// thread; delete it on the GUI thread.
#pragma once

#include "BMessage.h"
#include "BMessenger.h"
#include "SupportDefs.h"

class RunnerTimer;

class BMessageRunner {
public:
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
		int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count, BMessenger replyTo);
	~BMessageRunner();

	// B_OK, or B_BAD_VALUE (no message, interval <= 0, count 0), B_NO_INIT
	// (no application object).
	status_t InitCheck() const { return fStatus; }
	status_t SetInterval(bigtime_t interval);
	status_t SetCount(int32 count);
	// Interval and the sends still to come (-1: unlimited).
	status_t GetInfo(bigtime_t* interval, int32* count) const;

	// A runner that deletes itself after count sends.
	static status_t StartSending(BMessenger target, const BMessage* message,
		bigtime_t interval, int32 count);
	static status_t StartSending(BMessenger target, const BMessage* message,
		bigtime_t interval, int32 count, BMessenger replyTo);

	BMessageRunner(const BMessageRunner&) = delete;
	BMessageRunner& operator=(const BMessageRunner&) = delete;

private:
	friend class RunnerTimer;
	void Init(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
		const BMessenger* replyTo);
	void Fire();
	// Leaves a runner that started to delete itself; deletes one that failed.
	static status_t _StartSelfDeleting(BMessageRunner* runner);

	BMessenger fTarget;
	BMessenger fReplyTo;
	bool fHasReplyTo = false;
	BMessage fMessage;
	bigtime_t fInterval = 0;
	int32 fCount = -1;
	status_t fStatus = B_NO_INIT;
	bool fSelfDeleting = false;
	RunnerTimer* fTimer = nullptr;
};
