#include "core/io/json.h"

#include "core/io/resource.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/io/json_test_fixture.h"
#include "tests/core/io/script_stub_fixture.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// A counted class with two stored properties and one that is not stored.
class JSONNativeProbe : public RefCounted {
	ZVCLASS(JSONNativeProbe, RefCounted);

public:
	int64_t amount = 0;
	Vector2 where;
	String scratch;

	void set_amount(int64_t p_amount) { amount = p_amount; }
	int64_t get_amount() const { return amount; }
	void set_where(const Vector2 &p_where) { where = p_where; }
	Vector2 get_where() const { return where; }
	void set_scratch(const String &p_scratch) { scratch = p_scratch; }
	String get_scratch() const { return scratch; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_amount", "amount"), &JSONNativeProbe::set_amount);
		ClassDB::bind_method(D_METHOD("get_amount"), &JSONNativeProbe::get_amount);
		ClassDB::bind_method(D_METHOD("set_where", "where"), &JSONNativeProbe::set_where);
		ClassDB::bind_method(D_METHOD("get_where"), &JSONNativeProbe::get_where);
		ClassDB::bind_method(D_METHOD("set_scratch", "scratch"), &JSONNativeProbe::set_scratch);
		ClassDB::bind_method(D_METHOD("get_scratch"), &JSONNativeProbe::get_scratch);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "amount"), "set_amount", "get_amount");
		ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "where"), "set_where", "get_where");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "scratch", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_scratch", "get_scratch");
	}
};

// Only a script's identity and path matter here.
using JSONTestScript = StubScript;

class JSONNativeTest : public JSONTest {
protected:
	void SetUp() override {
		JSONTest::SetUp();
		ClassDB::register_class<JSONNativeProbe>();
	}
};

// The result of a conversion with what it printed.
struct Converted {
	Variant value;
	std::string printed;
};

// What p_convert returns, with what it printed meanwhile.
template <typename F>
Converted converted(F p_convert) {
	testing::internal::CaptureStderr();
	Converted result;
	result.value = p_convert();
	result.printed = testing::internal::GetCapturedStderr();
	return result;
}

Converted encode(const Variant &p_value, bool p_full_objects = false) {
	return converted([&]() { return JSON::from_native(p_value, p_full_objects); });
}

Converted decode(const Variant &p_json, bool p_allow_objects = false) {
	return converted([&]() { return JSON::to_native(p_json, p_allow_objects); });
}

// Encoded, written as text, read back and decoded.
Variant through_text(const Variant &p_value) {
	const String text = JSON::stringify(JSON::from_native(p_value), "", false, true);
	return JSON::to_native(JSON::parse_string(text));
}

Dictionary tagged(const char *p_type, const Array &p_args) {
	Dictionary ret;
	ret["type"] = p_type;
	ret["args"] = p_args;
	return ret;
}

// p_inner as the only element of an array, p_levels times over.
Variant nested_in_arrays(const Variant &p_inner, int p_levels) {
	Variant value = p_inner;
	for (int i = 0; i < p_levels; i++) {
		value = Array{ value };
	}
	return value;
}

struct EncodeCase {
	Variant value;
	Variant encoded;
};

