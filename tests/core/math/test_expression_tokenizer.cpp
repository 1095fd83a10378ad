#include "core/math/expression_tokenizer.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

using Tokenizer = ExpressionTokenizer;

std::string utf8_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Compact text of one token: its display name, then "=" and the value for
// kinds that carry one (constants always, so a null constant shows "nil").
std::string describe(const Tokenizer::Token &p_token) {
	std::string out = Tokenizer::token_name[p_token.type];
	const Tokenizer::Value &v = p_token.value;
	if (v.kind == Tokenizer::Value::NIL && p_token.type != Tokenizer::TK_CONSTANT) {
		return out;
	}
	out += "=";
	switch (v.kind) {
		case Tokenizer::Value::NIL:
			out += "nil";
			break;
		case Tokenizer::Value::BOOL:
			out += v.boolean ? "bool:true" : "bool:false";
			break;
		case Tokenizer::Value::INT:
			out += "int:" + std::to_string(v.integer);
			break;
		case Tokenizer::Value::FLOAT:
			if (std::isnan(v.real)) {
				out += "float:nan";
			} else if (std::isinf(v.real)) {
				out += v.real > 0 ? "float:inf" : "float:-inf";
			} else {
				char buf[64];
				snprintf(buf, sizeof(buf), "%.15g", v.real);
				out += std::string("float:") + buf;
			}
			break;
		case Tokenizer::Value::STRING:
			out += "str:" + utf8_of(v.string);
			break;
	}
	return out;
}

int64_t fake_type_by_name(const String &p_name) {
	if (p_name == "int") {
		return 2;
	}
	if (p_name == "String") {
		return 4;
	}
	if (p_name == "Vector2") {
		return 5;
	}
	if (p_name == "Nil") {
		return 0;
	}
	return Tokenizer::type_not_found;
}

bool fake_has_utility_function(const String &p_name) {
	return p_name == "sin" || p_name == "lerp" || p_name == "str" || p_name == "int";
}

// Tokens of the whole text, space-separated, up to and including EOF or ERROR.
struct LexResult {
	std::string tokens;
	std::string error;
	bool error_set = false;
	int32_t read_pos = 0;
};

LexResult lex(const String &p_text, bool p_with_lookup = true) {
	Tokenizer tk;
	tk.text = p_text;
	if (p_with_lookup) {
		tk.names.get_type_by_name = fake_type_by_name;
		tk.names.has_utility_function = fake_has_utility_function;
	}
	LexResult r;
	for (int guard = 0; guard < 1000; guard++) {
		Tokenizer::Token t;
		const Error err = tk.read_token(t);
		EXPECT_EQ(err, t.type == Tokenizer::TK_ERROR ? ERR_PARSE_ERROR : OK);
		if (!r.tokens.empty()) {
			r.tokens += " ";
		}
		r.tokens += describe(t);
		if (t.type == Tokenizer::TK_EOF || t.type == Tokenizer::TK_ERROR) {
			break;
		}
	}
	r.error = utf8_of(tk.error_text);
	r.error_set = tk.error_set;
	r.read_pos = tk.read_pos;
	return r;
}

struct SequenceCase {
	const char *text; // UTF-8
	const char *tokens;
};

