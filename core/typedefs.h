#pragma once

// Basic definitions shared by every engine file: fixed-width integers,
// inlining and branch hints, and a few tiny helpers.

#include <cstddef>
#include <cstdint>
#include <utility>

#ifndef _ALWAYS_INLINE_
#if defined(__GNUC__)
#define _ALWAYS_INLINE_ __attribute__((always_inline)) inline
#else
#define _ALWAYS_INLINE_ inline
#endif
#endif

#ifndef _FORCE_INLINE_
#ifdef ZORVO_DISABLE_FORCED_INLINE
#define _FORCE_INLINE_ inline
#else
#define _FORCE_INLINE_ _ALWAYS_INLINE_
#endif
#endif

#ifndef _NO_INLINE_
#if defined(__GNUC__)
#define _NO_INLINE_ __attribute__((noinline))
#else
#define _NO_INLINE_
#endif
#endif

#if defined(__GNUC__)
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#else
#define likely(x) (x)
#define unlikely(x) (x)
#endif

// Stringify the expression of a check so error reports can quote it verbatim.
#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

// The current function's unqualified name, as error reports print it.
#define FUNCTION_STR __FUNCTION__

#ifndef SWAP
#define SWAP(m_x, m_y) std::swap((m_x), (m_y))
#endif

// Smallest power of two that is >= x (x > 0); 0 for x == 0.
constexpr uint64_t next_power_of_2(uint64_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	x |= x >> 32;
	return ++x;
}

template <typename T>
constexpr const T &MIN(const T &a, const T &b) { return a < b ? a : b; }
template <typename T>
constexpr const T &MAX(const T &a, const T &b) { return a > b ? a : b; }
template <typename T>
constexpr T ABS(T v) { return v < 0 ? -v : v; }
template <typename T>
constexpr const T &CLAMP(const T &v, const T &lo, const T &hi) { return v < lo ? lo : (v > hi ? hi : v); }
