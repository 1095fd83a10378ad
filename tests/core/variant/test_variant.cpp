#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/face3.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/variant_pools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The value's storage starts at byte 8; reading it directly checks the
// layout and lets these tests look at values before the conversions exist.
template <typename T>
const T &stored(const Variant &p_variant) {
	return *reinterpret_cast<const T *>(reinterpret_cast<const uint8_t *>(&p_variant) + 8);
}

const uint8_t *storage_bytes(const Variant &p_variant) {
	return reinterpret_cast<const uint8_t *>(&p_variant) + 8;
}

template <typename T>
const Vector<T> &packed(const Variant &p_variant) {
	return Variant::PackedArrayRef<T>::get_array(stored<Variant::PackedArrayRefBase *>(p_variant));
}

uint32_t record_count(const Variant &p_variant) {
	return stored<Variant::PackedArrayRefBase *>(p_variant)->refcount.get();
}

class CountedObject : public RefCounted {
	ZVCLASS(CountedObject, RefCounted);

public:
	static inline int deleted = 0;
	~CountedObject() override { deleted++; }
};

class VariantTest : public testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};

class VariantObjectTest : public VariantTest {
protected:
	void SetUp() override {
		VariantTest::SetUp();
		CountedObject::deleted = 0;
	}
};

} // namespace

TEST_F(VariantTest, LayoutIsTypeThenSixteenZeroBytes) {
	static_assert(sizeof(Variant) == 24);
	static_assert(alignof(Variant) == 8);
	Variant nil;
	EXPECT_EQ(nil.get_type(), Variant::NIL);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(storage_bytes(nil)[i], 0) << i;
	}
	// A Vector3 uses 12 bytes; the constructor leaves the rest zero.
	Variant v(Vector3(1, 2, 3));
	EXPECT_EQ(stored<Vector3>(v), Vector3(1, 2, 3));
	for (int i = 12; i < 16; i++) {
		EXPECT_EQ(storage_bytes(v)[i], 0) << i;
	}
}

// The numbers are stored by the binary encoding, so both the number and the
// name of every type are pinned here.
TEST_F(VariantTest, TypeNumbersAndNamesBothWays) {
	struct Case {
		int number;
		const char *name;
	};
	const Case cases[] = {
		{ 0, "Nil" }, { 1, "bool" }, { 2, "int" }, { 3, "float" }, { 4, "String" },
		{ 5, "Vector2" }, { 6, "Vector2i" }, { 7, "Rect2" }, { 8, "Rect2i" }, { 9, "Vector3" },
		{ 10, "Vector3i" }, { 11, "Transform2D" }, { 12, "Vector4" }, { 13, "Vector4i" }, { 14, "Plane" },
		{ 15, "Quaternion" }, { 16, "AABB" }, { 17, "Basis" }, { 18, "Transform3D" }, { 19, "Projection" },
		{ 20, "Color" }, { 21, "StringName" }, { 22, "NodePath" }, { 23, "RID" }, { 24, "Object" },
		{ 25, "Callable" }, { 26, "Signal" }, { 27, "Dictionary" }, { 28, "Array" }, { 29, "PackedByteArray" },
		{ 30, "PackedInt32Array" }, { 31, "PackedInt64Array" }, { 32, "PackedFloat32Array" }, { 33, "PackedFloat64Array" },
		{ 34, "PackedStringArray" }, { 35, "PackedVector2Array" }, { 36, "PackedVector3Array" }, { 37, "PackedColorArray" },
		{ 38, "PackedVector4Array" },
	};
	static_assert(std::size(cases) == Variant::VARIANT_MAX);
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_type_name(Variant::Type(c.number)), String(c.name)) << c.number;
		EXPECT_EQ(Variant::get_type_by_name(String(c.name)), Variant::Type(c.number)) << c.name;
	}
	EXPECT_EQ(Variant::TRANSFORM3D, 18);
	EXPECT_EQ(Variant::VARIANT_MAX, 39);
}

