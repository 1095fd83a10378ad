#include "core/io/marshalls.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/io/script_stub_fixture.h"
#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// "01 00 ff" -> bytes; spaces are ignored.
Bytes hex(const char *p_text) {
	Bytes out;
	int nibbles = 0;
	uint8_t current = 0;
	for (const char *c = p_text; *c != 0; c++) {
		int value = -1;
		if (*c >= '0' && *c <= '9') {
			value = *c - '0';
		} else if (*c >= 'a' && *c <= 'f') {
			value = *c - 'a' + 10;
		}
		if (value < 0) {
			continue;
		}
		current = uint8_t((current << 4) | value);
		if (++nibbles == 2) {
			out.push_back(current);
			nibbles = 0;
			current = 0;
		}
	}
	return out;
}

std::string to_hex(const Bytes &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < p_bytes.size(); i++) {
		if (i > 0 && i % 4 == 0) {
			out += ' ';
		}
		out += digits[p_bytes[i] >> 4];
		out += digits[p_bytes[i] & 15];
	}
	return out;
}

std::string text_of(const Variant &p_value) {
	return std::string(p_value.stringify().utf8().get_data());
}

bool contains(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

// Both passes, checking that they agree on the length.
Bytes encode(const Variant &p_value, bool p_full_objects = false) {
	int size = -1;
	EXPECT_EQ(encode_variant(p_value, nullptr, size, p_full_objects), OK) << text_of(p_value);
	Bytes out(size_t(size > 0 ? size : 0), 0xEE);
	int written = -1;
	EXPECT_EQ(encode_variant(p_value, out.data(), written, p_full_objects), OK) << text_of(p_value);
	EXPECT_EQ(written, size) << text_of(p_value);
	EXPECT_EQ(size % 4, 0) << text_of(p_value);
	return out;
}

struct Decoded {
	Error err = OK;
	Variant value;
	int used = -1;
	std::string stderr_text;
};

// Decodes from an exact-size heap copy so that a read past the end is seen
// by the address sanitizer. The result starts as a marker value.
Decoded decode(const Bytes &p_bytes, bool p_allow_objects = false, size_t p_len = SIZE_MAX) {
	const size_t len = p_len == SIZE_MAX ? p_bytes.size() : p_len;
	std::unique_ptr<uint8_t[]> copy(new uint8_t[len > 0 ? len : 1]);
	if (len > 0) {
		memcpy(copy.get(), p_bytes.data(), len);
	}
	Decoded out;
	out.value = String("untouched");
	testing::internal::CaptureStderr();
	out.err = decode_variant(out.value, len > 0 ? copy.get() : nullptr, int(len), &out.used, p_allow_objects);
	out.stderr_text = testing::internal::GetCapturedStderr();
	return out;
}

// Probe classes for objects sent in full.
class MarshalProbe : public Object {
	ZVCLASS(MarshalProbe, Object);

public:
	// Instances alive; the object database keeps a leaked one reachable,
	// so a leak is seen only by counting.
	static inline int live = 0;
	int64_t value = 0;
	String label;
	int64_t transient = 0;

	MarshalProbe() { live++; }
	~MarshalProbe() override { live--; }

	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	void set_transient(int64_t p_transient) { transient = p_transient; }
	int64_t get_transient() const { return transient; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &MarshalProbe::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &MarshalProbe::get_value);
		ClassDB::bind_method(D_METHOD("set_label", "label"), &MarshalProbe::set_label);
		ClassDB::bind_method(D_METHOD("get_label"), &MarshalProbe::get_label);
		ClassDB::bind_method(D_METHOD("set_transient", "transient"), &MarshalProbe::set_transient);
		ClassDB::bind_method(D_METHOD("get_transient"), &MarshalProbe::get_transient);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
		// Shown in the editor but not stored: never sent.
		ADD_PROPERTY(PropertyInfo(Variant::INT, "transient", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_transient", "get_transient");
	}
};

class MarshalRefProbe : public RefCounted {
	ZVCLASS(MarshalRefProbe, RefCounted);

public:
	Variant payload;

	void set_payload(const Variant &p_payload) { payload = p_payload; }
	Variant get_payload() const { return payload; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_payload", "payload"), &MarshalRefProbe::set_payload);
		ClassDB::bind_method(D_METHOD("get_payload"), &MarshalRefProbe::get_payload);
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "payload", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_payload", "get_payload");
	}
};

// Known to the class database but not creatable from it.
class MarshalUncreatable : public Object {
	ZVCLASS(MarshalUncreatable, Object);
};

// Can be attached: its instance only points back.
class MarshalScript : public StubScript {
	ZVCLASS(MarshalScript, StubScript);

public:
	bool can_instantiate() const override { return true; }
	ScriptInstance *instance_create(Object *p_for_object) override {
		StubScriptInstance *instance = memnew(StubScriptInstance);
		instance->script = Ref<Script>(this);
		instance->owner = p_for_object;
		return instance;
	}
};

class MarshallsTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<EncodedObjectAsID>();
		ClassDB::register_class<MarshalProbe>();
		ClassDB::register_class<MarshalRefProbe>();
		ClassDB::register_abstract_class<MarshalUncreatable>();
	}
};

