#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool constants_registered = false;

void ensure_constants_registered() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	if (!constants_registered) {
		Variant::_register_variant_methods();
		constants_registered = true;
	}
}

class ConstantsEnvironment : public testing::Environment {
public:
	void TearDown() override {
		if (constants_registered) {
			Variant::_unregister_variant_methods();
			constants_registered = false;
		}
	}
};

testing::Environment *const constants_environment = testing::AddGlobalTestEnvironment(new ConstantsEnvironment);

class VariantCallConstantsTest : public testing::Test {
protected:
	void SetUp() override { ensure_constants_registered(); }
};

std::vector<std::string> names(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const StringName &name : p_list) {
		out.push_back(String(name).utf8().get_data());
	}
	return out;
}

std::vector<std::string> constant_names(Variant::Type p_type) {
	List<StringName> list;
	Variant::get_constants_for_type(p_type, &list);
	return names(list);
}

std::vector<std::string> enum_names(Variant::Type p_type) {
	List<StringName> list;
	Variant::get_enums_for_type(p_type, &list);
	return names(list);
}

std::vector<std::string> enumerators(Variant::Type p_type, const char *p_enum) {
	List<StringName> list;
	Variant::get_enumerations_for_enum(p_type, StringName(p_enum), &list);
	return names(list);
}

const float inf = float(Math_INF);

TEST_F(VariantCallConstantsTest, ConstantValuesByType) {
	struct Case {
		Variant::Type type;
		const char *name;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "ZERO", Vector2(0, 0) },
		{ Variant::VECTOR2, "INF", Vector2(inf, inf) },
		// 2D y points down: UP and DOWN have the opposite sign to 3D.
		{ Variant::VECTOR2, "UP", Vector2(0, -1) },
		{ Variant::VECTOR2, "DOWN", Vector2(0, 1) },
		{ Variant::VECTOR2I, "MIN", Vector2i(INT32_MIN, INT32_MIN) },
		{ Variant::VECTOR2I, "UP", Vector2i(0, -1) },
		{ Variant::VECTOR3, "UP", Vector3(0, 1, 0) },
		{ Variant::VECTOR3, "DOWN", Vector3(0, -1, 0) },
		{ Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1) },
		{ Variant::VECTOR3, "BACK", Vector3(0, 0, 1) },
		{ Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0) },
		{ Variant::VECTOR3, "MODEL_RIGHT", Vector3(-1, 0, 0) },
		{ Variant::VECTOR3, "MODEL_TOP", Vector3(0, 1, 0) },
		{ Variant::VECTOR3, "MODEL_BOTTOM", Vector3(0, -1, 0) },
		{ Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1) },
		{ Variant::VECTOR3, "MODEL_REAR", Vector3(0, 0, -1) },
		{ Variant::VECTOR3I, "MIN", Vector3i(INT32_MIN, INT32_MIN, INT32_MIN) },
		{ Variant::VECTOR3I, "FORWARD", Vector3i(0, 0, -1) },
		{ Variant::VECTOR4, "INF", Vector4(inf, inf, inf, inf) },
		{ Variant::VECTOR4I, "MAX", Vector4i(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX) },
		{ Variant::TRANSFORM2D, "FLIP_Y", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2()) },
		{ Variant::BASIS, "FLIP_Z", Basis(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)) },
		{ Variant::TRANSFORM3D, "FLIP_X", Transform3D(Basis(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)), Vector3()) },
		{ Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0) },
		{ Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1) },
		{ Variant::PROJECTION, "IDENTITY", Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)) },
		{ Variant::PROJECTION, "ZERO", Projection(Vector4(), Vector4(), Vector4(), Vector4()) },
		{ Variant::COLOR, "TRANSPARENT", Color(1, 1, 1, 0) },
		{ Variant::COLOR, "RED", Color(1, 0, 0, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(Variant::get_type_name(c.type).utf8().get_data()) + "." + c.name);
		bool valid = false;
		const Variant value = Variant::get_constant_value(c.type, StringName(c.name), &valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(value.get_type(), c.type);
		EXPECT_TRUE(value == c.expected) << String(value).utf8().get_data();
		EXPECT_TRUE(Variant::has_constant(c.type, StringName(c.name)));
	}
}

