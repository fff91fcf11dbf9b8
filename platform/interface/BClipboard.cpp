/*
 * Exchanges plain text between a BMessage and Qt's clipboard. The outermost Lock() loads the text,
 * callers edit the message from Data(), and Commit() writes it back; Clear, Commit and Revert
 * return B_NOT_ALLOWED without a lock. Once someone watches, Qt's change signal drives both the
 * counter and the notifications.
 */
#include "BClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

#include "AppDefs.h"
#include "BMessage.h"
#include "QtSupport.h"

namespace {

// Built during static initialisation, so the constructor leaves Qt alone and the methods that need
// it call ensure_application() first.
BClipboard sSystemClipboard("system");

} // namespace

BClipboard* be_clipboard = &sSystemClipboard;

BClipboard::BClipboard(const char* name, bool) : fName(name != nullptr ? name : ""), fData(nullptr)
{
}

BClipboard::~BClipboard()
{
	delete fData;
}

void BClipboard::_Load()
{
	if (fData == nullptr)
		fData = new BMessage(0);
	// Emptied before Qt is asked, so that without desktop text Data() is an empty message rather
	// than old content.
	fData->MakeEmpty();
	qt_support::ensure_application();
	QClipboard* clipboard = QGuiApplication::clipboard();
	if (clipboard == nullptr)
		return;
	const QMimeData* mime = clipboard->mimeData();
	if (mime == nullptr || !mime->hasText())
		return;
	QByteArray text = mime->text().toUtf8();
	fData->AddData("text/plain", B_MIME_TYPE, text.constData(), text.size());
}

bool BClipboard::Lock()
{
	// A nested lock must not reload, or it would throw away edits not yet committed.
	if (fLockCount++ == 0)
		_Load();
	return true;
}

void BClipboard::Unlock()
{
	if (fLockCount > 0)
		fLockCount--;
}

status_t BClipboard::Clear()
{
	if (fLockCount == 0)
		return B_NOT_ALLOWED;
	fData->MakeEmpty();
	return B_OK;
}

status_t BClipboard::Commit()
{
	return Commit(false);
}

status_t BClipboard::Commit(bool)
{
	if (fLockCount == 0)
		return B_NOT_ALLOWED;
	qt_support::ensure_application();
	QClipboard* clipboard = QGuiApplication::clipboard();
	if (clipboard == nullptr)
		return B_ERROR;
	const void* data = nullptr;
	ssize_t size = 0;
	// A message without text clears the desktop's clipboard.
	if (fData->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
		clipboard->setText(QString::fromUtf8(static_cast<const char*>(data), int(size)));
	else
		clipboard->clear();
	// When connected, _Changed() does the counting; adding one here too would count the same
	// change twice.
	if (!fConnected)
		fCount++;
	return B_OK;
}

status_t BClipboard::Revert()
{
	if (fLockCount == 0)
		return B_NOT_ALLOWED;
	_Load();
	return B_OK;
}

BMessage* BClipboard::Data() const
{
	return fLockCount > 0 ? fData : nullptr;
}

uint32 BClipboard::SystemCount() const
{
	return fCount;
}

status_t BClipboard::StartWatching(BMessenger target)
{
	if (!target.IsValid())
		return B_BAD_VALUE;
	qt_support::ensure_application();
	if (!fConnected && QGuiApplication::clipboard() != nullptr) {
		fConnected = true;
		QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
			QGuiApplication::clipboard(), [this] { _Changed(); });
	}
	// A target added twice is notified twice, and StopWatching() removes one entry at a time.
	fWatchers.push_back(target);
	return B_OK;
}

status_t BClipboard::StopWatching(BMessenger target)
{
	for (auto at = fWatchers.begin(); at != fWatchers.end(); ++at) {
		if (*at == target) {
			fWatchers.erase(at);
			return B_OK;
		}
	}
	return B_BAD_VALUE;
}

void BClipboard::_Changed()
{
	fCount++;
	// StopWatching() erases from fWatchers, which would invalidate the iterators of a loop over
	// it, so the loop uses a copy.
	std::vector<BMessenger> watchers = fWatchers;
	for (const BMessenger& watcher : watchers) {
		BMessage message(B_CLIPBOARD_CHANGED);
		if (watcher.SendMessage(&message) != B_OK)
			StopWatching(watcher);
	}
}
