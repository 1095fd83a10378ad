// Named constants and enums of the value types: the per-type tables, the
// operations that fill them at start-up and the lookups on them.

#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <cstdint>

namespace {

struct ConstantData {
	// Integer constants; nothing registers any, but they are still read and
	// still block an enum constant of the same name.
	HashMap<StringName, int64_t> value;
	List<StringName> value_order;
	HashMap<StringName, Variant> variant_constants;
	// Every name given to add_value_constant, repeats included.
	List<StringName> variant_constant_order;
};

struct EnumData {
	// Enum name to its constants; both levels keep insertion order.
	HashMap<StringName, HashMap<StringName, int32_t>> value;
	HashMap<StringName, StringName> value_to_enum;
};

// One record per Variant type; null until the registration creates them.
ConstantData *constant_data = nullptr;
EnumData *enum_data = nullptr;

void _create_builtin_constant_tables() {
	if (constant_data == nullptr) {
		constant_data = memnew_arr(ConstantData, Variant::VARIANT_MAX);
	}
	if (enum_data == nullptr) {
		enum_data = memnew_arr(EnumData, Variant::VARIANT_MAX);
	}
}

} // namespace

void Variant::unregister_builtin_constant_tables() {
	if (constant_data != nullptr) {
		memdelete_arr(constant_data);
		constant_data = nullptr;
	}
	if (enum_data != nullptr) {
		memdelete_arr(enum_data);
		enum_data = nullptr;
	}
}

// ---------------------------------------------------------------------------
// Filling

void Variant::add_enum_constant(Variant::Type p_type, const StringName &p_enum_type_name, const StringName &p_enumeration_name, int32_t p_value) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	_create_builtin_constant_tables();
	ERR_FAIL_COND(constant_data[p_type].value.has(p_enumeration_name));
	ERR_FAIL_COND(enum_data[p_type].value.has(p_enumeration_name));
	ERR_FAIL_COND(enum_data[p_type].value_to_enum.has(p_enumeration_name));

	EnumData &data = enum_data[p_type];
	HashMap<StringName, int32_t> *constants = data.value.getptr(p_enum_type_name);
	if (constants == nullptr) {
		data.value.insert(p_enum_type_name, HashMap<StringName, int32_t>());
		constants = data.value.getptr(p_enum_type_name);
	}
	constants->insert(p_enumeration_name, p_value);
	data.value_to_enum.insert(p_enumeration_name, p_enum_type_name);
}

void Variant::add_value_constant(Variant::Type p_type, const StringName &p_constant_name, const Variant &p_constant_value) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	_create_builtin_constant_tables();
	// A repeated name replaces the value and is listed again.
	constant_data[p_type].variant_constants.insert(p_constant_name, p_constant_value);
	constant_data[p_type].variant_constant_order.push_back(p_constant_name);
}

void Variant::add_builtin_constant(Variant::Type p_type, const StringName &p_constant_name, const Variant &p_constant_value) {
	add_value_constant(p_type, p_constant_name, p_constant_value);
}

// ---------------------------------------------------------------------------
// Lookups

void Variant::get_constants_for_type(Variant::Type p_type, List<StringName> *p_constants) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	if (constant_data == nullptr) {
		return;
	}
	const ConstantData &data = constant_data[p_type];
	for (const StringName &name : data.value_order) {
		p_constants->push_back(name);
	}
	for (const StringName &name : data.variant_constant_order) {
		p_constants->push_back(name);
	}
}

int Variant::get_constants_count_for_type(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	if (constant_data == nullptr) {
		return 0;
	}
	return int(constant_data[p_type].value.size() + constant_data[p_type].variant_constants.size());
}

bool Variant::has_constant(Variant::Type p_type, const StringName &p_value) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	if (constant_data == nullptr) {
		return false;
	}
	return constant_data[p_type].value.has(p_value) || constant_data[p_type].variant_constants.has(p_value);
}

Variant Variant::get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid) {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	if (constant_data == nullptr) {
		return -1;
	}
	const ConstantData &data = constant_data[p_type];
	if (const int64_t *integer = data.value.getptr(p_value)) {
		if (r_valid != nullptr) {
			*r_valid = true;
		}
		return *integer;
	}
	if (const Variant *constant = data.variant_constants.getptr(p_value)) {
		if (r_valid != nullptr) {
			*r_valid = true;
		}
		return *constant;
	}
	return -1;
}

void Variant::get_enums_for_type(Variant::Type p_type, List<StringName> *p_enums) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	if (enum_data == nullptr) {
		return;
	}
	for (const KeyValue<StringName, HashMap<StringName, int32_t>> &entry : enum_data[p_type].value) {
		p_enums->push_back(entry.key);
	}
}

