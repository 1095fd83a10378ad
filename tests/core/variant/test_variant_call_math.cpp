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
#include "core/templates/list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using CE = Callable::CallError;

bool methods_registered = false;

class VariantCallMathTest : public testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		// Fills the tables once; later calls find them filled.
		Variant::_register_variant_methods();
		methods_registered = true;
	}
};

// Frees the tables at exit, as shutdown does, so their names are released.
class VariantCallMathEnvironment : public testing::Environment {
public:
	void TearDown() override {
		if (methods_registered) {
			Variant::_unregister_variant_methods();
			methods_registered = false;
		}
	}
};

testing::Environment *const variant_call_math_environment = testing::AddGlobalTestEnvironment(new VariantCallMathEnvironment);

std::string text(const Variant &p_value) {
	return p_value.stringify().utf8().get_data();
}

// Same type and same text: independent of the operator table.
bool same(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.stringify() == p_b.stringify();
}

// One method record as a line: flags, argument names and types, defaults
// with their types, and the result ("any" for a result of open type).
std::string describe(Variant::Type p_type, const StringName &p_method) {
	std::string line = Variant::is_builtin_method_static(p_type, p_method) ? "static " : "";
	line += String(p_method).utf8().get_data();
	line += "(";
	const int count = Variant::get_builtin_method_argument_count(p_type, p_method);
	const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(p_type, p_method);
	for (int i = 0; i < count; i++) {
		if (i > 0) {
			line += ", ";
		}
		line += Variant::get_builtin_method_argument_name(p_type, p_method, i).utf8().get_data();
		line += ": ";
		line += Variant::get_type_name(Variant::get_builtin_method_argument_type(p_type, p_method, i)).utf8().get_data();
		const int default_index = i - (count - int(defaults.size()));
		if (default_index >= 0) {
			const Variant &value = defaults[default_index];
			line += " = " + std::string(Variant::get_type_name(value.get_type()).utf8().get_data()) + "(" + text(value) + ")";
		}
	}
	line += ") -> ";
	if (!Variant::has_builtin_method_return_value(p_type, p_method)) {
		line += "void";
	} else if (Variant::get_builtin_method_return_type(p_type, p_method) == Variant::NIL) {
		line += "any";
	} else {
		line += Variant::get_type_name(Variant::get_builtin_method_return_type(p_type, p_method)).utf8().get_data();
	}
	return line;
}

struct TypeMethods {
	Variant::Type type;
	std::vector<const char *> methods;
};

