#include "core/variant/variant_parser.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/method_info.h"
#include "core/os/memory.h"
#include "core/templates/list.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

class WriterScript : public RefCounted {
	ZVCLASS(WriterScript, RefCounted);

public:
	WriterScript() { _add_class_tags(CLASS_TAG_SCRIPT); }
};

class VariantTextWriterTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		// Deep equality of booleans, paths and RIDs goes through the operator
		// table; typed containers convert through the constructor table.
		static bool registered = false;
		if (!registered) {
			Variant::register_operator_table();
			registered = true;
		}
		Variant::register_constructor_table();
	}
};

std::string to_std(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string written(const Variant &p_value, bool p_compat = true) {
	String out;
	EXPECT_EQ(VariantTextWriter::write_to_string(p_value, out, nullptr, nullptr, p_compat), OK);
	return to_std(out);
}

Error read_back(const String &p_text, Variant &r_value, std::string *r_message = nullptr) {
	VariantParser::StreamString ss;
	ss.s = p_text;
	String err;
	int line = 1;
	const Error result = VariantParser::parse(&ss, r_value, err, line);
	if (r_message) {
		*r_message = to_std(err);
	}
	return result;
}

int count_of(const std::string &p_text, const std::string &p_needle) {
	int n = 0;
	for (size_t pos = p_text.find(p_needle); pos != std::string::npos; pos = p_text.find(p_needle, pos + 1)) {
		n++;
	}
	return n;
}

TEST_F(VariantTextWriterTest, FloatText) {
	struct Case {
		double value;
		const char *compat_text;
		const char *text;
	};
	const double inf = std::numeric_limits<double>::infinity();
	const Case cases[] = {
		{ 1.0, "1.0", "1.0" },
		{ -0.0, "0.0", "0.0" },
		{ 0.5, "0.5", "0.5" },
		{ 100.0, "100.0", "100.0" },
		{ 123456789012345.0, "123456789012345.0", "123456789012345.0" },
		{ 1e15, "1e+15", "1e+15" },
		{ 0.0001, "0.0001", "0.0001" },
		{ 0.00001, "1e-05", "1e-05" },
		{ 1.5e-7, "1.5e-07", "1.5e-07" },
		{ 1e100, "1e+100", "1e+100" },
		{ -2.25, "-2.25", "-2.25" },
		{ double(0.1f), "0.1", "0.1" },
		{ 1.0 / 3.0, "0.3333333333333333", "0.3333333333333333" },
		{ std::numeric_limits<double>::quiet_NaN(), "nan", "nan" },
		{ inf, "inf", "inf" },
		{ -inf, "inf_neg", "-inf" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(written(c.value, true), c.compat_text);
		EXPECT_EQ(written(c.value, false), c.text);
	}
}

TEST_F(VariantTextWriterTest, FixedForms) {
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Transform3D t3;
	t3.basis = basis;
	t3.origin = Vector3(10, 11, 12);
	Projection proj;
	for (int c = 0; c < 4; c++) {
		proj.columns[c] = Vector4(float(c * 4 + 1), float(c * 4 + 2), float(c * 4 + 3), float(c * 4 + 4));
	}
	Quaternion quat;
	quat.x = 1;
	quat.y = 2;
	quat.z = 3;
	quat.w = 0.5f;

	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ Variant(), "null" },
		{ true, "true" },
		{ false, "false" },
		{ int64_t(INT64_MIN), "-9223372036854775808" },
		{ "a\nb \"q\" \\", "\"a\nb \\\"q\\\" \\\\\"" },
		{ StringName(String("a\nb\a\v'\"")), "&\"a\\nb\\a\\v\\'\\\"\"" },
		{ NodePath("a/b:c"), "NodePath(\"a/b:c\")" },
		{ ::RID(), "RID()" },
		{ ::RID::from_uint64(5), "RID(5)" },
		{ ::RID::from_uint64(UINT64_MAX), "RID(-1)" },
		{ Callable(), "Callable()" },
		{ Signal(), "Signal()" },
		{ Vector2(1, 2), "Vector2(1, 2)" },
		{ Vector2i(-1, 2), "Vector2i(-1, 2)" },
		{ Rect2(1, 2, 3.5, 4), "Rect2(1, 2, 3.5, 4)" },
		{ Rect2i(1, 2, 3, 4), "Rect2i(1, 2, 3, 4)" },
		{ Vector3(0.1f, 0, -1), "Vector3(0.1, 0, -1)" },
		{ Vector3i(1, 2, 3), "Vector3i(1, 2, 3)" },
		{ t2, "Transform2D(1, 2, 3, 4, 5, 6)" },
		{ Vector4(1, 2, 3, 4), "Vector4(1, 2, 3, 4)" },
		{ Vector4i(1, 2, 3, 4), "Vector4i(1, 2, 3, 4)" },
		{ Plane(1, 0, 0, 2), "Plane(1, 0, 0, 2)" },
		{ quat, "Quaternion(1, 2, 3, 0.5)" },
		{ ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "AABB(1, 2, 3, 4, 5, 6)" },
		{ basis, "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)" },
		{ t3, "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)" },
		{ proj, "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)" },
		{ Color(1, 0, 0, 1), "Color(1, 0, 0, 1)" },
		{ PackedByteArray({ 1, 2, 255 }), "PackedByteArray(1, 2, 255)" },
		{ PackedByteArray(), "PackedByteArray()" },
		{ PackedInt32Array({ 1, -2 }), "PackedInt32Array(1, -2)" },
		{ PackedInt64Array({ INT64_MAX }), "PackedInt64Array(9223372036854775807)" },
		{ PackedFloat32Array({ 0.1f, 1.0f }), "PackedFloat32Array(0.1, 1)" },
		{ PackedFloat64Array({ 0.1, 2.0 }), "PackedFloat64Array(0.1, 2)" },
		{ PackedStringArray({ "a\nb", "\a\v" }), "PackedStringArray(\"a\\nb\", \"\\a\\v\")" },
		{ PackedStringArray(), "PackedStringArray()" },
		{ PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }), "PackedVector2Array(1, 2, 3, 4)" },
		{ PackedVector3Array({ Vector3(1, 2, 3) }), "PackedVector3Array(1, 2, 3)" },
		{ PackedColorArray({ Color(1, 0, 0, 1) }), "PackedColorArray(1, 0, 0, 1)" },
		{ PackedVector4Array({ Vector4(1, 2, 3, 4) }), "PackedVector4Array(1, 2, 3, 4)" },
		{ Array(), "[]" },
		{ Dictionary(), "{}" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(written(c.value), c.text);
	}
}

