/*
 * Builds a query predicate, runs it against the index of one volume and hands out the matching
 * files one by one. The predicate comes as text or as a postfix stack of pushed items, which is
 * turned into text when it is first needed. Fetch parses it, collects candidate paths from the
 * index and has them checked; NextPath then walks the candidates and returns those that match.
 * Once Fetch has succeeded the query can no longer be changed until Clear. With a target set,
 * Fetch also registers a live watch that sends messages about later changes.
 */
#include "BQuery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "BEntry.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BString.h"
#include "BVolume.h"
#include "Diagnostics.h"
#include "LiveQueryWatcher.h"
#include "QueryMatcher.h"
#include "QueryNode.h"
#include "QueryParser.h"
#include "QueryPattern.h"
#include "StreamingChecker.h"
#include "VolumeIndex.h"
#include "entry_ref.h"

namespace {

// An item of the predicate stack.
struct StackItem {
	enum Kind { Attr, Value, Op } kind;
	std::string text;
	query_op op = B_INVALID_OP;
	bool caseInsensitive = false;
};

// Puts the value in quotes for the predicate text, with a backslash before quotes and backslashes:
// a"b becomes "a\"b".
std::string quote(const std::string& value)
{
	std::string out = "\"";
	for (char c : value) {
		if (c == '"' || c == '\\')
			out += '\\';
		out += c;
	}
	return out + "\"";
}

// Writes each letter as a class of both cases, for a pushed value that
// compares without regard to case.
std::string both_cases(const std::string& value)
{
	std::string out;
	for (unsigned char c : value) {
		// The value "ab1" becomes "[aA][bB]1".
		if (isalpha(c)) {
			out += '[';
			out += static_cast<char>(tolower(c));
			out += static_cast<char>(toupper(c));
			out += ']';
		} else {
			out += static_cast<char>(c);
		}
	}
	return out;
}

// Escapes wildcards, so a pushed value is taken literally by the operators
// that add their own.
std::string literal(const std::string& value)
{
	std::string out;
	for (char c : value) {
		// For B_CONTAINS, a*b becomes a\*b here, then *a\*b* with the operator's own wildcards;
		// quote finally doubles the backslash.
		if (c == '*' || c == '?' || c == '[' || c == '\\')
			out += '\\';
		out += c;
	}
	return out;
}

} // namespace

// The whole state of a query, so that Clear can start afresh by replacing it.
struct BQuery::Data {
	std::string predicate;
	bool predicateSet = false;
	std::vector<StackItem> stack;
	dev_t device = -1;
	bool hasVolume = false;
	std::unique_ptr<BMessenger> target;

	// Set as the last step of a successful fetch; from then on the methods that change the query
	// return B_NOT_ALLOWED.
	bool fetched = false;
	std::unique_ptr<QueryNode> tree;
	// Paths returned by the index, sorted and without duplicates. They are not all matches:
	// NextPath looks at the check of each.
	std::vector<std::string> candidates;
	size_t cursor = 0;
	// 0 while no live watch is registered.
	int64 liveId = 0;
	// The volume's index, looked up once at Fetch.
	VolumeIndex* index = nullptr;
	// Attributes read along with the check of each match.
	std::vector<std::string> resultAttrs;
	// The checks of the candidates: at Fetch while the index returned them,
	// after Rewind from the candidates; order gives the checker's index of
	// each candidate.
	std::unique_ptr<StreamingChecker> stream;
	std::vector<size_t> order;
	// The checker's index of the result last looked at, to be released by the next NextPath;
	// SIZE_MAX when there is none.
	size_t released = SIZE_MAX;
	// The result last returned, while its checker lives.
	const QueryMatcher::Result* current = nullptr;
	// An index of the predicate was being filled at Fetch.
	bool filling = false;
	// The reference of the folder of the entry last returned.
	entry_ref folderRef;
	std::string folderPath;
};

BQuery::BQuery() : fData(std::make_unique<Data>()) {}

BQuery::~BQuery()
{
	Clear();
}

status_t BQuery::Clear()
{
	fData->stream.reset();
	// The watch has to be removed while its id is known; the id goes with the old Data.
	if (fData->liveId)
		LiveQueryWatcher::Remove(fData->liveId);
	fData = std::make_unique<Data>();
	return B_OK;
}