void Variant::get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	if (enum_data == nullptr) {
		return;
	}
	const HashMap<StringName, int32_t> *constants = enum_data[p_type].value.getptr(p_enum_name);
	if (constants == nullptr) {
		return;
	}
	for (const KeyValue<StringName, int32_t> &entry : *constants) {
		p_enumerations->push_back(entry.key);
	}
}

int32_t Variant::get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	if (enum_data == nullptr) {
		return -1;
	}
	const HashMap<StringName, int32_t> *constants = enum_data[p_type].value.getptr(p_enum_name);
	if (constants == nullptr) {
		return -1;
	}
	const int32_t *value = constants->getptr(p_enumeration);
	if (value == nullptr) {
		return -1;
	}
	if (r_valid != nullptr) {
		*r_valid = true;
	}
	return *value;
}

bool Variant::has_enum(Variant::Type p_type, const StringName &p_enum_name) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	if (enum_data == nullptr) {
		return false;
	}
	return enum_data[p_type].value.has(p_enum_name);
}

StringName Variant::get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
	if (enum_data == nullptr) {
		return StringName();
	}
	const StringName *name = enum_data[p_type].value_to_enum.getptr(p_enumeration);
	return name != nullptr ? *name : StringName();
}

// ---------------------------------------------------------------------------
// Registration

