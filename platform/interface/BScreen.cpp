/*
 * Answers questions about a screen by its index in Qt's screen list. The list is read again on
 * each query, so an index that was valid can stop being so; the queries then return an empty
 * BRect, B_NO_COLOR_SPACE or false.
 */
#include "BScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include "QtSupport.h"

namespace {

QScreen* screen_for(screen_id id)
{
	// Qt can list screens only once the application object exists.
	qt_support::ensure_application();
	QList<QScreen*> screens = QGuiApplication::screens();
	if (id.id < 0 || id.id >= screens.size())
		return nullptr;
	return screens.at(id.id);
}

} // namespace

BScreen::BScreen(screen_id id) : fID(id) {}

BScreen::BScreen(BWindow*) : fID(B_MAIN_SCREEN_ID) {}

BScreen::~BScreen() = default;

bool BScreen::IsValid() const
{
	return screen_for(fID) != nullptr;
}

status_t BScreen::SetToNext()
{
	// fID changes only after the next index proves valid, so a failed call leaves the object on
	// its current screen.
	screen_id next = {fID.id + 1};
	if (screen_for(next) == nullptr)
		return B_ERROR;
	fID = next;
	return B_OK;
}

BRect BScreen::Frame() const
{
	QScreen* screen = screen_for(fID);
	if (screen == nullptr)
		return BRect();
	return qt_support::from_pixel_rect(screen->geometry());
}

BRect BScreen::AvailableFrame() const
{
	QScreen* screen = screen_for(fID);
	if (screen == nullptr)
		return BRect();
	return qt_support::from_pixel_rect(screen->availableGeometry());
}

color_space BScreen::ColorSpace() const
{
	QScreen* screen = screen_for(fID);
	if (screen == nullptr)
		return B_NO_COLOR_SPACE;
	int depth = screen->depth();
	// Tested from deepest to shallowest: 24 and 32 give B_RGB32, 16 gives B_RGB16, and 8 falls
	// through to B_CMAP8.
	if (depth >= 24)
		return B_RGB32;
	if (depth >= 16)
		return B_RGB16;
	if (depth >= 15)
		return B_RGB15;
	return B_CMAP8;
}
