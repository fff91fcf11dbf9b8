/*
 * Converts between time values, local calendar fields and date texts. Both constructors end in
 * SetFrom, which derives the fields from one time value, and the text constructor first takes the
 * date apart in the order held by fDFormat. Styled goes the other way: it formats the broken-down
 * time with English names and then swaps in the current labels. The count of living values also
 * decides when the date order is read from the settings again. Display texts sit in static
 * buffers, so a caller copies one before asking for the next.
 */
#include "Datum.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Clock.h"
#include "Diagnostics.h"
#include "LabelTable.h"
#include "BFile.h"
#include "BPath.h"
#include "FindDirectory.h"
#include "SettingsReader.h"

// Also the trigger for reading the settings: a value built while the count is 0 loads fDFormat
// again. A changed date order therefore takes effect only after every existing value is gone.
int32 Datum::datumC = 0;
int32 Datum::fDFormat = 0;

namespace {

const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
	"Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonths[12] = {"January", "February", "March", "April", "May", "June",
	"July", "August", "September", "October", "November", "December"};

char sStyledBuffer[64];
// Holds the longest text of getNow exactly: 19 characters such as "2024/06/12 18:00:00" and the
// terminator.
char sNowBuffer[20];

// strftime with English names whatever locale the process runs in: %a, %b
// and %B are expanded here, the numeric conversions by the C library.
size_t FormatTime(char* buffer, size_t size, const char* format, const struct tm& tm)
{
	char expanded[256];
	size_t used = 0;
	for (const char* p = format; *p != '\0' && used + 1 < sizeof(expanded); p++) {
		const char* name = nullptr;
		if (p[0] == '%' && p[1] != '\0') {
			int wday = tm.tm_wday >= 0 && tm.tm_wday < 7 ? tm.tm_wday : 0;
			int mon = tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0;
			if (p[1] == 'a')
				name = kShortDays[wday];
			else if (p[1] == 'b')
				name = kShortMonths[mon];
			else if (p[1] == 'B')
				name = kMonths[mon];
		}
		if (name != nullptr) {
			size_t length = strlen(name);
			if (used + length + 1 >= sizeof(expanded))
				break;
			memcpy(expanded + used, name, length);
			used += length;
			p++;
			continue;
		}
		expanded[used++] = *p;
		// A percent sign and its letter are copied as a pair, so in "%%b" the second sign cannot
		// pair with the b and be taken for a month name.
		if (p[0] == '%' && p[1] != '\0' && used + 1 < sizeof(expanded))
			expanded[used++] = *++p;
	}
	expanded[used] = '\0';
	if (size == 0)
		return 0;
	// strftime returns 0 both for an empty result and for one that does not fit, so the empty
	// format is settled before the call.
	if (expanded[0] == '\0') {
		buffer[0] = '\0';
		return 0;
	}
	size_t written = strftime(buffer, size, expanded, &tm);
	// After a return of 0 the contents of the buffer are unspecified, so it is made an empty
	// string.
	if (written == 0)
		buffer[0] = '\0';
	return written;
}

// Replaces the first occurrence of the English text of each label of a run
// by the label's current text, when the untranslated text holds it.
void TranslateRun(std::string& built, const std::string& original, int first, int last)
{
	for (int i = first; i <= last; i++) {
		const char* english = eLabel[i];
		// The untranslated text decides whether a label applies. Words brought in by earlier
		// replacements cannot make a label apply that the original did not hold.
		if (original.find(english) == std::string::npos)
			continue;
		size_t at = built.find(english);
		if (at == std::string::npos)
			continue;
		// Before the label list is filled every label reads "-nf-"; the
		// English text stays then.
		const char* label = getLabel(i);
		if (strcmp(label, "-nf-") == 0)
			continue;
		built.replace(at, strlen(english), label);
	}
}

// Hours, minutes and seconds written as two digits each after the first
// capital T; missing or non-numeric fields are 0.
void ReadTimeFields(const char* text, int& hours, int& minutes, int& seconds)
{
	hours = minutes = seconds = 0;
	if (text == nullptr)
		return;
	const char* t = strchr(text, 'T');
	if (t == nullptr)
		return;
	t++;
	int* fields[3] = {&hours, &minutes, &seconds};
	for (int i = 0; i < 3; i++) {
		char part[3] = {0, 0, 0};
		// Stops at the terminator without stepping over it, so the remaining parts stay empty and
		// become 0: "T0930" gives 9, 30 and 0.
		for (int k = 0; k < 2 && *t != '\0'; k++)
			part[k] = *t++;
		*fields[i] = isdigit((unsigned char)part[0]) ? atoi(part) : 0;
	}
}

// Reads up to seven characters from a position. A range past the end of the text is cut short, and
// an empty one gives 0.
int ReadNumber(const char* text, int from, int length)
{
	char part[8];
	int size = 0;
	int textLength = int(strlen(text));
	for (int i = from; i < from + length && i < textLength && size < 7; i++)
		part[size++] = text[i];
	part[size] = '\0';
	return atoi(part);
}

} // namespace