// Every method of the family, per type in registration order.
const TypeMethods expected_methods[] = {
	{ Variant::VECTOR2,
		{
			"angle() -> float",
			"angle_to(to: Vector2) -> float",
			"angle_to_point(to: Vector2) -> float",
			"direction_to(to: Vector2) -> Vector2",
			"distance_to(to: Vector2) -> float",
			"distance_squared_to(to: Vector2) -> float",
			"length() -> float",
			"length_squared() -> float",
			"limit_length(length: float = float(1.0)) -> Vector2",
			"normalized() -> Vector2",
			"is_normalized() -> bool",
			"is_equal_approx(to: Vector2) -> bool",
			"is_zero_approx() -> bool",
			"is_finite() -> bool",
			"posmod(mod: float) -> Vector2",
			"posmodv(modv: Vector2) -> Vector2",
			"project(b: Vector2) -> Vector2",
			"lerp(to: Vector2, weight: float) -> Vector2",
			"slerp(to: Vector2, weight: float) -> Vector2",
			"cubic_interpolate(b: Vector2, pre_a: Vector2, post_b: Vector2, weight: float) -> Vector2",
			"cubic_interpolate_in_time(b: Vector2, pre_a: Vector2, post_b: Vector2, weight: float, b_t: float, pre_a_t: float, post_b_t: float) -> Vector2",
			"bezier_interpolate(control_1: Vector2, control_2: Vector2, end: Vector2, t: float) -> Vector2",
			"bezier_derivative(control_1: Vector2, control_2: Vector2, end: Vector2, t: float) -> Vector2",
			"max_axis_index() -> int",
			"min_axis_index() -> int",
			"move_toward(to: Vector2, delta: float) -> Vector2",
			"rotated(angle: float) -> Vector2",
			"orthogonal() -> Vector2",
			"floor() -> Vector2",
			"ceil() -> Vector2",
			"round() -> Vector2",
			"aspect() -> float",
			"dot(with: Vector2) -> float",
			"slide(n: Vector2) -> Vector2",
			"bounce(n: Vector2) -> Vector2",
			"reflect(line: Vector2) -> Vector2",
			"cross(with: Vector2) -> float",
			"abs() -> Vector2",
			"sign() -> Vector2",
			"clamp(min: Vector2, max: Vector2) -> Vector2",
			"clampf(min: float, max: float) -> Vector2",
			"snapped(step: Vector2) -> Vector2",
			"snappedf(step: float) -> Vector2",
			"min(with: Vector2) -> Vector2",
			"minf(with: float) -> Vector2",
			"max(with: Vector2) -> Vector2",
			"maxf(with: float) -> Vector2",
			"static from_angle(angle: float) -> Vector2",
		} },
	{ Variant::VECTOR2I,
		{
			"aspect() -> float",
			"max_axis_index() -> int",
			"min_axis_index() -> int",
			"distance_to(to: Vector2i) -> float",
			"distance_squared_to(to: Vector2i) -> int",
			"length() -> float",
			"length_squared() -> int",
			"sign() -> Vector2i",
			"abs() -> Vector2i",
			"clamp(min: Vector2i, max: Vector2i) -> Vector2i",
			"clampi(min: int, max: int) -> Vector2i",
			"snapped(step: Vector2i) -> Vector2i",
			"snappedi(step: int) -> Vector2i",
			"min(with: Vector2i) -> Vector2i",
			"mini(with: int) -> Vector2i",
			"max(with: Vector2i) -> Vector2i",
			"maxi(with: int) -> Vector2i",
		} },
	{ Variant::RECT2,
		{
			"get_center() -> Vector2",
			"get_area() -> float",
			"has_area() -> bool",
			"has_point(point: Vector2) -> bool",
			"is_equal_approx(rect: Rect2) -> bool",
			"is_finite() -> bool",
			"intersects(b: Rect2, include_borders: bool = bool(false)) -> bool",
			"encloses(b: Rect2) -> bool",
			"intersection(b: Rect2) -> Rect2",
			"merge(b: Rect2) -> Rect2",
			"expand(to: Vector2) -> Rect2",
			"get_support(direction: Vector2) -> Vector2",
			"grow(amount: float) -> Rect2",
			"grow_side(side: int, amount: float) -> Rect2",
			"grow_individual(left: float, top: float, right: float, bottom: float) -> Rect2",
			"abs() -> Rect2",
		} },
	{ Variant::RECT2I,
		{
			"get_center() -> Vector2i",
			"get_area() -> int",
			"has_area() -> bool",
			"has_point(point: Vector2i) -> bool",
			"intersects(b: Rect2i) -> bool",
			"encloses(b: Rect2i) -> bool",
			"intersection(b: Rect2i) -> Rect2i",
			"merge(b: Rect2i) -> Rect2i",
			"expand(to: Vector2i) -> Rect2i",
			"grow(amount: int) -> Rect2i",
			"grow_side(side: int, amount: int) -> Rect2i",
			"grow_individual(left: int, top: int, right: int, bottom: int) -> Rect2i",
			"abs() -> Rect2i",
		} },
	{ Variant::VECTOR3,
		{
			"min_axis_index() -> int",
			"max_axis_index() -> int",
			"angle_to(to: Vector3) -> float",
			"signed_angle_to(to: Vector3, axis: Vector3) -> float",
			"direction_to(to: Vector3) -> Vector3",
			"distance_to(to: Vector3) -> float",
			"distance_squared_to(to: Vector3) -> float",
			"length() -> float",
			"length_squared() -> float",
			"limit_length(length: float = float(1.0)) -> Vector3",
			"normalized() -> Vector3",
			"is_normalized() -> bool",
			"is_equal_approx(to: Vector3) -> bool",
			"is_zero_approx() -> bool",
			"is_finite() -> bool",
			"inverse() -> Vector3",
			"clamp(min: Vector3, max: Vector3) -> Vector3",
			"clampf(min: float, max: float) -> Vector3",
			"snapped(step: Vector3) -> Vector3",
			"snappedf(step: float) -> Vector3",
			"rotated(axis: Vector3, angle: float) -> Vector3",
			"lerp(to: Vector3, weight: float) -> Vector3",
			"slerp(to: Vector3, weight: float) -> Vector3",
			"cubic_interpolate(b: Vector3, pre_a: Vector3, post_b: Vector3, weight: float) -> Vector3",
			"cubic_interpolate_in_time(b: Vector3, pre_a: Vector3, post_b: Vector3, weight: float, b_t: float, pre_a_t: float, post_b_t: float) -> Vector3",
			"bezier_interpolate(control_1: Vector3, control_2: Vector3, end: Vector3, t: float) -> Vector3",
			"bezier_derivative(control_1: Vector3, control_2: Vector3, end: Vector3, t: float) -> Vector3",
			"move_toward(to: Vector3, delta: float) -> Vector3",
			"dot(with: Vector3) -> float",
			"cross(with: Vector3) -> Vector3",
			"outer(with: Vector3) -> Basis",
			"abs() -> Vector3",
			"floor() -> Vector3",
			"ceil() -> Vector3",
			"round() -> Vector3",
			"posmod(mod: float) -> Vector3",
			"posmodv(modv: Vector3) -> Vector3",
			"project(b: Vector3) -> Vector3",
			"slide(n: Vector3) -> Vector3",
			"bounce(n: Vector3) -> Vector3",
			"reflect(n: Vector3) -> Vector3",
			"sign() -> Vector3",
			"octahedron_encode() -> Vector2",
			"min(with: Vector3) -> Vector3",
			"minf(with: float) -> Vector3",
			"max(with: Vector3) -> Vector3",
			"maxf(with: float) -> Vector3",
			"static octahedron_decode(uv: Vector2) -> Vector3",
		} },
	{ Variant::VECTOR3I,
		{
			"min_axis_index() -> int",
			"max_axis_index() -> int",
			"distance_to(to: Vector3i) -> float",
			"distance_squared_to(to: Vector3i) -> int",
			"length() -> float",
			"length_squared() -> int",
			"sign() -> Vector3i",
			"abs() -> Vector3i",
			"clamp(min: Vector3i, max: Vector3i) -> Vector3i",
			"clampi(min: int, max: int) -> Vector3i",
			"snapped(step: Vector3i) -> Vector3i",
			"snappedi(step: int) -> Vector3i",
			"min(with: Vector3i) -> Vector3i",
			"mini(with: int) -> Vector3i",
			"max(with: Vector3i) -> Vector3i",
			"maxi(with: int) -> Vector3i",
		} },
	{ Variant::VECTOR4,
		{
			"min_axis_index() -> int",
			"max_axis_index() -> int",
			"length() -> float",
			"length_squared() -> float",
			"abs() -> Vector4",
			"sign() -> Vector4",
			"floor() -> Vector4",
			"ceil() -> Vector4",
			"round() -> Vector4",
			"lerp(to: Vector4, weight: float) -> Vector4",
			"cubic_interpolate(b: Vector4, pre_a: Vector4, post_b: Vector4, weight: float) -> Vector4",
			"cubic_interpolate_in_time(b: Vector4, pre_a: Vector4, post_b: Vector4, weight: float, b_t: float, pre_a_t: float, post_b_t: float) -> Vector4",
			"posmod(mod: float) -> Vector4",
			"posmodv(modv: Vector4) -> Vector4",
			"snapped(step: Vector4) -> Vector4",
			"snappedf(step: float) -> Vector4",
			"clamp(min: Vector4, max: Vector4) -> Vector4",
			"clampf(min: float, max: float) -> Vector4",
			"normalized() -> Vector4",
			"is_normalized() -> bool",
			"direction_to(to: Vector4) -> Vector4",
			"distance_to(to: Vector4) -> float",
			"distance_squared_to(to: Vector4) -> float",
			"dot(with: Vector4) -> float",
			"inverse() -> Vector4",
			"is_equal_approx(to: Vector4) -> bool",
			"is_zero_approx() -> bool",
			"is_finite() -> bool",
			"min(with: Vector4) -> Vector4",
			"minf(with: float) -> Vector4",
			"max(with: Vector4) -> Vector4",
			"maxf(with: float) -> Vector4",
		} },
	{ Variant::VECTOR4I,
		{
			"min_axis_index() -> int",
			"max_axis_index() -> int",
			"length() -> float",
			"length_squared() -> int",
			"sign() -> Vector4i",
			"abs() -> Vector4i",
			"clamp(min: Vector4i, max: Vector4i) -> Vector4i",
			"clampi(min: int, max: int) -> Vector4i",
			"snapped(step: Vector4i) -> Vector4i",
			"snappedi(step: int) -> Vector4i",
			"min(with: Vector4i) -> Vector4i",
			"mini(with: int) -> Vector4i",
			"max(with: Vector4i) -> Vector4i",
			"maxi(with: int) -> Vector4i",
			"distance_to(to: Vector4i) -> float",
			"distance_squared_to(to: Vector4i) -> int",
		} },
	{ Variant::PLANE,
		{
			"normalized() -> Plane",
			"get_center() -> Vector3",
			"is_equal_approx(to_plane: Plane) -> bool",
			"is_finite() -> bool",
			"is_point_over(point: Vector3) -> bool",
			"distance_to(point: Vector3) -> float",
			"has_point(point: Vector3, tolerance: float = float(0.00001)) -> bool",
			"project(point: Vector3) -> Vector3",
			"intersect_3(b: Plane, c: Plane) -> any",
			"intersects_ray(from: Vector3, dir: Vector3) -> any",
			"intersects_segment(from: Vector3, to: Vector3) -> any",
		} },
	{ Variant::QUATERNION,
		{
			"length() -> float",
			"length_squared() -> float",
			"normalized() -> Quaternion",
			"is_normalized() -> bool",
			"is_equal_approx(to: Quaternion) -> bool",
			"is_finite() -> bool",
			"inverse() -> Quaternion",
			"log() -> Quaternion",
			"exp() -> Quaternion",
			"angle_to(to: Quaternion) -> float",
			"dot(with: Quaternion) -> float",
			"slerp(to: Quaternion, weight: float) -> Quaternion",
			"slerpni(to: Quaternion, weight: float) -> Quaternion",
			"spherical_cubic_interpolate(b: Quaternion, pre_a: Quaternion, post_b: Quaternion, weight: float) -> Quaternion",
			"spherical_cubic_interpolate_in_time(b: Quaternion, pre_a: Quaternion, post_b: Quaternion, weight: float, b_t: float, pre_a_t: float, post_b_t: float) -> Quaternion",
			"get_euler(order: int = int(2)) -> Vector3",
			"static from_euler(euler: Vector3) -> Quaternion",
			"get_axis() -> Vector3",
			"get_angle() -> float",
		} },
	{ Variant::COLOR,
		{
			"to_argb32() -> int",
			"to_abgr32() -> int",
			"to_rgba32() -> int",
			"to_argb64() -> int",
			"to_abgr64() -> int",
			"to_rgba64() -> int",
			"to_html(with_alpha: bool = bool(true)) -> String",
			"clamp(min: Color = Color((0.0, 0.0, 0.0, 0.0)), max: Color = Color((1.0, 1.0, 1.0, 1.0))) -> Color",
			"inverted() -> Color",
			"lerp(to: Color, weight: float) -> Color",
			"lightened(amount: float) -> Color",
			"darkened(amount: float) -> Color",
			"blend(over: Color) -> Color",
			"get_luminance() -> float",
			"srgb_to_linear() -> Color",
			"linear_to_srgb() -> Color",
			"is_equal_approx(to: Color) -> bool",
			"static hex(hex: int) -> Color",
			"static hex64(hex: int) -> Color",
			"static html(rgba: String) -> Color",
			"static html_is_valid(color: String) -> bool",
			"static from_string(str: String, default: Color) -> Color",
			"static from_hsv(h: float, s: float, v: float, alpha: float = float(1.0)) -> Color",
			"static from_ok_hsl(h: float, s: float, l: float, alpha: float = float(1.0)) -> Color",
			"static from_rgbe9995(rgbe: int) -> Color",
			"static from_rgba8(r8: int, g8: int, b8: int, a8: int = int(255)) -> Color",
		} },
};

