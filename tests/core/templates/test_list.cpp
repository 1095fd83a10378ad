#include "core/templates/list.h"

#include "container_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char *LIST_FILE = "core/templates/list.h";

using ListTest = ContainerTest;

template <typename T>
std::vector<T> contents(const List<T> &p_list) {
	std::vector<T> out;
	for (const T &v : p_list) {
		out.push_back(v);
	}
	return out;
}

// Walks the links both ways and checks them against the size.
template <typename T>
void expect_well_linked(const List<T> &p_list) {
	int forward = 0;
	const typename List<T>::Element *last = nullptr;
	for (const typename List<T>::Element *E = p_list.front(); E; E = E->next()) {
		EXPECT_EQ(E->prev(), last);
		last = E;
		forward++;
	}
	EXPECT_EQ(last, p_list.back());
	EXPECT_EQ(forward, p_list.size());
	int backward = 0;
	for (const typename List<T>::Element *E = p_list.back(); E; E = E->prev()) {
		backward++;
	}
	EXPECT_EQ(backward, p_list.size());
}

TEST_F(ListTest, EmptyListOwnsNoMemory) {
	const uint64_t before = Memory::get_usage();
	List<int> list;
	static_assert(sizeof(List<int>) == sizeof(void *));
	EXPECT_EQ(list.size(), 0);
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(list.front(), nullptr);
	EXPECT_EQ(list.back(), nullptr);
	EXPECT_EQ(Memory::get_usage(), before);

	list.push_back(1);
	EXPECT_GT(Memory::get_usage(), before);
	list.pop_back();
	EXPECT_EQ(list.size(), 0);
	EXPECT_EQ(list.front(), nullptr);
	EXPECT_EQ(Memory::get_usage(), before); // the record went with the last element

	// Every path that removes the last element frees the record.
	list.push_front(2);
	list.pop_front();
	EXPECT_EQ(Memory::get_usage(), before);
	list.erase(list.push_back(3));
	EXPECT_EQ(Memory::get_usage(), before);
	list.push_back(4);
	list.push_back(5);
	list.clear();
	EXPECT_EQ(Memory::get_usage(), before);

	list.pop_back();
	list.pop_front();
	EXPECT_FALSE(list.erase(nullptr));
	EXPECT_TRUE(reports.empty());
}

TEST_F(ListTest, InsertionsKeepTheEndsRight) {
	List<int> list;
	List<int>::Element *two = list.push_back(2);
	list.push_front(1);
	List<int>::Element *four = list.push_back(4);
	list.insert_after(two, 3);
	EXPECT_EQ(contents(list), (std::vector<int>{ 1, 2, 3, 4 }));

	const List<int>::Element *five = list.insert_after(four, 5);
	EXPECT_EQ(five, list.back());
	const List<int>::Element *zero = list.insert_before(list.front(), 0);
	EXPECT_EQ(zero, list.front());
	const List<int>::Element *six = list.insert_before(nullptr, 6); // null appends at the back
	EXPECT_EQ(six, list.back());
	const List<int>::Element *seven = list.insert_after(nullptr, 7);
	EXPECT_EQ(seven, list.back());
	EXPECT_EQ(contents(list), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7 }));
	EXPECT_EQ(list.size(), 8);
	expect_well_linked(list);

	EXPECT_EQ(list.get(3), 3);
	list.get(3) = 30;
	EXPECT_EQ(list.find(30), two->next());
	EXPECT_EQ(list.find(99), nullptr);
	EXPECT_TRUE(list.erase(30));
	EXPECT_FALSE(list.erase(30));
	EXPECT_EQ(contents(list), (std::vector<int>{ 0, 1, 2, 4, 5, 6, 7 }));
	expect_well_linked(list);
}

