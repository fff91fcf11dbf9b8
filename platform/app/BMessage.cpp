/*
 * Holds a message as a 32-bit command plus a list of named fields, where a field has one type and
 * one or more values kept as raw bytes. Typed adders and replacers turn their argument into bytes
 * and pass it to AddValue or ReplaceValue, and typed lookups go through Value, so names, types and
 * indexes are checked centrally. Flatten writes the command, reply flag and fields as one
 * checksummed block, which UnflattenChecked parses back; nested messages sit inside fields in that
 * same form. The reply target, previous message and drop data stay outside the flat form, and
 * SendReply needs a target set beforehand.
 */
#include "BMessage.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "BMessenger.h"
#include "entry_ref.h"

// put32, Reader::Get32 and the typed adders all copy values as they lie in memory, with no byte
// swapping.
static_assert(std::endian::native == std::endian::little,
	"the flat message form stores values in host order, which must be little-endian");

namespace {

const char kMagic[4] = {'A', 'g', 'M', 's'};
const uint32 kVersion = 1;
const uint32 kFieldFixedSize = 1;
// UnflattenChecked rejects any flag bit outside these masks, so a new flag has to be added to its
// mask before flat data carrying it can be read back.
const uint32 kKnownFieldFlags = kFieldFixedSize;
const uint32 kMessageFlagReply = 1;
const uint32 kKnownMessageFlags = kMessageFlagReply;
// magic, version, what, flags, field count, total size
const size_t kHeaderSize = 24;
// The trailer is the CRC of everything before it.
const size_t kTrailerSize = 4;
// name length, type, flags, value count (a name is at least one byte)
const size_t kMinFieldSize = 17;
// AddValue, Rename and UnflattenChecked share this limit, so a name accepted in memory can also be
// read back from the flat form.
const size_t kMaxNameLength = 4096;
// One GiB keeps every length and count of a flat message within uint32, and the total within the
// int32 that BString's buffer calls take.
const size_t kMaxFlatSize = size_t(1) << 30;

// Computes the common reflected CRC-32, one table lookup per byte. Flatten and UnflattenChecked
// must agree on it exactly, since a stored checksum is compared with a fresh one.
uint32 crc32_of(const char* data, size_t size)
{
	static uint32 table[256];
	// The table is filled by the initializer of a static local, which C++ runs once even when
	// several threads arrive together, so no thread looks up a half-filled table.
	static bool ready = [] {
		for (uint32 i = 0; i < 256; i++) {
			uint32 c = i;
			// Each table entry is the effect of shifting one byte through the polynomial bit by
			// bit, low bit first.
			for (int k = 0; k < 8; k++)
				c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
			table[i] = c;
		}
		return true;
	}();
	(void)ready;
	uint32 crc = 0xffffffffu;
	for (size_t i = 0; i < size; i++)
		crc = table[(crc ^ uint8(data[i])) & 0xff] ^ (crc >> 8);
	return crc ^ 0xffffffffu;
}

void put32(std::string& out, uint32 value)
{
	char bytes[4];
	memcpy(bytes, &value, 4);
	out.append(bytes, 4);
}

// A bounds-checked cursor over a byte range it does not own. fPos never exceeds fSize, so the
// subtraction in each check cannot wrap, and a failed read leaves the position where it was.
class Reader {
public:
	Reader(const char* data, size_t size) : fData(data), fSize(size) {}
	bool Get32(uint32* value)
	{
		if (fSize - fPos < 4)
			return false;
		// The position need not be aligned for a uint32, so the bytes are copied instead of read
		// through a cast pointer.
		memcpy(value, fData + fPos, 4);
		fPos += 4;
		return true;
	}
	bool GetBytes(size_t count, const char** bytes)
	{
		// Comparing with what is left, rather than testing fPos + count, keeps a huge count from
		// overflowing the sum. The pointer handed out refers to the reader's buffer and copies
		// nothing.
		if (fSize - fPos < count)
			return false;
		*bytes = fData + fPos;
		fPos += count;
		return true;
	}
	size_t Remaining() const { return fSize - fPos; }

private:
	const char* fData;
	size_t fSize;
	size_t fPos = 0;
};

// The size every value of a type must have; 0 for types of any size.
size_t fixed_size_of(type_code type)
{
	switch (type) {
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
		case B_BOOL_TYPE:
		case B_CHAR_TYPE:
			return 1;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
		case B_RGB_COLOR_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		// Pointers and the size and offset types take eight bytes whatever the host's own width,
		// so AddPointer widens before storing.
		case B_POINTER_TYPE:
		case B_TIME_TYPE:
		case B_SIZE_T_TYPE:
		case B_OFF_T_TYPE:
		case B_POINT_TYPE:
			return 8;
		case B_RECT_TYPE:
			return 16;
		default:
			return 0;
	}
}

// An entry_ref value: the parent's path, NUL, the leaf name, NUL.
std::string ref_bytes(const entry_ref& ref)
{
	std::string bytes(ref.parent_path());
	bytes += '\0';
	bytes += ref.name;
	bytes += '\0';
	return bytes;
}

// Takes apart what ref_bytes builds and accepts exactly two non-empty parts with an absolute
// parent. The outputs may already be written when the final check for a leading slash fails, so
// use them only on true.
bool split_ref(const std::string& bytes, std::string* parent, std::string* leaf)
{
	size_t first = bytes.find('\0');
	if (first == std::string::npos || first == 0 || bytes.empty() || bytes.back() != '\0')
		return false;
	size_t second = bytes.find('\0', first + 1);
	// The second NUL has to be the last byte, which rules out a third part, and must not directly
	// follow the first, which rules out an empty leaf. With "/boot/home" and "file" the NULs are
	// at 10 and 15 in 16 bytes, so both tests pass.
	if (second != bytes.size() - 1 || second == first + 1)
		return false;
	*parent = bytes.substr(0, first);
	*leaf = bytes.substr(first + 1, second - first - 1);
	return (*parent)[0] == '/';
}

// Shows a type code as its four characters, highest byte first, with a dot for each unprintable
// byte so that binary codes cannot upset the terminal.
void print_type(type_code type)
{
	char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
	for (int i = 0; i < 4; i++) {
		if (uint8(code[i]) < 32 || uint8(code[i]) > 126)
			code[i] = '.';
	}
	printf("'%s'", code);
}

// Prints a command as four characters only if all four bytes are printable; a single other byte
// switches the whole value to hex. So 0x41424344 prints as 'ABCD' and 1 prints as 0x1.
void print_what(uint32 what)
{
	bool printable = true;
	for (int shift = 24; shift >= 0; shift -= 8) {
		uint8 c = uint8(what >> shift);
		if (c < 32 || c > 126)
			printable = false;
	}
	if (printable)
		printf("'%c%c%c%c'", char(what >> 24), char(what >> 16), char(what >> 8), char(what));
	else
		printf("0x%" PRIx32, what);
}

} // namespace

