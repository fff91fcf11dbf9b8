#!/usr/bin/python3
# Writes a calendar with python-icalendar into the file given: the events
# the import test expects. Exit 77 when the library is missing.
import datetime
import sys

try:
    import icalendar
    import pytz
except ImportError as error:
    print("python-icalendar missing: %s" % error)
    sys.exit(77)

berlin = pytz.timezone("Europe/Berlin")
calendar = icalendar.Calendar()
calendar.add("prodid", "-//Example//python-icalendar//EN")
calendar.add("version", "2.0")

event = icalendar.Event()
event.add("uid", "one@example.org")
event.add("summary", "Budget, Q3; draft \\ final")
event.add("description", "Line one\nLine two, with comma; and more text to make the line long "
          "enough for folding äöü €")
event.add("location", "Room 4, floor 2")
event.add("categories", ["Work", "Team"])
event.add("dtstart", datetime.datetime(2026, 3, 29, 1, 30, tzinfo=pytz.utc))
event.add("dtend", datetime.datetime(2026, 3, 29, 2, 30, tzinfo=pytz.utc))
event.add("dtstamp", datetime.datetime(2026, 3, 1, tzinfo=pytz.utc))
organizer = icalendar.vCalAddress("mailto:boss@example.org")
organizer.params["cn"] = icalendar.vText("The Boss")
event["organizer"] = organizer
attendee = icalendar.vCalAddress("mailto:anna@example.org")
attendee.params["cn"] = icalendar.vText("Anna")
event.add("attendee", attendee, encode=0)
event.add("x-custom-thing", "value, with comma")
alarm = icalendar.Alarm()
alarm.add("action", "DISPLAY")
alarm.add("description", "Reminder")
alarm.add("trigger", datetime.timedelta(minutes=-45))
event.add_component(alarm)
calendar.add_component(event)

event = icalendar.Event()
event.add("uid", "two@example.org")
event.add("summary", "Weekly in Berlin")
event.add("dtstart", berlin.localize(datetime.datetime(2026, 10, 26, 8, 15)))
event.add("dtend", berlin.localize(datetime.datetime(2026, 10, 26, 9, 0)))
event.add("rrule", {"freq": "weekly", "byday": ["mo", "we"]})
calendar.add_component(event)

event = icalendar.Event()
event.add("uid", "three@example.org")
event.add("summary", "Whole day")
event.add("dtstart", datetime.date(2026, 12, 24))
event.add("dtend", datetime.date(2026, 12, 25))
calendar.add_component(event)

open(sys.argv[1], "wb").write(calendar.to_ical())
