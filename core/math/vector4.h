#pragma once

// Four-component float vector: homogeneous coordinates, shader parameters.

#include "core/math/math_funcs.h"

class String;
struct Vector4i;

// 16 bytes.
struct [[nodiscard]] Vector4 {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			float x;
			float y;
			float z;
			float w;
		};
		float coord[4] = { 0, 0, 0, 0 };
	};

	constexpr Vector4() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4(float p_x, float p_y, float p_z, float p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}

	_FORCE_INLINE_ float &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const float &operator[](int p_axis) const { return coord[p_axis]; }

	// A tie gives the later axis.
	Axis min_axis_index() const;
	// A tie gives the earlier axis.
	Axis max_axis_index() const;

	Vector4 min(const Vector4 &p_b) const { return Vector4(MIN(x, p_b.x), MIN(y, p_b.y), MIN(z, p_b.z), MIN(w, p_b.w)); }
	Vector4 minf(float p_s) const { return Vector4(MIN(x, p_s), MIN(y, p_s), MIN(z, p_s), MIN(w, p_s)); }
	Vector4 max(const Vector4 &p_b) const { return Vector4(MAX(x, p_b.x), MAX(y, p_b.y), MAX(z, p_b.z), MAX(w, p_b.w)); }
	Vector4 maxf(float p_s) const { return Vector4(MAX(x, p_s), MAX(y, p_s), MAX(z, p_s), MAX(w, p_s)); }

	float length_squared() const { return dot(*this); }
	bool is_equal_approx(const Vector4 &p_vec4) const;
	bool is_zero_approx() const;
	bool is_same(const Vector4 &p_vec4) const;
	bool is_finite() const;
	float length() const { return Math::sqrt(length_squared()); }
	// In place. Non-finite components warn and give the zero vector; a zero
	// vector stays zero silently.
	void normalize();
	Vector4 normalized() const;
	// Squared length exactly 1 or within 0.001 of it (strict).
	bool is_normalized() const;

	float distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }
	float distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }
	Vector4 direction_to(const Vector4 &p_to) const { return (p_to - *this).normalized(); }

	Vector4 abs() const { return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4 sign() const { return Vector4(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4 floor() const { return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w)); }
	Vector4 ceil() const { return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w)); }
	// Halves away from zero.
	Vector4 round() const { return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w)); }
	Vector4 lerp(const Vector4 &p_to, float p_weight) const { return *this + (p_to - *this) * p_weight; }
	Vector4 cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, float p_weight) const;
	Vector4 cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, float p_weight, float p_b_t, float p_pre_a_t, float p_post_b_t) const;

	Vector4 posmod(float p_mod) const { return Vector4(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod), Math::fposmod(w, p_mod)); }
	Vector4 posmodv(const Vector4 &p_modv) const { return Vector4(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z), Math::fposmod(w, p_modv.w)); }
	// In place forms of snapped and snappedf.
	void snap(const Vector4 &p_step) { *this = snapped(p_step); }
	void snapf(float p_step) { *this = snappedf(p_step); }
	// Per component, in double precision; a zero step keeps the component.
	Vector4 snapped(const Vector4 &p_step) const;
	Vector4 snappedf(float p_step) const;
	// The lower bound is tested first.
	Vector4 clamp(const Vector4 &p_min, const Vector4 &p_max) const;
	Vector4 clampf(float p_min, float p_max) const;

	// No guard against zero components.
	Vector4 inverse() const { return Vector4(1.0f / x, 1.0f / y, 1.0f / z, 1.0f / w); }
	float dot(const Vector4 &p_vec4) const { return x * p_vec4.x + y * p_vec4.y + z * p_vec4.z + w * p_vec4.w; }

	constexpr Vector4 operator+(const Vector4 &p_v) const { return Vector4(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w); }
	constexpr void operator+=(const Vector4 &p_v) { *this = *this + p_v; }
	constexpr Vector4 operator-(const Vector4 &p_v) const { return Vector4(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w); }
	constexpr void operator-=(const Vector4 &p_v) { *this = *this - p_v; }
	constexpr Vector4 operator*(const Vector4 &p_v) const { return Vector4(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w); }
	constexpr void operator*=(const Vector4 &p_v) { *this = *this * p_v; }
	constexpr Vector4 operator/(const Vector4 &p_v) const { return Vector4(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w); }
	constexpr void operator/=(const Vector4 &p_v) { *this = *this / p_v; }
	constexpr Vector4 operator*(float p_s) const { return Vector4(x * p_s, y * p_s, z * p_s, w * p_s); }
	constexpr void operator*=(float p_s) { *this = *this * p_s; }
	constexpr Vector4 operator/(float p_s) const { return Vector4(x / p_s, y / p_s, z / p_s, w / p_s); }
	constexpr void operator/=(float p_s) { *this = *this / p_s; }
	constexpr Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }

	constexpr bool operator==(const Vector4 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	constexpr bool operator!=(const Vector4 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z || w != p_v.w; }
	// Lexicographic: x, y, z, then w.
	constexpr bool operator<(const Vector4 &p_v) const {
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
	constexpr bool operator>(const Vector4 &p_v) const { return p_v < *this; }
	constexpr bool operator<=(const Vector4 &p_v) const { return *this == p_v || *this < p_v; }
	constexpr bool operator>=(const Vector4 &p_v) const { return *this == p_v || p_v < *this; }

	// "(x, y, z, w)" with ".0" on whole components.
	operator String() const;
	operator Vector4i() const;
};

constexpr Vector4 operator*(float p_scalar, const Vector4 &p_vec) {
	return p_vec * p_scalar;
}
constexpr Vector4 operator*(double p_scalar, const Vector4 &p_vec) {
	return p_vec * (float)p_scalar;
}
constexpr Vector4 operator*(int32_t p_scalar, const Vector4 &p_vec) {
	return p_vec * (float)p_scalar;
}
