#include "VolumeIndex.h"

#include "PathUtils.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstring>
#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <map>
#include <unordered_map>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "AttrReader.h"
#include "BDirectory.h"
#include "BatchWorkers.h"
#include "IndexFiller.h"
#include "LiveQueryWatcher.h"
#include "BNode.h"
#include "BVolume.h"
#include "Clock.h"
#include "Diagnostics.h"
#include "FindDirectory.h"
#include "QueryNode.h"
#include "QueryPattern.h"

namespace {

// Values longer than this are recorded as "present, value not kept"; such a
// file is a candidate of every comparison on the attribute.
constexpr size_t kMaxRecordedValue = 4096;
// Files recorded per transaction during a walk.
constexpr int kWalkBatch = 2000;
// A reindex: the threads looking at entries, the entries each takes at once.
constexpr unsigned kReindexThreads = 4;
constexpr size_t kLookBatch = 256;
constexpr int kBusyTimeoutMs = 10000;
// A file's change time is trusted by reindex (to skip it while unchanged)
// only when it lies this far before the moment its values were read: a
// change within the same tick of the file system's clock would keep it.
constexpr int64 kTrustMarginNs = 1000000000;

int64 ctime_ns(const struct stat& st)
{
	return int64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// The system's clock, which the file system's times come from (not the
// program's clock, which tests pin).
int64 system_now_ns()
{
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	return int64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const char* const kSchema =
	"CREATE TABLE IF NOT EXISTS indexes("
	"  name TEXT PRIMARY KEY, type INTEGER NOT NULL, flags INTEGER NOT NULL,"
	"  builtin INTEGER NOT NULL DEFAULT 0, created INTEGER, modified INTEGER,"
	"  filling INTEGER NOT NULL DEFAULT 0);"
	"CREATE TABLE IF NOT EXISTS files("
	"  id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
	"  ino INTEGER, ctime INTEGER);"
	"CREATE INDEX IF NOT EXISTS files_name ON files(name);"
	"CREATE TABLE IF NOT EXISTS attrs("
	"  file INTEGER NOT NULL, name TEXT NOT NULL, value,"
	"  PRIMARY KEY(file, name)) WITHOUT ROWID;"
	"CREATE INDEX IF NOT EXISTS attrs_value ON attrs(name, value);";

// The last failure of a statement of each connection, until its index
// takes it (VolumeIndex::TakeFailure).
// The process-wide locks of this file. A fork while another thread holds
// one would leave it held for ever in the child (which has no such thread):
// the child starts with new ones.
struct ProcessLocks {
	std::mutex* failures = new std::mutex;
	std::mutex* statements = new std::mutex;
	std::mutex* indexes = new std::mutex;
};

ProcessLocks& process_locks();

void renew_locks_in_child()
{
	ProcessLocks& locks = process_locks();
	locks.failures = new std::mutex;
	locks.statements = new std::mutex;
	locks.indexes = new std::mutex;
}

ProcessLocks& process_locks()
{
	static ProcessLocks* locks = [] {
		auto* made = new ProcessLocks;
		pthread_atfork(nullptr, nullptr, renew_locks_in_child);
		return made;
	}();
	return *locks;
}

std::mutex& failures_lock()
{
	return *process_locks().failures;
}

std::map<sqlite3*, std::string>& failures()
{
	static auto* map = new std::map<sqlite3*, std::string>;
	return *map;
}

void NoteFailure(sqlite3* db, const char* message)
{
	std::lock_guard<std::mutex> guard(failures_lock());
	failures()[db] = message ? message : "unknown error";
}

// Prepared statements of fixed SQL text, kept per connection and reused.
class StatementCache {
public:
	// A free statement of the text, or nullptr (then the caller prepares
	// one of its own).
	static sqlite3_stmt* Take(sqlite3* db, const char* sql)
	{
		std::lock_guard<std::mutex> guard(Lock());
		auto& free = Map()[db][sql];
		if (free.empty())
			return nullptr;
		sqlite3_stmt* stmt = free.back();
		free.pop_back();
		return stmt;
	}
	static void Give(sqlite3* db, const char* sql, sqlite3_stmt* stmt)
	{
		sqlite3_reset(stmt);
		sqlite3_clear_bindings(stmt);
		std::lock_guard<std::mutex> guard(Lock());
		Map()[db][sql].push_back(stmt);
	}
	// Finalizes the statements of a connection that is closing.
	static void Forget(sqlite3* db)
	{
		std::lock_guard<std::mutex> guard(Lock());
		auto found = Map().find(db);
		if (found == Map().end())
			return;
		for (auto& [sql, statements] : found->second)
			for (sqlite3_stmt* stmt : statements)
				sqlite3_finalize(stmt);
		Map().erase(found);
	}

private:
	// Never destroyed: indexes close from static destructors at exit.
	static std::mutex& Lock()
	{
		return *process_locks().statements;
	}
	static std::map<sqlite3*, std::map<std::string, std::vector<sqlite3_stmt*>>>& Map()
	{
		static auto* map = new std::map<sqlite3*, std::map<std::string, std::vector<sqlite3_stmt*>>>;
		return *map;
	}
};

// One prepared statement. Fixed SQL text comes from and goes back to the
// cache; built text (std::string) is prepared and finalized each time.
class Statement {
public:
	Statement(sqlite3* db, const char* sql) : fDb(db), fStmt(nullptr), fCachedSql(sql)
	{
		fStmt = StatementCache::Take(db, sql);
		if (!fStmt)
			Prepare(sql);
	}
	Statement(sqlite3* db, const std::string& sql) : fDb(db), fStmt(nullptr), fCachedSql(nullptr)
	{
		Prepare(sql.c_str());
	}
	~Statement()
	{
		if (fStmt && fCachedSql)
			StatementCache::Give(fDb, fCachedSql, fStmt);
		else
			sqlite3_finalize(fStmt);
	}
	Statement(const Statement&) = delete;
	Statement& operator=(const Statement&) = delete;

	bool Ok() const { return fStmt != nullptr; }
	void Text(int i, const std::string& text)
	{
		sqlite3_bind_text(fStmt, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
	}
	void Int(int i, int64 value) { sqlite3_bind_int64(fStmt, i, value); }
	void Real(int i, double value) { sqlite3_bind_double(fStmt, i, value); }
	void Null(int i) { sqlite3_bind_null(fStmt, i); }
	// SQLITE_ROW, SQLITE_DONE or an error code.
	int Step()
	{
		if (!fStmt)
			return SQLITE_ERROR;
		int rc = sqlite3_step(fStmt);
		if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
			diagnostic("index: statement failed: %s", sqlite3_errmsg(fDb));
			NoteFailure(fDb, sqlite3_errmsg(fDb));
		}
		return rc;
	}
	bool Run() { return Step() == SQLITE_DONE; }
	int64 ColumnInt(int i) { return sqlite3_column_int64(fStmt, i); }
	bool ColumnIsNull(int i) { return sqlite3_column_type(fStmt, i) == SQLITE_NULL; }
	std::string ColumnText(int i)
	{
		const void* data = sqlite3_column_blob(fStmt, i);
		int size = sqlite3_column_bytes(fStmt, i);
		return data ? std::string(static_cast<const char*>(data), size) : std::string();
	}

private:
	void Prepare(const char* sql)
	{
		if (sqlite3_prepare_v2(fDb, sql, -1, &fStmt, nullptr) != SQLITE_OK) {
			diagnostic("index: cannot prepare statement: %s", sqlite3_errmsg(fDb));
			sqlite3_finalize(fStmt);
			fStmt = nullptr;
		}
	}

	sqlite3* fDb;
	sqlite3_stmt* fStmt;
	const char* fCachedSql;
};

// The bounds of the paths below a folder: [lower, upper).
void subtree_bounds(const std::string& path, std::string* lower, std::string* upper)
{
	*lower = path;
	if (lower->empty() || lower->back() != '/')
		*lower += '/';
	*upper = *lower;
	upper->back() = '/' + 1;
}

std::string leaf_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parent_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return std::string();
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}

// The smallest text above every text that starts with prefix, or "" when
// there is none (prefix all 0xFF).
std::string prefix_successor(std::string prefix)
{
	while (!prefix.empty()) {
		unsigned char last = static_cast<unsigned char>(prefix.back());
		if (last < 0xFF) {
			prefix.back() = static_cast<char>(last + 1);
			return prefix;
		}
		prefix.pop_back();
	}
	return prefix;
}

bool is_valid_index_type(uint32 type)
{
	switch (type) {
		case B_STRING_TYPE: case B_INT32_TYPE: case B_UINT32_TYPE: case B_INT64_TYPE:
		case B_UINT64_TYPE: case B_FLOAT_TYPE: case B_DOUBLE_TYPE: case B_TIME_TYPE:
			return true;
		default:
			return false;
	}
}

// A value bound to a statement: text, integer or real.
struct Binding {
	enum Kind { Text, Integer, Real } kind = Text;
	std::string text;
	int64 integer = 0;
	double real = 0;
};

Binding number_binding(long double number)
{
	Binding b;
	if (std::floor(number) == number && number >= -9.2e18L && number <= 9.2e18L) {
		b.kind = Binding::Integer;
		b.integer = static_cast<int64>(number);
	} else {
		b.kind = Binding::Real;
		b.real = static_cast<double>(number);
	}
	return b;
}

Binding text_binding(const std::string& text)
{
	Binding b;
	b.text = text;
	return b;
}

void bind_all(Statement& st, const std::vector<Binding>& bindings)
{
	for (size_t i = 0; i < bindings.size(); i++) {
		const Binding& b = bindings[i];
		int n = int(i) + 1;
		switch (b.kind) {
			case Binding::Text: st.Text(n, b.text); break;
			case Binding::Integer: st.Int(n, b.integer); break;
			case Binding::Real: st.Real(n, b.real); break;
		}
	}
}

// Never destroyed, so storage calls made from static destructors at exit
// still find their index; the system closes the connections (committed work
// is in the write-ahead log by then).
std::mutex& indexes_lock()
{
	return *process_locks().indexes;
}

std::map<dev_t, std::unique_ptr<VolumeIndex>>& open_indexes()
{
	static auto* indexes = new std::map<dev_t, std::unique_ptr<VolumeIndex>>;
	return *indexes;
}

std::string data_folder()
{
	char buffer[B_PATH_NAME_LENGTH];
	if (find_directory(B_USER_DATA_DIRECTORY, dev_t(-1), false, buffer, sizeof buffer) != B_OK)
		return std::string();
	return buffer;
}

// True for well-formed UTF-8 without overlong forms, surrogates, U+FFFE,
// U+FFFF or code points above U+10FFFF: text that SQLite's GLOB and the
// layer's pattern matcher read as the same characters.
bool is_strict_utf8(std::string_view text)
{
	size_t i = 0;
	while (i < text.size()) {
		unsigned char c = static_cast<unsigned char>(text[i]);
		if (c < 0x80) {
			i++;
			continue;
		}
		int extra;
		uint32 value;
		if (c >= 0xC2 && c <= 0xDF) {
			extra = 1;
			value = c & 0x1F;
		} else if (c >= 0xE0 && c <= 0xEF) {
			extra = 2;
			value = c & 0x0F;
		} else if (c >= 0xF0 && c <= 0xF4) {
			extra = 3;
			value = c & 0x07;
		} else {
			return false;
		}
		if (i + extra >= text.size())
			return false;
		for (int k = 1; k <= extra; k++) {
			unsigned char cc = static_cast<unsigned char>(text[i + k]);
			if ((cc & 0xC0) != 0x80)
				return false;
			value = (value << 6) | (cc & 0x3F);
		}
		static const uint32 kSmallest[] = {0, 0x80, 0x800, 0x10000};
		if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)
			|| value == 0xFFFE || value == 0xFFFF)
			return false;
		i += extra + 1;
	}
	return true;
}