// Construction

BMessage::BMessage() : what(0) {}

BMessage::BMessage(uint32 command) : what(command) {}

BMessage::BMessage(const BMessage& other) : what(0)
{
	*this = other;
}

// Copies content, reply flag, previous message and drop data, but not the reply target or the
// delivered state. A copy therefore cannot answer the original's sender, and destroying it sends
// no B_NO_REPLY.
BMessage& BMessage::operator=(const BMessage& other)
{
	// Without this test, self-assignment would go on to ClearDelivery and lose the message's own
	// reply target and previous message.
	if (this == &other)
		return *this;
	what = other.what;
	fFields = other.fFields;
	// This has to come before the lines below, because it resets the same members that they then
	// fill from the other message.
	ClearDelivery();
	fIsReply = other.fIsReply;
	// The previous message is copied, not shared, and since its copy constructor ends up here too,
	// a whole chain of earlier messages is duplicated.
	if (other.fPrevious)
		fPrevious = std::make_unique<BMessage>(*other.fPrevious);
	fDropped = other.fDropped;
	fDropPoint = other.fDropPoint;
	fDropOffset = other.fDropOffset;
	return *this;
}

BMessage::~BMessage()
{
	// A sender still waiting learns that no reply will come.
	if (fReplyTarget && fReplyTarget->Waiting() && !fReplySent) {
		// This local message has no reply target of its own, so its destructor does not come back
		// to this branch.
		BMessage noReply{uint32(B_NO_REPLY)};
		fReplyTarget->Deliver(noReply, nullptr);
	}
}

// Returns the delivery state to that of a message never sent. Assignment and UnflattenChecked call
// it so that old delivery data does not stick to new content; fields and command are left alone.
void BMessage::ClearDelivery()
{
	fReplyTarget.reset();
	fPrevious.reset();
	fDropped = false;
	fDropPoint = B_ORIGIN;
	fDropOffset = B_ORIGIN;
	fDelivered = false;
	fIsReply = false;
	fReplySent = false;
}

// Fields

BMessage::Field* BMessage::FindField(const char* name)
{
	if (name == nullptr)
		return nullptr;
	for (Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

const BMessage::Field* BMessage::FindField(const char* name) const
{
	// The cast only serves to share the lookup; the search changes nothing and the result is const
	// again.
	return const_cast<BMessage*>(this)->FindField(name);
}

// Common lookup behind the find, has and replace methods. It returns a pointer to the stored
// bytes, or null with the reason in *error. The order of checks decides which error is seen:
// asking an int32 field with one value for a string at index 5 gives B_BAD_TYPE, not B_BAD_INDEX.
const std::string* BMessage::Value(const char* name, type_code type, int32 index,
	status_t* error) const
{
	if (name == nullptr || index < 0) {
		*error = B_BAD_VALUE;
		return nullptr;
	}
	const Field* field = FindField(name);
	if (field == nullptr) {
		*error = B_NAME_NOT_FOUND;
		return nullptr;
	}
	// B_ANY_TYPE matches whatever the field holds, which is why it is refused as the type of a
	// stored field.
	if (type != B_ANY_TYPE && field->type != type) {
		*error = B_BAD_TYPE;
		return nullptr;
	}
	if (size_t(index) >= field->values.size()) {
		*error = B_BAD_INDEX;
		return nullptr;
	}
	*error = B_OK;
	return &field->values[size_t(index)];
}

// Appends a value, creating the field on first use. The first value settles the field's type and
// whether it is fixed size; the fixed argument of later calls is ignored. Every check on the
// arguments runs before a field is created, so a refused call leaves no empty field behind.
status_t BMessage::AddValue(const char* name, type_code type, const void* data, size_t size,
	bool fixed)
{
	if (name == nullptr || name[0] == '\0' || strlen(name) > kMaxNameLength
		|| type == B_ANY_TYPE || type == 0 || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	size_t wanted = fixed_size_of(type);
	if (wanted != 0 && size != wanted)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr) {
		fFields.emplace_back();
		field = &fFields.back();
		field->name = name;
		field->type = type;
		// Types with a prescribed size are marked fixed whatever the caller asked for.
		// UnflattenChecked insists on that flag for them, so without this a flattened message
		// could not be read back.
		field->fixedSize = fixed || wanted != 0;
	} else {
		if (field->type != type)
			return B_BAD_TYPE;
		// For a type of no prescribed size, the first value of a fixed field sets the length for
		// the rest: after a 12-byte value, a 16-byte one is refused.
		if (field->fixedSize && !field->values.empty() && field->values.front().size() != size)
			return B_BAD_VALUE;
	}
	field->values.emplace_back(static_cast<const char*>(data), size);
	return B_OK;
}

// Overwrites an existing value in place and never creates a field or adds a value. The type must
// match the field's.
status_t BMessage::ReplaceValue(const char* name, type_code type, int32 index, const void* data,
	size_t size)
{
	if (data == nullptr && size > 0)
		return B_BAD_VALUE;
	status_t error;
	const std::string* value = Value(name, type, index, &error);
	if (value == nullptr)
		return error;
	// Value has just proved that the name and index exist, so the field is found and the indexing
	// below stays in range.
	Field* field = FindField(name);
	// In a fixed-size field the new value must have the old one's length, even when it is the
	// field's only value.
	if (field->fixedSize && size != value->size())
		return B_BAD_VALUE;
	field->values[size_t(index)].assign(static_cast<const char*>(data), size);
	return B_OK;
}

// Copies a value into a plain C++ object. T can be an array: FindRect passes a pointer to
// float[4], so sizeof(T) is 16. On any failure *value is left untouched, which the typed finders
// rely on to keep the caller's variable.
template<typename T>
status_t BMessage::FindFixed(const char* name, type_code type, int32 index, T* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	status_t error;
	const std::string* bytes = Value(name, type, index, &error);
	if (bytes == nullptr)
		return error;
	// This keeps the copy below within the stored bytes if T and the stored size ever disagree.
	if (bytes->size() != sizeof(T))
		return B_BAD_DATA;
	memcpy(static_cast<void*>(value), bytes->data(), sizeof(T));
	return B_OK;
}

// The non-const form of the lookup below. It sets the name to null on failure, whereas the const
// form leaves it alone. The name returned is the field's own storage, so it must not be written
// through.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	const char* name = nullptr;
	status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
	if (nameFound)
		*nameFound = const_cast<char*>(name);
	return status;
}

// Finds a field by position, counting only those of the requested type. With fields a (int32), b
// (string) and c (int32), int32 at index 1 gives c. Each output pointer may be null, and the
// outputs are written only on success.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	bool anyOfType = false;
	for (const Field& field : fFields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		anyOfType = true;
		if (seen++ == index) {
			if (nameFound)
				*nameFound = field.name.c_str();
			if (typeFound)
				*typeFound = field.type;
			if (countFound)
				*countFound = int32(field.values.size());
			return B_OK;
		}
	}
	// Tells an index past the end from a type that does not occur at all. An empty message gives
	// B_BAD_TYPE even for B_ANY_TYPE.
	return anyOfType ? B_BAD_INDEX : B_BAD_TYPE;
}

