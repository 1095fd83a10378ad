#include "core/templates/local_vector.h"

#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

constexpr const char *LOCAL_VECTOR_FILE = "core/templates/local_vector.h";

struct Report {
	std::string function, file, error, message;
	ErrorHandlerType type;
};

// Records every report and checks that each test gives back all the memory it took.
class LocalVectorTest : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;
	bool saved_verbose = false;
	uint64_t usage_before = 0;

	static void _record(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorHandlerType p_type) {
		static_cast<LocalVectorTest *>(p_userdata)->reports.push_back({ p_function, p_file, p_error, p_message, p_type });
	}

	void SetUp() override {
		usage_before = Memory::get_usage();
		saved_ready = os_printing_ready;
		saved_verbose = _print_verbose_enabled;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		_print_verbose_enabled = saved_verbose;
		EXPECT_EQ(Memory::get_usage(), usage_before) << "memory still held after the test";
	}
};

// Counts live objects; its value tells a default-constructed one (-1) apart.
struct Tracked {
	static int live;
	int value = -1;

	Tracked() {
		live++;
	}
	Tracked(int p_value) :
			value(p_value) {
		live++;
	}
	Tracked(const Tracked &p_other) :
			value(p_other.value) {
		live++;
	}
	Tracked &operator=(const Tracked &p_other) = default;
	~Tracked() { live--; }
	bool operator==(const Tracked &p_other) const { return value == p_other.value; }
};
int Tracked::live = 0;

template <typename V>
std::vector<int> values(const V &p_vector) {
	std::vector<int> result;
	for (const auto &element : p_vector) {
		if constexpr (std::is_same_v<std::decay_t<decltype(element)>, Tracked>) {
			result.push_back(element.value);
		} else {
			result.push_back(int(element));
		}
	}
	return result;
}

} // namespace

TEST_F(LocalVectorTest, GrowsByHalfAgainFromTwo) {
	LocalVector<int> v;
	EXPECT_EQ(v.size(), 0u);
	EXPECT_EQ(v.get_capacity(), 0u);
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_EQ(sizeof(v), 16u);

	std::vector<uint32_t> capacities;
	for (int i = 0; i < 140; i++) {
		v.push_back(i);
		if (capacities.empty() || capacities.back() != v.get_capacity()) {
			capacities.push_back(v.get_capacity());
		}
	}
	EXPECT_EQ(capacities, (std::vector<uint32_t>{ 2, 3, 5, 8, 12, 18, 27, 41, 62, 93, 140 }));
	for (int i = 0; i < 140; i++) {
		EXPECT_EQ(v[i], i);
	}
}

