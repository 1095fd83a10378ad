#include "core/variant/variant_parser.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>
#include <string>
#include <vector>

namespace {

class VariantParserTest : public ObjectModelTest {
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

// Delivers the bytes of a UTF-8 text, one per character, as a file does.
struct ByteStream : public VariantParser::Stream {
	std::string bytes;
	size_t pos = 0;

	explicit ByteStream(const std::string &p_bytes) :
			bytes(p_bytes) {}

protected:
	uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override {
		uint32_t n = 0;
		while (n < p_num_chars && pos < bytes.size()) {
			p_buffer[n++] = char32_t(uint8_t(bytes[pos++]));
		}
		return n;
	}
	bool _is_eof() const override { return pos >= bytes.size(); }

public:
	bool is_utf8() const override { return true; }
};

struct Parsed {
	Error err = OK;
	Variant value;
	std::string message;
	int line = 1;
};

Parsed parse_with(VariantParser::Stream &p_stream, VariantParser::ResourceParser *p_hooks = nullptr) {
	Parsed out;
	String err_str;
	out.err = VariantParser::parse(&p_stream, out.value, err_str, out.line, p_hooks);
	out.message = to_std(err_str);
	return out;
}

Parsed parse_text(const String &p_text, VariantParser::ResourceParser *p_hooks = nullptr) {
	VariantParser::StreamString ss;
	ss.s = p_text;
	return parse_with(ss, p_hooks);
}

std::vector<VariantParser::Token> all_tokens(const String &p_text, Error *r_last_err = nullptr, std::string *r_message = nullptr, int *r_line = nullptr) {
	VariantParser::StreamString ss;
	ss.s = p_text;
	std::vector<VariantParser::Token> tokens;
	int line = 1;
	String err_str;
	while (true) {
		VariantParser::Token tk;
		const Error err = VariantParser::get_token(&ss, tk, line, err_str);
		tokens.push_back(tk);
		if (err != OK || tk.type == VariantParser::TOKEN_EOF) {
			if (r_last_err) {
				*r_last_err = err;
			}
			break;
		}
	}
	if (r_message) {
		*r_message = to_std(err_str);
	}
	if (r_line) {
		*r_line = line;
	}
	return tokens;
}

// ---------------------------------------------------------------------------
// Streams and tokens.

TEST_F(VariantParserTest, StringStreamDeliversInBlocksAndReportsEnd) {
	VariantParser::StreamString ss;
	String text;
	// Longer than one read-ahead block, so the refill path runs.
	for (int i = 0; i < 5000; i++) {
		text += char32_t('a' + i % 26);
	}
	ss.s = text;
	for (int i = 0; i < 5000; i++) {
		ASSERT_EQ(ss.get_char(), char32_t('a' + i % 26)) << i;
		ASSERT_FALSE(ss.is_eof());
	}
	EXPECT_EQ(ss.get_char(), 0u);
	EXPECT_TRUE(ss.is_eof());
	EXPECT_EQ(ss.get_char(), 0u);

	// Without read-ahead the source's own end test answers.
	VariantParser::StreamString one;
	one.readahead_enabled = false;
	one.s = "ab";
	EXPECT_EQ(one.get_char(), U'a');
	EXPECT_EQ(one.get_char(), U'b');
	EXPECT_FALSE(one.is_eof());
	EXPECT_EQ(one.get_char(), 0u);
	EXPECT_TRUE(one.is_eof());
}

TEST_F(VariantParserTest, EmptySourceGivesEofEveryTime) {
	VariantParser::StreamString ss;
	int line = 1;
	String err;
	for (int i = 0; i < 3; i++) {
		VariantParser::Token tk;
		EXPECT_EQ(VariantParser::get_token(&ss, tk, line, err), OK);
		EXPECT_EQ(tk.type, VariantParser::TOKEN_EOF);
	}
	EXPECT_EQ(line, 1);
}

TEST_F(VariantParserTest, TokenSequences) {
	using VP = VariantParser;
	struct Case {
		const char *text;
		std::vector<VP::TokenType> types;
		std::vector<Variant> values; // For the number, identifier and string tokens, in order.
	};
	const Case cases[] = {
		{ "{}[]():,.=", { VP::TOKEN_BRACE_OPEN, VP::TOKEN_BRACE_CLOSE, VP::TOKEN_BRACKET_OPEN, VP::TOKEN_BRACKET_CLOSE, VP::TOKEN_PARENTHESIS_OPEN, VP::TOKEN_PARENTHESIS_CLOSE, VP::TOKEN_COLON, VP::TOKEN_COMMA, VP::TOKEN_PERIOD, VP::TOKEN_EQUAL, VP::TOKEN_EOF }, {} },
		{ "1.", { VP::TOKEN_NUMBER, VP::TOKEN_EOF }, { 1.0 } },
		{ "1e5 1e+5 2E-2", { VP::TOKEN_NUMBER, VP::TOKEN_NUMBER, VP::TOKEN_NUMBER, VP::TOKEN_EOF }, { 100000.0, 100000.0, 0.02 } },
		{ ".5", { VP::TOKEN_PERIOD, VP::TOKEN_NUMBER, VP::TOKEN_EOF }, { int64_t(5) } },
		{ "0x10", { VP::TOKEN_NUMBER, VP::TOKEN_IDENTIFIER, VP::TOKEN_EOF }, { int64_t(0), "x10" } },
		{ "-inf -nan -abc_1", { VP::TOKEN_IDENTIFIER, VP::TOKEN_IDENTIFIER, VP::TOKEN_IDENTIFIER, VP::TOKEN_EOF }, { "-inf", "-nan", "-abc_1" } },
		{ "-12 3.25e1", { VP::TOKEN_NUMBER, VP::TOKEN_NUMBER, VP::TOKEN_EOF }, { int64_t(-12), 32.5 } },
		{ "a;comment\nb", { VP::TOKEN_IDENTIFIER, VP::TOKEN_IDENTIFIER, VP::TOKEN_EOF }, { "a", "b" } },
		{ "x ; last line comment", { VP::TOKEN_IDENTIFIER, VP::TOKEN_EOF }, { "x" } },
		{ "\t\r a", { VP::TOKEN_IDENTIFIER, VP::TOKEN_EOF }, { "a" } },
		{ "&\"n\" @\"m\"", { VP::TOKEN_STRING_NAME, VP::TOKEN_STRING_NAME, VP::TOKEN_EOF }, { StringName("n"), StringName("m") } },
		{ "\"a\\qb\\\\\\\"\\'\\0\"", { VP::TOKEN_STRING, VP::TOKEN_EOF }, { "aqb\\\"'0" } },
		{ "\"\\a\\b\\t\\n\\v\\f\\r\"", { VP::TOKEN_STRING, VP::TOKEN_EOF }, { String(U"\a\b\t\n\v\f\r") } },
		{ "\"\\u00e9\\U01F600\\ud83d\\ude00\"", { VP::TOKEN_STRING, VP::TOKEN_EOF }, { String(U"\u00e9\U0001F600\U0001F600") } },
		{ "\"tab\there\"", { VP::TOKEN_STRING, VP::TOKEN_EOF }, { "tab\there" } },
		// Twenty nines clamp to the largest integer rather than becoming a float.
		{ "99999999999999999999", { VP::TOKEN_NUMBER, VP::TOKEN_EOF }, { int64_t(INT64_MAX) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		testing::internal::CaptureStderr();
		const std::vector<VP::Token> tokens = all_tokens(String::from_utf8(c.text));
		testing::internal::GetCapturedStderr();
		ASSERT_EQ(tokens.size(), c.types.size());
		size_t value_index = 0;
		for (size_t i = 0; i < tokens.size(); i++) {
			EXPECT_EQ(tokens[i].type, c.types[i]) << i;
			const VP::TokenType t = tokens[i].type;
			if (t == VP::TOKEN_NUMBER || t == VP::TOKEN_IDENTIFIER || t == VP::TOKEN_STRING || t == VP::TOKEN_STRING_NAME) {
				ASSERT_LT(value_index, c.values.size());
				EXPECT_TRUE(tokens[i].value == c.values[value_index]) << to_std(tokens[i].value.stringify()) << " vs " << to_std(c.values[value_index].stringify());
				value_index++;
			}
		}
		EXPECT_EQ(value_index, c.values.size());
	}
}

TEST_F(VariantParserTest, PunctuationLeavesPreviousValue) {
	const std::vector<VariantParser::Token> tokens = all_tokens("abc ] ,");
	ASSERT_EQ(tokens.size(), 4u);
	VariantParser::StreamString ss;
	ss.s = "abc ]";
	VariantParser::Token tk;
	int line = 1;
	String err;
	ASSERT_EQ(VariantParser::get_token(&ss, tk, line, err), OK);
	ASSERT_EQ(VariantParser::get_token(&ss, tk, line, err), OK);
	EXPECT_EQ(tk.type, VariantParser::TOKEN_BRACKET_CLOSE);
	EXPECT_TRUE(tk.value == Variant("abc"));
}

TEST_F(VariantParserTest, TokenErrors) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "1e5+3", "Unexpected character" },
		{ "- 1", "Unexpected character" },
		{ "+1", "Unexpected character" },
		{ "\xEF\xBB\xBF" "1", "Unexpected character" },
		{ "&abc", "Expected '\"' after '&'" },
		{ "@abc", "Expected '\"' after '&'" },
		{ "\"abc", "Unterminated string" },
		{ "\"abc\\", "Unterminated string" },
		{ "\"\\u12", "Unterminated string" },
		{ "\"\\u12G4\"", "Malformed hex constant in string" },
		{ "\"\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud83dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud83d\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ude00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		Error err = OK;
		std::string message;
		String text;
		text.append_latin1(c.text, int64_t(strlen(c.text)));
		const std::vector<VariantParser::Token> tokens = all_tokens(text, &err, &message);
		EXPECT_EQ(err, ERR_PARSE_ERROR);
		EXPECT_EQ(tokens.back().type, VariantParser::TOKEN_ERROR);
		EXPECT_EQ(message, c.message);
	}

	// A character 0 ends a string even when a closing quote follows.
	ByteStream with_nul(std::string("\"ab\0c\"", 6));
	const Parsed p = parse_with(with_nul);
	EXPECT_EQ(p.err, ERR_PARSE_ERROR);
	EXPECT_EQ(p.message, "Unterminated string");
}

TEST_F(VariantParserTest, LineCounting) {
	int line = 0;
	// Two line feeds inside the string, one in a comment, one ending a number
	// (counted when the next token is read), one between tokens.
	all_tokens("\"a\nb\nc\" ; x\n12\n\nz", nullptr, nullptr, &line);
	EXPECT_EQ(line, 1 + 5);
}

TEST_F(VariantParserTest, ColourTokens) {
	Error err = OK;
	std::vector<VariantParser::Token> tokens = all_tokens("#ff0000 x", &err);
	ASSERT_EQ(tokens.size(), 3u);
	EXPECT_EQ(tokens[0].type, VariantParser::TOKEN_COLOR);
	EXPECT_TRUE(tokens[0].value == Variant(Color(1, 0, 0, 1)));
	EXPECT_EQ(tokens[1].type, VariantParser::TOKEN_IDENTIFIER);

	// A colour that ends the input is lost.
	tokens = all_tokens("#ff0000");
	ASSERT_EQ(tokens.size(), 1u);
	EXPECT_EQ(tokens[0].type, VariantParser::TOKEN_EOF);

	// A wrong digit count is the colour parser's report, not a token error.
	testing::internal::CaptureStderr();
	tokens = all_tokens("#ff000 ", &err);
	const std::string out = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, OK);
	EXPECT_EQ(tokens[0].type, VariantParser::TOKEN_COLOR);
	EXPECT_FALSE(out.empty());
}

TEST_F(VariantParserTest, Utf8StreamDecodesRawBytesButNotEscapes) {
	// Raw UTF-8 bytes are decoded; an escape next to them stays one code point.
	ByteStream bytes("\"\xC3\xA9\\u00e9x\xF0\x9F\x98\x80\"");
	const Parsed p = parse_with(bytes);
	ASSERT_EQ(p.err, OK) << p.message;
	EXPECT_TRUE(p.value == Variant(String(U"\u00e9\u00e9x\U0001F600")));

	// Same escape through the code point stream.
	const Parsed q = parse_text("\"\\u00e9\"");
	EXPECT_TRUE(q.value == Variant(String(U"\u00e9")));
}

// ---------------------------------------------------------------------------
// Values.

TEST_F(VariantParserTest, ValuesOfEveryForm) {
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
	quat.w = 4;

	Array nested;
	nested.push_back(int64_t(1));
	nested.push_back("a");
	Array inner;
	inner.push_back(int64_t(2));
	nested.push_back(inner);

	Dictionary dict;
	dict["a"] = int64_t(1);
	dict[int64_t(2)] = inner;

	Dictionary repeated;
	repeated[int64_t(1)] = int64_t(3);
	repeated[int64_t(2)] = int64_t(2);

	struct Case {
		const char *text;
		Variant value;
	};
	const Case cases[] = {
		{ "true", true },
		{ "false", false },
		{ "null", Variant() },
		{ "nil", Variant() },
		{ "inf", std::numeric_limits<double>::infinity() },
		{ "-inf", -std::numeric_limits<double>::infinity() },
		{ "inf_neg", -std::numeric_limits<double>::infinity() },
		{ "42", int64_t(42) },
		{ "-7", int64_t(-7) },
		{ "-9223372036854775808", int64_t(INT64_MIN) },
		{ "1.5", 1.5 },
		{ "\"multi\nline \\\"q\\\"\"", "multi\nline \"q\"" },
		{ "&\"name\"", StringName("name") },
		{ "#ff000080 ", Color::html("#ff000080") },
		{ "Vector2(1, 2.5)", Vector2(1, 2.5) },
		{ "Vector2i(1.9, -3)", Vector2i(1, -3) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1, 2, 3)", Vector3(1, 2, 3) },
		{ "Vector3i(1, 2, 3)", Vector3i(1, 2, 3) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Transform2D(1, 2, 3, 4, 5, 6)", t2 },
		{ "Matrix32(1, 2, 3, 4, 5, 6)", t2 },
		{ "Plane(1, 2, 3, 4)", Plane(1, 2, 3, 4) },
		{ "Quaternion(1, 2, 3, 4)", quat },
		{ "Quat(1, 2, 3, 4)", quat },
		{ "AABB(1, 2, 3, 4, 5, 6)", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis },
		{ "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", proj },
		{ "Color(1, 0, 0, 0.5)", Color(1, 0, 0, 0.5) },
		{ "PackedByteArray(1, 256, -1, 2.9)", PackedByteArray({ 1, 0, 255, 2 }) },
		{ "PackedByteArray(\"AQL/\")", PackedByteArray({ 1, 2, 255 }) },
		{ "PackedByteArray(\"\")", PackedByteArray() },
		{ "PackedByteArray()", PackedByteArray() },
		{ "PoolByteArray(7)", PackedByteArray({ 7 }) },
		{ "PackedInt32Array(1, -2)", PackedInt32Array({ 1, -2 }) },
		{ "IntArray()", PackedInt32Array() },
		{ "PackedInt64Array(9000000000)", PackedInt64Array({ 9000000000LL }) },
		{ "PackedFloat32Array(0.5, inf)", PackedFloat32Array({ 0.5f, std::numeric_limits<float>::infinity() }) },
		{ "PoolRealArray(1)", PackedFloat32Array({ 1.0f }) },
		{ "PackedFloat64Array(0.1, -inf)", PackedFloat64Array({ 0.1, -std::numeric_limits<double>::infinity() }) },
		{ "PackedStringArray(\"a\", \"b\",)", PackedStringArray({ "a", "b" }) },
		{ "StringArray()", PackedStringArray() },
		// Numbers left over after the last full group are dropped.
		{ "PackedVector2Array(1, 2, 3, 4, 5)", PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }) },
		{ "Vector3Array(1, 2, 3)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "PackedVector4Array(1, 2, 3, 4)", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
		{ "PoolColorArray(1, 0, 0, 1)", PackedColorArray({ Color(1, 0, 0, 1) }) },
		{ "NodePath(\"a/b:c\")", NodePath("a/b:c") },
		{ "RID()", ::RID() },
		{ "RID(5)", ::RID::from_uint64(5) },
		{ "Signal()", Signal() },
		{ "Callable()", Callable() },
		{ "[1, \"a\", [2],]", nested },
		{ "[]", Array() },
		{ "{\"a\": 1, 2: [2],}", dict },
		{ "{}", Dictionary() },
		{ "{1: 1, 2: 2, 1: 3}", repeated },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Parsed p = parse_text(String::from_utf8(c.text));
		ASSERT_EQ(p.err, OK) << p.message;
		EXPECT_EQ(p.value.get_type(), c.value.get_type());
		EXPECT_TRUE(p.value == c.value) << to_std(p.value.stringify()) << " vs " << to_std(c.value.stringify());
	}

	// The quiet NaN with the sign clear and only the top fraction bit set.
	const Parsed nan = parse_text("nan");
	ASSERT_EQ(nan.value.get_type(), Variant::FLOAT);
	const double d = nan.value;
	uint64_t bits;
	memcpy(&bits, &d, sizeof(bits));
	EXPECT_EQ(bits, 0x7FF8000000000000ULL);

	// A repeated key keeps its first position.
	const Dictionary rd = parse_text("{1: 1, 2: 2, 1: 3}").value;
	EXPECT_TRUE(rd.get_key_list()[0] == Variant(int64_t(1)));
}

TEST_F(VariantParserTest, IntegerListsAcceptSpecialFloats) {
	// What inf and nan become is the value conversion's; they are accepted.
	const Parsed p = parse_text("Vector2i(inf, nan)");
	EXPECT_EQ(p.err, OK) << p.message;
	EXPECT_EQ(p.value.get_type(), Variant::VECTOR2I);
}

TEST_F(VariantParserTest, MalformedValues) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
		int line; // After the failure, counted from 1.
	};
	const Case cases[] = {
		{ "}", ERR_PARSE_ERROR, "Expected value, got ''}''", 1 },
		{ "-nan", ERR_PARSE_ERROR, "Unexpected identifier '-nan'", 1 },
		{ "Foo(1)", ERR_PARSE_ERROR, "Unexpected identifier 'Foo'", 1 },
		{ "\"abc", ERR_PARSE_ERROR, "Unterminated string", 1 },
		{ "Vector2(1, 2, 3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor", 1 },
		{ "Vector2()", ERR_PARSE_ERROR, "Expected 2 arguments for constructor", 1 },
		{ "Vector3(1)", ERR_PARSE_ERROR, "Expected 3 arguments for constructor", 1 },
		{ "Color(1)", ERR_PARSE_ERROR, "Expected 4 arguments for constructor", 1 },
		{ "AABB(1)", ERR_PARSE_ERROR, "Expected 6 arguments for constructor", 1 },
		{ "Basis(1)", ERR_PARSE_ERROR, "Expected 9 arguments for constructor", 1 },
		{ "Transform3D(1)", ERR_PARSE_ERROR, "Expected 12 arguments for constructor", 1 },
		{ "Projection(1)", ERR_PARSE_ERROR, "Expected 16 arguments for constructor", 1 },
		{ "Vector2(1,)", ERR_PARSE_ERROR, "Expected float in constructor", 1 },
		{ "Vector2 1", ERR_PARSE_ERROR, "Expected '(' in constructor", 1 },
		{ "Vector2(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor", 1 },
		{ "PackedInt32Array(x)", ERR_PARSE_ERROR, "Expected float in constructor", 1 },
		{ "PackedByteArray(\"A*==\")", ERR_PARSE_ERROR, "Invalid base64-encoded string", 1 },
		{ "PackedByteArray(\"AQ==\" 1)", ERR_PARSE_ERROR, "Expected ')' in constructor", 1 },
		{ "PackedByteArray({)", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor", 1 },
		{ "PackedByteArray(1, x)", ERR_PARSE_ERROR, "Expected number in constructor", 1 },
		{ "PackedByteArray 1", ERR_PARSE_ERROR, "Expected '(' in constructor", 1 },
		{ "PackedStringArray(&\"a\")", ERR_PARSE_ERROR, "Expected string", 1 },
		{ "PackedStringArray(\"a\" \"b\")", ERR_PARSE_ERROR, "Expected ',' or ')'", 1 },
		{ "PackedStringArray \"a\"", ERR_PARSE_ERROR, "Expected '('", 1 },
		{ "NodePath(1)", ERR_PARSE_ERROR, "Expected string as argument for NodePath()", 1 },
		{ "NodePath \"a\"", ERR_PARSE_ERROR, "Expected '('", 1 },
		{ "RID(x)", ERR_PARSE_ERROR, "Expected number as argument or ')'", 1 },
		{ "RID(1", ERR_PARSE_ERROR, "Expected ')'", 1 },
		{ "Callable(1)", ERR_PARSE_ERROR, "Expected ')'", 1 },
		{ "Signal(", ERR_PARSE_ERROR, "Expected ')'", 1 },
		// A token error inside a form shows as the form's expectation.
		{ "Signal(\"x", ERR_PARSE_ERROR, "Expected ')'", 1 },
		{ "[1,\n2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array", 2 },
		{ "[\n1\n2]", ERR_PARSE_ERROR, "Expected ','", 3 },
		{ "[,]", ERR_PARSE_ERROR, "Expected value, got '',''", 1 },
		{ "[1, \"x]", ERR_PARSE_ERROR, "Unterminated string", 1 },
		{ "{1: 2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary", 1 },
		// The brace came from the buffer, so the end shows only at the key.
		{ "{", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 1 },
		{ "{\n\n1 2}", ERR_PARSE_ERROR, "Expected ':'", 3 },
		{ "{1: 2 3}", ERR_PARSE_ERROR, "Expected '}' or ','", 1 },
		{ "{1: }", ERR_PARSE_ERROR, "Expected value, got ''}''", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Parsed p = parse_text(String::from_utf8(c.text));
		EXPECT_EQ(p.err, c.err);
		EXPECT_EQ(p.message, c.message);
		EXPECT_EQ(p.line, c.line);
	}

	EXPECT_EQ(parse_text("").err, ERR_FILE_EOF);
	EXPECT_EQ(parse_text("  ; only a comment\n").err, ERR_FILE_EOF);
}

TEST_F(VariantParserTest, FailedValueLeavesTargetAlone) {
	VariantParser::StreamString ss;
	ss.s = "[1, 2";
	Variant value = int64_t(5);
	String err;
	int line = 1;
	EXPECT_EQ(VariantParser::parse(&ss, value, err, line), ERR_FILE_CORRUPT);
	EXPECT_TRUE(value == Variant(int64_t(5)));

	// A node path is stored before its ")" is checked.
	VariantParser::StreamString path_stream;
	path_stream.s = "NodePath(\"a/b\" x";
	EXPECT_EQ(VariantParser::parse(&path_stream, value, err, line), ERR_PARSE_ERROR);
	EXPECT_EQ(to_std(err), "Expected ')'");
	EXPECT_TRUE(value == Variant(NodePath("a/b")));
}

TEST_F(VariantParserTest, HugeNumbersClampWithReport) {
	testing::internal::CaptureStderr();
	const Parsed big = parse_text("[99999999999999999999, -99999999999999999999, 1e400]");
	const std::string out = testing::internal::GetCapturedStderr();
	ASSERT_EQ(big.err, OK) << big.message;
	const Array a = big.value;
	EXPECT_TRUE(a[0] == Variant(int64_t(INT64_MAX)));
	EXPECT_TRUE(a[1] == Variant(int64_t(INT64_MIN)));
	EXPECT_TRUE(a[2] == Variant(std::numeric_limits<double>::infinity()));
	EXPECT_FALSE(out.empty());
}

TEST_F(VariantParserTest, DeepNestingIsRefusedNotOverflowed) {
	// Far deeper than the stack could take through recursion.
	std::string deep(200000, '[');
	Parsed p = parse_text(String::from_utf8(deep.c_str()));
	EXPECT_EQ(p.err, ERR_PARSE_ERROR);
	EXPECT_EQ(p.message, "Maximum nesting depth exceeded");

	std::string deep_dict;
	for (int i = 0; i < 100000; i++) {
		deep_dict += "{1:";
	}
	p = parse_text(String::from_utf8(deep_dict.c_str()));
	EXPECT_EQ(p.err, ERR_PARSE_ERROR);
	EXPECT_EQ(p.message, "Maximum nesting depth exceeded");

	// What the writer produces (depth above 100) still reads.
	std::string ok = std::string(150, '[') + std::string(150, ']');
	p = parse_text(String::from_utf8(ok.c_str()));
	EXPECT_EQ(p.err, OK) << p.message;

	// The depth count is released on the way out of a failed parse.
	p = parse_text("[1]");
	EXPECT_EQ(p.err, OK);
}

// ---------------------------------------------------------------------------
// Objects, resource references and typed containers.

struct HookLog {
	int calls = 0;
	Error result = OK;
	bool make_resource = true;
	String last_argument;
};

Error read_reference_hook(void *p_self, VariantParser::Stream *p_stream, Ref<RefCounted> &r_res, int &r_line, String &r_err_str) {
	HookLog *log = static_cast<HookLog *>(p_self);
	log->calls++;
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TOKEN_STRING) {
		r_err_str = "hook: expected id";
		return ERR_PARSE_ERROR;
	}
	log->last_argument = token.value;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TOKEN_PARENTHESIS_CLOSE) {
		r_err_str = "hook: expected )";
		return ERR_PARSE_ERROR;
	}
	if (log->make_resource) {
		r_res = Ref<RefCounted>(memnew(RefCounted));
	}
	if (log->result != OK) {
		r_err_str = "hook failed";
	}
	return log->result;
}

