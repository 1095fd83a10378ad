#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "core/variant/variant_setget.h"
#include "tests/core/variant/test_variant_setget_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class VariantIndexed : public VariantSetGetTest {
protected:
	struct Read {
		Variant value;
		bool valid = false;
		bool oob = false;
	};
	static Read read(const Variant &p_base, int64_t p_index) {
		Read r;
		r.value = p_base.get_indexed(p_index, r.valid, r.oob);
		return r;
	}
	struct Write {
		bool valid = false;
		bool oob = false;
	};
	static Write write(Variant &p_base, int64_t p_index, const Variant &p_value) {
		Write w;
		w.valid = !w.valid;
		w.oob = !w.oob;
		p_base.set_indexed(p_index, p_value, w.valid, w.oob);
		return w;
	}
};

TEST_F(VariantIndexed, TableRows) {
	struct Case {
		Variant::Type type;
		bool indexed;
		Variant::Type element;
	};
	const Case cases[] = {
		{ Variant::NIL, false, Variant::NIL },
		{ Variant::INT, false, Variant::NIL },
		{ Variant::STRING, true, Variant::STRING },
		{ Variant::VECTOR2I, true, Variant::INT },
		{ Variant::RECT2, false, Variant::NIL },
		{ Variant::TRANSFORM2D, true, Variant::VECTOR2 },
		{ Variant::PLANE, false, Variant::NIL },
		{ Variant::QUATERNION, true, Variant::FLOAT },
		{ Variant::BASIS, true, Variant::VECTOR3 },
		{ Variant::TRANSFORM3D, false, Variant::NIL },
		{ Variant::PROJECTION, true, Variant::VECTOR4 },
		{ Variant::COLOR, true, Variant::FLOAT },
		{ Variant::OBJECT, false, Variant::NIL },
		{ Variant::DICTIONARY, true, Variant::NIL },
		{ Variant::ARRAY, true, Variant::NIL },
		{ Variant::PACKED_BYTE_ARRAY, true, Variant::INT },
		{ Variant::PACKED_FLOAT32_ARRAY, true, Variant::FLOAT },
		{ Variant::PACKED_COLOR_ARRAY, true, Variant::COLOR },
		{ Variant::PACKED_VECTOR4_ARRAY, true, Variant::VECTOR4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.type).utf8().get_data());
		EXPECT_EQ(Variant::has_indexing(c.type), c.indexed);
		EXPECT_EQ(Variant::get_indexed_element_type(c.type), c.element);
		EXPECT_EQ(Variant::get_member_ptr_indexed_getter(c.type) != nullptr, c.indexed);
		EXPECT_EQ(Variant::get_member_validated_indexed_setter(c.type) != nullptr, c.indexed);
	}
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::ARRAY), uint32_t(PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::VECTOR2), uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_TRUE(Variant::is_keyed(Variant::DICTIONARY));
	EXPECT_TRUE(Variant::is_keyed(Variant::OBJECT));
	EXPECT_FALSE(Variant::is_keyed(Variant::ARRAY));
	EXPECT_EQ(Variant::get_member_ptr_keyed_getter(Variant::INT), nullptr);
}

TEST_F(VariantIndexed, LookupsReportABadType) {
	const Variant::Type bad = Variant::Type(40);
	testing::internal::CaptureStderr();
	EXPECT_FALSE(Variant::has_indexing(bad));
	EXPECT_EQ(Variant::get_indexed_element_type(bad), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_indexed_element_usage(bad), uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_FALSE(Variant::is_keyed(bad));
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(bad), nullptr);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(reported(err, "Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).", "has_indexing"));
	EXPECT_TRUE(reported(err, "Index p_type = 40 is out of bounds (VARIANT_MAX = 39).", "is_keyed"));
	EXPECT_TRUE(reported(err, "Index p_type = 40 is out of bounds (VARIANT_MAX = 39).", "get_member_ptr_keyed_checker"));
}