TEST_F(VariantCallConstantsTest, ConstantNamesInRegistrationOrder) {
	struct Case {
		Variant::Type type;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, { "ZERO", "ONE", "INF", "LEFT", "RIGHT", "UP", "DOWN" } },
		{ Variant::VECTOR2I, { "ZERO", "ONE", "MIN", "MAX", "LEFT", "RIGHT", "UP", "DOWN" } },
		{ Variant::VECTOR3, { "ZERO", "ONE", "INF", "LEFT", "RIGHT", "UP", "DOWN", "FORWARD", "BACK", "MODEL_LEFT", "MODEL_RIGHT", "MODEL_TOP", "MODEL_BOTTOM", "MODEL_FRONT", "MODEL_REAR" } },
		{ Variant::VECTOR3I, { "ZERO", "ONE", "MIN", "MAX", "LEFT", "RIGHT", "UP", "DOWN", "FORWARD", "BACK" } },
		// The float vectors have no MIN/MAX, the integer ones no INF, and the
		// four-component ones no directions.
		{ Variant::VECTOR4, { "ZERO", "ONE", "INF" } },
		{ Variant::VECTOR4I, { "ZERO", "ONE", "MIN", "MAX" } },
		{ Variant::TRANSFORM2D, { "IDENTITY", "FLIP_X", "FLIP_Y" } },
		{ Variant::BASIS, { "IDENTITY", "FLIP_X", "FLIP_Y", "FLIP_Z" } },
		{ Variant::TRANSFORM3D, { "IDENTITY", "FLIP_X", "FLIP_Y", "FLIP_Z" } },
		{ Variant::PLANE, { "PLANE_YZ", "PLANE_XZ", "PLANE_XY" } },
		{ Variant::QUATERNION, { "IDENTITY" } },
		{ Variant::PROJECTION, { "IDENTITY", "ZERO" } },
		{ Variant::INT, {} },
		{ Variant::STRING, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.type).utf8().get_data());
		EXPECT_EQ(constant_names(c.type), c.expected);
		EXPECT_EQ(Variant::get_constants_count_for_type(c.type), int(c.expected.size()));
	}
}

TEST_F(VariantCallConstantsTest, EmptyTypeLeavesListUnallocated) {
	List<StringName> list;
	Variant::get_constants_for_type(Variant::INT, &list);
	Variant::get_enums_for_type(Variant::STRING, &list);
	Variant::get_enumerations_for_enum(Variant::PROJECTION, StringName("Axis"), &list);
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(list.front(), nullptr);
}

TEST_F(VariantCallConstantsTest, NamedColoursFollowTheColourTable) {
	const std::vector<std::string> listed = constant_names(Variant::COLOR);
	ASSERT_EQ(listed.size(), 146u);
	ASSERT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(listed.front(), "ALICE_BLUE");
	EXPECT_EQ(listed.back(), "YELLOW_GREEN");
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		const String name = Color::get_named_color_name(i);
		EXPECT_EQ(listed[i], name.utf8().get_data());
		EXPECT_TRUE(Variant::get_constant_value(Variant::COLOR, StringName(name)) == Variant(Color::get_named_color(i))) << listed[i];
	}
	EXPECT_TRUE(enum_names(Variant::COLOR).empty());
}