TEST_F(VariantParserTest, ResourceHooks) {
	HookLog log;
	VariantParser::ResourceParser hooks;
	hooks.userdata = &log;
	hooks.ext_resource_func = read_reference_hook;
	hooks.sub_resource_func = read_reference_hook;

	Parsed p = parse_text("ExtResource(\"1_abc\")", &hooks);
	ASSERT_EQ(p.err, OK) << p.message;
	EXPECT_EQ(log.calls, 1);
	EXPECT_EQ(to_std(log.last_argument), "1_abc");
	ASSERT_EQ(p.value.get_type(), Variant::OBJECT);
	EXPECT_NE(p.value.get_validated_object(), nullptr);

	// A missing external file is not a failure: the array goes on and holds
	// an object value without an object.
	log.result = ERR_FILE_NOT_FOUND;
	log.make_resource = false;
	p = parse_text("[ExtResource(\"2\"), 3]", &hooks);
	ASSERT_EQ(p.err, OK) << p.message;
	const Array a = p.value;
	ASSERT_EQ(a.size(), 2);
	EXPECT_EQ(a[0].get_type(), Variant::OBJECT);
	EXPECT_EQ(a[0].get_validated_object(), nullptr);

	// Other hooks return their error unchanged.
	p = parse_text("SubResource(\"3\")", &hooks);
	EXPECT_EQ(p.err, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(p.message, "hook failed");

	// A dictionary keeps an entry whose value misses a dependency.
	log.result = ERR_FILE_MISSING_DEPENDENCIES;
	p = parse_text("{\"a\": SubResource(\"4\"), \"b\": 1}", &hooks);
	ASSERT_EQ(p.err, OK) << p.message;
	EXPECT_EQ(Dictionary(p.value).size(), 2);

	// No hook for Resource: the path form reads its strings and fails to load.
	p = parse_text("Resource(\"res://a.tres\")", &hooks);
	EXPECT_EQ(p.err, ERR_PARSE_ERROR);
	EXPECT_EQ(p.message, "Can't load resource at path: res://a.tres with uid: ");
	EXPECT_EQ(log.calls, 4);
}

TEST_F(VariantParserTest, ResourceReferenceWithoutHooks) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Resource(\"uid://abc\")", "Can't load resource at path:  with uid: uid://abc" },
		{ "SubResource(\"res://x\", \"uid://y\")", "Can't load resource at path: res://x with uid: uid://y" },
		{ "ExtResource(\"uid://y\", \"res://x\")", "Can't load resource at path: res://x with uid: uid://y" },
		{ "Resource 1", "Expected '('" },
		{ "Resource(1)", "Expected string as argument for Resource()" },
		{ "Resource(\"res://a\", 1)", "Expected string in Resource reference" },
		{ "Resource(\"uid://a\", \"uid://b\")", "Two uid:// paths in one Resource reference" },
		{ "Resource(\"res://a\", \"res://b\")", "Two non-uid paths in one Resource reference" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Parsed p = parse_text(c.text);
		EXPECT_EQ(p.err, ERR_PARSE_ERROR);
		EXPECT_EQ(p.message, c.message);
	}
}