// A literal nullptr would fit the char** and const char** forms equally well and not compile; this
// overload settles the choice.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, std::nullptr_t,
	type_code* typeFound, int32* countFound) const
{
	return GetInfo(typeRequested, index, static_cast<const char**>(nullptr), typeFound, countFound);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr) {
		// An unknown name still reports a count of zero, so a caller may loop over the count
		// without looking at the status. The type is left unset.
		if (countFound)
			*countFound = 0;
		return B_NAME_NOT_FOUND;
	}
	if (typeFound)
		*typeFound = field->type;
	if (countFound)
		*countFound = int32(field->values.size());
	return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound)
		*typeFound = field->type;
	if (fixedSize)
		*fixedSize = field->fixedSize;
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fFields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}

bool BMessage::IsSystem() const
{
	// A system command has an underscore as its top byte and an upper-case ASCII letter next:
	// '_ABC' qualifies, '_abc' does not. The two low bytes play no part.
	return uint8(what >> 24) == '_' && uint8(what >> 16) >= 'A' && uint8(what >> 16) <= 'Z';
}

bool BMessage::IsReply() const
{
	return fIsReply;
}

// Changes only the name; the field keeps its position, type and values.
status_t BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == nullptr || newName == nullptr || newName[0] == '\0'
		|| strlen(newName) > kMaxNameLength)
		return B_BAD_VALUE;
	Field* field = FindField(oldName);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// This must precede the check below, which would otherwise find the field itself and report
	// its own name as in use.
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	if (FindField(newName) != nullptr)
		return B_NAME_IN_USE;
	field->name = newName;
	return B_OK;
}

// Prints one line per value and calls itself for nested messages with a deeper indent. The
// fixed-width copies rely on the value sizes having been enforced when the values were added or
// read.
void BMessage::PrintFields(int indent) const
{
	for (const Field& field : fFields) {
		for (size_t i = 0; i < field.values.size(); i++) {
			const std::string& value = field.values[i];
			printf("%*s%s[%zu] ", indent, "", field.name.c_str(), i);
			print_type(field.type);
			printf(" ");
			switch (field.type) {
				case B_STRING_TYPE:
					// The stored length includes the closing NUL, so one is taken off: "hi" is
					// kept as 3 bytes and printed with a precision of 2.
					printf("\"%.*s\"\n", int(value.empty() ? 0 : value.size() - 1), value.data());
					break;
				case B_INT8_TYPE: { int8 v; memcpy(&v, value.data(), 1); printf("%d\n", v); break; }
				case B_UINT8_TYPE: { uint8 v; memcpy(&v, value.data(), 1); printf("%u\n", v); break; }
				case B_INT16_TYPE: { int16 v; memcpy(&v, value.data(), 2); printf("%d\n", v); break; }
				case B_UINT16_TYPE: { uint16 v; memcpy(&v, value.data(), 2); printf("%u\n", v); break; }
				case B_INT32_TYPE: { int32 v; memcpy(&v, value.data(), 4); printf("%" PRId32 "\n", v); break; }
				case B_UINT32_TYPE: { uint32 v; memcpy(&v, value.data(), 4); printf("%" PRIu32 "\n", v); break; }
				case B_INT64_TYPE: { int64 v; memcpy(&v, value.data(), 8); printf("%" PRId64 "\n", v); break; }
				case B_UINT64_TYPE: { uint64 v; memcpy(&v, value.data(), 8); printf("%" PRIu64 "\n", v); break; }
				case B_BOOL_TYPE: printf("%s\n", value[0] ? "true" : "false"); break;
				case B_FLOAT_TYPE: { float v; memcpy(&v, value.data(), 4); printf("%g\n", double(v)); break; }
				case B_DOUBLE_TYPE: { double v; memcpy(&v, value.data(), 8); printf("%g\n", v); break; }
				case B_POINTER_TYPE: { uint64 v; memcpy(&v, value.data(), 8); printf("0x%" PRIx64 "\n", v); break; }
				case B_POINT_TYPE: {
					float v[2];
					memcpy(v, value.data(), 8);
					printf("(%g, %g)\n", double(v[0]), double(v[1]));
					break;
				}
				case B_RECT_TYPE: {
					float v[4];
					memcpy(v, value.data(), 16);
					printf("(%g, %g, %g, %g)\n", double(v[0]), double(v[1]), double(v[2]),
						double(v[3]));
					break;
				}
				case B_RGB_COLOR_TYPE:
					printf("rgba(%u, %u, %u, %u)\n", uint8(value[0]), uint8(value[1]),
						uint8(value[2]), uint8(value[3]));
					break;
				case B_REF_TYPE: {
					std::string parent, leaf;
					// A parent of "/" prints as nothing before the separator, giving "/leaf" and
					// not "//leaf".
					if (split_ref(value, &parent, &leaf))
						printf("\"%s/%s\"\n", parent == "/" ? "" : parent.c_str(), leaf.c_str());
					else
						printf("(bad reference)\n");
					break;
				}
				case B_MESSAGE_TYPE: {
					BMessage nested;
					// Nested messages are kept flat, so each is decoded into a temporary just for
					// printing.
					if (nested.Unflatten(value.data(), ssize_t(value.size())) == B_OK) {
						printf("BMessage(");
						print_what(nested.what);
						printf(") {\n");
						nested.PrintFields(indent + 4);
						printf("%*s}\n", indent, "");
					} else {
						printf("(bad message)\n");
					}
					break;
				}
				default:
					printf("%zu bytes\n", value.size());
					break;
			}
		}
	}
}

