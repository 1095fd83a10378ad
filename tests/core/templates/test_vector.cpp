#include "core/templates/vector.h"

#include "container_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr const char *VECTOR_FILE = "core/templates/vector.h";

using VectorTest = ContainerTest;

template <typename T>
std::vector<T> contents(const Vector<T> &p_vector) {
	return std::vector<T>(p_vector.begin(), p_vector.end());
}

// The checked writer takes no room: a Vector is one pointer.
static_assert(sizeof(Vector<int>) == sizeof(void *));
static_assert(sizeof(Vector<Vector<int>>) == sizeof(void *));

// A record may hold a Vector of its own type.
struct TreeNode {
	int value = 0;
	Vector<TreeNode> children;
};

TEST_F(VectorTest, BasicOperations) {
	Vector<int> v;
	EXPECT_TRUE(v.is_empty());
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_FALSE(v.push_back(1)); // false means success
	EXPECT_FALSE(v.push_back(3));
	EXPECT_EQ(v.insert(1, 2), OK);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(v[1], 2);
	EXPECT_EQ(v.get(2), 3);
	v.set(0, 10);
	v.write[2] = 30;
	EXPECT_EQ(contents(v), (std::vector<int>{ 10, 2, 30 }));
	v.remove_at(1);
	EXPECT_EQ(contents(v), (std::vector<int>{ 10, 30 }));
	EXPECT_EQ(v.resize(4), OK);
	EXPECT_EQ(contents(v), (std::vector<int>{ 10, 30, 0, 0 }));
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(v.insert(9, 1), ERR_INVALID_PARAMETER);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Index p_pos = 9 is out of bounds (new_size = 5).");
}

TEST_F(VectorTest, InitializerListAndNestedVectors) {
	const Vector<int> v = { 4, 5, 6 };
	EXPECT_EQ(v.size(), 3);
	EXPECT_EQ(v.capacity(), 3);

	TreeNode root;
	root.children.push_back(TreeNode());
	root.children.write[0].value = 1;
	root.children.write[0].children.push_back(TreeNode());
	TreeNode copy = root;
	copy.children.write[0].value = 2;
	EXPECT_EQ(root.children[0].value, 1);
	EXPECT_EQ(copy.children[0].children.size(), 1);
}

TEST_F(VectorTest, ClearDropsTheBlockWhateverItsCapacity) {
	Vector<int> v;
	ASSERT_EQ(v.reserve(10), OK);
	ASSERT_NE(v.ptr(), nullptr);
	v.clear();
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_EQ(v.capacity(), 0);

	Vector<int> a = { 1, 2 };
	Vector<int> b = a;
	b.clear();
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(a._get_refcount(), 1u);
}

TEST_F(VectorTest, NegativeReserveReports) {
	Vector<int> v = { 1 };
	EXPECT_EQ(v.reserve(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.reserve_exact(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.capacity(), 1);
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(reports[0].function, "reserve");
	EXPECT_EQ(reports[1].function, "reserve_exact");
	EXPECT_EQ(reports[0].file, VECTOR_FILE);
	EXPECT_EQ(v.reserve_exact(6), OK);
	EXPECT_EQ(v.capacity(), 6);
}

TEST_F(VectorTest, CopiesShareAndWritesCopy) {
	Vector<int> a = { 1, 2, 3 };
	Vector<int> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(a._get_refcount(), 2u);

	// Read-only access and iteration never copy.
	int sum = 0;
	for (int x : b) {
		sum += x;
	}
	EXPECT_EQ(sum, 6);
	EXPECT_EQ(b[0] + b.get(1), 3);
	EXPECT_TRUE(b.has(3));
	EXPECT_EQ(a._get_refcount(), 2u);

	b.write[0] = 100;
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 100, 2, 3 }));
	EXPECT_EQ(a._get_refcount(), 1u);
	EXPECT_EQ(b._get_refcount(), 1u);
}

