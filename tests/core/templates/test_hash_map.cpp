#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"

#include "container_test_fixture.h"
#include "hash_test_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using HashMapTest = ContainerTest;

template <typename K, typename V, typename H, typename C>
std::vector<K> keys_of(const HashMap<K, V, H, C> &p_map) {
	std::vector<K> out;
	for (const KeyValue<K, V> &E : p_map) {
		out.push_back(E.key);
	}
	return out;
}

// Random insertions (at either end), assignments, erasures and lookups,
// checked against std::unordered_map for the contents and against a plain
// list for the iteration order.
template <typename K, typename H = HashMapHasherDefault>
void run_random_ops(uint32_t p_seed, int p_key_range, int p_ops) {
	std::mt19937 rng(p_seed);
	std::vector<K> keys;
	for (int i = 0; i < p_key_range; i++) {
		keys.push_back(make_key(i, K()));
	}

	HashMap<K, int, H> map;
	std::unordered_map<int, int> model;
	std::vector<int> order; // Key indices in iteration order.

	for (int op = 0; op < p_ops; op++) {
		const int k = int(rng() % uint32_t(p_key_range));
		const int value = int(rng() % 100000);
		switch (rng() % 6) {
			case 0:
			case 1: {
				const bool front = rng() % 4 == 0;
				map.insert(keys[k], value, front);
				if (!model.count(k)) {
					if (front) {
						order.insert(order.begin(), k);
					} else {
						order.push_back(k);
					}
				}
				model[k] = value;
			} break;
			case 2: {
				map[keys[k]] = value;
				if (!model.count(k)) {
					order.push_back(k);
				}
				model[k] = value;
			} break;
			case 3:
			case 4: {
				const bool had = model.erase(k) != 0;
				ASSERT_EQ(map.erase(keys[k]), had) << "op " << op;
				if (had) {
					order.erase(std::find(order.begin(), order.end(), k));
				}
			} break;
			case 5: {
				const int *found = map.getptr(keys[k]);
				ASSERT_EQ(found != nullptr, model.count(k) != 0) << "op " << op;
				if (found) {
					ASSERT_EQ(*found, model[k]);
				}
			} break;
		}
		ASSERT_EQ(map.size(), model.size());
	}

	std::vector<K> expected;
	for (int k : order) {
		expected.push_back(keys[k]);
		EXPECT_EQ(map.get(keys[k]), model[k]);
	}
	EXPECT_EQ(keys_of(map), expected);
	for (int k = 0; k < p_key_range; k++) {
		EXPECT_EQ(map.has(keys[k]), model.count(k) != 0);
	}

	// The reverse walk mirrors the forward one.
	std::vector<K> backwards;
	for (auto it = map.last(); it; --it) {
		backwards.insert(backwards.begin(), it->key);
	}
	EXPECT_EQ(backwards, expected);
}

TEST_F(HashMapTest, RandomOperationsMatchStdUnorderedMapWithIntegerKeys) {
	for (uint32_t seed : { 1u, 2u, 3u }) {
		SCOPED_TRACE(seed);
		run_random_ops<int64_t>(seed, 400, 20000);
	}
}

TEST_F(HashMapTest, RandomOperationsMatchStdUnorderedMapWithStringKeys) {
	for (uint32_t seed : { 11u, 12u }) {
		SCOPED_TRACE(seed);
		run_random_ops<String>(seed, 300, 12000);
	}
}

TEST_F(HashMapTest, RandomOperationsWithHeavyCollisionsAndZeroHashes) {
	run_random_ops<int64_t, ClusteringHasher>(21, 120, 8000);
	run_random_ops<int64_t, ZeroHasher>(22, 60, 4000);
}

