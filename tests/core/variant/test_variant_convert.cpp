#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/face3.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class VariantConvertTest : public testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};

std::string type_name(int p_type) {
	return Variant::get_type_name(Variant::Type(p_type)).utf8().get_data();
}

} // namespace

// The full matrix of both predicates against an independent statement of
// which sources each target accepts.
TEST_F(VariantConvertTest, ConvertibilityMatrix) {
	using T = Variant;
	struct Row {
		Variant::Type to;
		std::vector<Variant::Type> lenient;
		std::vector<Variant::Type> strict;
	};
	const std::vector<Variant::Type> packed = {
		T::PACKED_BYTE_ARRAY, T::PACKED_INT32_ARRAY, T::PACKED_INT64_ARRAY, T::PACKED_FLOAT32_ARRAY, T::PACKED_FLOAT64_ARRAY,
		T::PACKED_STRING_ARRAY, T::PACKED_VECTOR2_ARRAY, T::PACKED_VECTOR3_ARRAY, T::PACKED_COLOR_ARRAY, T::PACKED_VECTOR4_ARRAY
	};
	std::vector<Variant::Type> all_but_nil_object;
	for (int i = 1; i < T::VARIANT_MAX; i++) {
		if (i != T::OBJECT) {
			all_but_nil_object.push_back(Variant::Type(i));
		}
	}
	std::vector<Row> rows = {
		{ T::BOOL, { T::INT, T::FLOAT, T::STRING }, { T::INT, T::FLOAT } },
		{ T::INT, { T::BOOL, T::FLOAT, T::STRING }, { T::BOOL, T::FLOAT } },
		{ T::FLOAT, { T::BOOL, T::INT, T::STRING }, { T::BOOL, T::INT } },
		{ T::STRING, all_but_nil_object, { T::NODE_PATH, T::STRING_NAME } },
		{ T::VECTOR2, { T::VECTOR2I }, {} },
		{ T::VECTOR2I, { T::VECTOR2 }, {} },
		{ T::RECT2, { T::RECT2I }, {} },
		{ T::RECT2I, { T::RECT2 }, {} },
		{ T::VECTOR3, { T::VECTOR3I }, {} },
		{ T::VECTOR3I, { T::VECTOR3 }, {} },
		{ T::TRANSFORM2D, { T::TRANSFORM3D }, {} },
		{ T::VECTOR4, { T::VECTOR4I }, {} },
		{ T::VECTOR4I, { T::VECTOR4 }, {} },
		{ T::PLANE, {}, {} },
		{ T::QUATERNION, { T::BASIS }, {} },
		{ T::AABB, {}, {} },
		{ T::BASIS, { T::QUATERNION }, {} },
		{ T::TRANSFORM3D, { T::TRANSFORM2D, T::QUATERNION, T::BASIS, T::PROJECTION }, {} },
		{ T::PROJECTION, { T::TRANSFORM3D }, {} },
		{ T::COLOR, { T::STRING, T::INT }, {} },
		{ T::STRING_NAME, { T::STRING }, {} },
		{ T::NODE_PATH, { T::STRING }, {} },
		{ T::RID, { T::OBJECT }, {} },
		{ T::OBJECT, { T::NIL }, {} },
		{ T::CALLABLE, {}, {} },
		{ T::SIGNAL, {}, {} },
		{ T::DICTIONARY, {}, {} },
		{ T::ARRAY, packed, {} },
	};
	for (Variant::Type p : packed) {
		rows.push_back({ p, { T::ARRAY }, {} });
	}
	// Outside the four number and text rows both tables agree.
	for (Row &row : rows) {
		if (row.to != T::BOOL && row.to != T::INT && row.to != T::FLOAT && row.to != T::STRING) {
			row.strict = row.lenient;
		}
	}
	ASSERT_EQ(rows.size(), size_t(T::VARIANT_MAX - 1)); // Every target but NIL.

	auto contains = [](const std::vector<Variant::Type> &p_list, int p_type) {
		for (Variant::Type t : p_list) {
			if (t == p_type) {
				return true;
			}
		}
		return false;
	};
	for (int from = 0; from < T::VARIANT_MAX; from++) {
		// Every type converts to NIL.
		EXPECT_TRUE(Variant::can_convert(Variant::Type(from), T::NIL)) << type_name(from);
		EXPECT_TRUE(Variant::can_convert_strict(Variant::Type(from), T::NIL)) << type_name(from);
		for (const Row &row : rows) {
			const bool same = from == row.to;
			EXPECT_EQ(Variant::can_convert(Variant::Type(from), row.to), same || contains(row.lenient, from))
					<< type_name(from) << " -> " << type_name(row.to);
			EXPECT_EQ(Variant::can_convert_strict(Variant::Type(from), row.to), same || contains(row.strict, from))
					<< type_name(from) << " -> " << type_name(row.to) << " (strict)";
		}
	}
}

