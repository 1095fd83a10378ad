#include "core/templates/hash_set.h"

#include "container_test_fixture.h"
#include "hash_test_keys.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using HashSetTest = ContainerTest;

template <typename K, typename H, typename C>
std::vector<K> keys_of(const HashSet<K, H, C> &p_set) {
	std::vector<K> out;
	for (const K &key : p_set) {
		out.push_back(key);
	}
	return out;
}

// Random insertions, erasures and lookups, checked against
// std::unordered_set for the contents and against a plain array for the
// order (an erasure moves the last key into the hole).
template <typename K, typename H = HashMapHasherDefault>
void run_random_ops(uint32_t p_seed, int p_key_range, int p_ops) {
	std::mt19937 rng(p_seed);
	std::vector<K> keys;
	for (int i = 0; i < p_key_range; i++) {
		keys.push_back(make_key(i, K()));
	}

	HashSet<K, H> set;
	std::unordered_set<int> model;
	std::vector<int> order;

	for (int op = 0; op < p_ops; op++) {
		const int k = int(rng() % uint32_t(p_key_range));
		switch (rng() % 5) {
			case 0:
			case 1: {
				const auto it = set.insert(keys[k]);
				ASSERT_TRUE(bool(it));
				ASSERT_EQ(*it, keys[k]);
				if (model.insert(k).second) {
					order.push_back(k);
				}
			} break;
			case 2:
			case 3: {
				const bool had = model.erase(k) != 0;
				ASSERT_EQ(set.erase(keys[k]), had) << "op " << op;
				if (had) {
					size_t pos = 0;
					while (order[pos] != k) {
						pos++;
					}
					order[pos] = order.back();
					order.pop_back();
				}
			} break;
			case 4: {
				ASSERT_EQ(set.has(keys[k]), model.count(k) != 0) << "op " << op;
			} break;
		}
		ASSERT_EQ(set.size(), model.size());
	}

	std::vector<K> expected;
	for (int k : order) {
		expected.push_back(keys[k]);
	}
	EXPECT_EQ(keys_of(set), expected);
	for (int k = 0; k < p_key_range; k++) {
		EXPECT_EQ(set.has(keys[k]), model.count(k) != 0);
	}
}

TEST_F(HashSetTest, RandomOperationsMatchStdUnorderedSetWithIntegerKeys) {
	for (uint32_t seed : { 1u, 2u, 3u }) {
		SCOPED_TRACE(seed);
		run_random_ops<int64_t>(seed, 400, 20000);
	}
}

TEST_F(HashSetTest, RandomOperationsMatchStdUnorderedSetWithStringKeys) {
	for (uint32_t seed : { 11u, 12u }) {
		SCOPED_TRACE(seed);
		run_random_ops<String>(seed, 300, 12000);
	}
}

TEST_F(HashSetTest, RandomOperationsWithHeavyCollisionsAndZeroHashes) {
	run_random_ops<int64_t, ClusteringHasher>(21, 120, 8000);
	run_random_ops<int64_t, ZeroHasher>(22, 60, 4000);
}

TEST_F(HashSetTest, ErasureMovesTheLastKeyIntoTheHole) {
	struct Case {
		const char *erased;
		std::vector<String> expected;
	};
	const Case cases[] = {
		{ "B", { "A", "D", "C" } },
		{ "D", { "A", "B", "C" } },
		{ "A", { "D", "B", "C" } },
		{ "Z", { "A", "B", "C", "D" } },
	};
	for (const Case &c : cases) {
		HashSet<String> set;
		for (const char *key : { "A", "B", "C", "D" }) {
			set.insert(key);
		}
		EXPECT_EQ(set.erase(c.erased), String(c.erased) != String("Z"));
		EXPECT_EQ(keys_of(set), c.expected) << "erasing " << c.erased;
		for (const String &key : c.expected) {
			EXPECT_TRUE(set.has(key));
		}
	}
}

TEST_F(HashSetTest, InsertingAPresentKeyReturnsItsPosition) {
	HashSet<int> set;
	set.insert(10);
	set.insert(20);
	set.insert(30);
	const auto it = set.insert(20);
	EXPECT_EQ(*it, 20);
	EXPECT_EQ(set.size(), 3u);
	EXPECT_EQ(keys_of(set), (std::vector<int>{ 10, 20, 30 }));
	EXPECT_TRUE(set.find(30) == set.last());
	EXPECT_TRUE(set.find(31) == set.end());
}

