#include "core/templates/a_hash_map.h"

#include "container_test_fixture.h"
#include "hash_test_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char *A_HASH_MAP_FILE = "core/templates/a_hash_map.h";

using AHashMapTest = ContainerTest;

template <typename K, typename V, typename H, typename C>
std::vector<K> keys_of(const AHashMap<K, V, H, C> &p_map) {
	std::vector<K> out;
	for (const KeyValue<K, V> &E : p_map) {
		out.push_back(E.key);
	}
	return out;
}

// Counts its calls, to show when keys are (not) hashed.
struct CountingHasher {
	static inline int calls = 0;
	static uint32_t hash(const int64_t p_key) {
		calls++;
		return HashMapHasherDefault::hash(p_key);
	}
};

// Counts live objects and copies, to show that entries are built once,
// relocated as bytes and destroyed exactly once.
struct Tracked {
	static inline int live = 0;
	static inline int copies = 0;
	int value = 0;

	Tracked() { live++; }
	explicit Tracked(int p_value) :
			value(p_value) { live++; }
	Tracked(const Tracked &p_other) :
			value(p_other.value) {
		live++;
		copies++;
	}
	Tracked &operator=(const Tracked &p_other) = default;
	~Tracked() { live--; }
};

// Bytes the map holds for a slot count: 8 per slot, and entries for 0.75 of it.
template <typename K, typename V>
uint64_t storage_bytes(uint32_t p_slots) {
	return uint64_t(p_slots) * 8 + uint64_t(p_slots) / 4 * 3 * sizeof(KeyValue<K, V>);
}

// Random inserts, assignments, erasures, lookups, clears, resets and
// reserves, checked against std::unordered_map for the contents, a plain
// list for the dense order (the last entry fills an erased hole), and the
// growth rule for the slot count.
template <typename K, typename H = HashMapHasherDefault>
void run_random_ops(uint32_t p_seed, int p_key_range, int p_ops) {
	std::mt19937 rng(p_seed);
	std::vector<K> keys;
	for (int i = 0; i < p_key_range; i++) {
		keys.push_back(make_key(i, K()));
	}

	const uint64_t usage_start = Memory::get_usage();
	AHashMap<K, int, H> map;
	std::unordered_map<int, int> model;
	std::vector<int> order; // Key indices in entry order.
	uint32_t slots = 16;
	bool allocated = false;

	auto append = [&](int p_k) {
		if (!allocated) {
			allocated = true;
		} else if (order.size() == slots / 4 * 3) {
			slots *= 2;
		}
		order.push_back(p_k);
	};

	for (int op = 0; op < p_ops; op++) {
		const int k = int(rng() % uint32_t(p_key_range));
		const int value = int(rng() % 100000);
		const uint32_t kind = rng() % 100;
		if (kind < 35) {
			auto it = map.insert(keys[k], value);
			ASSERT_TRUE(it);
			ASSERT_EQ(it->value, value);
			if (!model.count(k)) {
				append(k);
			}
			model[k] = value;
		} else if (kind < 50) {
			if (!model.count(k)) {
				append(k);
			}
			map[keys[k]] = value;
			model[k] = value;
		} else if (kind < 80) {
			const bool had = model.erase(k) != 0;
			ASSERT_EQ(map.erase(keys[k]), had) << "op " << op;
			if (had) {
				auto pos = std::find(order.begin(), order.end(), k);
				*pos = order.back();
				order.pop_back();
			}
		} else if (kind < 97) {
			const int *found = map.getptr(keys[k]);
			ASSERT_EQ(found != nullptr, model.count(k) != 0) << "op " << op;
			if (found) {
				ASSERT_EQ(*found, model[k]);
			}
			ASSERT_EQ(map.find(keys[k]) != map.end(), model.count(k) != 0);
		} else if (kind < 98) {
			map.clear();
			model.clear();
			order.clear();
		} else if (kind < 99) {
			if (rng() % 4 == 0) {
				map.reset();
				model.clear();
				order.clear();
				slots = 16;
				allocated = false;
			}
		} else {
			const uint32_t request = rng() % 512;
			map.reserve(request);
			const uint32_t wanted = uint32_t(next_power_of_2(std::max(request, 4u)));
			if (!allocated || slots < request) {
				slots = wanted;
			}
		}
		ASSERT_EQ(map.size(), model.size()) << "op " << op;
		ASSERT_EQ(map.get_capacity(), slots) << "op " << op;

		if (op % 97 == 0 || op == p_ops - 1) {
			// Full check: the dense order, the values, and each entry's slot
			// naming its own position.
			uint32_t pos = 0;
			for (const KeyValue<K, int> &E : map) {
				ASSERT_LT(pos, order.size());
				ASSERT_EQ(E.key, keys[order[pos]]) << "op " << op << " position " << pos;
				ASSERT_EQ(E.value, model[order[pos]]);
				uint32_t meta_idx = 0;
				uint32_t entry_idx = 0;
				ASSERT_TRUE(map._lookup_idx(E.key, meta_idx, entry_idx));
				ASSERT_EQ(entry_idx, pos);
				pos++;
			}
			ASSERT_EQ(pos, order.size());
			for (int i = 0; i < p_key_range; i++) {
				ASSERT_EQ(map.has(keys[i]), model.count(i) != 0) << "op " << op << " key " << i;
			}
			if constexpr (std::is_same_v<K, int64_t>) {
				const uint64_t expected = allocated ? storage_bytes<K, int>(slots) : 0;
				ASSERT_EQ(Memory::get_usage() - usage_start, expected) << "op " << op;
			}
		}
	}
}