TEST_F(VariantConvertTest, ConvertibilityOfTypeNumbersOutOfRange) {
	const Variant::Type beyond = Variant::Type(Variant::VARIANT_MAX);
	const Variant::Type far = Variant::Type(1000);
	EXPECT_FALSE(Variant::can_convert(Variant::INT, beyond));
	EXPECT_FALSE(Variant::can_convert_strict(Variant::STRING, far));
	// The same number on both sides is still accepted.
	EXPECT_TRUE(Variant::can_convert(beyond, beyond));
	EXPECT_TRUE(Variant::can_convert_strict(far, far));
	// Anything converts to NIL, even a bad source number.
	EXPECT_TRUE(Variant::can_convert(far, Variant::NIL));
	// A bad source into a real target is simply not listed.
	EXPECT_FALSE(Variant::can_convert_strict(far, Variant::INT));
	EXPECT_TRUE(Variant::can_convert(far, Variant::STRING));
}

TEST_F(VariantConvertTest, IntegersOfEveryWidth) {
	struct Case {
		const char *label;
		Variant value;
		int64_t i64;
		int32_t i32;
		int16_t i16;
		int8_t i8;
		uint64_t u64;
		uint32_t u32;
		uint16_t u16;
		uint8_t u8;
	};
	const Case cases[] = {
		{ "true", Variant(true), 1, 1, 1, 1, 1, 1, 1, 1 },
		{ "false", Variant(false), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ "300", Variant(int64_t(300)), 300, 300, 300, 44, 300, 300, 300, 44 },
		{ "-1", Variant(int64_t(-1)), -1, -1, -1, -1, UINT64_MAX, UINT32_MAX, UINT16_MAX, UINT8_MAX },
		{ "2^32+5", Variant(int64_t(0x100000005)), 0x100000005, 5, 5, 5, 0x100000005, 5, 5, 5 },
		{ "3.9", Variant(3.9), 3, 3, 3, 3, 3, 3, 3, 3 },
		{ "-3.9", Variant(-3.9), -3, -3, -3, -3, uint64_t(-3), uint32_t(-3), uint16_t(-3), uint8_t(-3) },
		// Narrow widths go through 32 bits, then keep their low bits.
		{ "70000.7", Variant(70000.7), 70000, 70000, 4464, 112, 70000, 70000, 4464, 112 },
		{ "text 123.9", Variant("123.9"), 123, 123, 123, 123, 123, 123, 123, 123 },
		{ "text -300", Variant("-300"), -300, -300, -300, -44, uint64_t(-300), uint32_t(-300), uint16_t(-300), 212 },
		{ "Vector2", Variant(Vector2(5, 6)), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ "nil", Variant(), 0, 0, 0, 0, 0, 0, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(c.value.operator int64_t(), c.i64);
		EXPECT_EQ(c.value.operator int32_t(), c.i32);
		EXPECT_EQ(c.value.operator int16_t(), c.i16);
		EXPECT_EQ(c.value.operator int8_t(), c.i8);
		EXPECT_EQ(c.value.operator uint64_t(), c.u64);
		EXPECT_EQ(c.value.operator uint32_t(), c.u32);
		EXPECT_EQ(c.value.operator uint16_t(), c.u16);
		EXPECT_EQ(c.value.operator uint8_t(), c.u8);
	}
}

TEST_F(VariantConvertTest, Unsigned64OfLargeFloats) {
	// Above 2^63 the signed intermediate cannot hold the value.
	EXPECT_EQ(Variant(1.8e19).operator uint64_t(), 18000000000000000000ULL);
	EXPECT_EQ(Variant(9223372036854775808.0).operator uint64_t(), uint64_t(1) << 63);
	EXPECT_EQ(Variant(9223372036854774784.0).operator uint64_t(), 9223372036854774784ULL);
}

TEST_F(VariantConvertTest, FloatsTheIntermediateIntegerCannotHold) {
	// The intermediate's lowest value, as the vector truncations give.
	EXPECT_EQ(Variant(std::nan("")).operator int32_t(), INT32_MIN);
	EXPECT_EQ(Variant(3e9).operator int32_t(), INT32_MIN);
	EXPECT_EQ(Variant(3e9).operator uint32_t(), 3000000000u); // Through 64 bits, so it fits.
	EXPECT_EQ(Variant(1e300).operator int64_t(), INT64_MIN);
	EXPECT_EQ(Variant(-std::numeric_limits<double>::infinity()).operator int64_t(), INT64_MIN);
	EXPECT_EQ(Variant(-2147483648.5).operator int32_t(), INT32_MIN);
	EXPECT_EQ(Variant(2147483647.5).operator int32_t(), INT32_MAX);
}

TEST_F(VariantConvertTest, PlatformIntegerTypesFollowTheirWidth) {
	// long is 64 bits on one target and 32 on the other; long long is 64 on both.
	const Variant big(int64_t(0x100000005));
	EXPECT_EQ(big.operator long long(), 0x100000005LL);
	EXPECT_EQ(big.operator long(), sizeof(long) == 8 ? long(0x100000005LL) : 5L);
	EXPECT_EQ(Variant(int64_t(-1)).operator unsigned long(), ~0UL);
}

TEST_F(VariantConvertTest, FloatingPoint) {
	struct Case {
		const char *label;
		Variant value;
		double d;
		float f;
	};
	// 2^53 + 2^29 + 1 rounds to 2^53 + 2^30 in one step, but to 2^53 through double.
	const int64_t tricky = (int64_t(1) << 53) + (int64_t(1) << 29) + 1;
	const Case cases[] = {
		{ "true", Variant(true), 1.0, 1.0f },
		{ "false", Variant(false), 0.0, 0.0f },
		{ "int", Variant(int64_t(-7)), -7.0, -7.0f },
		{ "wide int", Variant(tricky), double(tricky), 9007200328482816.0f },
		{ "float", Variant(0.1), 0.1, 0.1f },
		{ "text", Variant("2.5"), 2.5, 2.5f },
		{ "bad text", Variant("x"), 0.0, 0.0f },
		{ "Vector2", Variant(Vector2(1, 2)), 0.0, 0.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(c.value.operator double(), c.d);
		EXPECT_EQ(c.value.operator float(), c.f);
	}
}

TEST_F(VariantConvertTest, ObjectIdFromIntegersAndObjects) {
	EXPECT_EQ(Variant(int64_t(42)).operator ObjectID(), ObjectID(uint64_t(42)));
	EXPECT_TRUE(Variant(42.0).operator ObjectID().is_null());
	EXPECT_TRUE(Variant("42").operator ObjectID().is_null());

	Object *object = memnew(Object);
	const ObjectID id = object->get_instance_id();
	const Variant value(object);
	EXPECT_EQ(value.operator ObjectID(), id);
	memdelete(object);
	// The stored id survives the object.
	EXPECT_EQ(value.operator ObjectID(), id);
}

TEST_F(VariantConvertTest, NamesAndPaths) {
	EXPECT_EQ(Variant("abc").operator StringName(), StringName("abc"));
	EXPECT_EQ(Variant(StringName("abc")).operator StringName(), StringName("abc"));
	EXPECT_EQ(Variant(int64_t(5)).operator StringName(), StringName());
	EXPECT_EQ(Variant(NodePath("a/b")).operator StringName(), StringName());

	EXPECT_EQ(Variant("a/b:c").operator NodePath(), NodePath("a/b:c"));
	EXPECT_EQ(Variant(NodePath("/root")).operator NodePath(), NodePath("/root"));
	EXPECT_TRUE(Variant(StringName("a")).operator NodePath().is_empty());
}

TEST_F(VariantConvertTest, VectorsAcrossDimensionsAndKinds) {
	struct Case {
		const char *label;
		Variant value;
		Vector2 v2;
		Vector2i v2i;
		Vector3 v3;
		Vector3i v3i;
		Vector4 v4;
		Vector4i v4i;
	};
	const Case cases[] = {
		{ "Vector2", Variant(Vector2(1.7f, -1.7f)),
				Vector2(1.7f, -1.7f), Vector2i(1, -1), Vector3(1.7f, -1.7f, 0), Vector3i(1, -1, 0), Vector4(1.7f, -1.7f, 0, 0), Vector4i(1, -1, 0, 0) },
		{ "Vector2i", Variant(Vector2i(3, -4)),
				Vector2(3, -4), Vector2i(3, -4), Vector3(3, -4, 0), Vector3i(3, -4, 0), Vector4(3, -4, 0, 0), Vector4i(3, -4, 0, 0) },
		{ "Vector3", Variant(Vector3(1.5f, -2.5f, 3.5f)),
				Vector2(1.5f, -2.5f), Vector2i(1, -2), Vector3(1.5f, -2.5f, 3.5f), Vector3i(1, -2, 3), Vector4(1.5f, -2.5f, 3.5f, 0), Vector4i(1, -2, 3, 0) },
		// Only the Vector2i path goes through floats and loses the low bit.
		{ "Vector3i", Variant(Vector3i(16777217, 5, 9)),
				Vector2(16777216.0f, 5), Vector2i(16777216, 5), Vector3(16777216.0f, 5, 9), Vector3i(16777217, 5, 9), Vector4(16777216.0f, 5, 9, 0), Vector4i(16777217, 5, 9, 0) },
		{ "Vector4", Variant(Vector4(1.5f, -2.5f, 3.5f, -4.5f)),
				Vector2(1.5f, -2.5f), Vector2i(1, -2), Vector3(1.5f, -2.5f, 3.5f), Vector3i(1, -2, 3), Vector4(1.5f, -2.5f, 3.5f, -4.5f), Vector4i(1, -2, 3, -4) },
		{ "Vector4i", Variant(Vector4i(16777217, -3, 7, 8)),
				Vector2(16777216.0f, -3), Vector2i(16777216, -3), Vector3(16777216.0f, -3, 7), Vector3i(16777217, -3, 7), Vector4(16777216.0f, -3, 7, 8), Vector4i(16777217, -3, 7, 8) },
		{ "int", Variant(int64_t(5)), Vector2(), Vector2i(), Vector3(), Vector3i(), Vector4(), Vector4i() },
		{ "Color", Variant(Color(1, 2, 3, 4)), Vector2(), Vector2i(), Vector3(), Vector3i(), Vector4(), Vector4i() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(c.value.operator Vector2(), c.v2);
		EXPECT_EQ(c.value.operator Vector2i(), c.v2i);
		EXPECT_EQ(c.value.operator Vector3(), c.v3);
		EXPECT_EQ(c.value.operator Vector3i(), c.v3i);
		EXPECT_EQ(c.value.operator Vector4(), c.v4);
		EXPECT_EQ(c.value.operator Vector4i(), c.v4i);
	}
}

TEST_F(VariantConvertTest, Rectangles) {
	EXPECT_EQ(Variant(Rect2i(1, 2, 3, 4)).operator Rect2(), Rect2(1, 2, 3, 4));
	EXPECT_EQ(Variant(Rect2(1.9f, -1.9f, 3.5f, 4.5f)).operator Rect2i(), Rect2i(1, -1, 3, 4));
	EXPECT_EQ(Variant(Rect2(1, 2, 3, 4)).operator Rect2(), Rect2(1, 2, 3, 4));
	EXPECT_EQ(Variant(Vector4(1, 2, 3, 4)).operator Rect2(), Rect2());
	EXPECT_EQ(Variant(Vector4i(1, 2, 3, 4)).operator Rect2i(), Rect2i());
}

TEST_F(VariantConvertTest, TransformsBetweenTwoAndThreeDimensions) {
	const Transform2D t2(1, 2, 3, 4, 5, 6); // Columns (1, 2), (3, 4), origin (5, 6).
	const Transform3D t3 = Variant(t2).operator Transform3D();
	EXPECT_EQ(t3.basis, Basis(1, 3, 0, 2, 4, 0, 0, 0, 1));
	EXPECT_EQ(t3.origin, Vector3(5, 6, 0));
	EXPECT_EQ(Variant(t3).operator Transform2D(), t2);

	// A rotation about x leaves only its trace in the 2x2 part.
	const Basis about_x(Vector3(1, 0, 0), 0.5f);
	const Transform3D rotated(about_x, Vector3(7, 8, 9));
	const Transform2D flat = Variant(rotated).operator Transform2D();
	EXPECT_EQ(flat, Transform2D(1, 0, 0, about_x.rows[1][1], 7, 8));

	EXPECT_EQ(Variant(about_x).operator Transform3D(), Transform3D(about_x, Vector3()));
	const Projection projection(rotated);
	EXPECT_EQ(Variant(projection).operator Transform3D(), Transform3D(projection));
	EXPECT_EQ(Variant(rotated).operator Projection(), projection);
	EXPECT_EQ(Variant(t2).operator Projection(), Projection(t3));

	const Quaternion q(Vector3(0, 1, 0), 0.25f);
	EXPECT_EQ(Variant(q).operator Transform3D(), Transform3D(Basis(q), Vector3()));
	EXPECT_EQ(Variant(q).operator Projection(), Projection(Transform3D(Basis(q), Vector3())));
}

TEST_F(VariantConvertTest, RotationsBetweenBasisAndQuaternion) {
	const Quaternion q(Vector3(0, 0, 1), 0.75f);
	const Basis from_q = Variant(q).operator Basis();
	EXPECT_EQ(from_q, Basis(q));
	EXPECT_TRUE(Variant(from_q).operator Quaternion().is_equal_approx(q));
	EXPECT_TRUE(Variant(Transform3D(from_q, Vector3(1, 2, 3))).operator Quaternion().is_equal_approx(q));
	EXPECT_EQ(Variant(Transform3D(from_q, Vector3(1, 2, 3))).operator Basis(), from_q);

	// A scaled basis is no rotation: reported by the basis, identity returned.
	testing::internal::CaptureStderr();
	const Quaternion bad = Variant(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2)).operator Quaternion();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(bad, Quaternion());
	EXPECT_NE(err.find("must be normalized in order to be casted to a Quaternion"), std::string::npos) << err;
}

TEST_F(VariantConvertTest, DefaultsOfUnrelatedSources) {
	const Variant unrelated(int64_t(3));
	EXPECT_EQ(unrelated.operator Plane(), Plane());
	EXPECT_EQ(unrelated.operator ::AABB(), ::AABB());
	EXPECT_EQ(unrelated.operator Basis(), Basis());
	EXPECT_EQ(unrelated.operator Quaternion(), Quaternion(0, 0, 0, 1));
	EXPECT_EQ(unrelated.operator Transform2D(), Transform2D());
	EXPECT_EQ(unrelated.operator Transform3D(), Transform3D());
	EXPECT_EQ(unrelated.operator Projection(), Projection());
	EXPECT_EQ(unrelated.operator ::RID(), ::RID());
	EXPECT_TRUE(unrelated.operator Callable().is_null());
	EXPECT_TRUE(unrelated.operator Signal().is_null());
	EXPECT_TRUE(unrelated.operator Dictionary().is_empty());
	EXPECT_TRUE(unrelated.operator Array().is_empty());
	EXPECT_TRUE(unrelated.operator PackedInt32Array().is_empty());
	EXPECT_TRUE(Variant(Plane(1, 0, 0, 2)).operator ::AABB().size == Vector3());
	EXPECT_EQ(Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))).operator Plane(), Plane());
}

