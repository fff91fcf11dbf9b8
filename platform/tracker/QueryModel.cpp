/*
 * Turns a stored query predicate into a sorted table of display text. Setting the predicate resets
 * the rows, the cache and the columns; a refresh then runs the query, collects the types of the
 * matches, derives the columns from them and fills in one text per column and file. A cache keyed
 * by path spares unchanged files the attribute reads, with the status time deciding about reuse.
 * The new table is compared with the previous one, so the caller learns whether a redraw is
 * needed. The window frame helpers are static and touch none of this state.
 */
#include "QueryModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "BEntry.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BQuery.h"
#include "BString.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "Clock.h"
#include "Diagnostics.h"

namespace {

// Values longer than this are cut for display.
constexpr size_t kMaxShown = 256;

// Makes a value fit a single table cell. A text of 300 characters comes out as its first 256 plus
// three dots, 259 in all; one of exactly 256 stays whole.
std::string OneLine(std::string text)
{
	for (char& c : text)
		if (c == '\n' || c == '\r' || c == '\t')
			c = ' ';
	if (text.size() > kMaxShown)
		text = text.substr(0, kMaxShown) + "...";
	return text;
}

} // namespace

// A status time of -1, from a failed stat, never counts as fresh. With a change in second 100, an
// entry read in second 102 is stale (102 - 100 is not above 2), while one read in second 103 may
// be reused.
bool QueryModel::Fresh(const Cached& cached, int64 changed)
{
	// Status times are coarse on some file systems: a file that changed
	// shortly before it was read is read again.
	return changed >= 0 && cached.changed == changed
		&& cached.readAt - changed / 1000000000 > 2;
}

status_t QueryModel::SetTo(const char* queryFile)
{
	if (!queryFile)
		return B_BAD_VALUE;
	BNode node(queryFile);
	status_t status = node.InitCheck();
	if (status != B_OK)
		return status;
	BString predicate;
	status = node.ReadAttrString(B_QUERY_PREDICATE_ATTR, &predicate);
	if (status != B_OK || predicate.Length() == 0)
		return B_BAD_VALUE;
	// Stored only once the predicate has been read, so the error returns above leave the model as
	// it was.
	fQueryFile = queryFile;
	return SetPredicate(predicate.String());
}

// Only emptiness is tested here; the syntax is judged when Refresh hands the predicate to the
// query. The columns are built at once from the predicate's type, so they exist before the first
// refresh.
status_t QueryModel::SetPredicate(const char* predicate)
{
	if (!predicate || !predicate[0])
		return B_BAD_VALUE;
	fPredicate = predicate;
	fRows.clear();
	fCache.clear();
	BuildColumns({PredicateType(fPredicate)});
	return B_OK;
}

std::string QueryModel::PredicateType(const std::string& predicate)
{
	const char* key = "BEOS:TYPE";
	size_t at = predicate.find(key);
	while (at != std::string::npos) {
		size_t p = at + strlen(key);
		while (p < predicate.size() && predicate[p] == ' ')
			p++;
		if (predicate.compare(p, 2, "==") == 0)
			p += 2;
		else if (p < predicate.size() && predicate[p] == '=')
			p += 1;
		else {
			at = predicate.find(key, at + 1);
			continue;
		}
		while (p < predicate.size() && predicate[p] == ' ')
			p++;
		if (p < predicate.size() && (predicate[p] == '\'' || predicate[p] == '"')) {
			char quote = predicate[p];
			size_t end = predicate.find(quote, p + 1);
			if (end != std::string::npos) {
				std::string type = predicate.substr(p + 1, end - p - 1);
				if (BMimeType::IsValid(type.c_str()) && type.find_first_of("*?[") == std::string::npos)
					return type;
			}
		}
		at = predicate.find(key, at + 1);
	}
	return std::string();
}

// The order of the types sets the order of the columns, and when two types describe the same
// attribute the first description wins. A type that is empty or has no attribute description adds
// nothing, so the name column may stand alone.
void QueryModel::BuildColumns(const std::vector<std::string>& types)
{
	fColumns.clear();
	Column name;
	name.title = "Name";
	name.width = 160;
	fColumns.push_back(name);
	for (const std::string& type : types) {
		if (type.empty())
			continue;
		BMimeType mime(type.c_str());
		BMessage info;
		if (mime.InitCheck() != B_OK || mime.GetAttrInfo(&info) != B_OK)
			continue;
		const char* attribute;
		for (int32 i = 0; info.FindString("attr:name", i, &attribute) == B_OK; i++) {
			bool viewable = true;
			info.FindBool("attr:viewable", i, &viewable);
			if (!viewable)
				continue;
			bool known = false;
			for (const Column& column : fColumns)
				known = known || column.attribute == attribute;
			if (known)
				continue;
			Column column;
			column.attribute = attribute;
			const char* title = nullptr;
			column.title = info.FindString("attr:public_name", i, &title) == B_OK && title
				? title : attribute;
			int32 value = 0;
			if (info.FindInt32("attr:type", i, &value) == B_OK)
				column.type = type_code(value);
			if (info.FindInt32("attr:width", i, &value) == B_OK && value > 0)
				column.width = value;
			if (info.FindInt32("attr:alignment", i, &value) == B_OK)
				column.alignment = value;
			fColumns.push_back(column);
		}
	}
}

