#include "core/math/vector4.h"

#include "core/error/error_macros.h"
#include "core/math/vector4i.h"
#include "core/string/ustring.h"

Vector4::Axis Vector4::min_axis_index() const {
	uint32_t min_index = 0;
	float min_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (coord[i] <= min_value) {
			min_index = i;
			min_value = coord[i];
		}
	}
	return Vector4::Axis(min_index);
}

Vector4::Axis Vector4::max_axis_index() const {
	uint32_t max_index = 0;
	float max_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (coord[i] > max_value) {
			max_index = i;
			max_value = coord[i];
		}
	}
	return Vector4::Axis(max_index);
}

bool Vector4::is_equal_approx(const Vector4 &p_vec4) const {
	return Math::is_equal_approx(x, p_vec4.x) && Math::is_equal_approx(y, p_vec4.y) && Math::is_equal_approx(z, p_vec4.z) && Math::is_equal_approx(w, p_vec4.w);
}

bool Vector4::is_zero_approx() const {
	return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z) && Math::is_zero_approx(w);
}

bool Vector4::is_same(const Vector4 &p_vec4) const {
	return Math::is_same(x, p_vec4.x) && Math::is_same(y, p_vec4.y) && Math::is_same(z, p_vec4.z) && Math::is_same(w, p_vec4.w);
}

bool Vector4::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

void Vector4::normalize() {
	if (unlikely(!is_finite())) {
		_err_print_error("normalize", __FILE__, __LINE__, "Vector4 cannot be normalized, the elements must be finite. Making (0, 0, 0, 0) as a fallback.", "", false, ERR_HANDLER_WARNING);
		*this = Vector4();
		return;
	}
	const float lengthsq = length_squared();
	if (lengthsq != 0) {
		*this /= Math::sqrt(lengthsq);
	}
}

Vector4 Vector4::normalized() const {
	Vector4 v = *this;
	v.normalize();
	return v;
}

bool Vector4::is_normalized() const {
	const float l = length_squared();
	return l == 1.0f || Math::abs(l - 1.0f) < (float)UNIT_EPSILON;
}

Vector4 Vector4::cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, float p_weight) const {
	Vector4 res;
	for (int i = 0; i < 4; i++) {
		res[i] = Math::cubic_interpolate(coord[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight);
	}
	return res;
}

Vector4 Vector4::cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, float p_weight, float p_b_t, float p_pre_a_t, float p_post_b_t) const {
	Vector4 res;
	for (int i = 0; i < 4; i++) {
		res[i] = Math::cubic_interpolate_in_time(coord[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	}
	return res;
}

Vector4 Vector4::snapped(const Vector4 &p_step) const {
	Vector4 res;
	for (int i = 0; i < 4; i++) {
		res[i] = (float)Math::snapped((double)coord[i], (double)p_step[i]);
	}
	return res;
}

Vector4 Vector4::snappedf(float p_step) const {
	return snapped(Vector4(p_step, p_step, p_step, p_step));
}

Vector4 Vector4::clamp(const Vector4 &p_min, const Vector4 &p_max) const {
	return Vector4(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z), CLAMP(w, p_min.w, p_max.w));
}

Vector4 Vector4::clampf(float p_min, float p_max) const {
	return Vector4(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max), CLAMP(w, p_min, p_max));
}

Vector4::operator String() const {
	return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ", " + String::num_real(z, true) + ", " + String::num_real(w, true) + ")";
}

Vector4::operator Vector4i() const {
	return Vector4i(Math::trunc_to_int32_saturated(x), Math::trunc_to_int32_saturated(y), Math::trunc_to_int32_saturated(z), Math::trunc_to_int32_saturated(w));
}
