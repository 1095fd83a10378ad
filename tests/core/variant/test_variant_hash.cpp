#include "core/variant/variant.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Equality of several types goes through the operator table.
class VariantHashTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_operator_table();
	}
};

double nan_with_payload(uint64_t p_payload) {
	const uint64_t bits = 0x7FF0000000000000ULL | p_payload;
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// An array holding itself; the destructor breaks the cycle so the record is freed.
struct SelfArray {
	Array array;
	SelfArray() { array.push_back(Variant(array)); }
	~SelfArray() { array[0] = Variant(); }
};

} // namespace

TEST_F(VariantHashTest, FloatsFoldZerosAndNaNs) {
	EXPECT_EQ(Variant(0.0).hash(), Variant(-0.0).hash());
	EXPECT_EQ(Variant(nan_with_payload(1)).hash(), Variant(nan_with_payload(0x8000000000000ULL)).hash());
	EXPECT_EQ(Variant(std::nan("")).hash(), Variant(-std::nan("")).hash());
	// The plain murmur step of the double, without the final mix.
	EXPECT_EQ(Variant(1.5).hash(), hash_murmur3_one_double(1.5, HASH_MURMUR3_SEED));
	EXPECT_NE(Variant(1.0).hash(), Variant(2.0).hash());

	// The same folding inside math types.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(Variant(Vector2(0.0f, 1)).hash(), Variant(Vector2(-0.0f, 1)).hash());
	EXPECT_EQ(Variant(Color(nan, 0, 0, 1)).hash(), Variant(Color(-nan, 0, 0, 1)).hash());
}

TEST_F(VariantHashTest, HashesOfScalarsAndTexts) {
	EXPECT_EQ(Variant().hash(), 0u);
	EXPECT_EQ(Variant(true).hash(), 1u);
	EXPECT_EQ(Variant(false).hash(), 0u);
	EXPECT_EQ(Variant(int64_t(-5)).hash(), hash_one_uint64(uint64_t(int64_t(-5))));
	EXPECT_EQ(Variant("abc").hash(), String("abc").hash());
	EXPECT_EQ(Variant("").hash(), 5381u);
	EXPECT_EQ(Variant(StringName()).hash(), 5381u);
	EXPECT_EQ(Variant(NodePath()).hash(), 0u);
	EXPECT_EQ(Variant(NodePath("a/b")).hash(), NodePath("a/b").hash());
	EXPECT_EQ(Variant(::RID::from_uint64(99)).hash(), hash_one_uint64(99));
}

