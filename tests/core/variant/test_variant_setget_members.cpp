#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "tests/core/variant/test_variant_setget_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class VariantMembers : public VariantSetGetTest {};

TEST_F(VariantMembers, MemberTypesPerType) {
	struct Case {
		Variant::Type base;
		const char *name;
		Variant::Type expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "x", Variant::FLOAT },
		{ Variant::VECTOR2, "z", Variant::NIL },
		{ Variant::VECTOR3, "z", Variant::FLOAT },
		{ Variant::VECTOR3I, "z", Variant::INT },
		{ Variant::VECTOR4I, "w", Variant::INT },
		{ Variant::RECT2, "end", Variant::VECTOR2 },
		{ Variant::RECT2I, "size", Variant::VECTOR2I },
		{ Variant::AABB, "position", Variant::VECTOR3 },
		{ Variant::TRANSFORM2D, "origin", Variant::VECTOR2 },
		{ Variant::PLANE, "d", Variant::FLOAT },
		{ Variant::PLANE, "normal", Variant::VECTOR3 },
		{ Variant::QUATERNION, "w", Variant::FLOAT },
		{ Variant::BASIS, "y", Variant::VECTOR3 },
		{ Variant::TRANSFORM3D, "basis", Variant::BASIS },
		{ Variant::PROJECTION, "w", Variant::VECTOR4 },
		{ Variant::COLOR, "a8", Variant::INT },
		{ Variant::COLOR, "ok_hsl_l", Variant::FLOAT },
		{ Variant::STRING, "x", Variant::NIL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Variant::get_member_type(c.base, StringName(c.name)), c.expected);
		EXPECT_EQ(Variant::has_member(c.base, StringName(c.name)), c.expected != Variant::NIL);
		EXPECT_EQ(Variant::get_member_validated_getter(c.base, StringName(c.name)) != nullptr, c.expected != Variant::NIL);
	}
}

TEST_F(VariantMembers, CountsAndRegistrationOrder) {
	const int counts[Variant::VARIANT_MAX] = {
		0, 0, 0, 0, 0, // NIL, BOOL, INT, FLOAT, STRING
		2, 2, 3, 3, 3, 3, 3, 4, 4, 5, 4, 3, 3, 2, 4, // VECTOR2 .. PROJECTION
		14, // COLOR
	};
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		EXPECT_EQ(Variant::get_member_count(Variant::Type(t)), counts[t]) << Variant::get_type_name(Variant::Type(t)).utf8().get_data();
	}

	List<StringName> names;
	Variant::get_member_list(Variant::COLOR, &names);
	const char *expected[] = { "r", "g", "b", "a", "r8", "g8", "b8", "a8", "h", "s", "v", "ok_hsl_h", "ok_hsl_s", "ok_hsl_l" };
	ASSERT_EQ(names.size(), 14);
	int i = 0;
	for (const StringName &name : names) {
		EXPECT_EQ(text(String(name)), expected[i++]);
	}
}

TEST_F(VariantMembers, LookupsReportABadType) {
	const Variant::Type bad = Variant::Type(39);
	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant::get_member_count(bad), -1);
	EXPECT_EQ(Variant::get_member_type(bad, StringName("x")), Variant::VARIANT_MAX);
	EXPECT_FALSE(Variant::has_member(bad, StringName("x")));
	EXPECT_EQ(Variant::get_member_ptr_getter(bad, StringName("x")), nullptr);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(reported(err, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "get_member_count"));
	EXPECT_TRUE(reported(err, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "get_member_type"));
}

