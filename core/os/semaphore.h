#pragma once

// Semaphore: the engine's counting semaphore. `post` adds to the count and
// wakes sleepers, `wait` sleeps until the count is above zero and takes one.
// Every operation runs under the semaphore's own lock.

#include "core/error/error_macros.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/typedefs.h"

#include <new>

class Semaphore {
	mutable BinaryMutex mutex;
	mutable ConditionVariable condition;
	mutable uint32_t count = 0;
	// Threads currently inside wait().
	mutable uint32_t awaiters = 0;

public:
	// Adds p_count and wakes up to that many sleepers; each re-tests the count.
	void post(uint32_t p_count = 1) const {
		MutexLock<BinaryMutex> lock(mutex);
		count += p_count;
		for (uint32_t i = 0; i < p_count; i++) {
			condition.notify_one();
		}
	}

	// Sleeps, with no time-out, until the count is above zero, then takes one.
	void wait() const {
		MutexLock<BinaryMutex> lock(mutex);
		awaiters++;
		while (count == 0) {
			condition.wait(mutex);
		}
		count--;
		awaiters--;
	}

	// Takes one without sleeping; false when the count is zero.
	bool try_wait() const {
		MutexLock<BinaryMutex> lock(mutex);
		if (count == 0) {
			return false;
		}
		count--;
		return true;
	}

	Semaphore() = default;
	Semaphore(const Semaphore &) = delete;
	Semaphore &operator=(const Semaphore &) = delete;

	~Semaphore() {
		MutexLock<BinaryMutex> lock(mutex);
		if (awaiters > 0) {
			WARN_PRINT("A Semaphore object is being destroyed while one or more threads are still waiting on it.\nPlease call post() on it as necessary to prevent such a situation and so ensure correct cleanup.");
			// Destroying a condition that threads still sleep on is undefined:
			// abandon it and let the member destructor see a fresh one instead.
			new (&condition) ConditionVariable();
		}
	}
};