TEST_F(VariantTest, UnknownTypesAndNames) {
	EXPECT_TRUE(Variant::get_type_name(Variant::VARIANT_MAX).is_empty());
	EXPECT_TRUE(Variant::get_type_name(Variant::Type(-1)).is_empty());
	const char *unknown[] = { "transform3d", "", "Variant", "Nil ", "int64" };
	for (const char *name : unknown) {
		EXPECT_EQ(Variant::get_type_by_name(String(name)), Variant::VARIANT_MAX) << name;
	}
}

TEST_F(VariantTest, ClearAndSharedTablesAgreeWithStorageKinds) {
	const Variant::Type plain[] = { Variant::NIL, Variant::BOOL, Variant::INT, Variant::FLOAT, Variant::VECTOR2,
		Variant::VECTOR2I, Variant::RECT2, Variant::RECT2I, Variant::VECTOR3, Variant::VECTOR3I, Variant::VECTOR4,
		Variant::VECTOR4I, Variant::PLANE, Variant::QUATERNION, Variant::COLOR, Variant::RID };
	int plain_count = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const bool is_plain = std::find(std::begin(plain), std::end(plain), Variant::Type(t)) != std::end(plain);
		plain_count += is_plain;
		EXPECT_EQ(Variant::needs_clear[t], !is_plain) << t;
		const bool shared = t == Variant::OBJECT || t >= Variant::DICTIONARY;
		EXPECT_EQ(Variant::is_type_shared(Variant::Type(t)), shared) << t;
	}
	EXPECT_EQ(plain_count, 16);
	EXPECT_TRUE(Variant(PackedByteArray()).is_shared());
	EXPECT_FALSE(Variant("text").is_shared());
	EXPECT_FALSE(Variant(Callable()).is_shared());
}

