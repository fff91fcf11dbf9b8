/*
 * Shows the result of a query file as a flat list and keeps it up to date. The constructor loads
 * the model, restores the kept frame, and starts a live query and a timer; the messages of both
 * end in a reload, which redraws the list only when needed. The list items carry their file's
 * path, which serves to restore the selection and to open a row. Moving, resizing or closing the
 * window writes its frame back to the query file. After a failed start the window exists but stays
 * empty and neither reloads nor stores its frame.
 */
#include "QueryWindow.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

#include "BApplication.h"
#include "BMessage.h"
#include "BMessageRunner.h"
#include "BMessenger.h"
#include "BPath.h"
#include "BQuery.h"
#include "BView.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "Diagnostics.h"
#include "ViewBacking.h"
#include "entry_ref.h"

namespace {

// BRect edges are inclusive: from 120 to 759 the width is 639, which covers 640 pixels.
const BRect kDefaultFrame(120, 100, 759, 459);
// In microseconds, so one reload per second.
constexpr bigtime_t kReloadInterval = 1000000;

std::string LeafOf(const char* path)
{
	BPath parsed(path);
	return parsed.Leaf() ? parsed.Leaf() : (path ? path : "");
}

} // namespace

// The view holding the list widget.
class QueryListView : public BView {
public:
	// Sorting stays off in the widget because the model delivers sorted rows; this keeps a row's
	// index the same in the list and in the model.
	explicit QueryListView(BRect frame)
		: BView(frame, "QueryList", B_FOLLOW_ALL, 0), fTree(new QTreeWidget())
	{
		fTree->setRootIsDecorated(false);
		fTree->setUniformRowHeights(true);
		fTree->setAlternatingRowColors(true);
		fTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
		fTree->setSortingEnabled(false);
		fTree->header()->setStretchLastSection(true);
		Backing()->SetContent(fTree);
	}

	QTreeWidget* Tree() const { return fTree; }

private:
	QTreeWidget* fTree;
};

// The status is initialized from a call on fModel, so fModel has to be declared before fStatus in
// the class. Callers get a window even if that call fails, with the list in place for the row and
// column getters.
QueryWindow::QueryWindow(const char* queryFile)
	: BWindow(kDefaultFrame, queryFile ? LeafOf(queryFile).c_str() : "Query", B_DOCUMENT_WINDOW,
		0),
	  fStatus(fModel.SetTo(queryFile))
{
	BRect frame;
	if (fStatus == B_OK && QueryModel::ReadFrame(queryFile, &frame)) {
		// A kept frame of 120, 100, 759, 459 moves the window to 120, 100 and resizes it to 639 by
		// 359, the same edge distances that KeepFrame stores.
		MoveTo(frame.LeftTop());
		ResizeTo(frame.Width(), frame.Height());
	}
	fList = new QueryListView(Bounds());
	AddChild(fList);
	QueryWindow* self = this;
	QObject::connect(fList->Tree(), &QTreeWidget::itemActivated,
		[self](QTreeWidgetItem* item, int) {
			if (item)
				self->OpenRow(self->fList->Tree()->indexOfTopLevelItem(item));
		});
	if (fStatus != B_OK)
		return;

	// The live query only says that something changed; the model reads
	// everything again.
	BVolumeRoster roster;
	BVolume volume;
	// Started before the first Refresh, so that a match appearing while the model reads can still
	// be announced. The target must be set before Fetch to make the query live. If any step fails
	// the window does without it and relies on the timer.
	fLive.reset(new BQuery);
	if (roster.GetBootVolume(&volume) == B_OK && fLive->SetVolume(&volume) == B_OK
		&& fLive->SetPredicate(fModel.Predicate().c_str()) == B_OK
		&& fLive->SetTarget(BMessenger(this)) == B_OK) {
		if (fLive->Fetch() != B_OK)
			fLive.reset();
	} else {
		fLive.reset();
	}
	status_t queryStatus = B_OK;
	fModel.Refresh(&queryStatus);
	// Only this status ends the setup. After other errors the window goes on, and the timer tries
	// the query again.
	if (queryStatus == B_BAD_VALUE) {
		// A predicate the query language does not accept.
		fStatus = queryStatus;
		fLive.reset();
		return;
	}
	Rebuild();
	fRunner = new BMessageRunner(BMessenger(this), BMessage(kReload), kReloadInterval);
}

QueryWindow::~QueryWindow()
{
	delete fRunner;
	fRunner = nullptr;
}

void QueryWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_QUERY_UPDATE:
		case kReload:
			Reload();
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

// A failing query leaves the model without rows, so the list is emptied while the error is logged;
// the next message tries again.
void QueryWindow::Reload()
{
	if (fStatus != B_OK)
		return;
	status_t status = B_OK;
	if (fModel.Refresh(&status) || fList->Tree()->columnCount() == 0)
		Rebuild();
	if (status != B_OK)
		diagnostic("Tracker: query %s: %s\n", fModel.Predicate().c_str(), status_text(status));
}

