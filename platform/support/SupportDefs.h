// Basic types, type codes and status codes of the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Gives the platform layer its fixed-width integer names, the codes that tag the type of a value,
// and its size limits. Times in microseconds are signed 64-bit, while status codes are signed
// 32-bit.
typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef int64_t bigtime_t;
typedef int32_t status_t;
typedef uint32_t type_code;
typedef uint32_t perform_code;

// Four-character codes, most significant byte first: 'CSTR' is the text CSTR.
enum : type_code {
	// The value of a multi-character constant is up to the compiler; GCC and Clang put the first
	// character highest, which makes 'CSTR' 0x43535452.
	B_ANY_TYPE = 'ANYT',
	B_BOOL_TYPE = 'BOOL',
	B_CHAR_TYPE = 'CHAR',
	B_COLOR_8_BIT_TYPE = 'CLRB',
	B_DOUBLE_TYPE = 'DBLE',
	B_FLOAT_TYPE = 'FLOT',
	B_INT8_TYPE = 'BYTE',
	B_INT16_TYPE = 'SHRT',
	B_INT32_TYPE = 'LONG',
	B_INT64_TYPE = 'LLNG',
	B_UINT8_TYPE = 'UBYT',
	B_UINT16_TYPE = 'USHT',
	B_UINT32_TYPE = 'ULNG',
	B_UINT64_TYPE = 'ULLG',
	B_MESSAGE_TYPE = 'MSGG',
	B_MIME_TYPE = 'MIME',
	B_MIME_STRING_TYPE = 'MIMS',
	B_POINTER_TYPE = 'PNTR',
	B_POINT_TYPE = 'BPNT',
	B_RAW_TYPE = 'RAWT',
	B_RECT_TYPE = 'RECT',
	B_REF_TYPE = 'RREF',
	B_RGB_COLOR_TYPE = 'RGBC',
	B_STRING_TYPE = 'CSTR',
	B_TIME_TYPE = 'TIME',
	B_SIZE_T_TYPE = 'SIZT',
	B_OFF_T_TYPE = 'OFFT',
};

#ifndef B_FILE_NAME_LENGTH
// A definition made before this header is included wins over these limits.
#define B_FILE_NAME_LENGTH 256
#endif
#ifndef B_PATH_NAME_LENGTH
#define B_PATH_NAME_LENGTH 1024
#endif
#ifndef B_ATTR_NAME_LENGTH
#define B_ATTR_NAME_LENGTH 256
#endif
#ifndef B_MIME_TYPE_LENGTH
#define B_MIME_TYPE_LENGTH 256
#endif

// The largest bigtime_t: adding a current time to it would overflow, so test for it before
// computing a deadline.
#define B_INFINITE_TIMEOUT (INT64_MAX)

#include "Errors.h"
