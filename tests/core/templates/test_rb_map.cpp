#include "core/templates/rb_map.h"
#include "core/templates/vector.h"

#include "container_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using RBMapTest = ContainerTest;
using Pairs = std::vector<std::pair<int, int>>;

template <typename K, typename V, typename C>
std::vector<std::pair<K, V>> contents(const RBMap<K, V, C> &p_map) {
	std::vector<std::pair<K, V>> out;
	for (const typename RBMap<K, V, C>::Element &E : p_map) {
		out.emplace_back(E.key(), E.value());
	}
	return out;
}

template <typename K, typename V, typename C>
std::vector<std::pair<K, V>> contents_backwards(const RBMap<K, V, C> &p_map) {
	std::vector<std::pair<K, V>> out;
	for (const typename RBMap<K, V, C>::Element *E = p_map.back(); E; E = E->prev()) {
		out.emplace(out.begin(), E->key(), E->value());
	}
	return out;
}

void expect_sentinel_untouched() {
	EXPECT_EQ(_global_nil.color, 1);
	EXPECT_EQ(_global_nil.left, &_global_nil);
	EXPECT_EQ(_global_nil.right, &_global_nil);
	EXPECT_EQ(_global_nil.parent, &_global_nil);
}

// A map in static storage, filled while the program starts: the shared
// sentinel must already be in place whichever file's start-up code runs first.
RBMap<int, int> make_static_map() {
	RBMap<int, int> map;
	for (int i = 0; i < 50; i++) {
		map.insert((i * 37) % 50, i);
	}
	map.erase(0);
	return map;
}
RBMap<int, int> static_map = make_static_map();

TEST_F(RBMapTest, StaticMapBuiltBeforeMain) {
	EXPECT_TRUE(static_map._verify());
	EXPECT_EQ(static_map.size(), 49);
	EXPECT_EQ(static_map.front()->key(), 1);
	EXPECT_EQ(static_map.back()->key(), 49);
}

TEST_F(RBMapTest, ConstructedMapIsEmptyAndOwnsNothing) {
	const uint64_t before = Memory::get_usage();
	RBMap<int, int> map;
	EXPECT_EQ(map.find(1), nullptr);
	EXPECT_FALSE(map.has(1));
	EXPECT_FALSE(map.erase(1));
	EXPECT_EQ(map.front(), nullptr);
	EXPECT_EQ(map.back(), nullptr);
	EXPECT_EQ(map.size(), 0);
	EXPECT_TRUE(map.is_empty());
	EXPECT_FALSE(map._has_root());
	map.clear(); // nothing to clear
	EXPECT_FALSE(map._has_root());
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_TRUE(map._verify());
}

TEST_F(RBMapTest, FirstInsertionAndOverwrite) {
	RBMap<int, int> map;
	RBMap<int, int>::Element *e = map.insert(5, 50);
	EXPECT_TRUE(map._has_root());
	EXPECT_TRUE(map._verify()); // the single element is the BLACK top
	EXPECT_EQ(e->next(), nullptr);
	EXPECT_EQ(e->prev(), nullptr);
	EXPECT_EQ(map.front(), e);
	EXPECT_EQ(map.back(), e);

	map.insert(3, 30);
	map.insert(8, 80);
	// An equal key keeps its element, count, order and links: only the value changes.
	const RBMap<int, int>::Element *next = e->next();
	const RBMap<int, int>::Element *prev = e->prev();
	EXPECT_EQ(map.insert(5, 55), e);
	EXPECT_EQ(e->value(), 55);
	EXPECT_EQ(e->next(), next);
	EXPECT_EQ(e->prev(), prev);
	EXPECT_EQ(map.size(), 3);
	EXPECT_EQ(contents(map), (std::vector<std::pair<int, int>>{ { 3, 30 }, { 5, 55 }, { 8, 80 } }));
	EXPECT_TRUE(map._verify());
}

