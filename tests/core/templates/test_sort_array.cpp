#include "core/templates/sort_array.h"

#include "container_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char *SORT_ARRAY_FILE = "core/templates/sort_array.h";
constexpr const char *BAD_COMPARE = "bad comparison function; sorting will be broken";

using SortArrayTest = ContainerTest;

// Counts its calls in a shared counter, so copies made by SortArray count too.
struct CountingLess {
	int64_t *calls = nullptr;
	bool operator()(int p_a, int p_b) const {
		(*calls)++;
		return p_a < p_b;
	}
};

struct AlwaysTrue {
	bool operator()(int, int) const { return true; }
};
struct AlwaysFalse {
	bool operator()(int, int) const { return false; }
};
// Answers at random: a comparator that is no ordering at all.
struct RandomAnswer {
	std::mt19937 *rng = nullptr;
	bool operator()(int, int) const { return ((*rng)() & 1) != 0; }
};

struct Greater {
	bool operator()(int p_a, int p_b) const { return p_a > p_b; }
};

// Input shapes that stress the pivot choice and the insertion phases.
enum Shape {
	SHAPE_RANDOM,
	SHAPE_FEW_VALUES,
	SHAPE_SORTED,
	SHAPE_REVERSED,
	SHAPE_ALL_EQUAL,
	SHAPE_ORGAN_PIPE,
	SHAPE_MAX
};

std::vector<int> make_input(Shape p_shape, int p_n, std::mt19937 &r_rng) {
	std::vector<int> v(size_t(p_n), 0);
	for (int i = 0; i < p_n; i++) {
		switch (p_shape) {
			case SHAPE_RANDOM:
				v[size_t(i)] = int(r_rng());
				break;
			case SHAPE_FEW_VALUES:
				v[size_t(i)] = int(r_rng() % 4);
				break;
			case SHAPE_SORTED:
				v[size_t(i)] = i;
				break;
			case SHAPE_REVERSED:
				v[size_t(i)] = p_n - i;
				break;
			case SHAPE_ALL_EQUAL:
				v[size_t(i)] = 7;
				break;
			case SHAPE_ORGAN_PIPE:
				v[size_t(i)] = i < p_n / 2 ? i : p_n - i;
				break;
			case SHAPE_MAX:
				break;
		}
	}
	return v;
}

std::vector<int> sorted_copy(std::vector<int> p_v) {
	std::sort(p_v.begin(), p_v.end());
	return p_v;
}

TEST_F(SortArrayTest, SortsLikeTheStandardLibrary) {
	std::mt19937 rng(12345);
	const int sizes[] = { 0, 1, 2, 3, 15, 16, 17, 18, 33, 100, 257, 1000, 4099 };
	for (int shape = 0; shape < SHAPE_MAX; shape++) {
		for (int n : sizes) {
			std::vector<int> v = make_input(Shape(shape), n, rng);
			const std::vector<int> expected = sorted_copy(v);
			SortArray<int> sorter;
			sorter.sort(v.data(), int64_t(v.size()));
			ASSERT_EQ(v, expected) << "shape " << shape << ", " << n << " elements";
		}
	}
	for (int round = 0; round < 200; round++) {
		const int n = int(rng() % 600);
		std::vector<int> v = make_input(SHAPE_RANDOM, n, rng);
		const std::vector<int> expected = sorted_copy(v);
		SortArray<int>().sort(v.data(), n);
		ASSERT_EQ(v, expected) << "round " << round;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(SortArrayTest, SortRangeTouchesOnlyItsRange) {
	std::mt19937 rng(99);
	std::vector<int> v = make_input(SHAPE_RANDOM, 300, rng);
	const std::vector<int> before = v;
	SortArray<int>().sort_range(50, 250, v.data());
	EXPECT_TRUE(std::equal(v.begin(), v.begin() + 50, before.begin()));
	EXPECT_TRUE(std::equal(v.begin() + 250, v.end(), before.begin() + 250));
	std::vector<int> middle(before.begin() + 50, before.begin() + 250);
	std::sort(middle.begin(), middle.end());
	EXPECT_TRUE(std::equal(v.begin() + 50, v.begin() + 250, middle.begin()));
}

TEST_F(SortArrayTest, ComparisonCountsOfSmallSorts) {
	// Sorted input through a pure insertion sort costs two comparisons per
	// element after the first (against the front, then against the neighbour);
	// any partitioning would cost more.
	struct Case {
		int n;
		int64_t calls;
	};
	const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 2 }, { 16, 30 } };
	for (const Case &c : cases) {
		std::vector<int> v(static_cast<size_t>(c.n));
		for (int i = 0; i < c.n; i++) {
			v[size_t(i)] = i;
		}
		int64_t calls = 0;
		SortArray<int, CountingLess> sorter{ CountingLess{ &calls } };
		sorter.sort(v.data(), c.n);
		EXPECT_EQ(calls, c.calls) << c.n << " elements";
	}
}

