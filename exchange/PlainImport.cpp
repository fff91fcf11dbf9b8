/*
 * Fills an event form or record from calendar text or from loose keyword lines. Load must run
 * first: it splits the text into content lines and notes which belong to the event and which to
 * its alarm. Run then hands the fields to the sink in a fixed order, since the steps for the end,
 * the alarm and the rule read back what earlier ones stored there. fCalendar separates the reading
 * of real calendars from the looser one, and fInfo gathers a report of what was found.
 */
#include "PlainImport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "AttendeeBlock.h"
#include "Datum.h"
#include "EventFile.h"
#include "IcalDuration.h"
#include "IcalText.h"
#include "IcalTime.h"
#include "ImportSink.h"
#include "MailtoBuilder.h"
#include "RuleConversion.h"

namespace {

// Bounds how many open components are remembered, however deeply a text nests its BEGIN lines.
const size_t kMaxDepth = 64;

void ReplaceAll(std::string* text, const char* from, const char* to)
{
	size_t fromLength = strlen(from);
	size_t toLength = strlen(to);
	size_t pos = 0;
	while ((pos = text->find(from, pos)) != std::string::npos) {
		text->replace(pos, fromLength, to);
		// Going on behind the inserted text ends the loop even if to contains from.
		pos += toLength;
	}
}

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

// Every "=XX" as its byte; soft breaks go.
std::string DecodeQuotedPrintable(std::string_view text)
{
	std::string result;
	for (size_t i = 0; i < text.size(); i++) {
		// Both digits must be present, so a cut-off "=4" at the end stays as it is. "=E4" gives 14
		// * 16 + 4 = 228.
		if (text[i] == '=' && i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0
				&& HexDigit(text[i + 2]) >= 0) {
			result.push_back(char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
			i += 2;
		} else if (text[i] == '=' && i + 1 < text.size()
				&& (text[i + 1] == '\r' || text[i + 1] == '\n')) {
			i++;
			// A soft break may be CR, LF or both; the pair is skipped as one.
			if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
				i++;
		} else
			result.push_back(text[i]);
	}
	return result;
}

bool StartsWithNoCase(std::string_view text, const char* prefix)
{
	size_t length = strlen(prefix);
	// The size test must come first, as the view need not end with a zero.
	return text.size() >= length && strncasecmp(text.data(), prefix, length) == 0;
}

bool InIntRange(int64 time)
{
	// Datum is built from 32-bit seconds; the casts to int32 in this code rely on this test.
	return time >= INT32_MIN && time <= INT32_MAX;
}

} // namespace

// Only the pointer is kept, so the sink has to outlive the import.
PlainImport::PlainImport(ImportSink* sink)
	:
	fSink(sink),
	fCalendar(false)
{
}

void PlainImport::Load(std::string_view text)
{
	fLines = ContentLineReader::ReadAll(text);
	fEventLines.clear();
	fAlarmLines.clear();
	fInfo.clear();
	fCalendar = false;

	// The first VEVENT (or VTODO) is the event; without one, every line
	// outside a component is.
	bool hasEvent = false;
	// This pass settles the mode before any line is sorted. A VCALENDAR alone sets fCalendar but
	// not hasEvent, so its own lines then serve as the event.
	for (const ContentLine& line : fLines) {
		if (line.name == "BEGIN" && (line.value == "VEVENT" || line.value == "VTODO"
				|| line.value == "VCALENDAR")) {
			fCalendar = true;
			if (line.value != "VCALENDAR") {
				hasEvent = true;
				break;
			}
		}
	}
	std::vector<std::string> stack;
	bool inEvent = false;
	bool eventDone = false;
	for (size_t i = 0; i < fLines.size() && !eventDone; i++) {
		const ContentLine& line = fLines[i];
		if (line.name == "BEGIN") {
			if (stack.size() < kMaxDepth)
				stack.push_back(line.value);
			if (hasEvent && !inEvent && (line.value == "VEVENT" || line.value == "VTODO"))
				inEvent = true;
			continue;
		}
		if (line.name == "END") {
			if (!stack.empty()) {
				// An END closes the innermost open component, whatever name it gives. It finishes
				// the event only if that is a VEVENT or VTODO not directly inside another one;
				// reading stops there, so later events are ignored.
				bool closesEvent = inEvent && stack.size() >= 1
					&& (stack.back() == "VEVENT" || stack.back() == "VTODO")
					&& (stack.size() == 1 || (stack[stack.size() - 2] != "VEVENT"
						&& stack[stack.size() - 2] != "VTODO"));
				stack.pop_back();
				if (closesEvent)
					eventDone = true;
			}
			continue;
		}
		// The innermost component decides where a line belongs. This keeps an alarm's DESCRIPTION
		// from being taken for the event's. The stored indices refer to fLines and hold until the
		// next Load.
		std::string top = stack.empty() ? std::string() : stack.back();
		if (hasEvent) {
			if (!inEvent)
				continue;
			if (top == "VEVENT" || top == "VTODO")
				fEventLines.push_back(i);
			else if (top == "VALARM")
				fAlarmLines.push_back(i);
		} else {
			if (top.empty() || top == "VCALENDAR")
				fEventLines.push_back(i);
			else if (top == "VALARM")
				fAlarmLines.push_back(i);
		}
	}
}

const ContentLine* PlainImport::Find(const char* keyword, bool inAlarm) const
{
	size_t length = strlen(keyword);
	for (size_t index : inAlarm ? fAlarmLines : fEventLines) {
		const ContentLine& line = fLines[index];
		// Compares the beginning only, so "CATEGORIE" also finds CATEGORIES; the first match wins.
		// The pointer leads into fLines and is good until the next Load.
		if (line.name.compare(0, length, keyword) == 0)
			return &line;
	}
	return nullptr;
}

std::string PlainImport::TextValue(const ContentLine& line, int32 index) const
{
	std::string value;
	if (line.ParamIs("ENCODING", "QUOTED-PRINTABLE")) {
		// Only UTF-8 bytes can be decoded directly. With another charset the "=XX" codes are left
		// for IsoToUtf, which replaces them with UTF-8 characters; decoding them here would leave
		// single bytes that are not UTF-8.
		if (line.ParamIs("CHARSET", "UTF-8"))
			value = DecodeQuotedPrintable(line.value);
		else
			value = line.value;
		IsoToUtf(&value);
		return value;
	}
	if (!fCalendar) {
		value = line.value;
		if (index == FIELD_SUMMARY || index == FIELD_DESCRIPTION)
			IsoToUtf(&value);
		return value;
	}
	if (index == FIELD_CATEGORIE) {
		// Splitting before unescaping keeps an escaped comma from being taken for a separator.
		for (const std::string& item : IcalText::SplitList(line.value)) {
			if (!value.empty())
				value += ",";
			value += item;
		}
		return value;
	}
	return IcalText::Unescape(line.value);
}

bool PlainImport::TimeValue(const ContentLine& line, int64* time) const
{
	IcalTime::Form form = IcalTime::Read(line, time);
	if (form == IcalTime::kNotATime) {
		// As the date texts of the program read it: date, "T", time.
		std::string text;
		for (char c : line.value) {
			if (c != '\r')
				text.push_back(c);
		}
		// Pads a bare date to midnight and cuts anything longer: "20260329T010000+0100" is read as
		// "20260329T010000".
		text += "T000000";
		text.resize(15);
		// The date format is shared by the whole program, so it is set to 0 for this one reading
		// and put back afterwards.
		int32 saved = Datum::fDFormat;
		Datum::fDFormat = 0;
		{
			Datum value(text.c_str());
			*time = value.fTime;
		}
		Datum::fDFormat = saved;
	}
	// Read accepts years up to 2100, but 32-bit seconds end in January 2038, so a well-formed time
	// can still be refused.
	return InIntRange(*time);
}

bool PlainImport::SegmentFromPlain(const char* keyword, int32 index)
{
	const ContentLine* line = Find(keyword, false);
	// A missing keyword leaves the sink's field as it was and is noted in the report.
	if (line == nullptr) {
		fInfo += std::string(keyword) + " nf.\n";
		return false;
	}
	if (index == FIELD_START || index == FIELD_END) {
		int64 time;
		if (!TimeValue(*line, &time)) {
			fInfo += std::string(keyword) + " out of range\n";
			return false;
		}
		Datum value(int32(time), false);
		fSink->SetField(index, value.Styled(1), true);
		fInfo += " " + line->value + "\n";
		return true;
	}
	std::string value = TextValue(*line, index);
	fSink->SetField(index, value.c_str(), true);
	// The description exists both as a form field and as the text the user edits; both are set.
	if (index == FIELD_DESCRIPTION)
		fSink->SetDescriptionText(value.c_str());
	fInfo += " " + value + "\n";
	return true;
}

void PlainImport::IsoToUtf(std::string* text)
{
	static const char* kPairs[][2] = {
		{"=0D", "\n"}, {"=0A", ""}, {"=20", " "}, {"=3D", "="}, {"=E4", "ä"},
		{"=F6", "ö"}, {"=FC", "ü"}, {"=DF", "ß"}, {"=84", "'"}, {"=C4", "Ä"},
		{"=D6", "Ö"}, {"=DC", "Ü"}, {"=80", "€"}, {"=A3", "£"}, {"=A6", "¥"},
		{"=\r\n", ""}, {"\\n", "\n"}, {"\\,", ","}, {"\r", ""}};
	// The pairs are applied one after another over the whole text, so their order counts. "=0D=0A"
	// becomes one line feed, and "=\r\n" must go before the last pair removes the "\r" it needs.
	for (const auto& pair : kPairs)
		ReplaceAll(text, pair[0], pair[1]);
	if (!text->empty() && text->back() == '\n')
		text->pop_back();
}

// Rounds a lead in seconds up to the next choice: 1000 is over 900 and gives PT30M. Anything up to
// 300, zero included, gives PT5M, and anything over a day gives PT2D.
const char* PlainImport::AlarmChoiceForLead(int64 n)
{
	if (n <= 300)
		return "PT5M";
	if (n <= 600)
		return "PT10M";
	if (n <= 900)
		return "PT15M";
	if (n <= 1800)
		return "PT30M";
	if (n <= 3600)
		return "PT1H";
	if (n <= 7200)
		return "PT2H";
	if (n <= 10800)
		return "PT3H";
	if (n <= 21600)
		return "PT6H";
	if (n <= 86400)
		return "PT1D";
	return "PT2D";
}

void PlainImport::ImportLook4Alarm()
{
	const ContentLine* line = Find("TRIGGER", true);
	if (line == nullptr)
		line = Find("DURATION", true);
	// The event's own lines are searched only in loose text; in a real calendar a DURATION there
	// is the length of the event.
	if (line == nullptr && !fCalendar)
		line = Find("TRIGGER", false);
	if (line == nullptr && !fCalendar)
		line = Find("DURATION", false);
	if (line == nullptr) {
		fSink->SetAlarmMenu("None");
		fInfo += "TRIGGER nf.\n";
		return;
	}
	std::string value = line->value;
	// A value that is itself a menu choice is taken as it stands; the lead is worked out only for
	// the others.
	if (!fSink->SetAlarmMenu(value.c_str())) {
		int64 lead = 0;
		int64 amount, moment;
		int64 start = fSink->StartValue();
		if (line->ParamIs("VALUE", "DATE-TIME")
				|| IcalTime::Read(value, line->Param("TZID"), &moment) != IcalTime::kNotATime) {
			// A fixed moment is turned into its distance from the start: 09:45 for a start at
			// 10:00 gives 900.
			if (IcalTime::Read(value, line->Param("TZID"), &moment) != IcalTime::kNotATime)
				lead = start - moment;
		} else if (IcalDuration::Parse(value, &amount)) {
			if (line->ParamIs("RELATED", "END")) {
				int64 end = start;
				std::string endText = fSink->GetField(FIELD_END);
				if (!endText.empty()) {
					Datum value(endText.c_str());
					end = value.fTime;
				}
				// amount is signed and counts from the end. For a one-hour event and -4500, the
				// alarm falls at 3600 - 4500 = -900 from the start, so the lead is 900.
				lead = start - (end + amount);
			} else
				lead = amount;
		} else {
			// Loose forms: a number with M, H or D after it.
			std::string rest = value;
			size_t pt = rest.find("PT");
			if (pt != std::string::npos)
				rest.erase(pt, 2);
			// "15M", if it gets here, gives 15 * 60 = 900. The unit is looked for from the second
			// character on, and a text without a number gives 0.
			lead = atol(rest.c_str());
			if (rest.find('M', 1) != std::string::npos)
				lead *= 60;
			if (rest.find('H', 1) != std::string::npos)
				lead *= 3600;
			if (rest.find('D', 1) != std::string::npos)
				lead *= 86400;
		}
		// The sign is dropped, so -900 and 900 both choose PT15M.
		fSink->SetAlarmMenu(AlarmChoiceForLead(lead < 0 ? -lead : lead));
	}
	fSink->SetAlarmState(EV_STATE_WAIT);
	fInfo += " " + value + "\n";
}

void PlainImport::ImportLook4Rule()
{
	std::string value;
	for (size_t index : fEventLines) {
		const ContentLine& line = fLines[index];
		// In a calendar only RRULE lines count; in loose text any event line holding "FREQ=" may
		// carry the rule.
		if (line.name != "RRULE" && fCalendar)
			continue;
		// The search runs on an upper-case copy of equal length, so the position fits the
		// original, whose letter case is kept for the rule.
		std::string upper = line.value;
		for (char& c : upper)
			c = char(toupper((unsigned char)c));
		size_t freq = upper.find("FREQ=");
		if (freq != std::string::npos) {
			value = line.value.substr(freq);
			// Writes the key in capitals, whatever its case was, for the conversion below.
			value.replace(0, 5, "FREQ=");
			break;
		}
	}
	if (value.empty())
		return;
	std::string kind = value.substr(5);
	std::string rule;
	// The program's own rule texts may follow "FREQ=" directly and are kept unchanged. Others are
	// converted with the start value, so the start must already be in the sink.
	if (kind.compare(0, 4, "YM1 ") == 0 || kind.compare(0, 3, "MD ") == 0
			|| kind.compare(0, 3, "W1 ") == 0 || kind.compare(0, 3, "D1 ") == 0)
		rule = kind;
	else
		rule = RuleConversion::FromRRule(value, fSink->StartValue());
	// Returning here leaves the alarm choice made by ImportLook4Alarm in force.
	if (rule.empty()) {
		fInfo += "RRULE not of a rule kind: " + value + "\n";
		return;
	}
	fSink->SetRuleText(rule.c_str());
	fSink->SetAlarmState(EV_STATE_RULE);
	fSink->SetAlarmMenu("Rule");
	fInfo += " " + rule + "\n";
}

void PlainImport::AddToDescription(const char* keyword)
{
	std::vector<std::string> addresses;
	size_t length = strlen(keyword);
	for (size_t index : fEventLines) {
		const ContentLine& line = fLines[index];
		if (line.name.compare(0, length, keyword) != 0)
			continue;
		size_t mailto = 0;
		// Tries each position, since other text may come before the "mailto:"; the length test
		// keeps substr within the value. Lines without it are skipped.
		while (mailto + 7 <= line.value.size()
				&& !StartsWithNoCase(std::string_view(line.value).substr(mailto), "mailto:"))
			mailto++;
		if (mailto + 7 > line.value.size())
			continue;
		std::string address = line.value.substr(mailto + 7);
		while (!address.empty() && (address.back() == ' ' || address.back() == '\r'))
			address.pop_back();
		// A line feed inside an address would break the block's one address per line.
		if (!address.empty() && address.find('\n') == std::string::npos)
			addresses.push_back(address);
	}
	if (addresses.empty()) {
		fInfo += "nf.\n";
		return;
	}
	std::string description = fSink->GetField(FIELD_DESCRIPTION);
	size_t block = description.find("ATTENDEE;\n");
	if (block == std::string::npos) {
		description += std::string("\n\n") + keyword + ";";
		for (const std::string& address : addresses)
			description += "\n" + address;
		description += "\n";
	} else {
		// The block is there already (an export of this program): add the
		// addresses it lacks.
		std::vector<std::string> present;
		// Names are stripped for the comparison, so an entry with a name still counts as present.
		// Letter case matters.
		for (const std::string& line : AttendeeBlock::Addresses(description))
			present.push_back(MailtoBuilder::AddressPart(line));
		for (const std::string& address : addresses) {
			if (std::find(present.begin(), present.end(), address) != present.end())
				continue;
			if (!description.empty() && description.back() != '\n')
				description += "\n";
			description += address + "\n";
		}
	}
	fSink->SetDescriptionText(description.c_str());
	fSink->SetField(FIELD_DESCRIPTION, description.c_str(), true);
}

// Runs once Load has sorted the lines. Whether the start and end were found is kept for the search
// for a missing end.
void PlainImport::Run()
{
	SegmentFromPlain("SUMMARY", FIELD_SUMMARY);
	SegmentFromPlain("DESCRIPTION", FIELD_DESCRIPTION);
	bool start = SegmentFromPlain("DTSTART", FIELD_START);
	bool end = SegmentFromPlain("DTEND", FIELD_END);
	SegmentFromPlain("LOCATION", FIELD_LOCATION);
	SegmentFromPlain("CATEGORIE", FIELD_CATEGORIE);
	SegmentFromPlain("GROUP", FIELD_GROUP);

	// A link in angle brackets at the end of the summary goes to the
	// description.
	std::string summary = fSink->GetField(FIELD_SUMMARY);
	size_t http = summary.find("<http");
	// A summary that begins with the link keeps it, as it would otherwise be left empty.
	if (http != std::string::npos && http > 0) {
		size_t close = summary.find('>', http);
		std::string link = summary.substr(http, close == std::string::npos
			? std::string::npos : close - http + 1);
		// Blanks and line breaks that got into the link are removed, since they would break it.
		std::string clean;
		for (char c : link) {
			if (c != ' ' && c != '\n' && c != '\r')
				clean.push_back(c);
		}
		fSink->SetField(FIELD_SUMMARY, summary.substr(0, http).c_str(), true);
		std::string description = fSink->GetField(FIELD_DESCRIPTION) + "\n " + clean + "\n";
		fSink->SetDescriptionText(description.c_str());
	}

	// Without an end: a to-do's DUE, else the start and the event's DURATION.
	if (!end && fSink->GetField(FIELD_END).size() < 8) {
		// Fewer than 8 characters in the end field cannot hold a date, so the field counts as
		// unset.
		end = SegmentFromPlain("DUE", FIELD_END);
		const ContentLine* duration = Find("DURATION", false);
		int64 amount;
		// Only calendars qualify, because in loose text DURATION is read as the alarm's lead. A
		// negative length is refused.
		if (!end && start && fCalendar && duration != nullptr
				&& IcalDuration::Parse(duration->value, &amount) && amount >= 0) {
			Datum from(fSink->GetField(FIELD_START).c_str());
			// Adding in 64 bits lets the range test catch a sum that would overflow 32 bits.
			int64 until = int64(from.fTime) + amount;
			if (InIntRange(until)) {
				Datum value(int32(until), false);
				fSink->SetField(FIELD_END, value.Styled(1), true);
			}
		}
	}

	// The start value must be renewed first, as both the alarm and the rule are worked out from
	// it. The rule comes after the alarm because it replaces the alarm's choice and state with its
	// own.
	fSink->UpdateAlarmCalc();
	ImportLook4Alarm();
	ImportLook4Rule();
	AddToDescription("ATTENDEE");
}
