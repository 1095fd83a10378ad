#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

std::string u8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// Test texts are written in UTF-8 and decoded explicitly, so non-ASCII
// code points can be spelled out.
String s8(const char *p_utf8) {
	return String::from_utf8(p_utf8);
}

bool shares_buffer(const String &p_a, const String &p_b) {
	return p_a.size() > 0 && p_a.get_data() == p_b.get_data();
}

// Units stored as they are, for texts holding 0 or surrogates.
String raw(std::initializer_list<char32_t> p_units) {
	String s;
	s.append_unchecked(p_units.begin(), (int64_t)p_units.size());
	return s;
}

// Records every report the error handlers receive.
class StringEditReports : public testing::Test {
protected:
	struct Report {
		std::string function;
		std::string error;
		std::string message;
	};
	std::vector<Report> reports;
	ErrorHandlerList handler;
	bool saved_ready = false;

	static void record(void *p_self, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<StringEditReports *>(p_self)->reports.push_back({ p_function, p_error, p_message });
	}

	void SetUp() override {
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		handler.errfunc = record;
		handler.userdata = this;
		add_error_handler(&handler);
		testing::internal::CaptureStderr();
	}

	void TearDown() override {
		(void)testing::internal::GetCapturedStderr();
		remove_error_handler(&handler);
		os_printing_ready = saved_ready;
	}

	void expect_one_report(const char *p_function, const std::string &p_error, const std::string &p_message) {
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, p_function);
		EXPECT_EQ(reports[0].error, p_error);
		EXPECT_EQ(reports[0].message, p_message);
		reports.clear();
	}
};

// ---------------------------------------------------------------------------
// Replacing and removing.

struct ReplaceCase {
	const char *text;
	const char *key;
	const char *with;
	const char *expected;
};

const ReplaceCase replace_cases[] = {
	{ "aaa", "aa", "b", "ba" },
	{ "abcabc", "bc", "X", "aXaX" },
	{ "abc", "abc", "", "" },
	{ "aaaa", "a", "bb", "bbbbbbbb" },
	{ "a.b.c", ".", "", "abc" },
	{ "abc", "", "x", "abc" },
	{ "abc", "x", "y", "abc" },
	{ "", "a", "b", "" },
	{ "\xc3\x9f\xc3\x9f", "\xc3\x9f", "ss", "ssss" },
	{ "x\xe2\x82\xacy", "\xe2\x82\xac", "EUR", "xEURy" },
};

