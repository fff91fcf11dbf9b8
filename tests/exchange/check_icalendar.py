#!/usr/bin/python3
# Reads the export samples of FOLDER with python-icalendar (and dateutil for
# the rules) and compares them with FOLDER/expected.json. Exit 0 when every
# sample reads right, 1 on a mismatch, 77 when a library is missing.
import datetime
import json
import sys

try:
    import icalendar
    from dateutil import rrule
except ImportError as error:
    print("python-icalendar or dateutil missing: %s" % error)
    sys.exit(77)

folder = sys.argv[1]
expected = json.load(open(folder + "/expected.json", encoding="utf-8"))
failures = []


def check(sample, what, want, got):
    if want != got:
        failures.append("%s: %s: expected %r, read %r" % (sample["file"], what, want, got))


def wall(moment):
    return moment.strftime("%Y%m%dT%H%M%S")


for sample in expected:
    data = open(folder + "/" + sample["file"], "rb").read()
    try:
        calendar = icalendar.Calendar.from_ical(data)
    except Exception as error:
        failures.append("%s: not read: %s" % (sample["file"], error))
        continue
    events = [c for c in calendar.walk() if c.name == "VEVENT"]
    if len(events) != 1:
        failures.append("%s: %d events" % (sample["file"], len(events)))
        continue
    event = events[0]
    check(sample, "summary", sample["summary"], str(event.get("SUMMARY")))
    check(sample, "description", sample["description"], str(event.get("DESCRIPTION")))
    check(sample, "location", sample["location"], str(event.get("LOCATION")))
    categories = event.get("CATEGORIES")
    cats = [str(c) for c in categories.cats] if categories is not None else []
    check(sample, "categories", sample["categories"], cats)
    start = event.decoded("DTSTART")
    end = event.decoded("DTEND")
    if start.tzinfo is None:
        failures.append("%s: start without a zone" % sample["file"])
        continue
    check(sample, "start", sample["start"], int(start.timestamp()))
    check(sample, "end", sample["end"], int(end.timestamp()))
    alarms = [c for c in event.walk() if c.name == "VALARM"]
    if sample["trigger"] != 0:
        if len(alarms) != 1:
            failures.append("%s: %d alarms" % (sample["file"], len(alarms)))
        else:
            trigger = alarms[0].decoded("TRIGGER")
            check(sample, "trigger", sample["trigger"], int(trigger.total_seconds()))
    else:
        check(sample, "alarms", 0, len(alarms))
    if sample["rule"]:
        text = event.get("RRULE").to_ical().decode()
        excluded = set()
        exdates = event.get("EXDATE")
        for item in (exdates if isinstance(exdates, list) else [exdates] if exdates else []):
            for date in item.dts:
                excluded.add(wall(date.dt))
        if start.tzinfo is not None and getattr(start.tzinfo, "zone", None) is not None \
                and hasattr(start.tzinfo, "localize"):
            # pytz zones: iterate wall times, then give each its offset.
            naive = start.replace(tzinfo=None)
            rules = rrule.rrulestr(text, dtstart=naive)
            limit = naive + datetime.timedelta(days=365)
            # A wall time in a gap of the zone is the moment the offset
            # before the gap gives (RFC 5545), shown as the zone shows it.
            zone = start.tzinfo
            times = [wall(zone.normalize(zone.localize(t, is_dst=False)))
                     for t in rules.between(naive, limit, inc=True)]
        else:
            rules = rrule.rrulestr(text, dtstart=start)
            limit = start + datetime.timedelta(days=365)
            times = [wall(t) for t in rules.between(start, limit, inc=True)]
        times = [t for t in times if t not in excluded]
        check(sample, "occurrences", sample["occurrences"], times)

for failure in failures:
    print(failure)
print("python-icalendar %s: %d samples, %d mismatches" % (icalendar.__version__,
    len(expected), len(failures)))
sys.exit(1 if failures else 0)