TEST_F(HashMapTest, InsertionOrderFollowsInsertsErasesAndFrontInserts) {
	HashMap<String, int> map;
	map.insert("A", 1);
	map.insert("B", 2);
	map.insert("C", 3);
	map.insert("D", 4);

	// Assigning to a present key keeps its place, also when asked for the front.
	map.insert("C", 30, true);
	map["A"] = 10;
	EXPECT_EQ(keys_of(map), (std::vector<String>{ "A", "B", "C", "D" }));
	EXPECT_EQ(map["C"], 30);
	EXPECT_EQ(map.size(), 4u);

	EXPECT_TRUE(map.erase("B"));
	map.insert("B", 2);
	EXPECT_EQ(keys_of(map), (std::vector<String>{ "A", "C", "D", "B" }));

	map.insert("E", 5, true);
	EXPECT_EQ(keys_of(map), (std::vector<String>{ "E", "A", "C", "D", "B" }));

	// Erasing the ends moves the ends.
	EXPECT_TRUE(map.erase("E"));
	EXPECT_TRUE(map.erase("B"));
	EXPECT_EQ(keys_of(map), (std::vector<String>{ "A", "C", "D" }));
	EXPECT_EQ(map.begin()->key, String("A"));
	EXPECT_EQ(map.last()->key, String("D"));
}

TEST_F(HashMapTest, CapacityFollowsThePrimeListAndValuesStayPut) {
	HashMap<int64_t, int64_t> map;
	EXPECT_EQ(map.get_capacity(), 23u);

	std::vector<int64_t *> addresses;
	uint32_t prime_idx = 2;
	for (int64_t i = 0; i < 5000; i++) {
		map.insert(i, i * 3);
		// A table of p slots holds at most floor(0.75 p) elements.
		while (map.size() > uint32_t(0.75 * hash_table_size_primes[prime_idx])) {
			prime_idx++;
		}
		ASSERT_EQ(map.get_capacity(), hash_table_size_primes[prime_idx]) << "after " << (i + 1) << " insertions";
		addresses.push_back(map.getptr(i));
	}
	EXPECT_EQ(hash_table_size_primes[prime_idx], 12289u); // 5000 > 0.75 * 6151.

	std::vector<int64_t> expected_keys;
	for (int64_t i = 0; i < 5000; i++) {
		ASSERT_EQ(map.getptr(i), addresses[i]);
		ASSERT_EQ(*addresses[i], i * 3);
		expected_keys.push_back(i);
	}
	EXPECT_EQ(keys_of(map), expected_keys);
}

TEST_F(HashMapTest, EighteenthKeyGrowsTheTableTo47) {
	HashMap<int, int> map;
	for (int i = 0; i < 17; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.get_capacity(), 23u);
	map.insert(17, 17);
	EXPECT_EQ(map.get_capacity(), 47u);
	// Assigning to an existing key never grows.
	for (int i = 0; i < 35 - 18; i++) {
		map.insert(100 + i, i);
	}
	EXPECT_EQ(map.get_capacity(), 47u);
	map.insert(0, 5);
	EXPECT_EQ(map.get_capacity(), 47u);
	map.insert(1000, 0);
	EXPECT_EQ(map.get_capacity(), 97u);
}

TEST_F(HashMapTest, NeverFilledMapAllocatesNothing) {
	const uint64_t before = Memory::get_usage();
	HashMap<String, int> map;
	EXPECT_FALSE(map.has("x"));
	EXPECT_EQ(map.getptr("x"), nullptr);
	EXPECT_FALSE(map.erase("x"));
	EXPECT_TRUE(map.find("x") == map.end());
	EXPECT_TRUE(map.is_empty());
	map.clear();
	HashMap<String, int> copy(map);
	EXPECT_EQ(copy.get_capacity(), 23u);
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_TRUE(reports.empty());
}

TEST_F(HashMapTest, ZeroHashAndFullCollisionsAreToldApart) {
	HashMap<int64_t, int, ZeroHasher> map;
	for (int64_t i = 0; i < 10; i++) {
		map.insert(i, int(i) + 100);
	}
	for (int64_t i = 0; i < 10; i++) {
		ASSERT_NE(map.getptr(i), nullptr);
		EXPECT_EQ(*map.getptr(i), int(i) + 100);
	}
	EXPECT_FALSE(map.has(10));
}

TEST_F(HashMapTest, ErasingShiftsDisplacedKeysBack) {
	// With 23 slots, 0, 23 and 46 share home slot 0; 1 and 24 share slot 1.
	HashMap<int64_t, int, IdentityHasher> map;
	const std::vector<int64_t> keys = { 23, 46, 69, 24, 1, 2, 22 };
	for (int64_t k : keys) {
		map.insert(k, int(k));
	}
	for (int64_t erased : keys) {
		HashMap<int64_t, int, IdentityHasher> copy(map);
		ASSERT_TRUE(copy.erase(erased));
		for (int64_t k : keys) {
			EXPECT_EQ(copy.has(k), k != erased) << "erased " << erased << ", key " << k;
		}
	}
}

