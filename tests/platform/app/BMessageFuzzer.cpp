// libFuzzer entry for BMessage::Unflatten: any input is refused or read;
// what is read flattens again to a buffer that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BMessage.h"
#include "entry_ref.h"

namespace {

// Reads every value that GetInfo lists. A listed value that cannot be found is a contradiction
// inside the message, and abort is what makes libFuzzer report it.
void Walk(const BMessage& message, int depth)
{
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			if (message.FindData(name, type, j, &data, &size) != B_OK)
				abort();
			if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				if (message.FindMessage(name, j, &nested) != B_OK)
					abort();
				// The outer message has depth 0. At depth 4 a nested message is still read by
				// FindMessage, but its own fields are not visited, which bounds the recursion.
				if (depth < 4)
					Walk(nested, depth + 1);
			} else if (type == B_REF_TYPE) {
				entry_ref ref;
				if (message.FindRef(name, j, &ref) != B_OK)
					abort();
			} else if (type == B_STRING_TYPE) {
				const char* text;
				if (message.FindString(name, j, &text) != B_OK)
					abort();
			}
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	// Refusing an input is a correct result, so it ends the run quietly. From here on the message
	// counts as accepted, and every failure aborts.
	if (message.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size)) != B_OK)
		return 0;
	Walk(message, 0);
	std::string flat;
	if (message.Flatten(&flat) != B_OK)
		abort();
	BMessage again;
	if (again.Unflatten(flat) != B_OK || again.what != message.what
		|| !again.HasSameData(message, false, true))
		abort();
	return 0;
}
