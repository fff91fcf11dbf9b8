// libFuzzer entry for the archive a tray host reads: any bytes are refused or
// read as a message naming its item and class; an archive of the fuzzer's own
// tray class is made into an object the way a view reads its archive
// (frame, flags, colours, font, nested views), and refused archives make
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BArchivable.h"
#include "BMessage.h"
#include "ReplicantProtocol.h"

namespace {

constexpr const char* kClass = "FuzzTrayItem";

class FuzzTrayItem : public BArchivable {
public:
	explicit FuzzTrayItem(BMessage* archive, int depth = 0)
	{
		BRect frame;
		int32 number;
		rgb_color color;
		float size;
		const char* text;
		archive->FindRect("_frame", &frame);
		archive->FindInt32("_resize_mode", &number);
		archive->FindInt32("_flags", &number);
		for (const char* name : {"_view_color", "_high_color", "_low_color"})
			archive->FindColor(name, &color);
		archive->FindFloat("_font_size", &size);
		archive->FindString("_font_family", &text);
		archive->FindString("_name", &text);
		BMessage child;
		for (int32 i = 0; depth < 8 && archive->FindMessage("_views", i, &child) == B_OK; i++)
			FuzzTrayItem nested(&child, depth + 1);
	}

	static BArchivable* Instantiate(BMessage* archive)
	{
		if (!validate_instantiation(archive, kClass))
			return nullptr;
		return new FuzzTrayItem(archive);
	}
};

const bool kRegistered = register_instantiation_func(kClass, &FuzzTrayItem::Instantiate);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	(void)kRegistered;
	std::string flat(reinterpret_cast<const char*>(data), size);
	BMessage archive;
	std::string name;
	if (replicant::CheckArchive(flat, &archive, &name) != B_OK)
		return 0;
	if (name.empty())
		abort();
	// What was read flattens again and reads back the same item.
	std::string again;
	BMessage copy;
	std::string copyName;
	if (archive.Flatten(&again) != B_OK || replicant::CheckArchive(again, &copy, &copyName) != B_OK
		|| copyName != name)
		abort();
	BArchivable* object = instantiate_object(&archive);
	delete object;
	return 0;
}