status_t BQuery::PushAttr(const char* name)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	if (!name || !*name)
		return B_BAD_VALUE;
	fData->stack.push_back({StackItem::Attr, name});
	return B_OK;
}

// Checks that the operator is known, but not its operands; a wrong order is found when the stack
// is turned into text.
status_t BQuery::PushOp(query_op op)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	switch (op) {
		case B_EQ: case B_GT: case B_GE: case B_LT: case B_LE: case B_NE:
		case B_CONTAINS: case B_BEGINS_WITH: case B_ENDS_WITH:
		case B_AND: case B_OR: case B_NOT:
			break;
		default:
			return B_BAD_VALUE;
	}
	StackItem item{StackItem::Op, std::string()};
	item.op = op;
	fData->stack.push_back(item);
	return B_OK;
}

status_t BQuery::PushString(const char* value, bool caseInsensitive)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	if (!value)
		return B_BAD_VALUE;
	StackItem item{StackItem::Value, value};
	item.caseInsensitive = caseInsensitive;
	fData->stack.push_back(item);
	return B_OK;
}

// The narrower types go through the wider ones, as a number ends up as decimal text either way.
status_t BQuery::PushInt32(int32 value) { return PushInt64(value); }
status_t BQuery::PushUInt32(uint32 value) { return PushUInt64(value); }

status_t BQuery::PushInt64(int64 value)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	fData->stack.push_back({StackItem::Value, std::to_string(value)});
	return B_OK;
}

status_t BQuery::PushUInt64(uint64 value)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	fData->stack.push_back({StackItem::Value, std::to_string(value)});
	return B_OK;
}

status_t BQuery::PushFloat(float value) { return PushDouble(value); }

status_t BQuery::PushDouble(double value)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	char text[64];
	// Seventeen significant digits are enough to get the same double back: 0.1 is written as
	// 0.10000000000000001.
	snprintf(text, sizeof text, "%.17g", value);
	fData->stack.push_back({StackItem::Value, text});
	return B_OK;
}

// Evaluates the stack as postfix: size, 10, B_GT gives (size>"10"). Success empties the stack, so
// a second call changes nothing, while items pushed afterwards form a new predicate that replaces
// this one. On an error both the stack and the earlier predicate stay.
status_t BQuery::BuildPredicateFromStack()
{
	if (fData->stack.empty())
		return B_OK;
	// Each entry: the text so far and whether it is a finished expression.
	struct Part {
		std::string text;
		StackItem::Kind kind;
		bool caseInsensitive;
	};
	std::vector<Part> parts;
	for (const StackItem& item : fData->stack) {
		if (item.kind != StackItem::Op) {
			parts.push_back({item.text, item.kind, item.caseInsensitive});
			continue;
		}
		if (item.op == B_NOT) {
			// B_NOT takes one operand, and that must be a finished expression: the kind Op marks
			// those in parts.
			if (parts.empty() || parts.back().kind != StackItem::Op)
				return B_BAD_VALUE;
			parts.back().text = "(!" + parts.back().text + ")";
			continue;
		}
		if (parts.size() < 2)
			return B_BAD_VALUE;
		// The operand pushed last is the right one.
		Part right = parts.back();
		parts.pop_back();
		Part left = parts.back();
		parts.pop_back();
		if (item.op == B_AND || item.op == B_OR) {
			if (left.kind != StackItem::Op || right.kind != StackItem::Op)
				return B_BAD_VALUE;
			parts.push_back({"(" + left.text + (item.op == B_AND ? "&&" : "||") + right.text + ")",
				StackItem::Op, false});
			continue;
		}
		// The attribute has to be pushed before its value.
		if (left.kind != StackItem::Attr || right.kind != StackItem::Value)
			return B_BAD_VALUE;
		std::string value = right.text;
		const char* op = "==";
		switch (item.op) {
			case B_EQ: op = "=="; break;
			case B_NE: op = "!="; break;
			case B_GT: op = ">"; break;
			case B_GE: op = ">="; break;
			case B_LT: op = "<"; break;
			case B_LE: op = "<="; break;
			// The value's own wildcards are escaped before the operator's are added, so that they
			// are matched as plain characters. The comparisons above pass the value on unescaped.
			case B_CONTAINS: value = "*" + literal(value) + "*"; break;
			case B_BEGINS_WITH: value = literal(value) + "*"; break;
			case B_ENDS_WITH: value = "*" + literal(value); break;
			default: break;
		}
		// Must follow literal(), which would escape the brackets added here. "ab" with
		// B_BEGINS_WITH becomes "ab*" and then "[aA][bB]*".
		if (right.caseInsensitive)
			value = both_cases(value);
		parts.push_back({"(" + left.text + op + quote(value) + ")", StackItem::Op, false});
	}
	// Two comparisons without a B_AND or B_OR leave two parts, and a lone attribute or value
	// leaves one that is not an expression; both are refused.
	if (parts.size() != 1 || parts[0].kind != StackItem::Op)
		return B_BAD_VALUE;
	fData->predicate = parts[0].text;
	fData->predicateSet = true;
	fData->stack.clear();
	return B_OK;
}

