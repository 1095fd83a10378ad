#pragma once

// Rotation quaternion in single precision: (x, y, z) is the vector part, w the
// scalar part. Operations that need a unit quaternion report a bad input and
// return the identity.

#include "core/math/vector3.h"

class String;
enum EulerOrder : int32_t;

// 16 bytes.
struct [[nodiscard]] Quaternion {
	union {
		struct {
			float x;
			float y;
			float z;
			float w;
		};
		float components[4] = { 0, 0, 0, 1.0f };
	};

	constexpr Quaternion() :
			x(0), y(0), z(0), w(1) {}
	constexpr Quaternion(float p_x, float p_y, float p_z, float p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// About a unit axis, in radians; a non-unit axis is reported and gives the identity.
	Quaternion(const Vector3 &p_axis, float p_angle);
	// The shortest arc turning p_v0 towards p_v1; a zero vector is reported
	// and gives the identity.
	Quaternion(const Vector3 &p_v0, const Vector3 &p_v1);

	_FORCE_INLINE_ float &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const float &operator[](int p_idx) const { return components[p_idx]; }

	float length_squared() const { return x * x + y * y + z * z + w * w; }
	float length() const;
	// In place; warns about non-finite elements but divides anyway, so a zero
	// quaternion becomes NaN.
	void normalize();
	Quaternion normalized() const;
	// Squared length exactly 1 or within 0.001 of it (strict).
	bool is_normalized() const;
	bool is_equal_approx(const Quaternion &p_quaternion) const;
	bool is_finite() const;

	float dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	// Angle of the rotation between the two; q and -q count as the same.
	float angle_to(const Quaternion &p_to) const;
	// Conjugate; reported and the identity when not normalized.
	Quaternion inverse() const;

	Vector3 get_axis() const;
	float get_angle() const;
	// (axis * angle, 0).
	Quaternion log() const;
	// Back from a rotation vector held in (x, y, z).
	Quaternion exp() const;

	// Angles in radians, YXZ order.
	static Quaternion from_euler(const Vector3 &p_euler);
	Vector3 get_euler(EulerOrder p_order) const;

	// Takes the shorter way round; the result is not renormalized.
	Quaternion slerp(const Quaternion &p_to, float p_weight) const;
	// No sign flip: may take the longer way round.
	Quaternion slerpni(const Quaternion &p_to, float p_weight) const;
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight) const;
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight, float p_b_t, float p_pre_a_t, float p_post_b_t) const;

	// Rotates a vector by this unit quaternion.
	Vector3 xform(const Vector3 &p_v) const {
		const Vector3 u(x, y, z);
		const Vector3 uv = u.cross(p_v);
		return p_v + ((uv * w) + u.cross(uv)) * 2.0f;
	}
	Vector3 xform_inv(const Vector3 &p_v) const { return inverse().xform(p_v); }

	// Hamilton product: p_q is applied first.
	constexpr Quaternion operator*(const Quaternion &p_q) const {
		return Quaternion(
				w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y,
				w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z,
				w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x,
				w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z);
	}
	constexpr Quaternion &operator*=(const Quaternion &p_q) { return *this = *this * p_q; }
	constexpr Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	constexpr Quaternion &operator+=(const Quaternion &p_q) { return *this = *this + p_q; }
	constexpr Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	constexpr Quaternion &operator-=(const Quaternion &p_q) { return *this = *this - p_q; }
	constexpr Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	constexpr Quaternion operator*(float p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	constexpr Quaternion &operator*=(float p_s) { return *this = *this * p_s; }
	constexpr Quaternion operator/(float p_s) const { return *this * (1.0f / p_s); }
	constexpr Quaternion &operator/=(float p_s) { return *this = *this / p_s; }

	constexpr bool operator==(const Quaternion &p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
	constexpr bool operator!=(const Quaternion &p_q) const { return !(*this == p_q); }

	// "(x, y, z, w)"; whole components print without a decimal point.
	operator String() const;
};

constexpr Quaternion operator*(float p_s, const Quaternion &p_q) {
	return p_q * p_s;
}