TEST_F(JSONNativeTest, ScalarsBecomePrefixedStrings) {
	const double inf = std::numeric_limits<double>::infinity();
	const EncodeCase cases[] = {
		{ Variant(), Variant() },
		{ Variant(true), Variant(true) },
		{ Variant(false), Variant(false) },
		{ Variant(5), Variant(String("i:5")) },
		{ Variant(int64_t(-9223372036854775807LL - 1)), Variant(String("i:-9223372036854775808")) },
		{ Variant(5.0), Variant(String("f:5.0")) },
		{ Variant(0.1), Variant(String("f:0.1")) },
		{ Variant(-2.5), Variant(String("f:-2.5")) },
		{ Variant(inf), Variant(String("f:inf")) },
		{ Variant(-inf), Variant(String("f:-inf")) },
		{ Variant(std::numeric_limits<double>::quiet_NaN()), Variant(String("f:nan")) },
		{ Variant(String("hello")), Variant(String("s:hello")) },
		{ Variant(String("i:5")), Variant(String("s:i:5")) },
		{ Variant(StringName("a")), Variant(String("sn:a")) },
		{ Variant(NodePath("a/b:c")), Variant(String("np:a/b:c")) },
	};
	for (const EncodeCase &c : cases) {
		const Converted out = encode(c.value);
		EXPECT_EQ(out.value, c.encoded) << utf8(String(c.value));
		EXPECT_EQ(out.printed, "");
		const Converted back = decode(out.value);
		EXPECT_EQ(back.value, c.value) << utf8(String(c.value));
		EXPECT_EQ(back.value.get_type(), c.value.get_type()) << utf8(String(c.value));
	}
}

TEST_F(JSONNativeTest, DecodesPrefixedStrings) {
	EXPECT_EQ(decode(String("i:9007199254740993")).value, Variant(int64_t(9007199254740993LL)));
	EXPECT_TRUE(std::isnan(double(decode(String("f:nan")).value)));
	EXPECT_EQ(decode(String("f:1e3")).value, Variant(1000.0));
	EXPECT_EQ(decode(String("s:")).value, Variant(String()));
	EXPECT_EQ(decode(String("np:/root")).value.get_type(), Variant::NODE_PATH);
	// Prefixes are case-sensitive and need their colon.
	for (const char *text : { "x:1", "I:5", "", "s", "sn", "5" }) {
		const Converted out = decode(String(text));
		EXPECT_EQ(out.value, Variant()) << text;
		EXPECT_NE(out.printed.find("Invalid string, the type prefix is not recognized."), std::string::npos) << text;
	}
}

TEST_F(JSONNativeTest, MathTypesListTheirComponents) {
	Projection projection;
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			projection.columns[c][r] = float(c * 4 + r + 1);
		}
	}
	const Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9); // Rows.
	const EncodeCase cases[] = {
		{ Variant(Vector2(1, 2)), tagged("Vector2", Array{ 1.0, 2.0 }) },
		{ Variant(Vector2i(1, -2)), tagged("Vector2i", Array{ 1, -2 }) },
		{ Variant(Rect2(1, 2, 3, 4)), tagged("Rect2", Array{ 1.0, 2.0, 3.0, 4.0 }) },
		{ Variant(Rect2i(1, 2, 3, 4)), tagged("Rect2i", Array{ 1, 2, 3, 4 }) },
		{ Variant(Vector3(0.5, 0.25, 0.125)), tagged("Vector3", Array{ 0.5, 0.25, 0.125 }) },
		{ Variant(Vector3i(7, 8, 9)), tagged("Vector3i", Array{ 7, 8, 9 }) },
		{ Variant(Transform2D(1, 2, 3, 4, 5, 6)), tagged("Transform2D", Array{ 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 }) },
		{ Variant(Vector4(1, 2, 3, 4)), tagged("Vector4", Array{ 1.0, 2.0, 3.0, 4.0 }) },
		{ Variant(Vector4i(1, 2, 3, 4)), tagged("Vector4i", Array{ 1, 2, 3, 4 }) },
		{ Variant(Plane(Vector3(0, 1, 0), 3)), tagged("Plane", Array{ 0.0, 1.0, 0.0, 3.0 }) },
		{ Variant(Quaternion(1, 2, 3, 4)), tagged("Quaternion", Array{ 1.0, 2.0, 3.0, 4.0 }) },
		{ Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), tagged("AABB", Array{ 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 }) },
		// Column by column.
		{ Variant(basis), tagged("Basis", Array{ 1.0, 4.0, 7.0, 2.0, 5.0, 8.0, 3.0, 6.0, 9.0 }) },
		{ Variant(Transform3D(basis, Vector3(10, 11, 12))), tagged("Transform3D", Array{ 1.0, 4.0, 7.0, 2.0, 5.0, 8.0, 3.0, 6.0, 9.0, 10.0, 11.0, 12.0 }) },
		{ Variant(projection), tagged("Projection", Array{ 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0 }) },
		{ Variant(Color(1, 0, 0, 1)), tagged("Color", Array{ 1.0, 0.0, 0.0, 1.0 }) },
		// Single-precision components are widened exactly.
		{ Variant(Vector2(0.1f, 0)), tagged("Vector2", Array{ double(0.1f), 0.0 }) },
	};
	for (const EncodeCase &c : cases) {
		const Converted out = encode(c.value);
		EXPECT_EQ(out.value, c.encoded) << utf8(String(c.value)) << " gave " << utf8(JSON::stringify(out.value));
		EXPECT_EQ(decode(out.value).value, c.value) << utf8(String(c.value));
		EXPECT_EQ(through_text(c.value), c.value) << utf8(String(c.value));
	}
	// Integer types carry ints, the others floats.
	const Dictionary vector2i = encode(Vector2i(1, 2)).value;
	EXPECT_EQ(Array(vector2i["args"])[0].get_type(), Variant::INT);
	const Dictionary color = encode(Color(1, 0, 0, 1)).value;
	EXPECT_EQ(Array(color["args"])[0].get_type(), Variant::FLOAT);
}

