// The index of one volume: an SQLite database (WAL, busy timeout, so two
// programs can use it at once) in the user's data folder, named after the
// volume's device number. Tables: the indexes, the files known (path and
// leaf name) and the values of their indexed attributes. Every statement
// takes its values as bound parameters; no text of a predicate ever becomes
// part of SQL.
//
// Private to the storage kit: the rest of the layer uses fs_index.h, BQuery
// and the notices of IndexUpdates.h.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <sys/types.h>
#include <vector>

#include "SupportDefs.h"
#include "IndexFiller.h"
#include "fs_index.h"

class QueryNode;
struct sqlite3;

class VolumeIndex {
public:
	// The index of the volume (opened once per process and kept); nullptr
	// when its database cannot be opened.
	static VolumeIndex* ForDevice(dev_t device);
	// The index of the volume that holds path (or its nearest existing
	// folder); nullptr when there is none.
	static VolumeIndex* ForPath(const std::string& path);
	// Closes every open index (tests that change the data folder use it).
	static void CloseAll();
	// Where the database of a volume lives.
	static std::string DatabasePath(dev_t device);

	~VolumeIndex();

	dev_t Device() const { return fDevice; }
	// The folder the first fill of a new index walks.
	std::string FillRoot() const;

	// A new index is filled on a thread of its own (see IndexFiller).
	status_t CreateIndex(const char* name, uint32 type, uint32 flags);
	// True while the index is being filled (by any program).
	bool Filling(const std::string& name);
	// Waits until the fills this program started are done.
	void WaitForFills();
	// For the filler: the layer's own data folder (not walked), a batch of
	// what it found, and the end of the fills of names.
	std::string OwnDataFolder() const;
	void StoreFillRows(const std::vector<IndexFiller::Row>& rows);
	void FinishFill(const std::set<std::string>& names);
	status_t RemoveIndex(const char* name);
	status_t StatIndex(const char* name, index_info* info);
	status_t IndexNames(std::vector<std::string>* names);
	// The type of an attribute's index; false when it has none.
	bool IndexType(const std::string& name, type_code* type);

	// Write-through from the storage kit.
	void NoteAttrWritten(const std::string& path, const char* attrName);
	void NoteAttrRemoved(const std::string& path, const char* attrName);
	void NoteCreated(const std::string& path);
	void NoteRenamed(const std::string& from, const std::string& to);
	void NoteRemoved(const std::string& path);

	// Records what the file holds now (its row and every indexed attribute).
	status_t RecordFile(const std::string& path);
	// Records every file at and under path on this volume and forgets the
	// recorded ones that are gone.
	status_t Reindex(const std::string& path, int32* count);
	// Forgets a file (and, for a folder, everything under it).
	void Forget(const std::string& path);

	// Paths of the files that may match the normalized tree: a superset of
	// the matches among the recorded files. Comparison types are set from
	// the indexes on the way. A tree the indexes cannot narrow (every term
	// of an "or" needs an index, an "and" needs one indexed term) has none.
	status_t Candidates(QueryNode& tree, std::vector<std::string>* paths);
	// The same, each path handed to each as SQLite returns it, unsorted (a
	// path may come twice when the index's statement fails half-way).
	status_t Candidates(QueryNode& tree, const std::function<void(std::string)>& each);
	// Sets compareType of every comparison from the indexes.
	void ResolveTypes(QueryNode& tree);

	// True (once) when a statement failed since the last call, with what
	// SQLite said.
	bool TakeFailure(std::string* why);
	// Folders a walk could not read since the last call.
	std::vector<std::string> TakeSkipped();

	// A number that changes whenever another program (or another
	// connection) commits to the index.
	int64 OtherChanges();
	// False when the indexes cannot narrow the normalized tree down, so a
	// query of it finds nothing.
	bool Narrows(QueryNode& tree);

private:
	explicit VolumeIndex(dev_t device);
	status_t Open();
	status_t OpenAt(const std::string& path);
	void Close();
	status_t Exec(const char* sql);
	// known: the entry's lstat when the caller has it.
	status_t RecordFileLocked(const std::string& path, bool onlyIfKnown,
		const struct stat* known = nullptr);
	int64 FileId(const std::string& path, bool create);
	status_t WriteValue(int64 fileId, const std::string& path, const std::string& attr,
		type_code indexType);
	// Writes the row of one attribute's value (stored null: present, value
	// not kept); without replace a row already there stays.
	status_t WriteRow(int64 fileId, const std::string& attr, type_code indexType,
		const struct QueryAttrValue* stored, bool replace = true);
	IndexFiller& Filler();
	// A recorded entry as a reindex finds it: the state its values were read
	// in (ctime -1: not to be trusted) and whether the walk met it.
	struct Recorded {
		int64 ino = 0;
		int64 ctime = -1;
		bool seen = false;
	};
	using RecordedMap = std::unordered_map<std::string, Recorded>;
	// Records the entries at and below root; with recordedFiles (a
	// reindex) unchanged entries are skipped and every entry met is marked.
	status_t Walk(const std::string& root, int32* count, RecordedMap* recordedFiles = nullptr);
	// Calls each for every folder and file at and below root on this volume
	// (not the layer's own data); notes the folders it could not read.
	void WalkEntries(const std::string& root,
		const std::function<void(const std::string& path, bool isFile)>& each);
	void Touch(const std::string& indexName);

	status_t RestoreDefinitions();
	void SaveDefinitions();

	dev_t fDevice;
	sqlite3* fDb;
	bool fFailed = false;
	std::string fFailure;
	std::vector<std::string> fSkipped;
	std::recursive_mutex fLock;
	std::unique_ptr<IndexFiller> fFiller;
};