// General writes: numeric members take INT or FLOAT, others only their type.
TEST_F(VariantMembers, GeneralWritesConvertOrRefuse) {
	struct Case {
		Variant base;
		const char *name;
		Variant value;
		bool valid;
		Variant expected; // The member read back.
	};
	const Case cases[] = {
		{ Vector2i(1, 1), "x", 2.9, true, int64_t(2) },
		{ Vector2i(1, 1), "x", -2.9, true, int64_t(-2) },
		{ Vector2i(1, 1), "x", "3", false, int64_t(1) },
		{ Vector3i(0, 0, 0), "y", int64_t(0x100000005), true, int64_t(5) },
		{ Vector2(0, 0), "x", int64_t(3), true, 3.0 },
		{ Vector2(0, 0), "y", 0.1, true, double(0.1f) },
		{ Plane(0, 0, 1, 2), "d", int64_t(7), true, 7.0 },
		{ Plane(0, 0, 1, 2), "normal", 1.0, false, Vector3(0, 0, 1) },
		{ Rect2(), "size", Vector2i(1, 1), false, Vector2() },
		{ Quaternion(), "w", Vector2(), false, 1.0 },
		{ Color(0, 0, 0, 1), "a", int64_t(0), true, 0.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.name) + " <- " + text(c.value));
		Variant base = c.base;
		bool valid = !c.valid;
		base.set_named(StringName(c.name), c.value, valid);
		EXPECT_EQ(valid, c.valid);
		bool read_valid = false;
		const Variant read = base.get_named(StringName(c.name), read_valid);
		EXPECT_TRUE(read_valid);
		EXPECT_EQ(read.get_type(), c.expected.get_type());
		EXPECT_EQ(read, c.expected);
	}
}

TEST_F(VariantMembers, EndOfRectanglesMovesTheFarCorner) {
	Variant rect = Rect2(1, 1, 1, 1);
	bool valid = false;
	rect.set_named(StringName("end"), Vector2(4, 5), valid);
	ASSERT_TRUE(valid);
	EXPECT_EQ(rect.operator Rect2(), Rect2(1, 1, 3, 4));
	EXPECT_EQ(rect.get_named(StringName("end"), valid), Variant(Vector2(4, 5)));

	Variant box = ::AABB(Vector3(1, 1, 1), Vector3(1, 1, 1));
	box.set_named(StringName("end"), Vector3(2, 3, 4), valid);
	ASSERT_TRUE(valid);
	EXPECT_EQ(box.operator ::AABB().size, Vector3(1, 2, 3));
	EXPECT_EQ(box.operator ::AABB().position, Vector3(1, 1, 1));
}

TEST_F(VariantMembers, MatrixMembersAreColumns) {
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	Variant value = basis;
	bool valid = false;
	EXPECT_EQ(value.get_named(StringName("x"), valid), Variant(Vector3(1, 4, 7)));
	value.set_named(StringName("z"), Vector3(-1, -2, -3), valid);
	ASSERT_TRUE(valid);
	EXPECT_EQ(value.operator Basis().rows[1], Vector3(4, 5, -2));

	Variant transform = Transform3D();
	transform.set_named(StringName("basis"), Variant(basis), valid);
	ASSERT_TRUE(valid);
	EXPECT_EQ(transform.operator Transform3D().basis, basis);
	EXPECT_EQ(transform.get_named(StringName("origin"), valid), Variant(Vector3()));
}

TEST_F(VariantMembers, EightBitChannelsRoundAndClamp) {
	Variant color = Color(0.5f, 0, 0, 1);
	bool valid = false;
	EXPECT_EQ(color.get_named(StringName("r8"), valid), Variant(int64_t(128)));
	const struct {
		Variant value;
		float expected;
	} writes[] = {
		{ int64_t(300), 1.0f },
		{ int64_t(-5), 0.0f },
		{ int64_t(51), 0.2f },
		{ 51.9, 0.2f },
	};
	for (const auto &w : writes) {
		color.set_named(StringName("r8"), w.value, valid);
		EXPECT_TRUE(valid);
		EXPECT_FLOAT_EQ(color.operator Color().r, w.expected) << text(w.value);
	}
}