TEST_F(HashSetTest, CapacityFollowsThePrimeList) {
	HashSet<int64_t> set;
	uint32_t prime_idx = 2;
	std::vector<int64_t> expected;
	for (int64_t i = 0; i < 5000; i++) {
		set.insert(i * 31);
		expected.push_back(i * 31);
		while (set.size() > uint32_t(0.75 * hash_table_size_primes[prime_idx])) {
			prime_idx++;
		}
		ASSERT_EQ(set.get_capacity(), hash_table_size_primes[prime_idx]) << "after " << (i + 1) << " insertions";
	}
	EXPECT_EQ(set.get_capacity(), 12289u);
	EXPECT_EQ(keys_of(set), expected);
	for (int64_t key : expected) {
		ASSERT_TRUE(set.has(key));
	}
}

TEST_F(HashSetTest, ErasingShiftsDisplacedKeysBack) {
	// With 23 slots, 23, 46 and 69 share home slot 0; 24 and 1 share slot 1.
	const std::vector<int64_t> keys = { 23, 46, 69, 24, 1, 2, 22 };
	for (int64_t erased : keys) {
		HashSet<int64_t, IdentityHasher> set;
		for (int64_t k : keys) {
			set.insert(k);
		}
		ASSERT_TRUE(set.erase(erased));
		for (int64_t k : keys) {
			EXPECT_EQ(set.has(k), k != erased) << "erased " << erased << ", key " << k;
		}
	}
}

TEST_F(HashSetTest, ZeroHashIsStoredAndFound) {
	HashSet<int64_t, ZeroHasher> set;
	for (int64_t i = 0; i < 10; i++) {
		set.insert(i);
	}
	for (int64_t i = 0; i < 10; i++) {
		EXPECT_TRUE(set.has(i));
	}
	EXPECT_FALSE(set.has(10));
}

TEST_F(HashSetTest, NeverFilledSetAllocatesNothing) {
	const uint64_t before = Memory::get_usage();
	HashSet<String> set;
	EXPECT_FALSE(set.has("x"));
	EXPECT_FALSE(set.erase("x"));
	EXPECT_TRUE(set.begin() == set.end());
	set.clear();
	set.reserve(100);
	HashSet<String> copy;
	copy = set;
	EXPECT_EQ(copy.get_capacity(), 193u);
	HashSet<String> constructed(set);
	EXPECT_EQ(constructed.get_capacity(), 193u);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST_F(HashSetTest, ReserveFollowsThePrimesAndNeverShrinks) {
	HashSet<int> set;
	set.reserve(20);
	EXPECT_EQ(set.get_capacity(), 23u);
	set.reserve(24);
	EXPECT_EQ(set.get_capacity(), 47u);
	for (int i = 0; i < 10; i++) {
		set.insert(i);
	}
	set.reserve(200);
	EXPECT_EQ(set.get_capacity(), 389u);
	set.reserve(3);
	EXPECT_EQ(set.get_capacity(), 389u);
	EXPECT_EQ(keys_of(set), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
	EXPECT_TRUE(reports.empty());

	set.reserve(0xFFFFFFFFu);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	EXPECT_EQ(reports[0].function, "reserve");
	EXPECT_EQ(set.get_capacity(), 389u);
}

TEST_F(HashSetTest, ReserveBelowTheSizeWarnsOnlyWhenVerbose) {
	HashSet<int> set;
	for (int i = 0; i < 10; i++) {
		set.insert(i);
	}
	const bool saved_verbose = _print_verbose_enabled;
	_print_verbose_enabled = false;
	set.reserve(5);
	EXPECT_TRUE(reports.empty());
	_print_verbose_enabled = true;
	set.reserve(5);
	set.reserve(10); // Not below the size.
	_print_verbose_enabled = saved_verbose;
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].text(), "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(reports[0].function, "reserve");
	EXPECT_EQ(set.get_capacity(), 23u);
}

TEST_F(HashSetTest, ClearKeepsStorageAndCopiesKeepOrder) {
	HashSet<String> set;
	for (int i = 0; i < 40; i++) {
		set.insert(String(std::to_string(i * 13).c_str()));
	}
	set.erase("13");

	HashSet<String> copy(set);
	EXPECT_EQ(keys_of(copy), keys_of(set));
	HashSet<String> assigned;
	assigned.insert("stale");
	assigned = set;
	EXPECT_EQ(keys_of(assigned), keys_of(set));
	EXPECT_FALSE(assigned.has("stale"));
	EXPECT_TRUE(assigned.has("26"));

	const uint32_t capacity = set.get_capacity();
	const uint64_t before_clear = Memory::get_usage();
	set.clear();
	EXPECT_TRUE(set.begin() == set.end());
	EXPECT_EQ(set.get_capacity(), capacity);
	// The copies still share every string, so only freed arrays would show.
	EXPECT_EQ(Memory::get_usage(), before_clear);
	set.insert("x");
	EXPECT_EQ(keys_of(set), (std::vector<String>{ "x" }));
	EXPECT_FALSE(set.has("26"));
}

} // namespace