// ---- exact layouts ----

struct LayoutCase {
	const char *name;
	Variant value;
	const char *bytes;
};

std::vector<LayoutCase> layout_cases() {
	Dictionary int_keyed;
	int_keyed.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	int_keyed[int64_t(7)] = String("x");

	Dictionary plain;
	plain[int64_t(1)] = true;

	Array mixed;
	mixed.push_back(int64_t(1));
	mixed.push_back(String("a"));

	Array typed_floats;
	typed_floats.set_typed(Variant::FLOAT, StringName(), Variant());
	typed_floats.push_back(0.5);

	return {
		{ "nil", Variant(), "00000000" },
		{ "bool true", true, "01000000 01000000" },
		{ "bool false", false, "01000000 00000000" },
		{ "int32 max", int64_t(2147483647), "02000000 ffffff7f" },
		{ "int32 min", int64_t(-2147483647 - 1), "02000000 00000080" },
		{ "int just above int32", int64_t(2147483648LL), "02000100 00000080 00000000" },
		{ "int just below int32", int64_t(-2147483649LL), "02000100 ffffff7f ffffffff" },
		{ "float exact in single", 0.5, "03000000 0000003f" },
		{ "float infinity", std::numeric_limits<double>::infinity(), "03000000 0000807f" },
		{ "float needing double", 0.1, "03000100 9a999999 9999b93f" },
		{ "empty string", String(), "04000000 00000000" },
		{ "string with pad", String("abc"), "04000000 03000000 61626300" },
		{ "string without pad", String("abcd"), "04000000 04000000 61626364" },
		{ "string utf8", String::from_utf8("\xc3\xa9"), "04000000 02000000 c3a90000" },
		{ "vector2", Vector2(1, -2), "05000000 0000803f 000000c0" },
		{ "vector2i", Vector2i(1, -1), "06000000 01000000 ffffffff" },
		{ "rect2", Rect2(1, 2, 3, 4), "07000000 0000803f 00000040 00004040 00008040" },
		{ "rect2i", Rect2i(1, 2, 3, 4), "08000000 01000000 02000000 03000000 04000000" },
		{ "vector3", Vector3(1, 2, 3), "09000000 0000803f 00000040 00004040" },
		{ "vector3i", Vector3i(1, 2, -3), "0a000000 01000000 02000000 fdffffff" },
		{ "transform2d: x axis, y axis, origin", Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)),
				"0b000000 0000803f 00000040 00004040 00008040 0000a040 0000c040" },
		{ "vector4", Vector4(1, 2, 3, 4), "0c000000 0000803f 00000040 00004040 00008040" },
		{ "vector4i", Vector4i(1, 2, 3, 4), "0d000000 01000000 02000000 03000000 04000000" },
		{ "plane: normal then d", Plane(Vector3(1, 2, 3), 4), "0e000000 0000803f 00000040 00004040 00008040" },
		{ "quaternion", Quaternion(1, 2, 3, 4), "0f000000 0000803f 00000040 00004040 00008040" },
		{ "aabb", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "10000000 0000803f 00000040 00004040 00008040 0000a040 0000c040" },
		{ "basis row by row", Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)),
				"11000000 0000803f 00000040 00004040 00008040 0000a040 0000c040 0000e040 00000041 00001041" },
		{ "transform3d", Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12)),
				"12000000 0000803f 00000040 00004040 00008040 0000a040 0000c040 0000e040 00000041 00001041 00002041 00003041 00004041" },
		{ "projection column by column", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)),
				"13000000 0000803f 00000040 00004040 00008040 0000a040 0000c040 0000e040 00000041"
				" 00001041 00002041 00003041 00004041 00005041 00006041 00007041 00008041" },
		{ "color", Color(1, 0, 0.5, 0.25), "14000000 0000803f 00000000 0000003f 0000803e" },
		{ "string name", StringName("ab"), "15000000 02000000 61620000" },
		{ "absolute node path with subname", NodePath("/root/a:b"),
				"16000000 02000080 01000000 01000000 04000000 726f6f74 01000000 61000000 01000000 62000000" },
		{ "relative node path", NodePath("x"), "16000000 01000080 00000000 00000000 01000000 78000000" },
		{ "rid", ::RID::from_uint64(0x0102030405060708ULL), "17000000 08070605 04030201" },
		{ "callable", Callable(), "19000000" },
		{ "signal", Signal(ObjectID(uint64_t(5)), StringName("sig")), "1a000000 03000000 73696700 05000000 00000000" },
		{ "dictionary", plain, "1b000000 01000000 02000000 01000000 01000000 01000000" },
		{ "dictionary typed int keys", int_keyed, "1b000100 02000000 01000000 02000000 07000000 04000000 01000000 78000000" },
		{ "array", mixed, "1c000000 02000000 02000000 01000000 04000000 01000000 61000000" },
		{ "array typed float", typed_floats, "1c000100 03000000 01000000 03000000 0000003f" },
		{ "byte array with pad", PackedByteArray{ 1, 2, 3 }, "1d000000 03000000 01020300" },
		{ "empty byte array", PackedByteArray(), "1d000000 00000000" },
		{ "int32 array", PackedInt32Array{ 1, -1 }, "1e000000 02000000 01000000 ffffffff" },
		{ "int64 array", PackedInt64Array{ -2 }, "1f000000 01000000 feffffff ffffffff" },
		{ "float32 array", PackedFloat32Array{ 1.0f }, "20000000 01000000 0000803f" },
		{ "float64 array", PackedFloat64Array{ 0.5 }, "21000000 01000000 00000000 0000e03f" },
		{ "string array counts the zero byte", PackedStringArray{ String("ab"), String("") },
				"22000000 02000000 03000000 61620000 01000000 00000000" },
		{ "vector2 array", PackedVector2Array{ Vector2(1, 2) }, "23000000 01000000 0000803f 00000040" },
		{ "vector3 array", PackedVector3Array{ Vector3(1, 2, 3) }, "24000000 01000000 0000803f 00000040 00004040" },
		{ "color array", PackedColorArray{ Color(0, 0, 0, 1) }, "25000000 01000000 00000000 00000000 00000000 0000803f" },
		{ "vector4 array", PackedVector4Array{ Vector4(1, 2, 3, 4) }, "26000000 01000000 0000803f 00000040 00004040 00008040" },
	};
}

