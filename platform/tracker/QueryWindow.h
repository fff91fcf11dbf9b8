// The file manager's window for a query file: a live list of the matching
// files with a column per viewable attribute of their type. The list
// follows the index (a live query) and reads the files again every second,
// so new, changed and removed files show within about a second. A double
// click opens the file (by default the application gets B_REFS_RECEIVED for
// it). The frame is kept in the query file's "_trk/windframe".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "BWindow.h"
#include "QueryModel.h"

class BMessageRunner;
class BQuery;
class QueryListView;

class QueryWindow : public BWindow {
public:
	// The query file must carry a predicate; check InitCheck().
	explicit QueryWindow(const char* queryFile);
	~QueryWindow() override;

	status_t InitCheck() const { return fStatus; }
	const char* QueryFile() const { return fModel.QueryFile().c_str(); }

	void MessageReceived(BMessage* message) override;
	void FrameMoved(BPoint newPosition) override;
	void FrameResized(float newWidth, float newHeight) override;
	bool QuitRequested() override;

	// Reads the query's results again and updates the list when they
	// changed.
	void Reload();

	// What the list shows.
	int32 CountRows() const;
	int32 CountColumns() const;
	std::string ColumnTitle(int32 column) const;
	std::string CellText(int32 row, int32 column) const;
	std::string RowPath(int32 row) const;
	const QueryModel& Model() const { return fModel; }

	// Opens a row as a double click does.
	void OpenRow(int32 row);
	void SetOpenHandler(std::function<void(const char* path)> handler);

	// What-codes of the window's own messages.
	enum { kReload = 'qRLD', kClosed = 'qCLO' };

private:
	void Rebuild();
	void KeepFrame();

	QueryModel fModel;
	status_t fStatus;
	QueryListView* fList = nullptr;
	std::unique_ptr<BQuery> fLive;
	BMessageRunner* fRunner = nullptr;
	std::function<void(const char* path)> fOpenHandler;
	bool fColumnsFitted = false;
};