TEST_F(LocalVectorTest, ReserveFollowsTheGrowthRuleAndNeverShrinks) {
	LocalVector<int> v;
	v.reserve(10);
	EXPECT_EQ(v.get_capacity(), 10u);
	v.reserve(11); // Half again beats the request.
	EXPECT_EQ(v.get_capacity(), 15u);

	v.resize(5);
	v.reserve(3);
	EXPECT_EQ(v.get_capacity(), 15u);
	EXPECT_TRUE(reports.empty()) << "the warning is for verbose mode only";

	_print_verbose_enabled = true;
	v.reserve(3);
	v.reserve(5); // Not below the count: no warning.
	EXPECT_EQ(v.get_capacity(), 15u);
	EXPECT_EQ(v.size(), 5u);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(reports[0].function, "reserve");
	EXPECT_EQ(reports[0].file, LOCAL_VECTOR_FILE);
	EXPECT_EQ(reports[0].message, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
}

TEST_F(LocalVectorTest, TightFlavourGrowsToExactlyWhatIsNeeded) {
	LocalVector<int> common;
	TightLocalVector<int> tight;
	for (int i = 0; i < 5; i++) {
		common.push_back(i);
		tight.push_back(i);
		EXPECT_EQ(tight.get_capacity(), uint32_t(i + 1));
	}
	EXPECT_EQ(common.get_capacity(), 5u);
	common.reserve(7);
	tight.reserve(7);
	EXPECT_EQ(common.get_capacity(), 8u);
	EXPECT_EQ(tight.get_capacity(), 7u);
	EXPECT_EQ(values(tight), (std::vector<int>{ 0, 1, 2, 3, 4 }));
}

TEST_F(LocalVectorTest, ResizeConstructsAndDestroysButKeepsTheBlock) {
	Tracked::live = 0;
	{
		LocalVector<Tracked> v;
		v.resize(4);
		EXPECT_EQ(Tracked::live, 4);
		EXPECT_EQ(values(v), (std::vector<int>{ -1, -1, -1, -1 }));
		v[1].value = 7;

		const Tracked *block = v.ptr();
		const uint32_t capacity = v.get_capacity();
		v.resize(0);
		EXPECT_EQ(Tracked::live, 0);
		EXPECT_EQ(v.size(), 0u);
		EXPECT_EQ(v.ptr(), block);
		EXPECT_EQ(v.get_capacity(), capacity);

		v.resize(2);
		EXPECT_EQ(values(v), (std::vector<int>{ -1, -1 })) << "new elements are default-constructed, not the old ones";
		v.clear();
		EXPECT_EQ(v.ptr(), block);
		v.push_back(Tracked(3));
	}
	EXPECT_EQ(Tracked::live, 0) << "destroying the vector destroys its elements";

	// Plain values are zero-filled, whatever the slots held before.
	LocalVector<int> ints = { 5, 6, 7 };
	ints.resize(0);
	ints.resize(3);
	EXPECT_EQ(values(ints), (std::vector<int>{ 0, 0, 0 }));
}

TEST_F(LocalVectorTest, InsertShiftsLaterElementsUp) {
	LocalVector<int> v = { 1, 2, 3 };
	v.insert(0, 0);
	EXPECT_EQ(values(v), (std::vector<int>{ 0, 1, 2, 3 }));
	v.insert(2, 9);
	EXPECT_EQ(values(v), (std::vector<int>{ 0, 1, 9, 2, 3 }));
	v.insert(v.size(), 4); // At the end: an append.
	EXPECT_EQ(values(v), (std::vector<int>{ 0, 1, 9, 2, 3, 4 }));
	EXPECT_TRUE(reports.empty());

	v.insert(v.size() + 1, 8);
	EXPECT_EQ(values(v), (std::vector<int>{ 0, 1, 9, 2, 3, 4 }));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Index p_pos = 7 is out of bounds (count + 1 = 7).");
	EXPECT_EQ(reports[0].function, "insert");
	EXPECT_EQ(reports[0].file, LOCAL_VECTOR_FILE);
}

TEST_F(LocalVectorTest, RemoveAtKeepsTheOrder) {
	Tracked::live = 0;
	{
		LocalVector<Tracked> v = { 10, 11, 12, 13 };
		EXPECT_EQ(Tracked::live, 4);
		v.remove_at(1);
		EXPECT_EQ(values(v), (std::vector<int>{ 10, 12, 13 }));
		EXPECT_EQ(Tracked::live, 3);
		v.remove_at(2);
		EXPECT_EQ(values(v), (std::vector<int>{ 10, 12 }));
		EXPECT_EQ(Tracked::live, 2);
		EXPECT_TRUE(reports.empty());

		v.remove_at(2);
		EXPECT_EQ(values(v), (std::vector<int>{ 10, 12 }));
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].error, "Index p_index = 2 is out of bounds (count = 2).");
		EXPECT_EQ(reports[0].function, "remove_at");
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST_F(LocalVectorTest, FindAndEraseTakeTheFirstMatch) {
	LocalVector<int> v = { 4, 5, 4, 6 };
	EXPECT_EQ(v.find(4), 0);
	EXPECT_EQ(v.find(4, 1), 2);
	EXPECT_EQ(v.find(6), 3);
	EXPECT_EQ(v.find(7), -1);
	EXPECT_TRUE(v.has(5));

	v.erase(4);
	EXPECT_EQ(values(v), (std::vector<int>{ 5, 4, 6 }));
	v.erase(7);
	EXPECT_EQ(values(v), (std::vector<int>{ 5, 4, 6 }));
	EXPECT_TRUE(reports.empty());
}

TEST_F(LocalVectorTest, SortOrdersByTheComparator) {
	LocalVector<int> v;
	for (int i = 0; i < 100; i++) {
		v.push_back((i * 37) % 101);
	}
	v.sort();
	for (uint32_t i = 1; i < v.size(); i++) {
		EXPECT_LE(v[i - 1], v[i]);
	}

	v.sort_custom([](int p_a, int p_b) { return p_a > p_b; });
	EXPECT_EQ(v[0], 100);
	EXPECT_EQ(v[99], 0);

	LocalVector<String> names = { "pear", "apple", "fig" };
	names.sort();
	EXPECT_TRUE(names[0] == "apple" && names[1] == "fig" && names[2] == "pear");

	LocalVector<int> empty;
	empty.sort();
	EXPECT_TRUE(reports.empty());
}

TEST_F(LocalVectorTest, CopiesAreIndependent) {
	Tracked::live = 0;
	{
		LocalVector<Tracked> a = { 1, 2, 3 };
		LocalVector<Tracked> b(a);
		b[0].value = 9;
		EXPECT_EQ(values(a), (std::vector<int>{ 1, 2, 3 }));
		EXPECT_EQ(values(b), (std::vector<int>{ 9, 2, 3 }));

		LocalVector<Tracked> c = { 7, 7, 7, 7, 7 };
		c = a; // Shrinks to a's count: the extra elements are destroyed.
		EXPECT_EQ(values(c), (std::vector<int>{ 1, 2, 3 }));
		EXPECT_EQ(Tracked::live, 9);

		LocalVector<Tracked> d = std::move(c);
		EXPECT_EQ(values(d), (std::vector<int>{ 1, 2, 3 }));
		EXPECT_EQ(c.size(), 0u);
		EXPECT_EQ(c.ptr(), nullptr);
		d = std::move(b);
		EXPECT_EQ(values(d), (std::vector<int>{ 9, 2, 3 }));
		EXPECT_EQ(Tracked::live, 6);
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST_F(LocalVectorTest, PushBackOfOwnElementSurvivesGrowth) {
	LocalVector<String> v;
	v.push_back("first");
	v.push_back("second");
	ASSERT_EQ(v.size(), v.get_capacity());
	v.push_back(v[0]); // The reference points into the block that grows.
	v.insert(1, v[2]);
	ASSERT_EQ(v.size(), 4u);
	EXPECT_TRUE(v[0] == "first");
	EXPECT_TRUE(v[1] == "first");
	EXPECT_TRUE(v[2] == "second");
	EXPECT_TRUE(v[3] == "first");
}

TEST_F(LocalVectorTest, FatalReports) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	os_printing_ready = false; // Straight to standard error in the child.

	LocalVector<int> v = { 1, 2, 3 };
	EXPECT_DEATH((void)v[3], "FATAL: Index p_index = 3 is out of bounds \\(count = 3\\)\\.");

	struct Huge {
		char bytes[1 << 20];
	};
	LocalVector<Huge> huge;
	EXPECT_DEATH(huge.reserve(UINT32_MAX), "Out of memory\\s+at: reserve ");

	// The condition text reaches handlers only: show it on standard error.
	static ErrorHandlerList show_code;
	show_code.errfunc = [](void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
		fprintf(stderr, "code: %s\n", p_error);
	};
	EXPECT_DEATH({
		os_printing_ready = true;
		add_error_handler(&show_code);
		huge.reserve(UINT32_MAX);
	},
			"code: FATAL: Condition \"!data\" is true\\.");
}

// A char pointer must not pick the allocator's described operator new: the
// elements are constructed in place, nothing else is allocated.
TEST(LocalVectorCharTest, CharElementsAreConstructedInPlace) {
	LocalVector<char> chars;
	chars.reserve(16);
	const uint64_t usage = Memory::get_usage();
	const char letters[] = "abcd";
	for (int i = 0; i < 4; i++) {
		chars.push_back(letters[i]);
	}
	ASSERT_EQ(chars.size(), 4u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(chars[i], letters[i]);
	}
	EXPECT_EQ(Memory::get_usage(), usage);

	Vector<char> text;
	text.push_back('x');
	text.insert(0, 'y');
	ASSERT_EQ(text.size(), 2);
	EXPECT_EQ(text[0], 'y');
	EXPECT_EQ(text[1], 'x');
}