TEST_F(MarshallsTest, EncodesEveryTypeToItsLayoutAndBack) {
	for (const LayoutCase &c : layout_cases()) {
		SCOPED_TRACE(c.name);
		const Bytes expected = hex(c.bytes);
		const Bytes bytes = encode(c.value);
		EXPECT_EQ(to_hex(bytes), to_hex(expected));

		const Decoded d = decode(expected);
		ASSERT_EQ(d.err, OK) << d.stderr_text;
		EXPECT_EQ(d.used, int(expected.size()));
		EXPECT_EQ(d.value.get_type(), c.value.get_type());
		EXPECT_TRUE(d.value == c.value) << text_of(d.value) << " vs " << text_of(c.value);
	}
}

TEST_F(MarshallsTest, DecodedContainersKeepTheirTyping) {
	const Decoded dict = decode(hex("1b000100 02000000 01000000 02000000 07000000 04000000 01000000 78000000"));
	ASSERT_EQ(dict.err, OK);
	const Dictionary d = dict.value;
	EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::INT));
	EXPECT_FALSE(d.is_typed_value());

	const Decoded array = decode(hex("1c000100 03000000 00000000"));
	ASSERT_EQ(array.err, OK);
	EXPECT_EQ(Array(array.value).get_typed_builtin(), uint32_t(Variant::FLOAT));
}

TEST_F(MarshallsTest, LongerValuesRoundTrip) {
	Dictionary nested;
	Array inner;
	inner.push_back(PackedStringArray{ String("x"), String::from_utf8("\xe2\x82\xac") });
	inner.push_back(Vector3i(-1, 0, 1));
	nested[String("inner")] = inner;
	nested[Vector2(1, 2)] = Dictionary();
	nested[int64_t(-5)] = 1e300;

	PackedByteArray bytes;
	for (int i = 0; i < 257; i++) {
		bytes.push_back(uint8_t(i));
	}

	const std::vector<Variant> values = {
		nested,
		bytes,
		String::from_utf8("mixed \xc3\xa9 text of odd length"),
		std::numeric_limits<double>::quiet_NaN(),
		-0.0,
		int64_t(INT64_MIN),
		NodePath("../a/b:c:d"),
	};
	for (const Variant &value : values) {
		SCOPED_TRACE(text_of(value));
		const Bytes encoded = encode(value);
		const Decoded d = decode(encoded);
		ASSERT_EQ(d.err, OK) << d.stderr_text;
		EXPECT_EQ(d.used, int(encoded.size()));
		EXPECT_TRUE(d.value == value);
	}
	// NaN takes the 64-bit form; negative zero keeps its sign.
	EXPECT_EQ(encode(std::numeric_limits<double>::quiet_NaN())[2], 1);
	EXPECT_TRUE(std::signbit(double(decode(encode(-0.0)).value)));
}