TEST_F(HashMapTest, ReplaceKeyKeepsValueAndPlace) {
	HashMap<String, int> map;
	map.insert("A", 1);
	map.insert("B", 2);
	map.insert("C", 3);
	map.insert("D", 4);
	int *value_address = map.getptr("C");

	EXPECT_TRUE(map.replace_key("C", "X"));
	EXPECT_EQ(keys_of(map), (std::vector<String>{ "A", "B", "X", "D" }));
	EXPECT_EQ(map.getptr("X"), value_address);
	EXPECT_EQ(map["X"], 3);
	EXPECT_FALSE(map.has("C"));

	// Same key: true at once, present or not.
	EXPECT_TRUE(map.replace_key("A", "A"));
	EXPECT_TRUE(map.replace_key("Q", "Q"));
	EXPECT_TRUE(reports.empty());

	struct Case {
		const char *old_key;
		const char *new_key;
		const char *error;
	};
	const Case cases[] = {
		{ "A", "B", "Condition \"_lookup_idx_unchecked(p_new_key, new_hash, idx)\" is true. Returning: false" },
		{ "Q", "R", "Condition \"!_lookup_idx(p_old_key, idx)\" is true. Returning: false" },
	};
	for (const Case &c : cases) {
		reports.clear();
		EXPECT_FALSE(map.replace_key(c.old_key, c.new_key));
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].error, c.error);
		EXPECT_EQ(reports[0].function, "replace_key");
	}
	EXPECT_EQ(keys_of(map), (std::vector<String>{ "A", "B", "X", "D" }));
	EXPECT_EQ(map["A"], 1);

	reports.clear();
	HashMap<String, int> empty;
	EXPECT_FALSE(empty.replace_key("A", "B"));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"_elements == nullptr || _size == 0\" is true. Returning: false");
}

TEST_F(HashMapTest, ReserveFollowsThePrimesAndNeverShrinks) {
	HashMap<int, int> map;
	const uint64_t before = Memory::get_usage();
	map.reserve(20);
	EXPECT_EQ(map.get_capacity(), 23u);
	map.reserve(24);
	EXPECT_EQ(map.get_capacity(), 47u);
	EXPECT_EQ(Memory::get_usage(), before); // Only the index was recorded.

	map.insert(1, 1);
	EXPECT_EQ(map.get_capacity(), 47u);
	map.reserve(100);
	EXPECT_EQ(map.get_capacity(), 193u);
	map.reserve(5);
	EXPECT_EQ(map.get_capacity(), 193u);
	EXPECT_EQ(map[1], 1);
	EXPECT_TRUE(reports.empty());

	map.reserve(0xFFFFFFFFu);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	EXPECT_EQ(reports[0].function, "reserve");
	EXPECT_EQ(map.get_capacity(), 193u);
}

TEST_F(HashMapTest, ReserveBelowTheSizeWarnsOnlyWhenVerbose) {
	HashMap<int, int> map;
	for (int i = 0; i < 10; i++) {
		map.insert(i, i);
	}
	const bool saved_verbose = _print_verbose_enabled;
	_print_verbose_enabled = false;
	map.reserve(5);
	EXPECT_TRUE(reports.empty());
	_print_verbose_enabled = true;
	map.reserve(5);
	map.reserve(10); // Not below the size.
	_print_verbose_enabled = saved_verbose;
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].text(), "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(reports[0].function, "reserve");
	EXPECT_EQ(map.get_capacity(), 23u);
}

