#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"

#include "container_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using RBSetTest = ContainerTest;

template <typename T, typename C>
std::vector<T> contents(const RBSet<T, C> &p_set) {
	std::vector<T> out;
	for (const T &v : p_set) {
		out.push_back(v);
	}
	return out;
}

template <typename T, typename C>
std::vector<T> contents_backwards(const RBSet<T, C> &p_set) {
	std::vector<T> out;
	for (const typename RBSet<T, C>::Element *E = p_set.back(); E; E = E->prev()) {
		out.insert(out.begin(), E->get());
	}
	return out;
}

TEST_F(RBSetTest, InsertingTwiceKeepsOneElement) {
	RBSet<int> set;
	RBSet<int>::Element *first = set.insert(4);
	EXPECT_EQ(set.insert(4), first);
	EXPECT_EQ(set.size(), 1);
	EXPECT_EQ(first->get(), 4);
	EXPECT_EQ(first->next(), nullptr);
	EXPECT_EQ(first->prev(), nullptr);
	EXPECT_TRUE(set._verify());
}

TEST_F(RBSetTest, EmptySetAndRootLifetime) {
	const uint64_t before = Memory::get_usage();
	RBSet<int> set;
	EXPECT_FALSE(set.has(1));
	EXPECT_FALSE(set.erase(1));
	EXPECT_EQ(set.find(1), nullptr);
	EXPECT_EQ(set.front(), nullptr);
	EXPECT_FALSE(set._has_root());

	set.insert(1);
	EXPECT_TRUE(set._has_root());
	EXPECT_TRUE(set.erase(1));
	EXPECT_FALSE(set._has_root());
	EXPECT_FALSE(set.has(1));
	EXPECT_EQ(Memory::get_usage(), before);

	set.insert(2);
	EXPECT_TRUE(set._has_root());
	EXPECT_TRUE(set.has(2));
}

TEST_F(RBSetTest, Copies) {
	const RBSet<std::string> empty;
	RBSet<std::string> empty_copy(empty);
	EXPECT_FALSE(empty_copy._has_root());

	RBSet<std::string> set;
	for (const char *s : { "pear", "apple", "fig", "kiwi" }) {
		set.insert(s);
	}
	RBSet<std::string> copy;
	copy.insert("zzz");
	copy = set;
	EXPECT_EQ(contents(copy), (std::vector<std::string>{ "apple", "fig", "kiwi", "pear" }));
	EXPECT_NE(copy.front(), set.front());
	EXPECT_TRUE(copy._verify());

	RBSet<std::string> moved(std::move(copy));
	EXPECT_FALSE(copy._has_root());
	EXPECT_EQ(moved.size(), 4);
}

TEST_F(RBSetTest, RandomOperationsMatchTheStandardSet) {
	std::mt19937 rng(777);
	RBSet<int> set;
	std::set<int> reference;
	// A map used alongside: both share the sentinel.
	RBMap<int, int> map;
	for (int step = 0; step < 20000; step++) {
		const int value = int(rng() % 700) - 350;
		if (rng() % 2) {
			set.insert(value);
			reference.insert(value);
			map[value] = step;
		} else {
			EXPECT_EQ(set.erase(value), reference.erase(value) == 1);
			map.erase(-value);
		}
		ASSERT_EQ(set.size(), int(reference.size()));
		if (step % 500 == 0) {
			ASSERT_TRUE(set._verify()) << "step " << step;
			ASSERT_TRUE(map._verify()) << "step " << step;
		}
	}
	EXPECT_TRUE(set._verify());
	EXPECT_EQ(contents(set), std::vector<int>(reference.begin(), reference.end()));
	EXPECT_EQ(contents_backwards(set), contents(set));

	std::vector<int> values(reference.begin(), reference.end());
	std::shuffle(values.begin(), values.end(), rng);
	for (int v : values) {
		ASSERT_TRUE(set.erase(v));
	}
	EXPECT_FALSE(set._has_root());
	map.clear();

	EXPECT_TRUE(reports.empty());
	EXPECT_EQ(_global_nil.color, 1);
	EXPECT_EQ(_global_nil.left, &_global_nil);
	EXPECT_EQ(_global_nil.right, &_global_nil);
	EXPECT_EQ(_global_nil.parent, &_global_nil);
}

TEST_F(RBSetTest, CustomComparator) {
	struct ByLength {
		bool operator()(const std::string &p_a, const std::string &p_b) const { return p_a.size() < p_b.size(); }
	};
	RBSet<std::string, ByLength> set;
	set.insert("ccc");
	set.insert("a");
	set.insert("bb");
	// Equal under the comparator: the value already in the set stays.
	set.insert("xx");
	EXPECT_EQ(contents(set), (std::vector<std::string>{ "a", "bb", "ccc" }));
	EXPECT_TRUE(set.has("zz"));
}

} // namespace