void BMessage::PrintToStream() const
{
	printf("BMessage(");
	print_what(what);
	printf(") {\n");
	PrintFields(4);
	printf("}\n");
	fflush(stdout);
}

// Delivery

bool BMessage::WasDelivered() const
{
	return fDelivered;
}

// Once a reply has gone out this is false, even if the target would still say that it is waiting.
bool BMessage::IsSourceWaiting() const
{
	return fReplyTarget && fReplyTarget->Waiting() && !fReplySent;
}

bool BMessage::IsSourceRemote() const
{
	return fReplyTarget && fReplyTarget->Remote();
}

// Without a reply target the result is a default-constructed BMessenger.
BMessenger BMessage::ReturnAddress() const
{
	BMessenger address;
	if (fReplyTarget)
		fReplyTarget->GetAddress(&address);
	return address;
}

// The message returned still belongs to this one, so the pointer must not outlive it or be kept
// across a change of its delivery state.
const BMessage* BMessage::Previous() const
{
	return fPrevious.get();
}

bool BMessage::WasDropped() const
{
	return fDropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	if (offset)
		*offset = fDropOffset;
	return fDropPoint;
}

void BMessage::SetDropInfo(BPoint dropPoint, BPoint offset)
{
	fDropped = true;
	fDropPoint = dropPoint;
	fDropOffset = offset;
}

void BMessage::SetReplyTarget(std::shared_ptr<ReplyTarget> target)
{
	fReplyTarget = std::move(target);
	// The one-reply limit counts per target, so a new target makes a reply possible again.
	fReplySent = false;
}

void BMessage::SetIsReply(bool isReply, const BMessage* previous)
{
	fIsReply = isReply;
	// Keeping a copy lets the reply outlive the message it answers, and the copy has no reply
	// target, so it cannot answer anyone itself.
	if (previous)
		fPrevious = std::make_unique<BMessage>(*previous);
	else
		fPrevious.reset();
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

// Sends one reply to the waiting target. The caller's message is not changed: a copy is marked as
// a reply, given this message as its previous one, and delivered.
status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	// Checked before the target so that a second reply is reported as a duplicate.
	if (fReplySent)
		return B_DUPLICATE_REPLY;
	if (!fReplyTarget)
		return B_BAD_REPLY;
	BMessage copy(*reply);
	copy.SetIsReply(true, this);
	status_t status = fReplyTarget->Deliver(copy, replyTo);
	// Only a successful delivery uses up the reply. After a failure the caller may try again, and
	// the destructor can still send B_NO_REPLY.
	if (status == B_OK)
		fReplySent = true;
	return status;
}

// Flat form

ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize + kTrailerSize;
	for (const Field& field : fFields) {
		size += kMinFieldSize - 1 + field.name.size();
		for (const std::string& value : field.values)
			size += 4 + value.size();
	}
	return ssize_t(size);
}

// Builds the flat form in a local string and hands it over at the end, so *into keeps its old
// content on failure. Of the delivery state only the reply flag is written.
status_t BMessage::Flatten(std::string* into) const
{
	if (into == nullptr)
		return B_BAD_VALUE;
	// The total belongs in the header, ahead of the fields, so it is computed first. The limit is
	// tested before any length is narrowed to uint32.
	size_t size = size_t(FlattenedSize());
	if (size > kMaxFlatSize)
		return B_NO_MEMORY;
	std::string out;
	out.reserve(size);
	out.append(kMagic, 4);
	put32(out, kVersion);
	put32(out, what);
	put32(out, fIsReply ? kMessageFlagReply : 0);
	put32(out, uint32(fFields.size()));
	put32(out, uint32(size));
	for (const Field& field : fFields) {
		put32(out, uint32(field.name.size()));
		out += field.name;
		put32(out, field.type);
		put32(out, field.fixedSize ? kFieldFixedSize : 0);
		put32(out, uint32(field.values.size()));
		for (const std::string& value : field.values) {
			put32(out, uint32(value.size()));
			out += value;
		}
	}
	// The argument is evaluated before put32 appends, so the checksum covers the header and all
	// fields but not itself.
	put32(out, crc32_of(out.data(), out.size()));
	*into = std::move(out);
	return B_OK;
}

status_t BMessage::Flatten(BString* into) const
{
	if (into == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = Flatten(&flat);
	if (status != B_OK)
		return status;
	// BString keeps text; the flat form has NUL bytes, so it is copied raw.
	char* buffer = into->LockBuffer(int32(flat.size()));
	if (buffer == nullptr)
		return B_NO_MEMORY;
	memcpy(buffer, flat.data(), flat.size());
	// The length is given explicitly because the data has NULs early on: the version, 1, is stored
	// as one byte of 1 and three of 0.
	into->UnlockBuffer(int32(flat.size()));
	return B_OK;
}

// Needs a buffer of at least FlattenedSize() bytes. A smaller one gets B_BUFFER_OVERFLOW and
// nothing is written to it; bytes beyond the flat form are not touched.
status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = Flatten(&flat);
	if (status != B_OK)
		return status;
	if (size_t(size) < flat.size())
		return B_BUFFER_OVERFLOW;
	memcpy(buffer, flat.data(), flat.size());
	return B_OK;
}

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	return UnflattenChecked(buffer, size_t(size), 0);
}