// The SQLite GLOB pattern that matches exactly what the query pattern
// matches in strict UTF-8 text; false for a pattern it cannot say exactly
// (escapes or unusual forms inside a class, text that is not strict
// UTF-8). Without classes, only "*" and literals are accepted.
bool glob_of(std::string_view pattern, bool classes, std::string* glob)
{
	if (!is_strict_utf8(pattern))
		return false;
	glob->clear();
	auto literal = [&](char c) {
		if (c == '*' || c == '?' || c == '[')
			*glob += std::string("[") + c + "]";
		else
			*glob += c;
	};
	auto plain = [](char c) { return c != '-' && c != '\\' && c != ']' && c != '[' && c != '^' && c != '!'; };
	for (size_t i = 0; i < pattern.size(); i++) {
		char c = pattern[i];
		if (c == '\\') {
			if (++i >= pattern.size())
				return false;
			literal(pattern[i]);
		} else if (c == '*') {
			*glob += '*';
		} else if (c == '?') {
			if (!classes)
				return false;
			*glob += '?';
		} else if (c == '[') {
			if (!classes)
				return false;
			// Items: single characters and ranges a-b of plain characters.
			size_t j = i + 1;
			std::string body = "[";
			if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
				body += '^';
				j++;
			}
			bool any = false;
			while (j < pattern.size() && pattern[j] != ']') {
				auto take = [&](std::string* out) {
					size_t start = j;
					if (!plain(pattern[j]))
						return false;
					unsigned char lead = static_cast<unsigned char>(pattern[j]);
					size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
					if (j + length > pattern.size())
						return false;
					j += length;
					*out += std::string(pattern.substr(start, length));
					return true;
				};
				if (!take(&body))
					return false;
				if (j + 1 < pattern.size() && pattern[j] == '-' && pattern[j + 1] != ']') {
					body += '-';
					j++;
					if (!take(&body))
						return false;
				}
				any = true;
			}
			if (!any || j >= pattern.size())
				return false;
			*glob += body + "]";
			i = j;
		} else {
			literal(c);
		}
	}
	return true;
}