// Replaces anything pushed so far. The text is taken as it is; errors in it show at Fetch.
status_t BQuery::SetPredicate(const char* expression)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	if (!expression)
		return B_BAD_VALUE;
	fData->stack.clear();
	fData->predicate = expression;
	fData->predicateSet = true;
	return B_OK;
}

status_t BQuery::SetVolume(const BVolume* volume)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	// A null or unusable volume is no error here: it takes back the earlier choice, and Fetch then
	// returns B_NO_INIT.
	if (!volume || volume->InitCheck() != B_OK) {
		fData->hasVolume = false;
		fData->device = -1;
		return B_OK;
	}
	fData->device = volume->Device();
	fData->hasVolume = true;
	return B_OK;
}

status_t BQuery::SetTarget(BMessenger messenger)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	if (!messenger.IsValid())
		return B_BAD_VALUE;
	fData->target = std::make_unique<BMessenger>(messenger);
	return B_OK;
}

bool BQuery::IsLive() const
{
	return fData->target != nullptr;
}

size_t BQuery::PredicateLength()
{
	if (BuildPredicateFromStack() != B_OK)
		return 0;
	// Counts the terminating NUL, so the result is the buffer size that GetPredicate needs.
	return fData->predicate.size() + 1;
}

status_t BQuery::CheckPredicate()
{
	status_t status = BuildPredicateFromStack();
	if (status != B_OK)
		return status;
	return fData->predicateSet ? B_OK : B_NO_INIT;
}

status_t BQuery::GetPredicate(char* buffer, size_t length)
{
	if (!buffer)
		return B_BAD_VALUE;
	status_t status = CheckPredicate();
	if (status != B_OK)
		return status;
	if (length < fData->predicate.size() + 1)
		return B_BAD_VALUE;
	memcpy(buffer, fData->predicate.c_str(), fData->predicate.size() + 1);
	return B_OK;
}

status_t BQuery::GetPredicate(BString* predicate)
{
	if (!predicate)
		return B_BAD_VALUE;
	status_t status = CheckPredicate();
	if (status != B_OK)
		return status;
	predicate->SetTo(fData->predicate.c_str());
	return B_OK;
}

dev_t BQuery::TargetDevice() const
{
	return fData->hasVolume ? fData->device : dev_t(-1);
}