TEST_F(VariantCallMathTest, RecordsFollowTheMethodTables) {
	int total = 0;
	for (const TypeMethods &type_methods : expected_methods) {
		const Variant::Type type = type_methods.type;
		SCOPED_TRACE(Variant::get_type_name(type).utf8().get_data());
		List<StringName> names;
		Variant::get_builtin_method_list(type, &names);
		ASSERT_EQ(size_t(names.size()), type_methods.methods.size());
		EXPECT_EQ(Variant::get_builtin_method_count(type), int(type_methods.methods.size()));
		size_t index = 0;
		for (const StringName &name : names) {
			EXPECT_EQ(describe(type, name), type_methods.methods[index]);
			// Every method of these types is either const or static, never both,
			// and none takes extra arguments.
			EXPECT_NE(Variant::is_builtin_method_const(type, name), Variant::is_builtin_method_static(type, name)) << describe(type, name);
			EXPECT_FALSE(Variant::is_builtin_method_vararg(type, name)) << describe(type, name);
			index++;
		}
		total += int(names.size());
	}
	EXPECT_EQ(total, 262);
}

TEST_F(VariantCallMathTest, DefaultsKeepTheirExactValues) {
	// The tolerance default is the double nearest 0.00001, not a rounded float.
	const Vector<Variant> tolerance = Variant::get_builtin_method_default_arguments(Variant::PLANE, "has_point");
	ASSERT_EQ(tolerance.size(), 1);
	EXPECT_EQ(tolerance[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(tolerance[0]), 1e-05);
	const Vector<Variant> length = Variant::get_builtin_method_default_arguments(Variant::VECTOR3, "limit_length");
	ASSERT_EQ(length.size(), 1);
	EXPECT_EQ(length[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(length[0]), 1.0);
}

// ---------------------------------------------------------------------------
// The three call paths

// Native storage for one argument, base or result of a pointer call.
struct NativeSlot {
	int64_t integer = 0;
	uint8_t boolean = 0;
	double real = 0;
	String string;
	Vector2 vector2;
	Vector2i vector2i;
	Rect2 rect2;
	Rect2i rect2i;
	Vector3 vector3;
	Vector3i vector3i;
	Vector4 vector4;
	Vector4i vector4i;
	Plane plane;
	Quaternion quaternion;
	Basis basis;
	Color color;
	Variant any;

	void *prepare(const Variant &p_value, Variant::Type p_type) {
		switch (p_type) {
			case Variant::INT:
				integer = int64_t(p_value);
				return &integer;
			case Variant::BOOL:
				boolean = p_value.booleanize() ? 1 : 0;
				return &boolean;
			case Variant::FLOAT:
				real = double(p_value);
				return &real;
#define NATIVE_CASE(m_enum, m_type, m_field) \
	case Variant::m_enum:                    \
		m_field = m_type(p_value);           \
		return &m_field;
				NATIVE_CASE(STRING, String, string)
				NATIVE_CASE(VECTOR2, Vector2, vector2)
				NATIVE_CASE(VECTOR2I, Vector2i, vector2i)
				NATIVE_CASE(RECT2, Rect2, rect2)
				NATIVE_CASE(RECT2I, Rect2i, rect2i)
				NATIVE_CASE(VECTOR3, Vector3, vector3)
				NATIVE_CASE(VECTOR3I, Vector3i, vector3i)
				NATIVE_CASE(VECTOR4, Vector4, vector4)
				NATIVE_CASE(VECTOR4I, Vector4i, vector4i)
				NATIVE_CASE(PLANE, Plane, plane)
				NATIVE_CASE(QUATERNION, Quaternion, quaternion)
				NATIVE_CASE(BASIS, Basis, basis)
				NATIVE_CASE(COLOR, Color, color)
#undef NATIVE_CASE
			default:
				any = p_value;
				return &any;
		}
	}

	Variant read(Variant::Type p_type) const {
		switch (p_type) {
			case Variant::INT:
				return integer;
			case Variant::BOOL:
				return boolean != 0;
			case Variant::FLOAT:
				return real;
			case Variant::STRING:
				return string;
			case Variant::VECTOR2:
				return vector2;
			case Variant::VECTOR2I:
				return vector2i;
			case Variant::RECT2:
				return rect2;
			case Variant::RECT2I:
				return rect2i;
			case Variant::VECTOR3:
				return vector3;
			case Variant::VECTOR3I:
				return vector3i;
			case Variant::VECTOR4:
				return vector4;
			case Variant::VECTOR4I:
				return vector4i;
			case Variant::PLANE:
				return plane;
			case Variant::QUATERNION:
				return quaternion;
			case Variant::BASIS:
				return basis;
			case Variant::COLOR:
				return color;
			default:
				return any;
		}
	}
};

// A value of the result type, as the validated call expects to find it.
Variant typed_result(Variant::Type p_type) {
	switch (p_type) {
		case Variant::INT:
			return int64_t(-7);
		case Variant::BOOL:
			return false;
		case Variant::FLOAT:
			return -7.0;
		case Variant::STRING:
			return String("old");
		case Variant::VECTOR2:
			return Vector2(-7, -7);
		case Variant::VECTOR2I:
			return Vector2i(-7, -7);
		case Variant::RECT2:
			return Rect2();
		case Variant::RECT2I:
			return Rect2i();
		case Variant::VECTOR3:
			return Vector3(-7, -7, -7);
		case Variant::VECTOR3I:
			return Vector3i();
		case Variant::VECTOR4:
			return Vector4();
		case Variant::VECTOR4I:
			return Vector4i();
		case Variant::PLANE:
			return Plane();
		case Variant::QUATERNION:
			return Quaternion();
		case Variant::BASIS:
			return Basis();
		case Variant::COLOR:
			return Color();
		default:
			// An open result starts as something else so a write shows.
			return String("unset");
	}
}

struct PathResults {
	Variant checked;
	CE error;
	Variant validated;
	Variant pointer;
};

// Calls one method through the checked call (by name), the validated call
// and the pointer call, with the same base and arguments.
PathResults call_three_ways(const Variant &p_base, const char *p_method, const Vector<Variant> &p_args) {
	const Variant::Type type = p_base.get_type();
	const StringName method(p_method);
	PathResults results;
	Vector<const Variant *> argptrs;
	for (int64_t i = 0; i < p_args.size(); i++) {
		argptrs.push_back(&p_args[i]);
	}
	Variant base = p_base;
	if (Variant::is_builtin_method_static(type, method)) {
		Variant::call_static(type, method, argptrs.ptrw(), int(p_args.size()), results.checked, results.error);
	} else {
		base.callp(method, argptrs.ptrw(), int(p_args.size()), results.checked, results.error);
	}

	const Variant::Type return_type = Variant::get_builtin_method_return_type(type, method);
	const int count = Variant::get_builtin_method_argument_count(type, method);
	if (count != int(p_args.size())) {
		// The fast paths take every argument; a call leaning on defaults
		// only goes through the checked path.
		return results;
	}
	Vector<Variant> converted;
	for (int i = 0; i < count; i++) {
		// The fast paths take arguments of the listed types only.
		const Variant::Type arg_type = Variant::get_builtin_method_argument_type(type, method, i);
		Variant value = p_args[i];
		if (arg_type == Variant::INT) {
			value = int64_t(p_args[i]);
		} else if (arg_type == Variant::FLOAT) {
			value = double(p_args[i]);
		}
		converted.push_back(value);
	}
	Vector<const Variant *> convptrs;
	for (int i = 0; i < count; i++) {
		convptrs.push_back(&converted[i]);
	}
	Variant validated_base = p_base;
	results.validated = typed_result(return_type);
	Variant::get_validated_builtin_method(type, method)(&validated_base, convptrs.ptrw(), count, &results.validated);
	EXPECT_TRUE(same(validated_base, p_base)) << "validated call changed its base in " << p_method;

	std::vector<NativeSlot> slots(size_t(count) + 2);
	Vector<const void *> native_args;
	for (int i = 0; i < count; i++) {
		native_args.push_back(slots[size_t(i)].prepare(converted[i], Variant::get_builtin_method_argument_type(type, method, i)));
	}
	NativeSlot &base_slot = slots[size_t(count)];
	NativeSlot &result_slot = slots[size_t(count) + 1];
	void *native_base = base_slot.prepare(p_base, type);
	void *native_result = result_slot.prepare(typed_result(return_type), return_type);
	Variant::get_ptr_builtin_method(type, method)(native_base, native_args.ptrw(), native_result, count);
	results.pointer = result_slot.read(return_type);
	return results;
}

struct CallCase {
	Variant base;
	const char *method;
	Vector<Variant> args;
	Variant expected;
};

void expect_cases(const std::vector<CallCase> &p_cases) {
	for (const CallCase &c : p_cases) {
		SCOPED_TRACE(text(c.base) + "." + c.method);
		const PathResults results = call_three_ways(c.base, c.method, c.args);
		EXPECT_EQ(results.error.error, CE::CALL_OK);
		EXPECT_TRUE(same(results.checked, c.expected)) << text(results.checked) << " != " << text(c.expected);
		const int count = Variant::get_builtin_method_argument_count(c.base.get_type(), c.method);
		if (count == int(c.args.size())) {
			EXPECT_TRUE(same(results.validated, c.expected)) << "validated: " << text(results.validated);
			EXPECT_TRUE(same(results.pointer, c.expected)) << "pointer: " << text(results.pointer);
		}
	}
}

TEST_F(VariantCallMathTest, VectorResults) {
	expect_cases({
			// Defaults fill the missing length.
			{ Vector2(3, 4), "limit_length", {}, Vector2(0.6f, 0.8f) },
			{ Vector2(3, 4), "limit_length", { 1.0 }, Vector2(0.6f, 0.8f) },
			{ Vector2(0.3f, 0.4f), "limit_length", {}, Vector2(0.3f, 0.4f) },
			{ Vector3(0, 3, 4), "limit_length", { 10 }, Vector3(0, 3, 4) },
			// Integer lengths: squares summed in 64 bits.
			{ Vector2i(65536, 65536), "length_squared", {}, int64_t(8589934592) },
			{ Vector3i(0, 0, 0), "distance_squared_to", { Vector3i(65536, 65536, 65536) }, int64_t(12884901888) },
			// Only the low 32 bits of an integer argument count.
			{ Vector2i(1, 2), "mini", { int64_t(4294967297) }, Vector2i(1, 1) },
			{ Vector4i(5, -5, 0, 9), "clampi", { -1, 1 }, Vector4i(1, -1, 0, 1) },
			{ Vector2i(1, 3), "aspect", {}, double(1.0f / 3.0f) },
			// Axis ties: max takes the lowest axis, min the highest.
			{ Vector4(1, 1, 1, 1), "max_axis_index", {}, int64_t(0) },
			{ Vector4(1, 1, 1, 1), "min_axis_index", {}, int64_t(3) },
			{ Vector2(1, 1), "max_axis_index", {}, int64_t(0) },
			{ Vector2(1, 1), "min_axis_index", {}, int64_t(1) },
			{ Vector2i(5, 5), "min_axis_index", {}, int64_t(1) },
			{ Vector3(2, 1, 1), "min_axis_index", {}, int64_t(2) },
			{ Vector3(1, -1, 0), "slide", { Vector3(0, 1, 0) }, Vector3(1, 0, 0) },
			{ Vector3(1, -1, 0), "reflect", { Vector3(0, 1, 0) }, Vector3(-1, -1, 0) },
			{ Vector3(1, -1, 0), "bounce", { Vector3(0, 1, 0) }, Vector3(1, 1, 0) },
			{ Vector3(0, 0, 1), "octahedron_encode", {}, Vector2(0.5f, 0.5f) },
			{ Vector3(), "octahedron_decode", { Vector2(0.5f, 0.5f) }, Vector3(0, 0, 1) },
			{ Vector2(), "from_angle", { 0.0 }, Vector2(1, 0) },
			{ Vector3(1, 2, 3), "outer", { Vector3(0, 1, 0) }, Basis(0, 1, 0, 0, 2, 0, 0, 3, 0) },
			{ Vector2(3, -4), "cross", { Vector2(1, 0) }, 4.0 },
			{ Vector3(1, 0, 0), "cross", { Vector3(0, 1, 0) }, Vector3(0, 0, 1) },
			{ Vector2(5, 5), "clampf", { 0, 2.5 }, Vector2(2.5f, 2.5f) },
			{ Vector4(-3, 7, 1, 0), "posmod", { 4 }, Vector4(1, 3, 1, 0) },
			{ Vector3(1, 2, 3), "rotated", { Vector3(0, 0, 1), 0.0 }, Vector3(1, 2, 3) },
			{ Vector2(0, 0), "normalized", {}, Vector2(0, 0) },
	});
}

TEST_F(VariantCallMathTest, IntegerLengthsStayInDoublePrecision) {
	// The integer vectors take the root in double precision, the float
	// vectors in single precision.
	const PathResults integer = call_three_ways(Vector2i(1, 1), "length", {});
	for (const Variant &result : { integer.checked, integer.validated, integer.pointer }) {
		ASSERT_EQ(result.get_type(), Variant::FLOAT);
		EXPECT_EQ(double(result), 1.4142135623730951);
	}
	const PathResults single = call_three_ways(Vector2(1, 1), "length", {});
	for (const Variant &result : { single.checked, single.validated, single.pointer }) {
		ASSERT_EQ(result.get_type(), Variant::FLOAT);
		EXPECT_EQ(double(result), double(std::sqrt(2.0f)));
	}
	const PathResults distance = call_three_ways(Vector3i(0, 0, 0), "distance_to", { Vector3i(1, 1, 0) });
	EXPECT_EQ(double(distance.checked), 1.4142135623730951);
	EXPECT_EQ(double(distance.pointer), 1.4142135623730951);
}

TEST_F(VariantCallMathTest, RectAndPlaneResults) {
	const Variant nil;
	expect_cases({
			// Touching edges meet only when borders count.
			{ Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1) }, false },
			{ Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1), false }, false },
			{ Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1), true }, true },
			{ Rect2(0, 0, 1, 1), "intersection", { Rect2(1, 0, 1, 1) }, Rect2() },
			{ Rect2i(0, 0, 1, 1), "intersection", { Rect2i(1, 0, 1, 1) }, Rect2i() },
			{ Rect2i(0, 0, 3, 3), "get_center", {}, Vector2i(1, 1) },
			{ Rect2i(0, 0, -3, -3), "get_center", {}, Vector2i(-1, -1) },
			{ Rect2i(0, 0, 3, 4), "get_area", {}, int64_t(12) },
			{ Rect2(1, 1, 2, 3), "grow_side", { 0, 1.0 }, Rect2(0, 1, 3, 3) },
			{ Rect2(1, 1, 2, 3), "grow_side", { 3, 1.0 }, Rect2(1, 1, 2, 4) },
			{ Rect2(1, 1, 2, 3), "grow_side", { 4, 1.0 }, Rect2(1, 1, 2, 3) },
			{ Rect2(1, 1, 2, 3), "grow_side", { -1, 1.0 }, Rect2(1, 1, 2, 3) },
			{ Rect2i(1, 1, 2, 3), "grow_individual", { 1, 0, 0, int64_t(4294967298) }, Rect2i(0, 1, 3, 5) },
			{ Rect2(0, 0, 1, 1), "expand", { Vector2(3, -1) }, Rect2(0, -1, 3, 2) },
			// The default tolerance is 1e-05.
			{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, 0.000009f, 0) }, true },
			{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, 0.00002f, 0) }, false },
			{ Plane(0, 1, 0, 0), "has_point", { Vector3(0, 0.5f, 0), 1.0 }, true },
			{ Plane(0, 2, 0, 4), "normalized", {}, Plane(0, 1, 0, 2) },
			{ Plane(0, 0, 0, 0), "normalized", {}, Plane(0, 0, 0, 0) },
			{ Plane(0, 1, 0, 2), "distance_to", { Vector3(0, 5, 0) }, 3.0 },
			// Points, or null when there is none.
			{ Plane(1, 0, 0, 1), "intersect_3", { Plane(0, 1, 0, 2), Plane(0, 0, 1, 3) }, Vector3(1, 2, 3) },
			{ Plane(1, 0, 0, 1), "intersect_3", { Plane(1, 0, 0, 1), Plane(0, 0, 1, 3) }, nil },
			{ Plane(0, 1, 0, 0), "intersects_ray", { Vector3(0, 5, 0), Vector3(0, -1, 0) }, Vector3(0, 0, 0) },
			{ Plane(0, 1, 0, 0), "intersects_ray", { Vector3(0, 5, 0), Vector3(1, 0, 0) }, nil },
			{ Plane(0, 1, 0, 0), "intersects_ray", { Vector3(0, 5, 0), Vector3(0, 1, 0) }, nil },
			{ Plane(0, 1, 0, 0), "intersects_segment", { Vector3(2, 5, 0), Vector3(2, -5, 0) }, Vector3(2, 0, 0) },
			{ Plane(0, 1, 0, 0), "intersects_segment", { Vector3(0, 5, 0), Vector3(0, 1, 0) }, nil },
	});
}

