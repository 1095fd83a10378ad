#include "core/math/vector2i.h"

#include "core/math/vector2.h"
#include "core/string/ustring.h"

Vector2i Vector2i::snapped(const Vector2i &p_step) const {
	return Vector2i(
			Math::trunc_to_int32_saturated(Math::snapped((double)x, (double)p_step.x)),
			Math::trunc_to_int32_saturated(Math::snapped((double)y, (double)p_step.y)));
}

Vector2i Vector2i::snappedi(int32_t p_step) const {
	return snapped(Vector2i(p_step, p_step));
}

Vector2i::operator String() const {
	return "(" + int_to_string(x) + ", " + int_to_string(y) + ")";
}

Vector2i::operator Vector2() const {
	return Vector2((float)x, (float)y);
}