TEST_F(VariantConvertTest, Colors) {
	EXPECT_EQ(Variant(int64_t(0xFF0000FF)).operator Color(), Color(1, 0, 0, 1));
	EXPECT_EQ(Variant(int64_t(0x00FF0080)).operator Color(), Color(0, 1, 0, 128.0f / 255.0f));
	EXPECT_EQ(Variant("#0000ff").operator Color(), Color(0, 0, 1, 1));
	EXPECT_EQ(Variant(Color(0.25f, 0.5f, 0.75f, 1)).operator Color(), Color(0.25f, 0.5f, 0.75f, 1));
	EXPECT_EQ(Variant(Vector4(1, 1, 1, 1)).operator Color(), Color(0, 0, 0, 1));
	EXPECT_EQ(Variant(int64_t(0x0000FFFF)).operator Color(), Color(0, 0, 1, 1));

	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant("not a colour").operator Color(), Color(0, 0, 0, 1));
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Invalid color name: not a colour"), std::string::npos) << err;
}

TEST_F(VariantConvertTest, RidOfObjects) {
	const ::RID rid = ::RID::from_uint64(77);
	EXPECT_EQ(Variant(rid).operator ::RID(), rid);
	EXPECT_EQ(Variant(static_cast<const Object *>(nullptr)).operator ::RID(), ::RID());

	// A live object that has no "get_rid" gives the empty RID without a report.
	Object *object = memnew(Object);
	const Variant value(object);
	testing::internal::CaptureStderr();
	EXPECT_EQ(value.operator ::RID(), ::RID());
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	memdelete(object);
	testing::internal::CaptureStderr();
	EXPECT_EQ(value.operator ::RID(), ::RID());
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Invalid pointer (object was freed)."), std::string::npos) << err;
}

