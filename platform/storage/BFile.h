// A regular file, open for the object's life in the mode it was given.
#pragma once

#include "BNode.h"

class BFile : public BNode {
public:
	BFile();
	BFile(const char* path, uint32 openMode);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const BDirectory* directory, const char* path, uint32 openMode);
	BFile(const BFile& other);
	BFile& operator=(const BFile& other);
	~BFile() override;

	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const BDirectory* directory, const char* path, uint32 openMode);
	void Unset() override;

	bool IsReadable() const;
	bool IsWritable() const;

	// Bytes transferred, or a negative status.
	ssize_t Read(void* buffer, size_t size);
	ssize_t Write(const void* buffer, size_t size);
	ssize_t ReadAt(off_t position, void* buffer, size_t size);
	ssize_t WriteAt(off_t position, const void* buffer, size_t size);

	// seekMode is SEEK_SET, SEEK_CUR or SEEK_END; the new position or a
	// negative status.
	off_t Seek(off_t position, uint32 seekMode);
	off_t Position() const;
	status_t GetSize(off_t* size) const;
	status_t SetSize(off_t size);

	uint32 OpenMode() const { return fMode; }

private:
	uint32 fMode;
};
