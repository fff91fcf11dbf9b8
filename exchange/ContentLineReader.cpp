/*
 * Turns calendar or contact text into logical lines in one forward pass. NextPhysical moves the
 * position by one line, Next joins the lines that belong together, and Split takes the result
 * apart. The reader only views the text, so the caller must keep it alive and unchanged while
 * reading. The offsets of a line cover all the physical lines joined into it.
 */
#include "ContentLineReader.h"

#include <cctype>
#include <cstring>

namespace {

std::string Upper(std::string_view text)
{
	std::string result(text);
	// The cast matters because toupper is undefined for negative values, which bytes above 127 are
	// where char is signed.
	for (char& c : result)
		c = char(toupper((unsigned char)c));
	return result;
}

bool IsQuotedPrintable(const ContentLine& line)
{
	return line.ParamIs("ENCODING", "QUOTED-PRINTABLE");
}

} // namespace

const std::string* ContentLine::Param(const char* param) const
{
	// The comparison is exact, so callers pass the name in upper case; of repeated parameters the
	// first wins.
	for (const auto& item : params) {
		if (item.first == param)
			return &item.second;
	}
	return nullptr;
}

bool ContentLine::ParamIs(const char* param, const char* value) const
{
	const std::string* found = Param(param);
	return found != nullptr && strcasecmp(found->c_str(), value) == 0;
}

ContentLineReader::ContentLineReader(std::string_view text)
	:
	fText(text),
	fPos(0)
{
}

bool ContentLineReader::NextPhysical(std::string_view* line, size_t* begin, size_t* end)
{
	if (fPos >= fText.size())
		return false;
	*begin = fPos;
	size_t feed = fText.find('\n', fPos);
	// The end offset lies behind the line feed, while the returned line loses the feed and one
	// carriage return before it.
	size_t stop = feed == std::string_view::npos ? fText.size() : feed;
	*end = feed == std::string_view::npos ? fText.size() : feed + 1;
	size_t length = stop - fPos;
	if (length > 0 && fText[stop - 1] == '\r')
		length--;
	*line = fText.substr(fPos, length);
	fPos = *end;
	return true;
}

bool ContentLineReader::Next(ContentLine* line)
{
	std::string_view physical;
	size_t begin, end;
	while (true) {
		if (!NextPhysical(&physical, &begin, &end))
			return false;
		if (!physical.empty())
			break;
	}
	std::string logical(physical);
	line->begin = begin;
	line->end = end;
	// Continuation lines start with a blank or a tab.
	while (fPos < fText.size() && (fText[fPos] == ' ' || fText[fPos] == '\t')) {
		// Only the first blank belongs to the fold: "SUMMARY:Team" followed by a line with two
		// blanks and "lunch" gives "SUMMARY:Team lunch".
		NextPhysical(&physical, &begin, &end);
		logical.append(physical.substr(1));
		line->end = end;
	}
	// Splitting has to come before the next loop, as the encoding is known only from the
	// parameters. The loop appends whole lines, leading blanks included, and leaves the value
	// encoded.
	Split(logical, line);
	// Quoted-printable values go on after a line that ends in "=".
	while (IsQuotedPrintable(*line) && !line->value.empty() && line->value.back() == '='
			&& fPos < fText.size()) {
		line->value.pop_back();
		NextPhysical(&physical, &begin, &end);
		line->value.append(physical);
		line->end = end;
	}
	return true;
}

void ContentLineReader::Split(std::string_view logical, ContentLine* line)
{
	line->name.clear();
	line->params.clear();
	line->value.clear();

	// Takes "TEL;LABEL="a:b";HOME:5" apart as the name TEL, LABEL with a:b, TYPE with HOME, and
	// the value 5. A line without a colon has an empty value.
	size_t pos = 0;
	while (pos < logical.size() && logical[pos] != ';' && logical[pos] != ':')
		pos++;
	line->name = Upper(logical.substr(0, pos));
	while (pos < logical.size() && logical[pos] == ';') {
		pos++;
		size_t nameStart = pos;
		while (pos < logical.size() && logical[pos] != '=' && logical[pos] != ';'
				&& logical[pos] != ':')
			pos++;
		std::string name = Upper(logical.substr(nameStart, pos - nameStart));
		std::string value;
		if (pos < logical.size() && logical[pos] == '=') {
			pos++;
			// A value runs to the next ";" or ":" outside double quotes; a
			// list of values keeps its commas.
			bool quoted = false;
			while (pos < logical.size()) {
				char c = logical[pos];
				if (c == '"') {
					// The quotes only switch the state and are dropped from the value.
					quoted = !quoted;
					pos++;
					continue;
				}
				if (!quoted && (c == ';' || c == ':'))
					break;
				value.push_back(c);
				pos++;
			}
		} else if (!name.empty()) {
			// vCard 2.1 writes bare values: "TEL;HOME:", "DESCRIPTION;QUOTED-PRINTABLE:".
			if (name == "QUOTED-PRINTABLE" || name == "BASE64" || name == "8BIT") {
				value = name;
				name = "ENCODING";
			} else {
				value = name;
				name = "TYPE";
			}
		}
		line->params.emplace_back(std::move(name), std::move(value));
	}
	// Only this colon separates; later ones stay part of the value.
	if (pos < logical.size() && logical[pos] == ':')
		pos++;
	line->value = std::string(logical.substr(pos));
}

std::vector<ContentLine> ContentLineReader::ReadAll(std::string_view text)
{
	std::vector<ContentLine> lines;
	ContentLineReader reader(text);
	ContentLine line;
	// Moving the line out is fine, since Next fills every member again before the line is used.
	while (reader.Next(&line))
		lines.push_back(std::move(line));
	return lines;
}
