#pragma once

// Scalar math: constants, thin wrappers over the C library (so every caller
// gets the same single- or double-precision overload), the engine's
// approximate-comparison tolerances, rounding and snapping, the easing curve,
// interpolation helpers, and the front functions of the process-wide random
// generator.

#include "core/typedefs.h"

#include <cfloat>
#include <cmath>
#include <limits>

class RandomPCG;

// Tolerance of the approximate comparisons of floats and of the math types.
// Float code compares against the float value of this constant
// (9.9999997e-06), double code against the double.
#define CMP_EPSILON 0.00001
#define CMP_EPSILON2 (CMP_EPSILON * CMP_EPSILON)
// Tolerance on a squared length for "is of unit length".
#define UNIT_EPSILON 0.001

#define Math_SQRT12 0.7071067811865475244008443621048490
#define Math_SQRT2 1.4142135623730950488016887242
#define Math_LN2 0.6931471805599453094172321215
#define Math_TAU 6.2831853071795864769252867666
#define Math_PI 3.1415926535897932384626433833
#define Math_E 2.7182818284590452353602874714
#define Math_INF INFINITY
#define Math_NAN NAN

namespace Math {

// Seed and stream of the process-wide random generator.
inline constexpr uint64_t DEFAULT_SEED = 0xa7323897838d73dbULL;
inline constexpr uint64_t DEFAULT_INC = 0x14057b7ef767814fULL;

// The process-wide generator: fixed seed and stream, never re-seeded at
// start-up. Not locked; one thread at a time.
extern RandomPCG global_rng;

// ---- plain wrappers, one per precision ----

_ALWAYS_INLINE_ double sin(double p_x) { return std::sin(p_x); }
_ALWAYS_INLINE_ float sin(float p_x) { return std::sin(p_x); }
_ALWAYS_INLINE_ double cos(double p_x) { return std::cos(p_x); }
_ALWAYS_INLINE_ float cos(float p_x) { return std::cos(p_x); }
_ALWAYS_INLINE_ double tan(double p_x) { return std::tan(p_x); }
_ALWAYS_INLINE_ float tan(float p_x) { return std::tan(p_x); }
// Arguments outside [-1, 1] clamp instead of giving NaN.
_ALWAYS_INLINE_ double asin(double p_x) { return p_x < -1 ? (-Math_PI / 2) : (p_x > 1 ? (Math_PI / 2) : std::asin(p_x)); }
_ALWAYS_INLINE_ float asin(float p_x) { return p_x < -1 ? (float)(-Math_PI / 2) : (p_x > 1 ? (float)(Math_PI / 2) : std::asin(p_x)); }
_ALWAYS_INLINE_ double acos(double p_x) { return p_x < -1 ? Math_PI : (p_x > 1 ? 0 : std::acos(p_x)); }
_ALWAYS_INLINE_ float acos(float p_x) { return p_x < -1 ? (float)Math_PI : (p_x > 1 ? 0 : std::acos(p_x)); }
_ALWAYS_INLINE_ double atan(double p_x) { return std::atan(p_x); }
_ALWAYS_INLINE_ float atan(float p_x) { return std::atan(p_x); }
_ALWAYS_INLINE_ double atan2(double p_y, double p_x) { return std::atan2(p_y, p_x); }
_ALWAYS_INLINE_ float atan2(float p_y, float p_x) { return std::atan2(p_y, p_x); }
_ALWAYS_INLINE_ double sqrt(double p_x) { return std::sqrt(p_x); }
_ALWAYS_INLINE_ float sqrt(float p_x) { return std::sqrt(p_x); }
_ALWAYS_INLINE_ double cbrt(double p_x) { return std::cbrt(p_x); }
_ALWAYS_INLINE_ float cbrt(float p_x) { return std::cbrt(p_x); }
_ALWAYS_INLINE_ double pow(double p_x, double p_y) { return std::pow(p_x, p_y); }
_ALWAYS_INLINE_ float pow(float p_x, float p_y) { return std::pow(p_x, p_y); }
_ALWAYS_INLINE_ double exp(double p_x) { return std::exp(p_x); }
_ALWAYS_INLINE_ float exp(float p_x) { return std::exp(p_x); }
_ALWAYS_INLINE_ double log(double p_x) { return std::log(p_x); }
_ALWAYS_INLINE_ float log(float p_x) { return std::log(p_x); }
_ALWAYS_INLINE_ double fmod(double p_x, double p_y) { return std::fmod(p_x, p_y); }
_ALWAYS_INLINE_ float fmod(float p_x, float p_y) { return std::fmod(p_x, p_y); }
_ALWAYS_INLINE_ double floor(double p_x) { return std::floor(p_x); }
_ALWAYS_INLINE_ float floor(float p_x) { return std::floor(p_x); }
_ALWAYS_INLINE_ double ceil(double p_x) { return std::ceil(p_x); }
_ALWAYS_INLINE_ float ceil(float p_x) { return std::ceil(p_x); }
// Halves round away from zero.
_ALWAYS_INLINE_ double round(double p_x) { return std::round(p_x); }
_ALWAYS_INLINE_ float round(float p_x) { return std::round(p_x); }
_ALWAYS_INLINE_ double abs(double p_x) { return std::fabs(p_x); }
_ALWAYS_INLINE_ float abs(float p_x) { return std::fabs(p_x); }
_ALWAYS_INLINE_ int32_t abs(int32_t p_x) { return p_x < 0 ? -p_x : p_x; }
_ALWAYS_INLINE_ int64_t abs(int64_t p_x) { return p_x < 0 ? -p_x : p_x; }

_ALWAYS_INLINE_ bool is_nan(double p_x) { return std::isnan(p_x); }
_ALWAYS_INLINE_ bool is_nan(float p_x) { return std::isnan(p_x); }
_ALWAYS_INLINE_ bool is_inf(double p_x) { return std::isinf(p_x); }
_ALWAYS_INLINE_ bool is_inf(float p_x) { return std::isinf(p_x); }
// Magnitude at most the largest finite value; NaN is not finite.
_ALWAYS_INLINE_ bool is_finite(double p_x) { return std::isfinite(p_x); }
_ALWAYS_INLINE_ bool is_finite(float p_x) { return std::isfinite(p_x); }

// 1 for positive, -1 for negative, 0 for zero and NaN.
_ALWAYS_INLINE_ double sign(double p_x) { return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0); }
_ALWAYS_INLINE_ float sign(float p_x) { return p_x > 0 ? 1.0f : (p_x < 0 ? -1.0f : 0.0f); }
_ALWAYS_INLINE_ int64_t sign(int64_t p_x) { return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0); }