TEST_F(VectorTest, Find) {
	const Vector<int> v = { 10, 20, 30, 20 };
	struct Case {
		int value;
		int64_t from;
		int64_t expected;
	};
	const Case cases[] = {
		{ 20, 0, 1 },
		{ 20, 2, 3 },
		{ 20, -1, 3 },
		{ 20, -5, -1 }, // still negative after adding the size: not clamped
		{ 20, 4, -1 },
		{ 10, -4, 0 },
		{ 40, 0, -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(v.find(c.value, c.from), c.expected) << "find(" << c.value << ", " << c.from << ")";
	}
	EXPECT_TRUE(v.has(30));
	EXPECT_FALSE(v.has(40));
	EXPECT_FALSE(Vector<int>().has(0));
	EXPECT_EQ(Vector<int>().find(0), -1);

	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Vector<float> floats = { 1.0f, nan };
	EXPECT_FALSE(floats.has(nan));
	EXPECT_EQ(floats.find(nan), -1);
}

TEST_F(VectorTest, Slice) {
	const Vector<int> v = { 0, 1, 2, 3, 4 };
	struct Case {
		int64_t begin;
		int64_t end;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ 1, 3, { 1, 2 } },
		{ -2, 5, { 3, 4 } },
		{ 0, 100, { 0, 1, 2, 3, 4 } },
		{ -100, 2, { 0, 1 } },
		{ 2, 2, {} },
		{ 0, -1, { 0, 1, 2, 3 } },
		{ 4, INT64_MAX, { 4 } },
	};
	for (const Case &c : cases) {
		const Vector<int> s = v.slice(c.begin, c.end);
		EXPECT_EQ(contents(s), c.expected) << "slice(" << c.begin << ", " << c.end << ")";
		EXPECT_EQ(s._get_refcount(), s.is_empty() ? 0u : 1u);
	}
	EXPECT_TRUE(reports.empty());

	const Vector<int> bad = v.slice(3, 1);
	EXPECT_TRUE(bad.is_empty());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"begin > end\" is true. Returning: result");
	EXPECT_EQ(reports[0].function, "slice");
	EXPECT_EQ(reports[0].file, VECTOR_FILE);

	// An empty vector slices to empty without a report.
	EXPECT_TRUE(Vector<int>().slice(3, 1).is_empty());
	EXPECT_EQ(reports.size(), 1u);

	// Slices of non-plain elements copy each element.
	const Vector<Vector<int>> nested = { { 1 }, { 2, 3 }, { 4 } };
	const Vector<Vector<int>> tail = nested.slice(1);
	ASSERT_EQ(tail.size(), 2);
	EXPECT_EQ(tail[0].ptr(), nested[1].ptr()); // inner vectors share their blocks
	EXPECT_EQ(contents(tail[1]), std::vector<int>{ 4 });
}

TEST_F(VectorTest, Reverse) {
	const std::vector<std::vector<int>> cases = { {}, { 1 }, { 1, 2 }, { 1, 2, 3 }, { 1, 2, 3, 4, 5, 6 } };
	for (const std::vector<int> &c : cases) {
		Vector<int> v;
		for (int x : c) {
			v.push_back(x);
		}
		v.reverse();
		EXPECT_EQ(contents(v), std::vector<int>(c.rbegin(), c.rend()));
	}

	Vector<int> a = { 1, 2, 3 };
	Vector<int> b = a;
	b.reverse();
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 3, 2, 1 }));

	// Handles are exchanged without touching their reference counts.
	Vector<Vector<int>> handles = { { 1 }, { 2 } };
	const int *first = handles[0].ptr();
	handles.reverse();
	EXPECT_EQ(handles[1].ptr(), first);
	EXPECT_EQ(handles[1]._get_refcount(), 1u);
}

TEST_F(VectorTest, AppendArray) {
	Vector<int> v = { 1, 2 };
	v.append_array({ 3, 4 });
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 4 }));

	v.append_array(v);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 4, 1, 2, 3, 4 }));

	// An empty argument leaves a shared block shared.
	Vector<int> shared = v;
	shared.append_array(Vector<int>());
	EXPECT_EQ(shared.ptr(), v.ptr());

	Vector<int> empty;
	empty.append_array(v);
	EXPECT_EQ(contents(empty), contents(v));
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 4, 1, 2, 3, 4 }));
}