TEST_F(VariantTest, IntegerConstructorsExtendToSixtyFourBits) {
	struct Case {
		Variant value;
		int64_t expected;
	};
	const Case cases[] = {
		{ Variant(int8_t(-5)), -5 },
		{ Variant(int16_t(-30000)), -30000 },
		{ Variant(int32_t(-2147483647 - 1)), -2147483648LL },
		{ Variant(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min() },
		{ Variant(uint8_t(200)), 200 },
		{ Variant(uint16_t(65535)), 65535 },
		{ Variant(uint32_t(4294967295u)), 4294967295LL },
		{ Variant(std::numeric_limits<uint64_t>::max()), -1 },
		{ Variant(-7L), -7 },
		{ Variant(-8LL), -8 },
		{ Variant(9UL), 9 },
		{ Variant(0xFFFFFFFFFFFFFFFFULL), -1 },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(cases[i].value.get_type(), Variant::INT) << i;
		EXPECT_EQ(stored<int64_t>(cases[i].value), cases[i].expected) << i;
	}
}

TEST_F(VariantTest, ScalarConstructors) {
	Variant b(true);
	EXPECT_EQ(b.get_type(), Variant::BOOL);
	EXPECT_EQ(storage_bytes(b)[0], 1);

	Variant f(0.1f);
	EXPECT_EQ(f.get_type(), Variant::FLOAT);
	EXPECT_EQ(stored<double>(f), double(0.1f)); // Widened, not re-rounded.
	EXPECT_EQ(stored<double>(Variant(0.1)), 0.1);

	Variant id(ObjectID(uint64_t(0x8000000000000123ULL)));
	EXPECT_EQ(id.get_type(), Variant::INT);
	EXPECT_EQ(uint64_t(stored<int64_t>(id)), 0x8000000000000123ULL);
	EXPECT_TRUE(id.is_null());
	EXPECT_FALSE(id.is_ref_counted());

	Variant rid(RID::from_uint64(77));
	EXPECT_EQ(rid.get_type(), Variant::RID);
	EXPECT_EQ(stored<RID>(rid).get_id(), 77u);
}

TEST_F(VariantTest, TextConstructors) {
	Variant null_latin1(static_cast<const char *>(nullptr));
	EXPECT_EQ(null_latin1.get_type(), Variant::STRING);
	EXPECT_TRUE(stored<String>(null_latin1).is_empty());

	Variant null_utf32(static_cast<const char32_t *>(nullptr));
	EXPECT_EQ(null_utf32.get_type(), Variant::STRING);
	EXPECT_TRUE(stored<String>(null_utf32).is_empty());

	// Each byte is one code point, so 0xE9 stays U+00E9.
	Variant latin1("caf\xe9");
	ASSERT_EQ(stored<String>(latin1).length(), 4);
	EXPECT_EQ(stored<String>(latin1)[3], char32_t(0xE9));

	Variant utf32(U"\U0001F600x");
	ASSERT_EQ(stored<String>(utf32).length(), 2);
	EXPECT_EQ(stored<String>(utf32)[0], char32_t(0x1F600));

	String text("shared");
	Variant from_string(text);
	EXPECT_EQ(stored<String>(from_string).get_data(), text.get_data()); // Block shared, not copied.

	Variant name(StringName("node_name"));
	EXPECT_EQ(name.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(stored<StringName>(name), StringName("node_name"));

	Variant path(NodePath("a/b:c"));
	EXPECT_EQ(path.get_type(), Variant::NODE_PATH);
	EXPECT_EQ(String(stored<NodePath>(path)), String("a/b:c"));

	// An address is stored as its text; an address that is not valid as "".
	Variant address(IPAddress(192, 168, 0, 1));
	EXPECT_EQ(address.get_type(), Variant::STRING);
	EXPECT_EQ(stored<String>(address), String("192.168.0.1"));
	Variant no_address((IPAddress()));
	EXPECT_EQ(no_address.get_type(), Variant::STRING);
	EXPECT_TRUE(stored<String>(no_address).is_empty());
}

TEST_F(VariantTest, InlineMathConstructorsStoreTheirBytes) {
	EXPECT_EQ(stored<Vector2>(Variant(Vector2(1, 2))), Vector2(1, 2));
	EXPECT_EQ(stored<Vector2i>(Variant(Vector2i(-1, 2))), Vector2i(-1, 2));
	EXPECT_EQ(stored<Rect2>(Variant(Rect2(1, 2, 3, 4))), Rect2(1, 2, 3, 4));
	EXPECT_EQ(stored<Rect2i>(Variant(Rect2i(1, 2, 3, 4))), Rect2i(1, 2, 3, 4));
	EXPECT_EQ(stored<Vector3i>(Variant(Vector3i(1, 2, 3))), Vector3i(1, 2, 3));
	EXPECT_EQ(stored<Vector4>(Variant(Vector4(1, 2, 3, 4))), Vector4(1, 2, 3, 4));
	EXPECT_EQ(stored<Vector4i>(Variant(Vector4i(1, 2, 3, 4))), Vector4i(1, 2, 3, 4));
	EXPECT_EQ(stored<Plane>(Variant(Plane(Vector3(0, 1, 0), 2))), Plane(Vector3(0, 1, 0), 2));
	EXPECT_EQ(stored<Quaternion>(Variant(Quaternion(0, 0, 1, 0))), Quaternion(0, 0, 1, 0));
	EXPECT_EQ(stored<Color>(Variant(Color(0.5, 0.25, 1, 1))), Color(0.5, 0.25, 1, 1));

	const Variant::Type types[] = { Variant(Vector2()).get_type(), Variant(Vector2i()).get_type(), Variant(Rect2()).get_type(),
		Variant(Rect2i()).get_type(), Variant(Vector3()).get_type(), Variant(Vector3i()).get_type(), Variant(Vector4()).get_type(),
		Variant(Vector4i()).get_type(), Variant(Plane()).get_type(), Variant(Quaternion()).get_type(), Variant(Color()).get_type() };
	const Variant::Type expected[] = { Variant::VECTOR2, Variant::VECTOR2I, Variant::RECT2, Variant::RECT2I, Variant::VECTOR3,
		Variant::VECTOR3I, Variant::VECTOR4, Variant::VECTOR4I, Variant::PLANE, Variant::QUATERNION, Variant::COLOR };
	for (size_t i = 0; i < std::size(types); i++) {
		EXPECT_EQ(types[i], expected[i]) << i;
	}
}

TEST_F(VariantTest, PooledValuesGetCellsOfTheirOwn) {
	const uint32_t small_before = VariantPools::get_small_used_count();
	const uint32_t medium_before = VariantPools::get_medium_used_count();
	const uint32_t large_before = VariantPools::get_large_used_count();
	{
		Variant t2(Transform2D(1, 2, 3, 4, 5, 6));
		Variant box(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
		Variant basis(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9));
		Variant t3(Transform3D(Basis(), Vector3(7, 8, 9)));
		Variant projection(Projection(Transform3D(Basis(), Vector3(1, 2, 3))));
		EXPECT_EQ(t2.get_type(), Variant::TRANSFORM2D);
		EXPECT_EQ(*stored<Transform2D *>(t2), Transform2D(1, 2, 3, 4, 5, 6));
		EXPECT_EQ(box.get_type(), Variant::AABB);
		EXPECT_EQ(stored<AABB *>(box)->size, Vector3(4, 5, 6));
		EXPECT_EQ(*stored<Basis *>(basis), Basis(1, 2, 3, 4, 5, 6, 7, 8, 9));
		EXPECT_EQ(stored<Transform3D *>(t3)->origin, Vector3(7, 8, 9));
		EXPECT_EQ(*stored<Projection *>(projection), Projection(Transform3D(Basis(), Vector3(1, 2, 3))));
		EXPECT_EQ(VariantPools::get_small_used_count(), small_before + 2);
		EXPECT_EQ(VariantPools::get_medium_used_count(), medium_before + 2);
		EXPECT_EQ(VariantPools::get_large_used_count(), large_before + 1);

		// A copy takes a cell of its own: changing one leaves the other.
		Variant copy(t2);
		EXPECT_NE(stored<Transform2D *>(copy), stored<Transform2D *>(t2));
		copy = Variant(Transform2D(9, 9, 9, 9, 9, 9));
		EXPECT_EQ(*stored<Transform2D *>(t2), Transform2D(1, 2, 3, 4, 5, 6));
		EXPECT_EQ(*stored<Transform2D *>(copy), Transform2D(9, 9, 9, 9, 9, 9));
	}
	EXPECT_EQ(VariantPools::get_small_used_count(), small_before);
	EXPECT_EQ(VariantPools::get_medium_used_count(), medium_before);
	EXPECT_EQ(VariantPools::get_large_used_count(), large_before);
}

TEST_F(VariantTest, SameTypeAssignmentKeepsTheCellAndOtherTypesReturnIt) {
	const uint32_t medium_before = VariantPools::get_medium_used_count();
	Variant target(Transform3D(Basis(), Vector3(1, 1, 1)));
	Transform3D *cell = stored<Transform3D *>(target);
	const Variant source(Transform3D(Basis(), Vector3(5, 6, 7)));
	target = source;
	EXPECT_EQ(stored<Transform3D *>(target), cell);
	EXPECT_EQ(cell->origin, Vector3(5, 6, 7));
	EXPECT_EQ(VariantPools::get_medium_used_count(), medium_before + 2);

	target = Variant(42);
	EXPECT_EQ(target.get_type(), Variant::INT);
	EXPECT_EQ(stored<int64_t>(target), 42);
	EXPECT_EQ(VariantPools::get_medium_used_count(), medium_before + 1);

	target.clear();
	EXPECT_EQ(target.get_type(), Variant::NIL);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(storage_bytes(target)[i], 0) << i;
	}
}

TEST_F(VariantTest, PackedArrayCopiesShareOneRecord) {
	PackedInt32Array numbers;
	numbers.push_back(1);
	numbers.push_back(2);
	Variant a(numbers);
	EXPECT_EQ(a.get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(record_count(a), 1u);
	// The record shares the vector's block until one side writes.
	EXPECT_EQ(packed<int32_t>(a).ptr(), numbers.ptr());

	Variant b(a);
	Variant c;
	c = a;
	EXPECT_EQ(stored<Variant::PackedArrayRefBase *>(b), stored<Variant::PackedArrayRefBase *>(a));
	EXPECT_EQ(stored<Variant::PackedArrayRefBase *>(c), stored<Variant::PackedArrayRefBase *>(a));
	EXPECT_EQ(record_count(a), 3u);

	// A change made through one value is seen through the others.
	Variant::PackedArrayRef<int32_t>::get_array_ptr(stored<Variant::PackedArrayRefBase *>(b))->push_back(3);
	EXPECT_EQ(packed<int32_t>(a).size(), 3);

	// Changing the source vector afterwards does not reach the value.
	numbers.set(0, 100);
	EXPECT_EQ(packed<int32_t>(a)[0], 1);

	// Clearing one leaves the others with every element.
	c.clear();
	EXPECT_EQ(record_count(a), 2u);
	EXPECT_EQ(packed<int32_t>(b).size(), 3);
	EXPECT_EQ(packed<int32_t>(b)[2], 3);
}

TEST_F(VariantTest, EveryPackedKindRoundTrips) {
	PackedByteArray bytes;
	bytes.push_back(7);
	PackedStringArray strings;
	strings.push_back("s");
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0));
	struct Case {
		Variant value;
		Variant::Type type;
	};
	const Case cases[] = {
		{ Variant(bytes), Variant::PACKED_BYTE_ARRAY },
		{ Variant(PackedInt32Array()), Variant::PACKED_INT32_ARRAY },
		{ Variant(PackedInt64Array()), Variant::PACKED_INT64_ARRAY },
		{ Variant(PackedFloat32Array()), Variant::PACKED_FLOAT32_ARRAY },
		{ Variant(PackedFloat64Array()), Variant::PACKED_FLOAT64_ARRAY },
		{ Variant(strings), Variant::PACKED_STRING_ARRAY },
		{ Variant(PackedVector2Array()), Variant::PACKED_VECTOR2_ARRAY },
		{ Variant(PackedVector3Array()), Variant::PACKED_VECTOR3_ARRAY },
		{ Variant(colors), Variant::PACKED_COLOR_ARRAY },
		{ Variant(PackedVector4Array()), Variant::PACKED_VECTOR4_ARRAY },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.get_type(), c.type);
		EXPECT_EQ(record_count(c.value), 1u) << c.type;
		EXPECT_FALSE(c.value.is_read_only());
	}
	EXPECT_EQ(packed<uint8_t>(cases[0].value)[0], 7);
	EXPECT_EQ(packed<String>(cases[5].value)[0], String("s"));
	EXPECT_EQ(packed<Color>(cases[8].value)[0], Color(1, 0, 0));
}

