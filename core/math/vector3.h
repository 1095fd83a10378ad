#pragma once

// Three-component float vector: positions, directions, scales and Euler
// angles in 3D.

#include "core/math/math_funcs.h"

class String;
struct Basis;
struct Vector2;
struct Vector3i;

// 12 bytes.
struct [[nodiscard]] Vector3 {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			float x;
			float y;
			float z;
		};
		float coord[3] = { 0, 0, 0 };
	};

	constexpr Vector3() :
			x(0), y(0), z(0) {}
	constexpr Vector3(float p_x, float p_y, float p_z) :
			x(p_x), y(p_y), z(p_z) {}

	_FORCE_INLINE_ float &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const float &operator[](int p_axis) const { return coord[p_axis]; }

	// Ties give the later axis.
	Axis min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }
	// Ties between x and y give x; a tie with z gives z.
	Axis max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }

	Vector3 min(const Vector3 &p_b) const { return Vector3(MIN(x, p_b.x), MIN(y, p_b.y), MIN(z, p_b.z)); }
	Vector3 minf(float p_s) const { return Vector3(MIN(x, p_s), MIN(y, p_s), MIN(z, p_s)); }
	Vector3 max(const Vector3 &p_b) const { return Vector3(MAX(x, p_b.x), MAX(y, p_b.y), MAX(z, p_b.z)); }
	Vector3 maxf(float p_s) const { return Vector3(MAX(x, p_s), MAX(y, p_s), MAX(z, p_s)); }

	float length() const { return Math::sqrt(x * x + y * y + z * z); }
	float length_squared() const { return x * x + y * y + z * z; }

	// In place. Non-finite components warn and give the zero vector; a zero
	// vector stays zero silently.
	void normalize();
	Vector3 normalized() const;
	// Squared length exactly 1 or within 0.001 of it (strict).
	bool is_normalized() const;
	Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }
	Vector3 limit_length(float p_len = 1.0f) const;

	void zero() { x = y = z = 0; }

	// In place forms of snapped and snappedf.
	void snap(const Vector3 &p_step) { *this = snapped(p_step); }
	void snapf(float p_step) { *this = snappedf(p_step); }
	// Per component, in double precision; a zero step keeps the component.
	Vector3 snapped(const Vector3 &p_step) const;
	Vector3 snappedf(float p_step) const;

	// About a unit axis, in radians. A non-unit axis is reported and the
	// vector is left unchanged.
	void rotate(const Vector3 &p_axis, float p_angle);
	Vector3 rotated(const Vector3 &p_axis, float p_angle) const;

	Vector3 lerp(const Vector3 &p_to, float p_weight) const { return *this + (p_to - *this) * p_weight; }
	Vector3 slerp(const Vector3 &p_to, float p_weight) const;
	Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, float p_weight) const;
	Vector3 cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, float p_weight, float p_b_t, float p_pre_a_t, float p_post_b_t) const;
	Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, float p_t) const;
	Vector3 bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, float p_t) const;

	Vector3 move_toward(const Vector3 &p_to, float p_delta) const;

	// Maps a unit vector to [0, 1]^2; the lower hemisphere folds over the diagonals.
	Vector2 octahedron_encode() const;
	static Vector3 octahedron_decode(const Vector2 &p_oct);
	// The bitangent's sign folded into y: above 0.5 for p_sign >= 0, below otherwise.
	Vector2 octahedron_tangent_encode(float p_sign) const;
	static Vector3 octahedron_tangent_decode(const Vector2 &p_oct, float *r_sign);

	Vector3 cross(const Vector3 &p_b) const { return Vector3(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x); }
	float dot(const Vector3 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
	// Row i is this[i] * p_with: element (i, j) is this[i] * p_with[j].
	Basis outer(const Vector3 &p_with) const;
	// A unit vector perpendicular to this non-zero one, built against the axis
	// it leans on least; reports and gives (0, 0, 0) for a zero vector.
	Vector3 get_any_perpendicular() const;

	Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }
	Vector3 floor() const { return Vector3(Math::floor(x), Math::floor(y), Math::floor(z)); }
	Vector3 sign() const { return Vector3(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3 ceil() const { return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z)); }
	// Halves away from zero.
	Vector3 round() const { return Vector3(Math::round(x), Math::round(y), Math::round(z)); }
	// The lower bound is tested first.
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const;
	Vector3 clampf(float p_min, float p_max) const;

	float distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
	float distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }

	Vector3 posmod(float p_mod) const { return Vector3(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod)); }
	Vector3 posmodv(const Vector3 &p_modv) const { return Vector3(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z)); }
	// No guard against a zero p_to.
	Vector3 project(const Vector3 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }

	// Unsigned, 0 to pi.
	float angle_to(const Vector3 &p_to) const { return Math::atan2(cross(p_to).length(), dot(p_to)); }
	// Negated when the turn runs clockwise about p_axis.
	float signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const;
	Vector3 direction_to(const Vector3 &p_to) const { return (p_to - *this).normalized(); }

	// p_normal must be of unit length; otherwise reported, giving the zero vector.
	Vector3 slide(const Vector3 &p_normal) const;
	Vector3 bounce(const Vector3 &p_normal) const { return -reflect(p_normal); }
	Vector3 reflect(const Vector3 &p_normal) const;

	bool is_equal_approx(const Vector3 &p_v) const { return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z); }
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z); }
	bool is_same(const Vector3 &p_v) const { return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y) && Math::is_same(z, p_v.z); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }

	constexpr Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	constexpr Vector3 &operator+=(const Vector3 &p_v) { x += p_v.x; y += p_v.y; z += p_v.z; return *this; }
	constexpr Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	constexpr Vector3 &operator-=(const Vector3 &p_v) { x -= p_v.x; y -= p_v.y; z -= p_v.z; return *this; }
	constexpr Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	constexpr Vector3 &operator*=(const Vector3 &p_v) { x *= p_v.x; y *= p_v.y; z *= p_v.z; return *this; }
	constexpr Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	constexpr Vector3 &operator/=(const Vector3 &p_v) { x /= p_v.x; y /= p_v.y; z /= p_v.z; return *this; }
	constexpr Vector3 operator*(float p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
	constexpr Vector3 &operator*=(float p_s) { x *= p_s; y *= p_s; z *= p_s; return *this; }
	constexpr Vector3 operator/(float p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
	constexpr Vector3 &operator/=(float p_s) { x /= p_s; y /= p_s; z /= p_s; return *this; }
	constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }

	constexpr bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	constexpr bool operator!=(const Vector3 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	// Lexicographic: x, then y, then z.
	constexpr bool operator<(const Vector3 &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				return z < p_v.z;
			}
			return y < p_v.y;
		}
		return x < p_v.x;
	}
	constexpr bool operator>(const Vector3 &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				return z > p_v.z;
			}
			return y > p_v.y;
		}
		return x > p_v.x;
	}
	constexpr bool operator<=(const Vector3 &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				return z <= p_v.z;
			}
			return y < p_v.y;
		}
		return x < p_v.x;
	}
	constexpr bool operator>=(const Vector3 &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				return z >= p_v.z;
			}
			return y > p_v.y;
		}
		return x > p_v.x;
	}

	// "(x, y, z)" with ".0" on whole components.
	operator String() const;
	operator Vector3i() const;
};

constexpr Vector3 operator*(float p_scalar, const Vector3 &p_vec) {
	return p_vec * p_scalar;
}
constexpr Vector3 operator*(double p_scalar, const Vector3 &p_vec) {
	return p_vec * (float)p_scalar;
}
constexpr Vector3 operator*(int32_t p_scalar, const Vector3 &p_vec) {
	return p_vec * (float)p_scalar;
}