const SequenceCase sequence_cases[] = {
	{ "", "EOF" },
	{ " \t\r\n\x01\x1f ", "EOF" },
	{ "{}[]():,", "CURLY BRACKET OPEN CURLY BRACKET CLOSE BRACKET OPEN BRACKET CLOSE PARENTHESIS OPEN PARENTHESIS CLOSE COLON COMMA EOF" },
	{ "+-*/%^~", "OP ADD OP SUB OP MUL OP DIV OP MOD OP BIT XOR OP BIT INVERT EOF" },
	{ "a==b", "IDENTIFIER=str:a OP EQUAL IDENTIFIER=str:b EOF" },
	{ "a == b", "IDENTIFIER=str:a OP EQUAL IDENTIFIER=str:b EOF" },
	{ "! != !x", "OP NOT OP NOT EQUAL OP NOT IDENTIFIER=str:x EOF" },
	{ "& && | || * **", "OP BIT AND OP AND OP BIT OR OP OR OP MUL OP POW EOF" },
	{ "< <= << > >= >>", "OP LESS OP LESS EQUAL OP SHIFT LEFT OP GREATER OP GREATER EQUAL OP SHIFT RIGHT EOF" },
	// Longest match takes two characters at most.
	{ "***<<<>>>&&&|||!===", "OP POW OP MUL OP SHIFT LEFT OP LESS OP SHIFT RIGHT OP GREATER OP AND OP BIT AND OP OR OP BIT OR OP NOT EQUAL OP EQUAL EOF" },
	{ "$0 $12", "OP INPUT=int:0 OP INPUT=int:12 EOF" },
	{ "$007x", "OP INPUT=int:7 IDENTIFIER=str:x EOF" },
	{ "$2147483647", "OP INPUT=int:2147483647 EOF" },
	// Keywords, exact and case-sensitive.
	{ "in not or and self", "OP IN OP NOT OP OR OP AND SELF EOF" },
	{ "null true false", "CONSTANT=nil CONSTANT=bool:true CONSTANT=bool:false EOF" },
	{ "PI TAU INF NAN", "CONSTANT=float:3.14159265358979 CONSTANT=float:6.28318530717959 CONSTANT=float:inf CONSTANT=float:nan EOF" },
	{ "True pi Null IN Self inside", "IDENTIFIER=str:True IDENTIFIER=str:pi IDENTIFIER=str:Null IDENTIFIER=str:IN IDENTIFIER=str:Self IDENTIFIER=str:inside EOF" },
	{ "Vector2 sin foo int", "BASIC TYPE=int:5 BUILTIN FUNC=str:sin IDENTIFIER=str:foo BASIC TYPE=int:2 EOF" },
	{ "Nil", "BASIC TYPE=int:0 EOF" },
	{ "_a1 a_b2c", "IDENTIFIER=str:_a1 IDENTIFIER=str:a_b2c EOF" },
	{ "été Δx 变量", "IDENTIFIER=str:été IDENTIFIER=str:Δx IDENTIFIER=str:变量 EOF" },
	{ "a.b", "IDENTIFIER=str:a PERIOD IDENTIFIER=str:b EOF" },
	{ "a.b()", "IDENTIFIER=str:a PERIOD IDENTIFIER=str:b PARENTHESIS OPEN PARENTHESIS CLOSE EOF" },
	{ ". .", "PERIOD PERIOD EOF" },
	// Numbers.
	{ "12 0 007", "CONSTANT=int:12 CONSTANT=int:0 CONSTANT=int:7 EOF" },
	{ "1.5 .5 2e3 1e-2 1E+2 3.", "CONSTANT=float:1.5 CONSTANT=float:0.5 CONSTANT=float:2000 CONSTANT=float:0.01 CONSTANT=float:100 CONSTANT=float:3 EOF" },
	{ "1.5.3", "CONSTANT=float:1.5 CONSTANT=float:0.3 EOF" },
	{ "1..", "CONSTANT=float:1 PERIOD EOF" },
	{ "1e", "CONSTANT=float:1 EOF" },
	{ "1e+-2", "CONSTANT=float:1 OP SUB CONSTANT=int:2 EOF" },
	{ "1e2+3", "CONSTANT=float:100 OP ADD CONSTANT=int:3 EOF" },
	{ "1e2e3", "CONSTANT=float:100 IDENTIFIER=str:e3 EOF" },
	{ "1.5e2.5", "CONSTANT=float:150 CONSTANT=float:0.5 EOF" },
	{ "0x1F 0XfF 0x1e", "CONSTANT=int:31 CONSTANT=int:255 CONSTANT=int:30 EOF" },
	{ "0x1g", "CONSTANT=int:1 IDENTIFIER=str:g EOF" },
	{ "0b101 0B11", "CONSTANT=int:5 CONSTANT=int:3 EOF" },
	{ "0b12", "CONSTANT=int:1 CONSTANT=int:2 EOF" },
	{ "0b ", "CONSTANT=int:0 EOF" },
	// Only a leading "0" opens a prefix.
	{ "00x1 10b1", "CONSTANT=int:0 IDENTIFIER=str:x1 CONSTANT=int:10 IDENTIFIER=str:b1 EOF" },
	{ "12abc", "CONSTANT=int:12 IDENTIFIER=str:abc EOF" },
	{ "-3", "OP SUB CONSTANT=int:3 EOF" },
	{ "9223372036854775807", "CONSTANT=int:9223372036854775807 EOF" },
	{ "0x7fffffffffffffff", "CONSTANT=int:9223372036854775807 EOF" },
	// Strings.
	{ "\"abc\" 'abc'", "CONSTANT=str:abc CONSTANT=str:abc EOF" },
	{ "\"\"", "CONSTANT=str: EOF" },
	{ "\"it's\" 'say \"hi\"'", "CONSTANT=str:it's CONSTANT=str:say \"hi\" EOF" },
	{ R"("a\"b\\c\'d\qe")", "CONSTANT=str:a\"b\\c'dqe EOF" },
	{ R"("\b\f\n\r\t")", "CONSTANT=str:\b\f\n\r\t EOF" },
	{ R"('\u00e9')", "CONSTANT=str:é EOF" },
	{ R"('\u00E9\u4e2D')", "CONSTANT=str:é中 EOF" },
	{ R"('\ud83d\ude00')", "CONSTANT=str:😀 EOF" },
	{ R"('\U01F600')", "CONSTANT=str:😀 EOF" },
	{ R"('\u00e9x')", "CONSTANT=str:éx EOF" },
	{ R"("\u12345")", "CONSTANT=str:ሴ5 EOF" },
	{ "'é 😀 \t'", "CONSTANT=str:é 😀 \t EOF" },
	{ "f(\"x\",$1)", "IDENTIFIER=str:f PARENTHESIS OPEN CONSTANT=str:x COMMA OP INPUT=int:1 PARENTHESIS CLOSE EOF" },
	{ "{\"k\": [1, 2.0]}", "CURLY BRACKET OPEN CONSTANT=str:k COLON BRACKET OPEN CONSTANT=int:1 COMMA CONSTANT=float:2 BRACKET CLOSE CURLY BRACKET CLOSE EOF" },
};