TEST_F(VariantIndexed, ReadsWithBounds) {
	Array array;
	array.push_back(int64_t(10));
	array.push_back(int64_t(20));
	array.push_back(int64_t(30));
	PackedInt32Array ints;
	ints.push_back(-4);
	ints.push_back(8);
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	Dictionary dict;
	dict[int64_t(1)] = "a";

	struct Case {
		Variant base;
		int64_t index;
		Variant expected; // NIL: out of bounds.
	};
	const Case cases[] = {
		{ Vector2(1, 2), 1, 2.0 },
		{ Vector2(1, 2), 2, Variant() },
		{ Vector2(1, 2), -1, Variant() }, // Fixed-size rows do not wrap.
		{ Vector3i(1, -2, 3), 1, int64_t(-2) },
		{ Color(0.25f, 0.5f, 0.75f, 1), 3, 1.0 },
		{ Quaternion(1, 2, 3, 4), 4, Variant() },
		{ basis, 0, Vector3(1, 4, 7) }, // A column, not a row.
		{ Transform2D(1, 2, 3, 4, 5, 6), 2, Vector2(5, 6) },
		{ array, -1, int64_t(30) },
		{ array, -3, int64_t(10) },
		{ array, -4, Variant() },
		{ array, 3, Variant() },
		{ ints, -2, int64_t(-4) },
		{ ints, 2, Variant() },
		{ PackedInt32Array(), 0, Variant() },
		{ "abc", -1, "c" },
		{ "abc", -4, Variant() },
		{ "", 0, Variant() },
		{ dict, 1, "a" },
		{ dict, 2, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.base) + "[" + std::to_string(c.index) + "]");
		const Read r = read(c.base, c.index);
		const bool in_bounds = c.expected.get_type() != Variant::NIL;
		EXPECT_EQ(r.valid, in_bounds);
		EXPECT_EQ(r.oob, !in_bounds);
		EXPECT_EQ(r.value.get_type(), c.expected.get_type());
		EXPECT_EQ(r.value, c.expected);
	}

	bool valid = true;
	bool oob = true;
	EXPECT_EQ(Variant(Rect2()).get_indexed(0, valid, oob), Variant());
	EXPECT_FALSE(valid);
	EXPECT_FALSE(oob);
}

TEST_F(VariantIndexed, NumericWrites) {
	struct Case {
		Variant base;
		int64_t index;
		Variant value;
		bool valid;
		bool oob;
		Variant expected; // The element read back when valid.
	};
	const Case cases[] = {
		{ Vector2(1, 2), 0, int64_t(5), true, false, 5.0 },
		{ Vector2(1, 2), 0, "a", false, false, Variant() },
		{ Vector2(1, 2), 2, "a", false, true, Variant() }, // The index is tested first.
		{ Vector2i(1, 2), 1, 7.9, true, false, int64_t(7) },
		{ Vector4i(), 3, int64_t(0x100000002), true, false, int64_t(2) },
		{ Color(), 1, int64_t(1), true, false, 1.0 },
		{ PackedByteArray({ 1 }), 0, int64_t(300), true, false, int64_t(44) },
		{ PackedByteArray({ 1 }), 0, int64_t(-1), true, false, int64_t(255) },
		{ PackedByteArray({ 1 }), -1, 2.9, true, false, int64_t(2) },
		{ PackedInt32Array({ 1 }), 5, "x", false, true, Variant() },
		{ PackedInt32Array({ 1 }), 0, "x", false, false, Variant() },
		{ PackedInt64Array({ 1, 2 }), -1, -3.7, true, false, int64_t(-3) },
		{ PackedFloat32Array({ 0 }), 0, 0.1, true, false, double(0.1f) },
		{ PackedFloat64Array({ 0 }), 0, int64_t(3), true, false, 3.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.base) + "[" + std::to_string(c.index) + "] <- " + text(c.value));
		Variant base = c.base;
		const Write w = write(base, c.index, c.value);
		EXPECT_EQ(w.valid, c.valid);
		EXPECT_EQ(w.oob, c.oob);
		if (c.valid) {
			const Read r = read(base, c.index);
			EXPECT_EQ(r.value.get_type(), c.expected.get_type());
			EXPECT_EQ(r.value, c.expected);
		} else {
			EXPECT_EQ(base, c.base);
		}
	}
}