void QueryWindow::Rebuild()
{
	QTreeWidget* tree = fList->Tree();
	const std::vector<QueryModel::Column>& columns = fModel.Columns();
	QStringList titles;
	for (const QueryModel::Column& column : columns)
		titles << QString::fromStdString(column.title);
	bool columnsChanged = tree->columnCount() != int(columns.size());
	for (int c = 0; !columnsChanged && c < int(columns.size()); c++)
		columnsChanged = tree->headerItem()->text(c) != titles[c];
	if (columnsChanged) {
		tree->setColumnCount(int(columns.size()));
		tree->setHeaderLabels(titles);
		// Widths are fitted once per set of columns, and not before there are rows to measure.
		// Clearing this on each reload would undo widths the user has dragged.
		fColumnsFitted = false;
	}

	// Keep the selection across the update.
	QStringList selected;
	// Paths are remembered rather than items, because clear() deletes the items. A selected file
	// that is no longer listed just drops out of the selection.
	for (QTreeWidgetItem* item : tree->selectedItems())
		selected << item->data(0, Qt::UserRole).toString();
	tree->clear();
	QList<QTreeWidgetItem*> items;
	for (const QueryModel::Row& row : fModel.Rows()) {
		QTreeWidgetItem* item = new QTreeWidgetItem();
		// The model gives each row one value per column, so c is valid for both. Alignment 1 is
		// right and 2 is centered; other values keep the widget's default, as does the name
		// column.
		for (size_t c = 0; c < row.values.size(); c++) {
			item->setText(int(c), QString::fromStdString(row.values[c]));
			if (c > 0 && columns[c].alignment == 1)
				item->setTextAlignment(int(c), Qt::AlignRight | Qt::AlignVCenter);
			else if (c > 0 && columns[c].alignment == 2)
				item->setTextAlignment(int(c), Qt::AlignCenter);
		}
		QString path = QString::fromStdString(row.path);
		item->setData(0, Qt::UserRole, path);
		item->setToolTip(0, path);
		items << item;
	}
	tree->addTopLevelItems(items);
	if (!fColumnsFitted && !items.isEmpty()) {
		// The first rows decide the widths: the text's, within the
		// attribute's width and a sensible most.
		for (int c = 0; c < int(columns.size()); c++) {
			tree->resizeColumnToContents(c);
			int width = tree->columnWidth(c) + 12;
			int least = std::max(60, int(columns[size_t(c)].width));
			tree->setColumnWidth(c, std::clamp(width, least, 280));
		}
		fColumnsFitted = true;
	}
	for (QTreeWidgetItem* item : items)
		if (selected.contains(item->data(0, Qt::UserRole).toString()))
			item->setSelected(true);
	std::string listed;
	for (const QueryModel::Row& row : fModel.Rows())
		listed += " " + row.path;
	diagnostic("Tracker: %s lists %d:%s\n", Title(), int(fModel.Rows().size()), listed.c_str());
}

int32 QueryWindow::CountRows() const
{
	return fList->Tree()->topLevelItemCount();
}

int32 QueryWindow::CountColumns() const
{
	return fList->Tree()->columnCount();
}

std::string QueryWindow::ColumnTitle(int32 column) const
{
	QTreeWidgetItem* header = fList->Tree()->headerItem();
	if (!header || column < 0 || column >= CountColumns())
		return std::string();
	return header->text(column).toStdString();
}

// topLevelItem returns null for a row out of range, so a bad row gives an empty text just as a bad
// column does.
std::string QueryWindow::CellText(int32 row, int32 column) const
{
	QTreeWidgetItem* item = fList->Tree()->topLevelItem(row);
	if (!item || column < 0 || column >= CountColumns())
		return std::string();
	return item->text(column).toStdString();
}

std::string QueryWindow::RowPath(int32 row) const
{
	QTreeWidgetItem* item = fList->Tree()->topLevelItem(row);
	return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

void QueryWindow::SetOpenHandler(std::function<void(const char* path)> handler)
{
	fOpenHandler = std::move(handler);
}

// An open handler takes precedence over the application's B_REFS_RECEIVED. The path is a copy, so
// it stays valid even if the handler causes the list to be rebuilt. A row out of range has an
// empty path and does nothing.
void QueryWindow::OpenRow(int32 row)
{
	std::string path = RowPath(row);
	if (path.empty())
		return;
	if (fOpenHandler) {
		fOpenHandler(path.c_str());
		return;
	}
	entry_ref ref;
	if (get_ref_for_path(path.c_str(), &ref) != B_OK || !be_app)
		return;
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	be_app->PostMessage(&refs);
}

void QueryWindow::KeepFrame()
{
	if (fStatus == B_OK)
		QueryModel::WriteFrame(fModel.QueryFile().c_str(), Frame());
}

void QueryWindow::FrameMoved(BPoint newPosition)
{
	BWindow::FrameMoved(newPosition);
	KeepFrame();
}

void QueryWindow::FrameResized(float newWidth, float newHeight)
{
	BWindow::FrameResized(newWidth, newHeight);
	KeepFrame();
}

// The application is told of the closing even when the query failed to load; the path is then
// empty if the predicate could not be read. The result is always true, so nothing here holds the
// window open.
bool QueryWindow::QuitRequested()
{
	KeepFrame();
	if (be_app) {
		BMessage closed(kClosed);
		closed.AddString("path", fModel.QueryFile().c_str());
		be_app->PostMessage(&closed);
	}
	return true;
}
