#pragma once

// Integer hashing helpers shared by the engine's hashed containers and by
// types that cache their own hash.

#include "core/typedefs.h"

// Thomas Wang's 64-bit to 32-bit integer hash. Every input bit reaches the
// low 32 bits, so values that differ only in their high half (a pair of
// 32-bit hashes packed into one word) still spread well.
static _FORCE_INLINE_ uint32_t hash_one_uint64(const uint64_t p_int) {
	uint64_t v = p_int;
	v = (~v) + (v << 18); // v * 2^18 - v - 1
	v = v ^ (v >> 31);
	v = v * 21; // v + (v << 2) + (v << 4)
	v = v ^ (v >> 11);
	v = v + (v << 6);
	v = v ^ (v >> 22);
	return uint32_t(v);
}
