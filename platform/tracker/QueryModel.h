// The content of a query window, without the window: the predicate of a
// query file ("_trk/qrystr"), the matching files with the values of their
// attributes, and the columns, which come from the attribute descriptions
// of the listed files' types (the type the predicate asks for included):
// "Name" first, then every viewable attribute by its public name.
//
// The window's frame is kept in the query file's "_trk/windframe"
// (B_RECT_TYPE, 16 bytes: left, top, right, bottom as 32-bit floats).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "BRect.h"
#include "SupportDefs.h"

#define B_QUERY_PREDICATE_ATTR "_trk/qrystr"
#define B_QUERY_FRAME_ATTR "_trk/windframe"

class QueryModel {
public:
	struct Column {
		std::string title;
		std::string attribute;  // empty for the name column
		type_code type = 0;
		int32 width = 120;
		int32 alignment = 0;
	};

	struct Row {
		std::string path;
		std::string name;
		std::string type;
		std::vector<std::string> values;  // one per column, the name first
		int64 changed = -1;               // the file's status time, in ns

		bool operator==(const Row& other) const
		{
			return path == other.path && type == other.type && values == other.values;
		}
	};

	// Reads the predicate of a query file; B_BAD_VALUE when it has none.
	status_t SetTo(const char* queryFile);
	status_t SetPredicate(const char* predicate);
	const std::string& Predicate() const { return fPredicate; }
	const std::string& QueryFile() const { return fQueryFile; }

	// Runs the query again and reads the values anew. True when the rows or
	// the columns changed. status receives the query's status.
	bool Refresh(status_t* status = nullptr);

	const std::vector<Column>& Columns() const { return fColumns; }
	const std::vector<Row>& Rows() const { return fRows; }
	int32 FindRow(const char* path) const;

	// The text of an attribute value in a column.
	static std::string FormatValue(type_code type, const void* data, size_t size);
	// The type a predicate asks for with BEOS:TYPE=='...', or empty.
	static std::string PredicateType(const std::string& predicate);

	// The kept frame of a query file's window.
	static bool ReadFrame(const char* queryFile, BRect* frame);
	static status_t WriteFrame(const char* queryFile, BRect frame);

private:
	struct Cached {
		int64 changed;
		int64 readAt;  // seconds
		std::string type;
		std::string columns;
		std::vector<std::string> values;
	};
	static bool Fresh(const Cached& cached, int64 changed);
	void BuildColumns(const std::vector<std::string>& types);

	std::string fQueryFile;
	std::string fPredicate;
	std::vector<Column> fColumns;
	std::vector<Row> fRows;
	std::map<std::string, Cached> fCache;
};
