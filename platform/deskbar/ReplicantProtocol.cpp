#include "ReplicantProtocol.h"

#include <cstdio>
#include <cstring>

namespace replicant {

const char* const kHostVariable = "AGENDO_REPLICANT_HOST";
const char* const kStatusVariable = "AGENDO_REPLICANT_STATUS_FD";
const char* const kHostSignaturePrefix = "application/x-vnd.agendo-tray-";

std::string HostSignature(const char* itemName)
{
	static const char kHex[] = "0123456789abcdef";
	std::string encoded;
	uint64 hash = 1469598103934665603ull;
	for (const char* p = itemName ? itemName : ""; *p; p++) {
		unsigned char c = static_cast<unsigned char>(*p);
		hash = (hash ^ c) * 1099511628211ull;
		if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
			encoded += char(c);
		} else {
			encoded += '_';
			encoded += kHex[c >> 4];
			encoded += kHex[c & 0xf];
		}
	}
	const size_t kMaxEncoded = 120;
	if (encoded.size() > kMaxEncoded) {
		char tail[24];
		snprintf(tail, sizeof(tail), ".%016llx", static_cast<unsigned long long>(hash));
		encoded = encoded.substr(0, kMaxEncoded - strlen(tail)) + tail;
	}
	return std::string(kHostSignaturePrefix) + encoded;
}

} // namespace replicant