TEST(ExpressionTokenizer, TokenSequences) {
	for (const SequenceCase &c : sequence_cases) {
		SCOPED_TRACE(c.text);
		const LexResult r = lex(String::from_utf8(c.text));
		EXPECT_EQ(r.tokens, c.tokens);
		EXPECT_FALSE(r.error_set);
		EXPECT_EQ(r.error, "");
	}
}

struct ErrorCase {
	const char *text; // UTF-8
	const char *tokens;
	const char *error;
	int32_t read_pos; // where reading stopped
};

const ErrorCase error_cases[] = {
	{ "a = b", "IDENTIFIER=str:a ERROR", "Expected '='", 3 },
	{ "=", "ERROR", "Expected '='", 1 },
	{ "$x", "ERROR", "Expected number after '$'", 1 },
	{ "1 + $", "CONSTANT=int:1 OP ADD ERROR", "Expected number after '$'", 5 },
	{ "$ 1", "ERROR", "Expected number after '$'", 1 },
	{ "'abc", "ERROR", "Unterminated String", 4 },
	{ "\"abc'", "ERROR", "Unterminated String", 5 },
	{ "'abc\\", "ERROR", "Unterminated String", 5 },
	{ "'abc\\'", "ERROR", "Unterminated String", 6 },
	{ R"('\u12)", "ERROR", "Unterminated String", 5 },
	{ R"('\U01F60)", "ERROR", "Unterminated String", 8 },
	{ R"('\u12g4')", "ERROR", "Malformed hex constant in string", 6 },
	{ R"('\U01F6z0')", "ERROR", "Malformed hex constant in string", 8 },
	{ R"('\u 123')", "ERROR", "Malformed hex constant in string", 4 },
	{ R"('\ude00')", "ERROR", "Invalid UTF-16 sequence in string, unpaired trail surrogate", 7 },
	{ R"('\ud83dx')", "ERROR", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 8 },
	{ R"('\ud83d')", "ERROR", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 8 },
	{ R"('\ud83d\ud83d')", "ERROR", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 13 },
	{ R"('\ud83d\n')", "ERROR", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 9 },
	{ R"('\ud83d\u0041')", "ERROR", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 13 },
	// Six digits reach the lead range too.
	{ R"('\U00D83D\U00DE00' '\U00DE00')", "CONSTANT=str:😀 ERROR", "Invalid UTF-16 sequence in string, unpaired trail surrogate", 28 },
	{ "#", "ERROR", "Unexpected character.", 1 },
	{ "a;b", "IDENTIFIER=str:a ERROR", "Unexpected character.", 2 },
	{ "?", "ERROR", "Unexpected character.", 1 },
	{ "\\", "ERROR", "Unexpected character.", 1 },
	{ "`", "ERROR", "Unexpected character.", 1 },
	{ "@", "ERROR", "Unexpected character.", 1 },
	{ "\x7f", "ERROR", "Unexpected character.", 1 },
	{ "1 €", "CONSTANT=int:1 ERROR", "Unexpected character.", 3 },
};