TEST_F(AHashMapTest, RandomOperationsMatchStdUnorderedMap) {
	for (uint32_t seed : { 1u, 2u, 3u }) {
		SCOPED_TRACE(seed);
		run_random_ops<int64_t>(seed, 600, 30000);
	}
	for (uint32_t seed : { 11u, 12u }) {
		SCOPED_TRACE(seed);
		run_random_ops<String>(seed, 300, 12000);
	}
}

TEST_F(AHashMapTest, RandomOperationsWithHeavyCollisionsAndZeroHashes) {
	run_random_ops<int64_t, ClusteringHasher>(21, 120, 8000);
	run_random_ops<int64_t, ZeroHasher>(22, 60, 4000);
	run_random_ops<int64_t, IdentityHasher>(23, 200, 8000);
}

TEST_F(AHashMapTest, NewMapHasSixteenSlotsAndAllocatesNothing) {
	const uint64_t usage = Memory::get_usage();
	AHashMap<int64_t, int> map;
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_TRUE(map.is_empty());
	EXPECT_FALSE(map.has(5));
	EXPECT_EQ(map.getptr(5), nullptr);
	EXPECT_FALSE(map.erase(5));
	EXPECT_TRUE(map.find(5) == map.end());
	EXPECT_TRUE(map.begin() == map.end());
	EXPECT_FALSE(map.last());
	map.clear();
	const AHashMap<int64_t, int> &const_map = map;
	EXPECT_EQ(const_map.getptr(5), nullptr);
	EXPECT_TRUE(const_map.find(5) == const_map.end());
	EXPECT_EQ(Memory::get_usage(), usage);
	EXPECT_TRUE(reports.empty());
}

TEST_F(AHashMapTest, GrowsByDoublingWhenTheEntryArrayIsFull) {
	struct Step {
		uint32_t inserted;
		uint32_t slots;
	};
	const Step steps[] = { { 1, 16 }, { 12, 16 }, { 13, 32 }, { 24, 32 }, { 25, 64 }, { 48, 64 }, { 49, 128 }, { 96, 128 }, { 97, 256 } };

	const uint64_t usage = Memory::get_usage();
	AHashMap<int64_t, int> map;
	std::vector<int64_t> expected;
	uint32_t inserted = 0;
	for (const Step &s : steps) {
		while (inserted < s.inserted) {
			const int64_t key = int64_t(inserted) * 1000003;
			map.insert(key, int(inserted));
			expected.push_back(key);
			inserted++;
		}
		SCOPED_TRACE(s.inserted);
		EXPECT_EQ(map.get_capacity(), s.slots);
		EXPECT_EQ(Memory::get_usage() - usage, (storage_bytes<int64_t, int>(s.slots)));
		// Growth keeps the entries where they were in the order.
		EXPECT_EQ(keys_of(map), expected);
	}
	for (uint32_t i = 0; i < inserted; i++) {
		EXPECT_EQ(map.get(int64_t(i) * 1000003), int(i));
	}
}

