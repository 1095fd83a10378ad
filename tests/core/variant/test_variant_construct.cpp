#include "core/variant/variant_construct.h"

#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

using CallError = Callable::CallError;

const double NaN = std::numeric_limits<double>::quiet_NaN();

class VariantConstructTest : public testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		// Equality of several types goes through the operator table.
		static bool registered = false;
		if (!registered) {
			Variant::register_operator_table();
			registered = true;
		}
		Variant::register_constructor_table();
	}
};

// Collects the reports made while it lives (handlers only run once printing
// is ready, so it switches that on meanwhile).
class ErrorCapture {
	struct Report {
		std::string function;
		std::string error;
		std::string message;
	};
	ErrorHandlerList handler;
	bool was_ready = false;

	static void _record(void *p_self, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<ErrorCapture *>(p_self)->reports.push_back({ p_function, p_error, p_message });
	}

public:
	std::vector<Report> reports;

	ErrorCapture() {
		was_ready = os_printing_ready;
		os_printing_ready = true;
		handler.errfunc = &ErrorCapture::_record;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ErrorCapture() {
		remove_error_handler(&handler);
		os_printing_ready = was_ready;
	}
};

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::vector<const Variant *> pointers_to(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return pointers;
}

// Calls one record's tested entry point directly.
void call_record(Variant::Type p_type, int p_index, Variant &r_result, const std::vector<Variant> &p_args, CallError &r_error) {
	std::vector<const Variant *> pointers = pointers_to(p_args);
	construct_data[p_type][p_index].construct(r_result, pointers.data(), r_error);
}

CallError construct_through_table(Variant::Type p_type, Variant &r_result, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers = pointers_to(p_args);
	CallError error;
	Variant::construct(p_type, r_result, pointers.empty() ? nullptr : pointers.data(), int(p_args.size()), error);
	return error;
}

// Every constructor of a type as "(name: type, ...)" in index order.
std::string signatures_of(Variant::Type p_type) {
	String text;
	const int count = Variant::get_constructor_count(p_type);
	for (int i = 0; i < count; i++) {
		text += "(";
		for (int j = 0; j < Variant::get_constructor_argument_count(p_type, i); j++) {
			if (j > 0) {
				text += ", ";
			}
			text += Variant::get_constructor_argument_name(p_type, i, j) + ": " + Variant::get_type_name(Variant::get_constructor_argument_type(p_type, i, j));
		}
		text += ")";
	}
	return text_of(text);
}

// The native storage the pointer form reads for a value of each type; an
// argument declared NIL is passed as the whole value.
const void *native_of(const Variant &p_value) {
	switch (p_value.get_type()) {
#define NATIVE_CASE(m_type, m_native) \
	case Variant::m_type:             \
		return VariantConstructAccess::get<m_native>(&p_value);
		NATIVE_CASE(BOOL, bool)
		NATIVE_CASE(INT, int64_t)
		NATIVE_CASE(FLOAT, double)
		NATIVE_CASE(STRING, String)
		NATIVE_CASE(VECTOR2, Vector2)
		NATIVE_CASE(VECTOR2I, Vector2i)
		NATIVE_CASE(RECT2, Rect2)
		NATIVE_CASE(RECT2I, Rect2i)
		NATIVE_CASE(VECTOR3, Vector3)
		NATIVE_CASE(VECTOR3I, Vector3i)
		NATIVE_CASE(TRANSFORM2D, Transform2D)
		NATIVE_CASE(VECTOR4, Vector4)
		NATIVE_CASE(VECTOR4I, Vector4i)
		NATIVE_CASE(PLANE, Plane)
		NATIVE_CASE(QUATERNION, Quaternion)
		NATIVE_CASE(AABB, ::AABB)
		NATIVE_CASE(BASIS, Basis)
		NATIVE_CASE(TRANSFORM3D, Transform3D)
		NATIVE_CASE(PROJECTION, Projection)
		NATIVE_CASE(COLOR, Color)
		NATIVE_CASE(STRING_NAME, StringName)
		NATIVE_CASE(NODE_PATH, NodePath)
		NATIVE_CASE(RID, ::RID)
		NATIVE_CASE(CALLABLE, Callable)
		NATIVE_CASE(SIGNAL, Signal)
		NATIVE_CASE(DICTIONARY, Dictionary)
		NATIVE_CASE(ARRAY, Array)
		NATIVE_CASE(PACKED_BYTE_ARRAY, PackedByteArray)
		NATIVE_CASE(PACKED_INT32_ARRAY, PackedInt32Array)
		NATIVE_CASE(PACKED_INT64_ARRAY, PackedInt64Array)
		NATIVE_CASE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
		NATIVE_CASE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
		NATIVE_CASE(PACKED_STRING_ARRAY, PackedStringArray)
		NATIVE_CASE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
		NATIVE_CASE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
		NATIVE_CASE(PACKED_COLOR_ARRAY, PackedColorArray)
		NATIVE_CASE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef NATIVE_CASE
		default:
			return &p_value;
	}
}

// Builds through the tested, validated and pointer entry points of one
// record and returns the three results. The validated result starts as a
// value of another type, so that it is re-typed first.
template <typename T>
std::vector<Variant> build_three_ways(Variant::Type p_type, int p_index, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers = pointers_to(p_args);
	std::vector<const void *> natives;
	for (const Variant &arg : p_args) {
		natives.push_back(native_of(arg));
	}

	Variant tested;
	CallError error;
	construct_data[p_type][p_index].construct(tested, pointers.data(), error);
	EXPECT_EQ(error.error, CallError::CALL_OK);

	Variant validated = Variant(Array());
	Variant::get_validated_constructor(p_type, p_index)(&validated, pointers.data());

	alignas(T) unsigned char storage[sizeof(T)];
	memset(storage, 0xAB, sizeof(storage)); // Raw storage: nothing there is read.
	Variant::get_ptr_constructor(p_type, p_index)(storage, natives.data());
	T *native = reinterpret_cast<T *>(storage);
	Variant from_pointer(*native);
	native->~T();

	return { tested, validated, from_pointer };
}

class CountedThing : public RefCounted {
	ZVCLASS(CountedThing, RefCounted);
};

} // namespace