TEST_F(VariantHashTest, MathTypesHashTheirComponentsInOrder) {
	auto murmur = [](std::initializer_list<float> p_components) {
		uint32_t h = HASH_MURMUR3_SEED;
		for (float f : p_components) {
			h = hash_murmur3_one_float(f, h);
		}
		return hash_fmix32(h);
	};
	EXPECT_EQ(Variant(Vector2(1, 2)).hash(), murmur({ 1, 2 }));
	EXPECT_EQ(Variant(Plane(1, 2, 3, 4)).hash(), murmur({ 1, 2, 3, 4 }));
	EXPECT_EQ(Variant(Transform2D(1, 2, 3, 4, 5, 6)).hash(), murmur({ 1, 2, 3, 4, 5, 6 }));
	EXPECT_EQ(Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))).hash(), murmur({ 1, 2, 3, 4, 5, 6 }));
	// Bases row by row; transforms add the origin.
	const Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(Variant(basis).hash(), murmur({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
	EXPECT_EQ(Variant(Transform3D(basis, Vector3(10, 11, 12))).hash(), murmur({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
	// Projections column by column.
	const Projection projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	EXPECT_EQ(Variant(projection).hash(), murmur({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }));

	uint32_t h = hash_murmur3_one_32(uint32_t(-1));
	h = hash_murmur3_one_32(7, h);
	EXPECT_EQ(Variant(Vector2i(-1, 7)).hash(), hash_fmix32(h));
}

TEST_F(VariantHashTest, StringsAndNamesOfOneText) {
	const Variant string("key");
	const Variant name(StringName("key"));
	EXPECT_EQ(string.hash(), name.hash());
	EXPECT_FALSE(string.hash_compare(name));
	EXPECT_TRUE(StringLikeVariantEquality::compare(string, name));
	EXPECT_TRUE(StringLikeVariantEquality::compare(name, string));
	EXPECT_FALSE(StringLikeVariantEquality::compare(string, Variant(StringName("other"))));
	EXPECT_TRUE(StringLikeVariantEquality::compare(Variant(""), Variant(StringName())));
	// Only strings and names mix.
	EXPECT_FALSE(StringLikeVariantEquality::compare(Variant(NodePath("key")), string));
	EXPECT_TRUE(StringLikeVariantEquality::compare(Variant(int64_t(3)), Variant(int64_t(3))));
}

TEST_F(VariantHashTest, DeepEqualityByType) {
	const double nan = std::nan("");
	const float fnan = std::numeric_limits<float>::quiet_NaN();
	PackedFloat64Array nan_list;
	nan_list.push_back(nan);
	PackedFloat64Array nan_list_copy;
	nan_list_copy.push_back(nan);
	PackedVector2Array nan_vectors;
	nan_vectors.push_back(Vector2(fnan, 0));
	PackedVector2Array nan_vectors_copy;
	nan_vectors_copy.push_back(Vector2(fnan, 0));
	PackedByteArray bytes;
	bytes.push_back(1);
	PackedByteArray same_bytes;
	same_bytes.push_back(1);
	PackedByteArray other_bytes;
	other_bytes.push_back(2);

	struct Case {
		const char *label;
		Variant a;
		Variant b;
		bool semantic;
		bool plain;
	};
	const Case cases[] = {
		{ "int and float", Variant(int64_t(1)), Variant(1.0), false, false },
		{ "zeros", Variant(0.0), Variant(-0.0), true, true },
		{ "NaN", Variant(nan), Variant(nan), true, false },
		{ "NaN in Vector2", Variant(Vector2(fnan, 1)), Variant(Vector2(fnan, 1)), true, true },
		{ "NaN in Quaternion", Variant(Quaternion(fnan, 0, 0, 1)), Variant(Quaternion(fnan, 0, 0, 1)), true, true },
		{ "NaN in Transform3D", Variant(Transform3D(Basis(), Vector3(fnan, 0, 0))), Variant(Transform3D(Basis(), Vector3(fnan, 0, 0))), true, true },
		{ "different Vector3", Variant(Vector3(1, 2, 3)), Variant(Vector3(1, 2, 4)), false, false },
		{ "Vector3i", Variant(Vector3i(1, 2, 3)), Variant(Vector3i(1, 2, 3)), true, true },
		{ "strings", Variant("a"), Variant("a"), true, true },
		{ "names", Variant(StringName("a")), Variant(StringName("a")), true, true },
		{ "NaN in float list", Variant(nan_list), Variant(nan_list_copy), true, true },
		{ "NaN in vector list", Variant(nan_vectors), Variant(nan_vectors_copy), true, true },
		{ "nil", Variant(), Variant(), true, true },
		{ "nil and null object", Variant(), Variant(static_cast<const Object *>(nullptr)), false, false },
		{ "bools", Variant(true), Variant(true), true, true },
		{ "different bools", Variant(true), Variant(false), false, false },
		{ "paths", Variant(NodePath("a/b")), Variant(NodePath("a/b")), true, true },
		{ "rids", Variant(::RID::from_uint64(3)), Variant(::RID::from_uint64(4)), false, false },
		{ "byte lists", Variant(bytes), Variant(same_bytes), true, true },
		{ "different byte lists", Variant(bytes), Variant(other_bytes), false, false },
		{ "empty and short lists", Variant(PackedInt32Array()), Variant(bytes), false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.hash_compare(c.b, 0, true), c.semantic) << c.label;
		EXPECT_EQ(c.a.hash_compare(c.b, 0, false), c.plain) << c.label;
		if (c.semantic) {
			// Values equal as keys must hash alike.
			EXPECT_EQ(c.a.hash(), c.b.hash()) << c.label;
		}
	}
}

TEST_F(VariantHashTest, EmptyPackedArrays) {
	EXPECT_EQ(Variant(PackedByteArray()).hash(), 0x208CCBEEu);
	EXPECT_EQ(Variant(PackedInt32Array()).hash(), 0x208CCBEEu);
	EXPECT_EQ(Variant(PackedInt64Array()).hash(), 0x208CCBEEu);
	EXPECT_EQ(Variant(PackedFloat32Array()).hash(), hash_murmur3_one_float(0.0f, HASH_MURMUR3_SEED));
	EXPECT_EQ(Variant(PackedFloat64Array()).hash(), hash_murmur3_one_double(0.0, HASH_MURMUR3_SEED));
	EXPECT_EQ(Variant(PackedStringArray()).hash(), 0x7F07C65u);
	EXPECT_EQ(Variant(PackedVector2Array()).hash(), 0x7F07C65u);
	EXPECT_EQ(Variant(PackedColorArray()).hash(), 0x7F07C65u);
}

TEST_F(VariantHashTest, PackedArraysHashTheirContents) {
	PackedByteArray bytes;
	for (uint8_t b : { 1, 2, 3, 4, 5 }) {
		bytes.push_back(b);
	}
	EXPECT_EQ(Variant(bytes).hash(), hash_murmur3_buffer(bytes.ptr(), 5, HASH_MURMUR3_SEED));

	PackedInt64Array ints;
	ints.push_back(-1);
	ints.push_back(1);
	EXPECT_EQ(Variant(ints).hash(), hash_murmur3_buffer(ints.ptr(), 16, HASH_MURMUR3_SEED));

	PackedStringArray texts;
	texts.push_back("a");
	texts.push_back("bc");
	uint32_t h = hash_murmur3_one_32(String("a").hash(), HASH_MURMUR3_SEED);
	h = hash_murmur3_one_32(String("bc").hash(), h);
	EXPECT_EQ(Variant(texts).hash(), hash_fmix32(h));

	PackedVector3Array vectors;
	vectors.push_back(Vector3(1, 2, 3));
	vectors.push_back(Vector3(-0.0f, 5, 6));
	PackedVector3Array vectors_with_zero;
	vectors_with_zero.push_back(Vector3(1, 2, 3));
	vectors_with_zero.push_back(Vector3(0.0f, 5, 6));
	EXPECT_EQ(Variant(vectors).hash(), Variant(vectors_with_zero).hash());
	PackedVector3Array reordered;
	reordered.push_back(Vector3(0, 5, 6));
	reordered.push_back(Vector3(1, 2, 3));
	EXPECT_NE(Variant(vectors).hash(), Variant(reordered).hash());
}

TEST_F(VariantHashTest, IdentityAgainstEquality) {
	Array first;
	first.push_back(Variant(int64_t(1)));
	Array second;
	second.push_back(Variant(int64_t(1)));
	const Variant a(first);
	const Variant b(second);
	const Variant a_again(first);
	EXPECT_TRUE(a.hash_compare(b));
	EXPECT_FALSE(a.identity_compare(b));
	EXPECT_TRUE(a.hash_compare(a_again));
	EXPECT_TRUE(a.identity_compare(a_again));
	EXPECT_EQ(a.hash(), b.hash());

	PackedInt32Array ints;
	ints.push_back(4);
	const Variant packed(ints);
	const Variant packed_copy = packed;
	const Variant packed_other(ints); // Same contents, its own record.
	EXPECT_TRUE(packed.identity_compare(packed_copy));
	EXPECT_FALSE(packed.identity_compare(packed_other));
	EXPECT_TRUE(packed.hash_compare(packed_other));

	Object *object = memnew(Object);
	const Variant o1(object);
	const Variant o2(object);
	EXPECT_TRUE(o1.identity_compare(o2));
	EXPECT_TRUE(o1.hash_compare(o2));
	EXPECT_EQ(o1.hash(), hash_one_uint64(uint64_t(uintptr_t(object))));
	memdelete(object);

	EXPECT_TRUE(Variant("x").identity_compare(Variant("x")));
	EXPECT_FALSE(Variant("x").identity_compare(Variant(StringName("x"))));
}

TEST_F(VariantHashTest, ArraysCompareElementsWithoutTheSemanticFlag) {
	Array first;
	first.push_back(Variant(std::nan("")));
	Array second;
	second.push_back(Variant(std::nan("")));
	EXPECT_FALSE(Variant(first).hash_compare(Variant(second), 0, true));
	// The same record is equal at once.
	EXPECT_TRUE(Variant(first).hash_compare(Variant(first), 0, true));

	Array ints;
	ints.push_back(Variant(int64_t(1)));
	Array floats;
	floats.push_back(Variant(1.0));
	EXPECT_FALSE(Variant(ints).hash_compare(Variant(floats)));
	Array longer;
	longer.push_back(Variant(int64_t(1)));
	longer.push_back(Variant(int64_t(1)));
	EXPECT_FALSE(Variant(ints).hash_compare(Variant(longer)));
}

TEST_F(VariantHashTest, SelfContainingArraysStopAtTheRecursionLimit) {
	SelfArray first;
	SelfArray second;

	testing::internal::CaptureStderr();
	const bool equal = Variant(first.array).hash_compare(Variant(second.array));
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(equal);
	EXPECT_NE(err.find("Max recursion reached"), std::string::npos) << err;

	testing::internal::CaptureStderr();
	const uint32_t h1 = Variant(first.array).hash();
	const uint32_t h2 = Variant(second.array).hash();
	err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(h1, h2);
	EXPECT_NE(err.find("Max recursion reached"), std::string::npos) << err;
}

TEST_F(VariantHashTest, NestingUpToTheLimitIsHashedInFull) {
	// 100 levels of nesting hash without a report and differ by their innermost value.
	auto nest = [](int64_t p_leaf) {
		Array inner;
		inner.push_back(Variant(p_leaf));
		for (int i = 0; i < 99; i++) {
			Array outer;
			outer.push_back(Variant(inner));
			inner = outer;
		}
		return Variant(inner);
	};
	testing::internal::CaptureStderr();
	const uint32_t h1 = nest(1).hash();
	const uint32_t h2 = nest(2).hash();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_NE(h1, h2);
}

TEST_F(VariantHashTest, OrderByTypeThenValue) {
	EXPECT_TRUE(Variant(int64_t(5)) < Variant(1.0));
	EXPECT_FALSE(Variant(1.0) < Variant(int64_t(5)));
	EXPECT_TRUE(Variant(int64_t(1)) < Variant(int64_t(2)));
	EXPECT_FALSE(Variant(int64_t(2)) < Variant(int64_t(1)));
	EXPECT_TRUE(Variant("a") < Variant("b"));
	// A STRING sorts before any STRING_NAME by type alone.
	EXPECT_TRUE(Variant("z") < Variant(StringName("a")));
	// Types without an order are never less.
	EXPECT_FALSE(Variant(Color(0, 0, 0, 1)) < Variant(Color(1, 1, 1, 1)));
	EXPECT_FALSE(Variant() < Variant());
}

TEST_F(VariantHashTest, StringLikeOrderMixesStringsAndNames) {
	struct Case {
		Variant a;
		Variant b;
		bool less;
	};
	const Case cases[] = {
		{ Variant(StringName("b")), Variant("a"), false },
		{ Variant("a"), Variant(StringName("b")), true },
		{ Variant(StringName("ab")), Variant(StringName("b")), true },
		{ Variant("ab"), Variant("a"), false },
		{ Variant("a"), Variant("ab"), true },
		{ Variant(StringName()), Variant("a"), true },
		{ Variant("a"), Variant(StringName()), false },
		{ Variant("same"), Variant(StringName("same")), false },
		// Anything else falls back to the plain order.
		{ Variant(int64_t(9)), Variant("a"), true },
		{ Variant(int64_t(1)), Variant(int64_t(2)), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(StringLikeVariantOrder::compare(c.a, c.b), c.less) << c.a.hash() << " " << c.b.hash();
	}
}

TEST_F(VariantHashTest, HashMapKeyedByValues) {
	HashMap<Variant, int, VariantHasher> map;
	map.insert(Variant(std::nan("")), 1);
	map.insert(Variant(0.0), 2);
	map.insert(Variant("text"), 3);
	map.insert(Variant(int64_t(1)), 4);

	// A NaN key finds itself, -0.0 is the key 0.0, and 1.0 is not the key 1.
	ASSERT_NE(map.getptr(Variant(nan_with_payload(5))), nullptr);
	EXPECT_EQ(*map.getptr(Variant(nan_with_payload(5))), 1);
	ASSERT_NE(map.getptr(Variant(-0.0)), nullptr);
	EXPECT_EQ(*map.getptr(Variant(-0.0)), 2);
	EXPECT_FALSE(map.has(Variant(1.0)));
	// The default comparator keeps String and StringName apart.
	EXPECT_FALSE(map.has(Variant(StringName("text"))));
	EXPECT_TRUE(map.has(Variant("text")));
}

TEST_F(VariantHashTest, EqualityOperatorsAreDeepAndTypeStrict) {
	EXPECT_TRUE(Variant(int64_t(3)) == Variant(int64_t(3)));
	EXPECT_FALSE(Variant(int64_t(3)) == Variant(3.0));
	EXPECT_TRUE(Variant(int64_t(3)) != Variant(3.0));
	EXPECT_FALSE(Variant("a") != Variant("a"));
	EXPECT_TRUE(Variant(std::nan("")) == Variant(std::nan("")));
}

TEST_F(VariantHashTest, SignalsAndCallables) {
	const Signal signal(ObjectID(uint64_t(12)), StringName("moved"));
	EXPECT_EQ(Variant(signal).hash(), hash_murmur3_one_64(12, StringName("moved").hash()));
	EXPECT_EQ(Variant(Signal()).hash(), hash_murmur3_one_64(0, 5381));
	EXPECT_TRUE(Variant(signal).hash_compare(Variant(Signal(ObjectID(uint64_t(12)), StringName("moved")))));
	EXPECT_FALSE(Variant(signal).hash_compare(Variant(Signal(ObjectID(uint64_t(13)), StringName("moved")))));

	const Callable callable(ObjectID(uint64_t(12)), StringName("run"));
	EXPECT_EQ(Variant(callable).hash(), callable.hash());
	EXPECT_TRUE(Variant(callable).hash_compare(Variant(Callable(ObjectID(uint64_t(12)), StringName("run")))));
	EXPECT_FALSE(Variant(callable).hash_compare(Variant(Callable(ObjectID(uint64_t(12)), StringName("walk")))));
}

TEST_F(VariantHashTest, DictionariesCompareByContents) {
	Dictionary first;
	first.set(Variant("a"), Variant(int64_t(1)));
	Dictionary second;
	second.set(Variant("a"), Variant(int64_t(1)));
	EXPECT_TRUE(Variant(first).hash_compare(Variant(second)));
	EXPECT_FALSE(Variant(first).identity_compare(Variant(second)));
	EXPECT_TRUE(Variant(first).identity_compare(Variant(first)));
	EXPECT_EQ(Variant(first).hash(), Variant(second).hash());
	second.set(Variant("a"), Variant(1.0));
	EXPECT_FALSE(Variant(first).hash_compare(Variant(second)));
}

namespace {

// Packed arrays of every kind compare by their elements, not by record.
TEST_F(VariantHashTest, PackedArraysCompareByElements) {
	PackedInt64Array a;
	a.push_back(1);
	a.push_back(-2);
	PackedInt64Array b;
	b.push_back(1);
	b.push_back(-2);
	EXPECT_TRUE(Variant(a) == Variant(b));
	EXPECT_TRUE(Variant(a).hash_compare(Variant(b)));
	EXPECT_EQ(Variant(a).hash(), Variant(b).hash());
	b.push_back(3);
	EXPECT_FALSE(Variant(a) == Variant(b));

	PackedByteArray bytes_a;
	bytes_a.push_back(9);
	PackedByteArray bytes_b;
	bytes_b.push_back(9);
	EXPECT_TRUE(Variant(bytes_a) == Variant(bytes_b));
	PackedStringArray texts_a;
	texts_a.push_back("x");
	PackedStringArray texts_b;
	texts_b.push_back("x");
	EXPECT_TRUE(Variant(texts_a) == Variant(texts_b));
}

} // namespace
