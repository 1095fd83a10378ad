#include "core/templates/paged_allocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

// Counts live instances so construction and destruction in cells can be seen.
struct Tracked {
	static inline int live = 0;
	int value = 7;
	std::string label;

	Tracked() { live++; }
	Tracked(int p_value, std::string p_label) :
			value(p_value), label(std::move(p_label)) { live++; }
	~Tracked() { live--; }
};

class PagedAllocatorTest : public testing::Test {
protected:
	uint64_t usage_before = 0;

	void SetUp() override {
		Tracked::live = 0;
		usage_before = Memory::get_usage();
	}
	void TearDown() override {
		EXPECT_EQ(Tracked::live, 0);
		EXPECT_EQ(Memory::get_usage(), usage_before) << "memory still held after the test";
	}
};

TEST_F(PagedAllocatorTest, AllocConstructsAndFreeDestroys) {
	PagedAllocator<Tracked> pool;
	Tracked *a = pool.alloc();
	EXPECT_EQ(a->value, 7);
	Tracked *b = pool.alloc(42, "forty-two");
	EXPECT_EQ(b->value, 42);
	EXPECT_EQ(b->label, "forty-two");
	EXPECT_EQ(Tracked::live, 2);
	EXPECT_EQ(pool.get_used_count(), 2u);

	pool.free(a);
	EXPECT_EQ(Tracked::live, 1);
	pool.free(b);
	EXPECT_EQ(Tracked::live, 0);
	EXPECT_EQ(pool.get_used_count(), 0u);
}

TEST_F(PagedAllocatorTest, DefaultPageHoldsFourThousandNinetySixCells) {
	PagedAllocator<int> pool;
	EXPECT_EQ(pool.get_page_size(), 4096u);

	std::vector<int *> cells;
	for (int i = 0; i < 4096; i++) {
		cells.push_back(pool.alloc(i));
	}
	EXPECT_EQ(pool.get_pages_allocated(), 1u);
	cells.push_back(pool.alloc(4096));
	EXPECT_EQ(pool.get_pages_allocated(), 2u);

	// Cells never move and never overlap.
	std::set<int *> distinct(cells.begin(), cells.end());
	EXPECT_EQ(distinct.size(), cells.size());
	for (int i = 0; i <= 4096; i++) {
		ASSERT_EQ(*cells[i], i);
	}
	for (int *c : cells) {
		pool.free(c);
	}
}

TEST_F(PagedAllocatorTest, MostRecentlyFreedCellIsReusedFirstAndPagesStay) {
	PagedAllocator<int> pool(4);
	std::vector<int *> cells;
	for (int i = 0; i < 6; i++) {
		cells.push_back(pool.alloc(i));
	}
	EXPECT_EQ(pool.get_pages_allocated(), 2u);
	const uint64_t usage = Memory::get_usage();

	pool.free(cells[1]);
	pool.free(cells[4]);
	EXPECT_EQ(pool.alloc(0), cells[4]);
	EXPECT_EQ(pool.alloc(0), cells[1]);

	for (int *c : cells) {
		pool.free(c);
	}
	// Freed cells stay in the pool until it is destroyed.
	EXPECT_EQ(pool.get_pages_allocated(), 2u);
	EXPECT_EQ(Memory::get_usage(), usage);
}

TEST_F(PagedAllocatorTest, PageSizeIsRoundedToPowerOfTwoAndConfigureRefusedOncePagesExist) {
	PagedAllocator<int> pool(5);
	EXPECT_EQ(pool.get_page_size(), 8u);
	pool.configure(3);
	EXPECT_EQ(pool.get_page_size(), 4u);

	int *cell = pool.alloc(1);
	testing::internal::CaptureStderr();
	pool.configure(64);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("ERROR: Condition \"page_pool != nullptr\" is true.\n   at: configure (core/templates/paged_allocator.h:"), std::string::npos) << err;
	EXPECT_EQ(pool.get_page_size(), 4u);
	pool.free(cell);
}

// A pool destroyed with a cell in use keeps its memory for good, so this runs
// in a child process that ends without the leak checks of a normal exit.
TEST(PagedAllocatorDeathTest, DestroyingWithCellsInUseReportsAndKeepsPages) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				auto *pool = memnew(PagedAllocator<Tracked>);
				pool->alloc();
				const uint64_t record = Memory::get_block_size(pool);
				const uint64_t before = Memory::get_usage();

				testing::internal::CaptureStderr();
				memdelete(pool);
				const std::string err = testing::internal::GetCapturedStderr();

				const std::string expected = std::string("ERROR: Pages in use exist at exit in PagedAllocator: ") + typeid(Tracked).name() + "\n   at: ~PagedAllocator (core/templates/paged_allocator.h:";
				// Only the pool record itself went back: the page and both tables stay.
				const uint64_t released = before - Memory::get_usage();
				const bool ok = err.rfind(expected, 0) == 0 && released == record;
				if (!ok) {
					fprintf(stderr, "report: %s\nreleased %llu bytes, record %llu bytes\n", err.c_str(), (unsigned long long)released, (unsigned long long)record);
				}
				fflush(stderr);
				std::_Exit(ok ? 0 : 1);
			},
			testing::ExitedWithCode(0), "");
}

TEST_F(PagedAllocatorTest, WithLeakReportingOffInUseCellsAreFreedSilently) {
	report_leaks = false;
	{
		PagedAllocator<int> pool;
		pool.alloc(5);
		testing::internal::CaptureStderr();
	}
	const std::string err = testing::internal::GetCapturedStderr();
	report_leaks = true;
	EXPECT_EQ(err, "");
}

TEST_F(PagedAllocatorTest, ThreadSafeFormHandsEachCellToOneThread) {
	PagedAllocator<uint64_t, true> pool(64);
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 2000;
	std::atomic<int> clashes{ 0 };

	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&pool, &clashes, t]() {
			std::vector<uint64_t *> mine;
			for (int r = 0; r < ROUNDS; r++) {
				const uint64_t tag = (uint64_t(t) << 32) | uint64_t(r);
				mine.push_back(pool.alloc(tag));
				if (r % 3 == 2) {
					// Give some back while others allocate.
					uint64_t *c = mine.back();
					mine.pop_back();
					if (*c != tag) {
						clashes++;
					}
					pool.free(c);
				}
			}
			for (uint64_t *c : mine) {
				if ((*c >> 32) != uint64_t(t)) {
					clashes++;
				}
				pool.free(c);
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(clashes.load(), 0);
	EXPECT_EQ(pool.get_used_count(), 0u);
}

} // namespace
