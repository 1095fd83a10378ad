#include "core/math/math_fieldwise.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstddef>

namespace {

// Names are tried in table order; the first match copies that one number.
// p_component gives a reference to the numbered component of a value.
template <typename T, size_t N, typename F>
T assign_named(const T &p_target, const T &p_source, const String &p_field, const char *const (&p_names)[N], F p_component) {
	T target = p_target;
	T source = p_source;
	for (size_t i = 0; i < N; i++) {
		if (p_field == p_names[i]) {
			p_component(target, (int)i) = p_component(source, (int)i);
			break;
		}
	}
	return target;
}

const char *const NAMES_XY[] = { "x", "y" };
const char *const NAMES_RECT[] = { "x", "y", "w", "h" };
const char *const NAMES_XYZ[] = { "x", "y", "z" };
const char *const NAMES_TRANSFORM_2D[] = { "xx", "xy", "yx", "yy", "ox", "oy" };
const char *const NAMES_XYZW[] = { "x", "y", "z", "w" };
const char *const NAMES_PLANE[] = { "x", "y", "z", "d" };
const char *const NAMES_AABB[] = { "px", "py", "pz", "sx", "sy", "sz" };
const char *const NAMES_BASIS[] = { "xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz" };
const char *const NAMES_TRANSFORM_3D[] = { "xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz", "xo", "yo", "zo" };
const char *const NAMES_PROJECTION[] = { "xx", "xy", "xz", "xw", "yx", "yy", "yz", "yw", "zx", "zy", "zz", "zw", "xo", "yo", "zo", "wo" };

} // namespace

Vector2 fieldwise_assign(const Vector2 &p_target, const Vector2 &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_XY, [](Vector2 &v, int i) -> float & { return v[i]; });
}

Vector2i fieldwise_assign(const Vector2i &p_target, const Vector2i &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_XY, [](Vector2i &v, int i) -> int32_t & { return v[i]; });
}

Rect2 fieldwise_assign(const Rect2 &p_target, const Rect2 &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_RECT, [](Rect2 &r, int i) -> float & { return i < 2 ? r.position[i] : r.size[i - 2]; });
}

Rect2i fieldwise_assign(const Rect2i &p_target, const Rect2i &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_RECT, [](Rect2i &r, int i) -> int32_t & { return i < 2 ? r.position[i] : r.size[i - 2]; });
}

Vector3 fieldwise_assign(const Vector3 &p_target, const Vector3 &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_XYZ, [](Vector3 &v, int i) -> float & { return v[i]; });
}

Vector3i fieldwise_assign(const Vector3i &p_target, const Vector3i &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_XYZ, [](Vector3i &v, int i) -> int32_t & { return v[i]; });
}

Transform2D fieldwise_assign(const Transform2D &p_target, const Transform2D &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_TRANSFORM_2D, [](Transform2D &t, int i) -> float & { return t.columns[i / 2][i % 2]; });
}

Vector4 fieldwise_assign(const Vector4 &p_target, const Vector4 &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_XYZW, [](Vector4 &v, int i) -> float & { return v[i]; });
}

Vector4i fieldwise_assign(const Vector4i &p_target, const Vector4i &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_XYZW, [](Vector4i &v, int i) -> int32_t & { return v[i]; });
}

Plane fieldwise_assign(const Plane &p_target, const Plane &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_PLANE, [](Plane &p, int i) -> float & { return i < 3 ? p.normal[i] : p.d; });
}

Quaternion fieldwise_assign(const Quaternion &p_target, const Quaternion &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_XYZW, [](Quaternion &q, int i) -> float & { return q[i]; });
}

AABB fieldwise_assign(const AABB &p_target, const AABB &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_AABB, [](AABB &b, int i) -> float & { return i < 3 ? b.position[i] : b.size[i - 3]; });
}

Basis fieldwise_assign(const Basis &p_target, const Basis &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_BASIS, [](Basis &b, int i) -> float & { return b.rows[i / 3][i % 3]; });
}

Transform3D fieldwise_assign(const Transform3D &p_target, const Transform3D &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_TRANSFORM_3D, [](Transform3D &t, int i) -> float & { return i < 9 ? t.basis.rows[i / 3][i % 3] : t.origin[i - 9]; });
}

Projection fieldwise_assign(const Projection &p_target, const Projection &p_source, const String &p_field) {
	return assign_named(p_target, p_source, p_field, NAMES_PROJECTION, [](Projection &p, int i) -> float & { return p.columns[i / 4][i % 4]; });
}

Variant fieldwise_assign(const Variant &p_target, const Variant &p_source, const String &p_field) {
	ERR_FAIL_COND_V(p_target.get_type() != p_source.get_type(), p_target);

#define FIELDWISE_CASE(m_type, m_enum) \
	case Variant::m_enum:              \
		return Variant(fieldwise_assign(p_target.operator m_type(), p_source.operator m_type(), p_field));

	switch (p_target.get_type()) {
		FIELDWISE_CASE(Vector2, VECTOR2)
		FIELDWISE_CASE(Vector2i, VECTOR2I)
		FIELDWISE_CASE(Rect2, RECT2)
		FIELDWISE_CASE(Rect2i, RECT2I)
		FIELDWISE_CASE(Vector3, VECTOR3)
		FIELDWISE_CASE(Vector3i, VECTOR3I)
		FIELDWISE_CASE(Transform2D, TRANSFORM2D)
		FIELDWISE_CASE(Vector4, VECTOR4)
		FIELDWISE_CASE(Vector4i, VECTOR4I)
		FIELDWISE_CASE(Plane, PLANE)
		FIELDWISE_CASE(Quaternion, QUATERNION)
		FIELDWISE_CASE(::AABB, AABB)
		FIELDWISE_CASE(Basis, BASIS)
		FIELDWISE_CASE(Transform3D, TRANSFORM3D)
		FIELDWISE_CASE(Projection, PROJECTION)
		default:
			break;
	}
#undef FIELDWISE_CASE

	ERR_FAIL_V(p_target);
}