TEST_F(AHashMapTest, GrowthReusesStoredHashesAndRelocatesEntries) {
	CountingHasher::calls = 0;
	Tracked::live = 0;
	Tracked::copies = 0;
	{
		AHashMap<int64_t, Tracked, CountingHasher> map;
		const Tracked value(7);
		for (int64_t i = 0; i < 100; i++) {
			map.insert(i, value); // Grows at 13, 25, 49 and 97.
		}
		EXPECT_EQ(map.get_capacity(), 256u);
		EXPECT_EQ(CountingHasher::calls, 100) << "growth must not hash stored keys again";
		EXPECT_EQ(Tracked::copies, 100) << "each value is copied once, growth moves bytes";
		EXPECT_EQ(Tracked::live, 101);

		map[5] = Tracked(9); // Present: assigned, nothing constructed in the map.
		EXPECT_EQ(Tracked::live, 101);
		EXPECT_EQ(map.get(5).value, 9);

		EXPECT_TRUE(map.erase(3));
		EXPECT_EQ(Tracked::live, 100);
		map.clear();
		EXPECT_EQ(Tracked::live, 1);
		map[1].value = 4; // Appends a default value.
		EXPECT_EQ(Tracked::live, 2);
		map.reset();
		EXPECT_EQ(Tracked::live, 1);
		map.insert(8, value);
		map.insert(9, value);
	}
	EXPECT_EQ(Tracked::live, 0) << "destruction destroys every entry";
}

TEST_F(AHashMapTest, InsertingAPresentKeyAssignsInPlace) {
	AHashMap<String, int> map;
	map.insert("A", 1);
	map.insert("B", 2);
	map.insert("C", 3);
	const uint64_t usage = Memory::get_usage();

	auto it = map.insert("B", 20);
	EXPECT_EQ(it->key, String("B"));
	EXPECT_EQ(it->value, 20);
	map["C"] = 30;
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(keys_of(map), (std::vector<String>{ "A", "B", "C" }));
	EXPECT_EQ(map["B"], 20);
	EXPECT_EQ(map.get("C"), 30);
	EXPECT_EQ(Memory::get_usage(), usage);
}