bool make_folders(const std::string& path)
{
	if (path.empty())
		return false;
	struct stat st;
	if (stat(path.c_str(), &st) == 0)
		return S_ISDIR(st.st_mode);
	std::string parent = parent_of(path);
	if (!parent.empty() && parent != path)
		make_folders(parent);
	return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

// #pragma mark - opening

std::string VolumeIndex::DatabasePath(dev_t device)
{
	std::string folder = data_folder();
	if (folder.empty())
		return std::string();
	return folder + "/index/volume-" + std::to_string(static_cast<unsigned long long>(device))
		+ ".db";
}

VolumeIndex* VolumeIndex::ForDevice(dev_t device)
{
	std::lock_guard<std::mutex> guard(indexes_lock());
	auto& indexes = open_indexes();
	// A forked child must not use its parent's connections (nor close
	// them): it leaves them alone and opens its own.
	static pid_t owner = getpid();
	if (getpid() != owner) {
		for (auto& entry : indexes)
			entry.second.release();
		indexes.clear();
		owner = getpid();
	}
	auto found = indexes.find(device);
	if (found != indexes.end())
		return found->second.get();
	std::unique_ptr<VolumeIndex> index(new VolumeIndex(device));
	if (index->Open() != B_OK)
		return nullptr;
	VolumeIndex* result = index.get();
	indexes[device] = std::move(index);
	return result;
}

VolumeIndex* VolumeIndex::ForPath(const std::string& path)
{
	std::string probe = path;
	struct stat st;
	while (!probe.empty()) {
		if (lstat(probe.c_str(), &st) == 0)
			return ForDevice(st.st_dev);
		std::string parent = parent_of(probe);
		if (parent == probe)
			break;
		probe = parent;
	}
	return nullptr;
}

void VolumeIndex::CloseAll()
{
	std::lock_guard<std::mutex> guard(indexes_lock());
	open_indexes().clear();
}

VolumeIndex::VolumeIndex(dev_t device) : fDevice(device), fDb(nullptr) {}

VolumeIndex::~VolumeIndex()
{
	// The filler works on the connection: it stops first.
	fFiller.reset();
	Close();
}

void VolumeIndex::Close()
{
	if (!fDb)
		return;
	StatementCache::Forget(fDb);
	{
		std::lock_guard<std::mutex> guard(failures_lock());
		failures().erase(fDb);
	}
	sqlite3_close_v2(fDb);
	fDb = nullptr;
}

status_t VolumeIndex::Exec(const char* sql)
{
	char* message = nullptr;
	int rc = sqlite3_exec(fDb, sql, nullptr, nullptr, &message);
	if (rc != SQLITE_OK) {
		diagnostic("index: %s", message ? message : sqlite3_errstr(rc));
		fFailed = true;
		fFailure = message ? message : sqlite3_errstr(rc);
		sqlite3_free(message);
		switch (rc & 0xff) {
			case SQLITE_BUSY: return B_BUSY;
			case SQLITE_READONLY: return B_READ_ONLY_DEVICE;
			case SQLITE_FULL: return B_DEVICE_FULL;
			case SQLITE_PERM:
			case SQLITE_CANTOPEN: return B_PERMISSION_DENIED;
			default: return B_ERROR;
		}
	}
	return B_OK;
}

bool VolumeIndex::TakeFailure(std::string* why)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	bool failed = fFailed;
	{
		std::lock_guard<std::mutex> statements(failures_lock());
		auto found = failures().find(fDb);
		if (found != failures().end()) {
			if (!failed)
				fFailure = found->second;
			failed = true;
			failures().erase(found);
		}
	}
	if (failed && why)
		*why = fFailure;
	fFailed = false;
	fFailure.clear();
	return failed;
}

std::vector<std::string> VolumeIndex::TakeSkipped()
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	std::vector<std::string> skipped;
	skipped.swap(fSkipped);
	return skipped;
}

status_t VolumeIndex::Open()
{
	std::string path = DatabasePath(fDevice);
	if (path.empty() || !make_folders(parent_of(path)))
		return B_ENTRY_NOT_FOUND;
	status_t status = OpenAt(path);
	if (status == B_BAD_DATA) {
		// A damaged database is set aside and a new one made; the indexes
		// come back from their definitions, reindex fills in the rest.
		fprintf(stderr,
			"agendo: the index %s was damaged; it is kept as %s.damaged and made anew\n",
			path.c_str(), path.c_str());
		Close();
		rename(path.c_str(), (path + ".damaged").c_str());
		unlink((path + "-wal").c_str());
		unlink((path + "-shm").c_str());
		status = OpenAt(path);
	}
	if (status == B_OK)
		RestoreDefinitions();
	if (status != B_OK) {
		Close();
		return status;
	}
	// Fills whose program ended first start again here ("filling" holds the
	// process id of the program that fills the index).
	std::vector<std::string> unfinished;
	{
		std::lock_guard<std::recursive_mutex> guard(fLock);
		{
			Statement st(fDb, "SELECT name, filling FROM indexes WHERE filling != 0");
			while (st.Step() == SQLITE_ROW) {
				pid_t filler = pid_t(st.ColumnInt(1));
				if (filler == getpid() || (kill(filler, 0) != 0 && errno == ESRCH))
					unfinished.push_back(st.ColumnText(0));
			}
		}
		for (const std::string& name : unfinished) {
			Statement take(fDb, "UPDATE indexes SET filling = ? WHERE name = ?");
			take.Int(1, getpid());
			take.Text(2, name);
			take.Run();
		}
	}
	for (const std::string& name : unfinished)
		Filler().Add(name);
	return status;
}

IndexFiller& VolumeIndex::Filler()
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (!fFiller)
		fFiller = std::make_unique<IndexFiller>(*this);
	return *fFiller;
}

std::string VolumeIndex::OwnDataFolder() const
{
	return data_folder();
}

void VolumeIndex::StoreFillRows(const std::vector<IndexFiller::Row>& rows)
{
	if (rows.empty())
		return;
	{
		std::lock_guard<std::recursive_mutex> guard(fLock);
		if (Exec("BEGIN IMMEDIATE;") != B_OK)
			return;
		std::map<std::string, type_code> types;
		for (const IndexFiller::Row& row : rows) {
			auto found = types.find(row.name);
			if (found == types.end()) {
				type_code type = 0;
				// An index removed meanwhile gets no rows.
				if (!IndexType(row.name, &type))
					type = 0;
				found = types.emplace(row.name, type).first;
			}
			if (found->second == 0)
				continue;
			int64 id = FileId(row.path, true);
			// A value the layer recorded meanwhile is newer: it stays.
			if (id >= 0)
				WriteRow(id, row.name, found->second, row.readable ? &row.value : nullptr, false);
		}
		Exec("COMMIT;");
	}
	// Live queries of this program look again at what the fill added.
	LiveQueryWatcher::NoteLocalChange(nullptr, "");
}

void VolumeIndex::FinishFill(const std::set<std::string>& names)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (Exec("BEGIN IMMEDIATE;") != B_OK)
		return;
	for (const std::string& name : names) {
		Statement st(fDb, "UPDATE indexes SET filling = 0 WHERE name = ?");
		st.Text(1, name);
		st.Run();
		Touch(name);
	}
	Exec("COMMIT;");
}

bool VolumeIndex::Filling(const std::string& name)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	Statement st(fDb, "SELECT filling FROM indexes WHERE name = ?");
	st.Text(1, name);
	return st.Step() == SQLITE_ROW && st.ColumnInt(0) != 0;
}

