// Built-in methods of transforms, bounds, projections, dictionaries, callables, signals, node paths and RIDs.

#include "core/variant/variant_call.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <cmath>

namespace {

template <typename... A>
Vector<String> sarray(A... p_names) {
	Vector<String> names;
	(names.push_back(String(p_names)), ...);
	return names;
}

template <typename... A>
Vector<Variant> varray(A... p_values) {
	Vector<Variant> values;
	(values.push_back(Variant(p_values)), ...);
	return values;
}

// ---------------------------------------------------------------------------
// Operations without a member of their own

// The point where the segment meets the box, or NIL when it misses.
Variant aabb_intersects_segment(const AABB &p_self, const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 point;
	if (p_self.intersects_segment(p_from, p_to, &point)) {
		return point;
	}
	return Variant();
}

// The entry point of the ray, its start when that lies inside, or NIL.
Variant aabb_intersects_ray(const AABB &p_self, const Vector3 &p_from, const Vector3 &p_dir) {
	Vector3 point;
	bool inside = false;
	if (!p_self.find_intersects_ray(p_from, p_dir, inside, &point)) {
		return Variant();
	}
	if (inside) {
		return p_from;
	}
	return point;
}

// Vertical field of view for a horizontal one; the mix of single and double
// precision steps keeps the results bit-identical to the renderer's.
float projection_get_fovy(float p_fovx, float p_aspect) {
	const float radians = p_fovx * 0.017453292f;
	const double half_tan = std::tan(double(radians) * 0.5);
	const double half_angle = std::atan(double(p_aspect) * half_tan);
	return float((half_angle + half_angle) * 57.29577951308232);
}

// The index is read as unsigned 32 bits; anything past the last plane gives
// the zero plane without ever forming an out-of-range enumeration value.
Plane projection_get_projection_plane(const Projection &p_self, int64_t p_plane) {
	const uint32_t index = uint32_t(uint64_t(p_plane));
	if (index > uint32_t(Projection::PLANE_BOTTOM)) {
		return Plane();
	}
	return p_self.get_projection_plane(Projection::Planes(index));
}

// The member takes an optional validity out-parameter that scripts never see.
int callable_get_argument_count(const Callable &p_self) {
	return p_self.get_argument_count();
}

// Registered as changing its base, although it does not, so that const calls
// refuse it.
Callable callable_bindv(Callable &p_self, const Array &p_arguments) {
	return p_self.bindv(p_arguments);
}

// A method without arguments returning the live object behind a callable or
// signal. The result is assigned whole on every path: an object result has no
// payload that the generic wrappers could write in place.
template <typename T, Object *(T::*M)() const>
struct ObjectResultMethod {
	static constexpr Variant::Type BASE_TYPE = TypeDescription<T>::VARIANT_TYPE;

	static Variant::Type get_argument_type(int) { return Variant::NIL; }

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		static constexpr Variant::Type no_types[1] = { Variant::NIL };
		const Variant *argv[1] = {};
		if (!builtin_prepare_arguments(no_types, 0, p_args, p_argcount, p_defaults, r_error, argv)) {
			return;
		}
		r_ret = Variant(static_cast<const Object *>((VariantCallAccess::get<T>(p_base)->*M)()));
	}

	static void validated_call(Variant *p_base, const Variant **, int, Variant *r_ret) {
		*r_ret = Variant(static_cast<const Object *>((VariantCallAccess::get<T>(p_base)->*M)()));
	}

	static void ptrcall(void *p_base, const void **, void *r_ret, int) {
		*static_cast<Object **>(r_ret) = (static_cast<const T *>(p_base)->*M)();
	}

	static BuiltinMethodRecord make_record() {
		BuiltinMethodRecord record;
		record.call = &call;
		record.validated_call = &validated_call;
		record.ptrcall = &ptrcall;
		record.is_const = true;
		record.has_return_value = true;
		record.return_type = Variant::OBJECT;
		record.argument_count = 0;
		record.get_argument_type = &get_argument_type;
		return record;
	}
};

// ---------------------------------------------------------------------------
// Methods taking any number of arguments

void callable_call(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	p_self.callp(p_args, p_argcount, r_ret, r_error);
}

// Queues the call; the result and the error are left as they were.
void callable_call_deferred(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	(void)r_error;
	p_self.call_deferredp(p_args, p_argcount);
}