TEST_F(VariantTextWriterTest, ByteArraysWithoutCompatAreBase64) {
	EXPECT_EQ(written(PackedByteArray({ 1, 2, 255 }), false), "PackedByteArray(\"AQL/\")");
	EXPECT_EQ(written(PackedByteArray({ 1 }), false), "PackedByteArray(\"AQ==\")");
	EXPECT_EQ(written(PackedByteArray({ 1, 2 }), false), "PackedByteArray(\"AQI=\")");
	EXPECT_EQ(written(PackedByteArray(), false), "PackedByteArray()");

	// Every length modulo three reads back.
	for (int len = 0; len < 9; len++) {
		PackedByteArray bytes;
		for (int i = 0; i < len; i++) {
			bytes.push_back(uint8_t(251 - i * 37));
		}
		Variant back;
		ASSERT_EQ(read_back(String::from_utf8(written(bytes, false).c_str()), back), OK);
		EXPECT_TRUE(back == Variant(bytes)) << len;
	}
}

TEST_F(VariantTextWriterTest, DictionaryLayoutAndKeyOrder) {
	Dictionary d;
	d[int64_t(2)] = int64_t(20);
	d["b"] = "B";
	d[StringName("a")] = int64_t(1);
	d[int64_t(1)] = int64_t(10);
	EXPECT_EQ(written(d), "{\n1: 10,\n2: 20,\n&\"a\": 1,\n\"b\": \"B\"\n}");

	Dictionary two;
	two["b"] = int64_t(2);
	two["a"] = Array();
	EXPECT_EQ(written(two), "{\n\"a\": [],\n\"b\": 2\n}");

	// Nested dictionaries are not indented.
	Dictionary outer;
	outer["x"] = two;
	EXPECT_EQ(written(outer), "{\n\"x\": {\n\"a\": [],\n\"b\": 2\n}\n}");
}

