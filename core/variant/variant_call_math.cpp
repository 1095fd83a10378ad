// Built-in methods of vectors, rectangles, planes, quaternions and colours.

#include "core/variant/variant_call.h"

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

namespace {

template <typename... A>
Vector<String> sarray(A... p_names) {
	if constexpr (sizeof...(p_names) == 0) {
		return Vector<String>();
	} else {
		return Vector<String>{ String(p_names)... };
	}
}

template <typename... A>
Vector<Variant> varray(A... p_values) {
	if constexpr (sizeof...(p_values) == 0) {
		return Vector<Variant>();
	} else {
		return make_variant_vector(p_values...);
	}
}

// The plane tests answer with a point or with nothing; as methods
// they give the point or null, so their result type is open.
Variant plane_intersect_3(const Plane &p_self, const Plane &p_b, const Plane &p_c) {
	Vector3 point;
	if (p_self.intersect_3(p_b, p_c, &point)) {
		return point;
	}
	return Variant();
}

Variant plane_intersects_ray(const Plane &p_self, const Vector3 &p_from, const Vector3 &p_dir) {
	Vector3 point;
	if (p_self.intersects_ray(p_from, p_dir, &point)) {
		return point;
	}
	return Variant();
}

Variant plane_intersects_segment(const Plane &p_self, const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 point;
	if (p_self.intersects_segment(p_from, p_to, &point)) {
		return point;
	}
	return Variant();
}

} // namespace