TEST_F(VariantCallMathTest, QuaternionResults) {
	const Quaternion turned = Quaternion::from_euler(Vector3(0.3f, 0.5f, 0.7f));
	expect_cases({
			// Without an order the rotation order YXZ (2) applies.
			{ turned, "get_euler", {}, turned.get_euler(EulerOrder(2)) },
			{ turned, "get_euler", { 0 }, turned.get_euler(EulerOrder(0)) },
			{ Quaternion(0, 0, 0, 2), "length", {}, 2.0 },
			{ Quaternion(0, 0, 0, 2), "normalized", {}, Quaternion(0, 0, 0, 1) },
			{ Quaternion(1, 2, 3, 4), "dot", { Quaternion(1, 0, 0, 1) }, 5.0 },
			{ Quaternion(), "from_euler", { Vector3(0.3f, 0.5f, 0.7f) }, turned },
			{ Quaternion(), "get_euler", {}, Vector3() },
			{ Quaternion(), "get_angle", {}, 0.0 },
	});
}

TEST_F(VariantCallMathTest, ColorResults) {
	expect_cases({
			{ Color(1, 1, 1, 1), "to_rgba32", {}, int64_t(4294967295) },
			{ Color(1, 1, 1, 1), "to_rgba64", {}, int64_t(-1) },
			{ Color(1, 0, 0, 1), "to_argb32", {}, int64_t(0xFFFF0000) },
			{ Color(1, 0, 0, 1), "to_html", {}, "ff0000ff" },
			{ Color(1, 0, 0, 1), "to_html", { true }, "ff0000ff" },
			{ Color(1, 0, 0, 1), "to_html", { false }, "ff0000" },
			{ Color(2, -1, 0.5f, 3), "clamp", {}, Color(1, 0, 0.5f, 1) },
			{ Color(2, -1, 0.5f, 3), "clamp", { Color(0.75f, 0.75f, 0.75f, 0.75f) }, Color(1, 0.75f, 0.75f, 1) },
			{ Color(2, -1, 0.5f, 3), "clamp", { Color(0, 0, 0, 0), Color(0.5f, 0.5f, 0.5f, 0.5f) }, Color(0.5f, 0, 0.5f, 0.5f) },
			{ Color(1, 1, 1, 1), "get_luminance", {}, 1.0 },
			{ Color(), "hex", { int64_t(4278190335) }, Color(1, 0, 0, 1) },
			{ Color(), "hex", { int64_t(4278190335) + (int64_t(1) << 32) }, Color(1, 0, 0, 1) },
			{ Color(), "hex64", { int64_t(0xFFFF00000000FFFF) }, Color(1, 0, 0, 1) },
			{ Color(), "from_rgba8", { 255, 0, 0 }, Color(1, 0, 0, 1) },
			{ Color(), "from_rgba8", { 510, 0, 0, 255 }, Color(2, 0, 0, 1) },
			{ Color(), "from_hsv", { 0.0, 1.0, 1.0 }, Color(1, 0, 0, 1) },
			{ Color(), "from_hsv", { 0.0, 1.0, 1.0, 0.5 }, Color(1, 0, 0, 0.5f) },
			{ Color(), "from_ok_hsl", { 0.0, 0.0, 1.0 }, Color(1, 1, 1, 1) },
			{ Color(), "html", { "#00ff00" }, Color(0, 1, 0, 1) },
			{ Color(), "html", { "" }, Color(0, 0, 0, 1) },
			{ Color(), "html_is_valid", { "f0f" }, true },
			{ Color(), "html_is_valid", { "ff00f" }, false },
			{ Color(), "from_string", { "not a colour", Color(0, 0, 1, 1) }, Color(0, 0, 1, 1) },
			{ Color(), "from_string", { "#0000ff", Color(1, 0, 0, 1) }, Color(0, 0, 1, 1) },
	});
}