TEST_F(VariantParserTest, ObjectForm) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Object(NoSuchClass,)", "Can't instantiate Object() of type 'NoSuchClass'" },
		{ "Object NoSuchClass", "Expected '('" },
		{ "Object(1,)", "Expected identifier with type of object" },
		{ "Object(RefCounted)", "Expected ',' after object type" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const Parsed p = parse_text(c.text);
		EXPECT_EQ(p.err, ERR_PARSE_ERROR);
		EXPECT_EQ(p.message, c.message);
	}
}

TEST_F(VariantParserTest, TypedContainers) {
	Parsed p = parse_text("Array[int]([1, 2])");
	ASSERT_EQ(p.err, OK) << p.message;
	Array a = p.value;
	EXPECT_TRUE(a.is_typed());
	EXPECT_EQ(a.get_typed_builtin(), uint32_t(Variant::INT));
	ASSERT_EQ(a.size(), 2);
	EXPECT_EQ(a[1].get_type(), Variant::INT);

	for (const char *untyped : { "Array[Variant]([1])", "Array[Nil]([1])", "Array[NoSuchClass]([1])" }) {
		SCOPED_TRACE(untyped);
		p = parse_text(untyped);
		ASSERT_EQ(p.err, OK) << p.message;
		a = p.value;
		EXPECT_FALSE(a.is_typed());
		EXPECT_EQ(a.size(), 1);
	}

	// A bare Resource names the class.
	p = parse_text("Array[Resource]([])");
	ASSERT_EQ(p.err, OK) << p.message;
	a = p.value;
	EXPECT_EQ(a.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(a.get_typed_class_name()), String("Resource"));

	p = parse_text("Array[SubResource]([])");
	EXPECT_EQ(p.err, ERR_PARSE_ERROR);
	EXPECT_EQ(p.message, "Expected '('");

	p = parse_text("Dictionary[Resource, int]({})");
	ASSERT_EQ(p.err, OK) << p.message;
	Dictionary d = p.value;
	EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(d.get_typed_key_class_name()), String("Resource"));
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::INT));

	p = parse_text("Dictionary[Variant, PackedVector4Array]({\"a\": PackedVector4Array()})");
	ASSERT_EQ(p.err, OK) << p.message;
	d = p.value;
	EXPECT_FALSE(d.is_typed_key());
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::PACKED_VECTOR4_ARRAY));
	EXPECT_EQ(d.size(), 1);

	p = parse_text("Dictionary[Variant, Variant]({1: 2})");
	ASSERT_EQ(p.err, OK) << p.message;
	EXPECT_FALSE(Dictionary(p.value).is_typed());

	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "Array([1])", ERR_PARSE_ERROR, "Expected '['" },
		{ "Array[1]([])", ERR_PARSE_ERROR, "Expected type identifier" },
		{ "Array[int([])", ERR_PARSE_ERROR, "Expected ']'" },
		{ "Array[int][1]", ERR_PARSE_ERROR, "Expected '('" },
		{ "Array[int](1)", ERR_PARSE_ERROR, "Expected '['" },
		{ "Array[int]([1]", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Array[int]([1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array" },
		{ "Dictionary[1, int]({})", ERR_PARSE_ERROR, "Expected type identifier for key" },
		{ "Dictionary[int int]({})", ERR_PARSE_ERROR, "Expected ',' after key type" },
		{ "Dictionary[int, 1]({})", ERR_PARSE_ERROR, "Expected type identifier for value" },
		{ "Dictionary[int, int({})", ERR_PARSE_ERROR, "Expected ']'" },
		{ "Dictionary[int, int]{}", ERR_PARSE_ERROR, "Expected '('" },
		{ "Dictionary[int, int]([])", ERR_PARSE_ERROR, "Expected '{'" },
		{ "Dictionary[int, int]({}", ERR_PARSE_ERROR, "Expected ')'" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		p = parse_text(c.text);
		EXPECT_EQ(p.err, c.err);
		EXPECT_EQ(p.message, c.message);
	}
}

// ---------------------------------------------------------------------------
// Tags and assignments.

struct Item {
	Error err;
	std::string tag; // Tag name when key is empty.
	std::string key;
	Variant value;
	int line; // Line counter after the call.
};

std::vector<Item> read_all(VariantParser::Stream &p_stream, bool p_simple, std::string *r_message = nullptr) {
	std::vector<Item> items;
	int line = 1;
	String err_str;
	while (true) {
		VariantParser::Tag tag;
		String key;
		Variant value;
		const Error err = VariantParser::parse_tag_or_assign(&p_stream, line, err_str, tag, key, value, nullptr, p_simple);
		items.push_back({ err, to_std(tag.name), to_std(key), value, line });
		if (err != OK || items.size() > 100) {
			break;
		}
	}
	if (r_message) {
		*r_message = to_std(err_str);
	}
	return items;
}

std::vector<Item> read_all_text(const char *p_text, bool p_simple, std::string *r_message = nullptr) {
	VariantParser::StreamString ss;
	ss.s = String::from_utf8(p_text);
	return read_all(ss, p_simple, r_message);
}

TEST_F(VariantParserTest, SettingsFileOfTagsAndAssignments) {
	const char *text =
			"; Engine configuration file.\n"
			"config_version=5\n"
			"\n"
			"[application]\n"
			"\n"
			"config/name=\"Demo\"\n"
			"run/main scene = \"res://main.scn\"\n"
			"\"quoted key=;\" = [1,\n"
			"2]\n"
			"[ spaced \\] tag ]\n"
			"a\n"
			"[not_a_tag]\n"
			"b=1\n"
			"trailing_key";
	const std::vector<Item> items = read_all_text(text, true);
	struct Expected {
		Error err;
		const char *tag;
		const char *key;
		Variant value;
		int line;
	};
	Array list;
	list.push_back(int64_t(1));
	list.push_back(int64_t(2));
	const Expected expected[] = {
		{ OK, "", "config_version", int64_t(5), 2 },
		{ OK, "application", "", Variant(), 4 },
		{ OK, "", "config/name", "Demo", 6 },
		{ OK, "", "run/mainscene", "res://main.scn", 7 },
		{ OK, "", "quoted key=;", list, 9 },
		{ OK, "spaced \\] tag", "", Variant(), 10 },
		{ OK, "", "a[not_a_tag]b", int64_t(1), 13 },
		{ ERR_FILE_EOF, "", "", Variant(), 14 },
	};
	ASSERT_EQ(items.size(), std::size(expected));
	for (size_t i = 0; i < items.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(items[i].err, expected[i].err);
		EXPECT_EQ(items[i].key, expected[i].key);
		if (items[i].key.empty()) {
			EXPECT_EQ(items[i].tag, expected[i].tag);
		} else {
			EXPECT_TRUE(items[i].value == expected[i].value) << to_std(items[i].value.stringify());
		}
		EXPECT_EQ(items[i].line, expected[i].line);
	}
}

TEST_F(VariantParserTest, FullTags) {
	const char *text =
			"[gd_scene load_steps=2 format=3]\n"
			"[ext_resource type=\"Texture\" path=\"res://icon.png\" id=\"1\"]\n"
			"[node.sub:part name=\"A\" name=\"B\"]\n"
			"position = Vector2(1, 2)\n";
	const std::vector<Item> items = read_all_text(text, false);
	ASSERT_EQ(items.size(), 5u);
	EXPECT_EQ(items[0].tag, "gd_scene");
	EXPECT_EQ(items[1].tag, "ext_resource");
	EXPECT_EQ(items[2].tag, "node.sub:part");
	EXPECT_EQ(items[3].key, "position");
	EXPECT_TRUE(items[3].value == Variant(Vector2(1, 2)));
	EXPECT_EQ(items[4].err, ERR_FILE_EOF);

	VariantParser::StreamString ss;
	ss.s = "[node name=\"A\" name=\"B\" index=2]";
	VariantParser::Tag tag;
	int line = 1;
	String err;
	ASSERT_EQ(VariantParser::parse_tag(&ss, line, err, tag), OK);
	EXPECT_EQ(tag.fields.size(), 2u);
	EXPECT_TRUE(tag.fields["name"] == Variant("B"));
	EXPECT_TRUE(tag.fields["index"] == Variant(int64_t(2)));

	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "[tag x=1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'tag'" },
		{ "[1]", ERR_PARSE_ERROR, "Expected identifier (tag name)" },
		{ "[a x]", ERR_PARSE_ERROR, "Expected '=' after identifier" },
		{ "[a x=1 .y=2]", ERR_PARSE_ERROR, "Expected identifier" },
		{ "[a. 1]", ERR_PARSE_ERROR, "Expected identifier" },
		{ "[a x=]", ERR_PARSE_ERROR, "Expected value, got '']''" },
		{ "[a x=\"oops]", ERR_PARSE_ERROR, "Expected value, got 'ERROR'" },
		{ "x", ERR_PARSE_ERROR, "Expected '['" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		VariantParser::StreamString cs;
		cs.s = c.text;
		VariantParser::Tag t;
		String msg;
		int ln = 1;
		EXPECT_EQ(VariantParser::parse_tag(&cs, ln, msg, t), c.err);
		EXPECT_EQ(to_std(msg), c.message);
	}

	VariantParser::StreamString empty;
	EXPECT_EQ(VariantParser::parse_tag(&empty, line, err, tag), ERR_FILE_EOF);
}

TEST_F(VariantParserTest, TagAndAssignmentErrors) {
	std::string message;
	std::vector<Item> items = read_all_text("[abc", true, &message);
	EXPECT_EQ(items.back().err, ERR_PARSE_ERROR);
	EXPECT_EQ(message, "Unexpected EOF while parsing simple tag");

	items = read_all_text("\"abc", true, &message);
	EXPECT_EQ(items.back().err, ERR_PARSE_ERROR);
	EXPECT_EQ(message, "Unterminated string");

	items = read_all_text("k = [1, 2", true, &message);
	EXPECT_EQ(items.back().err, ERR_FILE_CORRUPT);

	items = read_all_text("; comment without line feed", true);
	ASSERT_EQ(items.size(), 1u);
	EXPECT_EQ(items[0].err, ERR_FILE_EOF);
}

TEST_F(VariantParserTest, KeysFromByteStreams) {
	// Unquoted keys keep one character per byte; quoted keys are decoded.
	ByteStream bytes("\xC3\xA9=1\n\"\xC3\xA9\"=2\n[\xC3\xA9]\n");
	const std::vector<Item> items = read_all(bytes, true);
	ASSERT_EQ(items.size(), 4u);
	EXPECT_EQ(items[0].key, "\xC3\x83\xC2\xA9");
	EXPECT_EQ(items[1].key, "\xC3\xA9");
	EXPECT_EQ(items[2].tag, "\xC3\xA9");
	EXPECT_EQ(items[3].err, ERR_FILE_EOF);
}

} // namespace