// Works on local objects until nothing can fail any more, so that after an error the query can be
// changed and fetched again.
status_t BQuery::Fetch()
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	status_t status = BuildPredicateFromStack();
	if (status != B_OK)
		return status;
	if (!fData->hasVolume || !fData->predicateSet)
		return B_NO_INIT;
	std::unique_ptr<QueryNode> tree;
	status = QueryParser::Parse(fData->predicate.c_str(), &tree);
	if (status != B_OK)
		return status;
	VolumeIndex* index = VolumeIndex::ForDevice(fData->device);
	if (!index)
		return B_ERROR;
	// Comparisons on numeric indexes need numbers.
	index->ResolveTypes(*tree);
	std::vector<QueryNode*> comparisons;
	tree->CollectComparisons(comparisons);
	for (QueryNode* c : comparisons) {
		// Patterns and tests for presence carry no number to convert; any other comparison with a
		// numeric type is refused when its value is not a number.
		if (QueryNode::IsNumericType(c->compareType) && !c->wildcards
			&& c->op != QueryOp::Exists && c->op != QueryOp::Absent) {
			long double number;
			if (!QueryNode::ValueNumber(QueryPattern::Unescape(c->value), c->compareType,
					&number))
				return B_BAD_VALUE;
		}
	}
	// The candidates are checked as the index returns them; the results
	// come in the order of their paths, each path once.
	auto stream = std::make_unique<StreamingChecker>(*tree, fData->device, fData->resultAttrs);
	status = index->Candidates(*tree, [&stream](std::string path) { stream->Add(std::move(path)); });
	// Called before the status is looked at, so the checker is finished even when the index
	// reports an error.
	stream->Finish();
	if (status != B_OK)
		return status;
	// Sorts pointers to the checker's paths along with their indexes, which saves copying the
	// paths. If /b, /a, /b were added, the result is /a and /b, and order holds 1 followed by 0 or
	// 2.
	std::vector<std::pair<const std::string*, size_t>> sorted(stream->Count());
	for (size_t i = 0; i < sorted.size(); i++)
		sorted[i] = {&stream->Path(i), i};
	std::sort(sorted.begin(), sorted.end(),
		[](const auto& a, const auto& b) { return *a.first < *b.first; });
	sorted.erase(std::unique(sorted.begin(), sorted.end(),
					 [](const auto& a, const auto& b) { return *a.first == *b.first; }),
		sorted.end());
	std::vector<size_t> order;
	order.reserve(sorted.size());
	fData->candidates.clear();
	fData->candidates.reserve(sorted.size());
	for (const auto& [path, i] : sorted) {
		fData->candidates.push_back(*path);
		order.push_back(i);
	}
	std::set<std::string> names;
	// An attribute used in several comparisons is asked about once; "name" is not asked about at
	// all.
	for (QueryNode* c : comparisons)
		if (c->attribute != "name" && names.insert(c->attribute).second
			&& index->Filling(c->attribute)) {
			diagnostic("query: the index %s is still being filled", c->attribute.c_str());
			fData->filling = true;
		}
	// Moving the pointer leaves the nodes at their address, so the checker built from this tree is
	// not affected.
	fData->tree = std::move(tree);
	fData->index = index;
	fData->cursor = 0;
	fData->stream = std::move(stream);
	fData->order = std::move(order);
	fData->fetched = true;
	if (fData->target) {
		// The watcher is given the paths that match now as its starting point. This goes through
		// the results of all candidates before Fetch returns.
		std::set<std::string> matching;
		for (size_t i = 0; i < fData->order.size(); i++)
			if (fData->stream->Result(fData->order[i]).outcome == QueryMatcher::kMatch)
				matching.insert(fData->candidates[i]);
		BMessenger target = *fData->target;
		// The watcher gets a clone of the tree and the callback a copy of the messenger, so
		// neither depends on this query's Data.
		fData->liveId = LiveQueryWatcher::Add(fData->device, fData->tree->Clone(),
			std::move(matching), [target](int32 opcode, const std::string& path) {
				BMessage message(B_QUERY_UPDATE);
				message.AddInt32("opcode", opcode);
				entry_ref ref;
				// When no reference can be made for the path, the message still carries the opcode
				// and the path.
				if (get_ref_for_path(path.c_str(), &ref) == B_OK) {
					message.AddInt32("device", static_cast<int32>(ref.device));
					message.AddInt64("directory", static_cast<int64>(ref.directory));
					message.AddString("name", ref.name ? ref.name : "");
					message.AddRef("ref", &ref);
				}
				message.AddString("path", path.c_str());
				target.SendMessage(&message);
			});
	}
	return B_OK;
}

status_t BQuery::NextPath(std::string* path)
{
	if (!fData->fetched)
		return B_NO_INIT;
	// The result behind this pointer may be released below.
	fData->current = nullptr;
	// After Rewind there is no checker. The new one is built from the sorted candidates, so its
	// indexes are simply 0, 1, 2 and so on.
	if (!fData->stream) {
		fData->stream = StreamingChecker::ForCandidates(*fData->tree, fData->device,
			fData->candidates, fData->resultAttrs);
		fData->order.resize(fData->candidates.size());
		for (size_t i = 0; i < fData->order.size(); i++)
			fData->order[i] = i;
	}
	StreamingChecker& stream = *fData->stream;
	// The last result is released only now because ReadResultAttr may have been reading from it
	// since the previous call.
	if (fData->released != SIZE_MAX) {
		stream.Release(fData->released);
		fData->released = SIZE_MAX;
	}
	while (fData->cursor < fData->candidates.size()) {
		size_t at = fData->cursor++;
		const QueryMatcher::Result& result = stream.Result(fData->order[at]);
		fData->released = fData->order[at];
		if (result.outcome == QueryMatcher::kMatch) {
			*path = fData->candidates[at];
			fData->current = &result;
			return B_OK;
		}
		// A file gone since it was recorded: the index forgets it (not one
		// that only failed to open).
		if (result.outcome == QueryMatcher::kGone && fData->index)
			fData->index->Forget(fData->candidates[at]);
	}
	return B_ENTRY_NOT_FOUND;
}

