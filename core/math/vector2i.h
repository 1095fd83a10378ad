#pragma once

// Two-component 32-bit integer vector: cells, pixels and sizes in 2D.
// Addition, subtraction and multiplication wrap on overflow.

#include "core/math/math_funcs.h"

class String;
struct Vector2;

// 8 bytes.
struct [[nodiscard]] Vector2i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
		};
		struct {
			int32_t width;
			int32_t height;
		};
		int32_t coord[2] = { 0, 0 };
	};

	constexpr Vector2i() :
			x(0), y(0) {}
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
			x(p_x), y(p_y) {}

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// A tie gives Y.
	Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }
	// A tie gives X.
	Axis max_axis_index() const { return y > x ? AXIS_Y : AXIS_X; }

	Vector2i min(const Vector2i &p_b) const { return Vector2i(MIN(x, p_b.x), MIN(y, p_b.y)); }
	Vector2i mini(int32_t p_s) const { return Vector2i(MIN(x, p_s), MIN(y, p_s)); }
	Vector2i max(const Vector2i &p_b) const { return Vector2i(MAX(x, p_b.x), MAX(y, p_b.y)); }
	Vector2i maxi(int32_t p_s) const { return Vector2i(MAX(x, p_s), MAX(y, p_s)); }

	// Each product formed in 64 bits, so no overflow for any components.
	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y; }
	double length() const { return Math::sqrt((double)length_squared()); }
	int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }

	// The lower bound is tested first.
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const { return Vector2i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y)); }
	Vector2i clampi(int32_t p_min, int32_t p_max) const { return Vector2i(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max)); }
	// Snapped in double precision, then truncated toward zero.
	Vector2i snapped(const Vector2i &p_step) const;
	Vector2i snappedi(int32_t p_step) const;

	Vector2i abs() const { return Vector2i(x < 0 ? Math::wrapping_sub(0, x) : x, y < 0 ? Math::wrapping_sub(0, y) : y); }
	Vector2i sign() const { return Vector2i((x > 0) - (x < 0), (y > 0) - (y < 0)); }
	// x / y as a float; no guard against y = 0.
	float aspect() const { return (float)x / (float)y; }

	constexpr Vector2i operator+(const Vector2i &p_v) const { return Vector2i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y)); }
	constexpr void operator+=(const Vector2i &p_v) { *this = *this + p_v; }
	constexpr Vector2i operator-(const Vector2i &p_v) const { return Vector2i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y)); }
	constexpr void operator-=(const Vector2i &p_v) { *this = *this - p_v; }
	constexpr Vector2i operator*(const Vector2i &p_v) const { return Vector2i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y)); }
	constexpr Vector2i operator*(int32_t p_s) const { return Vector2i(Math::wrapping_mul(x, p_s), Math::wrapping_mul(y, p_s)); }
	constexpr void operator*=(const Vector2i &p_v) { *this = *this * p_v; }
	constexpr void operator*=(int32_t p_s) { *this = *this * p_s; }
	// Division and remainder: the caller rules out zero divisors.
	constexpr Vector2i operator/(const Vector2i &p_v) const { return Vector2i(x / p_v.x, y / p_v.y); }
	constexpr Vector2i operator/(int32_t p_s) const { return Vector2i(x / p_s, y / p_s); }
	constexpr void operator/=(const Vector2i &p_v) { *this = *this / p_v; }
	constexpr void operator/=(int32_t p_s) { *this = *this / p_s; }
	constexpr Vector2i operator%(const Vector2i &p_v) const { return Vector2i(x % p_v.x, y % p_v.y); }
	constexpr Vector2i operator%(int32_t p_s) const { return Vector2i(x % p_s, y % p_s); }
	constexpr void operator%=(const Vector2i &p_v) { *this = *this % p_v; }
	constexpr void operator%=(int32_t p_s) { *this = *this % p_s; }
	constexpr Vector2i operator-() const { return Vector2i(Math::wrapping_sub(0, x), Math::wrapping_sub(0, y)); }

	constexpr bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
	constexpr bool operator!=(const Vector2i &p_v) const { return x != p_v.x || y != p_v.y; }
	// Lexicographic: x first, then y.
	constexpr bool operator<(const Vector2i &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
	constexpr bool operator>(const Vector2i &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
	constexpr bool operator<=(const Vector2i &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	constexpr bool operator>=(const Vector2i &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	// "(x, y)" in decimal.
	operator String() const;
	// Each component to the nearest float.
	operator Vector2() const;
};

constexpr Vector2i operator*(int32_t p_scalar, const Vector2i &p_vector) {
	return p_vector * p_scalar;
}