// A method of the value type, bound by its own name.
#define BIND_METHOD(m_type, m_name, m_args, m_defaults) \
	register_builtin_method<BuiltinMember<&m_type::m_name>>(#m_name, m_args, m_defaults)

// A static operation of the value type, bound by its own name.
#define BIND_STATIC(m_type, m_variant_type, m_name, m_args, m_defaults) \
	register_builtin_method<BuiltinStatic<Variant::m_variant_type, &m_type::m_name>>(#m_name, m_args, m_defaults)

// A function of this file standing in for an operation the type lacks.
#define BIND_FUNCTION(m_name, m_function, m_args, m_defaults) \
	register_builtin_method<BuiltinFunction<&m_function>>(#m_name, m_args, m_defaults)

static void register_vector2_methods() {
	BIND_METHOD(Vector2, angle, sarray(), varray());
	BIND_METHOD(Vector2, angle_to, sarray("to"), varray());
	BIND_METHOD(Vector2, angle_to_point, sarray("to"), varray());
	BIND_METHOD(Vector2, direction_to, sarray("to"), varray());
	BIND_METHOD(Vector2, distance_to, sarray("to"), varray());
	BIND_METHOD(Vector2, distance_squared_to, sarray("to"), varray());
	BIND_METHOD(Vector2, length, sarray(), varray());
	BIND_METHOD(Vector2, length_squared, sarray(), varray());
	BIND_METHOD(Vector2, limit_length, sarray("length"), varray(1.0));
	BIND_METHOD(Vector2, normalized, sarray(), varray());
	BIND_METHOD(Vector2, is_normalized, sarray(), varray());
	BIND_METHOD(Vector2, is_equal_approx, sarray("to"), varray());
	BIND_METHOD(Vector2, is_zero_approx, sarray(), varray());
	BIND_METHOD(Vector2, is_finite, sarray(), varray());
	BIND_METHOD(Vector2, posmod, sarray("mod"), varray());
	BIND_METHOD(Vector2, posmodv, sarray("modv"), varray());
	BIND_METHOD(Vector2, project, sarray("b"), varray());
	BIND_METHOD(Vector2, lerp, sarray("to", "weight"), varray());
	BIND_METHOD(Vector2, slerp, sarray("to", "weight"), varray());
	BIND_METHOD(Vector2, cubic_interpolate, sarray("b", "pre_a", "post_b", "weight"), varray());
	BIND_METHOD(Vector2, cubic_interpolate_in_time, sarray("b", "pre_a", "post_b", "weight", "b_t", "pre_a_t", "post_b_t"), varray());
	BIND_METHOD(Vector2, bezier_interpolate, sarray("control_1", "control_2", "end", "t"), varray());
	BIND_METHOD(Vector2, bezier_derivative, sarray("control_1", "control_2", "end", "t"), varray());
	BIND_METHOD(Vector2, max_axis_index, sarray(), varray());
	BIND_METHOD(Vector2, min_axis_index, sarray(), varray());
	BIND_METHOD(Vector2, move_toward, sarray("to", "delta"), varray());
	BIND_METHOD(Vector2, rotated, sarray("angle"), varray());
	BIND_METHOD(Vector2, orthogonal, sarray(), varray());
	BIND_METHOD(Vector2, floor, sarray(), varray());
	BIND_METHOD(Vector2, ceil, sarray(), varray());
	BIND_METHOD(Vector2, round, sarray(), varray());
	BIND_METHOD(Vector2, aspect, sarray(), varray());
	BIND_METHOD(Vector2, dot, sarray("with"), varray());
	BIND_METHOD(Vector2, slide, sarray("n"), varray());
	BIND_METHOD(Vector2, bounce, sarray("n"), varray());
	BIND_METHOD(Vector2, reflect, sarray("line"), varray());
	BIND_METHOD(Vector2, cross, sarray("with"), varray());
	BIND_METHOD(Vector2, abs, sarray(), varray());
	BIND_METHOD(Vector2, sign, sarray(), varray());
	BIND_METHOD(Vector2, clamp, sarray("min", "max"), varray());
	BIND_METHOD(Vector2, clampf, sarray("min", "max"), varray());
	BIND_METHOD(Vector2, snapped, sarray("step"), varray());
	BIND_METHOD(Vector2, snappedf, sarray("step"), varray());
	BIND_METHOD(Vector2, min, sarray("with"), varray());
	BIND_METHOD(Vector2, minf, sarray("with"), varray());
	BIND_METHOD(Vector2, max, sarray("with"), varray());
	BIND_METHOD(Vector2, maxf, sarray("with"), varray());
	BIND_STATIC(Vector2, VECTOR2, from_angle, sarray("angle"), varray());
}

static void register_vector2i_methods() {
	BIND_METHOD(Vector2i, aspect, sarray(), varray());
	BIND_METHOD(Vector2i, max_axis_index, sarray(), varray());
	BIND_METHOD(Vector2i, min_axis_index, sarray(), varray());
	BIND_METHOD(Vector2i, distance_to, sarray("to"), varray());
	BIND_METHOD(Vector2i, distance_squared_to, sarray("to"), varray());
	BIND_METHOD(Vector2i, length, sarray(), varray());
	BIND_METHOD(Vector2i, length_squared, sarray(), varray());
	BIND_METHOD(Vector2i, sign, sarray(), varray());
	BIND_METHOD(Vector2i, abs, sarray(), varray());
	BIND_METHOD(Vector2i, clamp, sarray("min", "max"), varray());
	BIND_METHOD(Vector2i, clampi, sarray("min", "max"), varray());
	BIND_METHOD(Vector2i, snapped, sarray("step"), varray());
	BIND_METHOD(Vector2i, snappedi, sarray("step"), varray());
	BIND_METHOD(Vector2i, min, sarray("with"), varray());
	BIND_METHOD(Vector2i, mini, sarray("with"), varray());
	BIND_METHOD(Vector2i, max, sarray("with"), varray());
	BIND_METHOD(Vector2i, maxi, sarray("with"), varray());
}

static void register_rect2_methods() {
	BIND_METHOD(Rect2, get_center, sarray(), varray());
	BIND_METHOD(Rect2, get_area, sarray(), varray());
	BIND_METHOD(Rect2, has_area, sarray(), varray());
	BIND_METHOD(Rect2, has_point, sarray("point"), varray());
	BIND_METHOD(Rect2, is_equal_approx, sarray("rect"), varray());
	BIND_METHOD(Rect2, is_finite, sarray(), varray());
	BIND_METHOD(Rect2, intersects, sarray("b", "include_borders"), varray(false));
	BIND_METHOD(Rect2, encloses, sarray("b"), varray());
	BIND_METHOD(Rect2, intersection, sarray("b"), varray());
	BIND_METHOD(Rect2, merge, sarray("b"), varray());
	BIND_METHOD(Rect2, expand, sarray("to"), varray());
	BIND_METHOD(Rect2, get_support, sarray("direction"), varray());
	BIND_METHOD(Rect2, grow, sarray("amount"), varray());
	BIND_METHOD(Rect2, grow_side, sarray("side", "amount"), varray());
	BIND_METHOD(Rect2, grow_individual, sarray("left", "top", "right", "bottom"), varray());
	BIND_METHOD(Rect2, abs, sarray(), varray());
}

static void register_rect2i_methods() {
	BIND_METHOD(Rect2i, get_center, sarray(), varray());
	BIND_METHOD(Rect2i, get_area, sarray(), varray());
	BIND_METHOD(Rect2i, has_area, sarray(), varray());
	BIND_METHOD(Rect2i, has_point, sarray("point"), varray());
	BIND_METHOD(Rect2i, intersects, sarray("b"), varray());
	BIND_METHOD(Rect2i, encloses, sarray("b"), varray());
	BIND_METHOD(Rect2i, intersection, sarray("b"), varray());
	BIND_METHOD(Rect2i, merge, sarray("b"), varray());
	BIND_METHOD(Rect2i, expand, sarray("to"), varray());
	BIND_METHOD(Rect2i, grow, sarray("amount"), varray());
	BIND_METHOD(Rect2i, grow_side, sarray("side", "amount"), varray());
	BIND_METHOD(Rect2i, grow_individual, sarray("left", "top", "right", "bottom"), varray());
	BIND_METHOD(Rect2i, abs, sarray(), varray());
}

static void register_vector3_methods() {
	BIND_METHOD(Vector3, min_axis_index, sarray(), varray());
	BIND_METHOD(Vector3, max_axis_index, sarray(), varray());
	BIND_METHOD(Vector3, angle_to, sarray("to"), varray());
	BIND_METHOD(Vector3, signed_angle_to, sarray("to", "axis"), varray());
	BIND_METHOD(Vector3, direction_to, sarray("to"), varray());
	BIND_METHOD(Vector3, distance_to, sarray("to"), varray());
	BIND_METHOD(Vector3, distance_squared_to, sarray("to"), varray());
	BIND_METHOD(Vector3, length, sarray(), varray());
	BIND_METHOD(Vector3, length_squared, sarray(), varray());
	BIND_METHOD(Vector3, limit_length, sarray("length"), varray(1.0));
	BIND_METHOD(Vector3, normalized, sarray(), varray());
	BIND_METHOD(Vector3, is_normalized, sarray(), varray());
	BIND_METHOD(Vector3, is_equal_approx, sarray("to"), varray());
	BIND_METHOD(Vector3, is_zero_approx, sarray(), varray());
	BIND_METHOD(Vector3, is_finite, sarray(), varray());
	BIND_METHOD(Vector3, inverse, sarray(), varray());
	BIND_METHOD(Vector3, clamp, sarray("min", "max"), varray());
	BIND_METHOD(Vector3, clampf, sarray("min", "max"), varray());
	BIND_METHOD(Vector3, snapped, sarray("step"), varray());
	BIND_METHOD(Vector3, snappedf, sarray("step"), varray());
	BIND_METHOD(Vector3, rotated, sarray("axis", "angle"), varray());
	BIND_METHOD(Vector3, lerp, sarray("to", "weight"), varray());
	BIND_METHOD(Vector3, slerp, sarray("to", "weight"), varray());
	BIND_METHOD(Vector3, cubic_interpolate, sarray("b", "pre_a", "post_b", "weight"), varray());
	BIND_METHOD(Vector3, cubic_interpolate_in_time, sarray("b", "pre_a", "post_b", "weight", "b_t", "pre_a_t", "post_b_t"), varray());
	BIND_METHOD(Vector3, bezier_interpolate, sarray("control_1", "control_2", "end", "t"), varray());
	BIND_METHOD(Vector3, bezier_derivative, sarray("control_1", "control_2", "end", "t"), varray());
	BIND_METHOD(Vector3, move_toward, sarray("to", "delta"), varray());
	BIND_METHOD(Vector3, dot, sarray("with"), varray());
	BIND_METHOD(Vector3, cross, sarray("with"), varray());
	BIND_METHOD(Vector3, outer, sarray("with"), varray());
	BIND_METHOD(Vector3, abs, sarray(), varray());
	BIND_METHOD(Vector3, floor, sarray(), varray());
	BIND_METHOD(Vector3, ceil, sarray(), varray());
	BIND_METHOD(Vector3, round, sarray(), varray());
	BIND_METHOD(Vector3, posmod, sarray("mod"), varray());
	BIND_METHOD(Vector3, posmodv, sarray("modv"), varray());
	BIND_METHOD(Vector3, project, sarray("b"), varray());
	BIND_METHOD(Vector3, slide, sarray("n"), varray());
	BIND_METHOD(Vector3, bounce, sarray("n"), varray());
	BIND_METHOD(Vector3, reflect, sarray("n"), varray());
	BIND_METHOD(Vector3, sign, sarray(), varray());
	BIND_METHOD(Vector3, octahedron_encode, sarray(), varray());
	BIND_METHOD(Vector3, min, sarray("with"), varray());
	BIND_METHOD(Vector3, minf, sarray("with"), varray());
	BIND_METHOD(Vector3, max, sarray("with"), varray());
	BIND_METHOD(Vector3, maxf, sarray("with"), varray());
	BIND_STATIC(Vector3, VECTOR3, octahedron_decode, sarray("uv"), varray());
}

static void register_vector3i_methods() {
	BIND_METHOD(Vector3i, min_axis_index, sarray(), varray());
	BIND_METHOD(Vector3i, max_axis_index, sarray(), varray());
	BIND_METHOD(Vector3i, distance_to, sarray("to"), varray());
	BIND_METHOD(Vector3i, distance_squared_to, sarray("to"), varray());
	BIND_METHOD(Vector3i, length, sarray(), varray());
	BIND_METHOD(Vector3i, length_squared, sarray(), varray());
	BIND_METHOD(Vector3i, sign, sarray(), varray());
	BIND_METHOD(Vector3i, abs, sarray(), varray());
	BIND_METHOD(Vector3i, clamp, sarray("min", "max"), varray());
	BIND_METHOD(Vector3i, clampi, sarray("min", "max"), varray());
	BIND_METHOD(Vector3i, snapped, sarray("step"), varray());
	BIND_METHOD(Vector3i, snappedi, sarray("step"), varray());
	BIND_METHOD(Vector3i, min, sarray("with"), varray());
	BIND_METHOD(Vector3i, mini, sarray("with"), varray());
	BIND_METHOD(Vector3i, max, sarray("with"), varray());
	BIND_METHOD(Vector3i, maxi, sarray("with"), varray());
}

static void register_vector4_methods() {
	BIND_METHOD(Vector4, min_axis_index, sarray(), varray());
	BIND_METHOD(Vector4, max_axis_index, sarray(), varray());
	BIND_METHOD(Vector4, length, sarray(), varray());
	BIND_METHOD(Vector4, length_squared, sarray(), varray());
	BIND_METHOD(Vector4, abs, sarray(), varray());
	BIND_METHOD(Vector4, sign, sarray(), varray());
	BIND_METHOD(Vector4, floor, sarray(), varray());
	BIND_METHOD(Vector4, ceil, sarray(), varray());
	BIND_METHOD(Vector4, round, sarray(), varray());
	BIND_METHOD(Vector4, lerp, sarray("to", "weight"), varray());
	BIND_METHOD(Vector4, cubic_interpolate, sarray("b", "pre_a", "post_b", "weight"), varray());
	BIND_METHOD(Vector4, cubic_interpolate_in_time, sarray("b", "pre_a", "post_b", "weight", "b_t", "pre_a_t", "post_b_t"), varray());
	BIND_METHOD(Vector4, posmod, sarray("mod"), varray());
	BIND_METHOD(Vector4, posmodv, sarray("modv"), varray());
	BIND_METHOD(Vector4, snapped, sarray("step"), varray());
	BIND_METHOD(Vector4, snappedf, sarray("step"), varray());
	BIND_METHOD(Vector4, clamp, sarray("min", "max"), varray());
	BIND_METHOD(Vector4, clampf, sarray("min", "max"), varray());
	BIND_METHOD(Vector4, normalized, sarray(), varray());
	BIND_METHOD(Vector4, is_normalized, sarray(), varray());
	BIND_METHOD(Vector4, direction_to, sarray("to"), varray());
	BIND_METHOD(Vector4, distance_to, sarray("to"), varray());
	BIND_METHOD(Vector4, distance_squared_to, sarray("to"), varray());
	BIND_METHOD(Vector4, dot, sarray("with"), varray());
	BIND_METHOD(Vector4, inverse, sarray(), varray());
	BIND_METHOD(Vector4, is_equal_approx, sarray("to"), varray());
	BIND_METHOD(Vector4, is_zero_approx, sarray(), varray());
	BIND_METHOD(Vector4, is_finite, sarray(), varray());
	BIND_METHOD(Vector4, min, sarray("with"), varray());
	BIND_METHOD(Vector4, minf, sarray("with"), varray());
	BIND_METHOD(Vector4, max, sarray("with"), varray());
	BIND_METHOD(Vector4, maxf, sarray("with"), varray());
}

static void register_vector4i_methods() {
	BIND_METHOD(Vector4i, min_axis_index, sarray(), varray());
	BIND_METHOD(Vector4i, max_axis_index, sarray(), varray());
	BIND_METHOD(Vector4i, length, sarray(), varray());
	BIND_METHOD(Vector4i, length_squared, sarray(), varray());
	BIND_METHOD(Vector4i, sign, sarray(), varray());
	BIND_METHOD(Vector4i, abs, sarray(), varray());
	BIND_METHOD(Vector4i, clamp, sarray("min", "max"), varray());
	BIND_METHOD(Vector4i, clampi, sarray("min", "max"), varray());
	BIND_METHOD(Vector4i, snapped, sarray("step"), varray());
	BIND_METHOD(Vector4i, snappedi, sarray("step"), varray());
	BIND_METHOD(Vector4i, min, sarray("with"), varray());
	BIND_METHOD(Vector4i, mini, sarray("with"), varray());
	BIND_METHOD(Vector4i, max, sarray("with"), varray());
	BIND_METHOD(Vector4i, maxi, sarray("with"), varray());
	BIND_METHOD(Vector4i, distance_to, sarray("to"), varray());
	BIND_METHOD(Vector4i, distance_squared_to, sarray("to"), varray());
}

static void register_plane_methods() {
	BIND_METHOD(Plane, normalized, sarray(), varray());
	BIND_METHOD(Plane, get_center, sarray(), varray());
	BIND_METHOD(Plane, is_equal_approx, sarray("to_plane"), varray());
	BIND_METHOD(Plane, is_finite, sarray(), varray());
	BIND_METHOD(Plane, is_point_over, sarray("point"), varray());
	BIND_METHOD(Plane, distance_to, sarray("point"), varray());
	BIND_METHOD(Plane, has_point, sarray("point", "tolerance"), varray(1e-05));
	BIND_METHOD(Plane, project, sarray("point"), varray());
	BIND_FUNCTION(intersect_3, plane_intersect_3, sarray("b", "c"), varray());
	BIND_FUNCTION(intersects_ray, plane_intersects_ray, sarray("from", "dir"), varray());
	BIND_FUNCTION(intersects_segment, plane_intersects_segment, sarray("from", "to"), varray());
}

static void register_quaternion_methods() {
	BIND_METHOD(Quaternion, length, sarray(), varray());
	BIND_METHOD(Quaternion, length_squared, sarray(), varray());
	BIND_METHOD(Quaternion, normalized, sarray(), varray());
	BIND_METHOD(Quaternion, is_normalized, sarray(), varray());
	BIND_METHOD(Quaternion, is_equal_approx, sarray("to"), varray());
	BIND_METHOD(Quaternion, is_finite, sarray(), varray());
	BIND_METHOD(Quaternion, inverse, sarray(), varray());
	BIND_METHOD(Quaternion, log, sarray(), varray());
	BIND_METHOD(Quaternion, exp, sarray(), varray());
	BIND_METHOD(Quaternion, angle_to, sarray("to"), varray());
	BIND_METHOD(Quaternion, dot, sarray("with"), varray());
	BIND_METHOD(Quaternion, slerp, sarray("to", "weight"), varray());
	BIND_METHOD(Quaternion, slerpni, sarray("to", "weight"), varray());
	BIND_METHOD(Quaternion, spherical_cubic_interpolate, sarray("b", "pre_a", "post_b", "weight"), varray());
	BIND_METHOD(Quaternion, spherical_cubic_interpolate_in_time, sarray("b", "pre_a", "post_b", "weight", "b_t", "pre_a_t", "post_b_t"), varray());
	// 2 is the rotation order YXZ.
	BIND_METHOD(Quaternion, get_euler, sarray("order"), varray(2));
	BIND_STATIC(Quaternion, QUATERNION, from_euler, sarray("euler"), varray());
	BIND_METHOD(Quaternion, get_axis, sarray(), varray());
	BIND_METHOD(Quaternion, get_angle, sarray(), varray());
}

static void register_color_methods() {
	BIND_METHOD(Color, to_argb32, sarray(), varray());
	BIND_METHOD(Color, to_abgr32, sarray(), varray());
	BIND_METHOD(Color, to_rgba32, sarray(), varray());
	BIND_METHOD(Color, to_argb64, sarray(), varray());
	BIND_METHOD(Color, to_abgr64, sarray(), varray());
	BIND_METHOD(Color, to_rgba64, sarray(), varray());
	BIND_METHOD(Color, to_html, sarray("with_alpha"), varray(true));
	BIND_METHOD(Color, clamp, sarray("min", "max"), varray(Color(0, 0, 0, 0), Color(1, 1, 1, 1)));
	BIND_METHOD(Color, inverted, sarray(), varray());
	BIND_METHOD(Color, lerp, sarray("to", "weight"), varray());
	BIND_METHOD(Color, lightened, sarray("amount"), varray());
	BIND_METHOD(Color, darkened, sarray("amount"), varray());
	BIND_METHOD(Color, blend, sarray("over"), varray());
	BIND_METHOD(Color, get_luminance, sarray(), varray());
	BIND_METHOD(Color, srgb_to_linear, sarray(), varray());
	BIND_METHOD(Color, linear_to_srgb, sarray(), varray());
	BIND_METHOD(Color, is_equal_approx, sarray("to"), varray());
	BIND_STATIC(Color, COLOR, hex, sarray("hex"), varray());
	BIND_STATIC(Color, COLOR, hex64, sarray("hex"), varray());
	BIND_STATIC(Color, COLOR, html, sarray("rgba"), varray());
	BIND_STATIC(Color, COLOR, html_is_valid, sarray("color"), varray());
	BIND_STATIC(Color, COLOR, from_string, sarray("str", "default"), varray());
	BIND_STATIC(Color, COLOR, from_hsv, sarray("h", "s", "v", "alpha"), varray(1.0));
	BIND_STATIC(Color, COLOR, from_ok_hsl, sarray("h", "s", "l", "alpha"), varray(1.0));
	BIND_STATIC(Color, COLOR, from_rgbe9995, sarray("rgbe"), varray());
	BIND_STATIC(Color, COLOR, from_rgba8, sarray("r8", "g8", "b8", "a8"), varray(255));
}

#undef BIND_FUNCTION
#undef BIND_STATIC
#undef BIND_METHOD

void register_builtin_methods_math() {
	register_vector2_methods();
	register_vector2i_methods();
	register_rect2_methods();
	register_rect2i_methods();
	register_vector3_methods();
	register_vector3i_methods();
	register_vector4_methods();
	register_vector4i_methods();
	register_plane_methods();
	register_quaternion_methods();
	register_color_methods();
}
