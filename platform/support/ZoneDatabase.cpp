/*
 * Answers zone questions through QTimeZone, keeping the zones it has built in a cache shared by
 * the whole process. The public methods take sLock and then go through Zone(), directly or by
 * Known(). Resolve() turns a zone text from outside into a database name, which the other methods
 * expect.
 */
#include "ZoneDatabase.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace {

// Guards the map inside Zone(). Hold it while calling Zone() or Known() and for as long as the
// returned pointer is used, because a later call may empty the cache and destroy the zone. It is
// not recursive, so the public methods must not call each other while holding it.
std::mutex sLock;

const size_t kMaxCached = 64;

// Zones made once per name (building a QTimeZone reads its tz file); names
// that are no zone are not kept, and the cache stays small whatever names
// calendars bring.
const QTimeZone* Zone(const std::string& name)
{
	static std::map<std::string, QTimeZone> zones;
	auto found = zones.find(name);
	if (found != zones.end())
		return &found->second;
	QByteArray id(name.c_str());
	if (name.empty() || name.size() > 128 || !QTimeZone::isTimeZoneIdAvailable(id))
		return nullptr;
	QTimeZone zone(id);
	if (!zone.isValid())
		return nullptr;
	// The whole cache is dropped when a 65th zone arrives; zones still needed are built again on
	// demand.
	if (zones.size() >= kMaxCached)
		zones.clear();
	return &zones.emplace(name, zone).first->second;
}

bool Known(const std::string& name)
{
	return Zone(name) != nullptr;
}

} // namespace

bool ZoneDatabase::Resolve(const char* text, std::string* zone)
{
	if (text == nullptr)
		return false;
	std::string name(text);
	while (!name.empty() && (name.front() == ' ' || name.front() == '"'))
		name.erase(0, 1);
	while (!name.empty() && (name.back() == ' ' || name.back() == '"'))
		name.pop_back();
	if (name.empty() || name.size() > 256)
		return false;

	std::lock_guard<std::mutex> guard(sLock);
	if (Known(name)) {
		*zone = name;
		return true;
	}
	// Windows names are tried second, so a text that is itself a database name is kept as it
	// stands.
	QByteArray windows = QTimeZone::windowsIdToDefaultIanaId(QByteArray(name.c_str()));
	if (!windows.isEmpty() && Known(windows.toStdString())) {
		*zone = windows.toStdString();
		return true;
	}
	// A database name behind a path: try what follows each "/".
	for (size_t slash = name.find('/'); slash != std::string::npos;
			slash = name.find('/', slash + 1)) {
		// The longest tail comes first: "/example.org/2005_1/Europe/Berlin" fails twice before
		// "Europe/Berlin" matches. A tail must itself contain a "/", so "Berlin" alone is not
		// tried.
		std::string tail = name.substr(slash + 1);
		if (tail.find('/') != std::string::npos && Known(tail)) {
			*zone = tail;
			return true;
		}
	}
	return false;
}

std::string ZoneDatabase::LocalZone()
{
	const char* tz = getenv("TZ");
	if (tz != nullptr) {
		// A leading ":" is allowed in TZ and is no part of the name. Once TZ is set, even to an
		// empty text, the system's zone is not consulted.
		std::string name(tz[0] == ':' ? tz + 1 : tz);
		std::lock_guard<std::mutex> guard(sLock);
		return Known(name) ? name : std::string();
	}
	std::string name = QTimeZone::systemTimeZoneId().toStdString();
	std::lock_guard<std::mutex> guard(sLock);
	return Known(name) ? name : std::string();
}

bool ZoneDatabase::WallToUtc(const std::string& zone, int year, int month, int day, int hour,
	int minute, int second, int64* utc)
{
	std::lock_guard<std::mutex> guard(sLock);
	const QTimeZone* tz = Zone(zone);
	QDate date(year, month, day);
	QTime time(hour, minute, second);
	// QTime refuses hour 24 and second 60, so these fail here; *utc is left untouched on failure.
	if (tz == nullptr || !date.isValid() || !time.isValid())
		return false;
	QDateTime moment(date, time, *tz);
	if (!moment.isValid())
		return false;
	*utc = moment.toSecsSinceEpoch();
	return true;
}

int32 ZoneDatabase::OffsetAt(const std::string& zone, int64 utc)
{
	std::lock_guard<std::mutex> guard(sLock);
	const QTimeZone* tz = Zone(zone);
	// An unknown zone gives 0, the same answer as UTC.
	if (tz == nullptr)
		return 0;
	return tz->offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc()));
}

void ZoneDatabase::Transitions(const std::string& zone, int64 from, int64 to,
	std::vector<zone_transition>* transitions)
{
	transitions->clear();
	std::lock_guard<std::mutex> guard(sLock);
	const QTimeZone* tz = Zone(zone);
	if (tz == nullptr || !tz->hasTransitions())
		return;
	// Qt includes both ends of the range, so one second is taken off to leave out a change exactly
	// at "to".
	QTimeZone::OffsetDataList list = tz->transitions(
		QDateTime::fromSecsSinceEpoch(from, QTimeZone::utc()),
		QDateTime::fromSecsSinceEpoch(to - 1, QTimeZone::utc()));
	for (const QTimeZone::OffsetData& data : list) {
		int64 at = data.atUtc.toSecsSinceEpoch();
		zone_transition item;
		item.at = at;
		item.offsetBefore = tz->offsetFromUtc(QDateTime::fromSecsSinceEpoch(at - 1,
			QTimeZone::utc()));
		item.offsetAfter = data.offsetFromUtc;
		item.daylight = data.daylightTimeOffset != 0;
		item.abbreviation = data.abbreviation.toStdString();
		// Skips entries where just the abbreviation or the daylight flag changes. Berlin's change
		// of March 2024 stays, going from 3600 to 7200.
		if (item.offsetBefore != item.offsetAfter)
			transitions->push_back(item);
	}
}