// Parses and validates a flat message. Everything is decoded into locals and moved into this
// object only after the last check, so on any error the message keeps its former content. The
// depth counts how many messages enclose this one.
status_t BMessage::UnflattenChecked(const char* buffer, size_t size, int depth)
{
	// Nested messages are parsed by recursion, so the depth is capped before input can use up the
	// stack.
	if (depth > kMaxNesting)
		return B_BAD_DATA;
	// The size test comes first: it makes comparing the magic and the subtractions below valid.
	if (size < kHeaderSize + kTrailerSize || memcmp(buffer, kMagic, 4) != 0)
		return B_NOT_A_MESSAGE;
	if (size > kMaxFlatSize)
		return B_BAD_DATA;

	// Starts behind the magic and stops before the trailer. The five header words take 20 bytes,
	// and the minimum size of 28 leaves exactly that many.
	Reader reader(buffer + 4, size - 4 - kTrailerSize);
	uint32 version, newWhat, flags, fieldCount, totalSize;
	if (!reader.Get32(&version) || !reader.Get32(&newWhat) || !reader.Get32(&flags)
		|| !reader.Get32(&fieldCount) || !reader.Get32(&totalSize))
		return B_BAD_DATA;
	if (version != kVersion)
		return B_NOT_A_MESSAGE;
	// A larger buffer is fine (a flat message followed by other data is not
	// read past its end); a smaller one is truncated.
	if (totalSize > size || totalSize < kHeaderSize + kTrailerSize)
		return B_BAD_DATA;
	// Unknown bits are refused rather than dropped, so data is never half understood.
	if ((flags & ~kKnownMessageFlags) != 0)
		return B_BAD_DATA;
	// From here on the declared total counts, not the buffer. For a 53-byte message in a 60-byte
	// buffer, the checksum is then looked for at offset 49, not 56.
	size = totalSize;
	reader = Reader(buffer + kHeaderSize, size - kHeaderSize - kTrailerSize);
	// Rejects an impossible count before the loop starts. With 25 bytes of field data, 25 / 17
	// allows one field at most.
	if (fieldCount > reader.Remaining() / kMinFieldSize)
		return B_BAD_DATA;

	std::list<Field> fields;
	for (uint32 f = 0; f < fieldCount; f++) {
		uint32 nameLength, type, fieldFlags, valueCount;
		const char* name;
		if (!reader.Get32(&nameLength) || nameLength == 0 || nameLength > kMaxNameLength
			|| !reader.GetBytes(nameLength, &name))
			return B_BAD_DATA;
		// Lookups compare with C strings, so a field whose name contained a NUL could never be
		// found again.
		if (memchr(name, '\0', nameLength) != nullptr)
			return B_BAD_DATA;
		if (!reader.Get32(&type) || !reader.Get32(&fieldFlags) || !reader.Get32(&valueCount))
			return B_BAD_DATA;
		if (type == 0 || type == B_ANY_TYPE || (fieldFlags & ~kKnownFieldFlags) != 0)
			return B_BAD_VALUE;
		// A field has at least one value, the same rule RemoveData keeps. The upper bound holds
		// because each value needs at least its 4-byte length.
		if (valueCount == 0 || valueCount > reader.Remaining() / 4)
			return B_BAD_DATA;
		// Refuses a repeated name; FindField would see only the first of the two.
		for (const Field& other : fields) {
			if (other.name.size() == nameLength && memcmp(other.name.data(), name, nameLength) == 0)
				return B_BAD_DATA;
		}
		Field field;
		field.name.assign(name, nameLength);
		field.type = type;
		field.fixedSize = (fieldFlags & kFieldFixedSize) != 0;
		size_t wanted = fixed_size_of(type);
		// AddValue always sets the flag for these types, so its absence means the block was not
		// written by Flatten.
		if (wanted != 0 && !field.fixedSize)
			return B_BAD_VALUE;
		for (uint32 v = 0; v < valueCount; v++) {
			uint32 length;
			const char* bytes;
			if (!reader.Get32(&length) || !reader.GetBytes(length, &bytes))
				return B_BAD_DATA;
			if (wanted != 0 && length != wanted)
				return B_BAD_VALUE;
			if (field.fixedSize && !field.values.empty() && field.values.front().size() != length)
				return B_BAD_VALUE;
			// Reading the first byte is in range because the length was just matched against the
			// one byte a bool must have.
			if (type == B_BOOL_TYPE && uint8(bytes[0]) > 1)
				return B_BAD_VALUE;
			// FindString hands out the bytes as a C string and PrintFields drops the last one, so
			// the closing NUL has to be present.
			if (type == B_STRING_TYPE && (length == 0 || bytes[length - 1] != '\0'))
				return B_BAD_VALUE;
			if (type == B_REF_TYPE) {
				std::string parent, leaf;
				if (!split_ref(std::string(bytes, length), &parent, &leaf))
					return B_BAD_VALUE;
			}
			if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				// The nested message is decoded purely as a check and then discarded; the field
				// keeps the flat bytes, which FindMessage decodes again on request.
				status_t status = nested.UnflattenChecked(bytes, length, depth + 1);
				if (status != B_OK)
					return status;
			}
			field.values.emplace_back(bytes, length);
		}
		fields.push_back(std::move(field));
	}
	// The fields must fill the declared size exactly, with no stray bytes before the checksum.
	if (reader.Remaining() != 0)
		return B_BAD_DATA;
	uint32 storedCrc;
	memcpy(&storedCrc, buffer + size - kTrailerSize, 4);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
	// (A fuzzing build reads past a wrong checksum, to reach the code after.)
	if (storedCrc != crc32_of(buffer, size - kTrailerSize))
		return B_BAD_DATA;
#endif

	what = newWhat;
	fFields = std::move(fields);
	// This resets the reply flag as well, so the flag from the header has to be set after it.
	ClearDelivery();
	fIsReply = (flags & kMessageFlagReply) != 0;
	return B_OK;
}