TEST_F(SortArrayTest, LargeInputsStayWithinNLogN) {
	std::mt19937 rng(7);
	const int n = 100000;
	const double bound = 3.0 * n * std::log2(double(n));
	for (Shape shape : { SHAPE_SORTED, SHAPE_REVERSED, SHAPE_ALL_EQUAL, SHAPE_ORGAN_PIPE, SHAPE_RANDOM }) {
		std::vector<int> v = make_input(shape, n, rng);
		int64_t calls = 0;
		SortArray<int, CountingLess> sorter{ CountingLess{ &calls } };
		sorter.sort(v.data(), n);
		EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << "shape " << shape;
		EXPECT_LT(double(calls), bound) << "shape " << shape;
	}
}

TEST_F(SortArrayTest, DepthLimitFallsBackToHeapSort) {
	// With no depth left the partitioning phase heap-sorts the whole range.
	std::mt19937 rng(3);
	std::vector<int> v = make_input(SHAPE_RANDOM, 1000, rng);
	const std::vector<int> expected = sorted_copy(v);
	SortArray<int> sorter;
	sorter.introsort(0, 1000, v.data(), 0);
	EXPECT_EQ(v, expected);
	EXPECT_EQ(sorter.log2_floor(1000), 9);
	EXPECT_EQ(sorter.log2_floor(1024), 10);
	EXPECT_EQ(sorter.log2_floor(1), 0);
}

TEST_F(SortArrayTest, CustomComparatorWithState) {
	// Indices sorted by the records they refer to, greatest first.
	struct ByRecordDescending {
		const std::vector<double> *records = nullptr;
		bool operator()(int p_a, int p_b) const { return (*records)[size_t(p_a)] > (*records)[size_t(p_b)]; }
	};
	const std::vector<double> records = { 0.5, 3.0, -1.0, 2.0, 9.0, 0.0 };
	std::vector<int> indices = { 0, 1, 2, 3, 4, 5 };
	SortArray<int, ByRecordDescending> sorter;
	sorter.compare.records = &records;
	sorter.sort(indices.data(), int64_t(indices.size()));
	EXPECT_EQ(indices, (std::vector<int>{ 4, 1, 3, 0, 5, 2 }));

	std::mt19937 rng(5);
	std::vector<int> v = make_input(SHAPE_FEW_VALUES, 500, rng);
	SortArray<int, Greater>().sort(v.data(), 500);
	EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), std::greater<int>()));
}

// Non-trivial elements: every one that goes in comes out once, and none leaks.
struct Boxed {
	int *value = nullptr;

	Boxed() = default;
	explicit Boxed(int p_v) :
			value(memnew(int(p_v))) {}
	Boxed(const Boxed &p_other) :
			value(p_other.value ? memnew(int(*p_other.value)) : nullptr) {}
	Boxed(Boxed &&p_other) noexcept :
			value(p_other.value) { p_other.value = nullptr; }
	Boxed &operator=(const Boxed &p_other) {
		if (this != &p_other) {
			Boxed copy(p_other);
			std::swap(value, copy.value);
		}
		return *this;
	}
	Boxed &operator=(Boxed &&p_other) noexcept {
		std::swap(value, p_other.value);
		return *this;
	}
	~Boxed() {
		if (value) {
			memdelete(value);
		}
	}
	bool operator<(const Boxed &p_other) const { return *value < *p_other.value; }
};

