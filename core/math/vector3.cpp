#include "core/math/vector3.h"

#include "core/error/error_macros.h"
#include "core/math/basis.h"
#include "core/math/vector2.h"
#include "core/math/vector3i.h"
#include "core/string/ustring.h"

void Vector3::normalize() {
	if (unlikely(!is_finite())) {
		_err_print_error("normalize", __FILE__, __LINE__, "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.", "", false, ERR_HANDLER_WARNING);
		zero();
		return;
	}
	const float lengthsq = length_squared();
	if (lengthsq != 0) {
		const float len = Math::sqrt(lengthsq);
		x /= len;
		y /= len;
		z /= len;
	}
}

Vector3 Vector3::normalized() const {
	Vector3 v = *this;
	v.normalize();
	return v;
}

bool Vector3::is_normalized() const {
	const float l = length_squared();
	return l == 1.0f || Math::abs(l - 1.0f) < (float)UNIT_EPSILON;
}

Vector3 Vector3::limit_length(float p_len) const {
	const float l = length();
	Vector3 v = *this;
	if (l > 0 && p_len < l) {
		v /= l;
		v *= p_len;
	}
	return v;
}

Vector3 Vector3::snapped(const Vector3 &p_step) const {
	return Vector3(
			(float)Math::snapped((double)x, (double)p_step.x),
			(float)Math::snapped((double)y, (double)p_step.y),
			(float)Math::snapped((double)z, (double)p_step.z));
}

Vector3 Vector3::snappedf(float p_step) const {
	return snapped(Vector3(p_step, p_step, p_step));
}

Vector3 Vector3::rotated(const Vector3 &p_axis, float p_angle) const {
	// The axis-angle basis reports a non-normalized axis and stays the identity.
	return Basis(p_axis, p_angle).xform(*this);
}

void Vector3::rotate(const Vector3 &p_axis, float p_angle) {
	*this = rotated(p_axis, p_angle);
}

Vector3 Vector3::slerp(const Vector3 &p_to, float p_weight) const {
	// Zero length vectors have no angle, so the best we can do is lerp.
	const float start_length_sq = length_squared();
	const float end_length_sq = p_to.length_squared();
	if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	const float axis_length_sq = axis.length_squared();
	if (unlikely(axis_length_sq == 0.0f)) {
		// Parallel or opposite: no rotation axis to turn about.
		return lerp(p_to, p_weight);
	}
	const float axis_length = Math::sqrt(axis_length_sq);
	axis /= axis_length;
	const float start_length = Math::sqrt(start_length_sq);
	const float result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
	const float angle = Math::atan2(axis_length, dot(p_to));
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

Vector3 Vector3::cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, float p_weight) const {
	Vector3 res;
	for (int i = 0; i < 3; i++) {
		res[i] = Math::cubic_interpolate(coord[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight);
	}
	return res;
}

Vector3 Vector3::cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, float p_weight, float p_b_t, float p_pre_a_t, float p_post_b_t) const {
	Vector3 res;
	for (int i = 0; i < 3; i++) {
		res[i] = Math::cubic_interpolate_in_time(coord[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	}
	return res;
}

Vector3 Vector3::bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, float p_t) const {
	Vector3 res;
	for (int i = 0; i < 3; i++) {
		res[i] = Math::bezier_interpolate(coord[i], p_control_1[i], p_control_2[i], p_end[i], p_t);
	}
	return res;
}

Vector3 Vector3::bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, float p_t) const {
	Vector3 res;
	for (int i = 0; i < 3; i++) {
		res[i] = Math::bezier_derivative(coord[i], p_control_1[i], p_control_2[i], p_end[i], p_t);
	}
	return res;
}

Vector3 Vector3::move_toward(const Vector3 &p_to, float p_delta) const {
	const Vector3 vd = p_to - *this;
	const float len = vd.length();
	return len <= p_delta || len < (float)CMP_EPSILON ? p_to : *this + vd / len * p_delta;
}

Vector2 Vector3::octahedron_encode() const {
	Vector3 n = *this;
	n /= Math::abs(n.x) + Math::abs(n.y) + Math::abs(n.z);
	Vector2 o;
	if (n.z >= 0.0f) {
		o.x = n.x;
		o.y = n.y;
	} else {
		o.x = (1.0f - Math::abs(n.y)) * (n.x >= 0.0f ? 1.0f : -1.0f);
		o.y = (1.0f - Math::abs(n.x)) * (n.y >= 0.0f ? 1.0f : -1.0f);
	}
	o.x = o.x * 0.5f + 0.5f;
	o.y = o.y * 0.5f + 0.5f;
	return o;
}

Vector3 Vector3::octahedron_decode(const Vector2 &p_oct) {
	const Vector2 f(p_oct.x * 2.0f - 1.0f, p_oct.y * 2.0f - 1.0f);
	Vector3 n(f.x, f.y, 1.0f - Math::abs(f.x) - Math::abs(f.y));
	const float t = CLAMP(-n.z, 0.0f, 1.0f);
	n.x += n.x >= 0 ? -t : t;
	n.y += n.y >= 0 ? -t : t;
	return n.normalized();
}

Vector2 Vector3::octahedron_tangent_encode(float p_sign) const {
	const float bias = 1.0f / 32767.0f;
	Vector2 res = octahedron_encode();
	res.y = MAX(res.y, bias);
	res.y = res.y * 0.5f + 0.5f;
	res.y = p_sign >= 0.0f ? res.y : 1 - res.y;
	return res;
}

Vector3 Vector3::octahedron_tangent_decode(const Vector2 &p_oct, float *r_sign) {
	Vector2 oct_compressed = p_oct;
	oct_compressed.y = oct_compressed.y * 2 - 1;
	*r_sign = oct_compressed.y >= 0.0f ? 1.0f : -1.0f;
	oct_compressed.y = Math::abs(oct_compressed.y);
	return Vector3::octahedron_decode(oct_compressed);
}

Vector3 Vector3::clamp(const Vector3 &p_min, const Vector3 &p_max) const {
	return Vector3(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z));
}

Vector3 Vector3::clampf(float p_min, float p_max) const {
	return Vector3(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max));
}

float Vector3::signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
	const Vector3 cross_to = cross(p_to);
	const float unsigned_angle = Math::atan2(cross_to.length(), dot(p_to));
	const float sign = cross_to.dot(p_axis);
	return (sign < 0) ? -unsigned_angle : unsigned_angle;
}

Vector3 Vector3::slide(const Vector3 &p_normal) const {
	ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector3(), "The normal Vector3 " + String(p_normal) + " must be normalized.");
	return *this - p_normal * dot(p_normal);
}

Vector3 Vector3::reflect(const Vector3 &p_normal) const {
	ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector3(), "The normal Vector3 " + String(p_normal) + " must be normalized.");
	return 2.0f * p_normal * dot(p_normal) - *this;
}

Basis Vector3::outer(const Vector3 &p_with) const {
	return Basis(p_with * x, p_with * y, p_with * z);
}

Vector3::operator String() const {
	return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ", " + String::num_real(z, true) + ")";
}

Vector3::operator Vector3i() const {
	return Vector3i(Math::trunc_to_int32_saturated(x), Math::trunc_to_int32_saturated(y), Math::trunc_to_int32_saturated(z));
}

Vector3 Vector3::get_any_perpendicular() const {
	if (unlikely(is_zero_approx())) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)", "The Vector3 must not be zero.");
		return Vector3(0, 0, 0);
	}
	const Vector3 a = abs();
	return cross((a.x <= a.y && a.x <= a.z) ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).normalized();
}