TEST(ExpressionTokenizer, LexicalErrors) {
	for (const ErrorCase &c : error_cases) {
		SCOPED_TRACE(c.text);
		const LexResult r = lex(String::from_utf8(c.text));
		EXPECT_EQ(r.tokens, c.tokens);
		EXPECT_TRUE(r.error_set);
		EXPECT_EQ(r.error, c.error);
		EXPECT_EQ(r.read_pos, c.read_pos);
	}
}

// A NUL code point ends the text for the tokenizer and unterminates strings.
TEST(ExpressionTokenizer, NulCodePoint) {
	const char32_t with_nul[] = { 'a', ' ', 0, 'b' };
	String text;
	text.append_unchecked(with_nul, 4);
	ASSERT_EQ(text.length(), 4);
	EXPECT_EQ(lex(text).tokens, "IDENTIFIER=str:a EOF");

	const char32_t nul_in_string[] = { '\'', 'a', 0, '\'' };
	String quoted;
	quoted.append_unchecked(nul_in_string, 4);
	const LexResult r = lex(quoted);
	EXPECT_EQ(r.tokens, "ERROR");
	EXPECT_EQ(r.error, "Unterminated String");
	EXPECT_EQ(r.read_pos, 3);

	const char32_t nul_in_escape[] = { '\'', '\\', 'u', '1', 0, '\'' };
	String escaped;
	escaped.append_unchecked(nul_in_escape, 6);
	EXPECT_EQ(lex(escaped).error, "Unterminated String");

	const char32_t nul_after_backslash[] = { '\'', '\\', 0, '\'' };
	String backslash;
	backslash.append_unchecked(nul_after_backslash, 4);
	EXPECT_EQ(lex(backslash).error, "Unterminated String");
}

TEST(ExpressionTokenizer, FirstErrorWinsAndReadingGoesOn) {
	Tokenizer tk;
	tk.text = "= $ #";
	Tokenizer::Token t;
	EXPECT_EQ(tk.read_token(t), ERR_PARSE_ERROR);
	EXPECT_EQ(tk.read_token(t), ERR_PARSE_ERROR);
	EXPECT_EQ(t.type, Tokenizer::TK_ERROR);
	EXPECT_EQ(tk.read_token(t), ERR_PARSE_ERROR);
	EXPECT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(t.type, Tokenizer::TK_EOF);
	// Reading at the end keeps giving EOF.
	EXPECT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(t.type, Tokenizer::TK_EOF);
	EXPECT_EQ(tk.error_text, "Expected '='");

	// An error recorded by the parser also blocks later lexical errors.
	Tokenizer other;
	other.text = "#";
	other.set_error("Expected ')'");
	EXPECT_EQ(other.read_token(t), ERR_PARSE_ERROR);
	EXPECT_EQ(other.error_text, "Expected ')'");
}

