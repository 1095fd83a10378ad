#pragma once

// Keys and hashers shared by the hash container tests.

#include "core/string/ustring.h"

#include <cstdint>
#include <string>

namespace hash_test {

// Every key lands in one of a few home slots, so probes collide, displace
// and shift back all the time.
struct ClusteringHasher {
	static uint32_t hash(const int64_t p_key) { return uint32_t(p_key % 5) * 3; }
};

// Hashes everything to the empty-slot marker.
struct ZeroHasher {
	static uint32_t hash(const int64_t) { return 0; }
};

// Hashes a key to itself: the home slot follows from the key alone.
struct IdentityHasher {
	static uint32_t hash(const int64_t p_key) { return uint32_t(p_key); }
};

// The i-th test key of a given key type.
inline int64_t make_key(int64_t p_index, int64_t) { return p_index * 7919 - 300; }
inline String make_key(int64_t p_index, String) { return String(("key-" + std::to_string(p_index)).c_str()); }

} // namespace hash_test

using hash_test::ClusteringHasher;
using hash_test::IdentityHasher;
using hash_test::make_key;
using hash_test::ZeroHasher;
