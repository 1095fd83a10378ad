#include "core/variant/variant.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

class VariantText : public ObjectModelTest {};

std::string text_of(const Variant &p_value) {
	return String(p_value).utf8().get_data();
}

struct TextCase {
	Variant value;
	const char *text;
};

TEST_F(VariantText, PlainAndMathValues) {
	const TextCase cases[] = {
		{ Variant(), "<null>" },
		{ Variant(true), "true" },
		{ Variant(false), "false" },
		{ Variant(int64_t(1)), "1" },
		{ Variant(int64_t(-9223372036854775807LL - 1)), "-9223372036854775808" },
		{ Variant(1.0), "1.0" },
		{ Variant(0.25), "0.25" },
		{ Variant(0.5f), "0.5" },
		{ Variant(std::numeric_limits<double>::quiet_NaN()), "nan" },
		{ Variant(-std::numeric_limits<double>::infinity()), "-inf" },
		{ Variant(String("plain \"text\"")), "plain \"text\"" },
		{ Variant(Vector2(1, 2.5)), "(1.0, 2.5)" },
		{ Variant(Vector2i(1, -2)), "(1, -2)" },
		{ Variant(Rect2(1, 2, 3, 4)), "[P: (1.0, 2.0), S: (3.0, 4.0)]" },
		{ Variant(Rect2i(1, 2, 3, 4)), "[P: (1, 2), S: (3, 4)]" },
		{ Variant(Vector3(0, 0.5, 1)), "(0.0, 0.5, 1.0)" },
		{ Variant(Vector3i(1, 2, 3)), "(1, 2, 3)" },
		{ Variant(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]" },
		{ Variant(Vector4(0, 0, 0, 1)), "(0.0, 0.0, 0.0, 1.0)" },
		{ Variant(Vector4i(1, 2, 3, 4)), "(1, 2, 3, 4)" },
		{ Variant(Plane(Vector3(0, 1, 0), 2)), "[N: (0.0, 1.0, 0.0), D: 2]" },
		{ Variant(Quaternion()), "(0, 0, 0, 1)" },
		{ Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), "[P: (1.0, 2.0, 3.0), S: (4.0, 5.0, 6.0)]" },
		{ Variant(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]" },
		{ Variant(Transform3D()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]" },
		{ Variant(Projection()), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]" },
		{ Variant(Color(1, 0.5, 0.25, 1)), "(1.0, 0.5, 0.25, 1.0)" },
		{ Variant(StringName("name")), "name" },
		{ Variant(StringName()), "" },
		{ Variant(NodePath("/root/a:b")), "/root/a:b" },
		{ Variant(::RID::from_uint64(42)), "RID(42)" },
	};
	for (const TextCase &c : cases) {
		EXPECT_EQ(text_of(c.value), c.text) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
	}
}

TEST_F(VariantText, PackedArrays) {
	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	PackedFloat32Array floats;
	floats.push_back(1.0f);
	floats.push_back(0.5f);
	PackedStringArray strings;
	strings.push_back("a\"b");
	strings.push_back("line\nbreak");
	PackedVector2Array vectors;
	vectors.push_back(Vector2(1, 2));
	PackedInt64Array empty;

	EXPECT_EQ(text_of(bytes), "[0, 255]");
	EXPECT_EQ(text_of(floats), "[1.0, 0.5]");
	EXPECT_EQ(text_of(strings), "[\"a\\\"b\", \"line\\nbreak\"]");
	EXPECT_EQ(text_of(vectors), "[(1.0, 2.0)]");
	EXPECT_EQ(text_of(empty), "[]");

	// Elements are written as values of their widened type.
	PackedInt32Array negative;
	negative.push_back(-1);
	EXPECT_EQ(text_of(negative), "[-1]");
	PackedFloat32Array tenth;
	tenth.push_back(0.1f);
	EXPECT_EQ(text_of(tenth), "[" + text_of(Variant(double(0.1f))) + "]");
	// A typed array reads like an untyped one.
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(int64_t(3));
	EXPECT_EQ(text_of(typed), "[3]");
}

TEST_F(VariantText, ArraysQuoteTextElements) {
	Array array;
	array.push_back(String("a"));
	array.push_back(int64_t(1));
	array.push_back(StringName("n"));
	array.push_back(NodePath("p"));
	array.push_back(String("q\"\n"));
	EXPECT_EQ(text_of(array), "[\"a\", 1, &\"n\", ^\"p\", \"q\\\"\\n\"]");
	EXPECT_EQ(text_of(Array()), "[]");
}

TEST_F(VariantText, DictionariesKeepInsertionOrder) {
	Dictionary dictionary;
	dictionary[String("z")] = StringName("b");
	dictionary[int64_t(1)] = Vector2(1, 2);
	dictionary[String("a")] = Variant();
	EXPECT_EQ(text_of(dictionary), "{ \"z\": &\"b\", 1: (1.0, 2.0), \"a\": <null> }");
	EXPECT_EQ(text_of(Dictionary()), "{  }");
}

TEST_F(VariantText, SelfContainingContainersStopWithOneReport) {
	Array array;
	array.push_back(array);
	testing::internal::CaptureStderr();
	const std::string text = text_of(array);
	const std::string reports = testing::internal::GetCapturedStderr();

	std::string expected;
	for (int i = 0; i < 101; i++) {
		expected += "[";
	}
	expected += "[...]";
	for (int i = 0; i < 101; i++) {
		expected += "]";
	}
	EXPECT_EQ(text, expected);
	size_t first = reports.find("Maximum array recursion reached!");
	ASSERT_NE(first, std::string::npos) << reports;
	EXPECT_EQ(reports.find("Maximum array recursion reached!", first + 1), std::string::npos);
	array.clear(); // Break the cycle so the record is freed.

	Dictionary dictionary;
	dictionary[int64_t(0)] = dictionary;
	testing::internal::CaptureStderr();
	const std::string dictionary_text = text_of(dictionary);
	const std::string dictionary_reports = testing::internal::GetCapturedStderr();
	EXPECT_NE(dictionary_text.find("{ ... }"), std::string::npos);
	EXPECT_NE(dictionary_reports.find("Maximum dictionary recursion reached!"), std::string::npos);
	dictionary.clear();
}

TEST_F(VariantText, Objects) {
	Object *null_object = nullptr;
	EXPECT_EQ(text_of(Variant(null_object)), "<Object#null>");

	Object *plain = memnew(Object);
	Variant plain_value(plain);
	const std::string id = std::to_string(int64_t(uint64_t(plain->get_instance_id())));
	EXPECT_EQ(text_of(plain_value), "<Object#" + id + ">");
	memdelete(plain);
	EXPECT_EQ(text_of(plain_value), "<Freed Object>");

	// A reference-counted object prints its own text; its id is negative.
	Variant counted(memnew(RefCounted));
	const std::string counted_text = text_of(counted);
	EXPECT_EQ(counted_text.rfind("<RefCounted#-", 0), 0u) << counted_text;
}

TEST_F(VariantText, JsonStringIsCompactSortedAndShort) {
	Dictionary value;
	value["b"] = 0.1 + 0.2;
	value["a"] = Array{ 1, Vector2(1, 2), String("q\"") };
	EXPECT_EQ(std::string(Variant(value).to_json_string().utf8().get_data()), "{\"a\":[1,\"(1.0, 2.0)\",\"q\\\"\"],\"b\":0.3}");
	EXPECT_EQ(std::string(Variant().to_json_string().utf8().get_data()), "null");
}

} // namespace
