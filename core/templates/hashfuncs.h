#pragma once

// Hash building blocks shared by the engine's hashed containers and by types
// that cache their own hash, the default hasher and key comparator of
// HashMap, HashSet and AHashMap, and the prime capacity table of the
// prime-sized tables with its division-free reduction.

#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/rid.h"
#include "core/typedefs.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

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

constexpr uint32_t HASH_MURMUR3_SEED = 0x7F07C65;

static _FORCE_INLINE_ uint32_t hash_rotl32(uint32_t p_x, int8_t p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

// One MurmurHash3 (x86, 32-bit) block step, without the finaliser, so steps
// can be chained over the fields of a key.
static _FORCE_INLINE_ uint32_t hash_murmur3_one_32(uint32_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_in *= 0xCC9E2D51;
	p_in = hash_rotl32(p_in, 15);
	p_in *= 0x1B873593;

	p_seed ^= p_in;
	p_seed = hash_rotl32(p_seed, 13);
	p_seed = p_seed * 5 + 0xE6546B64;
	return p_seed;
}

static _FORCE_INLINE_ uint32_t hash_murmur3_one_64(uint64_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_seed = hash_murmur3_one_32(uint32_t(p_in & 0xFFFFFFFF), p_seed);
	return hash_murmur3_one_32(uint32_t(p_in >> 32), p_seed);
}

// The MurmurHash3 finaliser: spreads every input bit over the whole result.
static _FORCE_INLINE_ uint32_t hash_fmix32(uint32_t p_h) {
	p_h ^= p_h >> 16;
	p_h *= 0x85EBCA6B;
	p_h ^= p_h >> 13;
	p_h *= 0xC2B2AE35;
	p_h ^= p_h >> 16;
	return p_h;
}

// Both zeros and every NaN hash alike, to agree with the comparators below.
static _FORCE_INLINE_ uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	uint32_t bits;
	if (p_in == 0.0f) {
		bits = 0;
	} else if (Math::is_nan(p_in)) {
		bits = 0x7FC00000;
	} else {
		memcpy(&bits, &p_in, sizeof(bits));
	}
	return hash_murmur3_one_32(bits, p_seed);
}

static _FORCE_INLINE_ uint32_t hash_murmur3_one_double(double p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	uint64_t bits;
	if (p_in == 0.0) {
		bits = 0;
	} else if (Math::is_nan(p_in)) {
		bits = 0x7FF8000000000000ULL;
	} else {
		memcpy(&bits, &p_in, sizeof(bits));
	}
	return hash_murmur3_one_64(bits, p_seed);
}

// MurmurHash3 x86 32-bit over a byte buffer (blocks read little-endian).
static inline uint32_t hash_murmur3_buffer(const void *p_data, int p_length, uint32_t p_seed = HASH_MURMUR3_SEED) {
	const uint8_t *data = static_cast<const uint8_t *>(p_data);
	const int nblocks = p_length / 4;
	uint32_t h1 = p_seed;

	for (int i = 0; i < nblocks; i++) {
		const uint8_t *b = data + i * 4;
		const uint32_t k1 = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
		h1 = hash_murmur3_one_32(k1, h1);
	}

	const uint8_t *tail = data + nblocks * 4;
	uint32_t k1 = 0;
	switch (p_length & 3) {
		case 3:
			k1 ^= uint32_t(tail[2]) << 16;
			[[fallthrough]];
		case 2:
			k1 ^= uint32_t(tail[1]) << 8;
			[[fallthrough]];
		case 1:
			k1 ^= tail[0];
			k1 *= 0xCC9E2D51;
			k1 = hash_rotl32(k1, 15);
			k1 *= 0x1B873593;
			h1 ^= k1;
	}

	h1 ^= uint32_t(p_length);
	return hash_fmix32(h1);
}

// djb2 with XOR over 8-bit text up to its terminating zero; null gives 5381.
static _FORCE_INLINE_ uint32_t hash_djb2(const char *p_cstr) {
	uint32_t hash = 5381;
	if (p_cstr) {
		const unsigned char *chr = reinterpret_cast<const unsigned char *>(p_cstr);
		uint32_t c;
		while ((c = *chr++)) {
			hash = (hash * 33) ^ c;
		}
	}
	return hash;
}

struct HashMapHasherDefault {
	static _FORCE_INLINE_ uint32_t hash(const String &p_string) { return p_string.hash(); }
	static _FORCE_INLINE_ uint32_t hash(const CharString &p_string) { return hash_djb2(p_string.get_data()); }
	// Names carry their hash in the shared entry; the empty name uses the
	// hash of the empty text.
	static _FORCE_INLINE_ uint32_t hash(const StringName &p_string_name) { return p_string_name.hash(); }
	static _FORCE_INLINE_ uint32_t hash(const NodePath &p_path) { return p_path.hash(); }
	static _FORCE_INLINE_ uint32_t hash(const RID &p_rid) { return hash_one_uint64(p_rid.get_id()); }