TEST_F(VariantConstructTest, EveryTypeListsItsConstructorsInOrder) {
	struct Case {
		Variant::Type type;
		const char *signatures;
	};
	const Case cases[] = {
		{ Variant::NIL, "()(from: Nil)" },
		{ Variant::BOOL, "()(from: bool)(from: int)(from: float)" },
		{ Variant::INT, "()(from: int)(from: float)(from: bool)(from: String)" },
		{ Variant::FLOAT, "()(from: float)(from: int)(from: bool)(from: String)" },
		{ Variant::STRING, "()(from: String)(from: StringName)(from: NodePath)" },
		{ Variant::VECTOR2, "()(from: Vector2)(from: Vector2i)(x: float, y: float)" },
		{ Variant::VECTOR2I, "()(from: Vector2i)(from: Vector2)(x: int, y: int)" },
		{ Variant::RECT2, "()(from: Rect2)(from: Rect2i)(position: Vector2, size: Vector2)(x: float, y: float, width: float, height: float)" },
		{ Variant::RECT2I, "()(from: Rect2i)(from: Rect2)(position: Vector2i, size: Vector2i)(x: int, y: int, width: int, height: int)" },
		{ Variant::VECTOR3, "()(from: Vector3)(from: Vector3i)(x: float, y: float, z: float)" },
		{ Variant::VECTOR3I, "()(from: Vector3i)(from: Vector3)(x: int, y: int, z: int)" },
		{ Variant::TRANSFORM2D, "()(from: Transform2D)(rotation: float, position: Vector2)(rotation: float, scale: Vector2, skew: float, position: Vector2)(x_axis: Vector2, y_axis: Vector2, origin: Vector2)" },
		{ Variant::VECTOR4, "()(from: Vector4)(from: Vector4i)(x: float, y: float, z: float, w: float)" },
		{ Variant::VECTOR4I, "()(from: Vector4i)(from: Vector4)(x: int, y: int, z: int, w: int)" },
		{ Variant::PLANE, "()(from: Plane)(normal: Vector3)(normal: Vector3, d: float)(normal: Vector3, point: Vector3)(point1: Vector3, point2: Vector3, point3: Vector3)(a: float, b: float, c: float, d: float)" },
		{ Variant::QUATERNION, "()(from: Quaternion)(from: Basis)(axis: Vector3, angle: float)(arc_from: Vector3, arc_to: Vector3)(x: float, y: float, z: float, w: float)" },
		{ Variant::AABB, "()(from: AABB)(position: Vector3, size: Vector3)" },
		{ Variant::BASIS, "()(from: Basis)(from: Quaternion)(axis: Vector3, angle: float)(x_axis: Vector3, y_axis: Vector3, z_axis: Vector3)" },
		{ Variant::TRANSFORM3D, "()(from: Transform3D)(basis: Basis, origin: Vector3)(x_axis: Vector3, y_axis: Vector3, z_axis: Vector3, origin: Vector3)(from: Projection)" },
		{ Variant::PROJECTION, "()(from: Projection)(from: Transform3D)(x_axis: Vector4, y_axis: Vector4, z_axis: Vector4, w_axis: Vector4)" },
		{ Variant::COLOR, "()(from: Color)(from: Color, alpha: float)(r: float, g: float, b: float)(r: float, g: float, b: float, a: float)(code: String)(code: String, alpha: float)" },
		{ Variant::STRING_NAME, "()(from: StringName)(from: String)" },
		{ Variant::NODE_PATH, "()(from: NodePath)(from: String)" },
		{ Variant::RID, "()(from: RID)" },
		{ Variant::OBJECT, "()(from: Object)(from: Nil)" },
		{ Variant::CALLABLE, "()(from: Callable)(object: Object, method: StringName)" },
		{ Variant::SIGNAL, "()(from: Signal)(object: Object, signal: StringName)" },
		{ Variant::DICTIONARY, "()(from: Dictionary)(base: Dictionary, key_type: int, key_class_name: StringName, key_script: Nil, value_type: int, value_class_name: StringName, value_script: Nil)" },
		{ Variant::ARRAY, "()(from: Array)(base: Array, type: int, class_name: StringName, script: Nil)"
						  "(from: PackedByteArray)(from: PackedInt32Array)(from: PackedInt64Array)(from: PackedFloat32Array)(from: PackedFloat64Array)"
						  "(from: PackedStringArray)(from: PackedVector2Array)(from: PackedVector3Array)(from: PackedColorArray)(from: PackedVector4Array)" },
		{ Variant::PACKED_BYTE_ARRAY, "()(from: PackedByteArray)(from: Array)" },
		{ Variant::PACKED_INT32_ARRAY, "()(from: PackedInt32Array)(from: Array)" },
		{ Variant::PACKED_INT64_ARRAY, "()(from: PackedInt64Array)(from: Array)" },
		{ Variant::PACKED_FLOAT32_ARRAY, "()(from: PackedFloat32Array)(from: Array)" },
		{ Variant::PACKED_FLOAT64_ARRAY, "()(from: PackedFloat64Array)(from: Array)" },
		{ Variant::PACKED_STRING_ARRAY, "()(from: PackedStringArray)(from: Array)" },
		{ Variant::PACKED_VECTOR2_ARRAY, "()(from: PackedVector2Array)(from: Array)" },
		{ Variant::PACKED_VECTOR3_ARRAY, "()(from: PackedVector3Array)(from: Array)" },
		{ Variant::PACKED_COLOR_ARRAY, "()(from: PackedColorArray)(from: Array)" },
		{ Variant::PACKED_VECTOR4_ARRAY, "()(from: PackedVector4Array)(from: Array)" },
	};
	ASSERT_EQ(std::size(cases), size_t(Variant::VARIANT_MAX));
	int total = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(Variant::get_type_name(c.type)));
		EXPECT_EQ(signatures_of(c.type), c.signatures);
		total += Variant::get_constructor_count(c.type);
	}
	EXPECT_EQ(total, 159);
}

