#include "core/variant/typed_array.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TypedElementBase : public Object {
	ZVCLASS(TypedElementBase, Object);
};

class TypedElementOther : public Object {
	ZVCLASS(TypedElementOther, Object);
};

class TypedArrayTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		// Typed containers convert values through the constructor table.
		Variant::register_constructor_table();
	}
};

std::string captured_stderr(void (*p_action)(void *), void *p_data) {
	testing::internal::CaptureStderr();
	p_action(p_data);
	return testing::internal::GetCapturedStderr();
}

} // namespace

TEST_F(TypedArrayTest, ElementTypeComesFromTheParameter) {
	EXPECT_EQ(TypedArray<int64_t>().get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(TypedArray<int32_t>().get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(TypedArray<double>().get_typed_builtin(), uint32_t(Variant::FLOAT));
	EXPECT_EQ(TypedArray<Dictionary>().get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(TypedArray<Vector2i>().get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	EXPECT_EQ(TypedArray<PackedStringArray>().get_typed_builtin(), uint32_t(Variant::PACKED_STRING_ARRAY));
	EXPECT_FALSE(TypedArray<Variant>().is_typed());

	const TypedArray<TypedElementBase> objects;
	EXPECT_EQ(objects.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(objects.get_typed_class_name(), StringName("TypedElementBase"));
}

TEST_F(TypedArrayTest, ResizeSetAndAppend) {
	TypedArray<Dictionary> dictionaries;
	dictionaries.resize(2);
	ASSERT_EQ(dictionaries[1].get_type(), Variant::DICTIONARY);
	dictionaries.push_back(Dictionary());
	EXPECT_EQ(dictionaries.size(), 3);

	TypedArray<Vector2i> points;
	points.push_back(Vector2i(1, 2));
	points.push_back(Vector2(3.5f, 4.5f)); // Converted on the way in.
	ASSERT_EQ(points.size(), 2);
	EXPECT_EQ(points[1].operator Vector2i(), Vector2i(3, 4));
	points.set(0, Vector2i(7, 7));
	EXPECT_EQ(points[0].operator Vector2i(), Vector2i(7, 7));

	const std::string report = captured_stderr([](void *p_points) { static_cast<TypedArray<Vector2i> *>(p_points)->push_back(Variant("x")); }, &points);
	EXPECT_NE(report.find("Attempted to push_back a variable of type 'String' into a TypedArray of type 'Vector2i'."), std::string::npos) << report;
	EXPECT_EQ(points.size(), 2);
}

TEST_F(TypedArrayTest, FromAnUntypedArrayConverts) {
	const Array untyped = { Variant(1), Variant(2) };
	const TypedArray<double> floats(untyped);
	ASSERT_EQ(floats.size(), 2);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
	EXPECT_FALSE(floats.is_same_record(untyped));

	// Assignment shares a record of the same element type, converts any other.
	TypedArray<double> target;
	target = floats;
	EXPECT_TRUE(target.is_same_record(floats));
	target = untyped;
	EXPECT_FALSE(target.is_same_record(untyped));
	EXPECT_TRUE(target.is_typed());
	EXPECT_EQ(target[1].get_type(), Variant::FLOAT);

	const Variant untyped_value = untyped;
	const TypedArray<int64_t> from_value(untyped_value);
	EXPECT_EQ(from_value.size(), 2);
	const TypedArray<int64_t> listed = { Variant(1.0), Variant(2) };
	EXPECT_EQ(listed[0].get_type(), Variant::INT);
}

TEST_F(TypedArrayTest, ObjectElementsMustInherit) {
	TypedElementBase *base = memnew(TypedElementBase);
	TypedElementOther *other = memnew(TypedElementOther);
	TypedArray<TypedElementBase> objects;
	objects.push_back(Variant(base));
	const std::string report = captured_stderr([](void *p_data) {
		TypedArray<TypedElementBase> refused;
		refused.push_back(Variant(static_cast<Object *>(p_data)));
		EXPECT_TRUE(refused.is_empty());
	},
			other);
	EXPECT_NE(report.find("which does not inherit from 'TypedElementBase'"), std::string::npos) << report;
	EXPECT_EQ(objects.size(), 1);
	memdelete(base);
	memdelete(other);
}