void VolumeIndex::WaitForFills()
{
	IndexFiller* filler;
	{
		std::lock_guard<std::recursive_mutex> guard(fLock);
		filler = fFiller.get();
	}
	if (filler)
		filler->Wait();
}

// #pragma mark - index definitions

// The indexes made with fs_create_index also live in a small text file
// beside the database, one "TYPE FLAGS NAME" a line (bytes below 0x20 and
// "%" of the name written as %XX), so that a database made anew gets them
// back. It is written inside the transaction that changes them.
namespace {

std::string definitions_path(const std::string& database)
{
	std::string base = database;
	if (base.size() > 3 && base.compare(base.size() - 3, 3, ".db") == 0)
		base.resize(base.size() - 3);
	return base + ".indexes";
}

std::string escape_name(const std::string& name)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string out;
	for (unsigned char c : name) {
		if (c < 0x20 || c == '%' || c == 0x7f) {
			out += '%';
			out += kHex[c >> 4];
			out += kHex[c & 15];
		} else {
			out += char(c);
		}
	}
	return out;
}

std::string unescape_name(const std::string& text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '%' && i + 2 < text.size() && isxdigit((unsigned char)text[i + 1])
			&& isxdigit((unsigned char)text[i + 2])) {
			out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
			i += 2;
		} else {
			out += text[i];
		}
	}
	return out;
}

} // namespace

void VolumeIndex::SaveDefinitions()
{
	std::string path = definitions_path(DatabasePath(fDevice));
	std::string text;
	Statement all(fDb, "SELECT name, type, flags FROM indexes WHERE builtin = 0 ORDER BY name");
	while (all.Step() == SQLITE_ROW) {
		text += std::to_string(all.ColumnInt(1)) + " " + std::to_string(all.ColumnInt(2)) + " "
			+ escape_name(all.ColumnText(0)) + "\n";
	}
	std::string temp = path + ".new";
	int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
	bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size())
		&& fsync(fd) == 0;
	if (fd >= 0)
		close(fd);
	if (!written || rename(temp.c_str(), path.c_str()) != 0) {
		unlink(temp.c_str());
		fprintf(stderr, "agendo: cannot record the index definitions in %s: %s\n", path.c_str(),
			strerror(errno));
	}
}

status_t VolumeIndex::RestoreDefinitions()
{
	std::string path = definitions_path(DatabasePath(fDevice));
	int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		// None yet (an index of an older version): write them now.
		std::lock_guard<std::recursive_mutex> guard(fLock);
		Statement any(fDb, "SELECT 1 FROM indexes WHERE builtin = 0 LIMIT 1");
		if (any.Step() == SQLITE_ROW)
			SaveDefinitions();
		return B_OK;
	}
	std::string text;
	char buffer[4096];
	struct stat st;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
		ssize_t n;
		while ((n = read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20))
			text.append(buffer, size_t(n));
	}
	close(fd);
	std::vector<std::string> restored;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		start = end + 1;
		char* rest = nullptr;
		unsigned long type = strtoul(line.c_str(), &rest, 10);
		if (!rest || *rest != ' ')
			continue;
		unsigned long flags = strtoul(rest + 1, &rest, 10);
		if (!rest || *rest != ' ')
			continue;
		std::string name = unescape_name(rest + 1);
		if (name.empty() || IndexType(name, nullptr))
			continue;
		if (CreateIndex(name.c_str(), uint32(type), uint32(flags)) == B_OK)
			restored.push_back(name);
	}
	if (!restored.empty())
		fprintf(stderr, "agendo: %zu index(es) restored from %s\n", restored.size(), path.c_str());
	return B_OK;
}

status_t VolumeIndex::OpenAt(const std::string& path)
{
	// Made private to the user before SQLite writes anything into it.
	int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (fd >= 0)
		close(fd);
	int rc = sqlite3_open_v2(path.c_str(), &fDb,
		SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
	if (rc != SQLITE_OK) {
		diagnostic("index: cannot open %s: %s", path.c_str(), sqlite3_errstr(rc));
		return B_ERROR;
	}
	sqlite3_busy_timeout(fDb, kBusyTimeoutMs);
	auto failed = [this]() -> status_t {
		int code = sqlite3_errcode(fDb);
		return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? B_BAD_DATA : B_ERROR;
	};
	// Pages stay in the connection's cache between queries (up to 16 MiB).
	Exec("PRAGMA cache_size=-16384;");
	if (Exec("PRAGMA journal_mode=WAL;") != B_OK || Exec("PRAGMA synchronous=NORMAL;") != B_OK)
		return failed();
	if (Exec("BEGIN IMMEDIATE;") != B_OK)
		return failed();
	if (Exec(kSchema) != B_OK) {
		status_t status = failed();
		Exec("ROLLBACK;");
		return status;
	}
	{
		// An index of an older version gets the columns of the recorded state.
		bool hasCtime = false;
		{
			Statement columns(fDb, "PRAGMA table_info(files);");
			while (columns.Step() == SQLITE_ROW)
				hasCtime = hasCtime || columns.ColumnText(1) == "ctime";
		}
		bool hasFilling = false;
		{
			Statement columns(fDb, "PRAGMA table_info(indexes);");
			while (columns.Step() == SQLITE_ROW)
				hasFilling = hasFilling || columns.ColumnText(1) == "filling";
		}
		if ((!hasCtime
				&& (Exec("ALTER TABLE files ADD COLUMN ino INTEGER;") != B_OK
					|| Exec("ALTER TABLE files ADD COLUMN ctime INTEGER;") != B_OK))
			|| (!hasFilling
				&& Exec("ALTER TABLE indexes ADD COLUMN filling INTEGER NOT NULL DEFAULT 0;")
					!= B_OK)) {
			status_t status = failed();
			Exec("ROLLBACK;");
			return status;
		}
	}
	int64 now = real_time_clock();
	for (const char* name : {"name", "BEOS:TYPE"}) {
		Statement st(fDb,
			"INSERT OR IGNORE INTO indexes(name, type, flags, builtin, created, modified)"
			" VALUES(?, ?, 0, 1, ?, ?)");
		st.Text(1, name);
		st.Int(2, B_STRING_TYPE);
		st.Int(3, now);
		st.Int(4, now);
		st.Run();
	}
	if (Exec("COMMIT;") != B_OK)
		return failed();
	return B_OK;
}

std::string VolumeIndex::FillRoot() const
{
	char home[B_PATH_NAME_LENGTH];
	struct stat st;
	if (find_directory(B_USER_DIRECTORY, dev_t(-1), false, home, sizeof home) == B_OK
		&& stat(home, &st) == 0 && st.st_dev == fDevice)
		return home;
	BVolume volume(fDevice);
	BDirectory root;
	if (volume.GetRootDirectory(&root) == B_OK && root.NodePath())
		return root.NodePath();
	return std::string();
}

int64 VolumeIndex::OtherChanges()
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	Statement st(fDb, "PRAGMA data_version;");
	return st.Step() == SQLITE_ROW ? st.ColumnInt(0) : 0;
}

// #pragma mark - indexes

