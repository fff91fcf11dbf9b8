// A message: a what-code and typed, named fields, each name holding one or
// more values of one type. Messages travel between handlers of the loopers
// (posted, sent or dropped) and are stored flat in files and archives.
//
// Flat form (little-endian, version 1), checked in full by Unflatten:
//   "AgMs" magic, uint32 version, uint32 what, uint32 flags, uint32 field count,
//   uint32 total size, then per field: uint32 name length, name bytes,
//   uint32 type, uint32 field flags (1 = fixed size), uint32 value count, and
//   per value uint32 length and the bytes; then a CRC-32 of everything before.
// Values are kept in memory in that same byte form: int and float values in
// host order, a BRect as four floats (left, top, right, bottom), a BPoint as
// two, a string with its NUL, an entry_ref as the parent folder's path and
// the leaf name (each NUL-terminated), a message flat, a pointer as 64 bits.
#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <string>

#include "AppDefs.h"
#include "BPoint.h"
#include "BRect.h"
#include "BString.h"
#include "SupportDefs.h"
#include "rgb_color.h"

class BHandler;
class BMessenger;
struct entry_ref;

class BMessage {
public:
	uint32 what;

	BMessage();
	explicit BMessage(uint32 what);
	// Copies the what-code, the fields, the drop point and whether it is a
	// reply; the reply address stays with the original (a sender waits for
	// one reply).
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	// Fields
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
		type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
		type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(type_code typeRequested, int32 index, std::nullptr_t,
		type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	// Number of names holding values of type (B_ANY_TYPE: all names).
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	bool IsSystem() const;
	bool IsReply() const;
	// Prints the message on standard output (always; called on request only).
	void PrintToStream() const;
	status_t Rename(const char* oldName, const char* newName);

	// Delivery
	bool WasDelivered() const;
	bool IsSourceWaiting() const;
	bool IsSourceRemote() const;
	BMessenger ReturnAddress() const;
	const BMessage* Previous() const;
	bool WasDropped() const;
	BPoint DropPoint(BPoint* offset = nullptr) const;
	// Marks the message as dropped at a point in screen coordinates, offset
	// being the grab point inside the dragged image (set by the interface kit).
	void SetDropInfo(BPoint dropPoint, BPoint offset = B_ORIGIN);

	// Replies to the sender (a waiting sender, the reply handler it named, or
	// the application); replyTo receives replies to the reply. One reply per
	// message: a second gives B_DUPLICATE_REPLY.
	status_t SendReply(uint32 command, BHandler* replyTo = nullptr);
	status_t SendReply(BMessage* reply, BHandler* replyTo = nullptr,
		bigtime_t timeout = B_INFINITE_TIMEOUT);

	// Flat form
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BString* into) const;
	status_t Flatten(std::string* into) const;
	// Replaces this message by the flat one in buffer; on any damage the
	// message is left unchanged and an error (B_BAD_DATA, B_NOT_A_MESSAGE,
	// B_BAD_VALUE) is returned.
	status_t Unflatten(const char* buffer, ssize_t size);
	status_t Unflatten(const std::string& flat) { return Unflatten(flat.data(), ssize_t(flat.size())); }