TEST_F(HashMapTest, CopiesKeepOrderAndCapacityIndex) {
	HashMap<String, int> map;
	map.reserve(100);
	for (int i = 0; i < 30; i++) {
		map.insert(String(std::to_string((i * 37) % 101).c_str()), i, i % 3 == 0);
	}
	HashMap<String, int> copy(map);
	EXPECT_EQ(keys_of(copy), keys_of(map));
	EXPECT_EQ(copy.get_capacity(), map.get_capacity());

	HashMap<String, int> assigned;
	assigned.insert("stale", 1);
	assigned = map;
	EXPECT_EQ(keys_of(assigned), keys_of(map));
	EXPECT_FALSE(assigned.has("stale"));
	for (const KeyValue<String, int> &E : map) {
		EXPECT_EQ(assigned[E.key], E.value);
	}
	assigned = assigned;
	EXPECT_EQ(assigned.size(), 30u);

	HashMap<String, int> moved(std::move(assigned));
	EXPECT_EQ(keys_of(moved), keys_of(map));
	EXPECT_TRUE(assigned.is_empty());
}

TEST_F(HashMapTest, ClearKeepsStorage) {
	HashMap<int, String> map;
	for (int i = 0; i < 40; i++) {
		map.insert(i, "value");
	}
	const uint32_t capacity = map.get_capacity();
	map.clear();
	EXPECT_TRUE(map.is_empty());
	EXPECT_TRUE(map.begin() == map.end());
	EXPECT_EQ(map.get_capacity(), capacity);

	const uint64_t slots_only = Memory::get_usage();
	map.insert(3, "again");
	map.erase(3);
	EXPECT_EQ(Memory::get_usage(), slots_only); // No new slot arrays.
	EXPECT_FALSE(map.has(5));
}

TEST_F(HashMapTest, FloatingPointKeysFindNaNAndMergeZeros) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const float nanf = std::numeric_limits<float>::quiet_NaN();

	HashMap<double, int> doubles;
	doubles[nan] = 1;
	doubles[-nan] = 2;
	doubles[0.0] = 3;
	doubles[-0.0] = 4;
	EXPECT_EQ(doubles.size(), 2u);
	EXPECT_EQ(doubles[nan], 2);
	EXPECT_EQ(doubles[0.0], 4);

	HashMap<Vector2, int> v2;
	v2[Vector2(nanf, 1)] = 1;
	v2[Vector2(-0.0f, 1)] = 2;
	EXPECT_TRUE(v2.has(Vector2(nanf, 1)));
	EXPECT_TRUE(v2.has(Vector2(0.0f, 1)));

	HashMap<Vector3, int> v3;
	v3[Vector3(1, nanf, 0.0f)] = 1;
	EXPECT_TRUE(v3.has(Vector3(1, nanf, -0.0f)));

	HashMap<Color, int> colors;
	colors[Color(0.5f, nanf, 0.0f, 1.0f)] = 7;
	EXPECT_EQ(colors[Color(0.5f, nanf, -0.0f, 1.0f)], 7);
	EXPECT_EQ(colors.size(), 1u);
}

TEST_F(HashMapTest, PagedElementAllocatorServesTheRecords) {
	{
		HashMap<int, String, HashMapHasherDefault, HashMapComparatorDefault<int>, PagedAllocator<HashMapElement<int, String>>> map;
		for (int i = 0; i < 300; i++) {
			map.insert(i, "v");
		}
		for (int i = 0; i < 300; i += 2) {
			EXPECT_TRUE(map.erase(i));
		}
		map.insert(0, "again");
		EXPECT_EQ(map.size(), 151u);
		EXPECT_EQ(map.last()->key, 0);
		EXPECT_EQ(map[1], String("v"));
	}
	EXPECT_TRUE(reports.empty()); // No cells left in use at destruction.
}

TEST_F(HashMapTest, GetOnAbsentKeyIsFatal) {
	HashMap<int, int> map;
	map.insert(1, 1);
	EXPECT_DEATH(map.get(2), "HashMap key not found.");
}

