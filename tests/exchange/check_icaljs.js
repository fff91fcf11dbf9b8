// Reads the export samples of FOLDER with ical.js and compares them with
// FOLDER/expected.json. Usage: node check_icaljs.js FOLDER MODULES. Exit 0
// when every sample reads right, 1 on a mismatch, 77 when ical.js is missing.
const fs = require("fs");
const path = require("path");

let ICAL;
try {
	const module = require(path.join(process.argv[3], "node_modules", "ical.js"));
	ICAL = module.default || module;
} catch (error) {
	console.log("ical.js missing: " + error.message);
	process.exit(77);
}

const folder = process.argv[2];
const expected = JSON.parse(fs.readFileSync(path.join(folder, "expected.json"), "utf8"));
const failures = [];

function check(sample, what, want, got) {
	if (JSON.stringify(want) !== JSON.stringify(got))
		failures.push(`${sample.file}: ${what}: expected ${JSON.stringify(want)}, read ${JSON.stringify(got)}`);
}

function wall(time) {
	const two = (n) => String(n).padStart(2, "0");
	return `${time.year}${two(time.month)}${two(time.day)}T${two(time.hour)}${two(time.minute)}${two(time.second)}`;
}

for (const sample of expected) {
	const text = fs.readFileSync(path.join(folder, sample.file), "utf8");
	let calendar;
	try {
		calendar = new ICAL.Component(ICAL.parse(text));
	} catch (error) {
		failures.push(`${sample.file}: not read: ${error.message}`);
		continue;
	}
	for (const zone of calendar.getAllSubcomponents("vtimezone"))
		ICAL.TimezoneService.register(zone);
	const events = calendar.getAllSubcomponents("vevent");
	if (events.length !== 1) {
		failures.push(`${sample.file}: ${events.length} events`);
		continue;
	}
	const event = new ICAL.Event(events[0]);
	check(sample, "summary", sample.summary, event.summary);
	check(sample, "description", sample.description, event.description);
	check(sample, "location", sample.location, event.location);
	const categories = [];
	for (const property of events[0].getAllProperties("categories"))
		categories.push(...property.getValues());
	check(sample, "categories", sample.categories, categories);
	check(sample, "start", sample.start, event.startDate.toUnixTime());
	check(sample, "end", sample.end, event.endDate.toUnixTime());
	const alarms = events[0].getAllSubcomponents("valarm");
	if (sample.trigger !== 0) {
		if (alarms.length !== 1)
			failures.push(`${sample.file}: ${alarms.length} alarms`);
		else
			check(sample, "trigger", sample.trigger, alarms[0].getFirstPropertyValue("trigger").toSeconds());
	} else
		check(sample, "alarms", 0, alarms.length);
	if (sample.rule) {
		const iterator = event.iterator();
		const times = [];
		const limit = sample.start + 365 * 86400;
		for (let next = iterator.next(); next; next = iterator.next()) {
			const moment = next.toUnixTime();
			if (moment > limit)
				break;
			if (moment >= sample.start)
				times.push(wall(next));
		}
		check(sample, "occurrences", sample.occurrences, times);
	}
}

for (const failure of failures)
	console.log(failure);
console.log(`ical.js: ${expected.length} samples, ${failures.length} mismatches`);
process.exit(failures.length ? 1 : 0);