// The remainder of x / y with the sign of y (unlike fmod, which keeps the
// sign of x); a negative zero becomes +0, a NaN remainder stays NaN.
_ALWAYS_INLINE_ double fposmod(double p_x, double p_y) {
	double value = Math::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0;
	return value;
}
_ALWAYS_INLINE_ float fposmod(float p_x, float p_y) {
	float value = Math::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0f;
	return value;
}
_ALWAYS_INLINE_ int64_t posmod(int64_t p_x, int64_t p_y) {
	int64_t value = p_x % p_y;
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

_ALWAYS_INLINE_ double deg_to_rad(double p_y) { return p_y * (Math_PI / 180.0); }
_ALWAYS_INLINE_ float deg_to_rad(float p_y) { return p_y * (float)(Math_PI / 180.0); }
_ALWAYS_INLINE_ double rad_to_deg(double p_y) { return p_y * (180.0 / Math_PI); }
_ALWAYS_INLINE_ float rad_to_deg(float p_y) { return p_y * (float)(180.0 / Math_PI); }

_ALWAYS_INLINE_ double lerp(double p_from, double p_to, double p_weight) { return p_from + (p_to - p_from) * p_weight; }
_ALWAYS_INLINE_ float lerp(float p_from, float p_to, float p_weight) { return p_from + (p_to - p_from) * p_weight; }
_ALWAYS_INLINE_ double inverse_lerp(double p_from, double p_to, double p_value) { return (p_value - p_from) / (p_to - p_from); }
_ALWAYS_INLINE_ float inverse_lerp(float p_from, float p_to, float p_value) { return (p_value - p_from) / (p_to - p_from); }
_ALWAYS_INLINE_ double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop) {
	return lerp(p_ostart, p_ostop, inverse_lerp(p_istart, p_istop, p_value));
}
_ALWAYS_INLINE_ float remap(float p_value, float p_istart, float p_istop, float p_ostart, float p_ostop) {
	return lerp(p_ostart, p_ostop, inverse_lerp(p_istart, p_istop, p_value));
}

// Cubic through p_from and p_to with neighbours p_pre and p_post.
template <typename T>
inline T cubic_interpolate(T p_from, T p_to, T p_pre, T p_post, T p_weight) {
	return T(0.5) *
			((p_from * T(2.0)) +
					(-p_pre + p_to) * p_weight +
					(T(2.0) * p_pre - T(5.0) * p_from + T(4.0) * p_to - p_post) * (p_weight * p_weight) +
					(-p_pre + T(3.0) * p_from - T(3.0) * p_to + p_post) * (p_weight * p_weight * p_weight));
}

// The same with the neighbours placed at given times (p_from at time 0).
// Every "== 0" guard is an exact comparison.
template <typename T>
inline T cubic_interpolate_in_time(T p_from, T p_to, T p_pre, T p_post, T p_weight, T p_to_t, T p_pre_t, T p_post_t) {
	const T t = p_to_t * p_weight;
	const T a1 = lerp(p_pre, p_from, p_pre_t == 0 ? T(0.0) : (t - p_pre_t) / -p_pre_t);
	const T a2 = lerp(p_from, p_to, p_to_t == 0 ? T(0.5) : t / p_to_t);
	const T a3 = lerp(p_to, p_post, p_post_t - p_to_t == 0 ? T(1.0) : (t - p_to_t) / (p_post_t - p_to_t));
	const T b1 = lerp(a1, a2, p_to_t - p_pre_t == 0 ? T(0.0) : (t - p_pre_t) / (p_to_t - p_pre_t));
	const T b2 = lerp(a2, a3, p_post_t == 0 ? T(1.0) : t / p_post_t);
	return lerp(b1, b2, p_to_t == 0 ? T(0.5) : t / p_to_t);
}