TEST_F(VariantTextWriterTest, TypedContainerHeaders) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(int64_t(1));
	ints.push_back(int64_t(2));
	EXPECT_EQ(written(ints), "Array[int]([1, 2])");

	Dictionary values_only;
	values_only.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	values_only["k"] = int64_t(3);
	EXPECT_EQ(written(values_only), "Dictionary[Variant, int]({\n\"k\": 3\n})");

	Dictionary both;
	both.set_typed(Variant::STRING, StringName(), Variant(), Variant::VECTOR2, StringName(), Variant());
	EXPECT_EQ(written(both), "Dictionary[String, Vector2]({})");

	// Each reads back with its types.
	for (const Variant &v : { Variant(ints), Variant(values_only), Variant(both) }) {
		Variant back;
		ASSERT_EQ(read_back(String::from_utf8(written(v).c_str()), back), OK);
		EXPECT_TRUE(back == v);
		EXPECT_EQ(written(back), written(v));
	}
}

TEST_F(VariantTextWriterTest, ScriptTypedArrayFallsBackToClassName) {
	Ref<RefCounted> script = Ref<RefCounted>(memnew(WriterScript));
	Array typed;
	typed.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(static_cast<const Object *>(script.ptr())));
	ASSERT_TRUE(typed.is_typed());

	testing::internal::CaptureStderr();
	const std::string text = written(typed);
	const std::string out = testing::internal::GetCapturedStderr();
	EXPECT_EQ(text, "Array[RefCounted]([])");
	EXPECT_EQ(count_of(out, "Failed to encode a path to a custom script for an array type."), 1);

	Variant back;
	ASSERT_EQ(read_back(String::from_utf8(text.c_str()), back), OK);
	const Array read = back;
	EXPECT_EQ(read.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(read.get_typed_class_name()), String("RefCounted"));
	EXPECT_EQ(read.get_typed_script().get_validated_object(), nullptr);
}

class StoredThing : public Object {
	ZVCLASS(StoredThing, Object);

public:
	int64_t count = 3;
	Array items;

	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("count")) {
			r_ret = count;
			return true;
		}
		if (p_name == StringName("items")) {
			r_ret = items;
			return true;
		}
		if (p_name == StringName("editor_only")) {
			r_ret = true;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "count"));
		p_list->push_back(PropertyInfo(Variant::ARRAY, "items", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_SCRIPT_VARIABLE));
		p_list->push_back(PropertyInfo(Variant::BOOL, "editor_only", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR));
	}
};

TEST_F(VariantTextWriterTest, Objects) {
	// Stored and script properties in list order; others are left out.
	StoredThing *thing = memnew(StoredThing);
	thing->items.push_back(int64_t(1));
	EXPECT_EQ(written(Variant(thing)), "Object(StoredThing,\"count\":3,\"items\":[1],\"script\":null)\n");
	memdelete(thing);

	Object *obj = memnew(Object);
	Variant held(obj);
	EXPECT_EQ(written(held), "Object(Object,\"script\":null)\n");
	memdelete(obj);
	EXPECT_EQ(written(held), "null");
	EXPECT_EQ(written(Variant(static_cast<const Object *>(nullptr))), "null");
}

TEST_F(VariantTextWriterTest, DepthLimitPrintsOnceAndCarriesOn) {
	// Level 0 is the outermost array; level 102 is written as "[]".
	Array root;
	Array current = root;
	for (int i = 0; i < 102; i++) {
		Array next;
		next.push_back(int64_t(i));
		current.push_back(next);
		current = next;
	}
	testing::internal::CaptureStderr();
	const std::string text = written(root);
	const std::string out = testing::internal::GetCapturedStderr();
	EXPECT_EQ(count_of(out, "Max recursion reached"), 1);
	EXPECT_EQ(count_of(text, "[]"), 1);
	EXPECT_EQ(count_of(text, "["), 102);

	// A container holding itself ends at the limit instead of looping.
	Array self;
	self.push_back(self);
	testing::internal::CaptureStderr();
	const std::string cyclic = written(self);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(count_of(cyclic, "["), 102);
	self.clear();

	Dictionary dself;
	dself["d"] = dself;
	testing::internal::CaptureStderr();
	const std::string dtext = written(dself);
	testing::internal::GetCapturedStderr();
	EXPECT_NE(dtext.find("{}"), std::string::npos);
	dself.clear();
}