TEST_F(JSONNativeTest, ProcessLocalValuesComeBackEmpty) {
	for (const char *name : { "RID", "Callable", "Signal" }) {
		const Variant::Type type = Variant::get_type_by_name(name);
		Variant value;
		if (type == Variant::RID) {
			value = ::RID::from_uint64(42);
		} else if (type == Variant::CALLABLE) {
			value = Callable();
		} else {
			value = Signal();
		}
		const Dictionary encoded = encode(value).value;
		EXPECT_EQ(encoded, (Dictionary{ { String("type"), String(name) } }));
		const Variant back = decode(encoded).value;
		EXPECT_EQ(back.get_type(), type) << name;
		EXPECT_EQ(back, Variant(type == Variant::RID ? Variant(::RID()) : (type == Variant::CALLABLE ? Variant(Callable()) : Variant(Signal())))) << name;
	}
}

TEST_F(JSONNativeTest, PackedArraysFlattenTheirElements) {
	const EncodeCase cases[] = {
		{ Variant(PackedByteArray{ 0, 255 }), tagged("PackedByteArray", Array{ 0, 255 }) },
		{ Variant(PackedInt32Array{ -1, 2147483647 }), tagged("PackedInt32Array", Array{ -1, 2147483647 }) },
		{ Variant(PackedInt64Array{ int64_t(1) << 62 }), tagged("PackedInt64Array", Array{ int64_t(1) << 62 }) },
		{ Variant(PackedFloat32Array{ 0.5f, -1.0f }), tagged("PackedFloat32Array", Array{ 0.5, -1.0 }) },
		{ Variant(PackedFloat64Array{ 0.1 }), tagged("PackedFloat64Array", Array{ 0.1 }) },
		{ Variant(PackedStringArray{ String("a"), String("s:b") }), tagged("PackedStringArray", Array{ String("a"), String("s:b") }) },
		{ Variant(PackedVector2Array{ Vector2(1, 2), Vector2(3, 4) }), tagged("PackedVector2Array", Array{ 1.0, 2.0, 3.0, 4.0 }) },
		{ Variant(PackedVector3Array{ Vector3(1, 2, 3) }), tagged("PackedVector3Array", Array{ 1.0, 2.0, 3.0 }) },
		{ Variant(PackedColorArray{ Color(1, 0.5, 0.25, 0) }), tagged("PackedColorArray", Array{ 1.0, 0.5, 0.25, 0.0 }) },
		{ Variant(PackedVector4Array{ Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8) }), tagged("PackedVector4Array", Array{ 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0 }) },
		{ Variant(PackedVector2Array()), tagged("PackedVector2Array", Array()) },
	};
	for (const EncodeCase &c : cases) {
		const Converted out = encode(c.value);
		EXPECT_EQ(out.value, c.encoded) << utf8(JSON::stringify(out.value));
		EXPECT_EQ(decode(out.value).value, c.value) << utf8(JSON::stringify(out.value));
		EXPECT_EQ(through_text(c.value), c.value) << utf8(JSON::stringify(out.value));
	}

	// Bytes wrap; numbers read from text are floats and still convert.
	EXPECT_EQ(decode(tagged("PackedByteArray", Array{ 256, -1, 257.0 })).value, Variant(PackedByteArray{ 0, 255, 1 }));
	EXPECT_EQ(decode(tagged("PackedInt32Array", Array{ 3.0, String("7") })).value, Variant(PackedInt32Array{ 3, 7 }));
}