class Replace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, EveryOccurrence) {
	const ReplaceCase &c = GetParam();
	EXPECT_EQ(u8(s8(c.text).replace(s8(c.key), s8(c.with))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(String, Replace, testing::ValuesIn(replace_cases));

TEST(StringEdit, ReplaceWithNothingToDoSharesTheSource) {
	const String text = "abc";
	EXPECT_TRUE(shares_buffer(text.replace("x", "y"), text));
	EXPECT_TRUE(shares_buffer(text.replace(String(), String("y")), text));
	EXPECT_TRUE(shares_buffer(text.replacen("X", "y"), text));
	EXPECT_TRUE(shares_buffer(text.replace_first("x", "y"), text));
}

TEST(StringEdit, ReplaceCStringFormsAreLatin1) {
	EXPECT_EQ(u8(s8("caf\xc3\xa9").replace("\xe9", "e")), "cafe");
	EXPECT_EQ(u8(String("cafe").replace("e", "\xe9")), "caf\xc3\xa9");
	EXPECT_EQ(u8(String("a-b-c").replace_first("-", "+")), "a+b-c");
}

TEST(StringEdit, ReplacenIgnoresCase) {
	EXPECT_EQ(u8(String("Hello").replacen("L", "_")), "He__o");
	EXPECT_EQ(u8(String("Hello").replacen(String("LL"), String("y"))), "Heyo");
	EXPECT_EQ(u8(s8("\xc3\x84"
					"BC\xc3\xa4")
						 .replacen(s8("\xc3\xa4"), String("x"))),
			"xBCx");
	// The case-sensitive form leaves other cases alone.
	EXPECT_EQ(u8(String("Hello").replace("L", "_")), "Hello");
}

TEST(StringEdit, ReplaceFirst) {
	EXPECT_EQ(u8(String("a.b.c").replace_first(String("."), String("/"))), "a/b.c");
	EXPECT_EQ(u8(String("abab").replace_first(String("ab"), String())), "ab");
	EXPECT_EQ(u8(String("ab").replace_first(String("ab"), String())), "");
	EXPECT_EQ(u8(String("abc").replace_first(String(""), String("x"))), "abc");
}

TEST_F(StringEditReports, ReplaceCharAndChars) {
	const String text = "a-b_c-";
	EXPECT_EQ(u8(text.replace_char(U'-', U'+')), "a+b_c+");
	EXPECT_EQ(u8(s8("x\xc3\xa9").replace_char(U'\u00e9', U'\U0001F600')), "x\xf0\x9f\x98\x80");
	EXPECT_TRUE(shares_buffer(text.replace_char(0, U'x'), text));
	EXPECT_TRUE(shares_buffer(text.replace_char(U'z', U'x'), text));

	EXPECT_EQ(u8(text.replace_chars("-_", U' ')), "a b c ");
	EXPECT_EQ(u8(text.replace_chars(String("-_"), U' ')), "a b c ");
	EXPECT_EQ(u8(text.replace_chars("-", U' ')), "a b_c ");
	EXPECT_EQ(u8(s8("\xc3\xa9t\xc3\xa9").replace_chars("\xe9", U'e')), "ete");
	EXPECT_TRUE(shares_buffer(text.replace_chars("", U' '), text));
	EXPECT_TRUE(shares_buffer(text.replace_chars("xyz", U' '), text));
	EXPECT_TRUE(reports.empty());

	// A replacement of 0 is refused before anything else, even for a key of 0.
	EXPECT_TRUE(shares_buffer(text.replace_char(0, 0), text));
	expect_one_report("replace_char", "Condition \"p_with == 0\" is true. Returning: *this", "`with` must not be the NUL character.");
	EXPECT_TRUE(shares_buffer(text.replace_chars("", 0), text));
	expect_one_report("_replace_chars_common", "Condition \"p_with == 0\" is true. Returning: p_this", "`with` must not be the NUL character.");
}

TEST(StringEdit, RemoveCharAndChars) {
	const String text = "banana";
	EXPECT_EQ(u8(text.remove_char(U'a')), "bnn");
	EXPECT_EQ(u8(text.remove_char(U'b')), "anana");
	EXPECT_EQ(u8(String("aaa").remove_char(U'a')), "");
	EXPECT_TRUE(shares_buffer(text.remove_char(0), text));
	EXPECT_TRUE(shares_buffer(text.remove_char(U'z'), text));

	EXPECT_EQ(u8(String("a-b_c").remove_chars("-_")), "abc");
	EXPECT_EQ(u8(String("a-b_c").remove_chars(String("_-"))), "abc");
	EXPECT_EQ(u8(s8("\xc3\xa9t\xc3\xa9!").remove_chars("\xe9!")), "t");
	EXPECT_EQ(u8(text.remove_chars("n")), "baaa");
	EXPECT_TRUE(shares_buffer(text.remove_chars(""), text));
	EXPECT_TRUE(shares_buffer(text.remove_chars("xyz"), text));

	// The result holds only the kept code points.
	const String removed = String("abcabc").remove_chars("bc");
	EXPECT_EQ(removed.length(), 2);
	EXPECT_EQ(removed[2], 0u);
}

// ---------------------------------------------------------------------------
// Positions and pieces.

struct SubstrCase {
	int from;
	int chars;
	const char *expected;
};

const SubstrCase substr_cases[] = {
	{ 1, -1, "ello" },
	{ 2, 100, "llo" },
	{ 1, INT_MAX, "ello" },
	{ 4, 1, "o" },
	{ 0, 2, "he" },
	{ -1, -1, "" },
	{ -1, 3, "" },
	{ 5, -1, "" },
	{ 9, 1, "" },
	{ 0, 0, "" },
	{ 1, -2, "" },
};

class Substr : public testing::TestWithParam<SubstrCase> {};

TEST_P(Substr, Hello) {
	const SubstrCase &c = GetParam();
	EXPECT_EQ(u8(String("hello").substr(c.from, c.chars)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(String, Substr, testing::ValuesIn(substr_cases));

TEST(StringEdit, SubstrOfWholeTextIsShared) {
	const String text = "hello";
	EXPECT_TRUE(shares_buffer(text.substr(0, 5), text));
	EXPECT_TRUE(shares_buffer(text.substr(0), text));
	EXPECT_TRUE(shares_buffer(text.substr(0, INT_MAX), text));
	EXPECT_FALSE(shares_buffer(text.substr(0, 4), text));
}

TEST(StringEdit, SubstrKeepsUnitsAsTheyAre) {
	const String text = raw({ U'a', 0xd800, 0, U'b' });
	const String piece = text.substr(1, 2);
	ASSERT_EQ(piece.length(), 2);
	EXPECT_EQ(piece[0], 0xd800u);
	EXPECT_EQ(piece[1], 0u);
}

struct LeftRightCase {
	int n;
	const char *left;
	const char *right;
};

const LeftRightCase left_right_cases[] = {
	{ 3, "hel", "llo" },
	{ -2, "hel", "llo" },
	{ 0, "", "" },
	{ 5, "hello", "hello" },
	{ 10, "hello", "hello" },
	{ -5, "", "" },
	{ -10, "", "" },
	{ -1, "hell", "ello" },
};

class LeftRight : public testing::TestWithParam<LeftRightCase> {};

TEST_P(LeftRight, Hello) {
	const LeftRightCase &c = GetParam();
	const String text = "hello";
	EXPECT_EQ(u8(text.left(c.n)), c.left);
	EXPECT_EQ(u8(text.right(c.n)), c.right);
	if (c.n >= 5) {
		EXPECT_TRUE(shares_buffer(text.left(c.n), text));
		EXPECT_TRUE(shares_buffer(text.right(c.n), text));
	}
}

INSTANTIATE_TEST_SUITE_P(String, LeftRight, testing::ValuesIn(left_right_cases));

TEST(StringEdit, Insert) {
	const String text = "abc";
	EXPECT_EQ(u8(text.insert(1, "X")), "aXbc");
	EXPECT_EQ(u8(text.insert(0, "X")), "Xabc");
	EXPECT_EQ(u8(text.insert(3, "XY")), "abcXY");
	EXPECT_EQ(u8(text.insert(99, "X")), "abcX");
	EXPECT_EQ(u8(String().insert(0, "X")), "X");
	EXPECT_EQ(u8(s8("\xc3\xa9\xc3\xa9").insert(1, s8("\xe2\x82\xac"))), "\xc3\xa9\xe2\x82\xac\xc3\xa9");
	EXPECT_TRUE(shares_buffer(text.insert(-1, "X"), text));
	EXPECT_TRUE(shares_buffer(text.insert(1, ""), text));
}

TEST_F(StringEditReports, Erase) {
	const String text = "hello";
	EXPECT_EQ(u8(text.erase(1, 2)), "hlo");
	EXPECT_EQ(u8(text.erase(0)), "ello");
	EXPECT_EQ(u8(text.erase(4)), "hell");
	EXPECT_EQ(u8(text.erase(3, 100)), "hel");
	EXPECT_EQ(u8(text.erase(0, 5)), "");
	EXPECT_EQ(u8(text.erase(1, INT_MAX)), "h");
	EXPECT_TRUE(shares_buffer(text.erase(1, 0), text));
	EXPECT_TRUE(shares_buffer(text.erase(9, 1), text));
	EXPECT_TRUE(reports.empty());

	const String bad_pos = text.erase(-1, 1);
	EXPECT_EQ(bad_pos.size(), 0);
	expect_one_report("erase", "Condition \"p_pos < 0\" is true. Returning: \"\"",
			"Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero.");

	// The position is checked first.
	EXPECT_TRUE(text.erase(-2, -3).is_empty());
	expect_one_report("erase", "Condition \"p_pos < 0\" is true. Returning: \"\"",
			"Invalid starting position for `String.erase()`: -2. Starting position must be positive or zero.");

	const String bad_count = text.erase(1, -3);
	EXPECT_EQ(bad_count.size(), 0);
	expect_one_report("erase", "Condition \"p_chars < 0\" is true. Returning: \"\"",
			"Invalid character count for `String.erase()`: -3. Character count must be positive or zero.");
}

TEST_F(StringEditReports, Repeat) {
	EXPECT_EQ(u8(String("ab").repeat(3)), "ababab");
	EXPECT_EQ(u8(String("abc").repeat(7)), "abcabcabcabcabcabcabc");
	EXPECT_EQ(u8(s8("\xc3\xa9").repeat(5)), "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
	EXPECT_EQ(String("ab").repeat(0).size(), 0);
	EXPECT_EQ(String().repeat(5).size(), 0);
	const String once = "ab";
	EXPECT_TRUE(shares_buffer(once.repeat(1), once));
	// Every length up to 40 copies: the doubling must stop exactly.
	std::string expected;
	for (int n = 1; n <= 40; n++) {
		expected += "xyz";
		EXPECT_EQ(u8(String("xyz").repeat(n)), expected) << n;
	}
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(String("ab").repeat(-1).size(), 0);
	expect_one_report("repeat", "Condition \"p_count < 0\" is true. Returning: \"\"", "Parameter count should be a positive number.");

	// A result too long for a 32-bit length is refused instead of allocated.
	EXPECT_EQ(String("ab").repeat(INT_MAX).size(), 0);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "repeat");
}

TEST_F(StringEditReports, Pad) {
	EXPECT_EQ(u8(String("x").rpad(5, "ab")), "xabababab");
	EXPECT_EQ(u8(String("x").lpad(5, "ab")), "ababababx");
	EXPECT_EQ(u8(String("x").rpad(3)), "x  ");
	EXPECT_EQ(u8(String("7").lpad(3, "0")), "007");
	EXPECT_EQ(u8(String().lpad(2, "-")), "--");
	const String text = "hello";
	EXPECT_TRUE(shares_buffer(text.rpad(5), text));
	EXPECT_TRUE(shares_buffer(text.lpad(-3), text));
	EXPECT_TRUE(shares_buffer(text.rpad(9, ""), text));
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(String("x").rpad(INT_MAX, "ab").size(), 0);
	EXPECT_EQ(reports.size(), 1u);
}

TEST(StringEdit, ReverseAndBigrams) {
	EXPECT_EQ(u8(String("abc").reverse()), "cba");
	EXPECT_EQ(u8(s8("a\xc3\xa9\xf0\x9f\x98\x80").reverse()), "\xf0\x9f\x98\x80\xc3\xa9"
																	"a");
	const String one = "a";
	EXPECT_TRUE(shares_buffer(one.reverse(), one));
	EXPECT_TRUE(String().reverse().is_empty());

	const Vector<String> bigrams = String("abcd").bigrams();
	ASSERT_EQ(bigrams.size(), 3);
	EXPECT_EQ(u8(bigrams[0]), "ab");
	EXPECT_EQ(u8(bigrams[1]), "bc");
	EXPECT_EQ(u8(bigrams[2]), "cd");
	EXPECT_TRUE(one.bigrams().is_empty());
	EXPECT_TRUE(String().bigrams().is_empty());
}

// ---------------------------------------------------------------------------
// Trimming and quoting.

TEST(StringEdit, StripEdges) {
	EXPECT_EQ(u8(String("\t a \n").strip_edges()), "a");
	EXPECT_EQ(u8(String("   ").strip_edges()), "");
	EXPECT_EQ(u8(String(" a b ").strip_edges(true, false)), "a b ");
	EXPECT_EQ(u8(String(" a b ").strip_edges(false, true)), " a b");
	EXPECT_EQ(u8(raw({ 0, U'\x1f', U'a', U' ', 0 }).strip_edges()), "a");
	// Only code points up to 32 are whitespace here.
	EXPECT_EQ(u8(s8("\xc2\xa0"
					"a ")
						 .strip_edges()),
			"\xc2\xa0"
			"a");
	const String text = " a ";
	EXPECT_TRUE(shares_buffer(text.strip_edges(false, false), text));
	const String clean = "a";
	EXPECT_TRUE(shares_buffer(clean.strip_edges(), clean));
}

TEST(StringEdit, LstripRstrip) {
	EXPECT_EQ(u8(String("xxhixx").lstrip("x")), "hixx");
	EXPECT_EQ(u8(String("xxhixx").rstrip("x")), "xxhi");
	EXPECT_EQ(u8(String("abcba").lstrip("ab")), "cba");
	EXPECT_EQ(u8(String("abcba").rstrip("ab")), "abc");
	EXPECT_EQ(u8(String("aaa").lstrip("a")), "");
	EXPECT_EQ(u8(String("aaa").rstrip("a")), "");
	const String text = "  hi  ";
	EXPECT_TRUE(shares_buffer(text.lstrip(""), text));
	EXPECT_TRUE(shares_buffer(text.rstrip("x"), text));
}

TEST(StringEdit, TrimPrefixSuffix) {
	EXPECT_EQ(u8(String("res://a").trim_prefix("res://")), "a");
	EXPECT_EQ(u8(String("abab").trim_prefix(String("ab"))), "ab");
	EXPECT_EQ(u8(String("ab").trim_prefix("ab")), "");
	EXPECT_EQ(u8(String("main.gd").trim_suffix(".gd")), "main");
	EXPECT_EQ(u8(String("abab").trim_suffix(String("ab"))), "ab");
	EXPECT_EQ(u8(s8("\xc3\xa9t\xc3\xa9").trim_suffix("\xe9")), "\xc3\xa9t");
	const String text = "abc";
	EXPECT_TRUE(shares_buffer(text.trim_prefix("x"), text));
	EXPECT_TRUE(shares_buffer(text.trim_prefix(""), text));
	EXPECT_TRUE(shares_buffer(text.trim_suffix("abcd"), text));
}

TEST(StringEdit, StripEscapes) {
	EXPECT_EQ(u8(String("a\tb\nc\x1b").strip_escapes()), "abc");
	EXPECT_EQ(u8(String("\n\n").strip_escapes()), "");
	const String clean = "a b";
	EXPECT_TRUE(shares_buffer(clean.strip_escapes(), clean));
}

TEST(StringEdit, StripEscapesReplacesInvalidCodePoints) {
	const String text = raw({ U'a', 0xd800, U'\n', 0x110000, U'b' });
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	const String stripped = text.strip_escapes();
	const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	ASSERT_EQ(stripped.length(), 4);
	EXPECT_EQ(stripped[1], 0xfffdu);
	EXPECT_EQ(stripped[2], 0xfffdu);
	EXPECT_EQ(stripped[3], U'b');
	EXPECT_NE(printed.find("Unpaired surrogate (d800)"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Invalid unicode codepoint (110000)"), std::string::npos) << printed;
}

TEST(StringEdit, Quotes) {
	EXPECT_EQ(u8(String("a").enclosed_in("\"")), "\"a\"");
	EXPECT_EQ(u8(String().enclosed_in("'")), "''");
	EXPECT_EQ(u8(String("a").enclosed_in("**")), "**a**");

	struct {
		const char *text;
		bool enclosed;
		const char *without;
	} cases[] = {
		{ "\"a\"", true, "a" },
		{ "'a'", true, "a" },
		{ "\"\"", true, "" },
		{ "\"", true, "" },
		{ "'", true, "" },
		{ "\"a'", false, "\"a'" },
		{ "a\"", false, "a\"" },
		{ "a", false, "a" },
		{ "", false, "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).is_enclosed_in_quotes(), c.enclosed) << c.text;
		EXPECT_EQ(u8(String(c.text).without_enclosing_quotes()), c.without) << c.text;
	}
}

// ---------------------------------------------------------------------------
// Lines.

TEST(StringEdit, Indent) {
	EXPECT_EQ(u8(String("a\n\nb").indent(">")), ">a\n\n>b");
	EXPECT_EQ(u8(String("a\n").indent("> ")), "> a\n");
	EXPECT_EQ(u8(String(" \n\tx").indent(">")), "> \n>\tx");
	const String blank = "\n\n";
	EXPECT_TRUE(shares_buffer(blank.indent(">"), blank));
	const String text = "a";
	EXPECT_TRUE(shares_buffer(text.indent(""), text));
	EXPECT_TRUE(String().indent(">").is_empty());
}

struct DedentCase {
	const char *text;
	const char *expected;
};

const DedentCase dedent_cases[] = {
	{ "    a\n      b\n  c", "a\n  b\nc" },
	{ "\n  \n  a\n  b", "\n\na\nb" },
	{ "  a\n   \n  b", "a\n\nb" },
	{ "  a\n\tb", "a\n\tb" },
	{ "\t a\n\t  b\n \tc", "a\n b\n \tc" },
	{ "  a\n", "a\n" },
	{ "   ", "" },
	{ " \n ", "\n" },
};

class Dedent : public testing::TestWithParam<DedentCase> {};

TEST_P(Dedent, Lines) {
	const DedentCase &c = GetParam();
	EXPECT_EQ(u8(String(c.text).dedent()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(String, Dedent, testing::ValuesIn(dedent_cases));

TEST(StringEdit, DedentWithoutIndentationIsShared) {
	const String text = "a\n b\n";
	EXPECT_TRUE(shares_buffer(text.dedent(), text));
}

TEST(StringEdit, WithLineNumbers) {
	EXPECT_EQ(u8(String("a\nb").with_line_numbers()), "   1 | a\n   2 | b");
	EXPECT_EQ(u8(String("a\n").with_line_numbers()), "   1 | a\n   2 | ");
	EXPECT_EQ(u8(String().with_line_numbers()), "   1 | ");

	// Numbers wider than four columns are not cut.
	const String many = String("x\n").repeat(10000) + "y";
	const String numbered = many.with_line_numbers();
	const Vector<String> lines = numbered.split("\n");
	ASSERT_EQ(lines.size(), 10001);
	EXPECT_EQ(u8(lines[8]), "   9 | x");
	EXPECT_EQ(u8(lines[9998]), "9999 | x");
	EXPECT_EQ(u8(lines[9999]), "10000 | x");
	EXPECT_EQ(u8(lines[10000]), "10001 | y");
}

// ---------------------------------------------------------------------------
// Case and naming styles.

TEST(StringEdit, UpperAndLower) {
	EXPECT_EQ(u8(String("aBc1!").to_upper()), "ABC1!");
	EXPECT_EQ(u8(String("aBc1!").to_lower()), "abc1!");
	EXPECT_EQ(u8(s8("\xce\xb1\xce\xb2\xce\xb3 \xd0\xb6").to_upper()), "\xce\x91\xce\x92\xce\x93 \xd0\x96");
	// U+00DF has no single upper-case code point and stays.
	const String sharp_s = s8("\xc3\x9f");
	EXPECT_TRUE(shares_buffer(sharp_s.to_upper(), sharp_s));
	// U+0130 lowers to U+0069, U+1E9E to U+00DF: the length never changes.
	EXPECT_EQ(u8(s8("\xc4\xb0\xe1\xba\x9e").to_lower()), "i\xc3\x9f");
	const String upper = "ABC";
	EXPECT_TRUE(shares_buffer(upper.to_upper(), upper));
	EXPECT_TRUE(String().to_upper().is_empty());
}

TEST(StringEdit, HasNoUpperCase) {
	EXPECT_TRUE(String("abc 12").has_no_upper_case());
	EXPECT_TRUE(String().has_no_upper_case());
	EXPECT_FALSE(String("aBc").has_no_upper_case());
	EXPECT_FALSE(s8("\xc3\x89t\xc3\xa9").has_no_upper_case());
	// The scan ends at the first 0.
	EXPECT_TRUE(raw({ U'a', 0, U'B' }).has_no_upper_case());
}

struct NamingCase {
	const char *text;
	const char *phrase;
	const char *capitalized;
	const char *camel;
	const char *pascal;
	const char *snake;
	const char *kebab;
};

const NamingCase naming_cases[] = {
	{ "XMLParser2Go", "xml parser 2 go", "Xml Parser 2 Go", "xmlParser2Go", "XmlParser2Go", "xml_parser_2_go", "xml-parser-2-go" },
	{ "snake_case-name", "snake case name", "Snake Case Name", "snakeCaseName", "SnakeCaseName", "snake_case_name", "snake-case-name" },
	{ "ABc", "a bc", "A Bc", "aBc", "ABc", "a_bc", "a-bc" },
	{ "helloWorld", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
	{ "HelloWorld", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
	{ "Hello world", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
	{ "  hello_world  ", "  hello world  ", "Hello World", "helloWorld", "HelloWorld", "__hello_world__", "--hello-world--" },
	{ "hello__world", "hello  world", "Hello World", "helloWorld", "HelloWorld", "hello__world", "hello--world" },
	// Digit rules: a2 and A2 cut before the digit; 2Bc and 2bc after it; 2b at the end does not.
	{ "a2", "a 2", "A 2", "a2", "A2", "a_2", "a-2" },
	{ "A2B", "a 2b", "A 2b", "a2b", "A2b", "a_2b", "a-2b" },
	{ "2bc", "2 bc", "2 Bc", "2Bc", "2Bc", "2_bc", "2-bc" },
	{ "version10Beta", "version 10 beta", "Version 10 Beta", "version10Beta", "Version10Beta", "version_10_beta", "version-10-beta" },
	{ "x11", "x 11", "X 11", "x11", "X11", "x_11", "x-11" },
	{ "\xc3\x89" "coleNormale", "\xc3\xa9" "cole normale", "\xc3\x89" "cole Normale", "\xc3\xa9" "coleNormale", "\xc3\x89" "coleNormale",
			"\xc3\xa9" "cole_normale", "\xc3\xa9" "cole-normale" },
	// Unicode spaces and hyphens separate words as well.
	{ "a\xe2\x80\x90" "b\xe3\x80\x80" "c\xc2\xa0" "d", "a b c d", "A B C D", "aBCD", "ABCD", "a_b_c_d", "a-b-c-d" },
	{ "", "", "", "", "", "", "" },
};

class Naming : public testing::TestWithParam<NamingCase> {};

TEST_P(Naming, Styles) {
	const NamingCase &c = GetParam();
	const String text = s8(c.text);
	EXPECT_EQ(u8(text.to_word_phrase()), c.phrase);
	EXPECT_EQ(u8(text.capitalize()), c.capitalized);
	EXPECT_EQ(u8(text.to_camel_case()), c.camel);
	EXPECT_EQ(u8(text.to_pascal_case()), c.pascal);
	EXPECT_EQ(u8(text.to_snake_case()), c.snake);
	EXPECT_EQ(u8(text.to_kebab_case()), c.kebab);
}

INSTANTIATE_TEST_SUITE_P(String, Naming, testing::ValuesIn(naming_cases));

TEST(StringEdit, WordPhraseOfPlainWordsIsShared) {
	const String text = "hello world";
	EXPECT_TRUE(shares_buffer(text.to_word_phrase(), text));
}

} // namespace