TEST_F(VariantTest, PackedRecordAtZeroIsNotShared) {
	PackedByteArray bytes;
	bytes.push_back(1);
	Variant dying(bytes);
	Variant::PackedArrayRefBase *record = stored<Variant::PackedArrayRefBase *>(dying);
	record->refcount.init(0); // As while another thread destroys it.

	// A copy gets a new, empty record of the same kind.
	Variant copy(dying);
	EXPECT_EQ(copy.get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_NE(stored<Variant::PackedArrayRefBase *>(copy), record);
	EXPECT_TRUE(packed<uint8_t>(copy).is_empty());
	EXPECT_EQ(record_count(copy), 1u);

	// A same-type assignment keeps the old record.
	Variant target(PackedByteArray{});
	Variant::PackedArrayRefBase *kept = stored<Variant::PackedArrayRefBase *>(target);
	target = dying;
	EXPECT_EQ(stored<Variant::PackedArrayRefBase *>(target), kept);
	EXPECT_EQ(record_count(target), 1u);

	record->refcount.init(1); // Let the owner free it normally.
}

TEST_F(VariantTest, SelfAssignmentTouchesNothing) {
	Variant array_value(PackedFloat32Array{ 1.0f });
	const Variant &alias = array_value;
	array_value = alias;
	EXPECT_EQ(record_count(array_value), 1u);

	Variant text(String("self"));
	const char32_t *block = stored<String>(text).get_data();
	text = static_cast<const Variant &>(text);
	EXPECT_EQ(stored<String>(text).get_data(), block);

	Variant moved(String("move"));
	moved = std::move(moved);
	EXPECT_EQ(moved.get_type(), Variant::STRING);
	EXPECT_EQ(stored<String>(moved), String("move"));
}

TEST_F(VariantTest, MoveAssignmentTakesTheStorageAndLeavesNil) {
	Variant source(PackedInt64Array{ 5 });
	Variant::PackedArrayRefBase *record = stored<Variant::PackedArrayRefBase *>(source);
	Variant target = Variant(Transform2D());
	const uint32_t small_before = VariantPools::get_small_used_count();
	target = std::move(source);
	EXPECT_EQ(source.get_type(), Variant::NIL);
	EXPECT_EQ(target.get_type(), Variant::PACKED_INT64_ARRAY);
	EXPECT_EQ(stored<Variant::PackedArrayRefBase *>(target), record);
	EXPECT_EQ(record->refcount.get(), 1u);
	EXPECT_EQ(VariantPools::get_small_used_count(), small_before - 1);
}

TEST_F(VariantTest, CopyFromValueInsideOwnArray) {
	// The source lives in an array that only the target keeps alive.
	Variant holder = Variant{ Variant(String("inner")) };
	ASSERT_EQ(holder.get_type(), Variant::ARRAY);
	const Variant &element = stored<Array>(holder)[0];
	holder = element;
	EXPECT_EQ(holder.get_type(), Variant::STRING);
	EXPECT_EQ(stored<String>(holder), String("inner"));
}

TEST_F(VariantTest, FacesFlattenToVerticesInOrder) {
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)));
	faces.push_back(Face3(Vector3(4, 0, 0), Vector3(5, 0, 0), Vector3(6, 0, 0)));
	Variant value(faces);
	EXPECT_EQ(value.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	const PackedVector3Array &vertices = packed<Vector3>(value);
	ASSERT_EQ(vertices.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(vertices[i].x, float(i + 1)) << i;
	}

	const Vector<Face3> no_faces;
	Variant empty(no_faces);
	EXPECT_EQ(empty.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	EXPECT_TRUE(packed<Vector3>(empty).is_empty());
}

TEST_F(VariantTest, NamesBecomeTexts) {
	Vector<StringName> names;
	names.push_back(StringName("first"));
	names.push_back(StringName());
	Variant value(names);
	EXPECT_EQ(value.get_type(), Variant::PACKED_STRING_ARRAY);
	const PackedStringArray &texts = packed<String>(value);
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(texts[0], String("first"));
	EXPECT_TRUE(texts[1].is_empty());
}

TEST_F(VariantTest, ListsBecomeUntypedArrays) {
	Vector<Variant> values;
	values.push_back(Variant(1));
	values.push_back(Variant("two"));
	Variant from_vector(values);
	ASSERT_EQ(from_vector.get_type(), Variant::ARRAY);
	const Array &array = stored<Array>(from_vector);
	ASSERT_EQ(array.size(), 2);
	EXPECT_FALSE(array.is_typed());
	EXPECT_EQ(array[0].get_type(), Variant::INT);
	EXPECT_EQ(stored<String>(array[1]), String("two"));

	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(0, 0, 1), 3));
	Variant from_planes(planes);
	ASSERT_EQ(from_planes.get_type(), Variant::ARRAY);
	const Array &plane_array = stored<Array>(from_planes);
	ASSERT_EQ(plane_array.size(), 1);
	EXPECT_EQ(plane_array[0].get_type(), Variant::PLANE);
	EXPECT_EQ(stored<Plane>(plane_array[0]).d, 3.0f);

	Variant listed = { Variant(1.5), Variant(true), Variant() };
	ASSERT_EQ(listed.get_type(), Variant::ARRAY);
	EXPECT_EQ(stored<Array>(listed).size(), 3);
	EXPECT_EQ(stored<Array>(listed)[2].get_type(), Variant::NIL);
}