Datum::Datum(int32 time, bool verbose)
{
	if (datumC == 0)
		fDFormat = GetGlobalDateFormat();
	SetFrom(time, verbose);
	datumC++;
}

Datum::Datum(const char* text, bool verbose)
{
	if (datumC == 0)
		fDFormat = GetGlobalDateFormat();

	// The length is taken before separators are dropped. Eight characters are the least a full
	// date such as "20240612" needs.
	if (text == nullptr || strlen(text) < 8) {
		SetFrom(int32(real_time_clock()), verbose);
		datumC++;
		return;
	}

	// Date texts have at most 31 characters.
	char clean[40];
	// Squeezes out the separators so that each field has a fixed position: "2024.06.12 18:00"
	// becomes "202406121800", then "20240612T1800" once the T is in. The copy is limited to 31
	// characters, which leaves room in the buffer for that T.
	size_t used = 0;
	for (size_t i = 0; text[i] != '\0' && i < 31; i++) {
		if (strchr(" .,;:Z/", text[i]) != nullptr)
			continue;
		clean[used++] = text[i];
	}
	clean[used] = '\0';
	if (strchr(clean, 'T') == nullptr && strchr(clean, 't') == nullptr) {
		size_t at = used < 8 ? used : 8;
		// The moved length includes the terminator. With fewer than eight characters left, the T
		// simply goes to the end.
		memmove(clean + at + 1, clean + at, used - at + 1);
		clean[at] = 'T';
	}

	int year, month, day;
	switch (fDFormat) {
		case 1:
			month = ReadNumber(clean, 0, 2);
			day = ReadNumber(clean, 2, 2);
			year = ReadNumber(clean, 4, 4);
			break;
		case 2:
			day = ReadNumber(clean, 0, 2);
			month = ReadNumber(clean, 2, 2);
			year = ReadNumber(clean, 4, 4);
			break;
		default:
			year = ReadNumber(clean, 0, 4);
			month = ReadNumber(clean, 4, 2);
			day = ReadNumber(clean, 6, 2);
			break;
	}
	int hours, minutes, seconds;
	ReadTimeFields(clean, hours, minutes, seconds);

	time_t value = time_t(local_time_seconds(year, month, day, hours, minutes, seconds));
	if (verbose)
		diagnostic("Datum: '%s' -> '%s' (order %d) -> %ld\n", text, clean, int(fDFormat),
			long(value));
	SetFrom(int32(value), verbose);
	datumC++;
}

// Written out because a copy has to be counted too: the destructor lowers datumC for copies as
// well, and the count would otherwise fall below the number of living values.
Datum::Datum(const Datum& other)
	:
	fTime(other.fTime),
	fYDay(other.fYDay),
	fWDay(other.fWDay),
	fSec(other.fSec),
	fxDay(other.fxDay),
	fYear(other.fYear),
	fMonth(other.fMonth),
	fDay(other.fDay),
	fHour(other.fHour),
	fMinute(other.fMinute),
	fWeek(other.fWeek),
	fTm(other.fTm)
{
	datumC++;
}

Datum::~Datum()
{
	datumC--;
}

// The one place that fills the fields, so they agree with each other and with fTime. Assigning a
// public field later leaves the others as they were.
void Datum::SetFrom(int32 time, bool verbose)
{
	fTime = time;
	time_t value = time;
	memset(&fTm, 0, sizeof(fTm));
	localtime_r(&value, &fTm);
	fYDay = fTm.tm_yday + 1;
	fWDay = fTm.tm_wday;
	fSec = fTm.tm_sec + 60 * fTm.tm_min + 3600 * fTm.tm_hour;
	fYear = fTm.tm_year + 1900;
	fMonth = fTm.tm_mon + 1;
	fDay = fTm.tm_mday;
	fHour = fTm.tm_hour;
	fMinute = fTm.tm_min;
	fWeek = (fDay - 1) / 7;
	// Orders days across years, as the day of the year stays below 1000: 1 March 2024 is 2024061,
	// and 31 December 2023 is the smaller 2023365.
	fxDay = fYear * 1000 + fYDay;
	if (verbose)
		PrintToStream();
}