TEST_F(VariantConvertTest, ContainersShareTheirRecord) {
	Array array;
	array.push_back(Variant(int64_t(1)));
	const Variant array_value(array);
	Array shared = array_value.operator Array();
	EXPECT_TRUE(shared.is_same_record(array));
	shared.push_back(Variant(int64_t(2)));
	EXPECT_EQ(array.size(), 2);

	Dictionary dictionary;
	EXPECT_TRUE(Variant(dictionary).operator Dictionary().is_same_record(dictionary));
	EXPECT_FALSE(Variant(array).operator Dictionary().is_same_record(dictionary));

	const Callable callable(ObjectID(uint64_t(5)), StringName("method"));
	const Callable copy = Variant(callable).operator Callable();
	EXPECT_EQ(copy.get_method(), StringName("method"));
	EXPECT_EQ(copy.get_object_id(), ObjectID(uint64_t(5)));

	const Signal signal(ObjectID(uint64_t(9)), StringName("pressed"));
	const Signal signal_copy = Variant(signal).operator Signal();
	EXPECT_EQ(signal_copy.get_name(), StringName("pressed"));
	EXPECT_EQ(signal_copy.get_object_id(), ObjectID(uint64_t(9)));
}

TEST_F(VariantConvertTest, PackedArraysShareTheirBufferWithTheirOwnType) {
	PackedInt32Array numbers;
	numbers.push_back(1);
	numbers.push_back(2);
	const Variant value(numbers);
	const PackedInt32Array back = value.operator PackedInt32Array();
	EXPECT_EQ(back.ptr(), numbers.ptr());

	PackedVector4Array vectors;
	vectors.push_back(Vector4(1, 2, 3, 4));
	EXPECT_EQ(Variant(vectors).operator PackedVector4Array().ptr(), vectors.ptr());
}

