/*
 * Sends copies of a stored message to a messenger at a fixed interval, driven by a timer that
 * lives on the application's thread. Setup checks the arguments and starts the timer; each timeout
 * calls back into the runner, which sends, counts down and stops the timer at zero. The two point
 * at each other, so a runner that goes detaches its timer, which is then deleted at once or later.
 */
#include "BMessageRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include "BLooper.h"

// The runner's timer, living on the GUI thread.
class RunnerTimer : public QTimer {
public:
	explicit RunnerTimer(BMessageRunner* runner) : fRunner(runner)
	{
		connect(this, &QTimer::timeout, [this] {
			if (BMessageRunner* runner = fRunner.load()) {
				fFiring = true;
				runner->Fire();
				fFiring = false;
			}
		});
	}

	// The runner is going: no more calls, and the timer goes when it is
	// safe (possibly from inside its own timeout).
	void Detach()
	{
		// Cleared first, so a timeout that comes before the queued stop finds no runner to call.
		// Deleting at once is ruled out while fFiring is set, because the timeout lambda still
		// writes to fFiring after Fire returns.
		fRunner = nullptr;
		if (QThread::currentThread() == thread() && !fFiring) {
			delete this;
			return;
		}
		QMetaObject::invokeMethod(this, [this] {
			stop();
			deleteLater();
		}, QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
	}

	// Starts or restarts the timer from any thread.
	void Restart(bigtime_t interval)
	{
		// Rounds microseconds up to whole milliseconds, at least 1: 1500 gives (1500 + 999) / 1000
		// = 2.
		int milliseconds = int(std::clamp<bigtime_t>((interval + 999) / 1000, 1, INT32_MAX));
		if (QThread::currentThread() == thread())
			start(milliseconds);
		else
			QMetaObject::invokeMethod(this, [this, milliseconds] { start(milliseconds); },
				Qt::QueuedConnection);
	}

	void Halt()
	{
		if (QThread::currentThread() == thread())
			stop();
		else
			QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
	}

private:
	std::atomic<BMessageRunner*> fRunner;
	bool fFiring = false;
};

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count)
{
	Init(target, message, interval, count, nullptr);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
	int32 count)
{
	Init(target, &message, interval, count, nullptr);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count, BMessenger replyTo)
{
	Init(target, message, interval, count, &replyTo);
}

void BMessageRunner::Init(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count, const BMessenger* replyTo)
{
	fTarget = target;
	if (replyTo) {
		fReplyTo = *replyTo;
		fHasReplyTo = true;
	}
	if (message == nullptr || interval <= 0 || count == 0 || count < -1) {
		fStatus = B_BAD_VALUE;
		return;
	}
	QCoreApplication* app = QCoreApplication::instance();
	if (app == nullptr) {
		fStatus = B_NO_INIT;
		return;
	}
	fMessage = *message;
	fInterval = interval;
	fCount = count;
	fTimer = new RunnerTimer(this);
	if (fTimer->thread() != app->thread())
		fTimer->moveToThread(app->thread());
	fTimer->Restart(fInterval);
	fStatus = B_OK;
}

BMessageRunner::~BMessageRunner()
{
	if (fTimer)
		fTimer->Detach();
}

void BMessageRunner::Fire()
{
	// Halt called from another thread is only queued, so a timeout can still arrive after the
	// count was set to 0.
	if (fCount == 0) {
		fTimer->stop();
		return;
	}
	BMessage copy(fMessage);
	if (fHasReplyTo)
		fTarget.SendMessage(&copy, fReplyTo);
	else
		fTarget.SendMessage(&copy, static_cast<BHandler*>(nullptr));
	// A count of 3 goes to 2, 1 and 0 and stops after the third send; -1 fails the first test and
	// is not counted down. The delete must stay the last step, as no member may be touched after
	// it.
	if (fCount > 0 && --fCount == 0) {
		fTimer->stop();
		if (fSelfDeleting)
			delete this;
	}
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
	if (fStatus != B_OK)
		return fStatus;
	if (interval <= 0)
		return B_BAD_VALUE;
	fInterval = interval;
	if (fCount != 0)
		fTimer->Restart(fInterval);
	return B_OK;
}

status_t BMessageRunner::SetCount(int32 count)
{
	if (fStatus != B_OK)
		return fStatus;
	if (count < -1)
		return B_BAD_VALUE;
	fCount = count;
	// A running timer is left alone so that its current interval is not cut short; one that ran
	// out starts again.
	if (fCount == 0)
		fTimer->Halt();
	else if (!fTimer->isActive())
		fTimer->Restart(fInterval);
	return B_OK;
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (interval)
		*interval = fInterval;
	if (count)
		*count = fCount;
	return B_OK;
}

status_t BMessageRunner::StartSending(BMessenger target, const BMessage* message,
	bigtime_t interval, int32 count)
{
	// Unlimited runs are refused here, since the caller gets no pointer with which to stop the
	// runner.
	if (count <= 0)
		return B_BAD_VALUE;
	return _StartSelfDeleting(new BMessageRunner(target, message, interval, count));
}

status_t BMessageRunner::StartSending(BMessenger target, const BMessage* message,
	bigtime_t interval, int32 count, BMessenger replyTo)
{
	if (count <= 0)
		return B_BAD_VALUE;
	return _StartSelfDeleting(new BMessageRunner(target, message, interval, count, replyTo));
}

status_t BMessageRunner::_StartSelfDeleting(BMessageRunner* runner)
{
	status_t status = runner->InitCheck();
	if (status != B_OK) {
		delete runner;
		return status;
	}
	runner->fSelfDeleting = true;
	return B_OK;
}
