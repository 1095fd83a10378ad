#include "core/math/vector4i.h"

#include "core/math/vector4.h"
#include "core/string/ustring.h"

Vector4i::Axis Vector4i::min_axis_index() const {
	uint32_t min_index = 0;
	int32_t min_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (coord[i] <= min_value) {
			min_index = i;
			min_value = coord[i];
		}
	}
	return Vector4i::Axis(min_index);
}

Vector4i::Axis Vector4i::max_axis_index() const {
	uint32_t max_index = 0;
	int32_t max_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (coord[i] > max_value) {
			max_index = i;
			max_value = coord[i];
		}
	}
	return Vector4i::Axis(max_index);
}

Vector4i Vector4i::snapped(const Vector4i &p_step) const {
	Vector4i res;
	for (int i = 0; i < 4; i++) {
		res[i] = Math::trunc_to_int32_saturated(Math::snapped((double)coord[i], (double)p_step[i]));
	}
	return res;
}

Vector4i Vector4i::snappedi(int32_t p_step) const {
	return snapped(Vector4i(p_step, p_step, p_step, p_step));
}

Vector4i::operator String() const {
	return "(" + int_to_string(x) + ", " + int_to_string(y) + ", " + int_to_string(z) + ", " + int_to_string(w) + ")";
}

Vector4i::operator Vector4() const {
	return Vector4((float)x, (float)y, (float)z, (float)w);
}