TEST_F(VariantConvertTest, PackedArraysFromArraysAndOtherPackedArrays) {
	Array mixed;
	mixed.push_back(Variant(int64_t(1)));
	mixed.push_back(Variant(2.7));
	mixed.push_back(Variant("3"));
	mixed.push_back(Variant(true));
	mixed.push_back(Variant(Vector2(1, 1)));
	const PackedInt32Array ints = Variant(mixed).operator PackedInt32Array();
	ASSERT_EQ(ints.size(), 5);
	EXPECT_EQ(ints[0], 1);
	EXPECT_EQ(ints[1], 2);
	EXPECT_EQ(ints[2], 3);
	EXPECT_EQ(ints[3], 1);
	EXPECT_EQ(ints[4], 0);

	PackedFloat32Array floats;
	floats.push_back(1.5f);
	floats.push_back(-2.5f);
	const PackedInt64Array truncated = Variant(floats).operator PackedInt64Array();
	ASSERT_EQ(truncated.size(), 2);
	EXPECT_EQ(truncated[0], 1);
	EXPECT_EQ(truncated[1], -2);

	PackedByteArray bytes;
	bytes.push_back(200);
	const PackedFloat64Array widened = Variant(bytes).operator PackedFloat64Array();
	ASSERT_EQ(widened.size(), 1);
	EXPECT_EQ(widened[0], 200.0);

	Array vectors;
	vectors.push_back(Variant(Vector3i(1, 2, 3)));
	vectors.push_back(Variant(Vector2(4, 5)));
	const PackedVector3Array v3 = Variant(vectors).operator PackedVector3Array();
	ASSERT_EQ(v3.size(), 2);
	EXPECT_EQ(v3[0], Vector3(1, 2, 3));
	EXPECT_EQ(v3[1], Vector3(4, 5, 0));

	Array names;
	names.push_back(Variant("a"));
	names.push_back(Variant(StringName("b")));
	names.push_back(Variant(NodePath("c/d")));
	names.push_back(Variant(int64_t(-5)));
	const PackedStringArray texts = Variant(names).operator PackedStringArray();
	ASSERT_EQ(texts.size(), 4);
	EXPECT_EQ(texts[0], String("a"));
	EXPECT_EQ(texts[1], String("b"));
	EXPECT_EQ(texts[2], String("c/d"));
	EXPECT_EQ(texts[3], String("-5"));

	PackedInt32Array numbers;
	numbers.push_back(7);
	const PackedStringArray number_texts = Variant(numbers).operator PackedStringArray();
	ASSERT_EQ(number_texts.size(), 1);
	EXPECT_EQ(number_texts[0], String("7"));

	EXPECT_TRUE(Variant("abc").operator PackedByteArray().is_empty());
	EXPECT_TRUE(Variant(Dictionary()).operator PackedColorArray().is_empty());
}

