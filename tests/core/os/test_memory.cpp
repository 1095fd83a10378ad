#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Other threads of the test binary may allocate concurrently only inside the
// threaded test, so usage deltas measured here are exact.

TEST(Memory, AllocRecordsSizeAndCountsUsage) {
	const uint64_t before = Memory::get_usage();
	void *p = Memory::alloc_static(100);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(Memory::get_block_size(p), 100u);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
	EXPECT_EQ(Memory::get_usage(), before + 100);
	EXPECT_GE(Memory::get_peak_usage(), before + 100);
	Memory::free_static(p);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(Memory, ZeroByteBlocksAreValidAndDistinct) {
	const uint64_t before = Memory::get_usage();
	void *a = Memory::alloc_static(0);
	void *b = Memory::alloc_static(0);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_NE(a, b);
	EXPECT_EQ(Memory::get_block_size(a), 0u);
	EXPECT_EQ(Memory::get_usage(), before);
	Memory::free_static(a);
	Memory::free_static(b);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(Memory, PadAlignFlagDoesNotChangeTheBlock) {
	const uint64_t before = Memory::get_usage();
	void *a = Memory::alloc_static(24, true);
	void *b = Memory::alloc_static(24, false);
	EXPECT_EQ(Memory::get_block_size(a), 24u);
	EXPECT_EQ(Memory::get_block_size(b), 24u);
	Memory::free_static(a, false); // Either flag releases either block.
	Memory::free_static(b, true);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(Memory, ZeroedAllocationIsZero) {
	const size_t n = 4096;
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static_zeroed(n));
	ASSERT_NE(p, nullptr);
	for (size_t i = 0; i < n; i++) {
		ASSERT_EQ(p[i], 0) << i;
	}
	EXPECT_EQ(Memory::get_block_size(p), n);
	Memory::free_static(p);
}

TEST(Memory, ReallocGrowShrinkAndFree) {
	const uint64_t before = Memory::get_usage();
	// Null reallocates as a fresh allocation.
	uint8_t *p = static_cast<uint8_t *>(Memory::realloc_static(nullptr, 10));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(Memory::get_usage(), before + 10);
	memcpy(p, "abcdefghij", 10);

	p = static_cast<uint8_t *>(Memory::realloc_static(p, 1000));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(Memory::get_block_size(p), 1000u);
	EXPECT_EQ(memcmp(p, "abcdefghij", 10), 0);
	EXPECT_EQ(Memory::get_usage(), before + 1000);
	const uint64_t peak = Memory::get_peak_usage();
	EXPECT_GE(peak, before + 1000);

	p = static_cast<uint8_t *>(Memory::realloc_static(p, 5));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(memcmp(p, "abcde", 5), 0);
	EXPECT_EQ(Memory::get_usage(), before + 5);
	EXPECT_EQ(Memory::get_peak_usage(), peak); // Shrinking never lowers the peak.

	// Resizing to 0 frees the block.
	EXPECT_EQ(Memory::realloc_static(p, 0), nullptr);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(Memory, PeakFollowsTheHighestUsage) {
	const uint64_t base_peak = Memory::get_peak_usage();
	const uint64_t before = Memory::get_usage();
	// Far above anything the process has used so far.
	const size_t big = size_t(base_peak - before) + (64u << 20);
	void *p = Memory::alloc_static(big);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(Memory::get_peak_usage(), before + big);
	Memory::free_static(p);
	EXPECT_EQ(Memory::get_peak_usage(), before + big);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(Memory, FreeNullReportsAndChangesNothing) {
	const uint64_t before = Memory::get_usage();
	testing::internal::CaptureStderr();
	Memory::free_static(nullptr);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("ERROR: Parameter \"p_ptr\" is null.\n   at: free_static (core/os/memory.cpp:"), std::string::npos) << err;
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(Memory, FailedAllocationReportsAndLeavesCountersAlone) {
	const uint64_t before = Memory::get_usage();
	const uint64_t peak = Memory::get_peak_usage();
	const size_t impossible[] = { SIZE_MAX, SIZE_MAX - 8, SIZE_MAX / 2 };
	for (size_t n : impossible) {
		testing::internal::CaptureStderr();
		EXPECT_EQ(Memory::alloc_static(n), nullptr);
		EXPECT_EQ(Memory::alloc_static_zeroed(n), nullptr);
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(err.find("ERROR: Parameter \"mem\" is null.\n   at: alloc_static ("), std::string::npos) << err;
		EXPECT_EQ(err.find("alloc_static_zeroed"), std::string::npos) << err;
	}
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_EQ(Memory::get_peak_usage(), peak);
}

TEST(Memory, FailedReallocKeepsTheOldBlockAndBalancesOnFree) {
	const uint64_t before = Memory::get_usage();
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static(32));
	memset(p, 7, 32);
	testing::internal::CaptureStderr();
	EXPECT_EQ(Memory::realloc_static(p, SIZE_MAX / 2), nullptr);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Parameter \"mem\" is null.\n   at: realloc_static ("), std::string::npos) << err;
	// The old block is still the caller's and still readable.
	EXPECT_EQ(p[31], 7);
	Memory::free_static(p);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(Memory, ConcurrentAllocationsLoseNoUpdate) {
	const uint64_t before = Memory::get_usage();
	constexpr int threads = 8;
	constexpr int per_thread = 2000;
	std::atomic<bool> go{ false };
	std::vector<std::thread> pool;
	std::vector<std::vector<void *>> blocks(threads);
	for (int t = 0; t < threads; t++) {
		pool.emplace_back([&, t]() {
			while (!go.load()) {
			}
			for (int i = 0; i < per_thread; i++) {
				blocks[t].push_back(Memory::alloc_static(size_t(i % 97) + 1));
			}
		});
	}
	go = true;
	for (std::thread &th : pool) {
		th.join();
	}
	uint64_t expected = 0;
	for (int i = 0; i < per_thread; i++) {
		expected += uint64_t(i % 97) + 1;
	}
	EXPECT_EQ(Memory::get_usage(), before + expected * threads);
	EXPECT_GE(Memory::get_peak_usage(), Memory::get_usage());

	pool.clear();
	for (int t = 0; t < threads; t++) {
		pool.emplace_back([&, t]() {
			for (void *b : blocks[t]) {
				Memory::free_static(b);
			}
		});
	}
	for (std::thread &th : pool) {
		th.join();
	}
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(Memory, AlignedBlocksAreAlignedAndUncounted) {
	const uint64_t before = Memory::get_usage();
	for (size_t align : { size_t(1), size_t(4), size_t(16), size_t(64), size_t(4096) }) {
		uint8_t *p = static_cast<uint8_t *>(Memory::alloc_aligned(100, align));
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << align;
		memset(p, 0xab, 100);
		EXPECT_EQ(Memory::get_usage(), before);

		p = static_cast<uint8_t *>(Memory::realloc_aligned(p, 300, 100, align));
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << align;
		EXPECT_EQ(p[0], 0xab);
		EXPECT_EQ(p[99], 0xab);
		Memory::free_aligned(p);
	}
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_EQ(Memory::get_available(), -1);
}

struct Tracked {
	static inline std::vector<int> log;
	int id;
	static inline int next_id = 0;
	Tracked() :
			id(next_id++) { log.push_back(id); }
	~Tracked() { log.push_back(-1 - id); }
};

TEST(Memory, ArraysConstructAndDestroyInOrder) {
	const uint64_t before = Memory::get_usage();
	Tracked::log.clear();
	Tracked::next_id = 0;
	Tracked *arr = memnew_arr(Tracked, 3);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(memarr_len(arr), 3u);
	EXPECT_EQ(Tracked::log, (std::vector<int>{ 0, 1, 2 }));
	EXPECT_EQ(Memory::get_usage(), before + 3 * sizeof(Tracked));
	memdelete_arr(arr);
	EXPECT_EQ(Tracked::log, (std::vector<int>{ 0, 1, 2, -1, -2, -3 }));
	EXPECT_EQ(Memory::get_usage(), before);

	// A count of 0 gives null silently.
	testing::internal::CaptureStderr();
	EXPECT_EQ(memnew_arr(Tracked, 0), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Memory, ArrayCountSurvivesRealloc) {
	int *arr = memnew_arr(int, 4);
	arr = static_cast<int *>(Memory::realloc_static(arr, 64 * sizeof(int), true));
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(memarr_len(arr), 4u);
	memdelete_arr(arr);
}

TEST(Memory, ArrayAllocationFailureReports) {
	testing::internal::CaptureStderr();
	EXPECT_EQ(memnew_arr(int, SIZE_MAX / 8), nullptr);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Parameter \"mem\" is null.\n   at: memnew_arr_template ("), std::string::npos) << err;
}

struct Refuser {
	bool allow = false;
	static inline int destroyed = 0;
	bool _predelete() { return allow; }
	~Refuser() { destroyed++; }
};

struct Base {
	static inline int base_dtor = 0;
	virtual ~Base() { base_dtor++; }
};
struct Derived : Base {
	static inline int derived_dtor = 0;
	~Derived() override { derived_dtor++; }
};

TEST(Memory, MemdeleteHonoursPredeleteAndVirtualDestructors) {
	const uint64_t before = Memory::get_usage();
	Refuser *r = memnew(Refuser);
	EXPECT_EQ(Memory::get_usage(), before + sizeof(Refuser));
	memdelete(r); // Refused: still alive and allocated.
	EXPECT_EQ(Refuser::destroyed, 0);
	EXPECT_EQ(Memory::get_usage(), before + sizeof(Refuser));
	r->allow = true;
	memdelete(r);
	EXPECT_EQ(Refuser::destroyed, 1);
	EXPECT_EQ(Memory::get_usage(), before);

	Base *b = memnew(Derived);
	memdelete(b);
	EXPECT_EQ(Derived::derived_dtor, 1);
	EXPECT_EQ(Base::base_dtor, 1);
	EXPECT_EQ(Memory::get_usage(), before);
}

struct PostInit {
	bool initialized = false;
	void _postinitialize() { initialized = true; }
};

TEST(Memory, MemnewRunsPostInitialize) {
	PostInit *p = memnew(PostInit);
	EXPECT_TRUE(p->initialized);
	memdelete(p);
}

} // namespace