TEST_F(VariantTextWriterTest, SinkGetsPiecesInOrder) {
	struct Sink {
		std::vector<std::string> pieces;
		static Error store(void *p_ud, const String &p_text) {
			static_cast<Sink *>(p_ud)->pieces.push_back(to_std(p_text));
			return FAILED; // Ignored by the writer.
		}
	} sink;
	Array a;
	a.push_back(int64_t(1));
	a.push_back("x");
	EXPECT_EQ(VariantTextWriter::write(a, Sink::store, &sink, nullptr, nullptr, 0, true), OK);
	std::string joined;
	for (const std::string &p : sink.pieces) {
		joined += p;
	}
	EXPECT_EQ(joined, "[1, \"x\"]");
	EXPECT_GT(sink.pieces.size(), 1u);
}

TEST_F(VariantTextWriterTest, ConstructString) {
	EXPECT_EQ(to_std(Variant(-std::numeric_limits<double>::infinity()).get_construct_string()), "inf_neg");
	EXPECT_EQ(to_std(Variant(PackedByteArray({ 1, 2 })).get_construct_string()), "PackedByteArray(1, 2)");
	EXPECT_EQ(to_std(Variant(Vector2(1, 2)).get_construct_string()), "Vector2(1, 2)");
}

// ---------------------------------------------------------------------------
// Writer then reader over random values of every type.

class RandomValues {
	std::mt19937_64 rng;

public:
	explicit RandomValues(uint64_t p_seed) :
			rng(p_seed) {}

	uint64_t bits() { return rng(); }
	int64_t range(int64_t p_lo, int64_t p_hi) { return p_lo + int64_t(bits() % uint64_t(p_hi - p_lo + 1)); }

	// Any finite or infinite double that is not exactly a 32-bit float
	// other than a small whole number (those are written with the float's digits, see
	// DoubleThatIsExactlyAFloatGetsFloatDigits); NaN payloads are dropped
	// (the text has one NaN).
	double any_double() {
		while (true) {
			const double d = any_double_candidate();
			const bool exact_float = std::fabs(d) <= double(std::numeric_limits<float>::max()) && double(float(d)) == d;
			const bool small_whole = d == std::trunc(d) && std::fabs(d) <= 16777216.0;
			if (exact_float && !small_whole) {
				continue;
			}
			return d;
		}
	}
	double any_double_candidate() {
		switch (range(0, 3)) {
			case 0: {
				uint64_t b = bits();
				double d;
				memcpy(&d, &b, sizeof(d));
				return std::isnan(d) ? 0.5 : d;
			}
			case 1:
				return double(range(-1000000, 1000000)) / double(range(1, 1000));
			case 2:
				return double(range(-1000000, 1000000));
			default:
				return std::ldexp(double(range(-1000, 1000)), int(range(-1070, 1020)));
		}
	}
	float any_float() {
		if (range(0, 1)) {
			uint32_t b = uint32_t(bits());
			float f;
			memcpy(&f, &b, sizeof(f));
			return std::isnan(f) ? 0.25f : f;
		}
		return float(range(-100000, 100000)) / float(range(1, 100));
	}
	int32_t any_int32() { return int32_t(uint32_t(bits())); }

	String any_string() {
		String s;
		const int64_t len = range(0, 12);
		for (int64_t i = 0; i < len; i++) {
			char32_t c;
			switch (range(0, 3)) {
				case 0:
					c = char32_t(range(1, 127)); // Control characters, quotes and backslashes included.
					break;
				case 1:
					c = U"\\\"'\n\t\r\a\v"[range(0, 7)];
					break;
				case 2:
					c = char32_t(range(0xA0, 0xD7FF));
					break;
				default:
					c = char32_t(range(0x10000, 0x10FFFF));
					break;
			}
			s += c;
		}
		return s;
	}

	// Any type but OBJECT, whose null value reads back as NIL.
	Variant::Type element_type() {
		const Variant::Type t = Variant::Type(range(0, Variant::VARIANT_MAX - 1));
		return t == Variant::OBJECT ? Variant::NIL : t;
	}