const char* Datum::Styled(int style) const
{
	const char* format;
	switch (style) {
		case 0: format = "%Y%m%dT%H%M%S"; break;
		case 2: format = "%Y.%m.%d %H:%M"; break;
		case 3: format = "%Y.%m.%d %H:%M %b %a"; break;
		case 4: format = "%d.%b.%y %H:%M %a"; break;
		case 5:
			if (fDFormat == 1)
				format = "Next: %a.  %b/%d/%Y  %H:%M";
			else if (fDFormat == 2)
				format = "Next: %a.  %d.%b.%Y  %H:%M";
			else
				format = "Next: %a.  %Y.%b.%d  %H:%M";
			break;
		case 6: format = ": %a.  %d.%b.%Y  %H:%M"; break;
		case 7: format = "%B %Y"; break;
		case 10: format = "%a"; break;
		case 11: format = "%Y %b. %d -%a."; break;
		case 12: format = "%H:%M "; break;
		case 13: format = "[%Y:%m:%d]"; break;
		case 14: format = "%d %a."; break;
		case 15: format = "%b. %Y"; break;
		case 20: format = " D1 %d %H:00 #0"; break;
		case 30: format = "%Y/%m/%d %H:%M"; break;
		default:
			if (fDFormat == 1)
				format = "%m/%d/%Y %H:%M";
			else if (fDFormat == 2)
				format = "%d.%m.%Y %H:%M";
			else
				format = "%Y.%m.%d %H:%M";
			break;
	}

	char text[64];
	FormatTime(text, sizeof(text), format, fTm);
	if (style == 10 && strlen(text) > 2)
		text[2] = '\0';
	else if (style == 20) {
		// Puts the marker and the month in front, making a yearly rule that ReadRuleSections can
		// take apart: 24 June at 18:25 gives "YM1 6 D1 24 18:00 #0", with the minutes fixed at 00.
		char rule[64];
		snprintf(rule, sizeof(rule), "YM1 %ld%s", long(fMonth), text);
		strcpy(text, rule);
	}

	std::string original(text);
	std::string built(text);
	TranslateRun(built, original, 130, 136);
	TranslateRun(built, original, 75, 86);
	TranslateRun(built, original, 140, 151);
	TranslateRun(built, original, 139, 139);

	// Labels may be longer than the English names. A text that no longer fits the shared buffer
	// with its terminator becomes empty instead of being cut.
	if (built.size() > 63)
		built.clear();
	memcpy(sStyledBuffer, built.c_str(), built.size() + 1);
	return sStyledBuffer;
}

void Datum::PrintToStream() const
{
	diagnostic("Datum %ld: %04ld-%02ld-%02ld %02ld:%02ld wday %ld yday %ld sec %ld key %ld "
		"week %ld (count %ld, order %ld)\n", long(fTime), long(fYear), long(fMonth),
		long(fDay), long(fHour), long(fMinute), long(fWDay), long(fYDay), long(fSec),
		long(fxDay), long(fWeek), long(datumC), long(fDFormat));
}

// A missing folder or a setting of another size gives 0. Other numbers pass through unchecked, and
// the text constructor and Styled treat anything but 1 and 2 as year first.
int32 GetGlobalDateFormat()
{
	int32 order = 0;
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return 0;
	path.Append("Agendo/Vigilo_settings");
	if (SettingsReader::Read(path.Path(), "time_format", B_INT32_TYPE, &order, sizeof(order),
			sizeof(order)) != ssize_t(sizeof(order)))
		return 0;
	return order;
}

const char* getNow(bool withSeconds, int32 order)
{
	const char* format;
	switch (order) {
		case 1: format = withSeconds ? "%m/%d/%Y %H:%M:%S" : "%m/%d/%Y %H:%M"; break;
		case 2: format = withSeconds ? "%d/%m/%Y %H:%M:%S" : "%d/%m/%Y %H:%M"; break;
		default: format = withSeconds ? "%Y/%m/%d %H:%M:%S" : "%Y/%m/%d %H:%M"; break;
	}
	time_t now = real_time_clock();
	struct tm tm;
	localtime_r(&now, &tm);
	if (strftime(sNowBuffer, sizeof(sNowBuffer), format, &tm) == 0)
		sNowBuffer[0] = '\0';
	return sNowBuffer;
}

bool isSchaltjahr(int year)
{
	return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int TagePerMonat(int month, int year)
{
	if (month > 11) {
		year += month / 12;
		month %= 12;
	} else if (month < 0) {
		// Rounds up to whole years, so that month -1 becomes December of the year before, and -13
		// December two years back.
		int back = (11 - month) / 12;
		year -= back;
		month += 12 * back;
	}
	static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	if (month == 1 && isSchaltjahr(year))
		return 29;
	return kDays[month];
}

// Adds the length of the first year when the second value lies in the next one: 31 December 2023
// to 1 January 2024 is 1 - 365 + 365 = 1. Wider gaps need CalendarDays.
int32 FutureDays(const Datum* from, const Datum* to)
{
	if (from == nullptr || to == nullptr)
		return 0;
	int32 days = to->fYDay - from->fYDay;
	if (to->fYear == from->fYear + 1)
		days += isSchaltjahr(from->fYear) ? 366 : 365;
	return days;
}

// "20240612T093000" gives 34200. A null text or one without a T gives 0, which a caller cannot
// tell from midnight.
int32 TimeInSek(const char* text)
{
	int hours, minutes, seconds;
	ReadTimeFields(text, hours, minutes, seconds);
	return hours * 3600 + minutes * 60 + seconds;
}
