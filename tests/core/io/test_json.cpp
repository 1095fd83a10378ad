#include "core/io/json.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/io/json_test_fixture.h"
#include "tests/core/math/bound_methods_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

struct ParseResult {
	Error error = OK;
	Variant value;
	int line = 0;
	std::string message;
	std::string printed;
};

ParseResult parse_text(const String &p_text) {
	Ref<JSON> json;
	json.instantiate();
	ParseResult result;
	testing::internal::CaptureStderr();
	result.error = json->parse(p_text);
	result.printed = testing::internal::GetCapturedStderr();
	result.value = json->get_data();
	result.line = json->get_error_line();
	result.message = utf8(json->get_error_message());
	return result;
}

// The text with the errors the writer printed.
struct WriteResult {
	std::string text;
	std::string printed;
};

WriteResult write(const Variant &p_value, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false) {
	testing::internal::CaptureStderr();
	WriteResult result;
	result.text = utf8(JSON::stringify(p_value, p_indent, p_sort_keys, p_full_precision));
	result.printed = testing::internal::GetCapturedStderr();
	return result;
}

String nested_arrays(int p_depth, const char *p_inner) {
	String text;
	for (int i = 0; i < p_depth; i++) {
		text += "[";
	}
	text += p_inner;
	for (int i = 0; i < p_depth; i++) {
		text += "]";
	}
	return text;
}

// ---------------------------------------------------------------------------
// Reading.

struct ValueCase {
	const char32_t *text;
	Variant expected;
};

TEST_F(JSONTest, ReadsDocumentsIntoValues) {
	const ValueCase cases[] = {
		{ U"1", Variant(1.0) },
		{ U"-2.5", Variant(-2.5) },
		{ U"1.5E+2", Variant(150.0) },
		{ U"25e-1", Variant(2.5) },
		{ U"9007199254740993", Variant(9007199254740992.0) },
		{ U"1e-99999", Variant(0.0) },
		{ U"true", Variant(true) },
		{ U"false", Variant(false) },
		{ U"null", Variant() },
		{ U"\"\"", Variant(String()) },
		{ U"[]", Variant(Array()) },
		{ U"{}", Variant(Dictionary()) },
		{ U"[1,2,]", Variant(Array{ 1.0, 2.0 }) },
		{ U"{\"a\":1,}", Variant(Dictionary{ { String("a"), 1.0 } }) },
		{ U"  [1]\n\t \n", Variant(Array{ 1.0 }) },
		// Every control character separates tokens, not only the four JSON names.
		{ U"\x01[\x1f" U"1\v,\f2]\r", Variant(Array{ 1.0, 2.0 }) },
		{ U"{\"a\":[{\"b\":null}],\"c\":\"d\"}", Variant(Dictionary{ { String("a"), Array{ Dictionary{ { String("b"), Variant() } } } }, { String("c"), String("d") } }) },
		{ U"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", Variant(String(U"\"\\/\b\f\n\r\t")) },
		{ U"\"\\u00e9\\u00E9\"", Variant(String(U"\u00e9\u00e9")) },
		{ U"\"\\ud83d\\ude00\"", Variant(String(U"\U0001F600")) },
		{ U"\"\\uDBFF\\uDFFF\"", Variant(String(U"\U0010FFFF")) },
		// Raw control characters and characters past ASCII stay as they are.
		{ U"\"a\tb\nc\x01\u00e9\U0001F600\"", Variant(String(U"a\tb\nc\x01\u00e9\U0001F600")) },
	};
	for (const ValueCase &c : cases) {
		const ParseResult result = parse_text(c.text);
		ASSERT_EQ(result.error, OK) << utf8(c.text) << ": " << result.message;
		EXPECT_EQ(result.value, c.expected) << utf8(c.text) << " gave " << utf8(String(result.value));
	}
}