TEST_F(MarshallsTest, ReadsWideRealsAndNarrowsThem) {
	struct WideCase {
		const char *bytes;
		Variant expected;
	};
	const WideCase cases[] = {
		{ "05000100 00000000 0000f03f 00000000 000000c0", Vector2(1, -2) },
		{ "09000100 00000000 0000f03f 00000000 00000040 00000000 00000840", Vector3(1, 2, 3) },
		{ "23000100 01000000 00000000 0000f03f 00000000 00000040", PackedVector2Array{ Vector2(1, 2) } },
		// Colours are always single precision: the flag is ignored.
		{ "14000100 0000803f 00000000 0000003f 0000803e", Color(1, 0, 0.5, 0.25) },
	};
	for (const WideCase &c : cases) {
		SCOPED_TRACE(c.bytes);
		const Bytes bytes = hex(c.bytes);
		const Decoded d = decode(bytes);
		ASSERT_EQ(d.err, OK) << d.stderr_text;
		EXPECT_EQ(d.used, int(bytes.size()));
		EXPECT_TRUE(d.value == c.expected) << text_of(d.value);
	}
}

TEST_F(MarshallsTest, HeaderBitsOutsideTheFieldsAreIgnored) {
	const Decoded d = decode(hex("02fff0ff 05000000"));
	ASSERT_EQ(d.err, OK);
	EXPECT_TRUE(d.value == Variant(int64_t(5)));
	// Any non-zero bool payload is true.
	EXPECT_TRUE(decode(hex("01000000 02000000")).value == Variant(true));
}

TEST_F(MarshallsTest, StopsAtTheEndOfTheFirstValue) {
	Bytes bytes = hex("02000000 07000000 ffffffff");
	const Decoded d = decode(bytes);
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(d.used, 8);
	EXPECT_TRUE(d.value == Variant(int64_t(7)));
}

// ---- hostile input ----

// Every proper prefix of a valid encoding is refused, without reading past
// it and without touching the result; byte arrays alone may lose their pad.
TEST_F(MarshallsTest, EveryTruncationFailsCleanly) {
	for (const LayoutCase &c : layout_cases()) {
		const Bytes bytes = hex(c.bytes);
		size_t allowed_from = bytes.size();
		if (c.value.get_type() == Variant::PACKED_BYTE_ARRAY) {
			allowed_from = 8 + PackedByteArray(c.value).size();
		}
		for (size_t cut = 0; cut < bytes.size(); cut++) {
			SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
			const Decoded d = decode(bytes, false, cut);
			if (cut >= allowed_from) {
				EXPECT_EQ(d.err, OK);
				EXPECT_EQ(d.used, int(bytes.size()));
			} else {
				EXPECT_NE(d.err, OK);
				EXPECT_TRUE(d.value == Variant(String("untouched")));
				EXPECT_TRUE(contains(d.stderr_text, "ERROR: ")) << d.stderr_text;
			}
		}
	}
}

