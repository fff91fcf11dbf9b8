/*
 * Keeps untyped pointers in order in a vector. Calls that take an index check it first and answer
 * false or null without changing the list when it is out of range. Removing or clearing drops the
 * pointers only; the objects behind them stay the caller's to free.
 */
#include "BList.h"

#include <algorithm>

BList::BList(int32 blockSize)
{
	// Reserves room only; the list still starts with no items.
	if (blockSize > 0)
		fItems.reserve(size_t(blockSize));
}

BList::BList(const BList& other) = default;
BList::~BList() = default;
BList& BList::operator=(const BList& other) = default;

bool BList::AddItem(void* item)
{
	fItems.push_back(item);
	return true;
}

bool BList::AddItem(void* item, int32 index)
{
	if (index < 0 || size_t(index) > fItems.size())
		return false;
	fItems.insert(fItems.begin() + index, item);
	return true;
}

bool BList::AddList(const BList* list)
{
	if (!list)
		return false;
	// Copied first because list may be this very list, and a vector must not insert a range of its
	// own elements.
	std::vector<void*> copy(list->fItems);
	fItems.insert(fItems.end(), copy.begin(), copy.end());
	return true;
}

bool BList::AddList(const BList* list, int32 index)
{
	if (!list || index < 0 || size_t(index) > fItems.size())
		return false;
	std::vector<void*> copy(list->fItems);
	fItems.insert(fItems.begin() + index, copy.begin(), copy.end());
	return true;
}

bool BList::RemoveItem(void* item)
{
	// Only the first match goes; later duplicates stay.
	auto it = std::find(fItems.begin(), fItems.end(), item);
	if (it == fItems.end())
		return false;
	fItems.erase(it);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || size_t(index) >= fItems.size())
		return nullptr;
	void* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || size_t(index) > fItems.size() || count < 0)
		return false;
	// The range is cut at the end of the list: with 5 items, index 2 and count 10 remove items 2
	// to 4. An index equal to the size removes nothing and still succeeds.
	size_t end = std::min(fItems.size(), size_t(index) + size_t(count));
	fItems.erase(fItems.begin() + index, fItems.begin() + long(end));
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || size_t(index) >= fItems.size())
		return false;
	fItems[size_t(index)] = item;
	return true;
}

void BList::MakeEmpty() { fItems.clear(); }

bool BList::SwapItems(int32 a, int32 b)
{
	if (a < 0 || b < 0 || size_t(a) >= fItems.size() || size_t(b) >= fItems.size())
		return false;
	std::swap(fItems[size_t(a)], fItems[size_t(b)]);
	return true;
}

bool BList::MoveItem(int32 from, int32 to)
{
	if (from < 0 || to < 0 || size_t(from) >= fItems.size() || size_t(to) >= fItems.size())
		return false;
	void* item = fItems[size_t(from)];
	fItems.erase(fItems.begin() + from);
	// The target index counts after the removal: moving 0 to 2 in A B C D gives B C A D.
	fItems.insert(fItems.begin() + to, item);
	return true;
}

void BList::SortItems(int (*compare)(const void*, const void*))
{
	if (!compare)
		return;
	// The comparator gets the addresses of the slots, as with qsort, so it must dereference once
	// to reach an item pointer.
	std::stable_sort(fItems.begin(), fItems.end(),
		[compare](void* const& a, void* const& b) { return compare(&a, &b) < 0; });
}

void* BList::ItemAt(int32 index) const
{
	// A stored null item looks the same as a bad index here; CountItems tells them apart.
	if (index < 0 || size_t(index) >= fItems.size())
		return nullptr;
	return fItems[size_t(index)];
}

void* BList::FirstItem() const { return fItems.empty() ? nullptr : fItems.front(); }
void* BList::LastItem() const { return fItems.empty() ? nullptr : fItems.back(); }
void* BList::Items() const { return fItems.empty() ? nullptr : (void*)fItems.data(); }

bool BList::HasItem(void* item) const { return IndexOf(item) >= 0; }

int32 BList::IndexOf(void* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

void BList::DoForEach(bool (*func)(void* item))
{
	if (!func)
		return;
	// Walks a copy, so func may change the list; items it removes are still visited. A true result
	// from func ends the walk.
	for (void* item : std::vector<void*>(fItems))
		if (func(item))
			break;
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (!func)
		return;
	for (void* item : std::vector<void*>(fItems))
		if (func(item, arg))
			break;
}