// Default hashes of each key kind, built from the shared blocks.
TEST(HashFuncsTest, DefaultHasherFormulas) {
	// Published MurmurHash3 x86_32 vectors.
	EXPECT_EQ(hash_murmur3_buffer("", 0, 0), 0u);
	EXPECT_EQ(hash_murmur3_buffer("", 0, 1), 0x514E28B7u);
	EXPECT_EQ(hash_murmur3_buffer("hello", 5, 0), 0x248BFA47u);
	EXPECT_EQ(hash_murmur3_buffer("The quick brown fox jumps over the lazy dog", 43, 0), 0x2E4FF723u);

	EXPECT_EQ(hash_murmur3_one_64(0x0000000200000001ULL, 9), hash_murmur3_one_32(2, hash_murmur3_one_32(1, 9)));

	EXPECT_EQ(HashMapHasherDefault::hash(int64_t(-5)), hash_one_uint64(uint64_t(-5)));
	EXPECT_EQ(HashMapHasherDefault::hash(uint64_t(77)), hash_one_uint64(77));
	EXPECT_EQ(HashMapHasherDefault::hash(int32_t(-1)), hash_fmix32(0xFFFFFFFFu));
	EXPECT_EQ(HashMapHasherDefault::hash(int16_t(-1)), hash_fmix32(0xFFFFu));
	EXPECT_EQ(HashMapHasherDefault::hash(uint8_t(200)), hash_fmix32(200u));
	EXPECT_EQ(HashMapHasherDefault::hash(RID::from_uint64(0x123456789ULL)), hash_one_uint64(0x123456789ULL));
	int target = 0;
	EXPECT_EQ(HashMapHasherDefault::hash(&target), hash_one_uint64(uint64_t(uintptr_t(&target))));

	EXPECT_EQ(HashMapHasherDefault::hash(String("ab")), (5381u * 33 + 'a') * 33 + 'b');
	EXPECT_EQ(HashMapHasherDefault::hash(String()), 5381u);
	EXPECT_EQ(HashMapHasherDefault::hash(CharString()), 5381u);
	EXPECT_EQ(HashMapHasherDefault::hash(String("ab").ascii()), ((5381u * 33) ^ 'a') * 33 ^ 'b');

	EXPECT_EQ(HashMapHasherDefault::hash(Vector2i(3, -4)), hash_fmix32(hash_murmur3_one_32(uint32_t(-4), hash_murmur3_one_32(3))));
	EXPECT_EQ(HashMapHasherDefault::hash(Vector2(0.0f, 1.0f)), HashMapHasherDefault::hash(Vector2(-0.0f, 1.0f)));
	EXPECT_EQ(HashMapHasherDefault::hash(1.5), hash_murmur3_one_64(0x3FF8000000000000ULL));
	EXPECT_EQ(hash_murmur3_one_float(-std::numeric_limits<float>::quiet_NaN()), hash_murmur3_one_32(0x7FC00000u));
	EXPECT_EQ(hash_murmur3_one_double(-0.0), hash_murmur3_one_64(0));

	EXPECT_EQ(HashMapHasherDefault::hash(StringName()), StringName::get_empty_hash());
}

// Names hash by their stored hash and compare by entry; paths by their own hash.
TEST(HashFuncsTest, NameAndPathKeys) {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	{
		const StringName a("alpha");
		EXPECT_EQ(HashMapHasherDefault::hash(a), a.hash());
		HashMap<StringName, int> names;
		names[a] = 1;
		names[StringName("beta")] = 2;
		names[StringName()] = 3;
		EXPECT_EQ(names[StringName("alpha")], 1);
		EXPECT_EQ(names[StringName()], 3);
		EXPECT_FALSE(names.has(StringName("gamma")));

		const NodePath path("root/child:prop");
		EXPECT_EQ(HashMapHasherDefault::hash(path), path.hash());
		HashMap<NodePath, int> paths;
		paths[path] = 4;
		paths[NodePath("/root/child:prop")] = 5;
		EXPECT_EQ(paths[NodePath("root/child:prop")], 4);
		EXPECT_EQ(paths.size(), 2u);
	}
}

// fastmod agrees with the remainder for every prime, at the edges of the
// 32-bit range and in between.
TEST(HashFuncsTest, FastmodMatchesDivision) {
	std::mt19937 rng(5);
	for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		const uint32_t p = hash_table_size_primes[i];
		const uint64_t m = hash_table_size_primes_inv[i];
		EXPECT_EQ(m, std::numeric_limits<uint64_t>::max() / p + 1);
		const uint32_t fixed[] = { 0, 1, p - 1, p, p + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu };
		for (uint32_t n : fixed) {
			ASSERT_EQ(fastmod(n, m, p), n % p) << n << " mod " << p;
		}
		for (int k = 0; k < 2000; k++) {
			const uint32_t n = rng();
			ASSERT_EQ(fastmod(n, m, p), n % p) << n << " mod " << p;
		}
	}
}

} // namespace
