// A MIME type and its entry in the user's MIME database: a folder tree in
// the user settings folder ("agendo-mime/SUPERTYPE/SUBTYPE", lower case),
// one file per type, whose attributes hold the descriptions, icons,
// preferred application, application hint, file extensions and attribute
// descriptions of the type.
#pragma once

#include <string>

#include "StorageDefs.h"
#include "entry_ref.h"

class BBitmap;
class BMessage;

class BMimeType {
public:
	BMimeType();
	explicit BMimeType(const char* type);
	~BMimeType();

	status_t SetTo(const char* type);
	status_t SetType(const char* type) { return SetTo(type); }
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// nullptr when not initialized.
	const char* Type() const { return fStatus == B_OK ? fType.c_str() : nullptr; }
	bool IsValid() const { return fStatus == B_OK; }
	bool IsSupertypeOnly() const;
	status_t GetSupertype(BMimeType* supertype) const;
	static bool IsValid(const char* type);

	bool IsInstalled() const;
	status_t Install();
	status_t Delete();

	// Descriptions need B_MIME_TYPE_LENGTH bytes.
	status_t GetShortDescription(char* description) const;
	status_t SetShortDescription(const char* description);
	status_t GetLongDescription(char* description) const;
	status_t SetLongDescription(const char* description);

	// B_CMAP8 icon bytes, size * size of them; nullptr data removes the icon.
	status_t GetIcon(uint8* data, size_t length, icon_size which = B_LARGE_ICON) const;
	status_t SetIcon(const uint8* data, size_t length, icon_size which = B_LARGE_ICON);
	status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	status_t SetIcon(const BBitmap* icon, icon_size which = B_LARGE_ICON);

	// The signature of the preferred application (B_MIME_TYPE_LENGTH bytes).
	// For a type without one in the database, the desktop's default
	// application is asked: the answer is its desktop entry name, such as
	// "org.example.Mail.desktop".
	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

	// The executable of an application signature.
	status_t GetAppHint(entry_ref* ref) const;
	status_t SetAppHint(const entry_ref* ref);

	// The file extensions as strings "extensions" (without the dot) of the
	// message; Set keeps the message whole, Get adds the field to message.
	status_t GetFileExtensions(BMessage* extensions) const;
	status_t SetFileExtensions(const BMessage* extensions);

	// Attribute descriptions ("attr:name", "attr:public_name", ...), stored as
	// the flattened message; Get replaces the content of message.
	status_t GetAttrInfo(BMessage* info) const;
	status_t SetAttrInfo(const BMessage* info);

	// The type of a file by its name's extension among the installed types;
	// B_BAD_VALUE when the name has no extension, B_NAME_NOT_FOUND when no
	// type claims it.
	static status_t GuessMimeType(const char* filename, BMimeType* type);

	// Every installed type as strings "types" of message.
	static status_t GetInstalledTypes(BMessage* types);

	// The folder of the database.
	static std::string DatabasePath();

	bool operator==(const BMimeType& other) const;
	bool operator==(const char* type) const;

private:
	std::string FilePath() const;
	// FilePath, refused (B_NOT_ALLOWED) when an entry on the way is a link,
	// of another kind or of another user.
	status_t CheckedPath(std::string* path) const;
	status_t ReadText(const char* attr, char* result, size_t size) const;
	status_t WriteText(const char* attr, const char* text);
	status_t ReadRaw(const char* attr, std::string* bytes, type_code* type) const;
	status_t WriteRaw(const char* attr, type_code type, const void* data, size_t size);

	std::string fType;
	status_t fStatus;
};