bool VolumeIndex::IndexType(const std::string& name, type_code* type)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	Statement st(fDb, "SELECT type FROM indexes WHERE name = ?");
	st.Text(1, name);
	if (st.Step() != SQLITE_ROW)
		return false;
	if (type)
		*type = static_cast<type_code>(st.ColumnInt(0));
	return true;
}

void VolumeIndex::Touch(const std::string& indexName)
{
	Statement st(fDb, "UPDATE indexes SET modified = ? WHERE name = ?");
	st.Int(1, real_time_clock());
	st.Text(2, indexName);
	st.Run();
}

status_t VolumeIndex::CreateIndex(const char* name, uint32 type, uint32 flags)
{
	if (!name || !*name || strlen(name) >= B_ATTR_NAME_LENGTH || !is_valid_index_type(type))
		return B_BAD_VALUE;
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (Exec("BEGIN IMMEDIATE;") != B_OK)
		return B_BUSY;
	Statement check(fDb, "SELECT 1 FROM indexes WHERE name = ?");
	check.Text(1, name);
	if (check.Step() == SQLITE_ROW) {
		Exec("COMMIT;");
		return B_FILE_EXISTS;
	}
	int64 now = real_time_clock();
	Statement st(fDb,
		"INSERT INTO indexes(name, type, flags, builtin, created, modified, filling)"
		" VALUES(?, ?, ?, 0, ?, ?, ?)");
	st.Text(1, name);
	st.Int(2, type);
	st.Int(3, flags);
	st.Int(4, now);
	st.Int(5, now);
	st.Int(6, getpid());
	if (!st.Run()) {
		Exec("ROLLBACK;");
		return B_ERROR;
	}
	SaveDefinitions();
	if (Exec("COMMIT;") != B_OK)
		return B_ERROR;
	// Filled on the filler's thread; the index is usable at once.
	Filler().Add(name);
	return B_OK;
}

status_t VolumeIndex::RemoveIndex(const char* name)
{
	if (!name || !*name)
		return B_BAD_VALUE;
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (Exec("BEGIN IMMEDIATE;") != B_OK)
		return B_BUSY;
	Statement check(fDb, "SELECT builtin FROM indexes WHERE name = ?");
	check.Text(1, name);
	if (check.Step() != SQLITE_ROW) {
		Exec("COMMIT;");
		return B_ENTRY_NOT_FOUND;
	}
	if (check.ColumnInt(0) != 0) {
		Exec("COMMIT;");
		return B_NOT_ALLOWED;
	}
	Statement removeValues(fDb, "DELETE FROM attrs WHERE name = ?");
	removeValues.Text(1, name);
	Statement removeIndex(fDb, "DELETE FROM indexes WHERE name = ?");
	removeIndex.Text(1, name);
	if (!removeValues.Run() || !removeIndex.Run()) {
		Exec("ROLLBACK;");
		return B_ERROR;
	}
	SaveDefinitions();
	return Exec("COMMIT;");
}

status_t VolumeIndex::StatIndex(const char* name, index_info* info)
{
	if (!name || !*name || !info)
		return B_BAD_VALUE;
	std::lock_guard<std::recursive_mutex> guard(fLock);
	Statement st(fDb, "SELECT type, created, modified FROM indexes WHERE name = ?");
	st.Text(1, name);
	if (st.Step() != SQLITE_ROW)
		return B_ENTRY_NOT_FOUND;
	info->type = static_cast<uint32>(st.ColumnInt(0));
	info->creation_time = static_cast<time_t>(st.ColumnInt(1));
	info->modification_time = static_cast<time_t>(st.ColumnInt(2));
	info->uid = getuid();
	info->gid = getgid();
	if (strcmp(name, "name") == 0) {
		Statement count(fDb, "SELECT COUNT(*) FROM files");
		info->size = count.Step() == SQLITE_ROW ? count.ColumnInt(0) : 0;
	} else {
		Statement count(fDb, "SELECT COUNT(*) FROM attrs WHERE name = ?");
		count.Text(1, name);
		info->size = count.Step() == SQLITE_ROW ? count.ColumnInt(0) : 0;
	}
	return B_OK;
}

status_t VolumeIndex::IndexNames(std::vector<std::string>* names)
{
	if (!names)
		return B_BAD_VALUE;
	std::lock_guard<std::recursive_mutex> guard(fLock);
	names->clear();
	Statement st(fDb, "SELECT name FROM indexes ORDER BY name");
	while (st.Step() == SQLITE_ROW)
		names->push_back(st.ColumnText(0));
	return B_OK;
}

// #pragma mark - recording files

int64 VolumeIndex::FileId(const std::string& path, bool create)
{
	Statement find(fDb, "SELECT id FROM files WHERE path = ?");
	find.Text(1, path);
	if (find.Step() == SQLITE_ROW)
		return find.ColumnInt(0);
	if (!create)
		return -1;
	Statement insert(fDb, "INSERT INTO files(path, name) VALUES(?, ?)");
	insert.Text(1, path);
	insert.Text(2, leaf_of(path));
	if (!insert.Run())
		return -1;
	return sqlite3_last_insert_rowid(fDb);
}

status_t VolumeIndex::WriteValue(int64 fileId, const std::string& path, const std::string& attr,
	type_code indexType)
{
	BNode node(path.c_str());
	if (node.InitCheck() != B_OK)
		return node.InitCheck();
	attr_info info;
	if (node.GetAttrInfo(attr.c_str(), &info) != B_OK) {
		Statement remove(fDb, "DELETE FROM attrs WHERE file = ? AND name = ?");
		remove.Int(1, fileId);
		remove.Text(2, attr);
		remove.Run();
		return B_OK;
	}
	QueryAttrValue stored;
	stored.type = info.type;
	bool readable = false;
	if (info.size >= 0 && size_t(info.size) <= kMaxRecordedValue) {
		stored.data.resize(size_t(info.size));
		ssize_t read = node.ReadAttr(attr.c_str(), info.type, 0, stored.data.data(),
			stored.data.size());
		if (read >= 0) {
			stored.data.resize(size_t(read));
			readable = true;
		}
	}
	return WriteRow(fileId, attr, indexType, readable ? &stored : nullptr);
}

status_t VolumeIndex::WriteRow(int64 fileId, const std::string& attr, type_code indexType,
	const QueryAttrValue* stored, bool replace)
{
	Binding value;
	bool known = false;
	if (stored && stored->data.size() <= kMaxRecordedValue) {
		if (indexType == B_STRING_TYPE && QueryNode::IsStringType(stored->type)) {
			std::string text = stored->data;
			size_t nul = text.find('\0');
			if (nul != std::string::npos)
				text.resize(nul);
			// Patterns run in SQL on strict UTF-8 only.
			known = is_strict_utf8(text);
			value = text_binding(text);
		} else if (QueryNode::IsNumericType(indexType)) {
			long double number;
			if (QueryNode::NumberOf(*stored, &number)) {
				value = number_binding(number);
				known = true;
			}
		}
	}
	Statement st(fDb, replace ? "INSERT OR REPLACE INTO attrs(file, name, value) VALUES(?, ?, ?)"
		: "INSERT OR IGNORE INTO attrs(file, name, value) VALUES(?, ?, ?)");
	st.Int(1, fileId);
	st.Text(2, attr);
	if (!known)
		st.Null(3);
	else if (value.kind == Binding::Text)
		st.Text(3, value.text);
	else if (value.kind == Binding::Integer)
		st.Int(3, value.integer);
	else
		st.Real(3, value.real);
	return st.Run() ? B_OK : B_ERROR;
}