template <typename T>
inline T bezier_interpolate(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
	const T omt = T(1.0) - p_t;
	const T omt2 = omt * omt;
	const T omt3 = omt2 * omt;
	const T t2 = p_t * p_t;
	const T t3 = t2 * p_t;
	return p_start * omt3 + p_control_1 * omt2 * p_t * T(3.0) + p_control_2 * omt * t2 * T(3.0) + p_end * t3;
}

template <typename T>
inline T bezier_derivative(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
	const T omt = T(1.0) - p_t;
	const T omt2 = omt * omt;
	const T t2 = p_t * p_t;
	return (p_control_1 - p_start) * T(3.0) * omt2 + (p_control_2 - p_control_1) * T(6.0) * omt * p_t + (p_end - p_control_2) * T(3.0) * t2;
}

// Truncation toward zero to a 32-bit integer that is defined for every input:
// out-of-range values saturate, NaN gives 0.
_ALWAYS_INLINE_ int32_t trunc_to_int32_saturated(double p_x) {
	if (is_nan(p_x)) {
		return 0;
	}
	if (p_x <= -2147483648.0) {
		return INT32_MIN;
	}
	if (p_x >= 2147483647.0) {
		return INT32_MAX;
	}
	return (int32_t)p_x;
}

// Integer arithmetic that wraps on overflow instead of being undefined.
constexpr int32_t wrapping_add(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a + (uint32_t)p_b); }
constexpr int32_t wrapping_sub(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a - (uint32_t)p_b); }
constexpr int32_t wrapping_mul(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a * (uint32_t)p_b); }

// ---- tolerant comparisons ----

// Equal, or closer than CMP_EPSILON scaled by the magnitude of p_a (never
// below CMP_EPSILON); strict, so not symmetric for large values.
_ALWAYS_INLINE_ bool is_equal_approx(float p_a, float p_b) {
	// Also catches equal infinities, which the difference below would turn into NaN.
	if (p_a == p_b) {
		return true;
	}
	float tolerance = (float)CMP_EPSILON * Math::abs(p_a);
	if (tolerance < (float)CMP_EPSILON) {
		tolerance = (float)CMP_EPSILON;
	}
	return Math::abs(p_a - p_b) < tolerance;
}
_ALWAYS_INLINE_ bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = CMP_EPSILON * Math::abs(p_a);
	if (tolerance < CMP_EPSILON) {
		tolerance = CMP_EPSILON;
	}
	return Math::abs(p_a - p_b) < tolerance;
}
_ALWAYS_INLINE_ bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
	return p_a == p_b || Math::abs(p_a - p_b) < p_tolerance;
}
_ALWAYS_INLINE_ bool is_equal_approx(double p_a, double p_b, double p_tolerance) {
	return p_a == p_b || Math::abs(p_a - p_b) < p_tolerance;
}

// Magnitude strictly below CMP_EPSILON.
_ALWAYS_INLINE_ bool is_zero_approx(float p_x) { return Math::abs(p_x) < (float)CMP_EPSILON; }
_ALWAYS_INLINE_ bool is_zero_approx(double p_x) { return Math::abs(p_x) < CMP_EPSILON; }

// Both equal, or both NaN.
_ALWAYS_INLINE_ bool is_same(float p_a, float p_b) { return p_a == p_b || (is_nan(p_a) && is_nan(p_b)); }
_ALWAYS_INLINE_ bool is_same(double p_a, double p_b) { return p_a == p_b || (is_nan(p_a) && is_nan(p_b)); }

// ---- steps, easing, snapping, primes ----

// Decimals a step needs: 1 for 0.5, 2 for 0.01, 0 for whole numbers.
int step_decimals(double p_step);
// 16 for a step below 1e-13 (zero and negative steps too), else step_decimals.
int step_decimals_or_max(double p_step);
// x clamped to [0, 1]; curve > 0 eases in (out below 1), < 0 in-out, 0 gives 0.
double ease(double p_x, double p_curve);
// The nearest multiple of the step (halves toward +infinity); a zero step keeps the value.
double snapped(double p_value, double p_step);
// First table prime strictly greater than the value; reports and gives 0 past the table.
uint32_t larger_prime(uint32_t p_val);

// ---- the global generator ----

uint32_t rand();
void seed(uint64_t p_seed);
void randomize();
double randfn(double p_mean, double p_deviation);
double random(double p_from, double p_to);
float random(float p_from, float p_to);
// Both ends included, in either order.
int32_t random(int32_t p_from, int32_t p_to);
// First output of a fresh generator on the seed; the global one is not
// touched and the seed is stored back unchanged.
uint32_t rand_from_seed(uint64_t *p_seed);

} // namespace Math