TEST_F(AHashMapTest, ErasureMovesTheLastEntryIntoTheHole) {
	struct Case {
		const char *erased;
		std::vector<String> order;
	};
	const Case cases[] = {
		{ "B", { "A", "D", "C" } },
		{ "D", { "A", "B", "C" } },
		{ "A", { "D", "B", "C" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.erased);
		AHashMap<String, int> map;
		map.insert("A", 1);
		map.insert("B", 2);
		map.insert("C", 3);
		map.insert("D", 4);
		EXPECT_TRUE(map.erase(c.erased));
		EXPECT_FALSE(map.erase(c.erased));
		EXPECT_EQ(keys_of(map), c.order);
		EXPECT_FALSE(map.has(c.erased));
		for (const String &key : c.order) {
			ASSERT_NE(map.getptr(key), nullptr);
			EXPECT_EQ(*map.getptr(key), int(key[0] - 'A' + 1));
		}
		// The moved key's slot follows it to its new position.
		auto it = map.find("D");
		if (String("D") != c.erased) {
			ASSERT_TRUE(it);
			EXPECT_EQ(it->value, 4);
		}
	}
}

// Slots of each key after inserting some colliding keys and erasing one:
// followers displaced from their home slot shift back one slot each, also
// across the wrap from the last slot to slot 0.
TEST_F(AHashMapTest, ErasureShiftsDisplacedFollowersBack) {
	struct Case {
		std::vector<int64_t> inserted;
		int64_t erased;
		std::map<int64_t, uint32_t> slots_before;
		std::map<int64_t, uint32_t> slots_after;
	};
	const Case cases[] = {
		// 1, 17 and 33 share home 1; 2 finds 2 and 3 taken by residents at
		// least as far from home and lands in 4.
		{ { 1, 17, 33, 2 }, 1, { { 1, 1 }, { 17, 2 }, { 33, 3 }, { 2, 4 } }, { { 17, 1 }, { 33, 2 }, { 2, 3 } } },
		// Erasing the last of a run shifts nothing.
		{ { 1, 17, 33, 2 }, 2, { { 1, 1 }, { 17, 2 }, { 33, 3 }, { 2, 4 } }, { { 1, 1 }, { 17, 2 }, { 33, 3 } } },
		// A key in its home slot stops the shift.
		{ { 1, 17, 3, 5 }, 1, { { 1, 1 }, { 17, 2 }, { 3, 3 }, { 5, 5 } }, { { 17, 1 }, { 3, 3 }, { 5, 5 } } },
		// 15 and 31 share home 15 (31 wraps to 0); 16 (home 0) lands in 1.
		{ { 15, 31, 16 }, 15, { { 15, 15 }, { 31, 0 }, { 16, 1 } }, { { 31, 15 }, { 16, 0 } } },
		// A key hashed to 0 is stored as 1 and competes for home 1.
		{ { 0, 1, 17 }, 0, { { 0, 1 }, { 1, 2 }, { 17, 3 } }, { { 1, 1 }, { 17, 2 } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.erased);
		AHashMap<int64_t, int, IdentityHasher> map;
		for (int64_t key : c.inserted) {
			map.insert(key, int(key) + 100);
		}
		auto slots_of = [&map]() {
			std::map<int64_t, uint32_t> out;
			for (const KeyValue<int64_t, int> &E : map) {
				uint32_t meta_idx = 0;
				uint32_t entry_idx = 0;
				EXPECT_TRUE(map._lookup_idx(E.key, meta_idx, entry_idx));
				out[E.key] = meta_idx;
			}
			return out;
		};
		EXPECT_EQ(slots_of(), c.slots_before);
		EXPECT_TRUE(map.erase(c.erased));
		EXPECT_EQ(slots_of(), c.slots_after);
		for (const auto &[key, slot] : c.slots_after) {
			EXPECT_EQ(map.get(key), int(key) + 100);
		}
	}
}

TEST_F(AHashMapTest, KeysWhoseHashIsZeroAreStoredAsOneAndToldApart) {
	AHashMap<int64_t, int, ZeroHasher> map;
	for (int64_t i = 0; i < 10; i++) {
		map.insert(i, int(i) * 2);
	}
	for (int64_t i = 0; i < 10; i++) {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		ASSERT_TRUE(map._lookup_idx(i, meta_idx, entry_idx));
		EXPECT_EQ(meta_idx, uint32_t(i + 1)) << "a run from home slot 1";
		EXPECT_EQ(map.get(i), int(i) * 2);
	}
	EXPECT_FALSE(map.has(10));
	EXPECT_TRUE(map.erase(4));
	EXPECT_FALSE(map.has(4));
	EXPECT_EQ(map.size(), 9u);
	for (int64_t i = 0; i < 10; i++) {
		EXPECT_EQ(map.has(i), i != 4);
	}
}

TEST_F(AHashMapTest, ReserveSizesTheSlotArray) {
	const uint64_t usage = Memory::get_usage();
	{
		// Before storage exists it only records the count, even a lower one.
		AHashMap<int64_t, int> map;
		map.reserve(5);
		EXPECT_EQ(map.get_capacity(), 8u);
		map.reserve(0);
		EXPECT_EQ(map.get_capacity(), 4u);
		map.reserve(8);
		EXPECT_EQ(Memory::get_usage(), usage);
		for (int64_t i = 0; i < 6; i++) {
			map.insert(i, 0);
		}
		EXPECT_EQ(map.get_capacity(), 8u);
		EXPECT_EQ(Memory::get_usage() - usage, (storage_bytes<int64_t, int>(8)));
		map.insert(6, 0);
		EXPECT_EQ(map.get_capacity(), 16u);
	}
	{
		AHashMap<int64_t, int> map;
		for (int64_t i = 0; i < 10; i++) {
			map.insert(i * 3, int(i));
		}
		const std::vector<int64_t> order = keys_of(map);
		const uint64_t filled = Memory::get_usage();

		// Not above the slot count: nothing changes.
		for (uint32_t n : { 0u, 3u, 10u, 16u }) {
			map.reserve(n);
			EXPECT_EQ(map.get_capacity(), 16u);
			EXPECT_EQ(Memory::get_usage(), filled);
		}

		map.reserve(100);
		EXPECT_EQ(map.get_capacity(), 128u);
		EXPECT_EQ(Memory::get_usage() - usage, (storage_bytes<int64_t, int>(128)));
		EXPECT_EQ(keys_of(map), order);
		for (int64_t i = 0; i < 10; i++) {
			EXPECT_EQ(map.get(i * 3), int(i));
		}
		// Room for 96 entries before the next growth.
		for (int64_t i = 10; i < 96; i++) {
			map.insert(i * 3, int(i));
		}
		EXPECT_EQ(map.get_capacity(), 128u);
		map.insert(-1, 0);
		EXPECT_EQ(map.get_capacity(), 256u);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(AHashMapTest, ReserveBelowTheSizeWarnsOnlyWhenVerbose) {
	AHashMap<int64_t, int> map;
	for (int64_t i = 0; i < 10; i++) {
		map.insert(i, 0);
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
	EXPECT_EQ(reports[0].message, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(reports[0].function, "reserve");
	EXPECT_EQ(reports[0].file, A_HASH_MAP_FILE);
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_EQ(map.size(), 10u);
}

TEST_F(AHashMapTest, ReserveBeyondTheLargestSlotCountIsRefused) {
	using IntMap = AHashMap<int64_t, int>;
	IntMap map;
	map.reserve(IntMap::MAX_CAPACITY + 1);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "reserve");
	EXPECT_EQ(map.get_capacity(), 16u);

	// The largest count itself is accepted (and allocates nothing yet).
	const uint64_t usage = Memory::get_usage();
	map.reserve(IntMap::MAX_CAPACITY);
	EXPECT_EQ(map.get_capacity(), IntMap::MAX_CAPACITY);
	EXPECT_EQ(Memory::get_usage(), usage);
}

TEST_F(AHashMapTest, InitialCapacityIsRoundedUpWithoutAllocating) {
	const uint64_t usage = Memory::get_usage();
	const struct {
		uint32_t requested;
		uint32_t slots;
	} cases[] = { { 0, 4 }, { 3, 4 }, { 4, 4 }, { 5, 8 }, { 16, 16 }, { 17, 32 }, { 1000, 1024 } };
	for (const auto &c : cases) {
		AHashMap<int64_t, int> map(c.requested);
		EXPECT_EQ(map.get_capacity(), c.slots) << c.requested;
	}
	EXPECT_EQ(Memory::get_usage(), usage);

	// Four slots hold three entries.
	AHashMap<int64_t, int> small(4);
	small.insert(1, 1);
	small.insert(2, 2);
	small.insert(3, 3);
	EXPECT_EQ(small.get_capacity(), 4u);
	small.insert(4, 4);
	EXPECT_EQ(small.get_capacity(), 8u);
	EXPECT_EQ(keys_of(small), (std::vector<int64_t>{ 1, 2, 3, 4 }));
}

TEST_F(AHashMapTest, ClearKeepsStorageAndResetFreesIt) {
	const uint64_t usage = Memory::get_usage();
	AHashMap<String, String> map;
	map.reserve(64);
	for (int i = 0; i < 40; i++) {
		map.insert(make_key(i, String()), String("value"));
	}
	const uint64_t filled_storage = storage_bytes<String, String>(64);

	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_TRUE(map.begin() == map.end());
	EXPECT_EQ(map.get_capacity(), 64u);
	EXPECT_EQ(Memory::get_usage() - usage, filled_storage) << "the strings are gone, the storage stays";
	EXPECT_FALSE(map.has(make_key(3, String())));

	map.insert("x", "1");
	map.insert("y", "2");
	EXPECT_EQ(keys_of(map), (std::vector<String>{ "x", "y" }));
	EXPECT_EQ(map.get_capacity(), 64u);

	map.reset();
	EXPECT_EQ(Memory::get_usage(), usage);
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_TRUE(map.is_empty());
	EXPECT_FALSE(map.has("x"));

	map["z"] = "3";
	EXPECT_EQ(map.get("z"), String("3"));
	EXPECT_EQ(map.get_capacity(), 16u);
}

TEST_F(AHashMapTest, CopiesKeepOrderAndSlotLayout) {
	// An empty map copies its slot count and nothing else.
	const uint64_t usage = Memory::get_usage();
	AHashMap<int64_t, int> empty(5);
	AHashMap<int64_t, int> empty_copy(empty);
	EXPECT_EQ(empty_copy.get_capacity(), 8u);
	EXPECT_EQ(Memory::get_usage(), usage);

	// A cleared map has storage but no entries: its copy has none.
	AHashMap<int64_t, int> cleared;
	cleared.insert(1, 1);
	cleared.clear();
	const uint64_t with_cleared = Memory::get_usage();
	AHashMap<int64_t, int> cleared_copy(cleared);
	EXPECT_EQ(Memory::get_usage(), with_cleared);
	EXPECT_EQ(cleared_copy.get_capacity(), 16u);

	AHashMap<String, int> map;
	for (int i = 0; i < 30; i++) {
		map.insert(make_key(i, String()), i);
	}
	for (int i = 0; i < 30; i += 4) {
		map.erase(make_key(i, String()));
	}
	AHashMap<String, int> copy(map);
	EXPECT_EQ(keys_of(copy), keys_of(map));
	EXPECT_EQ(copy.get_capacity(), map.get_capacity());
	for (const KeyValue<String, int> &E : map) {
		uint32_t meta_a = 0, entry_a = 0, meta_b = 0, entry_b = 0;
		ASSERT_TRUE(map._lookup_idx(E.key, meta_a, entry_a));
		ASSERT_TRUE(copy._lookup_idx(E.key, meta_b, entry_b));
		EXPECT_EQ(meta_a, meta_b);
		EXPECT_EQ(entry_a, entry_b);
		EXPECT_EQ(copy.get(E.key), E.value);
	}

	// The copy is independent.
	copy.erase(make_key(1, String()));
	copy["new"] = 5;
	EXPECT_TRUE(map.has(make_key(1, String())));
	EXPECT_FALSE(map.has("new"));

	// Assignment replaces the contents; moves leave the source as new.
	AHashMap<String, int> assigned;
	assigned.insert("old", 1);
	assigned = map;
	EXPECT_EQ(keys_of(assigned), keys_of(map));
	assigned = assigned;
	EXPECT_EQ(keys_of(assigned), keys_of(map));

	AHashMap<String, int> moved(std::move(assigned));
	EXPECT_EQ(keys_of(moved), keys_of(map));
	EXPECT_TRUE(assigned.is_empty());
	EXPECT_EQ(assigned.get_capacity(), 16u);
	assigned = std::move(moved);
	EXPECT_EQ(keys_of(assigned), keys_of(map));
	EXPECT_TRUE(moved.is_empty());
	moved.insert("again", 1);
	EXPECT_EQ(moved.get("again"), 1);
}

TEST_F(AHashMapTest, InsertingAValueOfTheSameMapSurvivesGrowth) {
	AHashMap<int64_t, String> map;
	for (int64_t i = 0; i < 12; i++) {
		map.insert(i, make_key(i, String()));
	}
	ASSERT_EQ(map.get_capacity(), 16u);
	// The value lives in the entry array that this insertion reallocates.
	map.insert(100, map.get(3));
	EXPECT_EQ(map.get_capacity(), 32u);
	EXPECT_EQ(map.get(100), make_key(3, String()));
	EXPECT_EQ(map.get(3), make_key(3, String()));
}

TEST_F(AHashMapTest, IteratorsWalkTheEntriesInOrder) {
	AHashMap<int64_t, int> map;
	for (int64_t i = 0; i < 5; i++) {
		map.insert(i * 10, int(i));
	}
	auto it = map.find(20);
	ASSERT_TRUE(it);
	it->value = 99;
	EXPECT_EQ(map.get(20), 99);
	++it;
	EXPECT_EQ(it->key, 30);
	EXPECT_TRUE(map.find(25) == map.end());

	std::vector<int64_t> backwards;
	for (auto back = map.last(); back; --back) {
		backwards.push_back(back->key);
	}
	EXPECT_EQ(backwards, (std::vector<int64_t>{ 40, 30, 20, 10, 0 }));

	const AHashMap<int64_t, int> &const_map = map;
	AHashMap<int64_t, int>::ConstIterator c = const_map.find(40);
	ASSERT_TRUE(c);
	++c;
	EXPECT_TRUE(c == const_map.end());
	++c; // Stays at the end.
	EXPECT_TRUE(c == const_map.end());
	EXPECT_EQ(const_map[10], 1);
}

TEST_F(AHashMapTest, MissingKeyInFatalAccessorsStopsTheProgram) {
	AHashMap<int64_t, int> map;
	map.insert(1, 1);
	EXPECT_DEATH(map.get(2), "AHashMap key not found.");
	const AHashMap<int64_t, int> &const_map = map;
	EXPECT_DEATH(const_map[2], "FATAL: Condition \"!exists\" is true.");
}

} // namespace
