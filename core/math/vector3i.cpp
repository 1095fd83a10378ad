#include "core/math/vector3i.h"

#include "core/math/vector3.h"
#include "core/string/ustring.h"

Vector3i Vector3i::snapped(const Vector3i &p_step) const {
	return Vector3i(
			Math::trunc_to_int32_saturated(Math::snapped((double)x, (double)p_step.x)),
			Math::trunc_to_int32_saturated(Math::snapped((double)y, (double)p_step.y)),
			Math::trunc_to_int32_saturated(Math::snapped((double)z, (double)p_step.z)));
}

Vector3i Vector3i::snappedi(int32_t p_step) const {
	return snapped(Vector3i(p_step, p_step, p_step));
}

Vector3i::operator String() const {
	return "(" + int_to_string(x) + ", " + int_to_string(y) + ", " + int_to_string(z) + ")";
}

Vector3i::operator Vector3() const {
	return Vector3((float)x, (float)y, (float)z);
}