TEST_F(VariantIndexed, ExactWrites) {
	Variant transform = Transform2D();
	Write w = write(transform, 1, 2.0);
	EXPECT_FALSE(w.valid);
	EXPECT_FALSE(w.oob);
	EXPECT_EQ(transform.operator Transform2D(), Transform2D());
	w = write(transform, 1, Vector2(3, 4));
	EXPECT_TRUE(w.valid);
	EXPECT_EQ(transform.operator Transform2D().columns[1], Vector2(3, 4));
	w = write(transform, 3, Vector2(3, 4));
	EXPECT_FALSE(w.valid);
	EXPECT_TRUE(w.oob);

	Variant basis = Basis();
	w = write(basis, 2, Vector3(7, 8, 9));
	EXPECT_TRUE(w.valid);
	EXPECT_EQ(basis.operator Basis().rows[1], Vector3(0, 1, 8));

	// Exact packed rows test the type before the index.
	Variant strings = PackedStringArray({ String("a") });
	w = write(strings, 9, int64_t(1));
	EXPECT_FALSE(w.valid);
	EXPECT_FALSE(w.oob);
	w = write(strings, 9, "b");
	EXPECT_FALSE(w.valid);
	EXPECT_TRUE(w.oob);
	w = write(strings, -1, "b");
	EXPECT_TRUE(w.valid);
	EXPECT_EQ(text(strings.operator PackedStringArray()[0]), "b");
}

TEST_F(VariantIndexed, PackedWritesCopyOnWrite) {
	PackedInt32Array source;
	source.push_back(1);
	Variant value = source;
	const Write w = write(value, 0, int64_t(9));
	EXPECT_TRUE(w.valid);
	EXPECT_EQ(source[0], 1);
	EXPECT_EQ(value.operator PackedInt32Array()[0], 9);
}

TEST_F(VariantIndexed, Arrays) {
	Array array;
	array.push_back(int64_t(1));
	array.push_back(int64_t(2));
	Variant value = array;
	EXPECT_EQ(value.get_indexed_size(), 0u);
	Write w = write(value, -1, "x");
	EXPECT_TRUE(w.valid);
	EXPECT_EQ(array[1], Variant("x")); // The array itself, not a copy.

	array.make_read_only();
	w = write(value, 0, int64_t(5));
	EXPECT_FALSE(w.valid);
	EXPECT_TRUE(w.oob);
	bool valid = true;
	Variant::VariantAccessError error = Variant::ACCESS_OK;
	value.set(int64_t(0), int64_t(5), &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_INDEXED_ERROR);
	EXPECT_EQ(array[0], Variant(int64_t(1)));
}

TEST_F(VariantIndexed, DictionariesByInteger) {
	Dictionary dict;
	dict[int64_t(1)] = "a";
	Variant value = dict;
	EXPECT_EQ(value.get_indexed_size(), 1u);
	const Write w = write(value, 5, "e");
	EXPECT_TRUE(w.valid);
	EXPECT_FALSE(w.oob);
	EXPECT_TRUE(dict.has(int64_t(5)));

	dict.make_read_only();
	bool valid = true;
	bool oob = false;
	testing::internal::CaptureStderr();
	value.set_indexed(6, "f", valid, oob);
	testing::internal::GetCapturedStderr();
	EXPECT_FALSE(valid);
	EXPECT_TRUE(oob);
}

