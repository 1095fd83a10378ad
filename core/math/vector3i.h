#pragma once

// Three-component 32-bit integer vector: cells and voxels in 3D.
// Addition, subtraction and multiplication wrap on overflow.

#include "core/math/math_funcs.h"

class String;
struct Vector3;

// 12 bytes.
struct [[nodiscard]] Vector3i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
		};
		int32_t coord[3] = { 0, 0, 0 };
	};

	constexpr Vector3i() :
			x(0), y(0), z(0) {}
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Same tie rules as Vector3.
	Axis min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }
	Axis max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }

	Vector3i min(const Vector3i &p_b) const { return Vector3i(MIN(x, p_b.x), MIN(y, p_b.y), MIN(z, p_b.z)); }
	Vector3i mini(int32_t p_s) const { return Vector3i(MIN(x, p_s), MIN(y, p_s), MIN(z, p_s)); }
	Vector3i max(const Vector3i &p_b) const { return Vector3i(MAX(x, p_b.x), MAX(y, p_b.y), MAX(z, p_b.z)); }
	Vector3i maxi(int32_t p_s) const { return Vector3i(MAX(x, p_s), MAX(y, p_s), MAX(z, p_s)); }

	// Products formed in 64 bits.
	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y + (int64_t)z * z; }
	double length() const { return Math::sqrt((double)length_squared()); }
	int64_t distance_squared_to(const Vector3i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector3i &p_to) const { return (p_to - *this).length(); }

	Vector3i abs() const { return Vector3i(x < 0 ? Math::wrapping_sub(0, x) : x, y < 0 ? Math::wrapping_sub(0, y) : y, z < 0 ? Math::wrapping_sub(0, z) : z); }
	Vector3i sign() const { return Vector3i((x > 0) - (x < 0), (y > 0) - (y < 0), (z > 0) - (z < 0)); }
	// The lower bound is tested first.
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const { return Vector3i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z)); }
	Vector3i clampi(int32_t p_min, int32_t p_max) const { return Vector3i(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max)); }
	// Snapped in double precision, then truncated toward zero.
	Vector3i snapped(const Vector3i &p_step) const;
	Vector3i snappedi(int32_t p_step) const;

	void zero() { x = y = z = 0; }

	constexpr Vector3i operator+(const Vector3i &p_v) const { return Vector3i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z)); }
	constexpr Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	constexpr Vector3i operator-(const Vector3i &p_v) const { return Vector3i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z)); }
	constexpr Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	constexpr Vector3i operator*(const Vector3i &p_v) const { return Vector3i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z)); }
	constexpr Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	constexpr Vector3i operator*(int32_t p_s) const { return Vector3i(Math::wrapping_mul(x, p_s), Math::wrapping_mul(y, p_s), Math::wrapping_mul(z, p_s)); }
	constexpr Vector3i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	// Division and remainder: the caller rules out zero divisors.
	constexpr Vector3i operator/(const Vector3i &p_v) const { return Vector3i(x / p_v.x, y / p_v.y, z / p_v.z); }
	constexpr Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	constexpr Vector3i operator/(int32_t p_s) const { return Vector3i(x / p_s, y / p_s, z / p_s); }
	constexpr Vector3i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	constexpr Vector3i operator%(const Vector3i &p_v) const { return Vector3i(x % p_v.x, y % p_v.y, z % p_v.z); }
	constexpr Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }
	constexpr Vector3i operator%(int32_t p_s) const { return Vector3i(x % p_s, y % p_s, z % p_s); }
	constexpr Vector3i &operator%=(int32_t p_s) { return *this = *this % p_s; }
	constexpr Vector3i operator-() const { return Vector3i(Math::wrapping_sub(0, x), Math::wrapping_sub(0, y), Math::wrapping_sub(0, z)); }

	constexpr bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	constexpr bool operator!=(const Vector3i &p_v) const { return !(*this == p_v); }
	// Lexicographic: x, then y, then z.
	constexpr bool operator<(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z < p_v.z : y < p_v.y) : x < p_v.x; }
	constexpr bool operator>(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z > p_v.z : y > p_v.y) : x > p_v.x; }
	constexpr bool operator<=(const Vector3i &p_v) const { return !(*this > p_v); }
	constexpr bool operator>=(const Vector3i &p_v) const { return !(*this < p_v); }

	// "(x, y, z)" in decimal.
	operator String() const;
	// Each component to the nearest float.
	operator Vector3() const;
};

constexpr Vector3i operator*(int32_t p_scalar, const Vector3i &p_vector) {
	return p_vector * p_scalar;
}