TEST_F(VariantTest, ContainerCopiesShareTheirRecord) {
	Array array;
	Variant a(array);
	Variant b(a);
	const_cast<Array &>(stored<Array>(b)).push_back(Variant(1)); // Through the shared record.
	EXPECT_EQ(array.size(), 1);
	EXPECT_TRUE(stored<Array>(a).is_same_record(array));

	Dictionary dictionary;
	Variant d(dictionary);
	EXPECT_EQ(d.get_type(), Variant::DICTIONARY);
	EXPECT_TRUE(stored<Dictionary>(d).is_same_record(dictionary));

	EXPECT_FALSE(a.is_read_only());
	array.make_read_only();
	EXPECT_TRUE(a.is_read_only());
	dictionary.make_read_only();
	EXPECT_TRUE(d.is_read_only());
}

TEST_F(VariantTest, IsOneTable) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case {
		Variant value;
		bool expected;
	};
	const Case cases[] = {
		{ Variant(), true },
		{ Variant(true), true },
		{ Variant(false), false },
		{ Variant(1), true },
		{ Variant(2), false },
		{ Variant(1.0), true },
		{ Variant(1.0000001), false },
		{ Variant(Vector2(1, 1)), true },
		{ Variant(Vector2(1, nan)), false },
		{ Variant(Vector2i(1, 1)), true },
		{ Variant(Vector3(1, 1, 0)), false },
		{ Variant(Vector3i(1, 1, 1)), true },
		{ Variant(Rect2(1, 1, 1, 1)), true },
		{ Variant(Rect2(1, 1, 0, 1)), false },
		{ Variant(Rect2i(1, 1, 1, 1)), true },
		{ Variant(Vector4(1, 1, 1, 1)), true },
		{ Variant(Vector4i(1, 1, 1, 2)), false },
		{ Variant(Plane(1, 1, 1, 1)), true },
		{ Variant(Color(1, 1, 1, 1)), true },
		{ Variant(Color(1, 1, 1, 0.5)), false },
		// Every other type: not its zero value.
		{ Variant(String()), false },
		{ Variant("x"), true },
		{ Variant(Quaternion()), false },
		{ Variant(Quaternion(0, 0, 1, 0)), true },
		{ Variant(Transform2D()), false },
		{ Variant(Transform2D(2, 0, 0, 2, 0, 0)), true },
		{ Variant(PackedByteArray()), false },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(cases[i].value.is_one(), cases[i].expected) << i;
	}
}

