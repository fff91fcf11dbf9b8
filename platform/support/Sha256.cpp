/*
 * Computes SHA-256 over data that may arrive in pieces of any length. Add() passes full 64-byte
 * blocks to Block(), which mixes them into fState, and keeps the rest in fBuffer for the next
 * call. Finish() feeds the padding through Add() as well, then writes the state out as bytes.
 * Between calls fFill stays below 64.
 */
#include "Sha256.h"

#include <algorithm>
#include <cstring>

namespace {

// Block() adds one entry per round; altering any of them gives digests that no other SHA-256
// program agrees with.
constexpr uint32_t kRound[64] = {
	0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
	0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
	0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
	0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
	0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
	0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
	0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
	0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined.
inline uint32_t rotr(uint32_t x, int n)
{
	return (x >> n) | (x << (32 - n));
}

} // namespace

Sha256::Sha256()
	: fState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab,
		  0x5be0cd19},
	  fBuffer{},
	  fFill(0),
	  fLength(0)
{
}

void Sha256::Block(const uint8_t* block)
{
	uint32_t w[64];
	for (int i = 0; i < 16; i++) {
		// Words are assembled from bytes, most significant first, so the result does not depend on
		// the machine's byte order or on alignment.
		w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16)
			| (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
	}
	for (int i = 16; i < 64; i++) {
		uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
		uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
		w[i] = w[i - 16] + s0 + w[i - 7] + s1;
	}
	uint32_t a = fState[0], b = fState[1], c = fState[2], d = fState[3];
	uint32_t e = fState[4], f = fState[5], g = fState[6], h = fState[7];
	for (int i = 0; i < 64; i++) {
		uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
		uint32_t choose = (e & f) ^ (~e & g);
		uint32_t t1 = h + s1 + choose + kRound[i] + w[i];
		uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
		uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
		uint32_t t2 = s0 + majority;
		h = g;
		g = f;
		f = e;
		e = d + t1;
		d = c;
		c = b;
		b = a;
		a = t1 + t2;
	}
	fState[0] += a;
	fState[1] += b;
	fState[2] += c;
	fState[3] += d;
	fState[4] += e;
	fState[5] += f;
	fState[6] += g;
	fState[7] += h;
}

void Sha256::Add(const void* data, size_t size)
{
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	fLength += size;
	// Bytes left from an earlier call come first in the message, so they must be completed to a
	// block before the new data is hashed directly.
	if (fFill > 0) {
		size_t take = std::min(size, sizeof(fBuffer) - fFill);
		memcpy(fBuffer + fFill, bytes, take);
		fFill += take;
		bytes += take;
		size -= take;
		if (fFill < sizeof(fBuffer))
			return;
		Block(fBuffer);
		fFill = 0;
	}
	while (size >= 64) {
		Block(bytes);
		bytes += 64;
		size -= 64;
	}
	if (size > 0) {
		memcpy(fBuffer, bytes, size);
		fFill = size;
	}
}

std::string Sha256::Finish()
{
	// Taken before the padding is added, because Add() counts the padding into fLength too.
	uint64_t bits = fLength * 8;
	uint8_t pad[72] = {0x80};
	// The padding has to end 8 bytes short of a block, leaving room for the length. With fFill 3
	// it is 53 bytes (3 + 53 + 8 = 64); with fFill 60 it is 60 (60 + 60 + 8 = 128). The longest
	// case, fFill 56, needs 64 + 8 = 72 bytes, the size of pad.
	size_t padLength = (fFill < 56) ? 56 - fFill : 120 - fFill;
	for (int i = 0; i < 8; i++)
		pad[padLength + i] = uint8_t(bits >> (56 - 8 * i));
	Add(pad, padLength + 8);
	std::string digest(kSize, '\0');
	for (int i = 0; i < 8; i++) {
		digest[4 * i] = char(fState[i] >> 24);
		digest[4 * i + 1] = char(fState[i] >> 16);
		digest[4 * i + 2] = char(fState[i] >> 8);
		digest[4 * i + 3] = char(fState[i]);
	}
	return digest;
}

std::string Sha256::Of(const std::string& bytes)
{
	Sha256 hash;
	hash.Add(bytes.data(), bytes.size());
	return hash.Finish();
}
