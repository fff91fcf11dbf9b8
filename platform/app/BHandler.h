// An object that handles messages inside a looper. Handlers form a chain:
// what MessageReceived does not handle goes to the next handler.
#pragma once

#include <string>

#include "BArchivable.h"
#include "SupportDefs.h"

class BLooper;
class BMessage;

class BHandler : public BArchivable {
public:
	explicit BHandler(const char* name = nullptr);
	// From an archive: the name is the field "_name".
	explicit BHandler(BMessage* archive);
	~BHandler() override;

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

	// The default passes the message to the next handler; at the end of the
	// chain a sender that waits gets B_MESSAGE_NOT_UNDERSTOOD.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }
	void SetName(const char* name);
	const char* Name() const;
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	// Locks the handler's looper; false when the handler has none.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	// A number that names this handler for as long as it exists; messengers
	// keep it, so a handler that is gone is never reached.
	int32 Token() const { return fToken; }
	// The live handler of a token, or null.
	static BHandler* FromToken(int32 token);

private:
	friend class BLooper;
	void SetLooper(BLooper* looper);

	std::string fName;
	bool fHasName = false;
	BLooper* fLooper = nullptr;
	BHandler* fNextHandler = nullptr;
	int32 fToken;
};
