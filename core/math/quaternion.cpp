#include "core/math/quaternion.h"

#include "core/error/error_macros.h"
#include "core/math/basis.h"
#include "core/string/ustring.h"

#include <cmath>

namespace {

// The same rotation in the sign form that the matrix conversion produces,
// so that neighbouring keys agree on which of q and -q they use.
Quaternion _matrix_form(const Quaternion &p_q) {
	return Basis(p_q).get_rotation_quaternion();
}

} // namespace

Quaternion::Quaternion(const Vector3 &p_axis, float p_angle) {
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 " + String(p_axis) + " must be normalized.");
	const float d = p_axis.length();
	const float s = Math::sin(p_angle * 0.5f);
	const float c = Math::cos(p_angle * 0.5f);
	const float s_over_d = s / d;
	x = p_axis.x * s_over_d;
	y = p_axis.y * s_over_d;
	z = p_axis.z * s_over_d;
	w = c;
}

Quaternion::Quaternion(const Vector3 &p_v0, const Vector3 &p_v1) {
	ERR_FAIL_COND_MSG(p_v0.is_zero_approx() || p_v1.is_zero_approx(), "The vectors must not be zero.");
	const Vector3 n0 = p_v0.normalized();
	const Vector3 n1 = p_v1.normalized();
	const float d = n0.dot(n1);
	// 1 - 2^-22: closer than this the cross product carries no usable axis.
	if (Math::abs(d) > 0.99999976f) {
		if (d >= 0) {
			return;
		}
		// Opposite directions: a half turn about any perpendicular axis.
		const Vector3 axis = n0.get_any_perpendicular();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
		normalize();
		return;
	}
	const Vector3 c = n0.cross(n1);
	const float s = Math::sqrt((1.0f + d) * 2.0f);
	const float rs = 1.0f / s;
	x = c.x * rs;
	y = c.y * rs;
	z = c.z * rs;
	w = s * 0.5f;
	normalize();
}

float Quaternion::length() const {
	return Math::sqrt(length_squared());
}

void Quaternion::normalize() {
	if (unlikely(!is_finite())) {
		_err_print_error("normalize", __FILE__, __LINE__, "Quaternion cannot be normalized, the elements should be finite.", "", false, ERR_HANDLER_WARNING);
	}
	*this /= length();
}

Quaternion Quaternion::normalized() const {
	return *this / length();
}

bool Quaternion::is_normalized() const {
	const float l = length_squared();
	return l == 1.0f || Math::abs(l - 1.0f) < (float)UNIT_EPSILON;
}

bool Quaternion::is_equal_approx(const Quaternion &p_quaternion) const {
	return Math::is_equal_approx(x, p_quaternion.x) && Math::is_equal_approx(y, p_quaternion.y) && Math::is_equal_approx(z, p_quaternion.z) && Math::is_equal_approx(w, p_quaternion.w);
}

bool Quaternion::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

float Quaternion::angle_to(const Quaternion &p_to) const {
	const float d = dot(p_to);
	const float v = d * d * 2 - 1;
	// Rounding can push v just past 1.
	if (v > 1) {
		return 0;
	}
	return Math::acos(v);
}

Quaternion Quaternion::inverse() const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The quaternion " + String(*this) + " must be normalized.");
	return Quaternion(-x, -y, -z, w);
}

Vector3 Quaternion::get_axis() const {
	if (Math::abs(w) > 1 - CMP_EPSILON) {
		return Vector3(x, y, z);
	}
	const float r = 1.0f / Math::sqrt(1.0f - w * w);
	return Vector3(x * r, y * r, z * r);
}

float Quaternion::get_angle() const {
	if (w < -1.0f) {
		return (float)Math_TAU;
	}
	if (w > 1.0f) {
		return 0;
	}
	return 2 * Math::acos(w);
}

Quaternion Quaternion::log() const {
	const Vector3 src = get_axis() * get_angle();
	return Quaternion(src.x, src.y, src.z, 0);
}