TEST_F(VariantConstructTest, ArgumentTypesPastTheLastArgumentFollowTheKind) {
	struct Case {
		Variant::Type type;
		int index;
		int argument;
		Variant::Type expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, 3, 2, Variant::NIL }, // Plain kinds answer NIL outside their arguments.
		{ Variant::VECTOR2, 3, -1, Variant::NIL },
		{ Variant::ARRAY, 3, 5, Variant::PACKED_BYTE_ARRAY }, // Same type for every index.
		{ Variant::CALLABLE, 2, 7, Variant::STRING_NAME }, // OBJECT at 0, then names.
		{ Variant::CALLABLE, 2, -1, Variant::STRING_NAME },
		{ Variant::SIGNAL, 2, 0, Variant::OBJECT },
		{ Variant::OBJECT, 1, 3, Variant::OBJECT },
		{ Variant::INT, 4, 9, Variant::STRING },
		{ Variant::PACKED_COLOR_ARRAY, 2, 4, Variant::ARRAY },
		{ Variant::DICTIONARY, 2, 6, Variant::NIL },
		{ Variant::DICTIONARY, 2, 5, Variant::STRING_NAME },
		{ Variant::ARRAY, 2, 4, Variant::NIL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(Variant::get_type_name(c.type)) + " #" + std::to_string(c.index) + " arg " + std::to_string(c.argument));
		EXPECT_EQ(Variant::get_constructor_argument_type(c.type, c.index, c.argument), c.expected);
	}
	EXPECT_EQ(text_of(Variant::get_constructor_argument_name(Variant::DICTIONARY, 2, 6)), "value_script");
}

TEST_F(VariantConstructTest, QueriesReportBadTypeAndConstructorIndexes) {
	const Variant::Type bad_types[] = { Variant::VARIANT_MAX, Variant::Type(-1) };
	for (Variant::Type bad : bad_types) {
		testing::internal::CaptureStderr();
		EXPECT_EQ(Variant::get_constructor_count(bad), -1);
		EXPECT_EQ(Variant::get_validated_constructor(bad, 0), nullptr);
		EXPECT_EQ(Variant::get_ptr_constructor(bad, 0), nullptr);
		EXPECT_EQ(Variant::get_constructor_argument_count(bad, 0), -1);
		EXPECT_EQ(Variant::get_constructor_argument_type(bad, 0, 0), Variant::VARIANT_MAX);
		EXPECT_EQ(Variant::get_constructor_argument_name(bad, 0, 0), String());
		const std::string output = testing::internal::GetCapturedStderr();
		const std::string expected = "Index p_type = " + std::to_string(int(bad)) + " is out of bounds (Variant::VARIANT_MAX = 39).";
		size_t reports = 0;
		for (size_t at = output.find(expected); at != std::string::npos; at = output.find(expected, at + 1)) {
			reports++;
		}
		EXPECT_EQ(reports, 6u) << output;
	}

	for (int bad_index : { 4, -1 }) {
		testing::internal::CaptureStderr();
		EXPECT_EQ(Variant::get_validated_constructor(Variant::VECTOR2, bad_index), nullptr);
		EXPECT_EQ(Variant::get_ptr_constructor(Variant::VECTOR2, bad_index), nullptr);
		EXPECT_EQ(Variant::get_constructor_argument_count(Variant::VECTOR2, bad_index), -1);
		EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, bad_index, 0), Variant::VARIANT_MAX);
		EXPECT_EQ(Variant::get_constructor_argument_name(Variant::VECTOR2, bad_index, 0), String());
		const std::string output = testing::internal::GetCapturedStderr();
		EXPECT_NE(output.find("Index p_constructor = " + std::to_string(bad_index) + " is out of bounds ((int)construct_data[p_type].size() = 4)."), std::string::npos) << output;
	}
}

TEST_F(VariantConstructTest, ReportsNameTheQueryThatFailed) {
	ErrorCapture capture;
	Variant::get_constructor_count(Variant::VARIANT_MAX);
	Variant result;
	CallError error;
	Variant::construct(Variant::VARIANT_MAX, result, nullptr, 0, error);
	Variant::get_constructor_argument_type(Variant::BOOL, 9, 0);
	ASSERT_EQ(capture.reports.size(), 3u);
	EXPECT_EQ(capture.reports[0].function, "get_constructor_count");
	EXPECT_EQ(capture.reports[1].function, "construct");
	EXPECT_EQ(capture.reports[2].function, "get_constructor_argument_type");
}

TEST_F(VariantConstructTest, ConstructPicksTheFirstRecordThatAcceptsTheArguments) {
	struct Case {
		const char *label;
		Variant::Type type;
		std::vector<Variant> args;
		Variant expected;
		CallError::Error error;
	};
	Array bytes_source;
	bytes_source.push_back(300);
	bytes_source.push_back(-1);
	bytes_source.push_back("7");
	bytes_source.push_back(Array());
	PackedByteArray bytes;
	for (uint8_t b : { 44, 255, 7, 0 }) {
		bytes.push_back(b);
	}
	Array ints;
	ints.push_back(1);
	ints.push_back(2);
	const Variant untouched = "untouched";

	const Case cases[] = {
		{ "no arguments, default", Variant::VECTOR2, {}, Vector2(), CallError::CALL_OK },
		{ "integers convert strictly to floats", Variant::VECTOR2, { 3, 4 }, Vector2(3, 4), CallError::CALL_OK },
		{ "float through the int copy record", Variant::INT, { -2.9 }, int64_t(-2), CallError::CALL_OK },
		{ "text parsed as int", Variant::INT, { "42" }, int64_t(42), CallError::CALL_OK },
		{ "name parsed as int", Variant::INT, { StringName("42") }, int64_t(42), CallError::CALL_OK },
		{ "text parsed as float", Variant::FLOAT, { "2.5" }, 2.5, CallError::CALL_OK },
		{ "bool from negative zero", Variant::BOOL, { -0.0 }, false, CallError::CALL_OK },
		{ "bool from NaN", Variant::BOOL, { NaN }, true, CallError::CALL_OK },
		{ "string from name", Variant::STRING, { StringName("abc") }, "abc", CallError::CALL_OK },
		{ "name from text", Variant::STRING_NAME, { "abc" }, StringName("abc"), CallError::CALL_OK },
		{ "path from text", Variant::NODE_PATH, { "a/b:c" }, NodePath("a/b:c"), CallError::CALL_OK },
		{ "colour from code", Variant::COLOR, { "#ff0000" }, Color(1, 0, 0, 1), CallError::CALL_OK },
		{ "colour from channels", Variant::COLOR, { 0.5, 0.25, 1.0 }, Color(0.5, 0.25, 1, 1), CallError::CALL_OK },
		{ "colour with new alpha", Variant::COLOR, { Color(0.5, 0.25, 1, 0.75), 0.125 }, Color(0.5, 0.25, 1, 0.125), CallError::CALL_OK },
		{ "collinear points", Variant::PLANE, { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2) }, Plane(), CallError::CALL_OK },
		{ "scaled transform", Variant::TRANSFORM2D, { 0.0, Vector2(2, 3), 0.0, Vector2(5, 6) }, Transform2D(Vector2(2, 0), Vector2(0, 3), Vector2(5, 6)), CallError::CALL_OK },
		{ "null object from nil", Variant::OBJECT, { Variant() }, Variant(static_cast<Object *>(nullptr)), CallError::CALL_OK },
		{ "bytes from array", Variant::PACKED_BYTE_ARRAY, { bytes_source }, bytes, CallError::CALL_OK },
		{ "array from packed", Variant::ARRAY, { PackedInt32Array({ 1, 2 }) }, ints, CallError::CALL_OK },
		{ "no record takes two texts", Variant::VECTOR2, { "1", "2" }, untouched, CallError::CALL_ERROR_METHOD_NOT_FOUND },
		{ "no record takes three arguments", Variant::VECTOR2, { 1, 2, 3 }, untouched, CallError::CALL_ERROR_METHOD_NOT_FOUND },
		{ "nil record refuses a value", Variant::NIL, { 5 }, untouched, CallError::CALL_ERROR_INVALID_ARGUMENT },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		Variant result = untouched;
		const CallError error = construct_through_table(c.type, result, c.args);
		EXPECT_EQ(error.error, c.error);
		EXPECT_EQ(result, c.expected) << text_of(result.stringify());
	}
}