TEST_F(VariantTest, IsNullOnlyForObjectValuesWithoutPointer) {
	EXPECT_TRUE(Variant().is_null());
	EXPECT_TRUE(Variant(5).is_null());
	EXPECT_TRUE(Variant("text").is_null());
	Variant null_object(static_cast<Object *>(nullptr));
	EXPECT_EQ(null_object.get_type(), Variant::OBJECT);
	EXPECT_TRUE(null_object.is_null());
	EXPECT_EQ(null_object.get_object_ptr(), nullptr);
	bool freed = true;
	EXPECT_EQ(null_object.get_validated_object_with_check(freed), nullptr);
	EXPECT_FALSE(freed);
	EXPECT_EQ(Variant(3).get_object_ptr(), nullptr);
}

TEST_F(VariantObjectTest, PlainObjectIsNotOwned) {
	Object *object = memnew(Object);
	Variant value(object);
	EXPECT_FALSE(value.is_null());
	EXPECT_FALSE(value.is_ref_counted());
	EXPECT_EQ(value.get_object_ptr(), object);
	EXPECT_EQ(value.get_validated_object(), object);
	bool freed = true;
	EXPECT_EQ(value.get_validated_object_with_check(freed), object);
	EXPECT_FALSE(freed);

	memdelete(object);
	// The pointer is kept, unchecked; the validated lookups see the object gone.
	EXPECT_FALSE(value.is_null());
	EXPECT_EQ(value.get_object_ptr(), object);
	EXPECT_EQ(value.get_validated_object(), nullptr);
	EXPECT_EQ(value.get_validated_object_with_check(freed), nullptr);
	EXPECT_TRUE(freed);
}