TEST_F(VariantIndexed, StringCharacters) {
	Variant s = "abc";
	EXPECT_EQ(s.get_indexed_size(), 3u);
	Write w = write(s, 1, "xyz");
	EXPECT_TRUE(w.valid);
	EXPECT_EQ(text(s), "axc");
	w = write(s, -2, "");
	EXPECT_TRUE(w.valid);
	EXPECT_EQ(text(s), "ac");
	w = write(s, 0, int64_t(1));
	EXPECT_FALSE(w.valid);
	EXPECT_FALSE(w.oob);
	w = write(s, 2, "q");
	EXPECT_FALSE(w.valid);
	EXPECT_TRUE(w.oob);
	EXPECT_EQ(text(s), "ac");

	Variant empty = "";
	EXPECT_EQ(empty.get_indexed_size(), 0u);
	w = write(empty, 0, "a");
	EXPECT_TRUE(w.oob);

	// The validated forms report only through the flag.
	bool oob = false;
	Variant out;
	StringCharacterAccess::validated_get(&s, 5, &out, &oob);
	EXPECT_TRUE(oob);
	EXPECT_EQ(out.get_type(), Variant::NIL);
	const Variant z = "z";
	StringCharacterAccess::validated_set(&s, -1, &z, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(text(s), "az");
}

TEST_F(VariantIndexed, PointerFormsReportBadIndexes) {
	String native("abc");
	String out("unchanged");
	testing::internal::CaptureStderr();
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&native, -4, &out);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(reported(err, "Index index = -1 is out of bounds (v.length() = 3).", "ptr_get"));
	EXPECT_EQ(text(out), "unchanged");
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&native, -3, &out);
	EXPECT_EQ(text(out), "a");
	const String empty;
	Variant::get_member_ptr_indexed_setter(Variant::STRING)(&native, 0, &empty);
	EXPECT_EQ(text(native), "bc");

	Vector3 vector(1, 2, 3);
	double component = 0;
	testing::internal::CaptureStderr();
	Variant::get_member_ptr_indexed_getter(Variant::VECTOR3)(&vector, 3, &component);
	const double seven = 7.0;
	Variant::get_member_ptr_indexed_setter(Variant::VECTOR3)(&vector, -1, &seven);
	err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(reported(err, "Index index = 3 is out of bounds (3 = 3).", "ptr_get"));
	EXPECT_TRUE(reported(err, "Index index = -1 is out of bounds (3 = 3).", "ptr_set"));
	EXPECT_EQ(vector, Vector3(1, 2, 3));
	Variant::get_member_ptr_indexed_setter(Variant::VECTOR3)(&vector, 2, &seven);
	Variant::get_member_ptr_indexed_getter(Variant::VECTOR3)(&vector, 2, &component);
	EXPECT_EQ(component, 7.0);

	PackedByteArray bytes;
	bytes.push_back(1);
	int64_t element = 0;
	testing::internal::CaptureStderr();
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_BYTE_ARRAY)(&bytes, -2, &element);
	err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(reported(err, "Index index = -1 is out of bounds (v.size() = 1).", "ptr_get"));
	const int64_t big = 257;
	Variant::get_member_ptr_indexed_setter(Variant::PACKED_BYTE_ARRAY)(&bytes, -1, &big);
	EXPECT_EQ(bytes[0], 1);

	Dictionary dict;
	Variant missing;
	testing::internal::CaptureStderr();
	Variant::get_member_ptr_indexed_getter(Variant::DICTIONARY)(&dict, 4, &missing);
	EXPECT_TRUE(reported(testing::internal::GetCapturedStderr(), "Parameter \"ptr\" is null.", "ptr_get"));
}

TEST_F(VariantIndexed, ValidatedFormsWriteInPlace) {
	Variant vector = Vector4i(1, 2, 3, 4);
	Variant element = int64_t(0);
	bool oob = true;
	Variant::get_member_validated_indexed_getter(Variant::VECTOR4I)(&vector, 3, &element, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(element, Variant(int64_t(4)));
	const Variant value = int64_t(-9);
	Variant::get_member_validated_indexed_setter(Variant::VECTOR4I)(&vector, 0, &value, &oob);
	EXPECT_EQ(vector.operator Vector4i(), Vector4i(-9, 2, 3, 4));
	Variant::get_member_validated_indexed_setter(Variant::VECTOR4I)(&vector, 4, &value, &oob);
	EXPECT_TRUE(oob);

	Variant floats = PackedFloat32Array({ 1.0f, 2.0f });
	const Variant half = 0.5;
	Variant::get_member_validated_indexed_setter(Variant::PACKED_FLOAT32_ARRAY)(&floats, -2, &half, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(floats.operator PackedFloat32Array()[0], 0.5f);
}

TEST_F(VariantIndexed, KeyedAccess) {
	Dictionary dict;
	Variant value = dict;
	bool valid = false;
	value.set_keyed(Vector2(1, 1), "v", valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(value.get_keyed(Vector2(1, 1), valid), Variant("v"));
	EXPECT_TRUE(valid);
	EXPECT_EQ(value.get_keyed("missing", valid), Variant());
	EXPECT_FALSE(valid);

	// Presence is the answer; the check itself is valid either way.
	valid = false;
	EXPECT_TRUE(value.has_key(Vector2(1, 1), valid));
	EXPECT_TRUE(valid);
	valid = false;
	EXPECT_FALSE(value.has_key("missing", valid));
	EXPECT_TRUE(valid);
	valid = true;
	EXPECT_FALSE(Variant(int64_t(1)).has_key(int64_t(1), valid));
	EXPECT_FALSE(valid);

	const Variant key = int64_t(3);
	const Variant three = "three";
	Variant::get_member_ptr_keyed_setter(Variant::DICTIONARY)(&dict, &key, &three);
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&dict, &key), 1u);
	Variant out;
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&dict, &key, &out);
	EXPECT_EQ(out, three);
	const Variant absent = int64_t(4);
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&dict, &absent), 0u);
	testing::internal::CaptureStderr();
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&dict, &absent, &out);
	EXPECT_TRUE(reported(testing::internal::GetCapturedStderr(), "Parameter \"ptr\" is null.", "ptr_get"));
	EXPECT_EQ(out, three);
}