TEST_F(ListTest, ElementsOfAnotherListAreRefused) {
	List<int> a = { 1, 2, 3 };
	List<int> b = { 4, 5 };
	List<int>::Element *foreign = b.front();

	EXPECT_FALSE(a.erase(foreign));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].text(), "Condition \"p_I->data != this\" is true. Returning: false");
	EXPECT_EQ(reports[0].function, "erase");
	EXPECT_EQ(reports[0].file, LIST_FILE);

	a.move_to_front(foreign);
	a.move_to_back(foreign);
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[1].text(), "Condition \"p_I->data != _data\" is true.");
	EXPECT_EQ(reports[1].function, "move_to_front");
	EXPECT_EQ(reports[2].function, "move_to_back");

	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 4, 5 }));
	expect_well_linked(a);
	expect_well_linked(b);
}

TEST_F(ListTest, MoveToFrontAndBack) {
	List<int> list = { 1, 2, 3, 4 };
	const List<int>::Element *front = list.front();
	list.move_to_front(list.front());
	list.move_to_back(list.back());
	EXPECT_EQ(contents(list), (std::vector<int>{ 1, 2, 3, 4 }));
	EXPECT_EQ(list.front(), front);

	list.move_to_front(list.back());
	EXPECT_EQ(contents(list), (std::vector<int>{ 4, 1, 2, 3 }));
	list.move_to_front(list.front()->next()->next());
	EXPECT_EQ(contents(list), (std::vector<int>{ 2, 4, 1, 3 }));
	list.move_to_back(list.front());
	EXPECT_EQ(contents(list), (std::vector<int>{ 4, 1, 3, 2 }));
	list.move_to_back(list.front()->next());
	EXPECT_EQ(contents(list), (std::vector<int>{ 4, 3, 2, 1 }));
	expect_well_linked(list);

	List<int> pair = { 1, 2 };
	pair.move_to_back(pair.front());
	EXPECT_EQ(contents(pair), (std::vector<int>{ 2, 1 }));
	expect_well_linked(pair);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ListTest, CopiesMakeNewElements) {
	List<int> three = { 1, 2, 3 };
	List<int> five = { 9, 8, 7, 6, 5 };
	five = three;
	EXPECT_EQ(contents(five), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_NE(five.front(), three.front());
	five.front()->get() = 100;
	EXPECT_EQ(three.front()->get(), 1);

	List<int> copy(three);
	EXPECT_EQ(contents(copy), contents(three));
	copy = copy; // self-assignment keeps the list
	EXPECT_EQ(contents(copy), contents(three));

	// A moved list keeps its elements and their owner checks.
	List<int>::Element *second = three.front()->next();
	List<int> moved(std::move(three));
	EXPECT_EQ(three.size(), 0);
	EXPECT_TRUE(moved.erase(second));
	EXPECT_EQ(contents(moved), (std::vector<int>{ 1, 3 }));
	EXPECT_TRUE(reports.empty());
}

int comparisons = 0;
struct CountingLess {
	bool operator()(int p_a, int p_b) const {
		comparisons++;
		return p_a < p_b;
	}
};

struct Tagged {
	int key;
	char tag;
	bool operator==(const Tagged &p_other) const { return key == p_other.key && tag == p_other.tag; }
};
struct ByKey {
	bool operator()(const Tagged &p_a, const Tagged &p_b) const { return p_a.key < p_b.key; }
};

TEST_F(ListTest, SortRelinksInPlace) {
	List<int> list = { 3, 1, 2 };
	std::vector<List<int>::Element *> elements;
	for (List<int>::Element *E = list.front(); E; E = E->next()) {
		elements.push_back(E);
	}
	list.sort();
	EXPECT_EQ(contents(list), (std::vector<int>{ 1, 2, 3 }));
	// The elements taken before the sort still hold the same values.
	EXPECT_EQ(elements[0]->get(), 3);
	EXPECT_EQ(elements[1]->get(), 1);
	EXPECT_EQ(list.front(), elements[1]);
	EXPECT_EQ(list.back(), elements[0]);
	expect_well_linked(list);

	// An already sorted list costs one pass and keeps its links.
	List<int> sorted = { 1, 2, 3 };
	const List<int>::Element *mid = sorted.front()->next();
	comparisons = 0;
	sorted.sort_custom<CountingLess>();
	EXPECT_EQ(comparisons, 2);
	EXPECT_EQ(sorted.front()->next(), mid);

	List<Tagged> pairs = { { 2, 'a' }, { 1, 'b' }, { 2, 'c' }, { 1, 'd' } };
	pairs.sort_custom<ByKey>();
	const std::vector<Tagged> expected = { { 1, 'b' }, { 1, 'd' }, { 2, 'a' }, { 2, 'c' } };
	EXPECT_EQ(contents(pairs), expected);

	List<int> one = { 5 };
	one.sort();
	EXPECT_EQ(contents(one), std::vector<int>{ 5 });
}

TEST_F(ListTest, SortIsStableLikeTheStandardLibrary) {
	std::mt19937 rng(1234);
	for (int round = 0; round < 200; round++) {
		const int n = int(rng() % 300);
		// Some rounds start with a long sorted prefix, which stays one run.
		const int prefix = round % 3 == 0 ? int(rng() % (n + 1)) : 0;
		std::vector<Tagged> values;
		for (int i = 0; i < n; i++) {
			const int key = i < prefix ? i / 4 : int(rng() % 20);
			values.push_back({ key, char('a' + i % 26) });
		}
		List<Tagged> list;
		for (const Tagged &t : values) {
			list.push_back(t);
		}
		list.sort_custom<ByKey>();
		std::stable_sort(values.begin(), values.end(), ByKey());
		ASSERT_EQ(contents(list), values) << "round " << round;
		expect_well_linked(list);
	}
}

TEST_F(ListTest, RandomOperationsMatchTheStandardList) {
	std::mt19937 rng(42);
	List<int> list;
	std::list<int> reference;
	auto nth = [&](int p_index) {
		List<int>::Element *E = list.front();
		for (int i = 0; i < p_index; i++) {
			E = E->next();
		}
		return E;
	};
	for (int step = 0; step < 4000; step++) {
		const int value = int(rng() % 1000);
		const int size = int(reference.size());
		const int pos = size ? int(rng() % size) : 0;
		switch (rng() % 8) {
			case 0:
				list.push_back(value);
				reference.push_back(value);
				break;
			case 1:
				list.push_front(value);
				reference.push_front(value);
				break;
			case 2:
				list.pop_front();
				if (size) {
					reference.pop_front();
				}
				break;
			case 3:
				list.pop_back();
				if (size) {
					reference.pop_back();
				}
				break;
			case 4:
				if (size) {
					list.insert_after(nth(pos), value);
					reference.insert(std::next(reference.begin(), pos + 1), value);
				}
				break;
			case 5:
				if (size) {
					list.insert_before(nth(pos), value);
					reference.insert(std::next(reference.begin(), pos), value);
				}
				break;
			case 6:
				if (size) {
					EXPECT_TRUE(list.erase(nth(pos)));
					reference.erase(std::next(reference.begin(), pos));
				}
				break;
			case 7:
				if (size) {
					auto it = std::next(reference.begin(), pos);
					if (value % 2) {
						list.move_to_front(nth(pos));
						reference.splice(reference.begin(), reference, it);
					} else {
						list.move_to_back(nth(pos));
						reference.splice(reference.end(), reference, it);
					}
				}
				break;
		}
		ASSERT_EQ(contents(list), std::vector<int>(reference.begin(), reference.end())) << "step " << step;
	}
	expect_well_linked(list);
	EXPECT_TRUE(reports.empty());
}

TEST(ListDeathTest, MisuseIsFatal) {
	testing::GTEST_FLAG(death_test_style) = "threadsafe";
	List<int> empty;
	EXPECT_DEATH((void)empty.get(0), "FATAL: Index p_index = 0 is out of bounds \\(size\\(\\) = 0\\)\\.");
	List<int> a = { 1, 2, 3 };
	EXPECT_DEATH((void)a.get(7), "FATAL: Index p_index = 7 is out of bounds \\(size\\(\\) = 3\\)\\.");
	List<int> b = { 4 };
	EXPECT_DEATH(a.insert_before(b.front(), 0), "FATAL: Condition \"p_element && \\(!_data \\|\\| p_element->data != _data\\)\" is true\\.");
}

} // namespace
