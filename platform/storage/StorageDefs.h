// Open modes, attribute information and node kinds of the storage kit.
#pragma once

#include <sys/types.h>

#include "SupportDefs.h"

// Open modes of BFile (one access mode, or-ed with any of the flags).
enum : uint32 {
	B_READ_ONLY = 0x0000,
	B_WRITE_ONLY = 0x0001,
	B_READ_WRITE = 0x0002,
	B_ACCESS_MODE_MASK = 0x0003,
	B_CREATE_FILE = 0x0100,
	B_ERASE_FILE = 0x0200,
	B_FAIL_IF_EXISTS = 0x0400,
	B_OPEN_AT_END = 0x0800,
};

// Type and size of an attribute's value.
struct attr_info {
	uint32 type;
	off_t size;
};

enum node_flavor {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07,
};

// Icon sizes: the width (and height) in pixels of a B_CMAP8 icon.
enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16,
};

enum app_verb {
	B_OPEN = 0,
};
