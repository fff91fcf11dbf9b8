// SHA-256 of a byte string, in plain C++ so that the store code builds
// without Qt (its fuzz target among others).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
	static constexpr size_t kSize = 32;

	Sha256();
	void Add(const void* data, size_t size);
	// The 32-byte digest; the object is spent afterwards.
	std::string Finish();

	static std::string Of(const std::string& bytes);

private:
	void Block(const uint8_t* block);

	uint32_t fState[8];
	uint8_t fBuffer[64];
	size_t fFill;
	uint64_t fLength;
};