// Adding

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool isFixedSize, int32 count)
{
	if (numBytes < 0 || size_t(numBytes) > kMaxFlatSize)
		return B_BAD_VALUE;
	if (type == B_MESSAGE_TYPE) {
		BMessage check;
		status_t status = check.Unflatten(static_cast<const char*>(data), numBytes);
		if (status != B_OK)
			return status;
	} else if (type == B_STRING_TYPE) {
		if (numBytes == 0 || static_cast<const char*>(data)[numBytes - 1] != '\0')
			return B_BAD_VALUE;
	} else if (type == B_REF_TYPE) {
		std::string parent, leaf;
		if (data == nullptr
			|| !split_ref(std::string(static_cast<const char*>(data), size_t(numBytes)), &parent,
				&leaf))
			return B_BAD_VALUE;
	} else if (type == B_BOOL_TYPE && numBytes == 1 && static_cast<const uint8*>(data)[0] > 1) {
		return B_BAD_VALUE;
	}
	return AddValue(name, type, data, size_t(numBytes), isFixedSize);
}

status_t BMessage::AddRect(const char* name, BRect rect)
{
	// The order left, top, right, bottom is part of the stored form; FindRect, ReplaceRect and
	// PrintFields depend on it.
	float v[4] = {rect.left, rect.top, rect.right, rect.bottom};
	return AddValue(name, B_RECT_TYPE, v, sizeof(v), true);
}