	template <typename T>
	static _FORCE_INLINE_ uint32_t hash(const T *p_pointer) { return hash_one_uint64(uint64_t(uintptr_t(p_pointer))); }

	// 64-bit integers take the 64-bit hash; anything narrower is zero-extended
	// to 32 bits and finalised.
	template <typename T>
		requires((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>)
	static _FORCE_INLINE_ uint32_t hash(const T p_int) {
		using B = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
		using U = std::make_unsigned_t<B>;
		if constexpr (sizeof(T) == 8) {
			return hash_one_uint64(uint64_t(U(p_int)));
		} else {
			return hash_fmix32(uint32_t(U(p_int)));
		}
	}

	static _FORCE_INLINE_ uint32_t hash(const float p_float) { return hash_murmur3_one_float(p_float); }
	static _FORCE_INLINE_ uint32_t hash(const double p_double) { return hash_murmur3_one_double(p_double); }

	static _FORCE_INLINE_ uint32_t hash(const Vector2i &p_vec) {
		uint32_t h = hash_murmur3_one_32(uint32_t(p_vec.x));
		h = hash_murmur3_one_32(uint32_t(p_vec.y), h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Vector2 &p_vec) {
		uint32_t h = hash_murmur3_one_float(p_vec.x);
		h = hash_murmur3_one_float(p_vec.y, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Vector3 &p_vec) {
		uint32_t h = hash_murmur3_one_float(p_vec.x);
		h = hash_murmur3_one_float(p_vec.y, h);
		h = hash_murmur3_one_float(p_vec.z, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Color &p_color) {
		uint32_t h = hash_murmur3_one_float(p_color.r);
		h = hash_murmur3_one_float(p_color.g, h);
		h = hash_murmur3_one_float(p_color.b, h);
		h = hash_murmur3_one_float(p_color.a, h);
		return hash_fmix32(h);
	}
};

template <typename T>
struct HashMapComparatorDefault {
	static bool compare(const T &p_lhs, const T &p_rhs) {
		return p_lhs == p_rhs;
	}
};

// Floating-point keys: NaN equals NaN, so a NaN key can be found again.
template <>
struct HashMapComparatorDefault<float> {
	static bool compare(const float &p_lhs, const float &p_rhs) { return Math::is_same(p_lhs, p_rhs); }
};

template <>
struct HashMapComparatorDefault<double> {
	static bool compare(const double &p_lhs, const double &p_rhs) { return Math::is_same(p_lhs, p_rhs); }
};

template <>
struct HashMapComparatorDefault<Vector2> {
	static bool compare(const Vector2 &p_lhs, const Vector2 &p_rhs) { return p_lhs.is_same(p_rhs); }
};

template <>
struct HashMapComparatorDefault<Vector3> {
	static bool compare(const Vector3 &p_lhs, const Vector3 &p_rhs) { return p_lhs.is_same(p_rhs); }
};

template <>
struct HashMapComparatorDefault<Color> {
	static bool compare(const Color &p_lhs, const Color &p_rhs) { return p_lhs.is_same(p_rhs); }
};

// Prime capacities of the prime-sized tables: each about double the one
// before and close to the midpoint between two powers of two.
constexpr uint32_t HASH_TABLE_SIZE_MAX = 29;

inline constexpr uint32_t hash_table_size_primes[HASH_TABLE_SIZE_MAX] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
};

// floor((2^64 - 1) / p) + 1 for each prime p above.
inline constexpr uint64_t hash_table_size_primes_inv[HASH_TABLE_SIZE_MAX] = {
	0x3333333333333334,
	0x13B13B13B13B13B2,
	0xB21642C8590B217,
	0x572620AE4C415CA,
	0x2A3A0FD5C5F02A4,
	0x15390948F40FEAD,
	0xA87917088E262C,
	0x5538ED06533998,
	0x2A791D5DBD4DD0,
	0x1548EACC5E1E6F,
	0xAA78F20EBBB3F,
	0x55538E425E9E1,
	0x2AA31DC80F3D5,
	0x1554C72025D46,
	0xAAA4E3C04A29,
	0x5554C71D5ED0,
	0x2AA9F8E672EB,
	0x1555538E390A,
	0xAAAA871C793,
	0x555541C720F,
	0x2AAAA4E38F1,
	0x155554C71C8,
	0xAAAAA238E4,
	0x555554C71D,
	0x2AAAAA071D,
	0x155555338F,
	0xAAAAAA872,
	0x555554B72,
	0x2AAAAAA88,
};

// p_n mod p_d for a 32-bit p_n and a prime of the table, without a division:
// the low 64 bits of n * M hold the fraction n / d, and its full product with
// d has the remainder in the high 64 bits.
static _FORCE_INLINE_ uint32_t fastmod(const uint32_t p_n, const uint64_t p_c, const uint32_t p_d) {
	const uint64_t lowbits = p_c * p_n;
	__extension__ typedef unsigned __int128 uint128_t;
	return uint32_t((uint128_t(lowbits) * p_d) >> 64);
}