TEST_F(VariantMembers, ColourModelWritesKeepTheOtherComponents) {
	Variant color = Color(1, 0, 0, 1);
	bool valid = false;
	color.set_named(StringName("h"), 0.5, valid);
	ASSERT_TRUE(valid);
	const Color cyan = color.operator Color();
	EXPECT_NEAR(cyan.r, 0.0f, 1e-5f);
	EXPECT_NEAR(cyan.g, 1.0f, 1e-5f);
	EXPECT_NEAR(cyan.b, 1.0f, 1e-5f);
	EXPECT_FLOAT_EQ(cyan.a, 1.0f);

	Variant half = Color(0.2f, 0.4f, 0.6f, 0.5f);
	half.set_named(StringName("v"), int64_t(1), valid);
	ASSERT_TRUE(valid);
	EXPECT_NEAR(half.get_named(StringName("v"), valid).operator double(), 1.0, 1e-5);
	EXPECT_NEAR(half.get_named(StringName("s"), valid).operator double(), Color(0.2f, 0.4f, 0.6f).get_s(), 1e-5);
	EXPECT_FLOAT_EQ(half.operator Color().a, 0.5f);

	Variant ok = Color(0.3f, 0.6f, 0.2f, 1);
	const double s = ok.get_named(StringName("ok_hsl_s"), valid).operator double();
	const double l = ok.get_named(StringName("ok_hsl_l"), valid).operator double();
	ok.set_named(StringName("ok_hsl_h"), 0.75, valid);
	ASSERT_TRUE(valid);
	EXPECT_NEAR(ok.get_named(StringName("ok_hsl_h"), valid).operator double(), 0.75, 1e-3);
	EXPECT_NEAR(ok.get_named(StringName("ok_hsl_s"), valid).operator double(), s, 1e-3);
	EXPECT_NEAR(ok.get_named(StringName("ok_hsl_l"), valid).operator double(), l, 1e-3);
}

// The validated and pointer forms compute what the general form does.
TEST_F(VariantMembers, ValidatedAndPointerFormsAgree) {
	const StringName x("x");
	Variant base = Vector2i(3, 4);
	Variant result = int64_t(99);
	Variant::get_member_validated_getter(Variant::VECTOR2I, x)(&base, &result);
	EXPECT_EQ(result, Variant(int64_t(3)));

	const Variant value = int64_t(-7);
	Variant::get_member_validated_setter(Variant::VECTOR2I, x)(&base, &value);
	EXPECT_EQ(base.operator Vector2i(), Vector2i(-7, 4));

	Vector2i native(1, 2);
	const int64_t wide = int64_t(0x1FFFFFFFF); // Low 32 bits: -1.
	Variant::get_member_ptr_setter(Variant::VECTOR2I, StringName("y"))(&native, &wide);
	EXPECT_EQ(native.y, -1);
	int64_t out = 0;
	Variant::get_member_ptr_getter(Variant::VECTOR2I, StringName("y"))(&native, &out);
	EXPECT_EQ(out, -1);

	Color color(0.5f, 0, 0, 1);
	int64_t eight = 0;
	Variant::get_member_ptr_getter(Variant::COLOR, StringName("r8"))(&color, &eight);
	EXPECT_EQ(eight, 128);
	const int64_t over = 1000;
	Variant::get_member_ptr_setter(Variant::COLOR, StringName("g8"))(&color, &over);
	EXPECT_FLOAT_EQ(color.g, 1.0f);

	Transform2D transform;
	Vector2 origin;
	const Vector2 moved(5, 6);
	Variant::get_member_ptr_setter(Variant::TRANSFORM2D, StringName("origin"))(&transform, &moved);
	Variant::get_member_ptr_getter(Variant::TRANSFORM2D, StringName("origin"))(&transform, &origin);
	EXPECT_EQ(origin, moved);

	Variant projection = Projection();
	Variant column = Vector4(9, 9, 9, 9);
	Variant::get_member_validated_getter(Variant::PROJECTION, StringName("w"))(&projection, &column);
	EXPECT_EQ(column, Variant(Vector4(0, 0, 0, 1)));

	EXPECT_EQ(Variant::get_member_ptr_setter(Variant::VECTOR2, StringName("z")), nullptr);
}