TEST_F(RBMapTest, EraseOfTheLastElementReleasesTheRoot) {
	const uint64_t before = Memory::get_usage();
	RBMap<int, int> map;
	map.insert(1, 10);
	EXPECT_TRUE(map.erase(1));
	EXPECT_FALSE(map._has_root());
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_FALSE(map.has(1));
	EXPECT_FALSE(map.erase(1));

	map.insert(2, 20);
	EXPECT_TRUE(map._has_root());
	EXPECT_EQ(map[2], 20);
	map.clear();
	EXPECT_FALSE(map._has_root());
	EXPECT_EQ(map.size(), 0);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST_F(RBMapTest, EraseOfAnInnerElementKeepsTheOrder) {
	RBMap<int, int> map;
	for (int k : { 50, 30, 70, 20, 40, 60, 80, 35, 45 }) {
		map.insert(k, k * 10);
	}
	ASSERT_TRUE(map._verify());
	// 30 and 50 have two children: each successor takes its place.
	RBMap<int, int>::Element *forty_five = map.find(45);
	EXPECT_TRUE(map.erase(30));
	EXPECT_TRUE(map.erase(50));
	EXPECT_TRUE(map._verify());
	EXPECT_EQ(map.find(45), forty_five); // surviving elements never move
	std::vector<int> keys;
	for (const auto &E : map) {
		keys.push_back(E.key());
	}
	EXPECT_EQ(keys, (std::vector<int>{ 20, 35, 40, 45, 60, 70, 80 }));
	EXPECT_EQ(contents_backwards(map), contents(map));
	expect_sentinel_untouched();
}

TEST_F(RBMapTest, AscendingAndDescendingInsertion) {
	RBMap<int, int> up;
	RBMap<int, int> down;
	for (int i = 0; i < 1000; i++) {
		up.insert(i, i);
		down.insert(999 - i, i);
	}
	EXPECT_TRUE(up._verify());
	EXPECT_TRUE(down._verify());
	EXPECT_EQ(up.front()->key(), 0);
	EXPECT_EQ(up.back()->key(), 999);
	EXPECT_EQ(down.front()->key(), 0);
	int expected = 0;
	for (const auto &E : down) {
		ASSERT_EQ(E.key(), expected++);
	}
}

TEST_F(RBMapTest, WritableSubscript) {
	RBMap<int, int> map;
	map[4] += 1; // missing: inserted with a default value
	EXPECT_EQ(map.size(), 1);
	EXPECT_EQ(map[4], 1);
	map[4] = 7;
	EXPECT_EQ(map.size(), 1);
	const RBMap<int, int> &read_only = map;
	EXPECT_EQ(read_only[4], 7);
	EXPECT_TRUE(map._verify());
}

TEST_F(RBMapTest, CopiesMakeNewElements) {
	RBMap<std::string, Vector<int>> map;
	map.insert("b", { 2 });
	map.insert("a", { 1, 1 });
	map.insert("c", {});

	RBMap<std::string, Vector<int>> copy(map);
	ASSERT_EQ(copy.size(), 3);
	EXPECT_NE(copy.front(), map.front());
	const auto *src = map.front();
	for (const auto &E : copy) {
		EXPECT_EQ(E.key(), src->key());
		EXPECT_EQ(E.value(), src->value());
		src = src->next();
	}
	EXPECT_TRUE(copy._verify());

	RBMap<std::string, Vector<int>> assigned;
	assigned.insert("z", { 9 });
	assigned = map;
	EXPECT_FALSE(assigned.has("z"));
	EXPECT_EQ(assigned.size(), 3);
	assigned = assigned; // self-assignment keeps the map
	EXPECT_EQ(assigned.size(), 3);

	const RBMap<std::string, Vector<int>> empty;
	RBMap<std::string, Vector<int>> empty_copy(empty);
	EXPECT_FALSE(empty_copy._has_root());

	RBMap<std::string, Vector<int>> moved(std::move(copy));
	EXPECT_EQ(copy.size(), 0);
	EXPECT_FALSE(copy._has_root());
	EXPECT_EQ(moved.size(), 3);
	EXPECT_TRUE(moved.erase("b"));
	EXPECT_TRUE(moved._verify());
}

TEST_F(RBMapTest, CustomComparator) {
	struct Greater {
		bool operator()(int p_a, int p_b) const { return p_a > p_b; }
	};
	RBMap<int, int, Greater> map;
	for (int k : { 3, 9, 1, 7 }) {
		map.insert(k, 0);
	}
	EXPECT_EQ(map.front()->key(), 9);
	EXPECT_EQ(map.back()->key(), 1);
	EXPECT_TRUE(map._verify());
}

TEST_F(RBMapTest, RandomOperationsMatchTheStandardMap) {
	std::mt19937 rng(20240601);
	RBMap<int, int> map;
	std::map<int, int> reference;
	for (int step = 0; step < 20000; step++) {
		const int key = int(rng() % 500);
		const int value = int(rng());
		switch (rng() % 5) {
			case 0:
			case 1:
				map.insert(key, value);
				reference[key] = value;
				break;
			case 2:
				map[key] = value;
				reference[key] = value;
				break;
			case 3:
			case 4:
				EXPECT_EQ(map.erase(key), reference.erase(key) == 1);
				break;
		}
		ASSERT_EQ(map.size(), int(reference.size()));
		ASSERT_EQ(map.has(key), reference.count(key) == 1);
		if (step % 500 == 0) {
			ASSERT_TRUE(map._verify()) << "step " << step;
			ASSERT_EQ(contents(map), Pairs(reference.begin(), reference.end()));
		}
	}
	EXPECT_TRUE(map._verify());
	EXPECT_EQ(contents(map), Pairs(reference.begin(), reference.end()));
	EXPECT_EQ(contents_backwards(map), contents(map));

	// Drain it completely, in random order.
	std::vector<int> keys;
	for (const auto &kv : reference) {
		keys.push_back(kv.first);
	}
	std::shuffle(keys.begin(), keys.end(), rng);
	for (int k : keys) {
		ASSERT_TRUE(map.erase(k));
	}
	EXPECT_FALSE(map._has_root());
	EXPECT_TRUE(reports.empty());
	expect_sentinel_untouched();
}

TEST(RBMapDeathTest, ReadOnlySubscriptNeedsThePresentKey) {
	testing::GTEST_FLAG(death_test_style) = "threadsafe";
	const RBMap<int, int> empty;
	EXPECT_DEATH((void)empty[1], "FATAL: Condition \"!_data._root\" is true\\.");
	RBMap<int, int> map;
	map.insert(1, 1);
	const RBMap<int, int> &read_only = map;
	EXPECT_DEATH((void)read_only[2], "FATAL: Condition \"!e\" is true\\.");
}

} // namespace