status_t VolumeIndex::RecordFileLocked(const std::string& path, bool onlyIfKnown,
	const struct stat* known)
{
	const int64 started = system_now_ns();
	struct stat st;
	if (known) {
		st = *known;
	} else if (lstat(path.c_str(), &st) != 0) {
		Forget(path);
		return B_ENTRY_NOT_FOUND;
	}
	if (st.st_dev != fDevice || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
		return B_BAD_VALUE;
	if (onlyIfKnown && FileId(path, false) < 0)
		return B_OK;
	int64 id = FileId(path, true);
	if (id < 0)
		return B_ERROR;
	std::map<std::string, type_code> indexed;
	{
		Statement all(fDb, "SELECT name, type FROM indexes WHERE name != 'name'");
		while (all.Step() == SQLITE_ROW)
			indexed[all.ColumnText(0)] = static_cast<type_code>(all.ColumnInt(1));
	}
	Statement clear(fDb, "DELETE FROM attrs WHERE file = ?");
	clear.Int(1, id);
	clear.Run();
	// One listing, then one read of each indexed attribute, by path.
	std::string list;
	for (int attempt = 0; attempt < 8; attempt++) {
		char buffer[4096];
		ssize_t got = llistxattr(path.c_str(), buffer, sizeof buffer);
		if (got >= 0) {
			list.assign(buffer, size_t(got));
			break;
		}
		if (errno != ERANGE)
			return B_OK;
		ssize_t size = llistxattr(path.c_str(), nullptr, 0);
		if (size < 0)
			return B_OK;
		list.resize(size_t(size));
		got = llistxattr(path.c_str(), list.data(), list.size());
		if (got >= 0) {
			list.resize(size_t(got));
			break;
		}
		list.clear();
	}
	for (size_t at = 0; at < list.size();) {
		size_t end = list.find('\0', at);
		if (end == std::string::npos)
			end = list.size();
		std::string entry = list.substr(at, end - at);
		at = end + 1;
		if (entry.compare(0, 5, "user.") != 0)
			continue;
		auto found = indexed.find(entry.substr(5));
		if (found == indexed.end())
			continue;
		QueryAttrValue value;
		status_t read = AttrReader::Read(path.c_str(), found->first.c_str(), &value.type,
			&value.data);
		if (read != B_ENTRY_NOT_FOUND)
			WriteRow(id, found->first, found->second, read == B_OK ? &value : nullptr);
	}
	// The state the values were read in: inode and change time, when the
	// file did not change meanwhile and the time is old enough to be told
	// from any later change.
	struct stat after;
	bool steady = lstat(path.c_str(), &after) == 0 && after.st_ino == st.st_ino
		&& ctime_ns(after) == ctime_ns(st) && ctime_ns(st) < started - kTrustMarginNs;
	Statement stamp(fDb, "UPDATE files SET ino = ?, ctime = ? WHERE id = ?");
	stamp.Int(1, int64(st.st_ino));
	if (steady)
		stamp.Int(2, ctime_ns(st));
	else
		stamp.Null(2);
	stamp.Int(3, id);
	stamp.Run();
	return B_OK;
}

status_t VolumeIndex::RecordFile(const std::string& path)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	status_t status = Exec("BEGIN IMMEDIATE;");
	if (status != B_OK)
		return status;
	status = RecordFileLocked(path, false);
	status_t committed = Exec("COMMIT;");
	return status == B_OK ? committed : status;
}

void VolumeIndex::Forget(const std::string& path)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	std::string lower, upper;
	subtree_bounds(path, &lower, &upper);
	Statement values(fDb,
		"DELETE FROM attrs WHERE file IN (SELECT id FROM files WHERE path = ?1"
		" OR (path >= ?2 AND path < ?3))");
	values.Text(1, path);
	values.Text(2, lower);
	values.Text(3, upper);
	values.Run();
	Statement files(fDb, "DELETE FROM files WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
	files.Text(1, path);
	files.Text(2, lower);
	files.Text(3, upper);
	files.Run();
}

void VolumeIndex::WalkEntries(const std::string& root,
	const std::function<void(const std::string& path, bool isFile)>& each)
{
	// The layer's own data (the index, the attribute value store) is not
	// walked.
	storage_paths::WalkVolumeTree(root, fDevice, data_folder(),
		[&](const std::string& folder) {
			each(folder, false);
			return true;
		},
		[&](const std::string& file) { each(file, true); },
		[&](const std::string& folder, int error) {
			if (error != ENOENT && error != ENOTDIR)
				fSkipped.push_back(folder);
		});
}

status_t VolumeIndex::Walk(const std::string& root, int32* count, RecordedMap* recordedFiles)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	int32 recorded = 0;
	int inBatch = 0;
	bool failed = false;
	auto record = [&](const std::string& path, bool isFile, const struct stat* known) {
		status_t status = RecordFileLocked(path, false, known);
		if (status == B_OK && isFile)
			recorded++;
		else if (status == B_ERROR)
			failed = true;
		if (++inBatch >= kWalkBatch) {
			inBatch = 0;
			if (Exec("COMMIT;") != B_OK || Exec("BEGIN IMMEDIATE;") != B_OK)
				failed = true;
		}
	};
	status_t begun = Exec("BEGIN IMMEDIATE;");
	if (begun != B_OK)
		return begun;
	if (!recordedFiles) {
		WalkEntries(root, [&](const std::string& path, bool isFile) {
			record(path, isFile, nullptr);
		});
	} else {
		// A reindex: a few threads look at the entries the walk meets and
		// skip those whose inode and change time are the ones their values
		// were read at (the map is only read meanwhile; each entry marks its
		// own node as seen). What changed comes back to this thread, the
		// database's only writer, to be recorded.
		struct Entry {
			std::string path;
			bool isFile;
			struct stat st;
		};
		std::atomic<int32> unchanged{0};
		BatchWorkers<Entry, Entry> lookers(kReindexThreads, kLookBatch,
			[&](std::vector<Entry>& batch, std::vector<Entry>* changed) {
				for (Entry& entry : batch) {
					if (lstat(entry.path.c_str(), &entry.st) != 0 || entry.st.st_dev != fDevice)
						continue;
					auto known = recordedFiles->find(entry.path);
					if (known != recordedFiles->end()) {
						known->second.seen = true;
						if (known->second.ctime >= 0
							&& known->second.ino == int64(entry.st.st_ino)
							&& known->second.ctime == ctime_ns(entry.st)) {
							if (entry.isFile)
								unchanged++;
							continue;
						}
					}
					changed->push_back(std::move(entry));
				}
			});
		auto recordChanged = [&] {
			for (const Entry& entry : lookers.Take())
				record(entry.path, entry.isFile, &entry.st);
		};
		WalkEntries(root, [&](const std::string& path, bool isFile) {
			if (lookers.Add({path, isFile, {}}))
				recordChanged();
		});
		lookers.Finish(true);
		recordChanged();
		recorded += unchanged;
	}
	if (Exec("COMMIT;") != B_OK)
		failed = true;
	if (count)
		*count = recorded;
	return failed ? B_ERROR : B_OK;
}

