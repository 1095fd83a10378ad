#pragma once

// A lock for very short critical sections (a few loads and stores): waiting
// threads spin instead of sleeping. Not re-entrant.

#include "core/typedefs.h"

#include <atomic>

class SpinLock {
	mutable std::atomic_flag locked = ATOMIC_FLAG_INIT;

public:
	_ALWAYS_INLINE_ void lock() const {
		while (locked.test_and_set(std::memory_order_acquire)) {
			// Wait on a plain read so spinning threads don't fight over the cache line.
			while (locked.test(std::memory_order_relaxed)) {
			}
		}
	}
	_ALWAYS_INLINE_ void unlock() const {
		locked.clear(std::memory_order_release);
	}
};