TEST_F(VariantCallConstantsTest, EnumListingsAndValues) {
	struct Case {
		Variant::Type type;
		const char *enum_name;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "Axis", { "AXIS_X", "AXIS_Y" } },
		{ Variant::VECTOR2I, "Axis", { "AXIS_X", "AXIS_Y" } },
		{ Variant::VECTOR3, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z" } },
		{ Variant::VECTOR3I, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z" } },
		{ Variant::VECTOR4, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" } },
		{ Variant::VECTOR4I, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" } },
		{ Variant::PROJECTION, "Planes", { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(Variant::get_type_name(c.type).utf8().get_data()) + "." + c.enum_name);
		EXPECT_EQ(enum_names(c.type), std::vector<std::string>{ c.enum_name });
		EXPECT_TRUE(Variant::has_enum(c.type, StringName(c.enum_name)));
		const std::vector<std::string> listed = enumerators(c.type, c.enum_name);
		EXPECT_EQ(listed, c.expected);
		for (size_t i = 0; i < listed.size(); i++) {
			const StringName enumerator(listed[i].c_str());
			bool valid = false;
			EXPECT_EQ(Variant::get_enum_value(c.type, StringName(c.enum_name), enumerator, &valid), int32_t(i));
			EXPECT_TRUE(valid);
			EXPECT_EQ(Variant::get_enum_for_enumeration(c.type, enumerator), StringName(c.enum_name));
			// Enumerators live only in the enum table.
			EXPECT_FALSE(Variant::has_constant(c.type, enumerator));
		}
	}
	EXPECT_TRUE(enum_names(Variant::TRANSFORM3D).empty());
}

TEST_F(VariantCallConstantsTest, MissesReportNothing) {
	testing::internal::CaptureStderr();
	bool valid = true;
	const Variant missing = Variant::get_constant_value(Variant::VECTOR2, StringName("FORWARD"), &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(missing), -1);

	valid = true;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, StringName("Planes"), StringName("AXIS_X"), &valid), -1);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, StringName("Axis"), StringName("AXIS_W"), &valid), -1);
	EXPECT_FALSE(valid);

	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3, StringName("AXIS_X")));
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR3, StringName("AXIS_X")));
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR3, StringName("Planes")));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, StringName("PLANE_NEAR")), StringName());
	EXPECT_TRUE(enumerators(Variant::VECTOR3, "Nope").empty());
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(VariantCallConstantsTest, BadTypeReportsIndexError) {
	const Variant::Type bad = Variant::Type(Variant::VARIANT_MAX);
	const StringName name("ZERO");
	List<StringName> list;
	bool valid = true;

	testing::internal::CaptureStderr();
	const Variant value = Variant::get_constant_value(bad, name, &valid);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."), std::string::npos) << report;
	EXPECT_NE(report.find("get_constant_value"), std::string::npos) << report;
	EXPECT_FALSE(valid);
	EXPECT_EQ(value.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(value), 0);

	testing::internal::CaptureStderr();
	Variant::get_constants_for_type(bad, &list);
	Variant::get_enums_for_type(bad, &list);
	Variant::get_enumerations_for_enum(bad, StringName("Axis"), &list);
	EXPECT_EQ(Variant::get_constants_count_for_type(bad), -1);
	EXPECT_FALSE(Variant::has_constant(bad, name));
	valid = true;
	EXPECT_EQ(Variant::get_enum_value(bad, StringName("Axis"), StringName("AXIS_X"), &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(Variant::has_enum(bad, StringName("Axis")));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::Type(-1), StringName("AXIS_X")), StringName());
	const std::string reports = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(list.is_empty());
	const char *const operations[] = { "get_constants_for_type", "get_enums_for_type", "get_enumerations_for_enum", "get_constants_count_for_type", "has_constant", "get_enum_value", "has_enum", "get_enum_for_enumeration" };
	for (const char *operation : operations) {
		EXPECT_NE(reports.find(std::string("at: ") + operation + " ("), std::string::npos) << operation;
	}
	EXPECT_NE(reports.find("Index p_type = -1 is out of bounds"), std::string::npos);
}