TEST_F(VariantObjectTest, OnlyHolderDeletesTheObject) {
	CountedObject *object = memnew(CountedObject);
	{
		Variant value(object);
		EXPECT_TRUE(value.is_ref_counted());
		EXPECT_EQ(object->get_reference_count(), 1);
		{
			Variant copy(value);
			EXPECT_EQ(object->get_reference_count(), 2);
			Variant assigned;
			assigned = copy;
			EXPECT_EQ(object->get_reference_count(), 3);
		}
		EXPECT_EQ(object->get_reference_count(), 1);
		EXPECT_EQ(CountedObject::deleted, 0);
	}
	EXPECT_EQ(CountedObject::deleted, 1);
}

TEST_F(VariantObjectTest, SameIdAssignmentChangesNothing) {
	CountedObject *object = memnew(CountedObject);
	Variant first(object);
	Variant second(object); // Built separately from the same pointer.
	EXPECT_EQ(object->get_reference_count(), 2);
	first = second;
	EXPECT_EQ(object->get_reference_count(), 2);

	// Replacing the object drops its reference; the new one is held.
	CountedObject *other = memnew(CountedObject);
	second = Variant(other);
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_EQ(other->get_reference_count(), 1);
	first = Variant(7);
	EXPECT_EQ(CountedObject::deleted, 1);
	second.clear();
	EXPECT_EQ(CountedObject::deleted, 2);
}