status_t BMessage::AddPoint(const char* name, BPoint point)
{
	float v[2] = {point.x, point.y};
	return AddValue(name, B_POINT_TYPE, v, sizeof(v), true);
}

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The closing NUL is stored too, so an empty string takes one byte. The field is not fixed
	// size, so its strings may differ in length.
	return AddValue(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddString(name, string.String());
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
	// The number adders store the value's bytes as they are, under the type code whose prescribed
	// size AddValue compares with sizeof(value).
	return AddValue(name, B_INT8_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddUInt8(const char* name, uint8 value)
{
	return AddValue(name, B_UINT8_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
	return AddValue(name, B_INT16_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddUInt16(const char* name, uint16 value)
{
	return AddValue(name, B_UINT16_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
	return AddValue(name, B_INT32_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddUInt32(const char* name, uint32 value)
{
	return AddValue(name, B_UINT32_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
	return AddValue(name, B_INT64_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddUInt64(const char* name, uint64 value)
{
	return AddValue(name, B_UINT64_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddBool(const char* name, bool value)
{
	// Stores an explicit 0 or 1, the two bytes UnflattenChecked accepts, independent of how the
	// compiler lays out a bool.
	uint8 byte = value ? 1 : 0;
	return AddValue(name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::AddFloat(const char* name, float value)
{
	return AddValue(name, B_FLOAT_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddDouble(const char* name, double value)
{
	return AddValue(name, B_DOUBLE_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddColor(const char* name, rgb_color color)
{
	// Copying the channels one by one fixes the stored order as red, green, blue, alpha, whatever
	// the layout of rgb_color.
	uint8 v[4] = {color.red, color.green, color.blue, color.alpha};
	return AddValue(name, B_RGB_COLOR_TYPE, v, sizeof(v), true);
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// Widened to 64 bits so that the value fits the eight-byte size of the type on 32-bit hosts as
	// well. Only the address is kept, so it means something only in the process it came from.
	uint64 value = uint64(reinterpret_cast<uintptr_t>(pointer));
	return AddValue(name, B_POINTER_TYPE, &value, sizeof(value), true);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	// The same demands split_ref makes, an absolute parent and a non-empty leaf, so that a stored
	// reference can be taken apart again. Validity is tested before the path is looked into.
	if (ref == nullptr || !ref->is_valid() || ref->parent_path()[0] != '/' || ref->name[0] == '\0')
		return B_BAD_VALUE;
	std::string bytes = ref_bytes(*ref);
	return AddValue(name, B_REF_TYPE, bytes.data(), bytes.size(), false);
}

// Stores a flat snapshot, so later changes to *message do not reach the field. Since flattening
// finishes before the field is added, a message can even be added to itself and then contains its
// earlier state.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = message->Flatten(&flat);
	if (status != B_OK)
		return status;
	return AddValue(name, B_MESSAGE_TYPE, flat.data(), flat.size(), false);
}

// Removing

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr || index < 0)
		return B_BAD_VALUE;
	for (auto it = fFields.begin(); it != fFields.end(); ++it) {
		if (it->name != name)
			continue;
		if (size_t(index) >= it->values.size())
			return B_BAD_INDEX;
		it->values.erase(it->values.begin() + index);
		// The field goes with its last value, which upholds the rule that a field is never empty.
		// The iterator is invalid afterwards, so the method returns at once.
		if (it->values.empty())
			fFields.erase(it);
		return B_OK;
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto it = fFields.begin(); it != fFields.end(); ++it) {
		if (it->name == name) {
			fFields.erase(it);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

// Clears the fields only; the command and the delivery state stay as they are.
status_t BMessage::MakeEmpty()
{
	fFields.clear();
	return B_OK;
}

// Finding

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// Gives a pointer into the message's own storage, with no copy. It must not be used after the
// value is replaced or removed, or the message destroyed. On a failed lookup *data becomes null
// while *numBytes keeps its old value.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (data == nullptr)
		return B_BAD_VALUE;
	status_t error;
	const std::string* value = Value(name, type, index, &error);
	if (value == nullptr) {
		*data = nullptr;
		return error;
	}
	*data = value->data();
	if (numBytes)
		*numBytes = ssize_t(value->size());
	return B_OK;
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
	return FindRect(name, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
	if (rect == nullptr)
		return B_BAD_VALUE;
	float v[4];
	// The array form lets FindFixed copy all four floats at once, and *rect is changed only if
	// that worked.
	status_t status = FindFixed(name, B_RECT_TYPE, index, &v);
	if (status == B_OK)
		rect->Set(v[0], v[1], v[2], v[3]);
	return status;
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
	return FindPoint(name, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
	if (point == nullptr)
		return B_BAD_VALUE;
	float v[2];
	status_t status = FindFixed(name, B_POINT_TYPE, index, &v);
	if (status == B_OK)
		point->Set(v[0], v[1]);
	return status;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

// The text belongs to the message, as with FindData, and the pointer is set to null when the
// lookup fails. The BString forms instead leave the caller's string unchanged on failure.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	status_t error;
	const std::string* value = Value(name, B_STRING_TYPE, index, &error);
	if (value == nullptr) {
		*string = nullptr;
		return error;
	}
	*string = value->c_str();
	return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* text;
	status_t status = FindString(name, index, &text);
	if (status == B_OK)
		string->SetTo(text);
	return status;
}

// Defines both overloads of a finder, the one without an index reading value 0. It suits types
// whose C++ form equals the stored bytes; bools, colors and pointers need converting and are
// written out below.
#define DEFINE_FIND(Name, Type, Code) \
	status_t BMessage::Find##Name(const char* name, Type* value) const \
	{ \
		return FindFixed(name, Code, 0, value); \
	} \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const \
	{ \
		return FindFixed(name, Code, index, value); \
	}

DEFINE_FIND(Int8, int8, B_INT8_TYPE)
DEFINE_FIND(UInt8, uint8, B_UINT8_TYPE)
DEFINE_FIND(Int16, int16, B_INT16_TYPE)
DEFINE_FIND(UInt16, uint16, B_UINT16_TYPE)
DEFINE_FIND(Int32, int32, B_INT32_TYPE)
DEFINE_FIND(UInt32, uint32, B_UINT32_TYPE)
DEFINE_FIND(Int64, int64, B_INT64_TYPE)
DEFINE_FIND(UInt64, uint64, B_UINT64_TYPE)
DEFINE_FIND(Float, float, B_FLOAT_TYPE)
DEFINE_FIND(Double, double, B_DOUBLE_TYPE)
#undef DEFINE_FIND

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// Read as a byte and then converted, matching the way AddBool stores it.
	uint8 byte = 0;
	status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::FindColor(const char* name, rgb_color* color) const
{
	return FindColor(name, 0, color);
}

status_t BMessage::FindColor(const char* name, int32 index, rgb_color* color) const
{
	if (color == nullptr)
		return B_BAD_VALUE;
	uint8 v[4];
	status_t status = FindFixed(name, B_RGB_COLOR_TYPE, index, &v);
	if (status == B_OK)
		color->set_to(v[0], v[1], v[2], v[3]);
	return status;
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

// Unlike the number finders this one writes on failure too, setting the pointer to null so that no
// stale address is left.
status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	if (pointer == nullptr)
		return B_BAD_VALUE;
	uint64 value = 0;
	status_t status = FindFixed(name, B_POINTER_TYPE, index, &value);
	*pointer = status == B_OK ? reinterpret_cast<void*>(uintptr_t(value)) : nullptr;
	return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	status_t error;
	const std::string* value = Value(name, B_REF_TYPE, index, &error);
	if (value == nullptr)
		return error;
	std::string parent, leaf;
	if (!split_ref(*value, &parent, &leaf))
		return B_BAD_DATA;
	*ref = entry_ref(parent.c_str(), leaf.c_str());
	return B_OK;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

// Decodes a separate message from the stored bytes. Changing it does not alter the field;
// ReplaceMessage writes it back. A successful decode also clears the delivery state *message had
// before.
status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	status_t error;
	const std::string* value = Value(name, B_MESSAGE_TYPE, index, &error);
	if (value == nullptr)
		return error;
	return message->Unflatten(value->data(), ssize_t(value->size()));
}

// Replacing

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	// B_ANY_TYPE would let unchecked bytes into a typed field, for instance a string without its
	// closing NUL.
	if (numBytes < 0 || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	// The same checks as adding, on a scratch message.
	BMessage check;
	// The name "v" is a placeholder known to be valid, so problems with the real name are reported
	// by ReplaceValue.
	status_t status = check.AddData("v", type, data, numBytes);
	if (status != B_OK)
		return status;
	return ReplaceValue(name, type, index, data, size_t(numBytes));
}

status_t BMessage::ReplaceRect(const char* name, BRect rect)
{
	return ReplaceRect(name, 0, rect);
}

status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
	float v[4] = {rect.left, rect.top, rect.right, rect.bottom};
	return ReplaceValue(name, B_RECT_TYPE, index, v, sizeof(v));
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
	return ReplacePoint(name, 0, point);
}

status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
	float v[2] = {point.x, point.y};
	return ReplaceValue(name, B_POINT_TYPE, index, v, sizeof(v));
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The new string may be longer or shorter than the old one, unless the field was created
	// through AddData as fixed size; then a different length gives B_BAD_VALUE.
	return ReplaceValue(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

// Counterpart of the finder macro: the form without an index replaces value 0. Neither form adds a
// missing field.
#define DEFINE_REPLACE(Name, Type, Code) \
	status_t BMessage::Replace##Name(const char* name, Type value) \
	{ \
		return ReplaceValue(name, Code, 0, &value, sizeof(value)); \
	} \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value) \
	{ \
		return ReplaceValue(name, Code, index, &value, sizeof(value)); \
	}

DEFINE_REPLACE(Int8, int8, B_INT8_TYPE)
DEFINE_REPLACE(UInt8, uint8, B_UINT8_TYPE)
DEFINE_REPLACE(Int16, int16, B_INT16_TYPE)
DEFINE_REPLACE(UInt16, uint16, B_UINT16_TYPE)
DEFINE_REPLACE(Int32, int32, B_INT32_TYPE)
DEFINE_REPLACE(UInt32, uint32, B_UINT32_TYPE)
DEFINE_REPLACE(Int64, int64, B_INT64_TYPE)
DEFINE_REPLACE(UInt64, uint64, B_UINT64_TYPE)
DEFINE_REPLACE(Float, float, B_FLOAT_TYPE)
DEFINE_REPLACE(Double, double, B_DOUBLE_TYPE)
#undef DEFINE_REPLACE

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return ReplaceValue(name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplaceColor(const char* name, rgb_color color)
{
	return ReplaceColor(name, 0, color);
}

status_t BMessage::ReplaceColor(const char* name, int32 index, rgb_color color)
{
	uint8 v[4] = {color.red, color.green, color.blue, color.alpha};
	return ReplaceValue(name, B_RGB_COLOR_TYPE, index, v, sizeof(v));
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	uint64 value = uint64(reinterpret_cast<uintptr_t>(pointer));
	return ReplaceValue(name, B_POINTER_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr || !ref->is_valid() || ref->parent_path()[0] != '/' || ref->name[0] == '\0')
		return B_BAD_VALUE;
	std::string bytes = ref_bytes(*ref);
	return ReplaceValue(name, B_REF_TYPE, index, bytes.data(), bytes.size());
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = message->Flatten(&flat);
	if (status != B_OK)
		return status;
	return ReplaceValue(name, B_MESSAGE_TYPE, index, flat.data(), flat.size());
}

// Presence

bool BMessage::HasSameData(const BMessage& other, bool ignoreFieldOrder, bool deep) const
{
	if (fFields.size() != other.fFields.size())
		return false;
	auto it = other.fFields.begin();
	for (const Field& field : fFields) {
		// The iterator moves only in the ordered case, and the equal field counts keep it from
		// running past the end.
		const Field* match = ignoreFieldOrder ? other.FindField(field.name.c_str()) : &*it++;
		if (match == nullptr || match->name != field.name || match->type != field.type
			|| match->values.size() != field.values.size())
			return false;
		for (size_t i = 0; i < field.values.size(); i++) {
			if (deep && field.type == B_MESSAGE_TYPE) {
				// Flat bytes depend on field order, so a deep comparison decodes both sides and
				// applies the same order rule inside. Here the nested commands must match too.
				BMessage a, b;
				if (a.Unflatten(field.values[i]) != B_OK || b.Unflatten(match->values[i]) != B_OK
					|| a.what != b.what || !a.HasSameData(b, ignoreFieldOrder, true))
					return false;
			} else if (field.values[i] != match->values[i]) {
				return false;
			}
		}
	}
	return true;
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	status_t error;
	// The reason for a miss is dropped: a null name, a wrong type and a bad index all simply give
	// false.
	return Value(name, type, index, &error) != nullptr;
}

#define DEFINE_HAS(Name, Code) \
	bool BMessage::Has##Name(const char* name, int32 index) const \
	{ \
		return HasData(name, Code, index); \
	}

DEFINE_HAS(Rect, B_RECT_TYPE)
DEFINE_HAS(Point, B_POINT_TYPE)
DEFINE_HAS(String, B_STRING_TYPE)
DEFINE_HAS(Int8, B_INT8_TYPE)
DEFINE_HAS(UInt8, B_UINT8_TYPE)
DEFINE_HAS(Int16, B_INT16_TYPE)
DEFINE_HAS(UInt16, B_UINT16_TYPE)
DEFINE_HAS(Int32, B_INT32_TYPE)
DEFINE_HAS(UInt32, B_UINT32_TYPE)
DEFINE_HAS(Int64, B_INT64_TYPE)
DEFINE_HAS(UInt64, B_UINT64_TYPE)
DEFINE_HAS(Bool, B_BOOL_TYPE)
DEFINE_HAS(Float, B_FLOAT_TYPE)
DEFINE_HAS(Double, B_DOUBLE_TYPE)
DEFINE_HAS(Color, B_RGB_COLOR_TYPE)
DEFINE_HAS(Pointer, B_POINTER_TYPE)
DEFINE_HAS(Ref, B_REF_TYPE)
DEFINE_HAS(Message, B_MESSAGE_TYPE)
#undef DEFINE_HAS

// Values with defaults

const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
	return GetString(name, 0, defaultValue);
}

// The default stands in for any failure, including a field of another type. A string that is found
// remains owned by the message, so the pointer is good only as long as the stored value is.
const char* BMessage::GetString(const char* name, int32 index, const char* defaultValue) const
{
	const char* value;
	return FindString(name, index, &value) == B_OK ? value : defaultValue;
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
	// Left uninitialised on purpose in these getters: the variable is read only when the finder
	// reports B_OK, and then it has been written.
	bool value;
	return FindBool(name, &value) == B_OK ? value : defaultValue;
}

int8 BMessage::GetInt8(const char* name, int8 defaultValue) const
{
	int8 value;
	return FindInt8(name, &value) == B_OK ? value : defaultValue;
}

int16 BMessage::GetInt16(const char* name, int16 defaultValue) const
{
	int16 value;
	return FindInt16(name, &value) == B_OK ? value : defaultValue;
}

int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	return GetInt32(name, 0, defaultValue);
}

int32 BMessage::GetInt32(const char* name, int32 index, int32 defaultValue) const
{
	int32 value;
	return FindInt32(name, index, &value) == B_OK ? value : defaultValue;
}

uint32 BMessage::GetUInt32(const char* name, uint32 defaultValue) const
{
	uint32 value;
	return FindUInt32(name, &value) == B_OK ? value : defaultValue;
}

int64 BMessage::GetInt64(const char* name, int64 defaultValue) const
{
	int64 value;
	return FindInt64(name, &value) == B_OK ? value : defaultValue;
}

float BMessage::GetFloat(const char* name, float defaultValue) const
{
	float value;
	return FindFloat(name, &value) == B_OK ? value : defaultValue;
}

double BMessage::GetDouble(const char* name, double defaultValue) const
{
	double value;
	return FindDouble(name, &value) == B_OK ? value : defaultValue;
}

BRect BMessage::GetRect(const char* name, const BRect& defaultValue) const
{
	BRect value;
	return FindRect(name, &value) == B_OK ? value : defaultValue;
}

BPoint BMessage::GetPoint(const char* name, const BPoint& defaultValue) const
{
	BPoint value;
	return FindPoint(name, &value) == B_OK ? value : defaultValue;
}

const void* BMessage::GetPointer(const char* name, const void* defaultValue) const
{
	void* value;
	// FindPointer sets null on failure, but the default is what is returned then; a stored null
	// pointer is still a success and comes back as null.
	return FindPointer(name, &value) == B_OK ? value : defaultValue;
}