TEST_F(VariantMembers, NamedAccessOnDictionaries) {
	Dictionary dict;
	Variant value = dict;
	bool valid = false;
	value.set_named(StringName("a"), int64_t(1), valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(dict.size(), 1);
	EXPECT_EQ(dict.next()->get_type(), Variant::STRING_NAME);

	EXPECT_EQ(value.get_named(StringName("a"), valid), Variant(int64_t(1)));
	EXPECT_TRUE(valid);
	// No method lookup for dictionaries.
	EXPECT_EQ(value.get_named(StringName("size"), valid), Variant());
	EXPECT_FALSE(valid);

	dict.make_read_only();
	testing::internal::CaptureStderr();
	value.set_named(StringName("b"), int64_t(2), valid);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_FALSE(valid);
	EXPECT_NE(err.find("Dictionary is in read-only state."), std::string::npos) << err;
}

TEST_F(VariantMembers, NamedAccessOnOtherValues) {
	Variant vector = Vector2(1, 2);
	bool valid = true;
	EXPECT_EQ(vector.get_named(StringName("foo"), valid), Variant());
	EXPECT_FALSE(valid);
	valid = true;
	vector.set_named(StringName("foo"), 1.0, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(vector.operator Vector2(), Vector2(1, 2));

	Variant number = int64_t(5);
	valid = true;
	number.set_named(StringName("x"), int64_t(1), valid);
	EXPECT_FALSE(valid);

	Object *obj = memnew(Object);
	Variant freed = obj;
	memdelete(obj);
	valid = true;
	EXPECT_EQ(freed.get_named(StringName("anything"), valid), Variant("Instance base is null."));
	EXPECT_FALSE(valid);
}

TEST_F(VariantMembers, PropertyLists) {
	Dictionary dict;
	dict[String("a")] = 1.5;
	dict[int64_t(1)] = int64_t(2);
	dict[StringName("b")] = Vector2();
	List<PropertyInfo> props;
	Variant(dict).get_property_list(&props);
	ASSERT_EQ(props.size(), 2);
	EXPECT_EQ(text(props.front()->get().name), "a");
	EXPECT_EQ(props.front()->get().type, Variant::FLOAT);
	EXPECT_EQ(text(props.back()->get().name), "b");
	EXPECT_EQ(props.back()->get().type, Variant::VECTOR2);
	EXPECT_EQ(props.back()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	List<PropertyInfo> members;
	Variant(Transform3D()).get_property_list(&members);
	ASSERT_EQ(members.size(), 2);
	EXPECT_EQ(text(members.front()->get().name), "basis");
	EXPECT_EQ(members.front()->get().type, Variant::BASIS);
	EXPECT_EQ(text(members.back()->get().name), "origin");
	EXPECT_EQ(members.back()->get().type, Variant::VECTOR3);

	List<PropertyInfo> none;
	Variant(int64_t(3)).get_property_list(&none);
	EXPECT_EQ(none.size(), 0);

	testing::internal::CaptureStderr();
	Variant(static_cast<Object *>(nullptr)).get_property_list(&none);
	EXPECT_TRUE(reported(testing::internal::GetCapturedStderr(), "Parameter \"obj\" is null.", "get_property_list"));
	EXPECT_EQ(none.size(), 0);
	// A live object lists its own properties, metadata last.
	Object *object = memnew(Object);
	object->set_meta("tag", 1);
	List<PropertyInfo> object_props;
	Variant(object).get_property_list(&object_props);
	ASSERT_FALSE(object_props.is_empty());
	EXPECT_EQ(text(object_props.back()->get().name), "metadata/tag");
	memdelete(object);
}

TEST_F(VariantMembers, UnregisterEmptiesOnlyTheMemberLists) {
	Variant::_unregister_variant_setters_getters();
	EXPECT_EQ(Variant::get_member_count(Variant::COLOR), 0);
	EXPECT_FALSE(Variant::has_member(Variant::VECTOR2, StringName("x")));
	EXPECT_TRUE(Variant::has_indexing(Variant::VECTOR2));
	EXPECT_TRUE(Variant::is_keyed(Variant::DICTIONARY));
	// Registering again gives each member once.
	Variant::_register_variant_setters_getters();
	EXPECT_EQ(Variant::get_member_count(Variant::COLOR), 14);
}

} // namespace