// Copies of one value made and dropped on several threads: the shared
// counts and the pools must come back to where they started.
TEST_F(VariantObjectTest, CopiesOnManyThreadsBalance) {
	CountedObject *object = memnew(CountedObject);
	const Variant packed_value(PackedInt32Array{ 1, 2, 3 });
	const Variant pooled_value(Transform3D(Basis(), Vector3(1, 2, 3)));
	const Variant object_value(object);
	const uint32_t medium_before = VariantPools::get_medium_used_count();
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 2000; i++) {
				Variant a(packed_value);
				Variant b(pooled_value);
				Variant c;
				c = object_value;
				a = c;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(record_count(packed_value), 1u);
	EXPECT_EQ(VariantPools::get_medium_used_count(), medium_before);
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_EQ(CountedObject::deleted, 0);
}

TEST_F(VariantObjectTest, ObjectBeingReleasedIsStoredAsNull) {
	CountedObject *object = memnew(CountedObject);
	ASSERT_TRUE(object->init_ref());
	ASSERT_TRUE(object->unreference()); // Count 0: its holder is destroying it.
	Variant value(object);
	EXPECT_EQ(value.get_type(), Variant::OBJECT);
	EXPECT_TRUE(value.is_null());
	EXPECT_FALSE(value.is_ref_counted());
	memdelete(object);
	EXPECT_EQ(CountedObject::deleted, 1);
}

namespace {

TEST_F(VariantTest, RegistrationFillsTablesAndCleanupKeepsConstructors) {
	Variant::register_types();
	int counts[Variant::VARIANT_MAX];
	int total = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		counts[type] = Variant::get_constructor_count(Variant::Type(type));
		EXPECT_GE(counts[type], 1) << Variant::get_type_name(Variant::Type(type)).utf8().get_data();
		total += counts[type];
	}
	EXPECT_EQ(total, 159);
	EXPECT_NE(Variant::get_ptr_destructor(Variant::STRING), nullptr);

	EXPECT_GT(Variant::get_utility_function_count(), 0);

	bool valid = false;
	Variant sum;
	Variant::evaluate(Variant::OP_ADD, int64_t(2), int64_t(3), sum, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(sum), 5);

	Variant::unregister_types();
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		EXPECT_EQ(Variant::get_constructor_count(Variant::Type(type)), counts[type]);
	}
	EXPECT_EQ(Variant::get_utility_function_count(), 0);
	Variant::register_types();
}

} // namespace
