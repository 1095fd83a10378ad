#include "core/templates/safe_refcount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

TEST(SafeRefCount, RefRefusesAtZeroAndAtWrap) {
	SafeRefCount count;
	EXPECT_EQ(count.get(), 0u);
	EXPECT_FALSE(count.ref()); // A record at 0 is being destroyed.
	EXPECT_EQ(count.get(), 0u);

	count.init();
	EXPECT_TRUE(count.ref());
	EXPECT_EQ(count.get(), 2u);

	count.init(UINT32_MAX);
	EXPECT_FALSE(count.ref()); // Would wrap to 0.
	EXPECT_EQ(count.refval(), 0u);
	EXPECT_EQ(count.get(), UINT32_MAX);
}

TEST(SafeRefCount, UnrefReportsOnlyTheLastRelease) {
	SafeRefCount count;
	count.init(2);
	EXPECT_FALSE(count.unref());
	EXPECT_TRUE(count.unref());
	EXPECT_EQ(count.get(), 0u);
	EXPECT_FALSE(count.ref());

	count.init(3);
	EXPECT_EQ(count.refval(), 4u);
	EXPECT_EQ(count.unrefval(), 3u);
}

// Threads share one count: every successful ref is matched by one unref, and
// exactly one release (the final one) reports reaching 0.
TEST(SafeRefCount, ConcurrentRefAndUnrefBalance) {
	SafeRefCount count;
	count.init(1);
	constexpr int thread_count = 8;
	constexpr int rounds = 10000;
	std::vector<std::thread> threads;
	std::atomic<int> zero_reports{ 0 };
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < rounds; i++) {
				if (count.ref() && count.unref()) {
					zero_reports++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(zero_reports.load(), 0);
	EXPECT_EQ(count.get(), 1u);
	EXPECT_TRUE(count.unref());
}

TEST(SafeNumeric, ArithmeticReturnsTheNewValue) {
	SafeNumeric<int64_t> number(5);
	EXPECT_EQ(number.increment(), 6);
	EXPECT_EQ(number.decrement(), 5);
	EXPECT_EQ(number.add(10), 15);
	EXPECT_EQ(number.sub(20), -5);
	number.set(7);
	EXPECT_EQ(number.get(), 7);
	EXPECT_EQ(number.exchange_if_greater(3), 7);
	EXPECT_EQ(number.exchange_if_greater(9), 9);
	EXPECT_EQ(number.get(), 9);
}

TEST(SafeNumeric, ConditionalIncrementRefusesZero) {
	SafeNumeric<uint32_t> number(0);
	EXPECT_EQ(number.conditional_increment(), 0u);
	EXPECT_EQ(number.get(), 0u);
	number.set(2);
	EXPECT_EQ(number.conditional_increment(), 3u);
}

TEST(SafeFlag, SetAndClear) {
	SafeFlag flag;
	EXPECT_FALSE(flag.is_set());
	flag.set();
	EXPECT_TRUE(flag.is_set());
	flag.set_to(false);
	EXPECT_FALSE(flag.is_set());
	SafeFlag raised(true);
	EXPECT_TRUE(raised.is_set());
	raised.clear();
	EXPECT_FALSE(raised.is_set());
}