TEST_F(JSONTest, NumbersAreAlwaysFloats) {
	const ParseResult result = parse_text(U"[0, -0, 1, 123456789]");
	ASSERT_EQ(result.error, OK);
	const Array array = result.value;
	ASSERT_EQ(array.size(), 4);
	for (int i = 0; i < array.size(); i++) {
		EXPECT_EQ(array[i].get_type(), Variant::FLOAT) << i;
	}
	EXPECT_TRUE(std::signbit(double(array[1])));
}

TEST_F(JSONTest, ExponentsBeyondRangeGiveInfinities) {
	const ParseResult high = parse_text(U"[1e99999, -1e99999]");
	ASSERT_EQ(high.error, OK);
	const Array array = high.value;
	EXPECT_EQ(double(array[0]), std::numeric_limits<double>::infinity());
	EXPECT_EQ(double(array[1]), -std::numeric_limits<double>::infinity());
	EXPECT_NE(high.printed.find("Exponent too high"), std::string::npos);
}

TEST_F(JSONTest, ObjectMembersKeepSourceOrderAndTheLastValue) {
	const ParseResult result = parse_text(U"{\"z\":1,\"a\":2,\"z\":3}");
	ASSERT_EQ(result.error, OK);
	const Dictionary object = result.value;
	ASSERT_EQ(object.size(), 2);
	EXPECT_EQ(object.get_key_at_position(0), Variant(String("z")));
	EXPECT_EQ(object.get_key_at_position(1), Variant(String("a")));
	EXPECT_EQ(object[String("z")], Variant(3.0));
	EXPECT_EQ(object[String("z")].get_type(), Variant::FLOAT);
}

struct ErrorCase {
	const char32_t *text;
	const char *message;
	int line;
	Error error = ERR_PARSE_ERROR;
};