// The parser looks ahead by saving read_pos and restoring it.
TEST(ExpressionTokenizer, RestoredPositionRereadsTheSameToken) {
	Tokenizer tk;
	tk.text = "foo(0x1F, 'a\\u00e9')";
	Tokenizer::Token t;
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(describe(t), "IDENTIFIER=str:foo");
	EXPECT_EQ(tk.read_pos, 3);
	ASSERT_EQ(tk.read_token(t), OK);
	const int32_t saved = tk.read_pos;
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(describe(t), "CONSTANT=int:31");
	tk.read_pos = saved;
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(describe(t), "CONSTANT=int:31");
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(t.type, Tokenizer::TK_COMMA);
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(describe(t), "CONSTANT=str:aé");
	EXPECT_EQ(tk.read_pos, 19);

	// A position outside the text reads as the end, never out of bounds.
	tk.read_pos = -5;
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(t.type, Tokenizer::TK_EOF);
	tk.read_pos = 1000;
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(t.type, Tokenizer::TK_EOF);
}

// Value-type and utility-function names come from the hooks; without them
// those names are plain identifiers, and a value type wins over a utility
// function of the same name.
TEST(ExpressionTokenizer, NameLookupHooks) {
	EXPECT_EQ(lex("Vector2 sin int foo", false).tokens, "IDENTIFIER=str:Vector2 IDENTIFIER=str:sin IDENTIFIER=str:int IDENTIFIER=str:foo EOF");
	EXPECT_EQ(lex("int lerp String").tokens, "BASIC TYPE=int:2 BUILTIN FUNC=str:lerp BASIC TYPE=int:4 EOF");
	// Keywords are tested before the hooks.
	Tokenizer tk;
	tk.text = "self null";
	tk.names.get_type_by_name = [](const String &) -> int64_t { return 7; };
	tk.names.has_utility_function = [](const String &) { return true; };
	Tokenizer::Token t;
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(t.type, Tokenizer::TK_SELF);
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(describe(t), "CONSTANT=nil");
}

TEST(ExpressionTokenizer, DisplayNames) {
	const std::string expected[] = {
		"CURLY BRACKET OPEN", "CURLY BRACKET CLOSE", "BRACKET OPEN", "BRACKET CLOSE",
		"PARENTHESIS OPEN", "PARENTHESIS CLOSE", "IDENTIFIER", "BUILTIN FUNC", "SELF",
		"CONSTANT", "BASIC TYPE", "COLON", "COMMA", "PERIOD", "OP IN", "OP EQUAL",
		"OP NOT EQUAL", "OP LESS", "OP LESS EQUAL", "OP GREATER", "OP GREATER EQUAL",
		"OP AND", "OP OR", "OP NOT", "OP ADD", "OP SUB", "OP MUL", "OP DIV", "OP MOD",
		"OP POW", "OP SHIFT LEFT", "OP SHIFT RIGHT", "OP BIT AND", "OP BIT OR",
		"OP BIT XOR", "OP BIT INVERT", "OP INPUT", "EOF", "ERROR"
	};
	static_assert(Tokenizer::TK_MAX == 39);
	for (int i = 0; i < Tokenizer::TK_MAX; i++) {
		EXPECT_EQ(Tokenizer::token_name[i], expected[i]) << i;
	}
}

