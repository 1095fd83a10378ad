#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr const char *VECTOR_FILE = "core/templates/vector.h";

struct Report {
	std::string function;
	std::string file;
	std::string error;
};

// Records every report (they still print, so a crash mid-test stays
// readable) and checks that each test gives back all the memory it took.
class VectorTest : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;
	uint64_t usage_before = 0;

	static void _record(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *, bool, ErrorHandlerType) {
		static_cast<VectorTest *>(p_userdata)->reports.push_back({ p_function, p_file, p_error });
	}

	void SetUp() override {
		usage_before = Memory::get_usage();
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		EXPECT_EQ(Memory::get_usage(), usage_before) << "memory still held after the test";
	}
};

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

TEST(VectorDeathTest, CheckedIndexingIsFatal) {
	testing::GTEST_FLAG(death_test_style) = "threadsafe";
	Vector<int> v = { 1, 2, 3 };
	EXPECT_DEATH(v.write[3] = 0, "FATAL: Index p_index = 3 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata\\.size\\(\\) = 3\\)\\.");
	EXPECT_DEATH((void)v[-1], "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
}

} // namespace