TEST_F(SortArrayTest, SortsNonTrivialElementsWithoutLeaks) {
	std::mt19937 rng(11);
	for (int n : { 5, 17, 200, 3000 }) {
		const std::vector<int> values = make_input(SHAPE_FEW_VALUES, n, rng);
		std::vector<Boxed> boxes;
		for (int x : values) {
			boxes.emplace_back(x);
		}
		SortArray<Boxed>().sort(boxes.data(), n);
		std::vector<int> out;
		for (const Boxed &b : boxes) {
			ASSERT_NE(b.value, nullptr);
			out.push_back(*b.value);
		}
		EXPECT_EQ(out, sorted_copy(values)) << n << " elements";
	}
}

TEST_F(SortArrayTest, AlwaysTrueComparatorReportsAndKeepsEveryElement) {
	for (int n : { 2, 5, 16, 17, 100, 1000 }) {
		reports.clear();
		std::vector<int> v(static_cast<size_t>(n));
		for (int i = 0; i < n; i++) {
			v[size_t(i)] = i;
		}
		SortArray<int, AlwaysTrue>().sort(v.data(), n);
		std::vector<int> check = sorted_copy(v);
		for (int i = 0; i < n; i++) {
			ASSERT_EQ(check[size_t(i)], i) << "element lost or duplicated, " << n << " elements";
		}
		// Up to 16 elements only the guarded insertion runs, which moves
		// every element to the front without a bound to overrun.
		ASSERT_EQ(reports.empty(), n <= 16) << n << " elements";
		for (const RecordedReport &r : reports) {
			EXPECT_EQ(r.text(), BAD_COMPARE);
			EXPECT_EQ(r.file, SORT_ARRAY_FILE);
			EXPECT_TRUE(r.function == "partitioner" || r.function == "unguarded_linear_insert") << r.function;
		}
	}
}

TEST_F(SortArrayTest, BrokenComparatorsNeverLoseElements) {
	std::mt19937 rng(2024);
	for (int n : { 3, 17, 40, 500, 5000 }) {
		std::vector<int> v(static_cast<size_t>(n));
		for (int i = 0; i < n; i++) {
			v[size_t(i)] = i;
		}
		SortArray<int, RandomAnswer> sorter;
		sorter.compare.rng = &rng;
		sorter.sort(v.data(), n);
		std::vector<int> check = sorted_copy(v);
		for (int i = 0; i < n; i++) {
			ASSERT_EQ(check[size_t(i)], i) << n << " elements";
		}
	}
	for (const RecordedReport &r : reports) {
		EXPECT_EQ(r.text(), BAD_COMPARE);
	}

	// Everything compares equal: some permutation, and no report.
	reports.clear();
	std::vector<int> v = make_input(SHAPE_RANDOM, 1000, rng);
	const std::vector<int> expected = sorted_copy(v);
	SortArray<int, AlwaysFalse>().sort(v.data(), 1000);
	EXPECT_EQ(sorted_copy(v), expected);
	EXPECT_TRUE(reports.empty());
}

TEST_F(SortArrayTest, PriorityQueue) {
	// Push appends and sifts up; pop moves the top to the end and removes it.
	SortArray<int> heap;
	std::vector<int> queue;
	auto push = [&](int p_value) {
		queue.push_back(p_value);
		heap.push_heap(0, int64_t(queue.size()) - 1, 0, p_value, queue.data());
	};
	auto pop = [&]() {
		heap.pop_heap(0, int64_t(queue.size()), queue.data());
		const int top = queue.back();
		queue.pop_back();
		return top;
	};

	push(5);
	push(1);
	push(4);
	EXPECT_EQ(pop(), 5);
	EXPECT_EQ(pop(), 4);
	EXPECT_EQ(pop(), 1);

	// Against the standard priority queue, with interleaved pushes and pops.
	std::mt19937 rng(77);
	std::priority_queue<int> reference;
	for (int step = 0; step < 5000; step++) {
		if (reference.empty() || rng() % 3 != 0) {
			const int value = int(rng() % 1000);
			push(value);
			reference.push(value);
		} else {
			ASSERT_EQ(pop(), reference.top()) << "step " << step;
			reference.pop();
		}
	}
}

