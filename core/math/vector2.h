#pragma once

// Two-component float vector: positions, directions and sizes in 2D.

#include "core/math/math_funcs.h"

class String;
struct Vector2i;

// 8 bytes.
struct [[nodiscard]] Vector2 {
	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			float x;
			float y;
		};
		struct {
			float width;
			float height;
		};
		float coord[2] = { 0, 0 };
	};

	constexpr Vector2() :
			x(0), y(0) {}
	constexpr Vector2(float p_x, float p_y) :
			x(p_x), y(p_y) {}

	_FORCE_INLINE_ float &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const float &operator[](int p_axis) const { return coord[p_axis]; }

	// A tie gives Y.
	_FORCE_INLINE_ Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }
	// A tie gives X.
	_FORCE_INLINE_ Axis max_axis_index() const { return y > x ? AXIS_Y : AXIS_X; }

	// In place. Non-finite components warn and give (0, 0); a zero vector stays zero silently.
	void normalize();
	Vector2 normalized() const;
	// Squared length exactly 1 or within 0.001 of it (strict).
	bool is_normalized() const;

	float length() const { return Math::sqrt(x * x + y * y); }
	float length_squared() const { return x * x + y * y; }
	Vector2 limit_length(float p_len = 1.0f) const;

	Vector2 min(const Vector2 &p_b) const { return Vector2(MIN(x, p_b.x), MIN(y, p_b.y)); }
	Vector2 minf(float p_s) const { return Vector2(MIN(x, p_s), MIN(y, p_s)); }
	Vector2 max(const Vector2 &p_b) const { return Vector2(MAX(x, p_b.x), MAX(y, p_b.y)); }
	Vector2 maxf(float p_s) const { return Vector2(MAX(x, p_s), MAX(y, p_s)); }

	float distance_to(const Vector2 &p_b) const { return (p_b - *this).length(); }
	float distance_squared_to(const Vector2 &p_b) const { return (p_b - *this).length_squared(); }
	float angle_to(const Vector2 &p_b) const { return Math::atan2(cross(p_b), dot(p_b)); }
	float angle_to_point(const Vector2 &p_point) const { return Math::atan2(p_point.y - y, p_point.x - x); }
	Vector2 direction_to(const Vector2 &p_to) const { return (p_to - *this).normalized(); }

	float dot(const Vector2 &p_b) const { return x * p_b.x + y * p_b.y; }
	float cross(const Vector2 &p_b) const { return x * p_b.y - y * p_b.x; }
	Vector2 posmod(float p_mod) const { return Vector2(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod)); }
	Vector2 posmodv(const Vector2 &p_modv) const { return Vector2(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y)); }
	// No guard against a zero p_to.
	Vector2 project(const Vector2 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }

	Vector2 plane_project(float p_d, const Vector2 &p_vec) const { return p_vec - *this * (dot(p_vec) - p_d); }

	Vector2 lerp(const Vector2 &p_to, float p_weight) const { return *this + (p_to - *this) * p_weight; }
	Vector2 slerp(const Vector2 &p_to, float p_weight) const;
	Vector2 cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, float p_weight) const;
	Vector2 cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, float p_weight, float p_b_t, float p_pre_a_t, float p_post_b_t) const;
	Vector2 bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, float p_t) const;
	Vector2 bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, float p_t) const;

	Vector2 move_toward(const Vector2 &p_to, float p_delta) const;

	// p_normal must be of unit length; otherwise reported, giving (0, 0).
	Vector2 slide(const Vector2 &p_normal) const;
	Vector2 bounce(const Vector2 &p_normal) const { return -reflect(p_normal); }
	Vector2 reflect(const Vector2 &p_normal) const;

	bool is_equal_approx(const Vector2 &p_v) const { return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y); }
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
	bool is_same(const Vector2 &p_v) const { return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }

	constexpr Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	constexpr void operator+=(const Vector2 &p_v) { x += p_v.x; y += p_v.y; }
	constexpr Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	constexpr void operator-=(const Vector2 &p_v) { x -= p_v.x; y -= p_v.y; }
	constexpr Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
	constexpr Vector2 operator*(float p_s) const { return Vector2(x * p_s, y * p_s); }
	constexpr void operator*=(float p_s) { x *= p_s; y *= p_s; }
	constexpr void operator*=(const Vector2 &p_v) { x *= p_v.x; y *= p_v.y; }
	constexpr Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
	constexpr Vector2 operator/(float p_s) const { return Vector2(x / p_s, y / p_s); }
	constexpr void operator/=(float p_s) { x /= p_s; y /= p_s; }
	constexpr void operator/=(const Vector2 &p_v) { x /= p_v.x; y /= p_v.y; }
	constexpr Vector2 operator-() const { return Vector2(-x, -y); }

	constexpr bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
	constexpr bool operator!=(const Vector2 &p_v) const { return x != p_v.x || y != p_v.y; }
	// Lexicographic: x first, then y.
	constexpr bool operator<(const Vector2 &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
	constexpr bool operator>(const Vector2 &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
	constexpr bool operator<=(const Vector2 &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	constexpr bool operator>=(const Vector2 &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	float angle() const { return Math::atan2(y, x); }
	static Vector2 from_angle(float p_angle) { return Vector2(Math::cos(p_angle), Math::sin(p_angle)); }

	Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
	// Radians, counter-clockwise with y up.
	Vector2 rotated(float p_by) const;
	Vector2 orthogonal() const { return Vector2(y, -x); }

	Vector2 sign() const { return Vector2(Math::sign(x), Math::sign(y)); }
	Vector2 floor() const { return Vector2(Math::floor(x), Math::floor(y)); }
	Vector2 ceil() const { return Vector2(Math::ceil(x), Math::ceil(y)); }
	// Halves away from zero.
	Vector2 round() const { return Vector2(Math::round(x), Math::round(y)); }
	// Per component, in double precision; a zero step keeps the component.
	Vector2 snapped(const Vector2 &p_step) const;
	Vector2 snappedf(float p_step) const;
	// The lower bound is tested first.
	Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const;
	Vector2 clampf(float p_min, float p_max) const;
	// x / y, no guard against y = 0.
	float aspect() const { return width / height; }

	// "(x, y)" with ".0" on whole components.
	operator String() const;
	operator Vector2i() const;
};

constexpr Vector2 operator*(float p_scalar, const Vector2 &p_vec) {
	return p_vec * p_scalar;
}
constexpr Vector2 operator*(double p_scalar, const Vector2 &p_vec) {
	return p_vec * (float)p_scalar;
}
constexpr Vector2 operator*(int32_t p_scalar, const Vector2 &p_vec) {
	return p_vec * (float)p_scalar;
}