	Variant value_of(Variant::Type p_type, int p_depth) {
		switch (p_type) {
			case Variant::NIL:
				return Variant();
			case Variant::BOOL:
				return bool(range(0, 1));
			case Variant::INT:
				return int64_t(bits());
			case Variant::FLOAT:
				return any_double();
			case Variant::STRING:
				return any_string();
			case Variant::VECTOR2:
				return Vector2(any_float(), any_float());
			case Variant::VECTOR2I:
				return Vector2i(any_int32(), any_int32());
			case Variant::RECT2:
				return Rect2(any_float(), any_float(), any_float(), any_float());
			case Variant::RECT2I:
				return Rect2i(any_int32(), any_int32(), any_int32(), any_int32());
			case Variant::VECTOR3:
				return Vector3(any_float(), any_float(), any_float());
			case Variant::VECTOR3I:
				return Vector3i(any_int32(), any_int32(), any_int32());
			case Variant::TRANSFORM2D: {
				Transform2D t;
				for (int i = 0; i < 3; i++) {
					t.columns[i] = Vector2(any_float(), any_float());
				}
				return t;
			}
			case Variant::VECTOR4:
				return Vector4(any_float(), any_float(), any_float(), any_float());
			case Variant::VECTOR4I:
				return Vector4i(any_int32(), any_int32(), any_int32(), any_int32());
			case Variant::PLANE:
				return Plane(any_float(), any_float(), any_float(), any_float());
			case Variant::QUATERNION: {
				Quaternion q;
				q.x = any_float();
				q.y = any_float();
				q.z = any_float();
				q.w = any_float();
				return q;
			}
			case Variant::AABB:
				return ::AABB(Vector3(any_float(), any_float(), any_float()), Vector3(any_float(), any_float(), any_float()));
			case Variant::BASIS: {
				Basis b;
				for (int i = 0; i < 3; i++) {
					b.rows[i] = Vector3(any_float(), any_float(), any_float());
				}
				return b;
			}
			case Variant::TRANSFORM3D: {
				Transform3D t;
				for (int i = 0; i < 3; i++) {
					t.basis.rows[i] = Vector3(any_float(), any_float(), any_float());
				}
				t.origin = Vector3(any_float(), any_float(), any_float());
				return t;
			}
			case Variant::PROJECTION: {
				Projection p;
				for (int i = 0; i < 4; i++) {
					p.columns[i] = Vector4(any_float(), any_float(), any_float(), any_float());
				}
				return p;
			}
			case Variant::COLOR:
				return Color(any_float(), any_float(), any_float(), any_float());
			case Variant::STRING_NAME:
				return StringName(any_string());
			case Variant::NODE_PATH:
				return NodePath(range(0, 1) ? "a/b:c" : "/root/x");
			case Variant::RID:
				return ::RID::from_uint64(bits());
			case Variant::OBJECT:
				return Variant(static_cast<const Object *>(nullptr));
			case Variant::CALLABLE:
				return Callable();
			case Variant::SIGNAL:
				return Signal();
			case Variant::DICTIONARY: {
				// Keys in the writer's order, so the text keeps the order.
				Dictionary d;
				if (p_depth < 3) {
					const int64_t n = range(0, 4);
					int64_t key = range(-100, 0);
					for (int64_t i = 0; i < n; i++) {
						key += range(1, 50);
						d[key] = value_of(element_type(), p_depth + 1);
					}
				}
				return d;
			}
			case Variant::ARRAY: {
				Array a;
				if (range(0, 3) == 0) {
					a.set_typed(Variant::FLOAT, StringName(), Variant());
					for (int64_t i = range(0, 4); i > 0; i--) {
						a.push_back(any_double());
					}
					return a;
				}
				if (p_depth < 3) {
					for (int64_t i = range(0, 4); i > 0; i--) {
						a.push_back(value_of(element_type(), p_depth + 1));
					}
				}
				return a;
			}
			case Variant::PACKED_BYTE_ARRAY: {
				PackedByteArray v;
				for (int64_t i = range(0, 10); i > 0; i--) {
					v.push_back(uint8_t(bits()));
				}
				return v;
			}
			case Variant::PACKED_INT32_ARRAY: {
				PackedInt32Array v;
				for (int64_t i = range(0, 5); i > 0; i--) {
					v.push_back(any_int32());
				}
				return v;
			}
			case Variant::PACKED_INT64_ARRAY: {
				PackedInt64Array v;
				for (int64_t i = range(0, 5); i > 0; i--) {
					v.push_back(int64_t(bits()));
				}
				return v;
			}
			case Variant::PACKED_FLOAT32_ARRAY: {
				PackedFloat32Array v;
				for (int64_t i = range(0, 5); i > 0; i--) {
					v.push_back(any_float());
				}
				return v;
			}
			case Variant::PACKED_FLOAT64_ARRAY: {
				PackedFloat64Array v;
				for (int64_t i = range(0, 5); i > 0; i--) {
					v.push_back(any_double());
				}
				return v;
			}
			case Variant::PACKED_STRING_ARRAY: {
				PackedStringArray v;
				for (int64_t i = range(0, 4); i > 0; i--) {
					v.push_back(any_string());
				}
				return v;
			}
			case Variant::PACKED_VECTOR2_ARRAY: {
				PackedVector2Array v;
				for (int64_t i = range(0, 4); i > 0; i--) {
					v.push_back(Vector2(any_float(), any_float()));
				}
				return v;
			}
			case Variant::PACKED_VECTOR3_ARRAY: {
				PackedVector3Array v;
				for (int64_t i = range(0, 4); i > 0; i--) {
					v.push_back(Vector3(any_float(), any_float(), any_float()));
				}
				return v;
			}
			case Variant::PACKED_COLOR_ARRAY: {
				PackedColorArray v;
				for (int64_t i = range(0, 4); i > 0; i--) {
					v.push_back(Color(any_float(), any_float(), any_float(), any_float()));
				}
				return v;
			}
			case Variant::PACKED_VECTOR4_ARRAY: {
				PackedVector4Array v;
				for (int64_t i = range(0, 4); i > 0; i--) {
					v.push_back(Vector4(any_float(), any_float(), any_float(), any_float()));
				}
				return v;
			}
			default:
				return Variant();
		}
	}
};

