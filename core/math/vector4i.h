#pragma once

// Four-component 32-bit integer vector.
// Addition, subtraction and multiplication wrap on overflow.

#include "core/math/math_funcs.h"

class String;
struct Vector4;

// 16 bytes.
struct [[nodiscard]] Vector4i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
			int32_t w;
		};
		int32_t coord[4] = { 0, 0, 0, 0 };
	};

	constexpr Vector4i() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// A tie gives the later axis.
	Axis min_axis_index() const;
	// A tie gives the earlier axis.
	Axis max_axis_index() const;

	Vector4i min(const Vector4i &p_b) const { return Vector4i(MIN(x, p_b.x), MIN(y, p_b.y), MIN(z, p_b.z), MIN(w, p_b.w)); }
	Vector4i mini(int32_t p_s) const { return Vector4i(MIN(x, p_s), MIN(y, p_s), MIN(z, p_s), MIN(w, p_s)); }
	Vector4i max(const Vector4i &p_b) const { return Vector4i(MAX(x, p_b.x), MAX(y, p_b.y), MAX(z, p_b.z), MAX(w, p_b.w)); }
	Vector4i maxi(int32_t p_s) const { return Vector4i(MAX(x, p_s), MAX(y, p_s), MAX(z, p_s), MAX(w, p_s)); }

	// Products formed in 64 bits.
	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y + (int64_t)z * z + (int64_t)w * w; }
	double length() const { return Math::sqrt((double)length_squared()); }
	int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }

	Vector4i abs() const { return Vector4i(x < 0 ? Math::wrapping_sub(0, x) : x, y < 0 ? Math::wrapping_sub(0, y) : y, z < 0 ? Math::wrapping_sub(0, z) : z, w < 0 ? Math::wrapping_sub(0, w) : w); }
	Vector4i sign() const { return Vector4i((x > 0) - (x < 0), (y > 0) - (y < 0), (z > 0) - (z < 0), (w > 0) - (w < 0)); }
	// The lower bound is tested first.
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const { return Vector4i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z), CLAMP(w, p_min.w, p_max.w)); }
	Vector4i clampi(int32_t p_min, int32_t p_max) const { return Vector4i(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max), CLAMP(w, p_min, p_max)); }
	// Snapped in double precision, then truncated toward zero.
	Vector4i snapped(const Vector4i &p_step) const;
	Vector4i snappedi(int32_t p_step) const;

	void zero() { x = y = z = w = 0; }

	constexpr Vector4i operator+(const Vector4i &p_v) const { return Vector4i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z), Math::wrapping_add(w, p_v.w)); }
	constexpr Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	constexpr Vector4i operator-(const Vector4i &p_v) const { return Vector4i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z), Math::wrapping_sub(w, p_v.w)); }
	constexpr Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	constexpr Vector4i operator*(const Vector4i &p_v) const { return Vector4i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z), Math::wrapping_mul(w, p_v.w)); }
	constexpr Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	constexpr Vector4i operator*(int32_t p_s) const { return Vector4i(Math::wrapping_mul(x, p_s), Math::wrapping_mul(y, p_s), Math::wrapping_mul(z, p_s), Math::wrapping_mul(w, p_s)); }
	constexpr Vector4i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	// Division and remainder: the caller rules out zero divisors.
	constexpr Vector4i operator/(const Vector4i &p_v) const { return Vector4i(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w); }
	constexpr Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	constexpr Vector4i operator/(int32_t p_s) const { return Vector4i(x / p_s, y / p_s, z / p_s, w / p_s); }
	constexpr Vector4i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	constexpr Vector4i operator%(const Vector4i &p_v) const { return Vector4i(x % p_v.x, y % p_v.y, z % p_v.z, w % p_v.w); }
	constexpr Vector4i &operator%=(const Vector4i &p_v) { return *this = *this % p_v; }
	constexpr Vector4i operator%(int32_t p_s) const { return Vector4i(x % p_s, y % p_s, z % p_s, w % p_s); }
	constexpr Vector4i &operator%=(int32_t p_s) { return *this = *this % p_s; }
	constexpr Vector4i operator-() const { return Vector4i(Math::wrapping_sub(0, x), Math::wrapping_sub(0, y), Math::wrapping_sub(0, z), Math::wrapping_sub(0, w)); }

	constexpr bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	constexpr bool operator!=(const Vector4i &p_v) const { return !(*this == p_v); }
	// Lexicographic: x, y, z, then w.
	constexpr bool operator<(const Vector4i &p_v) const {
		if (x != p_v.x) {
			return x < p_v.x;
		}
		if (y != p_v.y) {
			return y < p_v.y;
		}
		if (z != p_v.z) {
			return z < p_v.z;
		}
		return w < p_v.w;
	}
	constexpr bool operator>(const Vector4i &p_v) const { return p_v < *this; }
	constexpr bool operator<=(const Vector4i &p_v) const { return !(p_v < *this); }
	constexpr bool operator>=(const Vector4i &p_v) const { return !(*this < p_v); }

	// "(x, y, z, w)" in decimal.
	operator String() const;
	// Each component to the nearest float.
	operator Vector4() const;
};

constexpr Vector4i operator*(int32_t p_scalar, const Vector4i &p_vector) {
	return p_vector * p_scalar;
}