TEST_F(MarshallsTest, RefusesMalformedInputWithItsReason) {
	struct BadCase {
		const char *name;
		const char *bytes;
		Error err;
		const char *report;
	};
	const BadCase cases[] = {
		{ "three bytes", "020000", ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "tag 39", "27000000", ERR_INVALID_DATA, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA" },
		{ "short wide int", "02000100 01000000", ERR_INVALID_DATA, "Condition \"len < 8\" is true." },
		{ "short float", "03000000 0000", ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(float)\" is true." },
		{ "short double", "03000100 00000000", ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double)\" is true." },
		{ "short vector2", "05000000 00000000", ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(float) * 2\" is true." },
		{ "short wide basis", "11000100 00000000", ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double) * 9\" is true." },
		{ "short vector3i", "0a000000 00000000", ERR_INVALID_DATA, "Condition \"len < 4 * 3\" is true." },
		{ "short color", "14000000 00000000", ERR_INVALID_DATA, "Condition \"len < 4 * 4\" is true." },
		{ "string longer than input", "04000000 64000000 61626364", ERR_FILE_EOF, "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF" },
		{ "string length overflowing with its pad", "04000000 fdffff7f", ERR_FILE_EOF,
				"Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 0x7fffffff - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ "negative string length", "04000000 ffffffff", ERR_FILE_EOF, "((int32_t)(strlen)) < 0" },
		{ "invalid utf8", "04000000 01000000 ff000000", ERR_INVALID_DATA, "Condition \"str.append_utf8((const char *)buf, strlen) != OK\" is true. Returning: ERR_INVALID_DATA" },
		{ "node path without the new-format bit", "16000000 01000000 00000000 00000000", ERR_INVALID_DATA, "Method/function failed. Returning: ERR_INVALID_DATA" },
		{ "node path short of its words", "16000000 01000080 00000000", ERR_INVALID_DATA, "Condition \"len < 12\" is true." },
		{ "node path counting more names than given", "16000000 ffffffff ffffffff 00000000", ERR_INVALID_DATA, "Condition \"len < 4\" is true." },
		{ "byte array beyond input", "1d000000 05000000 01020304", ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true." },
		{ "negative byte array count", "1d000000 ffffffff", ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true." },
		{ "int32 array count overflowing", "1e000000 00000040", ERR_INVALID_DATA,
				"Condition \"((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 0x7fffffff / ((int32_t)(4))\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 array beyond input", "1e000000 00000010 01000000", ERR_INVALID_DATA, "Condition \"count < 0 || count * 4 > len\" is true." },
		{ "int64 array beyond input", "1f000000 02000000 01000000 00000000", ERR_INVALID_DATA, "Condition \"count < 0 || count * 8 > len\" is true." },
		{ "color array beyond input", "25000000 01000000 00000000", ERR_INVALID_DATA, "Condition \"count < 0 || count * 4 * 4 > len\" is true." },
		{ "vector3 array beyond input", "24000000 01000000 00000000", ERR_INVALID_DATA, "Condition \"count < 0 || count * sizeof(float) * 3 > (size_t)len\" is true." },
		{ "wide vector2 array beyond input", "23000100 01000000 00000000 00000000", ERR_INVALID_DATA, "Condition \"count < 0 || count * sizeof(double) * 2 > (size_t)len\" is true." },
		{ "string array counting more than given", "22000000 ffffff7f 01000000 61000000", ERR_INVALID_DATA, "Condition \"len < 4\" is true." },
		{ "array counting more than given", "1c000000 ffffff7f 00000000", ERR_INVALID_DATA, "Error when trying to decode Variant." },
		{ "dictionary missing a value", "1b000000 01000000 00000000", ERR_INVALID_DATA, "Error when trying to decode Variant." },
		{ "container tag out of range", "1c000100 32000000 00000000", ERR_INVALID_DATA, "Index bt = 50 is out of bounds (Variant::VARIANT_MAX = 39)." },
	};
	for (const BadCase &c : cases) {
		SCOPED_TRACE(c.name);
		const Decoded d = decode(hex(c.bytes));
		EXPECT_EQ(d.err, c.err);
		EXPECT_TRUE(d.value == Variant(String("untouched")));
		EXPECT_TRUE(contains(d.stderr_text, c.report)) << d.stderr_text;
	}
}

TEST_F(MarshallsTest, ReportsNameTheDecodingFunctions) {
	EXPECT_TRUE(contains(decode(hex("27000000")).stderr_text, "at: decode_variant ("));
	EXPECT_TRUE(contains(decode(hex("04000000 64000000")).stderr_text, "at: _decode_string ("));
	EXPECT_TRUE(contains(decode(hex("1c000100 32000000 00000000")).stderr_text, "at: _decode_container_type ("));
	EXPECT_TRUE(contains(decode(hex("1e000000 00000010")).stderr_text, "at: decode_variant ("));
}

TEST_F(MarshallsTest, QuirksTheFormatKeeps) {
	// A zero byte ends the text, yet the whole length is consumed.
	Decoded d = decode(hex("04000000 03000000 61006200"));
	ASSERT_EQ(d.err, OK);
	EXPECT_TRUE(d.value == Variant(String("a")));
	EXPECT_EQ(d.used, 12);

	// A byte array whose pad never arrived.
	d = decode(hex("1d000000 03000000 010203"));
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(d.used, 12);
	EXPECT_TRUE(d.value == Variant(PackedByteArray{ 1, 2, 3 }));

	// Bit 31 of container counts is dropped.
	d = decode(hex("1c000000 01000080 02000000 09000000"));
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(Array(d.value).size(), 1);
	d = decode(hex("1b000000 00000080"));
	ASSERT_EQ(d.err, OK);
	EXPECT_TRUE(Dictionary(d.value).is_empty());

	// Flags bit 1 of a node path adds one sub-name.
	d = decode(hex("16000000 01000080 00000000 02000000 01000000 61000000 01000000 62000000"));
	ASSERT_EQ(d.err, OK);
	EXPECT_TRUE(d.value == Variant(NodePath("a:b")));
	EXPECT_EQ(d.used, 32);

	// A callable is its header alone.
	d = decode(hex("19000000 ffffffff"));
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(d.used, 4);
	EXPECT_EQ(d.value.get_type(), Variant::CALLABLE);
}

// Array nesting: the outermost array is at depth 0, so k arrays put the
// innermost at depth k - 1.
Variant nested_arrays(int p_count) {
	Array current;
	for (int i = 1; i < p_count; i++) {
		Array outer;
		outer.push_back(current);
		current = outer;
	}
	return current;
}

Bytes nested_array_bytes(int p_count) {
	Bytes bytes;
	for (int i = 0; i < p_count; i++) {
		const Bytes level = hex(i + 1 < p_count ? "1c000000 01000000" : "1c000000 00000000");
		bytes.insert(bytes.end(), level.begin(), level.end());
	}
	return bytes;
}

TEST_F(MarshallsTest, NestingBeyondTheLimitIsRefused) {
	const Bytes at_limit = encode(nested_arrays(1025));
	EXPECT_EQ(to_hex(at_limit), to_hex(nested_array_bytes(1025)));
	const Decoded ok = decode(at_limit);
	EXPECT_EQ(ok.err, OK);
	EXPECT_EQ(ok.used, int(at_limit.size()));

	int len = 0;
	testing::internal::CaptureStderr();
	EXPECT_EQ(encode_variant(nested_arrays(1026), nullptr, len), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "Potential infinite recursion detected. Bailing."));

	const Decoded too_deep = decode(nested_array_bytes(1026));
	EXPECT_EQ(too_deep.err, ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(contains(too_deep.stderr_text, "Variant is too deep. Bailing."));
}

// ---- objects ----

TEST_F(MarshallsTest, MissingObjectsTravelAsNil) {
	EXPECT_EQ(to_hex(encode(Variant(static_cast<const Object *>(nullptr)))), "00000000");

	Object *gone = memnew(MarshalProbe);
	const Variant stale = gone;
	memdelete(gone);
	EXPECT_EQ(to_hex(encode(stale, true)), "00000000");
	EXPECT_EQ(decode(hex("00000000")).value.get_type(), Variant::NIL);
}

TEST_F(MarshallsTest, ObjectsByIdentifierDecodeToPlaceholders) {
	MarshalProbe *probe = memnew(MarshalProbe);
	const uint64_t id = uint64_t(probe->get_instance_id());
	const Bytes bytes = encode(Variant(probe));
	ASSERT_EQ(bytes.size(), 12u);
	EXPECT_EQ(to_hex(Bytes(bytes.begin(), bytes.begin() + 4)), "18000100");

	for (bool allow : { false, true }) {
		const Decoded d = decode(bytes, allow);
		ASSERT_EQ(d.err, OK);
		EncodedObjectAsID *placeholder = Object::cast_to<EncodedObjectAsID>(d.value.get_validated_object());
		ASSERT_NE(placeholder, nullptr);
		EXPECT_EQ(uint64_t(placeholder->get_object_id()), id);
	}
	memdelete(probe);

	const Decoded null_id = decode(hex("18000100 00000000 00000000"));
	ASSERT_EQ(null_id.err, OK);
	EXPECT_EQ(null_id.value.get_type(), Variant::OBJECT);
	EXPECT_EQ(null_id.value.get_validated_object(), nullptr);
}

TEST_F(MarshallsTest, ObjectsInFullCarryTheirStoredProperties) {
	MarshalProbe *probe = memnew(MarshalProbe);
	probe->set_value(42);
	probe->set_label("hi");
	probe->set_transient(9);
	const Bytes bytes = encode(Variant(probe), true);
	memdelete(probe);

	// Class name, then three stored properties: value, label, and script as Nil.
	const Bytes head = hex("18000000 0c000000 4d617273 68616c50 726f6265 03000000 05000000 76616c75 65000000 02000000 2a000000");
	ASSERT_GE(bytes.size(), head.size());
	EXPECT_EQ(to_hex(Bytes(bytes.begin(), bytes.begin() + head.size())), to_hex(head));
	const Bytes tail = hex("06000000 73637269 70740000 00000000");
	EXPECT_EQ(to_hex(Bytes(bytes.end() - tail.size(), bytes.end())), to_hex(tail));

	const Decoded d = decode(bytes, true);
	ASSERT_EQ(d.err, OK) << d.stderr_text;
	EXPECT_EQ(d.used, int(bytes.size()));
	MarshalProbe *copy = Object::cast_to<MarshalProbe>(d.value.get_validated_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->get_value(), 42);
	EXPECT_EQ(copy->get_label(), String("hi"));
	EXPECT_EQ(copy->get_transient(), 0);
	memdelete(copy);

	const Decoded refused = decode(bytes, false);
	EXPECT_EQ(refused.err, ERR_UNAUTHORIZED);
	EXPECT_TRUE(contains(refused.stderr_text, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED"));
}

TEST_F(MarshallsTest, ReferenceCountedObjectsNestAndAreOwnedByTheResult) {
	Ref<MarshalRefProbe> inner;
	inner.instantiate();
	inner->set_payload(String("deep"));
	Ref<MarshalRefProbe> outer;
	outer.instantiate();
	Array payload;
	payload.push_back(Variant(inner.ptr()));
	outer->set_payload(payload);

	const Bytes bytes = encode(Variant(outer.ptr()), true);
	const Decoded d = decode(bytes, true);
	ASSERT_EQ(d.err, OK) << d.stderr_text;
	Ref<MarshalRefProbe> copy = d.value;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), outer.ptr());
	EXPECT_EQ(copy->get_reference_count(), 2); // The result and this reference.
	const Array copied_payload = copy->get_payload();
	ASSERT_EQ(copied_payload.size(), 1);
	Ref<MarshalRefProbe> copied_inner = copied_payload[0];
	ASSERT_TRUE(copied_inner.is_valid());
	EXPECT_TRUE(copied_inner->get_payload() == Variant(String("deep")));
}

TEST_F(MarshallsTest, RefusedObjectsInFull) {
	struct ObjectCase {
		const char *name;
		Bytes bytes;
		Error err;
		const char *report;
	};
	const auto with_class = [](const char *p_class_hex, const char *p_rest) {
		Bytes b = hex("18000000");
		const Bytes c = hex(p_class_hex);
		const Bytes r = hex(p_rest);
		b.insert(b.end(), c.begin(), c.end());
		b.insert(b.end(), r.begin(), r.end());
		return b;
	};
	const ObjectCase cases[] = {
		{ "unknown class", with_class("04000000 4e6f7065", "00000000"), ERR_INVALID_DATA, "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA" },
		// "MarshalRefProbe" with one property "script" holding an int.
		{ "script not a string", with_class("0f000000 4d617273 68616c52 65665072 6f626500", "01000000 06000000 73637269 70740000 02000000 01000000"), ERR_INVALID_DATA,
				"Invalid value for \"script\" property, expected script path as String." },
		{ "script outside res://", with_class("0f000000 4d617273 68616c52 65665072 6f626500", "01000000 06000000 73637269 70740000 04000000 05000000 2f746d70 2f000000"), ERR_INVALID_DATA,
				"Invalid script path \"/tmp/\"." },
		// A plain object: freed when its decoding fails.
		{ "plain object cut short", with_class("0c000000 4d617273 68616c50 726f6265", "01000000 05000000 76616c75 65000000 02000000"), ERR_INVALID_DATA,
				"Condition \"len < 4\" is true." },
		{ "property value cut short", with_class("0f000000 4d617273 68616c52 65665072 6f626500", "01000000 07000000 7061796c 6f616400 02000000"), ERR_INVALID_DATA,
				"Condition \"len < 4\" is true." },
	};
	const int live_before = MarshalProbe::live;
	for (const ObjectCase &c : cases) {
		SCOPED_TRACE(c.name);
		const Decoded d = decode(c.bytes, true);
		EXPECT_EQ(d.err, c.err);
		EXPECT_TRUE(d.value == Variant(String("untouched")));
		EXPECT_TRUE(contains(d.stderr_text, c.report)) << d.stderr_text;
	}
	EXPECT_EQ(MarshalProbe::live, live_before);

	// An empty class name is a null object.
	const Decoded empty = decode(hex("18000000 00000000"), true);
	ASSERT_EQ(empty.err, OK);
	EXPECT_EQ(empty.value.get_type(), Variant::OBJECT);
	EXPECT_EQ(empty.value.get_validated_object(), nullptr);
}

TEST_F(MarshallsTest, EncodingAnUncreatableClassInFullFails) {
	MarshalUncreatable *object = memnew(MarshalUncreatable);
	int len = 0;
	testing::internal::CaptureStderr();
	EXPECT_EQ(encode_variant(Variant(object), nullptr, len, true), ERR_INVALID_PARAMETER);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(contains(report, "Condition \"!ClassDB::can_instantiate(obj->get_class())\" is true. Returning: ERR_INVALID_PARAMETER")) << report;

	// Nested, the failure travels up as the inner error.
	Array holder;
	holder.push_back(Variant(object));
	testing::internal::CaptureStderr();
	EXPECT_EQ(encode_variant(holder, nullptr, len, true), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "Condition \"err\" is true. Returning: err"));
	memdelete(object);
}

TEST_F(MarshallsTest, ClassTypedContainersHideTheClassWithoutObjects) {
	Array typed;
	typed.set_typed(Variant::OBJECT, StringName("MarshalProbe"), Variant());

	const Bytes by_id = encode(typed);
	EXPECT_EQ(to_hex(by_id), to_hex(hex("1c000200 11000000 456e636f 6465644f 626a6563 74417349 44000000 00000000")));
	const Decoded d = decode(by_id);
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(Array(d.value).get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(Array(d.value).get_typed_class_name(), StringName("EncodedObjectAsID"));

	const Bytes full = encode(typed, true);
	EXPECT_EQ(to_hex(full), to_hex(hex("1c000200 0c000000 4d617273 68616c50 726f6265 00000000")));
	const Decoded with_objects = decode(full, true);
	ASSERT_EQ(with_objects.err, OK);
	EXPECT_EQ(Array(with_objects.value).get_typed_class_name(), StringName("MarshalProbe"));
	// Without objects the class name never reaches the result.
	EXPECT_EQ(Array(decode(full, false).value).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// Builtin Object elements get the placeholder class without objects.
	const Decoded builtin_object = decode(hex("1c000100 18000000 00000000"));
	ASSERT_EQ(builtin_object.err, OK);
	EXPECT_EQ(Array(builtin_object.value).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// A script type is not loaded without objects.
	const Decoded script_typed = decode(hex("1c000300 08000000 7265733a 2f2f782e 00000000"));
	ASSERT_EQ(script_typed.err, OK);
	EXPECT_EQ(Array(script_typed.value).get_typed_class_name(), StringName("EncodedObjectAsID"));
	const Decoded script_refused = decode(hex("1c000300 04000000 2f746d70 00000000"), true);
	EXPECT_EQ(script_refused.err, ERR_INVALID_DATA);
	EXPECT_TRUE(contains(script_refused.stderr_text, "Invalid script path \"/tmp\".")) << script_refused.stderr_text;
}

// Scripts travel as their resource path and come back through the resource
// loader, which finds a loaded script in the resource cache.
TEST_F(MarshallsTest, ScriptsTravelByPath) {
	Ref<MarshalScript> script;
	script.instantiate();
	script->set_path("res://marshal_probe.zs");
	const Variant script_value = static_cast<const Object *>(script.ptr());

	Ref<MarshalRefProbe> probe;
	probe.instantiate();
	probe->set_script(script_value);
	ASSERT_TRUE(probe->get_script() == script_value);

	const Bytes bytes = encode(Variant(probe.ptr()), true);
	const Bytes tail = hex("06000000 73637269 70740000 04000000 16000000 7265733a 2f2f6d61 72736861 6c5f7072 6f62652e 7a730000");
	ASSERT_GE(bytes.size(), tail.size());
	EXPECT_EQ(to_hex(Bytes(bytes.end() - tail.size(), bytes.end())), to_hex(tail));

	const Decoded d = decode(bytes, true);
	ASSERT_EQ(d.err, OK) << d.stderr_text;
	Ref<MarshalRefProbe> copy = d.value;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), probe.ptr());
	EXPECT_TRUE(copy->get_script() == script_value);

	// Typed by script: the path with objects, the placeholder class without.
	Array typed;
	typed.set_typed(Variant::OBJECT, StringName("MarshalRefProbe"), script_value);
	const Bytes full = encode(typed, true);
	EXPECT_EQ(to_hex(Bytes(full.begin(), full.begin() + 8)), "1c000300 16000000");
	const Decoded typed_back = decode(full, true);
	ASSERT_EQ(typed_back.err, OK) << typed_back.stderr_text;
	EXPECT_TRUE(Array(typed_back.value).get_typed_script() == script_value);
	const Bytes by_id = encode(typed);
	EXPECT_EQ(to_hex(Bytes(by_id.begin(), by_id.begin() + 8)), "1c000200 11000000");

	// A script path that names nothing loadable.
	Bytes missing = bytes;
	const size_t path_at = missing.size() - 22 - 2;
	missing[path_at + 12] = 'X'; // The "l" of "marshal".
	const Decoded refused = decode(missing, true);
	EXPECT_EQ(refused.err, ERR_INVALID_DATA);
	EXPECT_TRUE(contains(refused.stderr_text, "Invalid script path \"res://marshaX_probe.zs\".")) << refused.stderr_text;
}

TEST_F(MarshallsTest, ScriptsWithoutAResourcePathCannotBeSent) {
	Ref<MarshalScript> script;
	script.instantiate();
	const Variant script_value = static_cast<const Object *>(script.ptr());

	Ref<MarshalRefProbe> probe;
	probe.instantiate();
	probe->set_script(script_value);
	int len = 0;
	testing::internal::CaptureStderr();
	EXPECT_EQ(encode_variant(Variant(probe.ptr()), nullptr, len, true), ERR_UNAVAILABLE);
	EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "Failed to encode a path to a custom script."));

	Array typed;
	typed.set_typed(Variant::OBJECT, StringName("MarshalRefProbe"), script_value);
	testing::internal::CaptureStderr();
	EXPECT_EQ(encode_variant(typed, nullptr, len, true), ERR_UNAVAILABLE);
	EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "Failed to encode a path to a custom script for a container type."));
	// Without full objects the script is not needed.
	EXPECT_EQ(encode_variant(typed, nullptr, len, false), OK);
}

