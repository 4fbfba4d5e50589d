// The scalar type names of the engine's declarations.
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint8_t BOOL;  // a truth value: 0 or 1
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t INT;
typedef uint16_t uint16;
typedef uint32_t uint32;
typedef uint64_t uint64;
typedef int64_t int64;
typedef uint8_t uint8;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define OS_BIT_ENABLED(flags, bit) (((flags) & (bit)) != 0)
#define OS_BIT_DISABLED(flags, bit) (((flags) & (bit)) == 0)
