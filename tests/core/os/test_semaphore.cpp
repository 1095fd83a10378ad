#include "core/os/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(SemaphoreTest, TryWaitTakesOnlyWhatWasPosted) {
	Semaphore semaphore;
	EXPECT_FALSE(semaphore.try_wait());
	semaphore.post(2);
	EXPECT_TRUE(semaphore.try_wait());
	EXPECT_TRUE(semaphore.try_wait());
	EXPECT_FALSE(semaphore.try_wait());
}

TEST(SemaphoreTest, PingPongBetweenThreads) {
	constexpr int ROUNDS = 1000;
	Semaphore ping;
	Semaphore pong;
	int shared = 0; // Handed back and forth; the semaphores order every access.

	std::thread other([&]() {
		for (int i = 0; i < ROUNDS; i++) {
			ping.wait();
			shared++;
			pong.post();
		}
	});
	for (int i = 0; i < ROUNDS; i++) {
		ping.post();
		pong.wait();
		EXPECT_EQ(shared, i + 1);
	}
	other.join();
}

TEST(SemaphoreTest, PostWithACountWakesThatManyWaiters) {
	constexpr int WAITERS = 4;
	Semaphore semaphore;
	std::atomic<int> woken = 0;
	std::vector<std::thread> waiters;
	for (int i = 0; i < WAITERS; i++) {
		waiters.emplace_back([&]() {
			semaphore.wait();
			woken++;
		});
	}
	semaphore.post(WAITERS - 1);
	semaphore.post();
	for (std::thread &waiter : waiters) {
		waiter.join();
	}
	EXPECT_EQ(woken, WAITERS);
	EXPECT_FALSE(semaphore.try_wait());
}

} // namespace
