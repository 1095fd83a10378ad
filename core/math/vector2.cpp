#include "core/math/vector2.h"

#include "core/error/error_macros.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"

void Vector2::normalize() {
	if (unlikely(!is_finite())) {
		_err_print_error("normalize", __FILE__, __LINE__, "Vector2 cannot be normalized, the elements must be finite. Making (0, 0) as a fallback.", "", false, ERR_HANDLER_WARNING);
		x = 0;
		y = 0;
		return;
	}
	const float l = x * x + y * y;
	if (l != 0) {
		const float len = Math::sqrt(l);
		x /= len;
		y /= len;
	}
}

Vector2 Vector2::normalized() const {
	Vector2 v = *this;
	v.normalize();
	return v;
}

bool Vector2::is_normalized() const {
	const float l = length_squared();
	return l == 1.0f || Math::abs(l - 1.0f) < (float)UNIT_EPSILON;
}

Vector2 Vector2::limit_length(float p_len) const {
	const float l = length();
	Vector2 v = *this;
	if (l > 0 && p_len < l) {
		v /= l;
		v *= p_len;
	}
	return v;
}

Vector2 Vector2::rotated(float p_by) const {
	const float sine = Math::sin(p_by);
	const float cosi = Math::cos(p_by);
	return Vector2(x * cosi - y * sine, x * sine + y * cosi);
}

Vector2 Vector2::slerp(const Vector2 &p_to, float p_weight) const {
	const float start_length_sq = length_squared();
	const float end_length_sq = p_to.length_squared();
	if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		// Zero length vectors have no angle, so the best we can do is lerp.
		return lerp(p_to, p_weight);
	}
	const float start_length = Math::sqrt(start_length_sq);
	const float result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
	const float angle = angle_to(p_to);
	return rotated(angle * p_weight) * (result_length / start_length);
}

Vector2 Vector2::cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, float p_weight) const {
	return Vector2(
			Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
			Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight));
}

Vector2 Vector2::cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, float p_weight, float p_b_t, float p_pre_a_t, float p_post_b_t) const {
	return Vector2(
			Math::cubic_interpolate_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
			Math::cubic_interpolate_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
}

Vector2 Vector2::bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, float p_t) const {
	return Vector2(
			Math::bezier_interpolate(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
			Math::bezier_interpolate(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
}

Vector2 Vector2::bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, float p_t) const {
	return Vector2(
			Math::bezier_derivative(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
			Math::bezier_derivative(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
}

Vector2 Vector2::move_toward(const Vector2 &p_to, float p_delta) const {
	const Vector2 vd = p_to - *this;
	const float len = vd.length();
	return len <= p_delta || len < (float)CMP_EPSILON ? p_to : *this + vd / len * p_delta;
}

Vector2 Vector2::slide(const Vector2 &p_normal) const {
	ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector2(), "The normal Vector2 " + String(p_normal) + "must be normalized.");
	return *this - p_normal * dot(p_normal);
}

Vector2 Vector2::reflect(const Vector2 &p_normal) const {
	ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector2(), "The normal Vector2 " + String(p_normal) + "must be normalized.");
	return 2.0f * p_normal * dot(p_normal) - *this;
}

Vector2 Vector2::snapped(const Vector2 &p_step) const {
	return Vector2(
			(float)Math::snapped((double)x, (double)p_step.x),
			(float)Math::snapped((double)y, (double)p_step.y));
}

Vector2 Vector2::snappedf(float p_step) const {
	return snapped(Vector2(p_step, p_step));
}

Vector2 Vector2::clamp(const Vector2 &p_min, const Vector2 &p_max) const {
	return Vector2(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y));
}

Vector2 Vector2::clampf(float p_min, float p_max) const {
	return Vector2(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max));
}

Vector2::operator String() const {
	return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ")";
}

Vector2::operator Vector2i() const {
	return Vector2i(Math::trunc_to_int32_saturated(x), Math::trunc_to_int32_saturated(y));
}