TEST_F(VariantConstructTest, ConstructWithNoArgumentsReadsNoArgumentArray) {
	Variant result;
	CallError error;
	Variant::construct(Variant::QUATERNION, result, nullptr, 0, error);
	EXPECT_EQ(error.error, CallError::CALL_OK);
	EXPECT_EQ(result, Variant(Quaternion()));
}

TEST_F(VariantConstructTest, ConstructWithABadTypeWritesNothing) {
	for (Variant::Type bad : { Variant::VARIANT_MAX, Variant::Type(-1) }) {
		Variant result = 7;
		CallError error;
		error.error = CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		error.argument = 3;
		testing::internal::CaptureStderr();
		Variant::construct(bad, result, nullptr, 0, error);
		const std::string output = testing::internal::GetCapturedStderr();
		EXPECT_NE(output.find("Index p_type = " + std::to_string(int(bad)) + " is out of bounds (Variant::VARIANT_MAX = 39)."), std::string::npos) << output;
		EXPECT_EQ(result, Variant(7));
		EXPECT_EQ(error.error, CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.argument, 3);
	}
}

TEST_F(VariantConstructTest, CollinearPlaneIsSilentButNonFinitePointsWarn) {
	Variant result;
	testing::internal::CaptureStderr();
	construct_through_table(Variant::PLANE, result, { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2) });
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	const float inf = std::numeric_limits<float>::infinity();
	testing::internal::CaptureStderr();
	construct_through_table(Variant::PLANE, result, { Vector3(inf, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) });
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_NE(output.find("Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback."), std::string::npos) << output;
	EXPECT_EQ(VariantConstructAccess::get<Plane>(&result)->normal, Vector3());
}

TEST_F(VariantConstructTest, RefusedArgumentsReportTheLowestIndexAndStillBuild) {
	Variant result;
	CallError error;
	call_record(Variant::RECT2, 4, result, { 1.5, Array(), 3.5, Array() }, error);
	EXPECT_EQ(error.error, CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, Variant::FLOAT);
	EXPECT_EQ(result, Variant(Rect2(1.5, 0, 3.5, 0)));
}

TEST_F(VariantConstructTest, NumberConversions) {
	struct Case {
		const char *label;
		Variant::Type type;
		int index;
		Variant arg;
		Variant expected;
	};
	const Case cases[] = {
		{ "int from float truncates", Variant::INT, 2, -2.9, int64_t(-2) },
		{ "int from NaN", Variant::INT, 2, NaN, std::numeric_limits<int64_t>::min() },
		{ "int from bool", Variant::INT, 3, true, int64_t(1) },
		{ "bool from negative zero", Variant::BOOL, 3, -0.0, false },
		{ "bool from NaN", Variant::BOOL, 3, NaN, true },
		{ "bool from int", Variant::BOOL, 2, int64_t(-5), true },
		{ "float from int", Variant::FLOAT, 2, int64_t(-3), -3.0 },
		{ "float from bool", Variant::FLOAT, 3, true, 1.0 },
		{ "vector2i truncates toward zero", Variant::VECTOR2I, 2, Vector2(-1.7, 2.9), Vector2i(-1, 2) },
		{ "rect2i truncates toward zero", Variant::RECT2I, 2, Rect2(-1.5, 1.5, 2.7, -2.7), Rect2i(-1, 1, 2, -2) },
		{ "vector3 from integers", Variant::VECTOR3, 2, Vector3i(1, -2, 3), Vector3(1, -2, 3) },
		{ "string from path", Variant::STRING, 3, NodePath("a/b:c"), "a/b:c" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		Variant result;
		CallError error;
		call_record(c.type, c.index, result, { c.arg }, error);
		EXPECT_EQ(error.error, CallError::CALL_OK);
		EXPECT_EQ(result, c.expected) << text_of(result.stringify());
	}

	Variant result;
	CallError error;
	call_record(Variant::VECTOR2I, 3, result, { int64_t(4294967297), int64_t(-1) }, error);
	EXPECT_EQ(result, Variant(Vector2i(1, -1)));
}

TEST_F(VariantConstructTest, MathValuesFromParts) {
	struct Case {
		const char *label;
		Variant::Type type;
		int index;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "rotation and position", Variant::TRANSFORM2D, 2, { 0.0, Vector2(5, 6) }, Transform2D(Vector2(1, 0), Vector2(-0.0f, 1), Vector2(5, 6)) },
		{ "plane through a point", Variant::PLANE, 4, { Vector3(0, 2, 0), Vector3(1, 3, 5) }, Plane(Vector3(0, 2, 0), 6) },
		{ "plane from a normal", Variant::PLANE, 2, { Vector3(0, 0, 3) }, Plane(Vector3(0, 0, 3), 0) },
		{ "plane through three points", Variant::PLANE, 5, { Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2) }, Plane(Vector3(0, 0, -1), -2) },
		{ "basis columns", Variant::BASIS, 4, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9) }, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9) },
		{ "transform from columns", Variant::TRANSFORM3D, 3, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12) }, Transform3D(Basis(1, 4, 7, 2, 5, 8, 3, 6, 9), Vector3(10, 11, 12)) },
		{ "quaternion components", Variant::QUATERNION, 5, { 0.0, 0.0, 0.0, 1.0 }, Quaternion() },
		{ "box keeps a negative size", Variant::AABB, 2, { Vector3(1, 2, 3), Vector3(-1, 0, 4) }, ::AABB(Vector3(1, 2, 3), Vector3(-1, 0, 4)) },
		{ "colour code with alpha", Variant::COLOR, 6, { "#ff0000", 0.5 }, Color(1, 0, 0, 0.5) },
		{ "colour name", Variant::COLOR, 5, { "red" }, Color::named("red") },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		Variant result;
		CallError error;
		call_record(c.type, c.index, result, c.args, error);
		EXPECT_EQ(error.error, CallError::CALL_OK);
		EXPECT_EQ(result, c.expected) << text_of(result.stringify());
	}
}