TEST_F(VariantCallMathTest, FullWidthPackingsReadAsSignedIntegers) {
	// The 64-bit packing lands bit for bit in the signed result; the 32-bit
	// one is zero-extended.
	const PathResults wide = call_three_ways(Color(1, 1, 1, 1), "to_argb64", {});
	const PathResults narrow = call_three_ways(Color(1, 1, 1, 1), "to_abgr32", {});
	for (const Variant &result : { wide.checked, wide.validated, wide.pointer }) {
		EXPECT_EQ(int64_t(result), int64_t(-1));
	}
	for (const Variant &result : { narrow.checked, narrow.validated, narrow.pointer }) {
		EXPECT_EQ(int64_t(result), int64_t(4294967295));
	}
}

// Samples for every argument type of these methods; the vectors are unit
// length so that the methods that need a normal stay quiet.
Variant sample_argument(Variant::Type p_type) {
	switch (p_type) {
		case Variant::INT:
			return int64_t(2);
		case Variant::FLOAT:
			return 0.25;
		case Variant::BOOL:
			return true;
		case Variant::STRING:
			return "#336699";
		case Variant::VECTOR2:
			return Vector2(0.6f, 0.8f);
		case Variant::VECTOR2I:
			return Vector2i(2, -3);
		case Variant::RECT2:
			return Rect2(0.5f, 0.5f, 2, 2);
		case Variant::RECT2I:
			return Rect2i(1, 1, 2, 2);
		case Variant::VECTOR3:
			return Vector3(0, 0.6f, 0.8f);
		case Variant::VECTOR3I:
			return Vector3i(2, -3, 4);
		case Variant::VECTOR4:
			return Vector4(0.5f, 0.5f, 0.5f, 0.5f);
		case Variant::VECTOR4I:
			return Vector4i(2, -3, 4, -5);
		case Variant::PLANE:
			return Plane(0, 0.6f, 0.8f, 1);
		case Variant::QUATERNION:
			return Quaternion(0, 0.6f, 0, 0.8f);
		case Variant::COLOR:
			return Color(0.2f, 0.4f, 0.6f, 0.8f);
		default:
			return Variant();
	}
}