// Number texts go to the string library's parsers as collected, prefix and
// all, so their own reports (a prefix without digits, overflow) come through.
TEST(ExpressionTokenizer, NumberTextsReachTheStringParsers) {
	testing::internal::CaptureStderr();
	const LexResult hex = lex("0x ");
	const std::string hex_report = testing::internal::GetCapturedStderr();
	EXPECT_EQ(hex.tokens, "CONSTANT=int:0 EOF");
	EXPECT_NE(hex_report.find("0x"), std::string::npos) << hex_report;

	testing::internal::CaptureStderr();
	const LexResult big = lex("99999999999999999999");
	const std::string big_report = testing::internal::GetCapturedStderr();
	EXPECT_EQ(big.tokens, "CONSTANT=int:9223372036854775807 EOF");
	EXPECT_NE(big_report.find("ERROR"), std::string::npos);
	EXPECT_FALSE(big.error_set);
}

// Unescaped code points are appended through the string's checked append,
// which replaces what it cannot hold; escapes that are no surrogates do too.
TEST(ExpressionTokenizer, UncheckedCodePointsGoThroughTheStringAppend) {
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	const LexResult r = lex(R"('\U110000' '\u0000')");
	const std::string reports = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
	EXPECT_EQ(r.tokens, "CONSTANT=str:\xEF\xBF\xBD CONSTANT=str:\xEF\xBF\xBD EOF");
	EXPECT_FALSE(r.error_set);
	EXPECT_NE(reports.find("110000"), std::string::npos) << reports;
	EXPECT_NE(reports.find("NUL"), std::string::npos) << reports;
}

TEST(ExpressionTokenizer, ConstantWordsHaveExactValues) {
	Tokenizer tk;
	tk.text = "PI TAU INF NAN";
	Tokenizer::Token t;
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(t.value.real, 3.141592653589793);
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_EQ(t.value.real, 6.283185307179586);
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_TRUE(std::isinf(t.value.real) && t.value.real > 0);
	ASSERT_EQ(tk.read_token(t), OK);
	EXPECT_TRUE(std::isnan(t.value.real));
}

// Random texts never crash, read out of bounds or stall: each token moves
// forward within the text until EOF or an error.
TEST(ExpressionTokenizer, RandomTextsStayInBounds) {
	std::mt19937 rng(20261217);
	const char32_t alphabet[] = {
		'0', '1', '9', 'x', 'X', 'b', 'B', 'e', 'E', 'f', '.', '+', '-', '$', '"', '\'',
		'\\', 'u', 'U', 'd', '8', '3', 'a', '=', '<', '>', '!', '&', '|', '*', ' ', 0,
		'#', '_', 0xe9, 0xd83d, 0xde00, 0x1f600, 0x110000, 0xffffffff
	};
	// Invalid code points inside literals are reported by the string append;
	// keep that noise out of the test log.
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	for (int round = 0; round < 3000; round++) {
		const int len = int(rng() % 24);
		String text;
		for (int i = 0; i < len; i++) {
			char32_t c;
			switch (rng() % 3) {
				case 0:
					c = char32_t(rng() % 256);
					break;
				case 1:
					c = alphabet[rng() % (sizeof(alphabet) / sizeof(alphabet[0]))];
					break;
				default:
					c = char32_t(rng());
					break;
			}
			text.append_unchecked(&c, 1);
		}
		ASSERT_EQ(text.length(), len);

		Tokenizer tk;
		tk.text = text;
		Tokenizer::Token t;
		int tokens = 0;
		while (true) {
			const int32_t before = tk.read_pos;
			const Error err = tk.read_token(t);
			ASSERT_LE(tk.read_pos, len);
			ASSERT_GE(tk.read_pos, before);
			ASSERT_EQ(err == OK, t.type != Tokenizer::TK_ERROR);
			if (tk.error_set) {
				ASSERT_FALSE(tk.error_text.is_empty());
			}
			if (t.type == Tokenizer::TK_EOF) {
				break;
			}
			// Any token but EOF consumes at least one code point.
			ASSERT_GT(tk.read_pos, before);
			ASSERT_LE(++tokens, len);
		}
	}
	testing::internal::GetCapturedStderr();
	testing::internal::GetCapturedStdout();
}

} // namespace