namespace {

void _add_axes(Variant::Type p_type, int p_count) {
	static const char *const names[4] = { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" };
	for (int i = 0; i < p_count; i++) {
		Variant::add_enum_constant(p_type, StringName("Axis"), StringName(names[i]), i);
	}
}

} // namespace

void Variant::register_builtin_constants() {
	_create_builtin_constant_tables();

	const int color_count = Color::get_named_color_count();
	for (int i = 0; i < color_count; i++) {
		add_builtin_constant(Variant::COLOR, StringName(Color::get_named_color_name(i)), Color::get_named_color(i));
	}

	const float inf = float(Math_INF);

	_add_axes(Variant::VECTOR3, 3);
	add_builtin_constant(Variant::VECTOR3, StringName("ZERO"), Vector3(0, 0, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("ONE"), Vector3(1, 1, 1));
	add_builtin_constant(Variant::VECTOR3, StringName("INF"), Vector3(inf, inf, inf));
	add_builtin_constant(Variant::VECTOR3, StringName("LEFT"), Vector3(-1, 0, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("RIGHT"), Vector3(1, 0, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("UP"), Vector3(0, 1, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("DOWN"), Vector3(0, -1, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("FORWARD"), Vector3(0, 0, -1));
	add_builtin_constant(Variant::VECTOR3, StringName("BACK"), Vector3(0, 0, 1));
	// Seen from a model facing +Z: its left is the world's right.
	add_builtin_constant(Variant::VECTOR3, StringName("MODEL_LEFT"), Vector3(1, 0, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("MODEL_RIGHT"), Vector3(-1, 0, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("MODEL_TOP"), Vector3(0, 1, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("MODEL_BOTTOM"), Vector3(0, -1, 0));
	add_builtin_constant(Variant::VECTOR3, StringName("MODEL_FRONT"), Vector3(0, 0, 1));
	add_builtin_constant(Variant::VECTOR3, StringName("MODEL_REAR"), Vector3(0, 0, -1));

	_add_axes(Variant::VECTOR4, 4);
	add_builtin_constant(Variant::VECTOR4, StringName("ZERO"), Vector4(0, 0, 0, 0));
	add_builtin_constant(Variant::VECTOR4, StringName("ONE"), Vector4(1, 1, 1, 1));
	add_builtin_constant(Variant::VECTOR4, StringName("INF"), Vector4(inf, inf, inf, inf));

	_add_axes(Variant::VECTOR3I, 3);

	_add_axes(Variant::VECTOR4I, 4);
	add_builtin_constant(Variant::VECTOR4I, StringName("ZERO"), Vector4i(0, 0, 0, 0));
	add_builtin_constant(Variant::VECTOR4I, StringName("ONE"), Vector4i(1, 1, 1, 1));
	add_builtin_constant(Variant::VECTOR4I, StringName("MIN"), Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN));
	add_builtin_constant(Variant::VECTOR4I, StringName("MAX"), Vector4i(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX));

	add_builtin_constant(Variant::VECTOR3I, StringName("ZERO"), Vector3i(0, 0, 0));
	add_builtin_constant(Variant::VECTOR3I, StringName("ONE"), Vector3i(1, 1, 1));
	add_builtin_constant(Variant::VECTOR3I, StringName("MIN"), Vector3i(INT32_MIN, INT32_MIN, INT32_MIN));
	add_builtin_constant(Variant::VECTOR3I, StringName("MAX"), Vector3i(INT32_MAX, INT32_MAX, INT32_MAX));
	add_builtin_constant(Variant::VECTOR3I, StringName("LEFT"), Vector3i(-1, 0, 0));
	add_builtin_constant(Variant::VECTOR3I, StringName("RIGHT"), Vector3i(1, 0, 0));
	add_builtin_constant(Variant::VECTOR3I, StringName("UP"), Vector3i(0, 1, 0));
	add_builtin_constant(Variant::VECTOR3I, StringName("DOWN"), Vector3i(0, -1, 0));
	add_builtin_constant(Variant::VECTOR3I, StringName("FORWARD"), Vector3i(0, 0, -1));
	add_builtin_constant(Variant::VECTOR3I, StringName("BACK"), Vector3i(0, 0, 1));

	_add_axes(Variant::VECTOR2, 2);
	_add_axes(Variant::VECTOR2I, 2);

	// 2D y grows downwards, so UP and DOWN flip sign against 3D.
	add_builtin_constant(Variant::VECTOR2, StringName("ZERO"), Vector2(0, 0));
	add_builtin_constant(Variant::VECTOR2, StringName("ONE"), Vector2(1, 1));
	add_builtin_constant(Variant::VECTOR2, StringName("INF"), Vector2(inf, inf));
	add_builtin_constant(Variant::VECTOR2, StringName("LEFT"), Vector2(-1, 0));
	add_builtin_constant(Variant::VECTOR2, StringName("RIGHT"), Vector2(1, 0));
	add_builtin_constant(Variant::VECTOR2, StringName("UP"), Vector2(0, -1));
	add_builtin_constant(Variant::VECTOR2, StringName("DOWN"), Vector2(0, 1));

	add_builtin_constant(Variant::VECTOR2I, StringName("ZERO"), Vector2i(0, 0));
	add_builtin_constant(Variant::VECTOR2I, StringName("ONE"), Vector2i(1, 1));
	add_builtin_constant(Variant::VECTOR2I, StringName("MIN"), Vector2i(INT32_MIN, INT32_MIN));
	add_builtin_constant(Variant::VECTOR2I, StringName("MAX"), Vector2i(INT32_MAX, INT32_MAX));
	add_builtin_constant(Variant::VECTOR2I, StringName("LEFT"), Vector2i(-1, 0));
	add_builtin_constant(Variant::VECTOR2I, StringName("RIGHT"), Vector2i(1, 0));
	add_builtin_constant(Variant::VECTOR2I, StringName("UP"), Vector2i(0, -1));
	add_builtin_constant(Variant::VECTOR2I, StringName("DOWN"), Vector2i(0, 1));

	add_builtin_constant(Variant::TRANSFORM2D, StringName("IDENTITY"), Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(0, 0)));
	add_builtin_constant(Variant::TRANSFORM2D, StringName("FLIP_X"), Transform2D(Vector2(-1, 0), Vector2(0, 1), Vector2(0, 0)));
	add_builtin_constant(Variant::TRANSFORM2D, StringName("FLIP_Y"), Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2(0, 0)));

	const Basis identity(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
	const Basis flip_x(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
	const Basis flip_y(Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, 1));
	const Basis flip_z(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1));

	add_builtin_constant(Variant::TRANSFORM3D, StringName("IDENTITY"), Transform3D(identity, Vector3()));
	add_builtin_constant(Variant::TRANSFORM3D, StringName("FLIP_X"), Transform3D(flip_x, Vector3()));
	add_builtin_constant(Variant::TRANSFORM3D, StringName("FLIP_Y"), Transform3D(flip_y, Vector3()));
	add_builtin_constant(Variant::TRANSFORM3D, StringName("FLIP_Z"), Transform3D(flip_z, Vector3()));

	add_builtin_constant(Variant::BASIS, StringName("IDENTITY"), identity);
	add_builtin_constant(Variant::BASIS, StringName("FLIP_X"), flip_x);
	add_builtin_constant(Variant::BASIS, StringName("FLIP_Y"), flip_y);
	add_builtin_constant(Variant::BASIS, StringName("FLIP_Z"), flip_z);

	add_builtin_constant(Variant::PLANE, StringName("PLANE_YZ"), Plane(Vector3(1, 0, 0), 0));
	add_builtin_constant(Variant::PLANE, StringName("PLANE_XZ"), Plane(Vector3(0, 1, 0), 0));
	add_builtin_constant(Variant::PLANE, StringName("PLANE_XY"), Plane(Vector3(0, 0, 1), 0));

	add_builtin_constant(Variant::QUATERNION, StringName("IDENTITY"), Quaternion(0, 0, 0, 1));

	static const char *const planes[6] = { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" };
	for (int i = 0; i < 6; i++) {
		add_enum_constant(Variant::PROJECTION, StringName("Planes"), StringName(planes[i]), i);
	}
	add_builtin_constant(Variant::PROJECTION, StringName("IDENTITY"), Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
	add_builtin_constant(Variant::PROJECTION, StringName("ZERO"), Projection(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0)));
}