// Floats compare bit for bit (only the sign of zero is allowed to go).
bool same_bits(double p_a, double p_b) {
	if (p_a == 0.0 && p_b == 0.0) {
		return !std::signbit(p_b);
	}
	return memcmp(&p_a, &p_b, sizeof(double)) == 0 || (std::isnan(p_a) && std::isnan(p_b));
}

TEST_F(VariantTextWriterTest, RoundTripOfEveryType) {
	RandomValues random(0x5EEDF00DULL);
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		for (int i = 0; i < 40; i++) {
			const Variant value = random.value_of(Variant::Type(t), 0);
			if (t == Variant::OBJECT) {
				// A null object is written "null" and reads back as NIL.
				EXPECT_EQ(written(value), "null");
				continue;
			}
			for (bool compat : { true, false }) {
				String text;
				ASSERT_EQ(VariantTextWriter::write_to_string(value, text, nullptr, nullptr, compat), OK);
				Variant back;
				std::string message;
				const Error err = read_back(text, back, &message);
				ASSERT_EQ(err, OK) << Variant::get_type_name(Variant::Type(t)).utf8().get_data() << ": " << message << " in " << to_std(text);
				EXPECT_EQ(back.get_type(), value.get_type());
				EXPECT_TRUE(back == value) << to_std(text) << "\nread back as\n"
										   << to_std(back.get_construct_string());
				if (t == Variant::FLOAT) {
					EXPECT_TRUE(same_bits(double(value), double(back))) << to_std(text);
				}
				// The text is a fixed point of writing after reading.
				String again;
				VariantTextWriter::write_to_string(back, again, nullptr, nullptr, compat);
				EXPECT_EQ(to_std(again), to_std(text));
			}
		}
	}
}

TEST_F(VariantTextWriterTest, DoubleThatIsExactlyAFloatGetsFloatDigits) {
	// The text keeps the float's shortest digits only: the value read back
	// is the double nearest to them, which narrows to the same float.
	for (float f : { 0.1f, -1475.6552f, 3.4e38f, 1e-40f, 9007199254740992.0f, -106971529216.0f }) {
		SCOPED_TRACE(f);
		Variant back;
		const std::string text = written(double(f));
		ASSERT_EQ(read_back(String::from_utf8(text.c_str()), back), OK) << text;
		EXPECT_EQ(float(double(back)), f) << text;
		EXPECT_EQ(written(back), text);
	}
	EXPECT_EQ(written(double(0.1f)), "0.1");
}

TEST_F(VariantTextWriterTest, RoundTripOfBoundaryFloats) {
	const double cases[] = {
		std::numeric_limits<double>::min(),
		std::numeric_limits<double>::denorm_min(),
		std::numeric_limits<double>::max(),
		-std::numeric_limits<double>::max(),
		0.1,
		1e21,
		1e-300,
		9007199254740991.0,
		5e-324,
		123456789.125,
	};
	for (double d : cases) {
		SCOPED_TRACE(d);
		Variant back;
		const std::string text = written(d);
		ASSERT_EQ(read_back(String::from_utf8(text.c_str()), back), OK) << text;
		EXPECT_TRUE(same_bits(d, double(back))) << text;
	}
}

} // namespace