TEST_F(VariantConvertTest, ArrayFromPackedArray) {
	PackedFloat32Array floats;
	floats.push_back(0.5f);
	floats.push_back(-1.0f);
	const Array array = Variant(floats).operator Array();
	ASSERT_EQ(array.size(), 2);
	EXPECT_EQ(array[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(array[0].operator double(), 0.5);
	EXPECT_EQ(array[1].operator double(), -1.0);
	EXPECT_FALSE(array.is_typed());

	PackedColorArray colors;
	colors.push_back(Color(0, 1, 0, 1));
	const Array color_array = Variant(colors).operator Array();
	ASSERT_EQ(color_array.size(), 1);
	EXPECT_EQ(color_array[0].get_type(), Variant::COLOR);
	EXPECT_EQ(color_array[0].operator Color(), Color(0, 1, 0, 1));
}

TEST_F(VariantConvertTest, NativeLists) {
	PackedVector3Array vertices;
	for (int i = 0; i < 7; i++) {
		vertices.push_back(Vector3(float(i), 0, 0));
	}
	const Vector<Face3> faces = Variant(vertices).operator Vector<Face3>();
	ASSERT_EQ(faces.size(), 2);
	EXPECT_EQ(faces[0].vertex[0], Vector3(0, 0, 0));
	EXPECT_EQ(faces[0].vertex[2], Vector3(2, 0, 0));
	EXPECT_EQ(faces[1].vertex[0], Vector3(3, 0, 0));
	EXPECT_EQ(faces[1].vertex[2], Vector3(5, 0, 0));
	vertices.resize(2);
	EXPECT_TRUE(Variant(vertices).operator Vector<Face3>().is_empty());

	PackedStringArray texts;
	texts.push_back("x");
	texts.push_back("y");
	const Vector<StringName> names = Variant(texts).operator Vector<StringName>();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[0], StringName("x"));
	EXPECT_EQ(names[1], StringName("y"));

	Array planes;
	planes.push_back(Variant(Plane(1, 0, 0, 2)));
	planes.push_back(Variant(int64_t(5)));
	const Vector<Plane> plane_list = Variant(planes).operator Vector<Plane>();
	ASSERT_EQ(plane_list.size(), 2);
	EXPECT_EQ(plane_list[0], Plane(1, 0, 0, 2));
	EXPECT_EQ(plane_list[1], Plane());

	const Vector<Variant> values = Variant(planes).operator Vector<Variant>();
	ASSERT_EQ(values.size(), 2);
	EXPECT_EQ(values[1].operator int64_t(), 5);
	PackedInt32Array ints;
	ints.push_back(4);
	const Vector<Variant> from_packed = Variant(ints).operator Vector<Variant>();
	ASSERT_EQ(from_packed.size(), 1);
	EXPECT_EQ(from_packed[0].get_type(), Variant::INT);
}

TEST_F(VariantConvertTest, RidListsBothWays) {
	Vector<::RID> rids;
	rids.push_back(::RID::from_uint64(7));
	rids.push_back(::RID::from_uint64(9));
	const Variant value(rids);
	ASSERT_EQ(value.get_type(), Variant::ARRAY);
	const Array array = value.operator Array();
	ASSERT_EQ(array.size(), 2);
	EXPECT_EQ(array[0].get_type(), Variant::RID);
	EXPECT_FALSE(array.is_typed());

	const Vector<::RID> back = value.operator Vector<::RID>();
	ASSERT_EQ(back.size(), 2);
	EXPECT_EQ(back[0], ::RID::from_uint64(7));
	EXPECT_EQ(back[1], ::RID::from_uint64(9));

	EXPECT_EQ(Variant(Vector<::RID>()).operator Array().size(), 0);
}

TEST_F(VariantConvertTest, NetworkAddresses) {
	PackedInt32Array four;
	for (int32_t part : { 192, 168, 0, 1 }) {
		four.push_back(part);
	}
	EXPECT_EQ(String(Variant(four).operator IPAddress()), String("192.168.0.1"));

	// Other numeric lists are taken as four numbers too, each keeping its low byte.
	PackedFloat64Array floats;
	for (double part : { 10.9, 0.0, 256.0 + 7.0, 1.0 }) {
		floats.push_back(part);
	}
	EXPECT_EQ(String(Variant(floats).operator IPAddress()), String("10.0.7.1"));

	EXPECT_EQ(String(Variant("10.1.2.3").operator IPAddress()), String("10.1.2.3"));
	EXPECT_EQ(String(Variant("::1").operator IPAddress()), String("0:0:0:0:0:0:0:1"));

	// Three numbers are not an address: the list's text is parsed and fails.
	four.resize(3);
	testing::internal::CaptureStderr();
	const IPAddress three = Variant(four).operator IPAddress();
	testing::internal::GetCapturedStderr();
	EXPECT_FALSE(three.is_valid());
}

TEST_F(VariantConvertTest, IsZeroPerType) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	Array one_element;
	one_element.push_back(Variant());
	PackedByteArray one_byte;
	one_byte.push_back(0);
	struct Case {
		const char *label;
		Variant value;
		bool zero;
	};
	const Case cases[] = {
		{ "nil", Variant(), true },
		{ "false", Variant(false), true },
		{ "true", Variant(true), false },
		{ "0", Variant(int64_t(0)), true },
		{ "-0.0", Variant(-0.0), true },
		{ "NaN", Variant(std::nan("")), false },
		{ "empty text", Variant(""), true },
		{ "text", Variant("0"), false },
		{ "Vector2 zero", Variant(Vector2()), true },
		{ "Vector2 NaN", Variant(Vector2(0, nan)), false },
		{ "Vector3i", Variant(Vector3i(0, 0, 1)), false },
		{ "Rect2i zero", Variant(Rect2i()), true },
		{ "Plane zero", Variant(Plane()), true },
		{ "Plane d", Variant(Plane(0, 0, 0, 1)), false },
		{ "AABB zero", Variant(::AABB()), true },
		{ "Quaternion identity", Variant(Quaternion()), true },
		{ "Quaternion zero", Variant(Quaternion(0, 0, 0, 0)), false },
		{ "Color opaque black", Variant(Color(0, 0, 0, 1)), true },
		{ "Color transparent", Variant(Color(0, 0, 0, 0)), false },
		{ "Transform2D identity", Variant(Transform2D()), true },
		{ "Transform2D zero", Variant(Transform2D(0, 0, 0, 0, 0, 0)), false },
		{ "Basis identity", Variant(Basis()), true },
		{ "Transform3D identity", Variant(Transform3D()), true },
		{ "Transform3D moved", Variant(Transform3D(Basis(), Vector3(1, 0, 0))), false },
		{ "Projection identity", Variant(Projection()), true },
		{ "empty name", Variant(StringName()), true },
		{ "name", Variant(StringName("n")), false },
		{ "empty path", Variant(NodePath()), true },
		{ "RID 0", Variant(::RID()), true },
		{ "RID", Variant(::RID::from_uint64(1)), false },
		{ "null object", Variant(static_cast<const Object *>(nullptr)), true },
		{ "null callable", Variant(Callable()), true },
		{ "callable", Variant(Callable(ObjectID(uint64_t(3)), StringName("m"))), false },
		{ "null signal", Variant(Signal()), true },
		{ "empty dictionary", Variant(Dictionary()), true },
		{ "empty array", Variant(Array()), true },
		{ "array", Variant(one_element), false },
		{ "empty bytes", Variant(PackedByteArray()), true },
		{ "bytes", Variant(one_byte), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.is_zero(), c.zero) << c.label;
	}
}

