#pragma once

// ConditionVariable: lets a thread sleep until another one wakes it, paired
// with a BinaryMutex. Waking is never a promise that the awaited condition
// holds: spurious wake-ups happen, so waiters re-check their condition in a
// loop after every wait.

#include "core/os/mutex.h"
#include "core/typedefs.h"

#include <condition_variable>
#include <mutex>

class ConditionVariable {
	mutable std::condition_variable condition;

public:
	// The caller holds p_mutex. Releases it while asleep and holds it again
	// on return. No time-out.
	void wait(const BinaryMutex &p_mutex) const {
		// Adopt the lock the caller already holds, and hand it back un-released.
		std::unique_lock<std::mutex> native_lock(p_mutex._get_native(), std::adopt_lock);
		condition.wait(native_lock);
		native_lock.release();
	}

	// Wakes one sleeping waiter, if any.
	_ALWAYS_INLINE_ void notify_one() const { condition.notify_one(); }
	// Wakes every sleeping waiter.
	_ALWAYS_INLINE_ void notify_all() const { condition.notify_all(); }

	ConditionVariable() = default;
	ConditionVariable(const ConditionVariable &) = delete;
	ConditionVariable &operator=(const ConditionVariable &) = delete;
};