TEST_F(VectorTest, Equality) {
	Vector<int> reserved;
	ASSERT_EQ(reserved.reserve(4), OK);
	EXPECT_TRUE(Vector<int>() == reserved);
	EXPECT_TRUE((Vector<int>{ 1, 2 }) == (Vector<int>{ 1, 2 }));
	EXPECT_FALSE((Vector<int>{ 1, 2 }) == (Vector<int>{ 1, 3 }));
	EXPECT_TRUE((Vector<int>{ 1, 2 }) != (Vector<int>{ 1, 2, 0 }));
	EXPECT_FALSE((Vector<int>{ 1, 2 }) != (Vector<int>{ 1, 2 }));

	// Floats compare numerically; doubles compare as bytes.
	const float fnan = std::numeric_limits<float>::quiet_NaN();
	const Vector<float> f = { fnan };
	EXPECT_FALSE(f == f);
	const double dnan = std::numeric_limits<double>::quiet_NaN();
	const Vector<double> d = { 1.0, dnan };
	const Vector<double> d_copy = { 1.0, dnan };
	EXPECT_TRUE(d == d_copy);
	EXPECT_FALSE((Vector<double>{ 0.0 }) == (Vector<double>{ -0.0 }));
}

TEST_F(VectorTest, RfindAndCount) {
	const Vector<int> v = { 10, 20, 30, 20 };
	struct Case {
		int value;
		int64_t from;
		int64_t expected;
	};
	const Case cases[] = {
		{ 20, -1, 3 },
		{ 20, 2, 1 },
		{ 20, 4, -1 }, // past the end: not clamped to the last element
		{ 10, -4, 0 },
		{ 10, -5, -1 },
		{ 30, 1, -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(v.rfind(c.value, c.from), c.expected) << "rfind(" << c.value << ", " << c.from << ")";
	}
	EXPECT_EQ(Vector<int>().rfind(1), -1);
	EXPECT_EQ(v.count(20), 2);
	EXPECT_EQ(v.count(40), 0);
	EXPECT_EQ(Vector<int>().count(0), 0);

	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Vector<float> floats = { nan, nan };
	EXPECT_EQ(floats.count(nan), 0);
	EXPECT_EQ(floats.rfind(nan), -1);
}

TEST_F(VectorTest, Bsearch) {
	const Vector<int> v = { 1, 2, 2, 2, 5 };
	struct Case {
		int value;
		bool before;
		int64_t expected;
	};
	const Case cases[] = {
		{ 2, true, 1 },
		{ 2, false, 4 },
		{ 0, true, 0 },
		{ 0, false, 0 },
		{ 9, true, 5 },
		{ 9, false, 5 },
		{ 5, true, 4 },
		{ 3, false, 4 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(v.bsearch(c.value, c.before), c.expected) << "bsearch(" << c.value << ", " << c.before << ")";
	}
	EXPECT_EQ(Vector<int>().bsearch(3, true), 0);
	EXPECT_EQ(Vector<int>().bsearch(3, false), 0);

	// Against the standard bounds on random sorted data.
	std::mt19937 rng(4);
	std::vector<int> reference;
	Vector<int> sorted;
	for (int i = 0; i < 300; i++) {
		const int x = int(rng() % 100);
		reference.push_back(x);
		sorted.push_back(x);
	}
	std::sort(reference.begin(), reference.end());
	sorted.sort();
	for (int x = -1; x <= 101; x++) {
		EXPECT_EQ(sorted.bsearch(x, true), std::lower_bound(reference.begin(), reference.end(), x) - reference.begin());
		EXPECT_EQ(sorted.bsearch(x, false), std::upper_bound(reference.begin(), reference.end(), x) - reference.begin());
	}
}

TEST_F(VectorTest, DuplicateSharesUntilChanged) {
	Vector<int> a = { 1, 2, 3 };
	Vector<int> b = a.duplicate();
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(a._get_refcount(), 2u);
	b.write[1] = 20;
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 1, 20, 3 }));
	EXPECT_NE(a.ptr(), b.ptr());
}