Quaternion Quaternion::exp() const {
	Vector3 src(x, y, z);
	const float theta = src.length();
	src = src.normalized();
	if (theta < CMP_EPSILON || !src.is_normalized()) {
		return Quaternion();
	}
	return Quaternion(src, theta);
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	const float half_a1 = p_euler.y * 0.5f;
	const float half_a2 = p_euler.x * 0.5f;
	const float half_a3 = p_euler.z * 0.5f;

	const float cos_a1 = Math::cos(half_a1);
	const float sin_a1 = Math::sin(half_a1);
	const float cos_a2 = Math::cos(half_a2);
	const float sin_a2 = Math::sin(half_a2);
	const float cos_a3 = Math::cos(half_a3);
	const float sin_a3 = Math::sin(half_a3);

	return Quaternion(
			sin_a1 * cos_a2 * sin_a3 + cos_a1 * sin_a2 * cos_a3,
			sin_a1 * cos_a2 * cos_a3 - cos_a1 * sin_a2 * sin_a3,
			-sin_a1 * sin_a2 * cos_a3 + cos_a1 * cos_a2 * sin_a3,
			sin_a1 * sin_a2 * sin_a3 + cos_a1 * cos_a2 * cos_a3);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Vector3(0, 0, 0), "The quaternion " + String(*this) + " must be normalized.");
	return Basis(*this).get_euler(p_order);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, float p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + String(*this) + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), "The end quaternion " + String(p_to) + " must be normalized.");

	float cosom = dot(p_to);
	Quaternion to = p_to;
	// q and -q are the same rotation: take the one on the near side.
	if (cosom < 0.0f) {
		cosom = -cosom;
		to = -p_to;
	}

	float scale0;
	float scale1;
	if ((1.0f - cosom) > (float)CMP_EPSILON) {
		const float omega = Math::acos(cosom);
		const float sinom = Math::sin(omega);
		scale0 = (float)(Math::sin((1.0 - p_weight) * omega) / sinom);
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Too close for the sine ratio to be stable.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(
			scale0 * x + scale1 * to.x,
			scale0 * y + scale1 * to.y,
			scale0 * z + scale1 * to.z,
			scale0 * w + scale1 * to.w);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, float p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + String(*this) + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), "The end quaternion " + String(p_to) + " must be normalized.");

	const float d = dot(p_to);
	if (Math::abs(d) > 0.9999f) {
		return *this;
	}
	const float theta = Math::acos(d);
	const float sin_t = 1.0f / Math::sin(theta);
	const float new_factor = Math::sin(p_weight * theta) * sin_t;
	const float inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;
	return Quaternion(
			inv_factor * x + new_factor * p_to.x,
			inv_factor * y + new_factor * p_to.y,
			inv_factor * z + new_factor * p_to.z,
			inv_factor * w + new_factor * p_to.w);
}

namespace {

// The four keys of a spherical cubic, brought to one sign convention and
// onto the short arcs between neighbours.
struct CubicKeys {
	Quaternion from;
	Quaternion to;
	Quaternion pre;
	Quaternion post;

	CubicKeys(const Quaternion &p_from, const Quaternion &p_to, const Quaternion &p_pre, const Quaternion &p_post) :
			from(_matrix_form(p_from)), to(_matrix_form(p_to)), pre(_matrix_form(p_pre)), post(_matrix_form(p_post)) {
		if (std::signbit(from.dot(pre))) {
			pre = -pre;
		}
		const bool flip2 = std::signbit(from.dot(to));
		if (flip2) {
			to = -to;
		}
		if (flip2 ? to.dot(post) <= 0 : std::signbit(to.dot(post))) {
			post = -post;
		}
	}
};

// Blends the cubic taken in the space of the start key with the one taken in
// the space of the end key; each exponential map alone is ambiguous.
template <typename Cubic>
Quaternion _spherical_cubic(const CubicKeys &p_keys, float p_weight, const Cubic &p_cubic) {
	Quaternion q1;
	{
		const Quaternion from_inv = p_keys.from.inverse();
		const Quaternion ln_from(0, 0, 0, 0);
		const Quaternion ln_to = (from_inv * p_keys.to).log();
		const Quaternion ln_pre = (from_inv * p_keys.pre).log();
		const Quaternion ln_post = (from_inv * p_keys.post).log();
		Quaternion ln(0, 0, 0, 0);
		for (int i = 0; i < 3; i++) {
			ln[i] = p_cubic(ln_from[i], ln_to[i], ln_pre[i], ln_post[i]);
		}
		q1 = p_keys.from * ln.exp();
	}
	Quaternion q2;
	{
		const Quaternion to_inv = p_keys.to.inverse();
		const Quaternion ln_from = (to_inv * p_keys.from).log();
		const Quaternion ln_to(0, 0, 0, 0);
		const Quaternion ln_pre = (to_inv * p_keys.pre).log();
		const Quaternion ln_post = (to_inv * p_keys.post).log();
		Quaternion ln(0, 0, 0, 0);
		for (int i = 0; i < 3; i++) {
			ln[i] = p_cubic(ln_from[i], ln_to[i], ln_pre[i], ln_post[i]);
		}
		q2 = p_keys.to * ln.exp();
	}
	return q1.slerp(q2, p_weight);
}

} // namespace

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + String(*this) + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_b.is_normalized(), Quaternion(), "The end quaternion " + String(p_b) + " must be normalized.");

	const CubicKeys keys(*this, p_b, p_pre_a, p_post_b);
	return _spherical_cubic(keys, p_weight, [p_weight](float p_f, float p_t, float p_p, float p_q) {
		return Math::cubic_interpolate(p_f, p_t, p_p, p_q, p_weight);
	});
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight, float p_b_t, float p_pre_a_t, float p_post_b_t) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + String(*this) + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_b.is_normalized(), Quaternion(), "The end quaternion " + String(p_b) + " must be normalized.");

	const CubicKeys keys(*this, p_b, p_pre_a, p_post_b);
	return _spherical_cubic(keys, p_weight, [=](float p_f, float p_t, float p_p, float p_q) {
		return Math::cubic_interpolate_in_time(p_f, p_t, p_p, p_q, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	});
}

Quaternion::operator String() const {
	return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) + ", " + String::num_real(w, false) + ")";
}