TEST_F(SortArrayTest, MakeHeapAndSortHeap) {
	SortArray<int> sorter;
	int one[] = { 42 };
	sorter.make_heap(0, 1, one);
	EXPECT_EQ(one[0], 42);
	sorter.make_heap(0, 0, one);
	EXPECT_EQ(one[0], 42);

	std::mt19937 rng(8);
	for (int n : { 2, 3, 10, 101, 1000 }) {
		std::vector<int> v = make_input(SHAPE_FEW_VALUES, n, rng);
		sorter.make_heap(0, n, v.data());
		EXPECT_TRUE(std::is_heap(v.begin(), v.end())) << n;
		sorter.sort_heap(0, n, v.data());
		EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << n;
	}
}

TEST_F(SortArrayTest, PartialSortAndHeapSelect) {
	std::mt19937 rng(21);
	SortArray<int> sorter;
	for (int round = 0; round < 50; round++) {
		const int n = 1 + int(rng() % 300);
		const int middle = int(rng() % (n + 1));
		std::vector<int> v = make_input(round % 2 ? SHAPE_RANDOM : SHAPE_FEW_VALUES, n, rng);
		const std::vector<int> sorted = sorted_copy(v);

		std::vector<int> partial = v;
		sorter.partial_sort(0, n, middle, partial.data());
		EXPECT_TRUE(std::equal(partial.begin(), partial.begin() + middle, sorted.begin())) << n << "/" << middle;
		EXPECT_EQ(sorted_copy(partial), sorted);

		std::vector<int> selected = v;
		sorter.heap_select(0, n, middle, selected.data());
		EXPECT_TRUE(std::is_heap(selected.begin(), selected.begin() + middle));
		std::vector<int> smallest(selected.begin(), selected.begin() + middle);
		EXPECT_TRUE(std::equal(sorted.begin(), sorted.begin() + middle, sorted_copy(smallest).begin()));
	}
}

TEST_F(SortArrayTest, NthElement) {
	std::mt19937 rng(31);
	SortArray<int> sorter;
	for (int round = 0; round < 300; round++) {
		const int n = 1 + int(rng() % 400);
		const int nth = int(rng() % n);
		std::vector<int> v = make_input(round % 3 ? SHAPE_RANDOM : SHAPE_FEW_VALUES, n, rng);
		const std::vector<int> sorted = sorted_copy(v);
		sorter.nth_element(0, n, nth, v.data());
		ASSERT_EQ(v[size_t(nth)], sorted[size_t(nth)]) << n << "/" << nth;
		for (int i = 0; i < nth; i++) {
			ASSERT_FALSE(v[size_t(nth)] < v[size_t(i)]);
		}
		for (int i = nth + 1; i < n; i++) {
			ASSERT_FALSE(v[size_t(i)] < v[size_t(nth)]);
		}
		ASSERT_EQ(sorted_copy(v), sorted);
	}

	// The depth-limit path (heap select, then a swap) places the same element.
	std::vector<int> v = make_input(SHAPE_RANDOM, 500, rng);
	const std::vector<int> sorted = sorted_copy(v);
	sorter.introselect(0, 123, 500, v.data(), 0);
	EXPECT_EQ(v[123], sorted[123]);

	// nth at the end returns at once; three or fewer elements are insertion-sorted.
	int untouched[] = { 3, 1, 2 };
	sorter.nth_element(0, 3, 3, untouched);
	EXPECT_EQ(std::vector<int>(untouched, untouched + 3), (std::vector<int>{ 3, 1, 2 }));
	sorter.nth_element(0, 3, 0, untouched);
	EXPECT_EQ(std::vector<int>(untouched, untouched + 3), (std::vector<int>{ 1, 2, 3 }));
}

TEST_F(SortArrayTest, MedianOfThree) {
	SortArray<int> sorter;
	const int orders[][3] = { { 1, 2, 3 }, { 1, 3, 2 }, { 2, 1, 3 }, { 2, 3, 1 }, { 3, 1, 2 }, { 3, 2, 1 }, { 2, 2, 1 }, { 1, 1, 1 } };
	for (const auto &o : orders) {
		std::vector<int> copy(o, o + 3);
		std::sort(copy.begin(), copy.end());
		EXPECT_EQ(sorter.median_of_three(o[0], o[1], o[2]), copy[1]);
	}
}

} // namespace