status_t VolumeIndex::Reindex(const std::string& path, int32* count)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	struct stat st;
	if (lstat(path.c_str(), &st) != 0) {
		Forget(path);
		if (count)
			*count = 0;
		return B_ENTRY_NOT_FOUND;
	}
	// What is recorded at and below path, with the state it was read in.
	RecordedMap recordedFiles;
	{
		// Room for every file recorded (the largest id is at least their
		// number), so the map is not rebuilt as it grows.
		Statement largest(fDb, "SELECT max(id) FROM files");
		if (largest.Step() == SQLITE_ROW)
			recordedFiles.reserve(size_t(std::clamp<int64>(largest.ColumnInt(0), 0, 1 << 22)));
	}
	{
		std::string lower, upper;
		subtree_bounds(path, &lower, &upper);
		Statement known(fDb,
			"SELECT path, ino, ctime FROM files WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
		known.Text(1, path);
		known.Text(2, lower);
		known.Text(3, upper);
		while (known.Step() == SQLITE_ROW) {
			Recorded entry;
			entry.ino = known.ColumnInt(1);
			entry.ctime = known.ColumnIsNull(2) ? -1 : known.ColumnInt(2);
			recordedFiles.emplace(known.ColumnText(0), entry);
		}
	}
	if (!S_ISDIR(st.st_mode)) {
		// A file: what was recorded below it (as a folder) is gone.
		std::vector<std::string> gone;
		for (const auto& [recordedPath, entry] : recordedFiles)
			if (recordedPath != path)
				gone.push_back(recordedPath);
		if (!gone.empty() && Exec("BEGIN IMMEDIATE;") == B_OK) {
			for (const std::string& p : gone)
				Forget(p);
			Exec("COMMIT;");
		}
	}
	if (S_ISDIR(st.st_mode)) {
		size_t skippedBefore = fSkipped.size();
		status_t status = Walk(path, count, &recordedFiles);
		// The walk marked every entry it met; the others are gone, except
		// those of folders it could not read and of the layer's own data.
		std::vector<std::string> keep(fSkipped.begin() + skippedBefore, fSkipped.end());
		keep.push_back(data_folder());
		auto kept = [&](const std::string& p) {
			for (const std::string& folder : keep)
				if (!folder.empty() && (p == folder
						|| (p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0
							&& p[folder.size()] == '/')))
					return true;
			return false;
		};
		std::vector<std::string> gone;
		for (const auto& [recordedPath, entry] : recordedFiles)
			if (!entry.seen && !kept(recordedPath))
				gone.push_back(recordedPath);
		if (!gone.empty() && Exec("BEGIN IMMEDIATE;") == B_OK) {
			for (const std::string& p : gone)
				Forget(p);
			Exec("COMMIT;");
		}
		return status;
	}
	status_t status = RecordFile(path);
	if (count)
		*count = status == B_OK ? 1 : 0;
	return status;
}

// #pragma mark - notices of the storage kit

void VolumeIndex::NoteAttrWritten(const std::string& path, const char* attrName)
{
	if (!attrName)
		return;
	std::lock_guard<std::recursive_mutex> guard(fLock);
	type_code type;
	if (strcmp(attrName, "name") == 0 || !IndexType(attrName, &type))
		return;
	if (Exec("BEGIN IMMEDIATE;") != B_OK)
		return;
	int64 id = FileId(path, false);
	if (id >= 0)
		WriteValue(id, path, attrName, type);
	else
		// A file the index did not know: record all it holds.
		RecordFileLocked(path, false);
	Touch(attrName);
	Exec("COMMIT;");
}

void VolumeIndex::NoteAttrRemoved(const std::string& path, const char* attrName)
{
	if (!attrName)
		return;
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (!IndexType(attrName, nullptr))
		return;
	if (Exec("BEGIN IMMEDIATE;") != B_OK)
		return;
	Statement st(fDb,
		"DELETE FROM attrs WHERE name = ?2 AND file = (SELECT id FROM files WHERE path = ?1)");
	st.Text(1, path);
	st.Text(2, attrName);
	st.Run();
	Touch(attrName);
	Exec("COMMIT;");
}

void VolumeIndex::NoteCreated(const std::string& path)
{
	RecordFile(path);
}

void VolumeIndex::NoteRenamed(const std::string& from, const std::string& to)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (from == to)
		return;
	if (Exec("BEGIN IMMEDIATE;") != B_OK)
		return;
	// What the target replaced is gone.
	Forget(to);
	std::string lower, upper;
	subtree_bounds(from, &lower, &upper);
	std::vector<std::pair<int64, std::string>> moved;
	{
		Statement st(fDb, "SELECT id, path FROM files WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
		st.Text(1, from);
		st.Text(2, lower);
		st.Text(3, upper);
		while (st.Step() == SQLITE_ROW)
			moved.emplace_back(st.ColumnInt(0), st.ColumnText(1));
	}
	for (const auto& [id, oldPath] : moved) {
		std::string newPath = to + oldPath.substr(from.size());
		Statement update(fDb, "UPDATE files SET path = ?, name = ? WHERE id = ?");
		update.Text(1, newPath);
		update.Text(2, leaf_of(newPath));
		update.Int(3, id);
		update.Run();
	}
	bool known = false;
	for (const auto& entry : moved)
		known = known || entry.second == from;
	if (!known)
		RecordFileLocked(to, false);
	Exec("COMMIT;");
}

void VolumeIndex::NoteRemoved(const std::string& path)
{
	Forget(path);
}

// #pragma mark - candidates

void VolumeIndex::ResolveTypes(QueryNode& tree)
{
	std::vector<QueryNode*> comparisons;
	tree.CollectComparisons(comparisons);
	for (QueryNode* c : comparisons) {
		type_code type = 0;
		if (c->attribute == "name")
			type = B_STRING_TYPE;
		else if (!IndexType(c->attribute, &type))
			type = 0;
		c->compareType = type;
	}
}