TEST_F(MarshallsTest, NumberHelpersAreLittleEndian) {
	uint8_t buffer[8] = {};
	EXPECT_EQ(encode_uint16(0x0102, buffer), 2u);
	EXPECT_EQ(to_hex(Bytes(buffer, buffer + 2)), "0201");
	EXPECT_EQ(decode_uint16(buffer), 0x0102);
	EXPECT_EQ(encode_uint32(0x01020304, buffer), 4u);
	EXPECT_EQ(to_hex(Bytes(buffer, buffer + 4)), "04030201");
	EXPECT_EQ(decode_uint32(buffer), 0x01020304u);
	EXPECT_EQ(encode_uint64(0x0102030405060708ULL, buffer), 8u);
	EXPECT_EQ(to_hex(Bytes(buffer, buffer + 8)), "08070605 04030201");
	EXPECT_EQ(decode_uint64(buffer), 0x0102030405060708ULL);
	EXPECT_EQ(encode_float(-2.0f, buffer), 4u);
	EXPECT_EQ(to_hex(Bytes(buffer, buffer + 4)), "000000c0");
	EXPECT_EQ(decode_float(buffer), -2.0f);
	EXPECT_EQ(encode_double(0.5, buffer), 8u);
	EXPECT_EQ(to_hex(Bytes(buffer, buffer + 8)), "00000000 0000e03f");
	EXPECT_EQ(decode_double(buffer), 0.5);
}

} // namespace