// Emits; the error code is discarded and the result left as it was.
void signal_emit(const Signal &p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	(void)r_error;
	(void)p_self.emit(p_args, p_argcount);
}

int64_t signal_connect(Signal &p_self, const Callable &p_callable, uint32_t p_flags) {
	return int64_t(p_self.connect(p_callable, p_flags));
}

void callable_rpc(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	(void)p_self.rpcp(0, p_args, p_argcount, r_error);
}

void callable_rpc_id(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_ret;
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	// Exactly an integer: nothing is converted into a peer id.
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return;
	}
	const int peer_id = int(int32_t(uint32_t(uint64_t(p_args[0]->operator int64_t()))));
	(void)p_self.rpcp(peer_id, p_args + 1, p_argcount - 1, r_error);
}

void callable_bind(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	(void)r_error;
	r_ret = p_self.bindp(p_args, p_argcount);
}

// ---------------------------------------------------------------------------
// Registration, one type after another in their fixed order

#define BIND_METHOD(m_name, m_member, m_args, m_defaults) \
	register_builtin_method<BuiltinMember<m_member>>(#m_name, m_args, m_defaults)
#define BIND_FUNCTION(m_name, m_function, m_args, m_defaults) \
	register_builtin_method<BuiltinFunction<m_function>>(#m_name, m_args, m_defaults)
#define BIND_STATIC(m_type, m_name, m_function, m_args, m_defaults) \
	register_builtin_method<BuiltinStatic<Variant::m_type, m_function>>(#m_name, m_args, m_defaults)

void register_rid_methods() {
	BIND_METHOD(is_valid, &::RID::is_valid, sarray(), varray());
	BIND_METHOD(get_id, &::RID::get_id, sarray(), varray());
}

void register_node_path_methods() {
	BIND_METHOD(is_absolute, &NodePath::is_absolute, sarray(), varray());
	BIND_METHOD(get_name_count, &NodePath::get_name_count, sarray(), varray());
	BIND_METHOD(get_name, &NodePath::get_name, sarray("idx"), varray());
	BIND_METHOD(get_subname_count, &NodePath::get_subname_count, sarray(), varray());
	BIND_METHOD(hash, &NodePath::hash, sarray(), varray());
	BIND_METHOD(get_subname, &NodePath::get_subname, sarray("idx"), varray());
	BIND_METHOD(get_concatenated_names, &NodePath::get_concatenated_names, sarray(), varray());
	BIND_METHOD(get_concatenated_subnames, &NodePath::get_concatenated_subnames, sarray(), varray());
	// The default is the largest 32-bit index, clamped by the path itself.
	BIND_METHOD(slice, &NodePath::slice, sarray("begin", "end"), varray(int64_t(INT32_MAX)));
	BIND_METHOD(get_as_property_path, &NodePath::get_as_property_path, sarray(), varray());
	BIND_METHOD(is_empty, &NodePath::is_empty, sarray(), varray());
}

void register_callable_methods() {
	BIND_STATIC(CALLABLE, create, &Callable::create, sarray("variant", "method"), varray());
	BIND_METHOD(callv, &Callable::callv, sarray("arguments"), varray());
	BIND_METHOD(is_null, &Callable::is_null, sarray(), varray());
	BIND_METHOD(is_custom, &Callable::is_custom, sarray(), varray());
	BIND_METHOD(is_standard, &Callable::is_standard, sarray(), varray());
	BIND_METHOD(is_valid, &Callable::is_valid, sarray(), varray());
	register_builtin_method<ObjectResultMethod<Callable, &Callable::get_object>>("get_object", sarray(), varray());
	BIND_METHOD(get_object_id, &Callable::get_object_id, sarray(), varray());
	BIND_METHOD(get_method, &Callable::get_method, sarray(), varray());
	BIND_FUNCTION(get_argument_count, &callable_get_argument_count, sarray(), varray());
	BIND_METHOD(get_bound_arguments_count, &Callable::get_bound_arguments_count, sarray(), varray());
	BIND_METHOD(get_bound_arguments, &Callable::get_bound_arguments, sarray(), varray());
	BIND_METHOD(get_unbound_arguments_count, &Callable::get_unbound_arguments_count, sarray(), varray());
	BIND_METHOD(hash, &Callable::hash, sarray(), varray());
	BIND_FUNCTION(bindv, &callable_bindv, sarray("arguments"), varray());
	BIND_METHOD(unbind, &Callable::unbind, sarray("argcount"), varray());
	register_builtin_method<BuiltinVararg<&callable_call, Variant>>("call", sarray(), varray());
	register_builtin_method<BuiltinVararg<&callable_call_deferred, void>>("call_deferred", sarray(), varray());
	register_builtin_method<BuiltinVararg<&callable_rpc, void>>("rpc", sarray(), varray());
	register_builtin_method<BuiltinVararg<&callable_rpc_id, void, 1, Variant::INT>>("rpc_id", sarray("peer_id"), varray());
	register_builtin_method<BuiltinVararg<&callable_bind, Callable>>("bind", sarray(), varray());
}

void register_signal_methods() {
	BIND_METHOD(is_null, &Signal::is_null, sarray(), varray());
	register_builtin_method<ObjectResultMethod<Signal, &Signal::get_object>>("get_object", sarray(), varray());
	BIND_METHOD(get_object_id, &Signal::get_object_id, sarray(), varray());
	BIND_METHOD(get_name, &Signal::get_name, sarray(), varray());
	BIND_FUNCTION(connect, &signal_connect, sarray("callable", "flags"), varray(int64_t(0)));
	BIND_METHOD(disconnect, &Signal::disconnect, sarray("callable"), varray());
	BIND_METHOD(is_connected, &Signal::is_connected, sarray("callable"), varray());
	BIND_METHOD(get_connections, &Signal::get_connections, sarray(), varray());
	BIND_METHOD(has_connections, &Signal::has_connections, sarray(), varray());
	register_builtin_method<BuiltinVararg<&signal_emit, void>>("emit", sarray(), varray());
}

void register_transform_2d_methods() {
	BIND_METHOD(inverse, &Transform2D::inverse, sarray(), varray());
	BIND_METHOD(affine_inverse, &Transform2D::affine_inverse, sarray(), varray());
	BIND_METHOD(get_rotation, &Transform2D::get_rotation, sarray(), varray());
	BIND_METHOD(get_origin, &Transform2D::get_origin, sarray(), varray());
	BIND_METHOD(get_scale, &Transform2D::get_scale, sarray(), varray());
	BIND_METHOD(get_skew, &Transform2D::get_skew, sarray(), varray());
	BIND_METHOD(orthonormalized, &Transform2D::orthonormalized, sarray(), varray());
	BIND_METHOD(rotated, &Transform2D::rotated, sarray("angle"), varray());
	BIND_METHOD(rotated_local, &Transform2D::rotated_local, sarray("angle"), varray());
	BIND_METHOD(scaled, &Transform2D::scaled, sarray("scale"), varray());
	BIND_METHOD(scaled_local, &Transform2D::scaled_local, sarray("scale"), varray());
	BIND_METHOD(translated, &Transform2D::translated, sarray("offset"), varray());
	BIND_METHOD(translated_local, &Transform2D::translated_local, sarray("offset"), varray());
	BIND_METHOD(determinant, &Transform2D::determinant, sarray(), varray());
	BIND_METHOD(basis_xform, &Transform2D::basis_xform, sarray("v"), varray());
	BIND_METHOD(basis_xform_inv, &Transform2D::basis_xform_inv, sarray("v"), varray());
	BIND_METHOD(interpolate_with, &Transform2D::interpolate_with, sarray("xform", "weight"), varray());
	BIND_METHOD(is_conformal, &Transform2D::is_conformal, sarray(), varray());
	BIND_METHOD(is_equal_approx, &Transform2D::is_equal_approx, sarray("xform"), varray());
	BIND_METHOD(is_finite, &Transform2D::is_finite, sarray(), varray());
	BIND_METHOD(looking_at, &Transform2D::looking_at, sarray("target"), varray(Vector2()));
}

void register_basis_methods() {
	BIND_METHOD(inverse, &Basis::inverse, sarray(), varray());
	BIND_METHOD(transposed, &Basis::transposed, sarray(), varray());
	BIND_METHOD(orthonormalized, &Basis::orthonormalized, sarray(), varray());
	BIND_METHOD(determinant, &Basis::determinant, sarray(), varray());
	BIND_METHOD(rotated, static_cast<Basis (Basis::*)(const Vector3 &, float) const>(&Basis::rotated), sarray("axis", "angle"), varray());
	BIND_METHOD(scaled, &Basis::scaled, sarray("scale"), varray());
	BIND_METHOD(scaled_local, &Basis::scaled_local, sarray("scale"), varray());
	BIND_METHOD(get_scale, &Basis::get_scale, sarray(), varray());
	BIND_METHOD(get_euler, &Basis::get_euler, sarray("order"), varray(int64_t(EULER_ORDER_YXZ)));
	BIND_METHOD(tdotx, &Basis::tdotx, sarray("with"), varray());
	BIND_METHOD(tdoty, &Basis::tdoty, sarray("with"), varray());
	BIND_METHOD(tdotz, &Basis::tdotz, sarray("with"), varray());
	BIND_METHOD(slerp, &Basis::slerp, sarray("to", "weight"), varray());
	BIND_METHOD(is_conformal, &Basis::is_conformal, sarray(), varray());
	BIND_METHOD(is_equal_approx, &Basis::is_equal_approx, sarray("b"), varray());
	BIND_METHOD(is_finite, &Basis::is_finite, sarray(), varray());
	BIND_METHOD(is_orthonormal, &Basis::is_orthonormal, sarray(), varray());
	BIND_METHOD(get_rotation_quaternion, &Basis::get_rotation_quaternion, sarray(), varray());
	BIND_STATIC(BASIS, looking_at, &Basis::looking_at, sarray("target", "up", "use_model_front"), varray(Vector3(0, 1, 0), false));
	BIND_STATIC(BASIS, from_scale, &Basis::from_scale, sarray("scale"), varray());
	BIND_STATIC(BASIS, from_euler, &Basis::from_euler, sarray("euler", "order"), varray(int64_t(EULER_ORDER_YXZ)));
}

void register_aabb_methods() {
	BIND_METHOD(abs, &AABB::abs, sarray(), varray());
	BIND_METHOD(get_center, &AABB::get_center, sarray(), varray());
	BIND_METHOD(get_volume, &AABB::get_volume, sarray(), varray());
	BIND_METHOD(has_volume, &AABB::has_volume, sarray(), varray());
	BIND_METHOD(has_surface, &AABB::has_surface, sarray(), varray());
	BIND_METHOD(has_point, &AABB::has_point, sarray("point"), varray());
	BIND_METHOD(is_equal_approx, &AABB::is_equal_approx, sarray("aabb"), varray());
	BIND_METHOD(is_finite, &AABB::is_finite, sarray(), varray());
	BIND_METHOD(intersects, &AABB::intersects, sarray("with"), varray());
	BIND_METHOD(encloses, &AABB::encloses, sarray("with"), varray());
	BIND_METHOD(intersects_plane, &AABB::intersects_plane, sarray("plane"), varray());
	BIND_METHOD(intersection, &AABB::intersection, sarray("with"), varray());
	BIND_METHOD(merge, &AABB::merge, sarray("with"), varray());
	BIND_METHOD(expand, &AABB::expand, sarray("to_point"), varray());
	BIND_METHOD(grow, &AABB::grow, sarray("by"), varray());
	BIND_METHOD(get_support, &AABB::get_support, sarray("direction"), varray());
	BIND_METHOD(get_longest_axis, &AABB::get_longest_axis, sarray(), varray());
	BIND_METHOD(get_longest_axis_index, &AABB::get_longest_axis_index, sarray(), varray());
	BIND_METHOD(get_longest_axis_size, &AABB::get_longest_axis_size, sarray(), varray());
	BIND_METHOD(get_shortest_axis, &AABB::get_shortest_axis, sarray(), varray());
	BIND_METHOD(get_shortest_axis_index, &AABB::get_shortest_axis_index, sarray(), varray());
	BIND_METHOD(get_shortest_axis_size, &AABB::get_shortest_axis_size, sarray(), varray());
	BIND_METHOD(get_endpoint, &AABB::get_endpoint, sarray("idx"), varray());
	BIND_FUNCTION(intersects_segment, &aabb_intersects_segment, sarray("from", "to"), varray());
	BIND_FUNCTION(intersects_ray, &aabb_intersects_ray, sarray("from", "dir"), varray());
}

void register_transform_3d_methods() {
	BIND_METHOD(inverse, &Transform3D::inverse, sarray(), varray());
	BIND_METHOD(affine_inverse, &Transform3D::affine_inverse, sarray(), varray());
	BIND_METHOD(orthonormalized, &Transform3D::orthonormalized, sarray(), varray());
	BIND_METHOD(rotated, &Transform3D::rotated, sarray("axis", "angle"), varray());
	BIND_METHOD(rotated_local, &Transform3D::rotated_local, sarray("axis", "angle"), varray());
	BIND_METHOD(scaled, &Transform3D::scaled, sarray("scale"), varray());
	BIND_METHOD(scaled_local, &Transform3D::scaled_local, sarray("scale"), varray());
	BIND_METHOD(translated, &Transform3D::translated, sarray("offset"), varray());
	BIND_METHOD(translated_local, &Transform3D::translated_local, sarray("offset"), varray());
	BIND_METHOD(looking_at, &Transform3D::looking_at, sarray("target", "up", "use_model_front"), varray(Vector3(0, 1, 0), false));
	BIND_METHOD(interpolate_with, &Transform3D::interpolate_with, sarray("xform", "weight"), varray());
	BIND_METHOD(is_equal_approx, &Transform3D::is_equal_approx, sarray("xform"), varray());
	BIND_METHOD(is_finite, &Transform3D::is_finite, sarray(), varray());
}

void register_projection_methods() {
	BIND_STATIC(PROJECTION, create_depth_correction, &Projection::create_depth_correction, sarray("flip_y"), varray());
	BIND_STATIC(PROJECTION, create_light_atlas_rect, &Projection::create_light_atlas_rect, sarray("rect"), varray());
	BIND_STATIC(PROJECTION, create_perspective, &Projection::create_perspective, sarray("fovy", "aspect", "z_near", "z_far", "flip_fov"), varray(false));
	BIND_STATIC(PROJECTION, create_perspective_hmd, &Projection::create_perspective_hmd, sarray("fovy", "aspect", "z_near", "z_far", "flip_fov", "eye", "intraocular_dist", "convergence_dist"), varray());
	BIND_STATIC(PROJECTION, create_for_hmd, &Projection::create_for_hmd, sarray("eye", "aspect", "intraocular_dist", "display_width", "display_to_lens", "oversample", "z_near", "z_far"), varray());
	BIND_STATIC(PROJECTION, create_orthogonal, &Projection::create_orthogonal, sarray("left", "right", "bottom", "top", "z_near", "z_far"), varray());
	BIND_STATIC(PROJECTION, create_orthogonal_aspect, &Projection::create_orthogonal_aspect, sarray("size", "aspect", "z_near", "z_far", "flip_fov"), varray(false));
	BIND_STATIC(PROJECTION, create_frustum, &Projection::create_frustum, sarray("left", "right", "bottom", "top", "z_near", "z_far"), varray());
	BIND_STATIC(PROJECTION, create_frustum_aspect, &Projection::create_frustum_aspect, sarray("size", "aspect", "offset", "z_near", "z_far", "flip_fov"), varray(false));
	BIND_STATIC(PROJECTION, create_fit_aabb, &Projection::create_fit_aabb, sarray("aabb"), varray());
	BIND_METHOD(determinant, &Projection::determinant, sarray(), varray());
	BIND_METHOD(perspective_znear_adjusted, &Projection::perspective_znear_adjusted, sarray("new_znear"), varray());
	BIND_FUNCTION(get_projection_plane, &projection_get_projection_plane, sarray("plane"), varray());
	BIND_METHOD(flipped_y, &Projection::flipped_y, sarray(), varray());
	BIND_METHOD(jitter_offseted, &Projection::jitter_offseted, sarray("offset"), varray());
	BIND_STATIC(PROJECTION, get_fovy, &projection_get_fovy, sarray("fovx", "aspect"), varray());
	BIND_METHOD(get_z_far, &Projection::get_z_far, sarray(), varray());
	BIND_METHOD(get_z_near, &Projection::get_z_near, sarray(), varray());
	BIND_METHOD(get_aspect, &Projection::get_aspect, sarray(), varray());
	BIND_METHOD(get_fov, &Projection::get_fov, sarray(), varray());
	BIND_METHOD(is_orthogonal, &Projection::is_orthogonal, sarray(), varray());
	BIND_METHOD(get_viewport_half_extents, &Projection::get_viewport_half_extents, sarray(), varray());
	BIND_METHOD(get_far_plane_half_extents, &Projection::get_far_plane_half_extents, sarray(), varray());
	BIND_METHOD(inverse, &Projection::inverse, sarray(), varray());
	BIND_METHOD(get_pixels_per_meter, &Projection::get_pixels_per_meter, sarray("for_pixel_width"), varray());
	BIND_METHOD(get_lod_multiplier, &Projection::get_lod_multiplier, sarray(), varray());
}

void register_dictionary_methods() {
	BIND_METHOD(size, &Dictionary::size, sarray(), varray());
	BIND_METHOD(is_empty, &Dictionary::is_empty, sarray(), varray());
	BIND_METHOD(clear, &Dictionary::clear, sarray(), varray());
	BIND_METHOD(assign, &Dictionary::assign, sarray("dictionary"), varray());
	BIND_METHOD(sort, &Dictionary::sort, sarray(), varray());
	BIND_METHOD(merge, &Dictionary::merge, sarray("dictionary", "overwrite"), varray(false));
	BIND_METHOD(merged, &Dictionary::merged, sarray("dictionary", "overwrite"), varray(false));
	BIND_METHOD(has, &Dictionary::has, sarray("key"), varray());
	BIND_METHOD(has_all, &Dictionary::has_all, sarray("keys"), varray());
	BIND_METHOD(find_key, &Dictionary::find_key, sarray("value"), varray());
	BIND_METHOD(erase, &Dictionary::erase, sarray("key"), varray());
	BIND_METHOD(hash, &Dictionary::hash, sarray(), varray());
	BIND_METHOD(keys, &Dictionary::keys, sarray(), varray());
	BIND_METHOD(values, &Dictionary::values, sarray(), varray());
	BIND_METHOD(duplicate, &Dictionary::duplicate, sarray("deep"), varray(false));
	// 1 is the internal-resources mode of deep duplication.
	BIND_METHOD(duplicate_deep, &Dictionary::duplicate_deep, sarray("deep_subresources_mode"), varray(int64_t(1)));
	BIND_METHOD(get, &Dictionary::get, sarray("key", "default"), varray(Variant()));
	BIND_METHOD(get_or_add, &Dictionary::get_or_add, sarray("key", "default"), varray(Variant()));
	BIND_METHOD(set, &Dictionary::set, sarray("key", "value"), varray());
	BIND_METHOD(is_typed, &Dictionary::is_typed, sarray(), varray());
	BIND_METHOD(is_typed_key, &Dictionary::is_typed_key, sarray(), varray());
	BIND_METHOD(is_typed_value, &Dictionary::is_typed_value, sarray(), varray());
	BIND_METHOD(is_same_typed, &Dictionary::is_same_typed, sarray("dictionary"), varray());
	BIND_METHOD(is_same_typed_key, &Dictionary::is_same_typed_key, sarray("dictionary"), varray());
	BIND_METHOD(is_same_typed_value, &Dictionary::is_same_typed_value, sarray("dictionary"), varray());
	BIND_METHOD(get_typed_key_builtin, &Dictionary::get_typed_key_builtin, sarray(), varray());
	BIND_METHOD(get_typed_value_builtin, &Dictionary::get_typed_value_builtin, sarray(), varray());
	BIND_METHOD(get_typed_key_class_name, &Dictionary::get_typed_key_class_name, sarray(), varray());
	BIND_METHOD(get_typed_value_class_name, &Dictionary::get_typed_value_class_name, sarray(), varray());
	BIND_METHOD(get_typed_key_script, &Dictionary::get_typed_key_script, sarray(), varray());
	BIND_METHOD(get_typed_value_script, &Dictionary::get_typed_value_script, sarray(), varray());
	BIND_METHOD(make_read_only, &Dictionary::make_read_only, sarray(), varray());
	BIND_METHOD(is_read_only, &Dictionary::is_read_only, sarray(), varray());
	BIND_METHOD(recursive_equal, &Dictionary::recursive_equal, sarray("dictionary", "recursion_count"), varray());
}

#undef BIND_STATIC
#undef BIND_FUNCTION
#undef BIND_METHOD

} // namespace

void register_builtin_methods_transforms() {
	register_rid_methods();
	register_node_path_methods();
	register_callable_methods();
	register_signal_methods();
	register_transform_2d_methods();
	register_basis_methods();
	register_aabb_methods();
	register_transform_3d_methods();
	register_projection_methods();
	register_dictionary_methods();
}