namespace {

// Names of the derived tables of candidate SQL, unique within a statement.
std::atomic<unsigned> gAlias{0};

// The SQL of the set of file ids that may match node, or false when the
// index cannot narrow it (every recorded file is a candidate).
bool candidate_sql(const QueryNode& node, const std::map<std::string, type_code>& indexes,
	std::string* sql, std::vector<Binding>* bindings)
{
	switch (node.kind) {
		case QueryNode::Compare: {
			if (node.op == QueryOp::Absent)
				return false;
			bool isName = node.attribute == "name";
			auto found = indexes.find(node.attribute);
			if (!isName && found == indexes.end())
				return false;
			type_code type = isName ? B_STRING_TYPE : found->second;
			std::string column = "value";
			if (isName) {
				*sql = "SELECT id FROM files WHERE 1";
				column = "name";
			} else {
				*sql = "SELECT file AS id FROM attrs WHERE name = ?";
				bindings->push_back(text_binding(node.attribute));
			}
			std::string orUnknown = isName ? "" : " OR value IS NULL";
			Binding bound;
			bool numeric = QueryNode::IsNumericType(type);
			switch (node.op) {
				case QueryOp::Exists:
				case QueryOp::NotEqual:
					return true;
				case QueryOp::Equal:
					if (node.wildcards) {
						if (numeric)
							return true;
						// Recorded values are strict UTF-8 (others are kept as
						// unknown); names may be anything, so for them only
						// "*" and literals go into the GLOB.
						std::string glob;
						bool useGlob = glob_of(node.value, !isName, &glob)
							&& (!isName || is_strict_utf8(glob));
						std::string prefix = QueryPattern::LiteralPrefix(node.value);
						if (prefix.empty() && !useGlob)
							return true;
						*sql += " AND ((1";
						if (!prefix.empty()) {
							std::string next = prefix_successor(prefix);
							*sql += " AND " + column + " >= ?";
							bindings->push_back(text_binding(prefix));
							if (!next.empty()) {
								*sql += " AND " + column + " < ?";
								bindings->push_back(text_binding(next));
							}
						}
						if (useGlob) {
							*sql += " AND " + column + " GLOB ?";
							bindings->push_back(text_binding(glob));
						}
						*sql += ")" + orUnknown + ")";
						return true;
					}
					break;
				default:
					break;
			}
			const char* op = "=";
			switch (node.op) {
				case QueryOp::Less: op = "<"; break;
				case QueryOp::Greater: op = ">"; break;
				case QueryOp::LessEqual: op = "<="; break;
				case QueryOp::GreaterEqual: op = ">="; break;
				default: op = "="; break;
			}
			std::string literal = QueryPattern::Unescape(node.value);
			if (numeric) {
				long double number;
				if (!QueryNode::ValueNumber(literal, type, &number)) {
					// Can never match: no candidates of its own.
					*sql += " AND 0";
					return true;
				}
				bound = number_binding(number);
			} else {
				bound = text_binding(literal);
			}
			*sql += " AND (" + column + " " + op + " ?" + orUnknown + ")";
			bindings->push_back(bound);
			return true;
		}
		case QueryNode::And:
		case QueryNode::Or: {
			bool isAnd = node.kind == QueryNode::And;
			struct Part {
				std::string sql;
				bool simple;
				// An equality with a literal: the index hands out its ids in
				// the order of the files' keys.
				bool keyOrder;
				std::vector<Binding> bindings;
			};
			std::vector<Part> found;
			for (const auto& child : node.children) {
				Part part;
				if (!candidate_sql(*child, indexes, &part.sql, &part.bindings)) {
					if (isAnd)
						continue;
					return false;
				}
				part.simple = child->kind == QueryNode::Compare;
				part.keyOrder = part.simple && child->op == QueryOp::Equal && !child->wildcards;
				found.push_back(std::move(part));
			}
			if (found.empty())
				return false;
			// An "and" starts from such an equality where it has one, so
			// the lookups of the other parts and of the paths move forward
			// through their tables instead of jumping about.
			if (isAnd)
				std::stable_partition(found.begin(), found.end(),
					[](const Part& part) { return part.keyOrder; });
			std::vector<std::string> parts;
			std::vector<bool> simple;
			std::vector<Binding> partBindings;
			for (Part& part : found) {
				parts.push_back(std::move(part.sql));
				simple.push_back(part.simple);
				partBindings.insert(partBindings.end(), part.bindings.begin(),
					part.bindings.end());
			}
			std::string joined;
			if (isAnd) {
				// The first part's ids that the others hold too: a comparison
				// is looked up by the file's key for each id (much cheaper than
				// intersecting whole sets), anything else through its set.
				std::string outer = "a" + std::to_string(++gAlias);
				joined = "SELECT " + outer + ".id AS id FROM (" + parts[0] + ") AS " + outer;
				for (size_t i = 1; i < parts.size(); i++) {
					joined += i == 1 ? " WHERE " : " AND ";
					if (simple[i]) {
						std::string inner = "a" + std::to_string(++gAlias);
						joined += "EXISTS (SELECT 1 FROM (" + parts[i] + ") AS " + inner
							+ " WHERE " + inner + ".id = " + outer + ".id)";
					} else {
						joined += outer + ".id IN (SELECT id FROM (" + parts[i] + "))";
					}
				}
			} else {
				for (size_t i = 0; i < parts.size(); i++) {
					if (i > 0)
						joined += " UNION ";
					joined += "SELECT id FROM (" + parts[i] + ")";
				}
			}
			*sql = joined;
			bindings->insert(bindings->end(), partBindings.begin(), partBindings.end());
			return true;
		}
		case QueryNode::Not:
			return false;
	}
	return false;
}

// Every index by name, with its type.
std::map<std::string, type_code> index_types(sqlite3* db)
{
	std::map<std::string, type_code> indexes;
	Statement all(db, "SELECT name, type FROM indexes");
	while (all.Step() == SQLITE_ROW)
		indexes[all.ColumnText(0)] = static_cast<type_code>(all.ColumnInt(1));
	return indexes;
}

} // namespace

status_t VolumeIndex::Candidates(QueryNode& tree, std::vector<std::string>* paths)
{
	if (!paths)
		return B_BAD_VALUE;
	paths->clear();
	status_t status = Candidates(tree, [paths](std::string path) { paths->push_back(std::move(path)); });
	std::sort(paths->begin(), paths->end());
	paths->erase(std::unique(paths->begin(), paths->end()), paths->end());
	return status;
}

status_t VolumeIndex::Candidates(QueryNode& tree, const std::function<void(std::string)>& each)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	ResolveTypes(tree);
	std::map<std::string, type_code> indexes = index_types(fDb);
	std::string sql;
	std::vector<Binding> bindings;
	// Only indexed attributes can be queried: a predicate the indexes cannot
	// narrow down finds nothing.
	if (!candidate_sql(tree, indexes, &sql, &bindings)) {
		diagnostic("index: the predicate uses no index; nothing found");
		return B_OK;
	}
	auto stepAll = [&each](Statement& st) {
		int rc;
		while ((rc = st.Step()) == SQLITE_ROW)
			each(st.ColumnText(0));
		return rc;
	};
	{
		// A join hands out rows as the candidate ids come (an IN list with
		// ORDER BY would build both sets first).
		Statement st(fDb, "SELECT f.path FROM (" + sql + ") AS c JOIN files f ON f.id = c.id");
		if (st.Ok()) {
			bind_all(st, bindings);
			if (stepAll(st) == SQLITE_DONE)
				return B_OK;
		}
		// Too complex for SQLite: fall back to every recorded file.
	}
	Statement st(fDb, "SELECT path FROM files");
	return stepAll(st) == SQLITE_DONE ? B_OK : B_ERROR;
}

bool VolumeIndex::Narrows(QueryNode& tree)
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	ResolveTypes(tree);
	std::map<std::string, type_code> indexes = index_types(fDb);
	std::string sql;
	std::vector<Binding> bindings;
	return candidate_sql(tree, indexes, &sql, &bindings);
}
