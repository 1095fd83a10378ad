#include "core/templates/cowdata.h"

#include "core/string/print_string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char *COWDATA_FILE = "core/templates/cowdata.h";

// Far beyond any address space, so the system heap always refuses it.
constexpr int64_t HUGE_COUNT = int64_t(1) << 47;

struct Report {
	std::string function;
	std::string file;
	std::string error;
	std::string message;
	ErrorHandlerType type;
};

// Records every report (they still print, so a crash mid-test stays
// readable) and checks that each test gives back all the memory it took.
class CowDataTest : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;
	uint64_t usage_before = 0;

	static void _record(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorHandlerType p_type) {
		static_cast<CowDataTest *>(p_userdata)->reports.push_back({ p_function, p_file, p_error, p_message, p_type });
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

	// The one report made by CowData itself (the allocator adds its own on failure).
	const Report *find_report(const std::string &p_error) const {
		for (const Report &r : reports) {
			if (r.error == p_error) {
				return &r;
			}
		}
		return nullptr;
	}
};

template <typename T>
std::vector<T> contents(const CowData<T> &p_cow) {
	return std::vector<T>(p_cow.ptr(), p_cow.ptr() + p_cow.size());
}

CowData<int> make_sequence(int p_count) {
	CowData<int> c;
	for (int i = 0; i < p_count; i++) {
		c.push_back(i + 1);
	}
	return c;
}

// ---------------------------------------------------------------------------
// Block layout and capacity rules.

TEST_F(CowDataTest, BlockHeaderLayoutAndByteCount) {
	{
		CowData<int> c;
		EXPECT_EQ(c.ptr(), nullptr);
		EXPECT_EQ(c.size(), 0);
		EXPECT_EQ(c.capacity(), 0);
		EXPECT_TRUE(c.is_empty());

		ASSERT_EQ(c.reserve_exact(10), OK);
		c.push_back(5);
		c.push_back(6);
		CowData<int> shared = c;

		const uint64_t *words = reinterpret_cast<const uint64_t *>(c.ptr()) - 4;
		EXPECT_EQ(words[0], 2u); // reference count
		EXPECT_EQ(words[1], 10u); // capacity
		EXPECT_EQ(words[2], 2u); // size
		EXPECT_EQ(reinterpret_cast<uintptr_t>(c.ptr()) % 16, 0u);
		EXPECT_EQ(Memory::get_block_size(words), 10 * sizeof(int) + 32);
		EXPECT_EQ(Memory::get_usage(), usage_before + 10 * sizeof(int) + 32);
	}
	EXPECT_EQ(Memory::get_usage(), usage_before);
}

TEST_F(CowDataTest, PushBackGrowthSequence) {
	CowData<int> c;
	std::vector<int64_t> capacities;
	for (int i = 0; i < 90; i++) {
		ASSERT_EQ(c.push_back(i), OK);
		if (capacities.empty() || capacities.back() != c.capacity()) {
			capacities.push_back(c.capacity());
		}
	}
	EXPECT_EQ(capacities, (std::vector<int64_t>{ 2, 3, 5, 8, 12, 18, 27, 41, 62, 93 }));
	for (int i = 0; i < 90; i++) {
		ASSERT_EQ(c.get(i), i);
	}
}

// One step of a capacity scenario: an operation, then the size and capacity it leaves.
struct CapacityStep {
	enum Op {
		RESIZE,
		RESERVE,
		RESERVE_EXACT,
		REMOVE_FIRST,
	};
	Op op;
	int64_t arg;
	int64_t size;
	int64_t capacity;
};

struct CapacityCase {
	const char *name;
	std::vector<CapacityStep> steps;
};