// Numbers are copied out with memcpy because the buffer need not be aligned for them. A number too
// short for its type gives an empty text instead of a read past the end of the data.
std::string QueryModel::FormatValue(type_code type, const void* data, size_t size)
{
	if (!data || size == 0)
		return std::string();
	const char* bytes = (const char*)data;
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
		case B_MIME_TYPE: {
			// Stops at the first NUL or at the end of the data, so text stored without a
			// terminator works too.
			size_t length = strnlen(bytes, size);
			return OneLine(std::string(bytes, length));
		}
		case B_TIME_TYPE: {
			int64 seconds = 0;
			if (size == 4) {
				int32 value;
				memcpy(&value, data, 4);
				seconds = value;
			} else if (size == 8) {
				memcpy(&seconds, data, 8);
			} else {
				return std::string();
			}
			time_t when = time_t(seconds);
			struct tm local;
			if (!localtime_r(&when, &local))
				return std::string();
			char text[64];
			strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
			return text;
		}
		case B_INT32_TYPE:
		case B_UINT32_TYPE: {
			if (size < 4)
				return std::string();
			int32 value;
			memcpy(&value, data, 4);
			// The same four bytes serve both types: with all bits set they show as -1 when signed
			// and as 4294967295 when unsigned.
			return type == B_INT32_TYPE ? std::to_string(value) : std::to_string(uint32(value));
		}
		case B_INT64_TYPE:
		case B_OFF_T_TYPE: {
			if (size < 8)
				return std::string();
			int64 value;
			memcpy(&value, data, 8);
			return std::to_string(value);
		}
		case B_BOOL_TYPE:
			return bytes[0] ? "true" : "false";
		case B_FLOAT_TYPE: {
			if (size < 4)
				return std::string();
			float value;
			memcpy(&value, data, 4);
			char text[32];
			snprintf(text, sizeof(text), "%g", double(value));
			return text;
		}
		case B_DOUBLE_TYPE: {
			if (size < 8)
				return std::string();
			double value;
			memcpy(&value, data, 8);
			char text[32];
			snprintf(text, sizeof(text), "%g", value);
			return text;
		}
		default: {
			// Text of an unknown type shows as text when it is printable.
			size_t length = strnlen(bytes, size);
			bool printable = length > 0;
			for (size_t i = 0; i < length && printable; i++)
				printable = (unsigned char)bytes[i] >= 0x20 || bytes[i] == '\n' || bytes[i] == '\t';
			return printable ? OneLine(std::string(bytes, length)) : std::string();
		}
	}
}