TEST_F(JSONTest, ReportsEachFailureWithItsLineAndMessage) {
	const ErrorCase cases[] = {
		{ U"", "Unknown error getting token", 0 },
		{ U" \n\t ", "Expected value, got 'EOF'", 1 },
		{ U"[,1]", "Expected value, got '',''", 0 },
		{ U"[:]", "Expected value, got '':''", 0 },
		{ U"]", "Expected value, got '']''", 0 },
		{ U"{,}", "Expected key", 0 },
		{ U"{1:2}", "Expected key", 0 },
		{ U"{\"a\" 1}", "Expected ':'", 0 },
		{ U"{\"a\":}", "Expected value, got ''}''", 0 },
		{ U"[1] x", "Expected 'EOF'", 0 },
		{ U"[1][2]", "Expected 'EOF'", 0 },
		{ U"-", "Expected 'EOF'", 0 },
		{ U"[-]", "Expected ','", 0 },
		{ U"{\"a\":-}", "Expected '}' or ','", 0 },
		{ U"[1,", "Expected ']'", 0 },
		{ U"[1, ", "Expected value, got 'EOF'", 0 },
		{ U"[1 2]", "Expected ','", 0 },
		{ U"{\"a\":1", "Expected '}'", 0 },
		{ U"{\"a\":1 ", "Expected '}' or ','", 0 },
		{ U"{\"a\":", "Expected '}'", 0 },
		{ U"{\"a\":1 \"b\":2}", "Expected '}' or ','", 0 },
		{ U"True", "Expected 'true', 'false', or 'null', got 'True'", 0 },
		{ U"[nul]", "Expected 'true', 'false', or 'null', got 'nul'", 0 },
		{ U"+1", "Unexpected character", 0 },
		{ U".5", "Unexpected character", 0 },
		{ U"[1, 'a']", "Unexpected character", 0 },
		{ U"\u00e9", "Unexpected character", 0 },
		{ U"\x7f", "Unexpected character", 0 },
		{ U"\"abc", "Unterminated string", 0 },
		{ U"\"abc\\", "Unterminated string", 0 },
		{ U"\"\\u12", "Unterminated string", 0 },
		{ U"\"\\x\"", "Invalid escape sequence", 0 },
		{ U"\"\\U0041\"", "Invalid escape sequence", 0 },
		{ U"\"\\u12g4\"", "Malformed hex constant in string", 0 },
		{ U"\"\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ U"\"\\ud83dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ U"\"\\ud83d\\n\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ U"\"\\ud83d\\u0041\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ U"\"\\ud83d\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ U"\"\\ud83d\\udz00\"", "Malformed hex constant in string", 0 },
		{ U"\"\\ud83d", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ U"\"\\ude00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0 },
		// Line feeds count as whitespace and inside strings; escapes and carriage returns do not.
		{ U"[1,\n2,\n #]", "Unexpected character", 2 },
		{ U"[\"a\nb\",\n #]", "Unexpected character", 2 },
		{ U"[\"a\\nb\", #]", "Unexpected character", 0 },
		{ U"[1,\r\r 2,\r\n #]", "Unexpected character", 1 },
		{ U"{\n\"a\"\n:\n1\n,\n}\n\n x", "Expected 'EOF'", 7 },
	};
	for (const ErrorCase &c : cases) {
		const ParseResult result = parse_text(c.text);
		EXPECT_EQ(result.error, c.error) << utf8(c.text);
		EXPECT_EQ(result.message, c.message) << utf8(c.text);
		EXPECT_EQ(result.line, c.line) << utf8(c.text);
		// Reading never prints.
		EXPECT_EQ(result.printed, "") << utf8(c.text);
	}
}

TEST_F(JSONTest, NestingIsLimitedTo1024Levels) {
	struct DepthCase {
		int arrays;
		const char *inner;
		Error error;
	};
	const DepthCase cases[] = {
		{ 1025, "", OK },
		{ 1024, "1", OK },
		{ 1025, "1", ERR_OUT_OF_MEMORY },
		{ 1026, "", ERR_OUT_OF_MEMORY },
	};
	for (const DepthCase &c : cases) {
		const ParseResult result = parse_text(nested_arrays(c.arrays, c.inner));
		EXPECT_EQ(result.error, c.error) << c.arrays << " around '" << c.inner << "'";
		if (c.error != OK) {
			EXPECT_EQ(result.message, "JSON structure is too deep");
		}
	}

	// Objects count like arrays.
	String objects;
	for (int i = 0; i < 1025; i++) {
		objects += "{\"k\":";
	}
	objects += "1";
	for (int i = 0; i < 1025; i++) {
		objects += "}";
	}
	EXPECT_EQ(parse_text(objects).error, ERR_OUT_OF_MEMORY);
}

TEST_F(JSONTest, ParseKeepsStateAsDocumented) {
	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(json->get_data(), Variant());
	EXPECT_EQ(json->get_error_line(), 0);

	ASSERT_EQ(json->parse("[1]", true), OK);
	EXPECT_EQ(json->get_parsed_text(), String("[1]"));

	// A failure inside the value keeps the previous data.
	EXPECT_EQ(json->parse("\n[2,"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data(), Variant(Array{ 1.0 }));
	EXPECT_EQ(json->get_error_line(), 1);
	EXPECT_EQ(json->get_parsed_text(), String("[1]"));

	// Content after a complete value resets the data.
	EXPECT_EQ(json->parse("[3] 4"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data(), Variant());

	// Success sets the line back to 0 and keeps the old message.
	json->set_data(5);
	EXPECT_EQ(json->parse("\n\nx"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data(), Variant(5));
	EXPECT_EQ(json->get_error_line(), 2);
	EXPECT_EQ(json->parse("{}"), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(utf8(json->get_error_message()), "Expected 'true', 'false', or 'null', got 'x'");

	// keep_text keeps even a failing text; set_data forgets it.
	EXPECT_EQ(json->parse("oops", true), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_parsed_text(), String("oops"));
	json->set_data(Array());
	EXPECT_EQ(json->get_parsed_text(), String());
}

TEST_F(JSONTest, ParseStringReportsFailures) {
	testing::internal::CaptureStderr();
	const Variant good = JSON::parse_string("{\"a\": [true]}");
	const Variant bad = JSON::parse_string("[1,\n2 3]");
	const std::string printed = testing::internal::GetCapturedStderr();
	EXPECT_EQ(good, Variant(Dictionary{ { String("a"), Array{ true } } }));
	EXPECT_EQ(bad, Variant());
	EXPECT_NE(printed.find("Parse JSON failed. Error at line 1: Expected ','"), std::string::npos) << printed;
	EXPECT_EQ(count_of(printed, "Parse JSON failed"), 1);
}

// ---------------------------------------------------------------------------
// Writing.

struct WriteCase {
	Variant value;
	const char32_t *text;
};

TEST_F(JSONTest, WritesEachTypeCompactly) {
	Dictionary int_keys;
	int_keys["b"] = 1;
	int_keys[2] = 2;
	int_keys[StringName("B")] = 3;
	int_keys[-1] = 4;
	int_keys["a"] = 5;
	int_keys["ab"] = 6;
	const WriteCase cases[] = {
		{ Variant(), U"null" },
		{ Variant(true), U"true" },
		{ Variant(false), U"false" },
		{ Variant(5), U"5" },
		{ Variant(int64_t(-9223372036854775807LL - 1)), U"-9223372036854775808" },
		{ Variant(5.0), U"5.0" },
		{ Variant(String(U"a\"b\\c/\b\f\n\r\t\v\x01\u00e9\U0001F600")), U"\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\v\x01\u00e9\U0001F600\"" },
		{ Variant(StringName("name")), U"\"name\"" },
		{ Variant(Vector2(1, 2)), U"\"(1.0, 2.0)\"" },
		{ Variant(Color(1, 0, 0, 1)), U"\"(1.0, 0.0, 0.0, 1.0)\"" },
		{ Variant(PackedByteArray{ 1, 2 }), U"\"[1, 2]\"" },
		{ Variant(PackedInt32Array{ 1, -2 }), U"[1,-2]" },
		{ Variant(PackedInt64Array{ int64_t(1) << 60 }), U"[1152921504606846976]" },
		{ Variant(PackedFloat32Array{ 0.1f }), U"[0.100000001490116]" },
		{ Variant(PackedFloat64Array{ 0.5, 2.0 }), U"[0.5,2.0]" },
		{ Variant(PackedStringArray{ String("x"), String("\"") }), U"[\"x\",\"\\\"\"]" },
		{ Variant(Array{ 1, Array(), Dictionary(), String("s") }), U"[1,[],{},\"s\"]" },
		// Sorted: ints first by value, then texts code point by code point.
		{ Variant(int_keys), U"{\"-1\":4,\"2\":2,\"B\":3,\"a\":5,\"ab\":6,\"b\":1}" },
	};
	for (const WriteCase &c : cases) {
		const WriteResult result = write(c.value);
		EXPECT_EQ(result.text, utf8(c.text)) << utf8(String(c.value));
		EXPECT_EQ(result.printed, "");
	}

	// Without sorting the insertion order stands.
	EXPECT_EQ(write(int_keys, "", false).text, "{\"b\":1,\"2\":2,\"B\":3,\"-1\":4,\"a\":5,\"ab\":6}");
}

struct NumberCase {
	double value;
	const char *compact;
	const char *full;
};

TEST_F(JSONTest, WritesNumbersInBothPrecisions) {
	const double inf = std::numeric_limits<double>::infinity();
	const NumberCase cases[] = {
		{ 0.0, "0.0", "0.0" },
		{ -0.0, "0.0", "0.0" },
		{ inf, "1e99999", "1e99999" },
		{ -inf, "-1e99999", "-1e99999" },
		{ 5.0, "5.0", "5.0" },
		{ 3.0, "3.0", "3.0" },
		{ -3.0, "-3.0", "-3.0" },
		{ 2.5, "2.5", "2.5" },
		{ 0.1, "0.1", "0.1" },
		{ 0.1 + 0.2, "0.3", "0.30000000000000004" },
		{ 1.0 / 3.0, "0.333333333333333", "0.3333333333333333" },
		{ 123.456, "123.456", "123.456" },
		{ -123.456, "-123.456", "-123.456" },
		{ 1e14, "100000000000000.0", "100000000000000.0" },
		{ 1e15, "1000000000000000.0", "1e+15" },
		{ 1e20, "100000000000000000000.0", "1e+20" },
		{ 1.5e300, "1500000000000000078757140382806630373056702871662238732373781173267703686983362293679557062620671796065556665749325817265413784853040645863467188277180060474272580801389863705606745350692182135089053429852456199917621678558451461320111979114170213741868888183230085264257173504208294580298189100810240.0", "1.5e+300" },
		{ 0.0001, "0.0001", "0.0001" },
		{ 0.00001, "0.00001", "1e-05" },
		{ 1e-20, "0.00000000000000000001", "1e-20" },
		{ 1e-40, "0.0", "1e-40" },
		{ -1e-40, "0.0", "-1e-40" },
		{ 9007199254740993.0, "9007199254740992.0", "9.007199254740992e+15" },
	};
	for (const NumberCase &c : cases) {
		EXPECT_EQ(write(c.value).text, c.compact) << c.full;
		EXPECT_EQ(write(c.value, "", true, true).text, c.full) << c.compact;
	}
}

TEST_F(JSONTest, FullPrecisionReadsBackExactly) {
	// Bit patterns spread over the whole range of finite doubles.
	uint64_t state = 0x9E3779B97F4A7C15ULL;
	Array values;
	for (int i = 0; i < 2000; i++) {
		state = state * 6364136223846793005ULL + 1442695040888963407ULL;
		uint64_t bits = state;
		double value;
		std::memcpy(&value, &bits, sizeof(value));
		if (!std::isfinite(value)) {
			continue;
		}
		values.push_back(value);
	}
	values.push_back(std::numeric_limits<double>::denorm_min());
	values.push_back(std::numeric_limits<double>::max());
	values.push_back(-std::numeric_limits<double>::min());

	const WriteResult written = write(values, "", true, true);
	const ParseResult back = parse_text(String::from_utf8(written.text.c_str()));
	ASSERT_EQ(back.error, OK) << back.message;
	const Array read = back.value;
	ASSERT_EQ(read.size(), values.size());
	for (int i = 0; i < values.size(); i++) {
		EXPECT_EQ(double(read[i]), double(values[i])) << i;
	}
}

TEST_F(JSONTest, NaNIsWrittenAsNullAndWarnsAtMostOnce) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const WriteResult first = write(Array{ nan, nan });
	const WriteResult second = write(nan, "", true, true);
	EXPECT_EQ(first.text, "[null,null]");
	EXPECT_EQ(second.text, "null");
	const std::string warning = "`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.";
	// Earlier tests in the same process may have printed it already.
	EXPECT_LE(count_of(first.printed + second.printed, warning), 1);
	EXPECT_EQ(count_of(second.printed, warning), 0);
}

TEST_F(JSONTest, IndentedLayout) {
	Dictionary value;
	value["b"] = Dictionary();
	value["a"] = Array{ 1, 2 };
	EXPECT_EQ(write(value, "\t").text, "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t],\n\t\"b\": {}\n}");
	EXPECT_EQ(write(value).text, "{\"a\":[1,2],\"b\":{}}");
	EXPECT_EQ(write(value, "  ", false).text, "{\n  \"b\": {},\n  \"a\": [\n    1,\n    2\n  ]\n}");
	EXPECT_EQ(write(Array(), "\t").text, "[]");
	EXPECT_EQ(write(Array{ Array{ Dictionary{ { 1, 2 } } } }, "-").text, "[\n-[\n--{\n---\"1\": 2\n--}\n-]\n]");
}

TEST_F(JSONTest, CyclesGivePlaceholdersButSharedContainersAreWrittenInFull) {
	Array self;
	self.push_back(1);
	self.push_back(self);
	WriteResult result = write(self);
	EXPECT_EQ(result.text, "[1,\"[...]\"]");
	EXPECT_EQ(count_of(result.printed, "Converting circular structure to JSON."), 1);

	Dictionary looped;
	looped["me"] = looped;
	looped["x"] = Array{ looped };
	result = write(looped);
	EXPECT_EQ(result.text, "{\"me\":\"{...}\",\"x\":[\"{...}\"]}");
	EXPECT_EQ(count_of(result.printed, "Converting circular structure to JSON."), 2);

	const Array shared{ 1, 2 };
	result = write(Array{ shared, shared, Dictionary{ { String("k"), shared } } });
	EXPECT_EQ(result.text, "[[1,2],[1,2],{\"k\":[1,2]}]");
	EXPECT_EQ(result.printed, "");

	// Break the cycles so the records are freed.
	self.clear();
	looped.clear();
}

TEST_F(JSONTest, WritingStopsBelow1024Levels) {
	Array inner;
	Array outer = inner;
	for (int i = 1; i < 1025; i++) {
		outer = Array{ outer };
	}
	WriteResult result = write(outer);
	EXPECT_EQ(String::from_utf8(result.text.c_str()), nested_arrays(1025, ""));
	EXPECT_EQ(result.printed, "");

	inner.push_back(7);
	result = write(outer);
	EXPECT_EQ(String::from_utf8(result.text.c_str()), nested_arrays(1025, "..."));
	EXPECT_EQ(count_of(result.printed, "JSON structure is too deep. Bailing."), 1);
}

TEST_F(JSONTest, WrittenTextReadsBackToTheSameValue) {
	Dictionary value;
	value["text"] = String(U"line\nbreak \"quoted\" \\ \u00e9\U0001F600\x01");
	value["numbers"] = Array{ 0.5, -1.25e-7, 1e300, 12345678.0 };
	value["nested"] = Dictionary{ { String("deeper"), Array{ Array{ true, false, Variant() } } } };
	for (const char *indent : { "", "\t", "    " }) {
		const WriteResult written = write(value, indent, false, true);
		const ParseResult back = parse_text(String::from_utf8(written.text.c_str()));
		ASSERT_EQ(back.error, OK) << back.message;
		EXPECT_EQ(back.value, Variant(value)) << written.text;
	}
}

// ---------------------------------------------------------------------------
// Script interface.

TEST_F(JSONTest, BoundMethodsAndDataProperty) {
	const std::vector<std::string> expected = {
		"stringify(data: Nil, indent: String = , sort_keys: bool = true, full_precision: bool = false) -> String",
		"parse_string(json_string: String)",
		"parse(json_text: String, keep_text: bool = false) -> int",
		"get_data() const",
		"set_data(data: Nil)",
		"get_parsed_text() -> String const",
		"get_error_line() -> int const",
		"get_error_message() -> String const",
		"from_native(variant: Nil, full_objects: bool = false)",
		"to_native(json: Nil, allow_objects: bool = false)",
	};
	EXPECT_EQ(bound_methods_of("JSON"), expected);
	EXPECT_TRUE(ClassDB::can_instantiate("JSON"));
	EXPECT_EQ(ClassDB::get_parent_class("JSON"), StringName("Resource"));

	PropertyInfo data;
	ASSERT_TRUE(ClassDB::find_property_info("JSON", "data", &data, true));
	EXPECT_EQ(data.type, Variant::NIL);
	EXPECT_EQ(data.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));

	Object *object = ClassDB::instantiate("JSON");
	ASSERT_NE(object, nullptr);
	const Variant holder = object;
	EXPECT_EQ(call_by_name(object, "parse", { String("{\"k\": [1]}") }), Variant(int64_t(OK)));
	EXPECT_EQ(object->get("data"), Variant(Dictionary{ { String("k"), Array{ 1.0 } } }));
	object->set("data", Array{ 1 });
	EXPECT_EQ(call_by_name(object, "get_data", {}), Variant(Array{ 1 }));
}

} // namespace