TEST_F(VectorTest, Erase) {
	Vector<int> v = { 1, 2, 3, 2 };
	EXPECT_FALSE(v.erase(7));
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 2 }));
	EXPECT_TRUE(v.erase(2));
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 3, 2 }));

	// Removing from a shared block leaves the other holder as it was.
	Vector<int> shared = v;
	EXPECT_TRUE(shared.erase(1));
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 3, 2 }));
	EXPECT_EQ(contents(shared), (std::vector<int>{ 3, 2 }));
	EXPECT_TRUE(reports.empty());
}

TEST_F(VectorTest, Fill) {
	Vector<int> empty;
	empty.fill(5);
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty.ptr(), nullptr);

	Vector<int> a = { 1, 2, 3 };
	Vector<int> b = a;
	b.fill(9);
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 9, 9, 9 }));

	// The value may be one of the vector's own elements.
	Vector<Vector<int>> nested = { { 1, 2 }, { 3 } };
	nested.fill(nested[1]);
	EXPECT_EQ(contents(nested[0]), std::vector<int>{ 3 });
	EXPECT_EQ(nested[0].ptr(), nested[1].ptr());
}

TEST_F(VectorTest, Sort) {
	std::mt19937 rng(17);
	for (int n : { 0, 1, 2, 16, 17, 1000 }) {
		Vector<int> v;
		std::vector<int> reference;
		for (int i = 0; i < n; i++) {
			const int x = int(rng() % 50);
			v.push_back(x);
			reference.push_back(x);
		}
		v.sort();
		std::sort(reference.begin(), reference.end());
		EXPECT_EQ(contents(v), reference) << n << " elements";

		struct Greater {
			bool operator()(int p_a, int p_b) const { return p_a > p_b; }
		};
		v.sort_custom<Greater>();
		EXPECT_EQ(contents(v), std::vector<int>(reference.rbegin(), reference.rend()));
	}

	// A comparator built from arguments.
	struct ByDistance {
		int center = 0;
		explicit ByDistance(int p_center) :
				center(p_center) {}
		bool operator()(int p_a, int p_b) const { return std::abs(p_a - center) < std::abs(p_b - center); }
	};
	Vector<int> around = { 1, 9, 4, 6, 5 };
	around.sort_custom<ByDistance>(5);
	EXPECT_EQ(around[0], 5);
	EXPECT_TRUE(around[4] == 1 || around[4] == 9);

	// An empty vector stays without a block; a shared one-element vector is
	// made private but not reordered; a shared vector is sorted privately.
	Vector<int> empty;
	empty.sort();
	EXPECT_EQ(empty.ptr(), nullptr);
	Vector<int> one = { 4 };
	Vector<int> one_copy = one;
	one_copy.sort();
	EXPECT_NE(one.ptr(), one_copy.ptr());
	EXPECT_EQ(one_copy[0], 4);
	Vector<int> a = { 3, 1, 2 };
	Vector<int> b = a;
	b.sort();
	EXPECT_EQ(contents(a), (std::vector<int>{ 3, 1, 2 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 1, 2, 3 }));
}

TEST_F(VectorTest, ToByteArray) {
	const Vector<int32_t> ints = { 0x04030201, -1, 0x100 };
	const Vector<uint8_t> bytes = ints.to_byte_array();
	ASSERT_EQ(bytes.size(), 12);
	uint8_t expected[12];
	memcpy(expected, ints.ptr(), sizeof(expected)); // the machine's byte order
	EXPECT_EQ(memcmp(bytes.ptr(), expected, sizeof(expected)), 0);
	if (expected[0] == 0x01) { // little-endian: least significant byte first
		EXPECT_EQ(bytes[0], 0x01);
		EXPECT_EQ(bytes[3], 0x04);
		EXPECT_EQ(bytes[9], 0x01);
	}
	EXPECT_TRUE(Vector<int32_t>().to_byte_array().is_empty());
	EXPECT_EQ(Vector<double>{ 1.0 }.to_byte_array().size(), 8);
}

TEST(VectorDeathTest, CheckedIndexingIsFatal) {
	testing::GTEST_FLAG(death_test_style) = "threadsafe";
	Vector<int> v = { 1, 2, 3 };
	EXPECT_DEATH(v.write[3] = 0, "FATAL: Index p_index = 3 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata\\.size\\(\\) = 3\\)\\.");
	EXPECT_DEATH((void)v[-1], "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
}

} // namespace