TEST_F(VariantCallMathTest, EveryMethodAgreesOnAllThreePaths) {
	const Variant bases[] = {
		Vector2(1.5f, -2.25f),
		Vector2i(7, -3),
		Rect2(0, 0, 3, 2),
		Rect2i(0, 0, 3, 2),
		Vector3(1.5f, -2.25f, 0.5f),
		Vector3i(7, -3, 4),
		Vector4(1.5f, -2.25f, 0.5f, 3),
		Vector4i(7, -3, 4, 1),
		Plane(0, 1, 0, 2),
		Quaternion(0, 0, 0.6f, 0.8f),
		Color(0.9f, 0.5f, 0.1f, 1),
	};
	for (const Variant &base : bases) {
		List<StringName> names;
		Variant::get_builtin_method_list(base.get_type(), &names);
		for (const StringName &name : names) {
			SCOPED_TRACE(Variant::get_type_name(base.get_type()).utf8().get_data() + std::string(".") + String(name).utf8().get_data());
			Vector<Variant> args;
			for (int i = 0; i < Variant::get_builtin_method_argument_count(base.get_type(), name); i++) {
				args.push_back(sample_argument(Variant::get_builtin_method_argument_type(base.get_type(), name, i)));
			}
			const PathResults results = call_three_ways(base, String(name).utf8().get_data(), args);
			EXPECT_EQ(results.error.error, CE::CALL_OK);
			const Variant::Type return_type = Variant::get_builtin_method_return_type(base.get_type(), name);
			if (return_type != Variant::NIL) {
				EXPECT_EQ(results.checked.get_type(), return_type);
			}
			EXPECT_TRUE(same(results.checked, results.validated)) << text(results.checked) << " / " << text(results.validated);
			EXPECT_TRUE(same(results.checked, results.pointer)) << text(results.checked) << " / " << text(results.pointer);
		}
	}
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(VariantCallMathTest, ArgumentCountAndTypeErrors) {
	struct Case {
		Variant base;
		const char *method;
		Vector<Variant> args;
		CE::Error error;
		int argument;
		int expected;
	};
	const Case cases[] = {
		{ Rect2i(0, 0, 1, 1), "intersects", { Rect2i(), true }, CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1 },
		{ Vector2(1, 0), "rotated", { Vector2(0, 1), 1.0 }, CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1 },
		{ Vector3(1, 0, 0), "rotated", { Vector3(0, 1, 0) }, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2 },
		// Its second argument has no default.
		{ Color(), "from_string", { "red" }, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2 },
		{ Color(), "from_rgba8", { 1, 2 }, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 4 },
		{ Vector2(1, 0), "lerp", { Vector2(), "half" }, CE::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::FLOAT },
		{ Plane(), "intersect_3", { Vector3(), Plane() }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::PLANE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Vector<const Variant *> argptrs;
		for (int64_t i = 0; i < c.args.size(); i++) {
			argptrs.push_back(&c.args[i]);
		}
		Variant base = c.base;
		Variant result;
		CE error;
		if (Variant::is_builtin_method_static(base.get_type(), c.method)) {
			Variant::call_static(base.get_type(), c.method, argptrs.ptrw(), int(c.args.size()), result, error);
		} else {
			base.callp(c.method, argptrs.ptrw(), int(c.args.size()), result, error);
		}
		EXPECT_EQ(error.error, c.error);
		EXPECT_EQ(error.expected, c.expected);
		if (c.error == CE::CALL_ERROR_INVALID_ARGUMENT) {
			EXPECT_EQ(error.argument, c.argument);
		}
	}
}

TEST_F(VariantCallMathTest, StaticAndConstCallRoutes) {
	const Variant angle = 0.0;
	const Variant *args[] = { &angle };
	Variant result;
	CE error;
	Variant::call_static(Variant::VECTOR2, "from_angle", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	EXPECT_TRUE(same(result, Vector2(1, 0)));

	// On a value the static method runs and ignores that value...
	Variant base = Vector2(5, 5);
	base.callp("from_angle", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	EXPECT_TRUE(same(result, Vector2(1, 0)));
	EXPECT_TRUE(same(base, Vector2(5, 5)));
	// ...but is no const method.
	base.call_const("from_angle", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_METHOD_NOT_CONST);

	base.call_const("length", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	Variant::call_static(Variant::VECTOR2, "length", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	Variant::call_static(Variant::COLOR, "to_html", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(VariantCallMathTest, OpenResultsAreAssignedWhole) {
	// The validated call replaces whatever the result held, type included.
	Variant base = Plane(0, 1, 0, 0);
	const Variant from = Vector3(0, 5, 0);
	const Variant down = Vector3(0, -1, 0);
	const Variant along = Vector3(1, 0, 0);
	const Variant *hit_args[] = { &from, &down };
	const Variant *miss_args[] = { &from, &along };
	Variant::ValidatedBuiltinMethod validated = Variant::get_validated_builtin_method(Variant::PLANE, "intersects_ray");
	Variant result = Color(1, 1, 1, 1);
	validated(&base, hit_args, 2, &result);
	EXPECT_TRUE(same(result, Vector3(0, 0, 0)));
	validated(&base, miss_args, 2, &result);
	EXPECT_EQ(result.get_type(), Variant::NIL);
}

std::string captured_call(const Variant &p_base, const char *p_method, const Vector<Variant> &p_args, Variant &r_result) {
	testing::internal::CaptureStderr();
	const PathResults results = call_three_ways(p_base, p_method, p_args);
	const std::string output = testing::internal::GetCapturedStderr();
	r_result = results.checked;
	return output;
}

TEST_F(VariantCallMathTest, OperationReportsPassThroughAndTheCallSucceeds) {
	struct Case {
		Variant base;
		const char *method;
		Vector<Variant> args;
		const char *report; // Empty: nothing may be printed.
		Variant expected;
	};
	const Case cases[] = {
		{ Vector3(1, 0, 0), "slide", { Vector3(0, 2, 0) }, "The normal Vector3 (0.0, 2.0, 0.0) must be normalized.", Vector3() },
		{ Vector2(1, 0), "reflect", { Vector2(0, 2) }, "The normal Vector2 (0.0, 2.0)", Vector2() },
		{ Vector3(1, 2, 3), "rotated", { Vector3(0, 2, 0), 1.0 }, "The axis Vector3 (0.0, 2.0, 0.0) must be normalized.", Vector3(1, 2, 3) },
		{ Vector2(INFINITY, 0), "normalized", {}, "Vector2 cannot be normalized, the elements must be finite. Making (0, 0) as a fallback.", Vector2() },
		{ Vector4(0, 0, 0, 0), "direction_to", { Vector4(NAN, 0, 0, 0) }, "Vector4 cannot be normalized, the elements must be finite. Making (0, 0, 0, 0) as a fallback.", Vector4() },
		{ Rect2(0, 0, -1, 1), "has_point", { Vector2(-0.5f, 0.5f) }, "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size.", false },
		{ Rect2i(0, 0, 2, 2), "merge", { Rect2i(0, 0, -1, 1) }, "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.", Rect2i(0, 0, 2, 2) },
		{ Color(), "html", { "nonsense" }, "Invalid color code: nonsense.", Color(0, 0, 0, 1) },
		{ Color(), "from_string", { "nonsense", Color(0, 1, 0, 1) }, "", Color(0, 1, 0, 1) },
		{ Vector2i(1, 0), "aspect", {}, "", double(INFINITY) },
		{ Plane(0, 0, 0, 0), "normalized", {}, "", Plane() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Variant result;
		const std::string output = captured_call(c.base, c.method, c.args, result);
		if (c.report[0] == '\0') {
			EXPECT_EQ(output, "");
		} else {
			EXPECT_NE(output.find(c.report), std::string::npos) << output;
		}
		EXPECT_TRUE(same(result, c.expected)) << text(result);
	}
}

TEST_F(VariantCallMathTest, BounceFallbackIsNegativeZero) {
	Variant result;
	const std::string output = captured_call(Vector3(1, 0, 0), "bounce", { Vector3(0, 2, 0) }, result);
	// Reported by the reflection it negates.
	EXPECT_NE(output.find("reflect"), std::string::npos) << output;
	const Vector3 value = result;
	EXPECT_EQ(value, Vector3());
	EXPECT_TRUE(std::signbit(value.x) && std::signbit(value.y) && std::signbit(value.z));
}

} // namespace
