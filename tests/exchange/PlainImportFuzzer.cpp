// libFuzzer target: any bytes as the text of the plain-text import, read
// into an event as the form would get it, then exported again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "EventFields.h"
#include "IcsExport.h"
#include "PlainImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string_view text(reinterpret_cast<const char*>(data), size);
	EventFields event;
	PlainImport import(&event);
	import.Load(text);
	import.Run();
	event.CheckLink();
	event.CheckAttendees();
	event.ToggleEnd2Start();
	IcsExport::Compose(event);
	return 0;
}