TEST_F(JSONNativeTest, LargeIntegersSurviveOnlyOutsidePackedArrays) {
	const int64_t big = (int64_t(1) << 53) + 1;
	EXPECT_EQ(through_text(PackedInt64Array{ big }), Variant(PackedInt64Array{ int64_t(1) << 53 }));
	EXPECT_EQ(through_text(big), Variant(big));
	EXPECT_EQ(through_text(Array{ big }), Variant(Array{ big }));
}

TEST_F(JSONNativeTest, ContainersKeepTheirTyping) {
	const Converted untyped = encode(Array{ 1, String("a") });
	EXPECT_EQ(untyped.value, Variant(Array{ String("i:1"), String("s:a") }));

	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	ints.push_back(2);
	const Dictionary typed_array = encode(ints).value;
	Dictionary expected_array;
	expected_array["type"] = "Array";
	expected_array["elem_type"] = "int";
	expected_array["args"] = Array{ String("i:1"), String("i:2") };
	EXPECT_EQ(typed_array, expected_array);
	// The keys come in the documented order.
	EXPECT_EQ(typed_array.get_key_at_position(1), Variant(String("elem_type")));
	const Array ints_back = decode(typed_array).value;
	EXPECT_TRUE(ints_back.is_typed());
	EXPECT_EQ(ints_back.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(ints_back, ints);

	Dictionary scores;
	scores.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	scores["b"] = 2;
	scores["a"] = 1;
	const Dictionary typed_dictionary = encode(scores).value;
	Dictionary expected_dictionary;
	expected_dictionary["type"] = "Dictionary";
	expected_dictionary["key_type"] = "String";
	expected_dictionary["value_type"] = "int";
	expected_dictionary["args"] = Array{ String("s:b"), String("i:2"), String("s:a"), String("i:1") };
	EXPECT_EQ(typed_dictionary, expected_dictionary);
	const Dictionary scores_back = through_text(scores);
	EXPECT_EQ(scores_back.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(scores_back.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(scores_back, scores);
	EXPECT_EQ(scores_back.get_key_at_position(0), Variant(String("b")));

	// Only one side typed: the other stays untyped.
	Dictionary half;
	half.set_typed(Variant::NIL, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	half[Vector2i(1, 1)] = 0.5;
	const Dictionary half_encoded = encode(half).value;
	EXPECT_FALSE(half_encoded.has("key_type"));
	EXPECT_EQ(half_encoded["value_type"], Variant(String("float")));
	const Dictionary half_back = through_text(half);
	EXPECT_FALSE(half_back.is_typed_key());
	EXPECT_EQ(half_back.get_typed_value_builtin(), uint32_t(Variant::FLOAT));
	EXPECT_EQ(half_back, half);
}

TEST_F(JSONNativeTest, EveryTypeSurvivesTheTextRoundTrip) {
	Dictionary all;
	all[1] = Vector3(1, 2, 3);
	all[StringName("name")] = NodePath("x/y");
	all[Color(0, 1, 0, 1)] = Array{ Variant(), true, 2.5, String("") };
	all["packed"] = PackedStringArray{ String("p") };
	all[Array{ 1 }] = Dictionary{ { 1.5, Rect2i(1, 2, 3, 4) } };
	const Variant back = through_text(all);
	EXPECT_EQ(back, Variant(all)) << utf8(JSON::stringify(JSON::from_native(all)));
}

struct BadCase {
	Variant json;
	const char *message; // Printed text that must appear.
};

TEST_F(JSONNativeTest, RefusesMalformedInput) {
	const BadCase cases[] = {
		{ Variant(5.0), "Variant type \"float\" is not JSON-compliant." },
		{ Variant(5), "Variant type \"int\" is not JSON-compliant." },
		{ Variant(Vector2()), "Variant type \"Vector2\" is not JSON-compliant." },
		{ Variant(Dictionary()), "Condition \"" },
		{ Variant(Dictionary{ { String("args"), Array() } }), "Condition \"" },
		{ Variant(Dictionary{ { String("type"), String("bool") } }), "Unexpected \"type\": Variant type \"bool\" is JSON-compliant." },
		{ Variant(Dictionary{ { String("type"), String("Nil") } }), "Unexpected \"type\": Variant type \"Nil\" is JSON-compliant." },
		{ Variant(Dictionary{ { String("type"), String("int") } }), "Unexpected \"type\": Variant type \"int\" must be represented as a string." },
		{ Variant(Dictionary{ { String("type"), String("NodePath") } }), "Unexpected \"type\": Variant type \"NodePath\" must be represented as a string." },
		{ Variant(Dictionary{ { String("type"), String("Vector3") } }), "Condition \"" },
		{ Variant(tagged("Vector3", Array{ 1, 2 })), "Condition \"" },
		{ Variant(tagged("Projection", Array{ 1, 2, 3 })), "Condition \"" },
		{ Variant(tagged("PackedVector2Array", Array{ 1, 2, 3 })), "Condition \"" },
		{ Variant(tagged("PackedColorArray", Array{ 1, 2 })), "Condition \"" },
		{ Variant(Dictionary{ { String("type"), String("PackedByteArray") } }), "Condition \"" },
		{ Variant(tagged("Dictionary", Array{ String("i:1") })), "Condition \"" },
		{ Variant(Dictionary{ { String("type"), String("NoSuchClass") } }), "Invalid type \"NoSuchClass\"." },
		{ Variant(Dictionary{ { String("type"), String("Array") }, { String("elem_type"), String("Nope") }, { String("args"), Array() } }), "Invalid type \"Nope\"." },
		{ Variant(Dictionary{ { String("type"), String("Dictionary") }, { String("value_type"), String("user://x") }, { String("args"), Array() } }), "Invalid type \"user://x\"." },
		// Objects and class or script types need allow_objects.
		{ Variant(Dictionary{ { String("type"), String("JSONNativeProbe") }, { String("props"), Array() } }), "Condition \"!p_allow_objects\"" },
		{ Variant(Dictionary{ { String("type"), String("Array") }, { String("elem_type"), String("Object") }, { String("args"), Array() } }), "Condition \"!p_allow_objects\"" },
		{ Variant(Dictionary{ { String("type"), String("Array") }, { String("elem_type"), String("res://a.zvs") }, { String("args"), Array() } }), "Condition \"!p_allow_objects\"" },
	};
	for (const BadCase &c : cases) {
		const Converted out = decode(c.json);
		EXPECT_EQ(out.value, Variant()) << utf8(JSON::stringify(c.json));
		EXPECT_NE(out.printed.find(c.message), std::string::npos) << utf8(JSON::stringify(c.json)) << "\nprinted: " << out.printed;
	}

	// A failing element leaves nil in its place; the rest is decoded.
	const Converted mixed = decode(Array{ String("i:1"), String("bad"), tagged("Vector2", Array{ 1 }), String("s:ok") });
	EXPECT_EQ(mixed.value, Variant(Array{ 1, Variant(), Variant(), String("ok") }));
}

TEST_F(JSONNativeTest, ObjectsNeedTheFlagsInBothDirections) {
	Ref<JSONNativeProbe> probe;
	probe.instantiate();
	probe->amount = 7;
	probe->where = Vector2(1, 2);
	probe->scratch = "not stored";

	const Converted refused = encode(Variant(probe.ptr()));
	EXPECT_EQ(refused.value, Variant());
	EXPECT_NE(refused.printed.find("Condition \"!p_full_objects\""), std::string::npos) << refused.printed;

	const Converted encoded = encode(Variant(probe.ptr()), true);
	EXPECT_EQ(encoded.printed, "");
	const Dictionary object = encoded.value;
	EXPECT_EQ(object["type"], Variant(String("JSONNativeProbe")));
	const Array props = object["props"];
	ASSERT_EQ(props.size() % 2, 0);
	Dictionary by_name;
	for (int i = 0; i < props.size(); i += 2) {
		EXPECT_EQ(props[i].get_type(), Variant::STRING);
		by_name[props[i]] = props[i + 1];
	}
	EXPECT_EQ(by_name["amount"], Variant(String("i:7")));
	EXPECT_EQ(by_name["where"], Variant(tagged("Vector2", Array{ 1.0, 2.0 })));
	EXPECT_FALSE(by_name.has("scratch"));
	if (by_name.has("script")) {
		EXPECT_EQ(by_name["script"], Variant());
	}

	EXPECT_EQ(decode(encoded.value).value, Variant());
	const String text = JSON::stringify(encoded.value);
	const Converted back = decode(JSON::parse_string(text), true);
	EXPECT_EQ(back.printed, "");
	const Ref<JSONNativeProbe> copy = back.value;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), probe.ptr());
	EXPECT_EQ(copy->amount, 7);
	EXPECT_EQ(copy->where, Vector2(1, 2));
	EXPECT_EQ(copy->scratch, String());

	// A freed object encodes as nil without a message.
	Object *plain = memnew(Object);
	const Variant dangling = plain;
	memdelete(plain);
	const Converted freed = encode(dangling, true);
	EXPECT_EQ(freed.value, Variant());
	EXPECT_EQ(freed.printed, "");

	// A bad script path fails the whole object.
	Array bad_props = props.duplicate();
	bad_props.push_back("script");
	bad_props.push_back("s:user://probe.zvs");
	Dictionary scripted;
	scripted["type"] = "JSONNativeProbe";
	scripted["props"] = bad_props;
	const Converted bad_script = decode(scripted, true);
	EXPECT_EQ(bad_script.value, Variant());
	EXPECT_NE(bad_script.printed.find("Invalid script path \"user://probe.zvs\"."), std::string::npos) << bad_script.printed;

	Dictionary odd;
	odd["type"] = "JSONNativeProbe";
	odd["props"] = Array{ String("amount") };
	EXPECT_EQ(decode(odd, true).value, Variant());
}

TEST_F(JSONNativeTest, ClassTypedContainersNeedFullObjects) {
	Array probes;
	probes.set_typed(Variant::OBJECT, StringName("JSONNativeProbe"), Variant());
	Ref<JSONNativeProbe> probe;
	probe.instantiate();
	probe->amount = 3;
	probes.push_back(Variant(probe.ptr()));

	const Converted refused = encode(probes);
	EXPECT_EQ(refused.value, Variant());
	EXPECT_NE(refused.printed.find("Condition \"!p_full_objects\""), std::string::npos) << refused.printed;

	const Dictionary encoded = encode(probes, true).value;
	EXPECT_EQ(encoded["elem_type"], Variant(String("JSONNativeProbe")));
	const Array back = decode(encoded, true).value;
	EXPECT_EQ(back.get_typed_class_name(), StringName("JSONNativeProbe"));
	ASSERT_EQ(back.size(), 1);
	const Ref<JSONNativeProbe> copy = back[0];
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->amount, 3);
}

TEST_F(JSONNativeTest, NestingIsLimitedTo1024Levels) {
	// The innermost array sits inside 1025 others and loses its elements.
	const Converted encoded = encode(nested_in_arrays(Array{ 1, 2 }, 1025));
	EXPECT_EQ(count_of(encoded.printed, "Variant is too deep. Bailing."), 1);
	Variant cursor = encoded.value;
	for (int i = 0; i < 1025; i++) {
		ASSERT_EQ(cursor.get_type(), Variant::ARRAY) << i;
		ASSERT_EQ(Array(cursor).size(), 1) << i;
		cursor = Array(cursor)[0];
	}
	EXPECT_EQ(cursor, Variant(Array()));

	// Decoding the full form gives an empty array at the same depth.
	const Converted decoded = decode(nested_in_arrays(Array{ String("i:1") }, 1025));
	EXPECT_EQ(count_of(decoded.printed, "Variant is too deep. Bailing."), 1);
	cursor = decoded.value;
	for (int i = 0; i < 1025; i++) {
		cursor = Array(cursor)[0];
	}
	EXPECT_EQ(cursor, Variant(Array()));

	// One level less keeps everything.
	const Converted whole = decode(nested_in_arrays(Array{ String("i:1") }, 1024));
	EXPECT_EQ(whole.printed, "");
	cursor = whole.value;
	for (int i = 0; i < 1024; i++) {
		ASSERT_EQ(cursor.get_type(), Variant::ARRAY) << i;
		cursor = Array(cursor)[0];
	}
	EXPECT_EQ(cursor, Variant(Array{ 1 }));
}

TEST_F(JSONNativeTest, ScriptTypedContainersTravelAsPaths) {
	Ref<JSONTestScript> script;
	script.instantiate();
	script->set_path("res://json_native_test.zvs");
	Array scripted;
	scripted.set_typed(Variant::OBJECT, StringName("Object"), Variant(script.ptr()));

	const Converted refused = encode(scripted);
	EXPECT_EQ(refused.value, Variant());
	EXPECT_NE(refused.printed.find("Condition \"!p_full_objects\""), std::string::npos) << refused.printed;

	const Converted encoded = encode(scripted, true);
	EXPECT_EQ(encoded.printed, "");
	EXPECT_EQ(Dictionary(encoded.value)["elem_type"], Variant(String("res://json_native_test.zvs")));
	const Converted back = decode(encoded.value, true);
	EXPECT_EQ(back.printed, "");
	const Array array_back = back.value;
	EXPECT_EQ(array_back.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(array_back.get_typed_script(), Variant(script.ptr()));

	// A script outside the project cannot be named.
	Ref<JSONTestScript> outside;
	outside.instantiate();
	outside->set_path("user://json_native_outside.zvs");
	Array outside_typed;
	outside_typed.set_typed(Variant::OBJECT, StringName("Object"), Variant(outside.ptr()));
	const Converted unnamed = encode(outside_typed, true);
	EXPECT_EQ(unnamed.value, Variant());
	EXPECT_NE(unnamed.printed.find("Failed to encode a path to a custom script for a container type."), std::string::npos) << unnamed.printed;

	// Paths that name no script, or something that is not one.
	Ref<Resource> plain;
	plain.instantiate();
	plain->set_path("res://json_native_plain.tres");
	const BadCase cases[] = {
		{ Variant(Dictionary{ { String("type"), String("Array") }, { String("elem_type"), String("res://json_native_missing.zvs") }, { String("args"), Array() } }), "Invalid script path \"res://json_native_missing.zvs\"." },
		{ Variant(Dictionary{ { String("type"), String("Array") }, { String("elem_type"), String("res://json_native_plain.tres") }, { String("args"), Array() } }), "Can't load script at path \"res://json_native_plain.tres\"." },
		{ Variant(Dictionary{ { String("type"), String("JSONNativeProbe") }, { String("props"), Array{ String("script"), String("s:res://json_native_plain.tres") } } }), "Can't load script at path \"res://json_native_plain.tres\"." },
	};
	for (const BadCase &c : cases) {
		const Converted out = decode(c.json, true);
		EXPECT_EQ(out.value, Variant());
		EXPECT_NE(out.printed.find(c.message), std::string::npos) << out.printed;
	}
}

} // namespace