	// Adding. A name holds values of one type; adding another type gives
	// B_BAD_TYPE. Fixed-size fields take values of one size only.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool isFixedSize = true, int32 count = 1);
	status_t AddRect(const char* name, BRect rect);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddInt8(const char* name, int8 value);
	status_t AddUInt8(const char* name, uint8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddUInt16(const char* name, uint16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddUInt32(const char* name, uint32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddUInt64(const char* name, uint64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddColor(const char* name, rgb_color color);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);

	// Removing
	status_t RemoveData(const char* name, int32 index = 0);
	status_t RemoveName(const char* name);
	status_t MakeEmpty();

	// Finding. Pointers handed out stay valid until the field is changed.
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindUInt8(const char* name, uint8* value) const;
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindUInt16(const char* name, uint16* value) const;
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindUInt64(const char* name, uint64* value) const;
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindColor(const char* name, rgb_color* color) const;
	status_t FindColor(const char* name, int32 index, rgb_color* color) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;

	// Replacing an existing value
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
		ssize_t numBytes);
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceUInt8(const char* name, uint8 value);
	status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceUInt16(const char* name, uint16 value);
	status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceUInt32(const char* name, uint32 value);
	status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceUInt64(const char* name, uint64 value);
	status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplaceColor(const char* name, rgb_color color);
	status_t ReplaceColor(const char* name, int32 index, rgb_color color);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);

	// Presence of a value of the type at index
	bool HasSameData(const BMessage& other, bool ignoreFieldOrder = true, bool deep = false) const;
	bool HasData(const char* name, type_code type, int32 index = 0) const;
	bool HasRect(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasUInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasUInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasUInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasUInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasColor(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;

	// Values with a default for a missing field
	const char* GetString(const char* name, const char* defaultValue = nullptr) const;
	const char* GetString(const char* name, int32 index, const char* defaultValue) const;
	bool GetBool(const char* name, bool defaultValue = false) const;
	int8 GetInt8(const char* name, int8 defaultValue) const;
	int16 GetInt16(const char* name, int16 defaultValue) const;
	int32 GetInt32(const char* name, int32 defaultValue) const;
	int32 GetInt32(const char* name, int32 index, int32 defaultValue) const;
	uint32 GetUInt32(const char* name, uint32 defaultValue) const;
	int64 GetInt64(const char* name, int64 defaultValue) const;
	float GetFloat(const char* name, float defaultValue) const;
	double GetDouble(const char* name, double defaultValue) const;
	BRect GetRect(const char* name, const BRect& defaultValue) const;
	BPoint GetPoint(const char* name, const BPoint& defaultValue) const;
	const void* GetPointer(const char* name, const void* defaultValue = nullptr) const;

	// Where a reply to this message goes; set by the messenger and looper
	// code when the message is sent. Not part of the flat form.
	class ReplyTarget {
	public:
		virtual ~ReplyTarget() = default;
		// Hands a copy of reply to the sender; replies to it go to replyTo.
		virtual status_t Deliver(const BMessage& reply, BHandler* replyTo) = 0;
		// True while a sender blocks for the reply.
		virtual bool Waiting() const = 0;
		virtual bool Remote() const { return false; }
		virtual void GetAddress(BMessenger* into) const = 0;
	};
	void SetReplyTarget(std::shared_ptr<ReplyTarget> target);
	const std::shared_ptr<ReplyTarget>& GetReplyTarget() const { return fReplyTarget; }
	// Marks the message as handed to its target (WasDelivered).
	void SetDelivered(bool delivered) { fDelivered = delivered; }
	void SetIsReply(bool isReply, const BMessage* previous = nullptr);
	bool ReplySent() const { return fReplySent; }

	// The flat-form checks for nested messages stop at this depth.
	static constexpr int kMaxNesting = 64;

private:
	struct Field {
		std::string name;
		type_code type = 0;
		bool fixedSize = false;
		std::deque<std::string> values;
	};

	Field* FindField(const char* name);
	const Field* FindField(const char* name) const;
	const std::string* Value(const char* name, type_code type, int32 index, status_t* error) const;
	status_t AddValue(const char* name, type_code type, const void* data, size_t size, bool fixed);
	status_t ReplaceValue(const char* name, type_code type, int32 index, const void* data,
		size_t size);
	template<typename T> status_t FindFixed(const char* name, type_code type, int32 index,
		T* value) const;
	status_t UnflattenChecked(const char* buffer, size_t size, int depth);
	void PrintFields(int indent) const;
	void ClearDelivery();

	std::list<Field> fFields;

	std::shared_ptr<ReplyTarget> fReplyTarget;
	std::unique_ptr<BMessage> fPrevious;
	BPoint fDropPoint;
	BPoint fDropOffset;
	bool fDropped = false;
	bool fDelivered = false;
	bool fIsReply = false;
	bool fReplySent = false;
};