// The adding operations, on types that register nothing of their own and
// with names no registration uses.
TEST_F(VariantCallConstantsTest, AddEnumConstantRefusesReusedNames) {
	const Variant::Type type = Variant::RID;
	Variant::add_enum_constant(type, StringName("TestMode"), StringName("TEST_MODE_A"), 7);
	Variant::add_enum_constant(type, StringName("TestFlags"), StringName("TEST_FLAG_A"), 1);
	Variant::add_enum_constant(type, StringName("TestMode"), StringName("TEST_MODE_B"), 8);

	struct Case {
		const char *enum_name;
		const char *constant;
		const char *condition;
	};
	const Case cases[] = {
		// Twice in the same enum, then in another enum of the same type.
		{ "TestMode", "TEST_MODE_A", "enum_data[p_type].value_to_enum.has(p_enumeration_name)" },
		{ "TestFlags", "TEST_MODE_A", "enum_data[p_type].value_to_enum.has(p_enumeration_name)" },
		// A constant named like an enum of the type.
		{ "TestFlags", "TestMode", "enum_data[p_type].value.has(p_enumeration_name)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.constant);
		testing::internal::CaptureStderr();
		Variant::add_enum_constant(type, StringName(c.enum_name), StringName(c.constant), 99);
		const std::string report = testing::internal::GetCapturedStderr();
		EXPECT_NE(report.find(std::string("Condition \"") + c.condition + "\" is true."), std::string::npos) << report;
		EXPECT_NE(report.find("at: add_enum_constant ("), std::string::npos) << report;
	}

	bool valid = false;
	EXPECT_EQ(Variant::get_enum_value(type, StringName("TestMode"), StringName("TEST_MODE_A"), &valid), 7);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Variant::get_enum_for_enumeration(type, StringName("TEST_MODE_A")), StringName("TestMode"));
	// Enums listed by their first constant, constants by addition.
	EXPECT_EQ(enum_names(type), (std::vector<std::string>{ "TestMode", "TestFlags" }));
	EXPECT_EQ(enumerators(type, "TestMode"), (std::vector<std::string>{ "TEST_MODE_A", "TEST_MODE_B" }));
	EXPECT_EQ(enumerators(type, "TestFlags"), (std::vector<std::string>{ "TEST_FLAG_A" }));
	EXPECT_FALSE(Variant::has_enum(type, StringName("TEST_MODE_A")));
	EXPECT_FALSE(Variant::has_constant(type, StringName("TEST_MODE_A")));
	EXPECT_EQ(Variant::get_constants_count_for_type(type), 0);

	// The same names on another type are independent.
	Variant::add_enum_constant(Variant::CALLABLE, StringName("TestMode"), StringName("TEST_MODE_A"), 3);
	EXPECT_EQ(Variant::get_enum_value(Variant::CALLABLE, StringName("TestMode"), StringName("TEST_MODE_A")), 3);
	EXPECT_EQ(Variant::get_enum_value(type, StringName("TestMode"), StringName("TEST_MODE_A")), 7);
}

TEST_F(VariantCallConstantsTest, AddValueConstantReplacesAndListsAgain) {
	const Variant::Type type = Variant::SIGNAL;
	Variant::add_value_constant(type, StringName("TEST_FIRST"), 1);
	Variant::add_builtin_constant(type, StringName("TEST_SECOND"), String("two"));
	Variant::add_value_constant(type, StringName("TEST_FIRST"), Vector2(3, 4));

	EXPECT_EQ(constant_names(type), (std::vector<std::string>{ "TEST_FIRST", "TEST_SECOND", "TEST_FIRST" }));
	EXPECT_EQ(Variant::get_constants_count_for_type(type), 2);
	EXPECT_TRUE(Variant::get_constant_value(type, StringName("TEST_FIRST")) == Variant(Vector2(3, 4)));
	EXPECT_TRUE(Variant::get_constant_value(type, StringName("TEST_SECOND")) == Variant(String("two")));
	EXPECT_TRUE(enum_names(type).empty());

	// A value constant does not block an enum constant of the same name.
	testing::internal::CaptureStderr();
	Variant::add_enum_constant(type, StringName("TestKind"), StringName("TEST_SECOND"), 5);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(Variant::get_enum_value(type, StringName("TestKind"), StringName("TEST_SECOND")), 5);
}

} // namespace
