/*
 * Builds event records from sample texts, makes others by plain-text import and names the first
 * difference between two records, so that a test can send an event out and back and compare the
 * results. Further helpers prepare folders and read the attributes of written event files.
 * MakeEvent() changes the shared Datum::fDFormat while it works and restores it at the end, so it
 * must not run alongside other code that depends on that setting.
 */
#include "ExchangeTestSupport.h"

#include "BNode.h"
#include "Datum.h"
#include "ImportSink.h"
#include "PlainImport.h"
#include "TestEnvironment.h"

EventFields MakeEvent(const EventSample& sample)
{
	EventFields event;
	event.SetField(FIELD_SUMMARY, sample.summary, true);
	event.SetField(FIELD_DESCRIPTION, sample.description, true);
	event.SetDescriptionText(sample.description);
	event.SetField(FIELD_LOCATION, sample.location, true);
	event.SetField(FIELD_CATEGORIE, sample.categories, true);
	event.SetField(FIELD_GROUP, sample.group, true);
	event.SetAlarmMenu(sample.alarm);
	event.SetRuleText(sample.rule);
	int32 saved = Datum::fDFormat;
	Datum::fDFormat = 0;
	event.SetField(FIELD_START, sample.start, true);
	// A sample without an end gets the start's text, so both times are equal.
	event.SetField(FIELD_END, sample.end[0] != '\0' ? sample.end : sample.start, true);
	event.UpdateAlarmCalc();
	// The texts as the form shows them: display style 1 of the value.
	event.SetStart(event.StartValue());
	event.SetEnd(event.EndValue());
	Datum::fDFormat = saved;
	// "Rule" gives state 4, "None" gives 0 and any other text, such as "PT15M", gives 1.
	event.SetAlarmState(std::string(sample.alarm) == "Rule" ? 4
		: std::string(sample.alarm) == "None" ? 0 : 1);
	return event;
}

EventFields ImportText(const std::string& text)
{
	EventFields event;
	PlainImport import(&event);
	import.Load(text);
	import.Run();
	return event;
}

std::string Difference(const EventFields& expected, const EventFields& actual)
{
	// The order must follow the field numbers, as the loop uses one index for both.
	static const char* kNames[] = {"summary", "description holder", "group", "start text",
		"end text", "location", "categories"};
	for (int32 i = 0; i < 7; i++) {
		// The description is compared through Description() below instead of through its form
		// field.
		if (i == FIELD_DESCRIPTION)
			continue;
		if (expected.GetField(i) != actual.GetField(i))
			return std::string(kNames[i]) + ": \"" + expected.GetField(i) + "\" != \""
				+ actual.GetField(i) + "\"";
	}
	if (expected.Description() != actual.Description())
		return "description: \"" + expected.Description() + "\" != \"" + actual.Description()
			+ "\"";
	if (expected.Alarm() != actual.Alarm())
		return "alarm: " + expected.Alarm() + " != " + actual.Alarm();
	if (expected.Rule() != actual.Rule())
		return "rule: \"" + expected.Rule() + "\" != \"" + actual.Rule() + "\"";
	if (expected.StartValue() != actual.StartValue())
		return "start: " + std::to_string(expected.StartValue()) + " != "
			+ std::to_string(actual.StartValue());
	if (expected.EndValue() != actual.EndValue())
		return "end: " + std::to_string(expected.EndValue()) + " != "
			+ std::to_string(actual.EndValue());
	if (expected.AlarmState() != actual.AlarmState())
		return "state: " + std::to_string(expected.AlarmState()) + " != "
			+ std::to_string(actual.AlarmState());
	return std::string();
}

std::string FreshFolder(const char* name)
{
	std::string path = testenv::Home() + "/" + name;
	testenv::RemoveTree(path);
	// Writing the marker file creates the folder again, so it holds ".keep" and nothing else.
	testenv::WriteFile(path + "/.keep", "");
	return path;
}

std::string ReadTextAttr(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	char buffer[4096];
	ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, buffer, sizeof(buffer));
	if (read <= 0)
		return std::string();
	// A stored final NUL is dropped: "Hi" with its NUL reads as 3 bytes and gives 2. Values longer
	// than the buffer come back cut to 4096 bytes.
	return std::string(buffer, size_t(read) - (buffer[read - 1] == '\0' ? 1 : 0));
}

int32 ReadTimeAttr(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	// Stays 0 when nothing is read, so a missing attribute and a stored 0 look the same to the
	// caller.
	int32 value = 0;
	node.ReadAttr(name, B_TIME_TYPE, 0, &value, sizeof(value));
	return value;
}