TEST_F(VariantConvertTest, FreedObjectIsZero) {
	Object *object = memnew(Object);
	const Variant value(object);
	EXPECT_FALSE(value.is_zero());
	memdelete(object);
	EXPECT_TRUE(value.is_zero());
}

TEST_F(VariantConvertTest, ZeroKeepsTheType) {
	Array array;
	array.push_back(Variant(int64_t(1)));
	PackedInt32Array ints;
	ints.push_back(3);
	Variant values[] = {
		Variant(true),
		Variant(int64_t(9)),
		Variant(2.5),
		Variant("text"),
		Variant(Vector2(1, 2)),
		Variant(Rect2i(1, 2, 3, 4)),
		Variant(Vector4i(1, 2, 3, 4)),
		Variant(Plane(1, 2, 3, 4)),
		Variant(Quaternion(1, 0, 0, 0)),
		Variant(Color(1, 1, 1, 0)),
		Variant(Transform2D(1, 2, 3, 4, 5, 6)),
		Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))),
		Variant(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2)),
		Variant(Transform3D(Basis(), Vector3(1, 2, 3))),
		Variant(Projection(Transform3D(Basis(), Vector3(1, 2, 3)))),
		Variant(StringName("name")),
		Variant(NodePath("a/b")),
		Variant(::RID::from_uint64(5)),
		Variant(Callable(ObjectID(uint64_t(3)), StringName("m"))),
		Variant(Signal(ObjectID(uint64_t(3)), StringName("s"))),
		Variant(array),
		Variant(ints),
	};
	for (Variant &value : values) {
		const Variant::Type type = value.get_type();
		value.zero();
		EXPECT_EQ(value.get_type(), type) << type_name(type);
		EXPECT_TRUE(value.is_zero()) << type_name(type);
	}
	// The zeros that are not all-zero bytes.
	EXPECT_EQ(values[8].operator Quaternion(), Quaternion(0, 0, 0, 1));
	EXPECT_EQ(values[9].operator Color(), Color(0, 0, 0, 1));
	EXPECT_EQ(values[13].operator Transform3D(), Transform3D());
	// Shared containers are let go, not emptied.
	EXPECT_EQ(array.size(), 1);
	EXPECT_EQ(ints.size(), 1);

	Variant nil;
	nil.zero();
	EXPECT_EQ(nil.get_type(), Variant::NIL);
}