// Works in two passes, because the columns are known only when the type of every match is. If the
// query fails no rows are gathered, so a list that had rows becomes empty and the result is true.
bool QueryModel::Refresh(status_t* statusOut)
{
	std::vector<Row> rows;
	std::vector<std::string> types;
	std::string wanted = PredicateType(fPredicate);
	// Being first, the predicate's own type puts its columns right after the name, even when
	// nothing matches. It may be empty, which BuildColumns skips.
	types.push_back(wanted);

	BVolumeRoster roster;
	BVolume volume;
	status_t status = roster.GetBootVolume(&volume);
	BQuery query;
	if (status == B_OK)
		status = query.SetVolume(&volume);
	if (status == B_OK)
		status = query.SetPredicate(fPredicate.c_str());
	if (status == B_OK)
		status = query.Fetch();
	if (statusOut)
		*statusOut = status;
	if (status == B_OK) {
		BEntry entry;
		while (query.GetNextEntry(&entry) == B_OK) {
			BPath path;
			if (entry.GetPath(&path) != B_OK || !path.Path())
				continue;
			Row row;
			row.path = path.Path();
			row.name = path.Leaf() ? path.Leaf() : "";
			struct stat st;
			// Seconds and nanoseconds are joined into one number: 5 s and 20 ns become 5000000020.
			// With -1 the file is read again in both passes.
			row.changed = stat(row.path.c_str(), &st) == 0
				? int64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec : -1;
			auto cached = fCache.find(row.path);
			// Only the type can be taken from the cache here; whether the values still fit depends
			// on columns that are not built yet.
			if (cached != fCache.end() && Fresh(cached->second, row.changed)) {
				row.type = cached->second.type;
			} else {
				BNode node(path.Path());
				if (node.InitCheck() == B_OK) {
					BNodeInfo info(&node);
					char type[B_MIME_TYPE_LENGTH] = "";
					if (info.InitCheck() == B_OK && info.GetType(type) == B_OK)
						row.type = type;
				}
			}
			if (!row.type.empty()
				&& std::find(types.begin(), types.end(), row.type) == types.end())
				types.push_back(row.type);
			rows.push_back(row);
		}
	}

	std::vector<Column> oldColumns = fColumns;
	BuildColumns(types);
	// Cached values are stored by position, so they fit only the same attributes in the same
	// order. The key records that order: the name column adds a bare newline, then each attribute
	// adds its name and a newline.
	std::string columnsKey;
	for (const Column& column : fColumns)
		columnsKey += column.attribute + '\n';
	// Filled with the listed files only, so entries of files that no longer match are dropped when
	// it replaces fCache.
	std::map<std::string, Cached> cache;
	for (Row& row : rows) {
		auto cached = fCache.find(row.path);
		if (cached != fCache.end() && Fresh(cached->second, row.changed)
			&& cached->second.columns == columnsKey && cached->second.type == row.type) {
			// Attributes change the file's status time; an unchanged file
			// keeps its values.
			row.values = cached->second.values;
			row.values[0] = row.name;
			cache[row.path] = cached->second;
			continue;
		}
		BNode node(row.path.c_str());
		row.values.push_back(row.name);
		for (size_t c = 1; c < fColumns.size(); c++) {
			std::string text;
			attr_info info;
			// The type stored with the attribute selects the format, not the one in the column.
			// Values above 65536 bytes are not loaded and show as blank.
			if (node.InitCheck() == B_OK
				&& node.GetAttrInfo(fColumns[c].attribute.c_str(), &info) == B_OK
				&& info.size > 0 && info.size <= 65536) {
				std::vector<char> value(size_t(info.size));
				ssize_t got = node.ReadAttr(fColumns[c].attribute.c_str(), info.type, 0,
					value.data(), value.size());
				if (got > 0)
					text = FormatValue(info.type, value.data(), size_t(got));
			}
			// Added even when empty, so that values keeps one text per column and the indexes
			// agree.
			row.values.push_back(text);
		}
		// The status time was taken before the values were read, so a later change of that time
		// makes the next refresh read the file again.
		cache[row.path] = Cached{row.changed, real_time_clock(), row.type, columnsKey, row.values};
	}
	fCache = std::move(cache);
	// The path breaks ties between equal names. Rows are compared by position below, so without a
	// fixed order a mere reordering by the query would count as a change.
	std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
		return a.name != b.name ? a.name < b.name : a.path < b.path;
	});

	bool columnsChanged = oldColumns.size() != fColumns.size();
	for (size_t i = 0; !columnsChanged && i < fColumns.size(); i++)
		columnsChanged = oldColumns[i].attribute != fColumns[i].attribute
			|| oldColumns[i].title != fColumns[i].title;
	bool changed = columnsChanged || !(rows == fRows);
	fRows = std::move(rows);
	return changed;
}

// The index holds only until the next Refresh, which replaces and sorts the rows anew.
int32 QueryModel::FindRow(const char* path) const
{
	if (!path)
		return -1;
	for (size_t i = 0; i < fRows.size(); i++)
		if (fRows[i].path == path)
			return int32(i);
	return -1;
}

bool QueryModel::ReadFrame(const char* queryFile, BRect* frame)
{
	if (!queryFile || !frame)
		return false;
	BNode node(queryFile);
	attr_info info;
	if (node.InitCheck() != B_OK || node.GetAttrInfo(B_QUERY_FRAME_ATTR, &info) != B_OK
		|| info.size != 16)
		return false;
	float values[4];
	if (node.ReadAttr(B_QUERY_FRAME_ATTR, B_RECT_TYPE, 0, values, sizeof(values)) != 16)
		return false;
	// The negated form of the size test also rejects a NaN in any of the four values, since each
	// comparison with it is false. The caller's frame is left alone unless the result is true.
	BRect read(values[0], values[1], values[2], values[3]);
	// A frame that cannot be a window's is not taken.
	if (!(read.right > read.left + 10 && read.bottom > read.top + 10)
		|| read.Width() > 20000 || read.Height() > 20000 || read.left < -20000
		|| read.top < -20000 || read.left > 20000 || read.top > 20000)
		return false;
	*frame = read;
	return true;
}

status_t QueryModel::WriteFrame(const char* queryFile, BRect frame)
{
	if (!queryFile)
		return B_BAD_VALUE;
	BNode node(queryFile);
	status_t status = node.InitCheck();
	if (status != B_OK)
		return status;
	float values[4] = {frame.left, frame.top, frame.right, frame.bottom};
	ssize_t written = node.WriteAttr(B_QUERY_FRAME_ATTR, B_RECT_TYPE, 0, values, sizeof(values));
	// A short write, say 8 of the 16 bytes, becomes B_IO_ERROR; a negative count is passed on as
	// the status it is.
	return written == 16 ? B_OK : (written < 0 ? status_t(written) : B_IO_ERROR);
}