// Variant::get and Variant::set choose the access by the key's type.
TEST_F(VariantIndexed, GenericGetAndSet) {
	struct Case {
		Variant base;
		Variant key;
		Variant expected;
		bool valid;
		Variant::VariantAccessError error;
	};
	Dictionary dict;
	dict["k"] = int64_t(1);
	const Case cases[] = {
		{ Vector3(1, 2, 3), "y", 2.0, true, Variant::ACCESS_OK },
		{ Vector3(1, 2, 3), StringName("z"), 3.0, true, Variant::ACCESS_OK },
		{ Vector3(1, 2, 3), 2.7, 3.0, true, Variant::ACCESS_OK },
		{ Vector3(1, 2, 3), int64_t(3), Variant(), false, Variant::ACCESS_INDEXED_ERROR },
		{ Vector3(1, 2, 3), "q", Variant(), false, Variant::ACCESS_NAMED_ERROR },
		{ Rect2(), int64_t(1), Variant(), false, Variant::ACCESS_OK },
		{ Vector3(), Vector2(), Variant(), false, Variant::ACCESS_OK },
		{ dict, "k", int64_t(1), true, Variant::ACCESS_OK },
		{ dict, "nope", Variant(), false, Variant::ACCESS_KEYED_ERROR },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.base) + "[" + text(c.key) + "]");
		bool valid = !c.valid;
		Variant::VariantAccessError error = Variant::ACCESS_KEYED_ERROR;
		const Variant got = c.base.get(c.key, &valid, &error);
		EXPECT_EQ(got, c.expected);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(error, c.error);
	}

	Variant vector = Vector3();
	bool valid = false;
	Variant::VariantAccessError error = Variant::ACCESS_KEYED_ERROR;
	vector.set("x", int64_t(4), &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(error, Variant::ACCESS_OK);
	vector.set(1.9, int64_t(5), &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(vector.operator Vector3(), Vector3(4, 5, 0));
	vector.set(StringName("w"), int64_t(5), &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_NAMED_ERROR);
	vector.set(int64_t(-1), int64_t(5), &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_INDEXED_ERROR);
	Variant rect = Rect2();
	rect.set(int64_t(0), int64_t(5), &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_OK);
	vector.set(int64_t(2), 6.0); // The flags are optional.
	EXPECT_EQ(vector.operator Vector3().z, 6.0f);

	Variant map = dict;
	map.set(int64_t(8), "eight", &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(dict[int64_t(8)], Variant("eight"));

	Object *obj = memnew(Object);
	Variant freed = obj;
	memdelete(obj);
	freed.set("visible", true, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_ERROR);
}

} // namespace

// Keyed access to an object is property access by a text key.
TEST_F(VariantIndexed, KeyedAccessOnObjects) {
	Object *object = memnew(Object);
	Variant holder(object);

	bool valid = false;
	holder.set("metadata/tag", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_meta("tag"), Variant(5));
	EXPECT_EQ(holder.get(StringName("metadata/tag"), &valid), Variant(5));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(holder.has_key("metadata/tag", valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(holder.has_key("missing", valid));

	// A key of another type reads and writes nothing.
	Variant::VariantAccessError error = Variant::ACCESS_OK;
	holder.set(1, 2, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_ERROR);

	// The pointer forms take the object pointer.
	const Variant key("metadata/tag");
	const Variant seven(7);
	Variant::get_member_ptr_keyed_setter(Variant::OBJECT)(&object, &key, &seven);
	Variant out;
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&object, &key, &out);
	EXPECT_EQ(out, Variant(7));
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&object, &key), 1u);

	// Named access reaches the same properties.
	holder.set_named("metadata/tag", 8, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(holder.get_named("metadata/tag", valid), Variant(8));

	memdelete(object);
	holder.set("metadata/tag", 1, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_ERROR);
	EXPECT_FALSE(holder.has_key("metadata/tag", valid));
	EXPECT_FALSE(valid);

	Object *none = nullptr;
	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&none, &key), 0u);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(reported(err, "Parameter \"obj\" is null.", "ptr_has"));
}