status_t BQuery::GetNextEntry(BEntry* entry, bool traverse)
{
	if (!entry)
		return B_BAD_VALUE;
	std::string path;
	status_t status = NextPath(&path);
	if (status != B_OK)
		return status;
	// The candidate has been used up even if this fails; the next call goes on with the one after
	// it.
	return entry->SetTo(path.c_str(), traverse);
}

status_t BQuery::GetNextRef(entry_ref* ref)
{
	if (!ref)
		return B_BAD_VALUE;
	std::string path;
	status_t status = NextPath(&path);
	if (status != B_OK)
		return status;
	// The folder's reference is made once while the entries stay in it.
	size_t slash = path.rfind('/');
	// For "/etc" the slash is at 0 and the folder is "/", as cutting there would leave an empty
	// string. For "/a/b" it is "/a".
	std::string_view folder = slash == 0 ? std::string_view("/")
										 : std::string_view(path).substr(0, slash);
	if (folder != fData->folderPath || fData->folderRef.parent_path() == nullptr) {
		fData->folderPath = folder;
		status = fData->folderRef.set_parent_path(fData->folderPath.c_str());
		if (status != B_OK) {
			// Forgets the folder, so that the next entry in it tries to make the reference again.
			fData->folderPath.clear();
			return status;
		}
	}
	*ref = fData->folderRef;
	return ref->set_name(path.c_str() + slash + 1);
}

// Describes the moment of the Fetch and is not updated afterwards; true means that results may be
// incomplete.
bool BQuery::IndexFilling() const
{
	return fData->filling;
}

status_t BQuery::AddResultAttr(const char* name)
{
	if (fData->fetched)
		return B_NOT_ALLOWED;
	if (!name || !*name)
		return B_BAD_VALUE;
	// Must come before Fetch, which passes the names to the checker when it creates it.
	fData->resultAttrs.push_back(name);
	return B_OK;
}

// Reads from the result last returned, without opening the file again. B_ENTRY_NOT_FOUND means
// that the file lacks the attribute, B_NO_INIT that there is no current result or the name was not
// asked for with AddResultAttr. A small buffer gets the first bytes, and the count copied is
// returned.
ssize_t BQuery::ReadResultAttr(const char* name, type_code* type, void* buffer,
	size_t size) const
{
	if (!name || (!buffer && size > 0))
		return B_BAD_VALUE;
	if (!fData->current)
		return B_NO_INIT;
	for (const auto& read : fData->current->read) {
		if (read.name != name)
			continue;
		if (!read.present)
			return B_ENTRY_NOT_FOUND;
		if (type)
			*type = read.value.type;
		size_t count = std::min(size, read.value.data.size());
		if (count > 0)
			memcpy(buffer, read.value.data.data(), count);
		return ssize_t(count);
	}
	return B_NO_INIT;
}

// The index is not asked again: files that came to match after Fetch do not appear, while
// candidates that no longer match drop out.
status_t BQuery::Rewind()
{
	if (!fData->fetched)
		return B_NO_INIT;
	fData->cursor = 0;
	// Cleared along with the checker that owns the result.
	fData->current = nullptr;
	// Checked again from the first, as the files are now.
	fData->stream.reset();
	fData->order.clear();
	fData->released = SIZE_MAX;
	return B_OK;
}

int32 BQuery::CountEntries()
{
	if (!fData->fetched)
		return B_NO_INIT;
	int32 count = 0;
	// A checker of its own leaves the cursor and the current result alone. All candidates are
	// checked again, so the count reflects the files at this moment and costs as much as a full
	// pass.
	auto checker = StreamingChecker::ForCandidates(*fData->tree, fData->device, fData->candidates);
	for (size_t i = 0; i < fData->candidates.size(); i++)
		if (checker->Result(i).outcome == QueryMatcher::kMatch)
			count++;
	return count;
}
