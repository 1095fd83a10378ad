#pragma once

// Atomic counters shared by handles that may be copied and dropped on any
// thread: SafeNumeric<T> (a plain atomic number), SafeFlag (an atomic bool)
// and SafeRefCount (the 32-bit holder count of shared records).
//
// SafeRefCount::ref refuses to raise a count of 0: a record whose count has
// reached 0 is being destroyed by another thread, and a late copy must not
// resurrect it.

#include "core/typedefs.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

template <typename T>
class SafeNumeric {
	static_assert(std::is_integral_v<T> || std::is_floating_point_v<T>);
	std::atomic<T> value;

public:
	_ALWAYS_INLINE_ void set(T p_value) { value.store(p_value, std::memory_order_release); }
	_ALWAYS_INLINE_ T get() const { return value.load(std::memory_order_acquire); }

	// Both return the new value.
	_ALWAYS_INLINE_ T increment() { return value.fetch_add(T(1), std::memory_order_acq_rel) + T(1); }
	_ALWAYS_INLINE_ T decrement() { return value.fetch_sub(T(1), std::memory_order_acq_rel) - T(1); }
	_ALWAYS_INLINE_ T add(T p_amount) { return value.fetch_add(p_amount, std::memory_order_acq_rel) + p_amount; }
	_ALWAYS_INLINE_ T sub(T p_amount) { return value.fetch_sub(p_amount, std::memory_order_acq_rel) - p_amount; }

	// Raises the value by one unless it is 0; returns the new value, or 0
	// when it refused.
	T conditional_increment() {
		T current = value.load(std::memory_order_acquire);
		while (true) {
			if (current == T(0)) {
				return T(0);
			}
			if (value.compare_exchange_weak(current, current + T(1), std::memory_order_acq_rel, std::memory_order_acquire)) {
				return current + T(1);
			}
		}
	}

	// Raises the value to p_value if it is smaller; returns the value kept.
	T exchange_if_greater(T p_value) {
		T current = value.load(std::memory_order_acquire);
		while (current < p_value) {
			if (value.compare_exchange_weak(current, p_value, std::memory_order_acq_rel, std::memory_order_acquire)) {
				return p_value;
			}
		}
		return current;
	}

	explicit SafeNumeric(T p_value = T(0)) :
			value(p_value) {}
	SafeNumeric(const SafeNumeric &) = delete;
	SafeNumeric &operator=(const SafeNumeric &) = delete;
};

class SafeFlag {
	std::atomic<bool> flag;

public:
	_ALWAYS_INLINE_ bool is_set() const { return flag.load(std::memory_order_acquire); }
	_ALWAYS_INLINE_ void set() { flag.store(true, std::memory_order_release); }
	_ALWAYS_INLINE_ void clear() { flag.store(false, std::memory_order_release); }
	_ALWAYS_INLINE_ void set_to(bool p_value) { flag.store(p_value, std::memory_order_release); }

	explicit SafeFlag(bool p_value = false) :
			flag(p_value) {}
	SafeFlag(const SafeFlag &) = delete;
	SafeFlag &operator=(const SafeFlag &) = delete;
};

class SafeRefCount { // 4 bytes
	std::atomic<uint32_t> count{ 0 };

public:
	// Takes one more reference. Refuses (false) at 0, since the holder that
	// brought the count there is destroying the record, and refuses a wrap
	// back to 0.
	_ALWAYS_INLINE_ bool ref() {
		uint32_t current = count.load(std::memory_order_acquire);
		while (true) {
			if (current == 0 || current == UINT32_MAX) {
				return false;
			}
			if (count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
				return true;
			}
		}
	}

	// Like ref(), returning the new count, or 0 when refused.
	_ALWAYS_INLINE_ uint32_t refval() {
		uint32_t current = count.load(std::memory_order_acquire);
		while (true) {
			if (current == 0 || current == UINT32_MAX) {
				return 0;
			}
			if (count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
				return current + 1;
			}
		}
	}

	// Drops one reference; true for the caller that brought it to 0, who
	// must then destroy the record.
	_ALWAYS_INLINE_ bool unref() {
		return count.fetch_sub(1, std::memory_order_acq_rel) == 1;
	}

	// Drops one reference and returns the new count.
	_ALWAYS_INLINE_ uint32_t unrefval() {
		return count.fetch_sub(1, std::memory_order_acq_rel) - 1;
	}

	_ALWAYS_INLINE_ uint32_t get() const { return count.load(std::memory_order_acquire); }

	_ALWAYS_INLINE_ void init(uint32_t p_value = 1) { count.store(p_value, std::memory_order_release); }

	SafeRefCount() = default;
	SafeRefCount(const SafeRefCount &) = delete;
	SafeRefCount &operator=(const SafeRefCount &) = delete;
};