TEST_F(VariantConstructTest, UnknownColourTextIsReportedAndGivesOpaqueBlack) {
	Variant result;
	CallError error;
	testing::internal::CaptureStderr();
	call_record(Variant::COLOR, 5, result, { "no such colour" }, error);
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_FALSE(output.empty());
	EXPECT_EQ(result, Variant(Color(0, 0, 0, 1)));
}

TEST_F(VariantConstructTest, TransformAndProjectionRoundTrip) {
	const Transform3D transform(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	Variant projection;
	EXPECT_EQ(construct_through_table(Variant::PROJECTION, projection, { transform }).error, CallError::CALL_OK);
	EXPECT_EQ(projection.get_type(), Variant::PROJECTION);
	Variant back;
	CallError error;
	call_record(Variant::TRANSFORM3D, 4, back, { projection }, error);
	EXPECT_EQ(back, Variant(transform));

	// The fourth row of a projection does not survive the trip.
	const Projection full(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	call_record(Variant::TRANSFORM3D, 4, back, { full }, error);
	Variant again;
	call_record(Variant::PROJECTION, 2, again, { back }, error);
	const Projection expected(Vector4(1, 2, 3, 0), Vector4(5, 6, 7, 0), Vector4(9, 10, 11, 0), Vector4(13, 14, 15, 1));
	EXPECT_EQ(again, Variant(expected));
}

TEST_F(VariantConstructTest, ResultOfTheSameTypeKeepsItsPooledCell) {
	Variant result = Basis();
	const Basis *cell = VariantConstructAccess::get<Basis>(&result);
	CallError error;
	call_record(Variant::BASIS, 4, result, { Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 3) }, error);
	EXPECT_EQ(VariantConstructAccess::get<Basis>(&result), cell);
	EXPECT_EQ(result, Variant(Basis(1, 0, 0, 0, 2, 0, 0, 0, 3)));

	// The default record resets a value already of its type.
	call_record(Variant::BASIS, 0, result, {}, error);
	EXPECT_EQ(VariantConstructAccess::get<Basis>(&result), cell);
	EXPECT_EQ(result, Variant(Basis()));
}

TEST_F(VariantConstructTest, ResultIsRetypedBeforeItsOwnValueIsRead) {
	Variant value = Vector2i(3, 4);
	const Variant *args[] = { &value };
	CallError error;
	construct_data[Variant::VECTOR2][2].construct(value, args, error);
	EXPECT_EQ(value, Variant(Vector2()));
}

TEST_F(VariantConstructTest, ContainersShareButPackedArraysCopy) {
	Array array;
	array.push_back(1);
	Variant shared_array;
	CallError error;
	call_record(Variant::ARRAY, 1, shared_array, { array }, error);
	VariantConstructAccess::get<Array>(&shared_array)->push_back(2);
	EXPECT_EQ(array.size(), 2);

	Dictionary dictionary;
	Variant shared_dictionary;
	call_record(Variant::DICTIONARY, 1, shared_dictionary, { dictionary }, error);
	VariantConstructAccess::get<Dictionary>(&shared_dictionary)->set("key", 1);
	EXPECT_EQ(dictionary.size(), 1);

	const Variant packed = PackedInt32Array({ 1, 2 });
	Variant copy;
	call_record(Variant::PACKED_INT32_ARRAY, 1, copy, { packed }, error);
	VariantConstructAccess::get<PackedInt32Array>(&copy)->push_back(3);
	EXPECT_EQ(VariantConstructAccess::get<PackedInt32Array>(&packed)->size(), 2);
	EXPECT_EQ(VariantConstructAccess::get<PackedInt32Array>(&copy)->size(), 3);
}

TEST_F(VariantConstructTest, DefaultArrayOverASharedOneLeavesTheOtherHolderAlone) {
	Array other;
	other.push_back(1);
	Variant result = other;
	CallError error;
	call_record(Variant::ARRAY, 0, result, {}, error);
	EXPECT_EQ(other.size(), 1);
	EXPECT_EQ(VariantConstructAccess::get<Array>(&result)->size(), 0);
	EXPECT_FALSE(VariantConstructAccess::get<Array>(&result)->is_same_record(other));

	// Packed results always get a record of their own.
	PackedByteArray bytes;
	bytes.push_back(1);
	Variant packed = bytes;
	Variant holder = packed;
	call_record(Variant::PACKED_BYTE_ARRAY, 0, packed, {}, error);
	EXPECT_EQ(VariantConstructAccess::get<PackedByteArray>(&holder)->size(), 1);
	EXPECT_EQ(VariantConstructAccess::get<PackedByteArray>(&packed)->size(), 0);
}

TEST_F(VariantConstructTest, PackedArraysFromArraysAndBack) {
	Array source;
	source.push_back(300);
	source.push_back(-1);
	source.push_back("7");
	source.push_back(Array());
	Variant bytes;
	CallError error;
	call_record(Variant::PACKED_BYTE_ARRAY, 2, bytes, { source }, error);
	ASSERT_EQ(bytes.get_type(), Variant::PACKED_BYTE_ARRAY);
	const PackedByteArray &stored = *VariantConstructAccess::get<PackedByteArray>(&bytes);
	ASSERT_EQ(stored.size(), 4);
	EXPECT_EQ(stored[0], 44);
	EXPECT_EQ(stored[1], 255);
	EXPECT_EQ(stored[2], 7);
	EXPECT_EQ(stored[3], 0);

	Variant array;
	call_record(Variant::ARRAY, 3, array, { bytes }, error);
	ASSERT_EQ(array.get_type(), Variant::ARRAY);
	const Array &elements = *VariantConstructAccess::get<Array>(&array);
	ASSERT_EQ(elements.size(), 4);
	EXPECT_EQ(elements[0], Variant(44));
	EXPECT_EQ(elements[1], Variant(255));

	Variant floats;
	call_record(Variant::ARRAY, 6, floats, { PackedFloat32Array({ 0.5f }) }, error);
	EXPECT_EQ(VariantConstructAccess::get<Array>(&floats)->get(0).get_type(), Variant::FLOAT);

	Variant int32s;
	call_record(Variant::PACKED_INT32_ARRAY, 2, int32s, { Variant({ Variant(1), Variant(2.9), Variant("7"), Variant(true) }) }, error);
	EXPECT_EQ(int32s, Variant(PackedInt32Array({ 1, 2, 7, 1 })));

	Variant texts;
	call_record(Variant::PACKED_STRING_ARRAY, 2, texts, { Variant({ Variant(1), Variant("b") }) }, error);
	const PackedStringArray &strings = *VariantConstructAccess::get<PackedStringArray>(&texts);
	ASSERT_EQ(strings.size(), 2);
	EXPECT_EQ(strings[0], String("1"));
	EXPECT_EQ(strings[1], String("b"));
}

TEST_F(VariantConstructTest, SpecialKindsRefuseWithoutTouchingTheResult) {
	Object *object = memnew(Object);
	struct Case {
		const char *label;
		Variant::Type type;
		int index;
		std::vector<Variant> args;
		int argument;
		Variant::Type expected;
	};
	const Case cases[] = {
		{ "nil from a value", Variant::NIL, 1, { 5 }, 0, Variant::NIL },
		{ "int parsed from a float", Variant::INT, 4, { 2.5 }, 0, Variant::STRING },
		{ "callable on an int", Variant::CALLABLE, 2, { 5, "method" }, 0, Variant::OBJECT },
		{ "callable named by an int", Variant::CALLABLE, 2, { object, 5 }, 1, Variant::STRING_NAME },
		{ "signal named by an int", Variant::SIGNAL, 2, { object, 5 }, 1, Variant::STRING_NAME },
		{ "typed array without an array", Variant::ARRAY, 2, { 1, 2, StringName(), Variant() }, 0, Variant::ARRAY },
		{ "typed array with a float type", Variant::ARRAY, 2, { Array(), 2.0, StringName(), Variant() }, 1, Variant::INT },
		{ "typed array with an int class name", Variant::ARRAY, 2, { Array(), 2, 3, Variant() }, 2, Variant::STRING_NAME },
		{ "typed dictionary with a text class name", Variant::DICTIONARY, 2, { Dictionary(), 2, "Node", Variant(), 2, StringName(), Variant() }, 2, Variant::STRING_NAME },
		{ "typed dictionary with a float value type", Variant::DICTIONARY, 2, { Dictionary(), 2, StringName(), Variant(), 2.0, StringName(), Variant() }, 4, Variant::INT },
		{ "array from the wrong packed type", Variant::ARRAY, 3, { PackedInt32Array() }, 0, Variant::PACKED_BYTE_ARRAY },
		{ "packed from a packed", Variant::PACKED_INT64_ARRAY, 2, { PackedInt32Array() }, 0, Variant::ARRAY },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		Variant result = "untouched";
		CallError error;
		call_record(c.type, c.index, result, c.args, error);
		EXPECT_EQ(error.error, CallError::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(error.argument, c.argument);
		EXPECT_EQ(error.expected, c.expected);
		EXPECT_EQ(result, Variant("untouched"));
	}
	memdelete(object);
}

TEST_F(VariantConstructTest, ObjectKinds) {
	CountedThing *thing = memnew(CountedThing);
	Variant held = thing;
	CallError error;

	Variant result;
	call_record(Variant::OBJECT, 1, result, { held }, error);
	EXPECT_EQ(error.error, CallError::CALL_OK);
	EXPECT_EQ(result.get_object_ptr(), thing);
	EXPECT_EQ(thing->get_reference_count(), 2);

	// A non-object argument leaves NIL behind and drops the old reference.
	call_record(Variant::OBJECT, 1, result, { Vector2() }, error);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(error.error, CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, Variant::OBJECT);
	EXPECT_EQ(thing->get_reference_count(), 1);

	// From NIL, a value is reported but the null object is built anyway.
	CallError from_nil;
	result = held;
	call_record(Variant::OBJECT, 2, result, { 5 }, from_nil);
	EXPECT_EQ(from_nil.error, CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(from_nil.expected, Variant::NIL);
	EXPECT_EQ(result.get_type(), Variant::OBJECT);
	EXPECT_EQ(result.get_object_ptr(), nullptr);
	EXPECT_EQ(thing->get_reference_count(), 1);

	Variant null_object = held;
	call_record(Variant::OBJECT, 0, null_object, {}, error);
	EXPECT_EQ(error.error, CallError::CALL_OK);
	EXPECT_EQ(null_object.get_type(), Variant::OBJECT);
	EXPECT_TRUE(null_object.is_null());
	EXPECT_EQ(thing->get_reference_count(), 1);
}

TEST_F(VariantConstructTest, SuccessfulKindsEitherResetOrLeaveTheErrorRecord) {
	Object *object = memnew(Object);
	struct Case {
		const char *label;
		Variant::Type type;
		int index;
		std::vector<Variant> args;
		bool resets;
	};
	const Case cases[] = {
		{ "default", Variant::VECTOR2, 0, {}, true },
		{ "from arguments", Variant::VECTOR2, 3, { 1.0, 2.0 }, true },
		{ "default nil", Variant::NIL, 0, {}, true },
		{ "object from object", Variant::OBJECT, 1, { object }, true },
		{ "number from text", Variant::INT, 4, { "3" }, false },
		{ "callable from parts", Variant::CALLABLE, 2, { object, "method" }, false },
		{ "signal from parts", Variant::SIGNAL, 2, { object, StringName("changed") }, false },
		{ "typed array", Variant::ARRAY, 2, { Array(), int64_t(Variant::INT), StringName(), Variant() }, false },
		{ "array from packed", Variant::ARRAY, 4, { PackedInt32Array() }, false },
		{ "packed from array", Variant::PACKED_FLOAT64_ARRAY, 2, { Array() }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		Variant result;
		CallError error;
		error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		call_record(c.type, c.index, result, c.args, error);
		EXPECT_EQ(error.error, c.resets ? CallError::CALL_OK : CallError::CALL_ERROR_INSTANCE_IS_NULL);
	}
	memdelete(object);
}

TEST_F(VariantConstructTest, CallablesAndSignalsFromParts) {
	Object *object = memnew(Object);
	CallError error;

	Variant callable;
	call_record(Variant::CALLABLE, 2, callable, { object, "method" }, error);
	ASSERT_EQ(callable.get_type(), Variant::CALLABLE);
	EXPECT_EQ(VariantConstructAccess::get<Callable>(&callable)->get_object_id(), object->get_instance_id());
	EXPECT_EQ(VariantConstructAccess::get<Callable>(&callable)->get_method(), StringName("method"));

	// No object: the id is 0 but the method name makes it a callable all the same.
	Variant unbound;
	call_record(Variant::CALLABLE, 2, unbound, { Variant(), StringName("method") }, error);
	EXPECT_EQ(error.error, CallError::CALL_OK);
	EXPECT_TRUE(VariantConstructAccess::get<Callable>(&unbound)->is_standard());
	EXPECT_TRUE(VariantConstructAccess::get<Callable>(&unbound)->get_object_id().is_null());

	Variant signal;
	call_record(Variant::SIGNAL, 2, signal, { object, "changed" }, error);
	ASSERT_EQ(signal.get_type(), Variant::SIGNAL);
	EXPECT_EQ(VariantConstructAccess::get<Signal>(&signal)->get_object_id(), object->get_instance_id());
	EXPECT_EQ(VariantConstructAccess::get<Signal>(&signal)->get_name(), StringName("changed"));

	memdelete(object);
}

TEST_F(VariantConstructTest, TypedContainersTakeTheBaseContents) {
	Array base;
	base.push_back(1);
	base.push_back(2.0);
	Variant typed;
	CallError error;
	// A class name given as a text is accepted by arrays.
	call_record(Variant::ARRAY, 2, typed, { base, int64_t(Variant::FLOAT), "", Variant() }, error);
	EXPECT_EQ(error.error, CallError::CALL_OK);
	ASSERT_EQ(typed.get_type(), Variant::ARRAY);
	const Array &array = *VariantConstructAccess::get<Array>(&typed);
	EXPECT_TRUE(array.is_typed());
	EXPECT_EQ(array.get_typed_builtin(), uint32_t(Variant::FLOAT));
	ASSERT_EQ(array.size(), 2);
	EXPECT_EQ(array[0], Variant(1.0));
	EXPECT_FALSE(array.is_same_record(base));

	Dictionary entries;
	entries.set("a", 1);
	Variant typed_dictionary;
	call_record(Variant::DICTIONARY, 2, typed_dictionary, { entries, int64_t(Variant::STRING), StringName(), Variant(), int64_t(Variant::INT), StringName(), Variant() }, error);
	EXPECT_EQ(error.error, CallError::CALL_OK);
	ASSERT_EQ(typed_dictionary.get_type(), Variant::DICTIONARY);
	const Dictionary &dictionary = *VariantConstructAccess::get<Dictionary>(&typed_dictionary);
	EXPECT_EQ(dictionary.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(dictionary.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(dictionary.size(), 1);
}

TEST_F(VariantConstructTest, ValidatedAndPointerFormsBuildWhatTheTestedFormBuilds) {
	Array ints;
	ints.push_back(1);
	ints.push_back(2);
	Array mixed;
	mixed.push_back("a");
	mixed.push_back(1);
	Dictionary entries;
	entries.set("key", 1);
	const Projection projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));

	auto expect_agree = [](const char *p_label, const std::vector<Variant> &p_results) {
		SCOPED_TRACE(p_label);
		ASSERT_EQ(p_results.size(), 3u);
		EXPECT_EQ(p_results[0], p_results[1]) << text_of(p_results[0].stringify()) << " / " << text_of(p_results[1].stringify());
		EXPECT_EQ(p_results[0], p_results[2]) << text_of(p_results[0].stringify()) << " / " << text_of(p_results[2].stringify());
	};
	expect_agree("bool default", build_three_ways<bool>(Variant::BOOL, 0, {}));
	expect_agree("bool from NaN", build_three_ways<bool>(Variant::BOOL, 3, { NaN }));
	expect_agree("bool from int", build_three_ways<bool>(Variant::BOOL, 2, { 0 }));
	expect_agree("int from float", build_three_ways<int64_t>(Variant::INT, 2, { -2.7 }));
	expect_agree("int from text", build_three_ways<int64_t>(Variant::INT, 4, { "-17" }));
	expect_agree("float from text", build_three_ways<double>(Variant::FLOAT, 4, { "2.5" }));
	expect_agree("string from path", build_three_ways<String>(Variant::STRING, 3, { NodePath("a/b") }));
	expect_agree("vector2i from ints", build_three_ways<Vector2i>(Variant::VECTOR2I, 3, { int64_t(4294967297), -1 }));
	expect_agree("rect2 from numbers", build_three_ways<Rect2>(Variant::RECT2, 4, { 1.0, 2.0, 3.0, 4.0 }));
	expect_agree("transform2d default", build_three_ways<Transform2D>(Variant::TRANSFORM2D, 0, {}));
	expect_agree("transform2d skewed", build_three_ways<Transform2D>(Variant::TRANSFORM2D, 3, { 0.5, Vector2(2, 3), 0.25, Vector2(5, 6) }));
	expect_agree("plane through points", build_three_ways<Plane>(Variant::PLANE, 5, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }));
	expect_agree("quaternion from axis", build_three_ways<Quaternion>(Variant::QUATERNION, 3, { Vector3(0, 1, 0), 0.5 }));
	expect_agree("basis from columns", build_three_ways<Basis>(Variant::BASIS, 4, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9) }));
	expect_agree("transform3d from projection", build_three_ways<Transform3D>(Variant::TRANSFORM3D, 4, { projection }));
	expect_agree("projection default", build_three_ways<Projection>(Variant::PROJECTION, 0, {}));
	expect_agree("colour code with alpha", build_three_ways<Color>(Variant::COLOR, 6, { "#ff0000", 0.5 }));
	expect_agree("name from text", build_three_ways<StringName>(Variant::STRING_NAME, 2, { "name" }));
	expect_agree("path from text", build_three_ways<NodePath>(Variant::NODE_PATH, 2, { "a/b:c" }));
	expect_agree("array default", build_three_ways<Array>(Variant::ARRAY, 0, {}));
	expect_agree("typed array", build_three_ways<Array>(Variant::ARRAY, 2, { ints, int64_t(Variant::FLOAT), StringName(), Variant() }));
	expect_agree("array from bytes", build_three_ways<Array>(Variant::ARRAY, 3, { PackedByteArray({ 1, 2, 3 }) }));
	expect_agree("texts from array", build_three_ways<PackedStringArray>(Variant::PACKED_STRING_ARRAY, 2, { mixed }));
	expect_agree("packed copy", build_three_ways<PackedVector2Array>(Variant::PACKED_VECTOR2_ARRAY, 1, { PackedVector2Array({ Vector2(1, 2) }) }));
	expect_agree("typed dictionary", build_three_ways<Dictionary>(Variant::DICTIONARY, 2, { entries, int64_t(Variant::STRING), StringName(), Variant(), int64_t(Variant::INT), StringName(), Variant() }));
}

TEST_F(VariantConstructTest, PointerFormsOfObjectsAndNil) {
	Object *object = memnew(Object);
	Object *slot = object;
	Object *result = reinterpret_cast<Object *>(uintptr_t(1));
	const void *args[] = { &slot };
	Variant::get_ptr_constructor(Variant::OBJECT, 1)(&result, args);
	EXPECT_EQ(result, object);
	const void *no_args[] = { nullptr };
	Variant::get_ptr_constructor(Variant::OBJECT, 1)(&result, no_args);
	EXPECT_EQ(result, nullptr);

	alignas(Callable) unsigned char storage[sizeof(Callable)];
	const StringName method("method");
	const void *callable_args[] = { &slot, &method };
	Variant::get_ptr_constructor(Variant::CALLABLE, 2)(storage, callable_args);
	Callable *callable = reinterpret_cast<Callable *>(storage);
	EXPECT_EQ(callable->get_object_id(), object->get_instance_id());
	callable->~Callable();

	// The pointer form reports a null object; the tested form does not test it.
	const void *null_object_args[] = { nullptr, &method };
	testing::internal::CaptureStderr();
	Variant::get_ptr_constructor(Variant::CALLABLE, 2)(storage, null_object_args);
	std::string output = testing::internal::GetCapturedStderr();
	EXPECT_NE(output.find("Object argument to Callable constructor must be non-null."), std::string::npos) << output;
	reinterpret_cast<Callable *>(storage)->~Callable();

	int sentinel = 7;
	testing::internal::CaptureStderr();
	Variant::get_ptr_constructor(Variant::NIL, 0)(&sentinel, nullptr);
	output = testing::internal::GetCapturedStderr();
	EXPECT_NE(output.find("Cannot ptrcall nil constructor"), std::string::npos) << output;
	EXPECT_EQ(sentinel, 7);

	memdelete(object);
}

TEST_F(VariantConstructTest, MismatchedNameListIsRefused) {
	const int before = Variant::get_constructor_count(Variant::VECTOR2);
	{
		ErrorCapture capture;
		add_constructor<ConstructorFromArgs<Vector2, double, double>>({ "x" });
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"arg_names.size() != T::get_argument_count()\" is true.");
		EXPECT_EQ(capture.reports[0].message, "Argument names size mismatch for 'Vector2'.");
	}
	EXPECT_EQ(Variant::get_constructor_count(Variant::VECTOR2), before);
}