TEST_F(CowDataTest, CapacityRules) {
	using S = CapacityStep;
	const CapacityCase cases[] = {
		{ "resize(1) from empty", { { S::RESIZE, 1, 1, 2 } } },
		{ "resize grows by half", { { S::RESIZE, 100, 100, 100 }, { S::RESIZE, 101, 101, 150 } } },
		{ "shrink below a quarter", { { S::RESIZE, 100, 100, 100 }, { S::RESIZE, 24, 24, 36 } } },
		{ "no shrink at a quarter", { { S::RESIZE, 100, 100, 100 }, { S::RESIZE, 25, 25, 100 } } },
		{ "grow within capacity", { { S::RESIZE, 100, 100, 100 }, { S::RESIZE, 25, 25, 100 }, { S::RESIZE, 90, 90, 100 } } },
		{ "resize(0) drops the block", { { S::RESIZE, 5, 5, 5 }, { S::RESIZE, 0, 0, 0 } } },
		{ "resize(0) keeps an empty reserved block", { { S::RESERVE, 7, 0, 7 }, { S::RESIZE, 0, 0, 7 } } },
		{ "reserve(1) from empty", { { S::RESERVE, 1, 0, 2 } } },
		{ "reserve_exact(1) from empty", { { S::RESERVE_EXACT, 1, 0, 1 } } },
		{ "reserve(0) from empty", { { S::RESERVE, 0, 0, 0 } } },
		{ "reserve far past the growth", { { S::RESERVE_EXACT, 4, 0, 4 }, { S::RESERVE, 10, 0, 10 } } },
		{ "reserve just past the capacity", { { S::RESERVE_EXACT, 4, 0, 4 }, { S::RESERVE, 5, 0, 6 } } },
		{ "reserve_exact just past", { { S::RESERVE_EXACT, 4, 0, 4 }, { S::RESERVE_EXACT, 5, 0, 5 } } },
		{ "reserve never shrinks", { { S::RESIZE, 8, 8, 8 }, { S::RESERVE, 2, 8, 8 }, { S::RESERVE_EXACT, 1, 8, 8 } } },
		{ "remove_at shrinks below a quarter", { { S::RESIZE, 100, 100, 100 }, { S::RESIZE, 25, 25, 100 }, { S::REMOVE_FIRST, 0, 24, 36 } } },
		{ "remove_at keeps a small block", { { S::RESIZE, 3, 3, 3 }, { S::REMOVE_FIRST, 0, 2, 3 }, { S::REMOVE_FIRST, 0, 1, 3 } } },
		{ "remove_at of the last element drops the block", { { S::RESIZE, 1, 1, 2 }, { S::REMOVE_FIRST, 0, 0, 0 } } },
	};
	for (const CapacityCase &cc : cases) {
		SCOPED_TRACE(cc.name);
		CowData<int> c;
		for (const CapacityStep &step : cc.steps) {
			switch (step.op) {
				case S::RESIZE:
					ASSERT_EQ(c.resize(step.arg), OK);
					break;
				case S::RESERVE:
					ASSERT_EQ(c.reserve(uint64_t(step.arg)), OK);
					break;
				case S::RESERVE_EXACT:
					ASSERT_EQ(c.reserve_exact(uint64_t(step.arg)), OK);
					break;
				case S::REMOVE_FIRST:
					c.remove_at(0);
					break;
			}
			EXPECT_EQ(c.size(), step.size);
			EXPECT_EQ(c.capacity(), step.capacity);
			EXPECT_EQ(c.ptr() == nullptr, step.capacity == 0);
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(CowDataTest, ShrinkKeepsTheSurvivingElements) {
	CowData<int> c = make_sequence(100);
	ASSERT_EQ(c.resize(24), OK);
	ASSERT_EQ(c.capacity(), 36);
	for (int i = 0; i < 24; i++) {
		ASSERT_EQ(c.get(i), i + 1);
	}
	// Removing from the middle of a private block shifts the tail down.
	c.remove_at(5);
	EXPECT_EQ(c.size(), 23);
	EXPECT_EQ(c.get(4), 5);
	EXPECT_EQ(c.get(5), 7);
	EXPECT_EQ(c.get(22), 24);
}

TEST_F(CowDataTest, ResizeToNegativeSizeReportsAndChangesNothing) {
	CowData<int> c = { 1, 2, 3 };
	const int *before = c.ptr();
	EXPECT_EQ(c.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(c.ptr(), before);
	EXPECT_EQ(contents(c), (std::vector<int>{ 1, 2, 3 }));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(reports[0].function, "resize");
	EXPECT_EQ(reports[0].file, COWDATA_FILE);

	CowData<int> empty;
	EXPECT_EQ(empty.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(empty.ptr(), nullptr);
}

TEST_F(CowDataTest, ReserveBelowTheSizeWarnsOnlyWhenVerbose) {
	CowData<int> c;
	ASSERT_EQ(c.reserve_exact(10), OK);
	ASSERT_EQ(c.resize(8), OK);

	const bool saved_verbose = _print_verbose_enabled;
	_print_verbose_enabled = false;
	EXPECT_EQ(c.reserve(5), OK);
	EXPECT_TRUE(reports.empty());

	_print_verbose_enabled = true;
	EXPECT_EQ(c.reserve(5), OK);
	EXPECT_EQ(c.reserve_exact(5), OK);
	EXPECT_EQ(c.reserve(8), OK); // Not below the size: no warning.
	_print_verbose_enabled = saved_verbose;

	ASSERT_EQ(reports.size(), 2u);
	for (const Report &r : reports) {
		EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
		EXPECT_EQ(r.function, "reserve");
		EXPECT_EQ(r.file, COWDATA_FILE);
		EXPECT_EQ(r.message, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	}
	EXPECT_EQ(c.size(), 8);
	EXPECT_EQ(c.capacity(), 10);
}

// ---------------------------------------------------------------------------
// Sharing and copy on write.

TEST_F(CowDataTest, CopiesShareOneBlock) {
	CowData<int> a = { 1, 2, 3 };
	CowData<int> b = a;
	CowData<int> c;
	c = b;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(a.ptr(), c.ptr());
	EXPECT_EQ(a._get_refcount(), 3u);

	// Self-assignment and assignment from a holder of the same block change nothing.
	c = *&c;
	c = a;
	EXPECT_EQ(a._get_refcount(), 3u);

	// Reads never copy.
	EXPECT_EQ(b.get(1), 2);
	EXPECT_EQ(b.ptr()[2], 3);
	EXPECT_EQ(a._get_refcount(), 3u);

	// Moving hands the reference over without touching the count.
	CowData<int> d = std::move(c);
	EXPECT_EQ(c.ptr(), nullptr);
	EXPECT_EQ(d.ptr(), a.ptr());
	EXPECT_EQ(a._get_refcount(), 3u);
	CowData<int> e;
	e = std::move(d);
	EXPECT_EQ(d.ptr(), nullptr);
	EXPECT_EQ(a._get_refcount(), 3u);

	// Assigning an empty CowData drops the reference.
	e = CowData<int>();
	b = CowData<int>();
	EXPECT_EQ(e.ptr(), nullptr);
	EXPECT_EQ(a._get_refcount(), 1u);
}

struct WriteCase {
	const char *name;
	std::function<void(CowData<int> &)> op;
	std::vector<int> expected;
	int64_t capacity;
};

// Every change through one holder of a shared block gives that holder a
// private block and leaves the other holder's view exactly as it was.
TEST_F(CowDataTest, ChangesThroughOneHolderLeaveTheOtherUntouched) {
	const WriteCase cases[] = {
		{ "set", [](CowData<int> &c) { c.set(0, 99); }, { 99, 2, 3, 4, 5 }, 8 },
		{ "ptrw", [](CowData<int> &c) { c.ptrw()[4] = 50; }, { 1, 2, 3, 4, 50 }, 8 },
		{ "push_back", [](CowData<int> &c) { ASSERT_EQ(c.push_back(6), OK); }, { 1, 2, 3, 4, 5, 6 }, 8 },
		{ "insert", [](CowData<int> &c) { ASSERT_EQ(c.insert(2, 9), OK); }, { 1, 2, 9, 3, 4, 5 }, 8 },
		{ "insert at front", [](CowData<int> &c) { ASSERT_EQ(c.insert(0, 9), OK); }, { 9, 1, 2, 3, 4, 5 }, 8 },
		{ "remove_at", [](CowData<int> &c) { c.remove_at(1); }, { 1, 3, 4, 5 }, 8 },
		{ "remove_at last", [](CowData<int> &c) { c.remove_at(4); }, { 1, 2, 3, 4 }, 8 },
		{ "resize up", [](CowData<int> &c) { ASSERT_EQ(c.resize(7), OK); }, { 1, 2, 3, 4, 5, 0, 0 }, 8 },
		{ "resize past capacity", [](CowData<int> &c) { ASSERT_EQ(c.resize(9), OK); }, { 1, 2, 3, 4, 5, 0, 0, 0, 0 }, 12 },
		{ "resize down", [](CowData<int> &c) { ASSERT_EQ(c.resize(3), OK); }, { 1, 2, 3 }, 8 },
		{ "resize below a quarter", [](CowData<int> &c) { ASSERT_EQ(c.resize(1), OK); }, { 1 }, 2 },
		{ "reserve", [](CowData<int> &c) { ASSERT_EQ(c.reserve(9), OK); }, { 1, 2, 3, 4, 5 }, 12 },
		{ "reserve_exact", [](CowData<int> &c) { ASSERT_EQ(c.reserve_exact(9), OK); }, { 1, 2, 3, 4, 5 }, 9 },
	};
	for (const WriteCase &wc : cases) {
		for (bool change_original : { false, true }) {
			SCOPED_TRACE(std::string(wc.name) + (change_original ? " (through the original)" : " (through the copy)"));
			CowData<int> original;
			ASSERT_EQ(original.reserve_exact(8), OK);
			for (int i = 1; i <= 5; i++) {
				original.push_back(i);
			}
			CowData<int> copy = original;
			ASSERT_EQ(original._get_refcount(), 2u);
			const int *shared_block = original.ptr();

			CowData<int> &changed = change_original ? original : copy;
			CowData<int> &kept = change_original ? copy : original;
			wc.op(changed);

			EXPECT_NE(changed.ptr(), shared_block);
			EXPECT_EQ(kept.ptr(), shared_block);
			EXPECT_EQ(contents(changed), wc.expected);
			EXPECT_EQ(changed.capacity(), wc.capacity);
			EXPECT_EQ(contents(kept), (std::vector<int>{ 1, 2, 3, 4, 5 }));
			EXPECT_EQ(kept.capacity(), 8);
			EXPECT_EQ(changed._get_refcount(), 1u);
			EXPECT_EQ(kept._get_refcount(), 1u);
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(CowDataTest, PrivateCopyKeepsTheWholeCapacity) {
	CowData<int> a;
	ASSERT_EQ(a.reserve_exact(50), OK);
	a.push_back(1);
	CowData<int> b = a;
	b.ptrw();
	EXPECT_EQ(b.capacity(), 50);
	// Appending right after the copy stays in that block.
	const int *block = b.ptr();
	for (int i = 0; i < 40; i++) {
		b.push_back(i);
	}
	EXPECT_EQ(b.ptr(), block);
}

TEST_F(CowDataTest, RemovingTheOnlyElementDropsEvenASharedBlock) {
	CowData<int> a = { 7 };
	CowData<int> b = a;
	b.remove_at(0);
	EXPECT_EQ(b.ptr(), nullptr);
	EXPECT_EQ(contents(a), std::vector<int>{ 7 });
	EXPECT_EQ(a._get_refcount(), 1u);
}

TEST_F(CowDataTest, WritesToAPrivateBlockStayInPlace) {
	CowData<int> c = make_sequence(6); // capacity 8
	const int *block = c.ptr();
	c.set(0, 10);
	c.ptrw()[1] = 20;
	ASSERT_EQ(c.insert(3, 30), OK);
	c.remove_at(4);
	ASSERT_EQ(c.push_back(40), OK);
	EXPECT_EQ(c.ptr(), block);
	EXPECT_EQ(contents(c), (std::vector<int>{ 10, 20, 3, 30, 5, 6, 40 }));
}

// ---------------------------------------------------------------------------
// Index checks.

TEST_F(CowDataTest, InsertPositions) {
	CowData<int> empty;
	ASSERT_EQ(empty.insert(0, 5), OK);
	EXPECT_EQ(empty.capacity(), 2);
	EXPECT_EQ(contents(empty), std::vector<int>{ 5 });

	CowData<int> c = { 1, 2, 3 };
	ASSERT_EQ(c.insert(3, 4), OK); // At the size: appends.
	ASSERT_EQ(c.insert(0, 0), OK);
	EXPECT_EQ(contents(c), (std::vector<int>{ 0, 1, 2, 3, 4 }));
	EXPECT_TRUE(reports.empty());

	const int *block = c.ptr();
	EXPECT_EQ(c.insert(6, 9), ERR_INVALID_PARAMETER);
	EXPECT_EQ(c.insert(-1, 9), ERR_INVALID_PARAMETER);
	EXPECT_EQ(c.ptr(), block);
	EXPECT_EQ(contents(c), (std::vector<int>{ 0, 1, 2, 3, 4 }));
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].error, "Index p_pos = 6 is out of bounds (new_size = 6).");
	EXPECT_EQ(reports[1].error, "Index p_pos = -1 is out of bounds (new_size = 6).");
	for (const Report &r : reports) {
		EXPECT_EQ(r.function, "insert");
		EXPECT_EQ(r.file, COWDATA_FILE);
	}

	// A bad position on an empty CowData allocates nothing.
	EXPECT_EQ(CowData<int>().insert(1, 9), ERR_INVALID_PARAMETER);
}

TEST_F(CowDataTest, RemoveAtAndSetRejectBadIndices) {
	CowData<int> a = { 1, 2, 3 };
	CowData<int> b = a;
	a.remove_at(3);
	a.remove_at(-1);
	a.set(3, 9);
	a.set(-2, 9);
	// Nothing changed and the block was not even copied.
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));

	ASSERT_EQ(reports.size(), 4u);
	EXPECT_EQ(reports[0].error, "Index p_index = 3 is out of bounds (prev_size = 3).");
	EXPECT_EQ(reports[0].function, "remove_at");
	EXPECT_EQ(reports[1].error, "Index p_index = -1 is out of bounds (prev_size = 3).");
	EXPECT_EQ(reports[2].error, "Index p_index = 3 is out of bounds (size() = 3).");
	EXPECT_EQ(reports[2].function, "set");
	EXPECT_EQ(reports[3].error, "Index p_index = -2 is out of bounds (size() = 3).");
	for (const Report &r : reports) {
		EXPECT_EQ(r.file, COWDATA_FILE);
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
	}

	CowData<int> empty;
	empty.remove_at(0);
	EXPECT_EQ(reports.back().error, "Index p_index = 0 is out of bounds (prev_size = 0).");
}

TEST(CowDataDeathTest, GetOutOfBoundsIsFatal) {
	testing::GTEST_FLAG(death_test_style) = "threadsafe";
	const CowData<int> c = { 1, 2, 3 };
	EXPECT_DEATH((void)c.get(3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\.");
	EXPECT_DEATH((void)c.get(-1), "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
	const CowData<int> empty;
	EXPECT_DEATH((void)empty.get(0), "FATAL: Index p_index = 0 is out of bounds \\(size\\(\\) = 0\\)\\.");
}

// ---------------------------------------------------------------------------
// Aliasing: a value taken from the CowData itself.

TEST_F(CowDataTest, AppendingOrInsertingOwnElementWhileGrowing) {
	CowData<int> c = { 10, 20, 30 }; // full: the next insertion reallocates
	ASSERT_EQ(c.push_back(c.get(0)), OK);
	EXPECT_EQ(contents(c), (std::vector<int>{ 10, 20, 30, 10 }));

	CowData<int> d = { 10, 20, 30 };
	ASSERT_EQ(d.insert(0, d.get(2)), OK);
	EXPECT_EQ(contents(d), (std::vector<int>{ 30, 10, 20, 30 }));

	// Through a shared block, whose holder switches blocks before storing.
	CowData<int> e = { 1, 2 };
	CowData<int> f = e;
	e = CowData<int>(); // f is now the only holder again
	CowData<int> g = f;
	ASSERT_EQ(f.push_back(f.get(1)), OK);
	EXPECT_EQ(contents(f), (std::vector<int>{ 1, 2, 2 }));
	EXPECT_EQ(contents(g), (std::vector<int>{ 1, 2 }));
}

// ---------------------------------------------------------------------------
// Element kinds.

// A record whose default is not all zero bytes.
struct Tagged {
	int value = 7;
	int other = -3;
};
static_assert(!is_zero_constructible_v<Tagged>);

// A handle-like type that declares its all-zero form to be its default.
struct ZeroHandle {
	int value = 5;
};
} // namespace

template <>
struct is_zero_constructible<ZeroHandle> : std::true_type {};

namespace {

enum class Colorish : uint8_t { RED = 3 };
struct PlainRecord {
	int a;
	float b;
};
struct Unrelated {
	int x;
};

static_assert(is_zero_constructible_v<int>);
static_assert(is_zero_constructible_v<double>);
static_assert(is_zero_constructible_v<const char *>);
static_assert(is_zero_constructible_v<Colorish>);
static_assert(is_zero_constructible_v<PlainRecord>);
static_assert(is_zero_constructible_v<const PlainRecord>);
static_assert(!is_zero_constructible_v<int Unrelated::*>);
static_assert(is_zero_constructible_v<ZeroHandle>);

TEST_F(CowDataTest, NewElementsOfARecordAreDefaultConstructed) {
	CowData<Tagged> c;
	ASSERT_EQ(c.resize(3), OK);
	c.ptrw()[0].value = 1;
	ASSERT_EQ(c.resize(1), OK);
	ASSERT_EQ(c.resize(4), OK);
	EXPECT_EQ(c.get(0).value, 1);
	for (int i = 1; i < 4; i++) {
		EXPECT_EQ(c.get(i).value, 7);
		EXPECT_EQ(c.get(i).other, -3);
	}
}

TEST_F(CowDataTest, NewElementsOfZeroDefaultKindsAreZeroBytes) {
	// Regrowing inside the same block finds the old values in the slots.
	CowData<int64_t> numbers = { -1, -1, -1, -1, -1 };
	const int64_t *block = numbers.ptr();
	ASSERT_EQ(numbers.resize(2), OK);
	ASSERT_EQ(numbers.resize(5), OK);
	ASSERT_EQ(numbers.ptr(), block);
	EXPECT_EQ(contents(numbers), (std::vector<int64_t>{ -1, -1, 0, 0, 0 }));

	CowData<ZeroHandle> handles;
	ASSERT_EQ(handles.resize(3), OK);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(handles.get(i).value, 0);
	}

	CowData<double> reals;
	ASSERT_EQ(reals.resize(4), OK);
	EXPECT_EQ(contents(reals), (std::vector<double>{ 0.0, 0.0, 0.0, 0.0 }));
}

TEST_F(CowDataTest, UninitialisedResizeLeavesSlotsAsTheyAre) {
	CowData<int> c = { 1, 2, 3, 4, 5 };
	ASSERT_EQ(c.resize(2), OK);
	ASSERT_EQ(c.resize<false>(5), OK);
	EXPECT_EQ(contents(c), (std::vector<int>{ 1, 2, 3, 4, 5 }));
}

// Counts constructions and destructions and catches a destructor run twice.
struct Counted {
	static constexpr uint32_t ALIVE = 0xA11FEu;
	static constexpr uint32_t DEAD = 0xDEADu;
	static inline std::atomic<int> constructed{ 0 };
	static inline std::atomic<int> copied{ 0 };
	static inline std::atomic<int> moved{ 0 };
	static inline std::atomic<int> destroyed{ 0 };
	static inline std::vector<int> destroy_order;
	static inline bool record_order = false;

	int value = 0;
	uint32_t state = ALIVE;

	static void reset() {
		constructed = 0;
		copied = 0;
		moved = 0;
		destroyed = 0;
		destroy_order.clear();
		record_order = false;
	}
	static int live() { return constructed - destroyed; }

	Counted() { constructed++; }
	explicit Counted(int p_value) :
			value(p_value) { constructed++; }
	Counted(const Counted &p_other) :
			value(p_other.value) {
		EXPECT_EQ(p_other.state, ALIVE);
		constructed++;
		copied++;
	}
	Counted(Counted &&p_other) :
			value(p_other.value) {
		EXPECT_EQ(p_other.state, ALIVE);
		constructed++;
		moved++;
	}
	Counted &operator=(const Counted &p_other) {
		EXPECT_EQ(state, ALIVE);
		value = p_other.value;
		return *this;
	}
	~Counted() {
		EXPECT_EQ(state, ALIVE) << "destroyed twice (value " << value << ")";
		state = DEAD;
		destroyed++;
		if (record_order) {
			destroy_order.push_back(value);
		}
	}
};

TEST_F(CowDataTest, EveryElementIsDestroyedExactlyOnce) {
	Counted::reset();
	{
		CowData<Counted> a;
		ASSERT_EQ(a.resize(5), OK);
		EXPECT_EQ(Counted::constructed, 5);
		for (int i = 0; i < 5; i++) {
			a.ptrw()[i].value = i;
		}

		// Shrinking a private block destroys the cut-off elements.
		ASSERT_EQ(a.resize(4), OK);
		EXPECT_EQ(Counted::destroyed, 1);

		// Sharing copies nothing; the private copy copy-constructs each element.
		CowData<Counted> b = a;
		EXPECT_EQ(Counted::copied, 0);
		b.set(0, Counted(40));
		EXPECT_EQ(Counted::copied, 4);
		EXPECT_EQ(Counted::live(), 8);

		// Shrinking a shared block leaves the cut-off elements to the other holder.
		CowData<Counted> c = a;
		ASSERT_EQ(c.resize(2), OK);
		EXPECT_EQ(Counted::live(), 10);

		// Removing from a private block destroys only that element.
		b.remove_at(1);
		EXPECT_EQ(Counted::live(), 9);

		// Dropping one holder of a shared block destroys nothing.
		CowData<Counted> d = a;
		d = CowData<Counted>();
		EXPECT_EQ(Counted::live(), 9);

		Counted::record_order = true;
	}
	EXPECT_EQ(Counted::live(), 0);
	// Each block's elements go in ascending order (c, b, a by destruction order).
	EXPECT_EQ(Counted::destroy_order, (std::vector<int>{ 0, 1, 40, 2, 3, 0, 1, 2, 3 }));
	Counted::reset();
}

TEST_F(CowDataTest, LastHolderOfASharedBlockDestroysItsElements) {
	Counted::reset();
	CowData<Counted> a;
	ASSERT_EQ(a.resize(3), OK);
	CowData<Counted> b = a;
	a = CowData<Counted>();
	EXPECT_EQ(Counted::destroyed, 0);
	EXPECT_EQ(b._get_refcount(), 1u);
	b.remove_at(0); // now private: in place
	EXPECT_EQ(Counted::destroyed, 1);
	b = CowData<Counted>();
	EXPECT_EQ(Counted::destroyed, 3);
	EXPECT_EQ(Counted::live(), 0);
	Counted::reset();
}

TEST_F(CowDataTest, InsertAndPushBackConstructInPlace) {
	Counted::reset();
	{
		CowData<Counted> c;
		Counted one(1);
		ASSERT_EQ(c.push_back(one), OK);
		ASSERT_EQ(c.push_back(Counted(3)), OK);
		ASSERT_EQ(c.insert(1, Counted(2)), OK);
		ASSERT_EQ(c.insert(0, one), OK);
		EXPECT_EQ(c.size(), 4);
		EXPECT_EQ(c.get(0).value, 1);
		EXPECT_EQ(c.get(1).value, 1);
		EXPECT_EQ(c.get(2).value, 2);
		EXPECT_EQ(c.get(3).value, 3);
		// Growth and shifting move bytes: the values are copied or moved once each.
		EXPECT_EQ(Counted::copied, 2);
		EXPECT_EQ(Counted::moved, 2);
	}
	EXPECT_EQ(Counted::live(), 0);
	Counted::reset();
}

// An element whose destructor stores a new block into the CowData that is
// destroying it.
struct Saboteur {
	CowData<Saboteur> *target = nullptr;
	~Saboteur() {
		if (target) {
			target->push_back(Saboteur());
		}
	}
};

TEST_F(CowDataTest, ElementStoringABlockDuringDestructionIsReported) {
	CowData<Saboteur> c;
	ASSERT_EQ(c.resize(2), OK);
	c.ptrw()[0].target = &c;
	const Saboteur *old_block = c.ptr();

	c = CowData<Saboteur>();

	const Report *r = find_report("Condition \"_ptr != nullptr\" is true.");
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(r->message, "Internal bug, please report: CowData was modified during destruction.");
	EXPECT_EQ(r->function, "_unref");
	EXPECT_EQ(r->file, COWDATA_FILE);
	EXPECT_EQ(r->type, ERR_HANDLER_ERROR);
	// The stored block stays; the fixture checks that it is freed in the end.
	ASSERT_NE(c.ptr(), nullptr);
	EXPECT_NE(c.ptr(), old_block);
	EXPECT_EQ(c.size(), 1);
	EXPECT_EQ(c.get(0).target, nullptr);
}

// ---------------------------------------------------------------------------
// Allocation failure.

struct FailureCase {
	const char *name;
	std::function<void(CowData<int> &, CowData<int> &)> setup; // the CowData under test, another holder
	std::function<Error(CowData<int> &)> op;
	const char *function;
};

TEST_F(CowDataTest, FailedAllocationLeavesEverythingAsItWas) {
	const auto none = [](CowData<int> &, CowData<int> &) {};
	const auto private_block = [](CowData<int> &c, CowData<int> &) { c = CowData<int>{ 1, 2, 3 }; };
	const auto shared_block = [](CowData<int> &c, CowData<int> &other) {
		c = CowData<int>{ 1, 2, 3 };
		other = c;
	};
	const FailureCase cases[] = {
		{ "resize on empty", none, [](CowData<int> &c) { return c.resize(HUGE_COUNT); }, "_alloc_exact" },
		{ "resize on private", private_block, [](CowData<int> &c) { return c.resize(HUGE_COUNT); }, "_realloc_exact" },
		{ "resize on shared", shared_block, [](CowData<int> &c) { return c.resize(HUGE_COUNT); }, "_alloc_exact" },
		{ "reserve on empty", none, [](CowData<int> &c) { return c.reserve(uint64_t(HUGE_COUNT)); }, "_alloc_exact" },
		{ "reserve on private", private_block, [](CowData<int> &c) { return c.reserve(uint64_t(HUGE_COUNT)); }, "_realloc_exact" },
		{ "reserve_exact on shared", shared_block, [](CowData<int> &c) { return c.reserve_exact(uint64_t(HUGE_COUNT)); }, "_alloc_exact" },
		// Byte counts that do not fit in size_t are refused the same way.
		{ "overflowing resize on empty", none, [](CowData<int> &c) { return c.resize(INT64_MAX); }, "_alloc_exact" },
		{ "overflowing reserve_exact on private", private_block, [](CowData<int> &c) { return c.reserve_exact(UINT64_MAX); }, "_realloc_exact" },
		{ "overflowing reserve on shared", shared_block, [](CowData<int> &c) { return c.reserve(UINT64_MAX / 2); }, "_alloc_exact" },
	};
	for (const FailureCase &fc : cases) {
		SCOPED_TRACE(fc.name);
		reports.clear();
		CowData<int> c;
		CowData<int> other;
		fc.setup(c, other);
		const int *block = c.ptr();
		const int64_t capacity = c.capacity();
		const uint64_t refcount = c._get_refcount();
		const std::vector<int> before = block ? contents(c) : std::vector<int>();

		EXPECT_EQ(fc.op(c), ERR_OUT_OF_MEMORY);

		EXPECT_EQ(c.ptr(), block);
		EXPECT_EQ(c.capacity(), capacity);
		EXPECT_EQ(c._get_refcount(), refcount);
		EXPECT_EQ(block ? contents(c) : std::vector<int>(), before);
		const Report *r = find_report("Parameter \"mem_new\" is null.");
		ASSERT_NE(r, nullptr);
		EXPECT_EQ(r->function, fc.function);
		EXPECT_EQ(r->file, COWDATA_FILE);
		if (block) {
			// Still usable afterwards.
			EXPECT_EQ(c.push_back(4), OK);
			EXPECT_EQ(c.get(3), 4);
		}
	}
}

// ---------------------------------------------------------------------------
// Threads.

TEST_F(CowDataTest, ConcurrentCopiesOfOneBlock) {
	const CowData<int> source = make_sequence(1000);
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 20000;
	std::atomic<int64_t> bad_reads{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&source, &bad_reads, t]() {
			for (int i = 0; i < ROUNDS; i++) {
				CowData<int> copy = source;
				CowData<int> second;
				second = copy;
				const int index = (i * 7 + t) % 1000;
				if (second.get(index) != index + 1) {
					bad_reads++;
				}
				if (i % 64 == 0) {
					// A write gives this copy a private block; the source stays as it was.
					copy.set(index, -1);
					if (copy.get(index) != -1 || second.get(index) != index + 1) {
						bad_reads++;
					}
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(bad_reads.load(), 0);
	EXPECT_EQ(source._get_refcount(), 1u);
	EXPECT_EQ(contents(source), contents(make_sequence(1000)));
}

TEST_F(CowDataTest, ConcurrentDropsFreeTheBlockOnce) {
	Counted::reset();
	constexpr int THREADS = 8;
	constexpr int ELEMENTS = 16;
	for (int round = 0; round < 200; round++) {
		std::vector<CowData<Counted>> holders(THREADS);
		{
			CowData<Counted> original;
			ASSERT_EQ(original.resize(ELEMENTS), OK);
			for (CowData<Counted> &h : holders) {
				h = original;
			}
			ASSERT_EQ(original._get_refcount(), uint64_t(THREADS + 1));
		}
		std::atomic<bool> go{ false };
		std::vector<std::thread> threads;
		for (int t = 0; t < THREADS; t++) {
			threads.emplace_back([&holders, &go, t]() {
				while (!go.load(std::memory_order_acquire)) {
					std::this_thread::yield();
				}
				CowData<Counted> extra = holders[t];
				holders[t] = CowData<Counted>();
				if (t % 2 == 0) {
					extra.ptrw(); // may copy or, as the last holder, keep the block
				}
			});
		}
		go.store(true, std::memory_order_release);
		for (std::thread &th : threads) {
			th.join();
		}
		ASSERT_EQ(Counted::live(), 0) << "round " << round;
	}
	Counted::reset();
}

} // namespace