// Conversions between packed kinds follow the element rules: integers
// truncate to the target width, out-of-range floats saturate to the lowest
// value, colours come from integers as 0xRRGGBBAA and from nothing else.
TEST_F(VariantConvertTest, PackedKindsConvertElementByElement) {
	PackedInt64Array wide;
	wide.push_back(4294967297LL);
	wide.push_back(2147483648LL);
	const PackedInt32Array narrowed = Variant(wide).operator PackedInt32Array();
	ASSERT_EQ(narrowed.size(), 2);
	EXPECT_EQ(narrowed[0], 1);
	EXPECT_EQ(narrowed[1], INT32_MIN);

	PackedFloat64Array doubles;
	doubles.push_back(-1.9);
	doubles.push_back(1e10);
	doubles.push_back(std::numeric_limits<double>::quiet_NaN());
	const PackedInt32Array as32 = Variant(doubles).operator PackedInt32Array();
	const PackedByteArray as8 = Variant(doubles).operator PackedByteArray();
	const PackedInt64Array as64 = Variant(doubles).operator PackedInt64Array();
	ASSERT_EQ(as32.size(), 3);
	ASSERT_EQ(as8.size(), 3);
	ASSERT_EQ(as64.size(), 3);
	EXPECT_EQ(as32[0], -1);
	EXPECT_EQ(as32[1], INT32_MIN);
	EXPECT_EQ(as32[2], INT32_MIN);
	EXPECT_EQ(as8[0], 255);
	EXPECT_EQ(as8[1], 0);
	EXPECT_EQ(as8[2], 0);
	EXPECT_EQ(as64[0], -1);
	EXPECT_EQ(as64[1], 10000000000LL);
	EXPECT_EQ(as64[2], INT64_MIN);

	PackedInt32Array ints;
	ints.push_back(300);
	ints.push_back(-1);
	const PackedByteArray low_bytes = Variant(ints).operator PackedByteArray();
	ASSERT_EQ(low_bytes.size(), 2);
	EXPECT_EQ(low_bytes[0], 44);
	EXPECT_EQ(low_bytes[1], 255);
	const PackedColorArray from_ints = Variant(ints).operator PackedColorArray();
	ASSERT_EQ(from_ints.size(), 2);
	EXPECT_EQ(from_ints[1], Color(1, 1, 1, 1));

	PackedByteArray one_byte;
	one_byte.push_back(255);
	const PackedColorArray alpha_only = Variant(one_byte).operator PackedColorArray();
	ASSERT_EQ(alpha_only.size(), 1);
	EXPECT_EQ(alpha_only[0], Color(0, 0, 0, 1));

	PackedInt64Array red;
	red.push_back(0xFF0000FFLL);
	EXPECT_EQ(Variant(red).operator PackedColorArray()[0], Color(1, 0, 0, 1));

	PackedColorArray colors;
	colors.push_back(Color(0.5, 0.25, 1, 1));
	const PackedVector4Array not_channels = Variant(colors).operator PackedVector4Array();
	ASSERT_EQ(not_channels.size(), 1);
	EXPECT_EQ(not_channels[0], Vector4());

	PackedVector4Array quads;
	quads.push_back(Vector4(1, 2, 3, 4));
	EXPECT_EQ(Variant(quads).operator PackedColorArray()[0], Color(0, 0, 0, 1));

	PackedVector3Array points;
	points.push_back(Vector3(1, 2, 3));
	EXPECT_EQ(Variant(points).operator PackedVector2Array()[0], Vector2(1, 2));
	EXPECT_EQ(Variant(points).operator PackedVector4Array()[0], Vector4(1, 2, 3, 0));

	PackedStringArray words;
	words.push_back("1,2");
	EXPECT_EQ(Variant(words).operator PackedVector2Array()[0], Vector2());

	// A single-precision element is written from its widened value.
	PackedFloat32Array tenth;
	tenth.push_back(0.1f);
	EXPECT_EQ(Variant(tenth).operator PackedStringArray()[0], Variant(double(0.1f)).operator String());

	// Strings pass into an Array shared, not copied.
	PackedStringArray shared;
	shared.push_back(String("shared text"));
	const Array boxed = Variant(shared).operator Array();
	ASSERT_EQ(boxed.size(), 1);
	EXPECT_EQ(boxed[0].get_type(), Variant::STRING);
	EXPECT_EQ(boxed[0].operator String().ptr(), shared[0].ptr());

	// Null and booleans become their text form in a string list.
	Array loose;
	loose.push_back(Variant());
	loose.push_back(Variant(true));
	const PackedStringArray loose_texts = Variant(loose).operator PackedStringArray();
	ASSERT_EQ(loose_texts.size(), 2);
	EXPECT_EQ(loose_texts[0], String("<null>"));
	EXPECT_EQ(loose_texts[1], String("true"));
}