TEST_F(VariantConstructTest, ConstructorListDescribesEveryConstructorAfterWhatWasThere) {
	List<MethodInfo> list;
	list.push_back(MethodInfo("kept"));
	Variant::get_constructor_list(Variant::RECT2, &list);
	ASSERT_EQ(list.size(), 6);

	const char *const expected[] = {
		"",
		"from: Rect2",
		"from: Rect2i",
		"position: Vector2, size: Vector2",
		"x: float, y: float, width: float, height: float",
	};
	int index = -1;
	for (const MethodInfo &method : list) {
		if (index < 0) {
			EXPECT_EQ(method.name, String("kept"));
			index++;
			continue;
		}
		SCOPED_TRACE(index);
		EXPECT_EQ(method.name, String("Rect2"));
		EXPECT_EQ(method.return_value.type, Variant::RECT2);
		String arguments;
		for (int64_t i = 0; i < method.arguments.size(); i++) {
			if (i > 0) {
				arguments += ", ";
			}
			arguments += method.arguments[i].name + ": " + Variant::get_type_name(method.arguments[i].type);
		}
		EXPECT_EQ(text_of(arguments), expected[index]);
		index++;
	}

	testing::internal::CaptureStderr();
	Variant::get_constructor_list(Variant::VARIANT_MAX, &list);
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_NE(output.find("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."), std::string::npos) << output;
	EXPECT_EQ(list.size(), 6);
}
