#include "core/error/error_list.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Codes = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

Codes codes_of(const String &p_str) {
	return Codes(p_str.get_data(), p_str.get_data() + p_str.length());
}

Codes codes_of(const std::u32string &p_str) {
	return Codes(p_str.begin(), p_str.end());
}

Bytes bytes_of(const Vector<uint8_t> &p_vec) {
	return p_vec.size() ? Bytes(p_vec.ptr(), p_vec.ptr() + p_vec.size()) : Bytes();
}

Bytes bytes_of(const CharString &p_str) {
	const uint8_t *data = reinterpret_cast<const uint8_t *>(p_str.get_data());
	return Bytes(data, data + p_str.length());
}

// Everything p_fn prints on both standard streams. Error lines go to standard
// output or standard error depending on how far start-up got, so tests of the
// report texts look at both.
template <typename F>
std::string capture_output(F &&p_fn) {
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	p_fn();
	const std::string err = testing::internal::GetCapturedStderr();
	const std::string out = testing::internal::GetCapturedStdout();
	return out + err;
}

// One report line as print_error writes it, in its two wordings.
std::string replaced(const std::string &p_message) {
	return "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): " + p_message + "\n";
}
std::string plain(const std::string &p_message) {
	return "Unicode parsing error: " + p_message + "\n";
}

constexpr uint32_t FFFD = 0xfffd;

// ---------------------------------------------------------------------------
// Storage and construction.

TEST(String, EmptyFormsAreEqualAndReadAsOneZero) {
	const String forms[] = {
		String(),
		String((const char *)nullptr),
		String(""),
		String("abc", 0),
		String((const char32_t *)nullptr),
		String(U""),
		String((const char16_t *)nullptr),
		String(u""),
		String::from_utf8(nullptr),
		String::from_utf8("", 0),
		String::from_latin1("abc", 0),
	};
	String sized_one = "x";
	ASSERT_EQ(sized_one.resize(1), OK); // A buffer holding only the terminator.

	for (const String &s : forms) {
		EXPECT_TRUE(s.is_empty());
		EXPECT_EQ(s.length(), 0);
		ASSERT_NE(s.get_data(), nullptr);
		EXPECT_EQ(s.get_data()[0], 0u);
		EXPECT_EQ(s[0], 0u);
		EXPECT_TRUE(s == sized_one);
		EXPECT_TRUE(s == "");
		EXPECT_EQ(s.hash(), 5381u);
	}
	EXPECT_EQ(sized_one.size(), 1);
	EXPECT_TRUE(sized_one.is_empty());
	// Texts without buffer share one read-only zero.
	EXPECT_EQ(String().get_data(), String("").get_data());
}

TEST(String, CStringConstructorIsLatin1) {
	const String s("\xC3\xA9"); // The UTF-8 bytes of U+00E9, read as two Latin-1 characters.
	EXPECT_EQ(codes_of(s), (Codes{ 0xc3, 0xa9 }));
	EXPECT_EQ(codes_of(String("abcdef", 3)), (Codes{ 'a', 'b', 'c' }));
	EXPECT_EQ(codes_of(String("ab\0cd", 5)), (Codes{ 'a', 'b' })); // Clipped at the 0 byte.
	EXPECT_EQ(codes_of(String(u"h\u00e9\U0001F600")), (Codes{ 'h', 0xe9, 0x1f600 }));
	EXPECT_EQ(codes_of(String(U"h\u00e9\U0001F600")), (Codes{ 'h', 0xe9, 0x1f600 }));
}

TEST(String, CopiesShareUntilWritten) {
	String a = "abc";
	String b = a;
	EXPECT_EQ(a.get_data(), b.get_data());
	b += "d";
	EXPECT_NE(a.get_data(), b.get_data());
	EXPECT_TRUE(a == "abc");
	EXPECT_TRUE(b == "abcd");

	String c = a;
	c.set(0, U'x');
	EXPECT_TRUE(a == "abc");
	EXPECT_TRUE(c == "xbc");
}

TEST(String, ResizeKeepsTerminator) {
	String s = "abcdef";
	ASSERT_EQ(s.resize(4), OK);
	EXPECT_EQ(s.length(), 3);
	EXPECT_TRUE(s == "abc");
	ASSERT_EQ(s.resize(0), OK);
	EXPECT_EQ(s.size(), 0);
	EXPECT_TRUE(s.is_empty());
}

TEST(String, Hash) {
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String("a").hash(), 177670u); // 5381 * 33 + 97
	EXPECT_EQ(String("ab").hash(), 5863208u);
	// 32-bit wrap-around: the same text hashes the same whichever way it was built.
	const String long_text = "The quick brown fox jumps over the lazy dog";
	EXPECT_EQ(long_text.hash(), String::from_utf8("The quick brown fox jumps over the lazy dog").hash());
	EXPECT_NE(long_text.hash(), String("The quick brown fox jumps over the lazy cog").hash());
}

TEST(String, UnicodeAtAndBounds) {
	const String s = U"a\u00e9\U0001F600";
	EXPECT_EQ(s.unicode_at(0), U'a');
	EXPECT_EQ(s.unicode_at(2), U'\U0001F600');

	for (int64_t bad : { int64_t(3), int64_t(-1) }) {
		char32_t result = 1;
		const std::string out = capture_output([&] { result = s.unicode_at(bad); });
		EXPECT_EQ(result, 0u);
		const std::string expected = "ERROR: Index p_idx = " + std::to_string(bad) + " is out of bounds (length() = 3).\n";
		EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
		EXPECT_NE(out.find("   at: unicode_at ("), std::string::npos) << out;
	}
	char32_t result = 1;
	const std::string out = capture_output([&] { result = String().unicode_at(0); });
	EXPECT_EQ(result, 0u);
	EXPECT_NE(out.find("Index p_idx = 0 is out of bounds (length() = 0)."), std::string::npos) << out;
}

TEST(String, IsValidScalarText) {
	struct Case {
		std::u32string text;
		bool valid;
	} cases[] = {
		{ U"", true },
		{ U"abc\u00e9\U0010FFFF", true },
		{ std::u32string(1, char32_t(0xd7ff)), true },
		{ std::u32string(1, char32_t(0xe000)), true },
		{ std::u32string(1, char32_t(0xd800)), false },
		{ std::u32string(1, char32_t(0xdfff)), false },
		{ std::u32string(1, char32_t(0x110000)), false },
	};
	for (const Case &c : cases) {
		String s;
		s.append_unchecked(c.text.data(), (int64_t)c.text.size());
		EXPECT_EQ(s.is_valid_scalar_text(), c.valid) << std::hex << (c.text.empty() ? 0u : (uint32_t)c.text[0]);
	}
}

// ---------------------------------------------------------------------------
// Concatenation.

TEST(String, AppendToEmptySharesBuffer) {
	const String right = "shared";
	String left;
	left += right;
	EXPECT_EQ(left.get_data(), right.get_data());

	String sized_one = "x";
	ASSERT_EQ(sized_one.resize(1), OK);
	sized_one += right;
	EXPECT_EQ(sized_one.get_data(), right.get_data());

	// The same through operator+ with an empty left side.
	const String sum = String() + right;
	EXPECT_EQ(sum.get_data(), right.get_data());
	const String csum = "" + right;
	EXPECT_EQ(csum.get_data(), right.get_data());
}

TEST(String, AppendToSelfDoubles) {
	String s = U"ab\U0001F600";
	s += s;
	EXPECT_EQ(codes_of(s), (Codes{ 'a', 'b', 0x1f600, 'a', 'b', 0x1f600 }));

	// A source inside the string's own buffer, while the buffer grows.
	String t = "0123456789";
	for (int i = 0; i < 6; i++) {
		t.append_unchecked(t.ptr() + 2, 3);
	}
	EXPECT_TRUE(t == "0123456789234234234234234234");
	String u = "xyz";
	EXPECT_EQ(u.append_utf32(u.ptr(), u.length()), OK);
	EXPECT_TRUE(u == "xyzxyz");
}

TEST(String, ConcatenationForms) {
	const String s = "ab";
	EXPECT_TRUE(s + "c" == "abc");
	EXPECT_TRUE("c" + s == "cab");
	EXPECT_TRUE(s + String("cd") == "abcd");
	EXPECT_EQ(codes_of(s + "\xE9"), (Codes{ 'a', 'b', 0xe9 })); // Latin-1 byte
	EXPECT_EQ(codes_of(s + U'\U0001F600'), (Codes{ 'a', 'b', 0x1f600 }));
	EXPECT_EQ(codes_of(U'x' + s), (Codes{ 'x', 'a', 'b' }));
	EXPECT_EQ(codes_of(s + U"\u20ac"), (Codes{ 'a', 'b', 0x20ac }));
	EXPECT_EQ(codes_of(U"\u20ac" + s), (Codes{ 0x20ac, 'a', 'b' }));
	EXPECT_EQ(codes_of(s + u"\U0001F600"), (Codes{ 'a', 'b', 0x1f600 }));
	EXPECT_EQ(codes_of(u"\U0001F600" + s), (Codes{ 0x1f600, 'a', 'b' }));
	EXPECT_TRUE(s + (const char *)nullptr == "ab");
	EXPECT_TRUE((const char *)nullptr + s == "ab");
	EXPECT_TRUE(s == "ab"); // Unchanged by all of the above.
}

TEST(String, AppendingBadCodePointReplacesAndReports) {
	struct Case {
		char32_t c;
		std::string report;
	} cases[] = {
		{ 0, replaced("Unexpected NUL character") },
		{ 0xd800, replaced("Unpaired surrogate (d800)") },
		{ 0x110000, replaced("Invalid unicode codepoint (110000)") },
	};
	for (const Case &c : cases) {
		String s = "a";
		const std::string out = capture_output([&] { s += c.c; });
		EXPECT_EQ(codes_of(s), (Codes{ 'a', FFFD }));
		EXPECT_EQ(out, c.report);
	}
}

TEST(String, ZeroTerminatedAppendAndAssign) {
	String s = "ab";
	s += (const char *)nullptr;
	EXPECT_EQ(s.append_utf32((const char32_t *)nullptr), OK);
	EXPECT_TRUE(s == "ab") << "null texts append nothing";

	s += "\xE9z"; // Latin-1: each byte one code point.
	EXPECT_EQ(s.append_utf32(U"\U0001F600!"), OK);
	EXPECT_EQ(codes_of(s), (Codes{ 'a', 'b', 0xe9, 'z', 0x1f600, '!' }));
	EXPECT_EQ(s.size(), s.length() + 1);
	EXPECT_EQ(s[s.length()], U'\0');

	// The counted form's validation and reports apply.
	String bad = "a";
	Error result = OK;
	const char32_t surrogate_text[] = { 0xd800, U'b', 0 };
	const std::string out = capture_output([&] { result = bad.append_utf32(surrogate_text); });
	EXPECT_EQ(result, ERR_PARSE_ERROR);
	EXPECT_EQ(codes_of(bad), (Codes{ 'a', FFFD, 'b' }));
	EXPECT_EQ(out, replaced("Unpaired surrogate (d800)"));

	String t = "xyz";
	const String shared = t;
	t = "abc";
	EXPECT_TRUE(t == "abc");
	EXPECT_EQ(t.size(), 4);
	EXPECT_TRUE(shared == "xyz") << "the old buffer belongs to the other string now";
	t = (const char *)nullptr;
	EXPECT_TRUE(t.is_empty());
	EXPECT_EQ(t.size(), 0) << "assigning null leaves no buffer";
	t = "";
	EXPECT_EQ(t.size(), 0);
}

TEST(String, RemoveAt) {
	struct Case {
		const char *text;
		int64_t index;
		const char *expected;
	} cases[] = {
		{ "ab", 0, "b" },
		{ "ab", 1, "a" },
		{ "abc", 1, "ac" },
		// The terminator's slot: the last code point goes, the text stays terminated.
		{ "ab", 2, "a" },
		{ "a", 0, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " @ " + std::to_string(c.index));
		String s = c.text;
		const String other = s; // Shares the buffer: must not see the removal.
		const std::string out = capture_output([&] { s.remove_at(c.index); });
		EXPECT_EQ(out, "");
		EXPECT_TRUE(s == c.expected);
		EXPECT_EQ(s.size(), s.length() + 1);
		EXPECT_EQ(s[s.length()], U'\0');
		EXPECT_TRUE(other == c.text);

		String unshared = c.text;
		unshared.remove_at(c.index);
		EXPECT_TRUE(unshared == c.expected);
	}

	// A buffer holding only the terminator is dropped.
	String only_zero = "x";
	ASSERT_EQ(only_zero.resize(1), OK);
	only_zero.remove_at(0);
	EXPECT_EQ(only_zero.size(), 0);

	// Outside the buffer: an index report against the buffer's size, nothing changes.
	struct Bad {
		const char *text;
		int64_t index;
		int64_t buffer_size;
	} bad_cases[] = { { "ab", 5, 3 }, { "ab", 3, 3 }, { "ab", -1, 3 }, { "", 0, 0 } };
	for (const Bad &c : bad_cases) {
		SCOPED_TRACE(std::string(c.text) + " @ " + std::to_string(c.index));
		String s = c.text;
		const std::string out = capture_output([&] { s.remove_at(c.index); });
		const std::string expected = "ERROR: Index p_index = " + std::to_string(c.index) + " is out of bounds (prev_size = " + std::to_string(c.buffer_size) + ").\n";
		EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
		EXPECT_NE(out.find("   at: remove_at (core/templates/cowdata.h:"), std::string::npos) << out;
		EXPECT_TRUE(s == c.text);
		EXPECT_EQ(s.size(), c.buffer_size);
	}
}

// ---------------------------------------------------------------------------
// Comparison.

TEST(String, Comparisons) {
	const String e = U"h\u00e9llo";
	EXPECT_TRUE(e == U"h\u00e9llo");
	EXPECT_TRUE(e == u"h\u00e9llo");
	EXPECT_TRUE(u"h\u00e9llo" == e);
	EXPECT_TRUE(e == "h\xE9llo"); // Latin-1
	EXPECT_TRUE("h\xE9llo" == e);
	EXPECT_FALSE(e != "h\xE9llo");
	EXPECT_TRUE(e != "h\xC3\xA9llo");
	EXPECT_TRUE(u"hello" != e);
	EXPECT_TRUE("hello" != e);
	EXPECT_TRUE(e != U"h\u00e9ll");
	EXPECT_TRUE(e != String("h\xE9llo!"));
	EXPECT_TRUE(String() == (const char *)nullptr);

	EXPECT_TRUE(String("abc") < String("abd"));
	EXPECT_TRUE(String("ab") < String("abc"));
	EXPECT_FALSE(String("abc") < String("abc"));
	EXPECT_TRUE(String() < String("a"));
	EXPECT_TRUE(String("a") < "\xE9");
	EXPECT_TRUE(String("z") < U"\u00e9");
	EXPECT_TRUE(String("abc") <= String("abc"));
	EXPECT_TRUE(String("b") > String("abc"));
	EXPECT_TRUE(String(U"\U0001F600") > String(U"\uffff")); // Unsigned order

	// An empty left side is less exactly when the 16-bit text is non-empty.
	EXPECT_TRUE(String() < u"a");
	EXPECT_FALSE(String() < u"");
	EXPECT_FALSE(String("b") < u"a");
	EXPECT_TRUE(String("a") < u"b");
}

// ---------------------------------------------------------------------------
// Decoders.

TEST(String, Latin1) {
	const char bytes[] = { 'A', 0, 'B' };
	String s;
	const std::string out = capture_output([&] { s.append_latin1(bytes, 3); });
	EXPECT_EQ(codes_of(s), (Codes{ 0x41, FFFD, 0x42 }));
	EXPECT_EQ(out, replaced("Unexpected NUL character"));

	EXPECT_EQ(codes_of(String::from_latin1("\xE9\xFF\x80")), (Codes{ 0xe9, 0xff, 0x80 }));

	String t = "x";
	t.append_latin1("abc", 0);
	EXPECT_TRUE(t == "x");
}

TEST(String, Ascii) {
	struct Case {
		Bytes input;
		Codes expected;
		Error result;
		std::string output;
	} cases[] = {
		{ { 'A', 'b', 0x7f }, { 'A', 'b', 0x7f }, OK, "" },
		{ { 0x41, 0x00 }, { 0x41, FFFD }, OK, replaced("Unexpected NUL character") },
		{ { 0x41, 0x80 }, { 0x41, FFFD }, ERR_INVALID_DATA, replaced("Invalid ASCII codepoint (80)") },
		{ { 0xff, 0x00, 0x42 }, { FFFD, FFFD, 0x42 }, ERR_INVALID_DATA, replaced("Invalid ASCII codepoint (ff)") + replaced("Unexpected NUL character") },
		{ {}, {}, OK, "" },
	};
	for (const Case &c : cases) {
		String s;
		Error result = FAILED;
		// An empty vector may hand out null, which is a different case (below).
		const char *data = c.input.empty() ? "" : reinterpret_cast<const char *>(c.input.data());
		const std::string out = capture_output([&] { result = s.append_ascii(data, (int64_t)c.input.size()); });
		EXPECT_EQ(codes_of(s), c.expected);
		EXPECT_EQ(result, c.result);
		EXPECT_EQ(out, c.output);
	}
	String s;
	EXPECT_EQ(s.append_ascii(nullptr, 3), ERR_INVALID_DATA);
}

struct Utf8Case {
	const char *name;
	Bytes input;
	int64_t length; // -1: up to the first 0 byte (a 0 is added after the input); -2: the input's size.
	Codes expected;
	Error result;
	std::string output;
};

void PrintTo(const Utf8Case &p_case, std::ostream *r_os) {
	*r_os << p_case.name;
}

// Each case appends to "<" so that the text before the decoded part is kept.
class Utf8Decoding : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, DecodesReplacesAndReports) {
	const Utf8Case &c = GetParam();
	// Exact-length input gets no 0 after it, so a read past the end shows under ASan.
	Bytes buffer = c.input;
	if (c.length != -2) {
		buffer.push_back(0);
	}
	const int64_t length = c.length == -2 ? (int64_t)c.input.size() : c.length;

	String s = "<";
	Error result = FAILED;
	const std::string out = capture_output([&] { result = s.append_utf8(reinterpret_cast<const char *>(buffer.data()), length); });

	Codes expected = { '<' };
	expected.insert(expected.end(), c.expected.begin(), c.expected.end());
	EXPECT_EQ(codes_of(s), expected);
	EXPECT_EQ(s.size(), s.length() + 1);
	EXPECT_EQ(s.get_data()[s.length()], 0u);
	EXPECT_EQ(result, c.result);
	EXPECT_EQ(out, c.output);
}

const Utf8Case utf8_cases[] = {
	{ "TwoBytes", { 0xc3, 0xa9 }, -2, { 0xe9 }, OK, "" },
	{ "Boundaries", { 0x7f, 0xc2, 0x80, 0xdf, 0xbf, 0xe0, 0xa0, 0x80, 0xed, 0x9f, 0xbf, 0xee, 0x80, 0x80, 0xef, 0xbf, 0xbf, 0xf0, 0x90, 0x80, 0x80, 0xf4, 0x8f, 0xbf, 0xbf }, -2, { 0x7f, 0x80, 0x7ff, 0x800, 0xd7ff, 0xe000, 0xffff, 0x10000, 0x10ffff }, OK, "" },
	{ "FourBytes", { 0xf0, 0x9f, 0x98, 0x80 }, -1, { 0x1f600 }, OK, "" },
	{ "BomAlone", { 0xef, 0xbb, 0xbf }, -2, {}, OK, "" },
	{ "BomAloneNulTerminated", { 0xef, 0xbb, 0xbf }, -1, {}, OK, "" },
	{ "BomThenText", { 0xef, 0xbb, 0xbf, 0x41 }, -2, { 0x41 }, OK, "" },
	{ "BomOnlyAtStart", { 0x41, 0xef, 0xbb, 0xbf }, -2, { 0x41, 0xfeff }, OK, "" },
	{ "ShortLengthNotTestedForBom", { 0xef, 0xbb }, -2, { FFFD, FFFD }, ERR_INVALID_DATA, replaced("Missing ef bb UTF-8 continuation byte") + replaced("Invalid UTF-8 leading byte (bb)") },
	{ "OverlongTwoBytes", { 0xc0, 0x80 }, -2, { FFFD, FFFD }, ERR_INVALID_DATA, plain("Overlong encoding (c0 80)") + replaced("Invalid UTF-8 leading byte (80)") },
	{ "OverlongC1", { 0xc1, 0xbf, 0x41 }, -2, { FFFD, FFFD, 0x41 }, ERR_INVALID_DATA, plain("Overlong encoding (c1 bf)") + replaced("Invalid UTF-8 leading byte (bf)") },
	{ "LoneContinuation", { 0x41, 0x80, 0x42 }, -2, { 0x41, FFFD, 0x42 }, ERR_INVALID_DATA, replaced("Invalid UTF-8 leading byte (80)") },
	{ "LeadF8", { 0xf8, 0x41 }, -2, { FFFD, 0x41 }, ERR_INVALID_DATA, replaced("Invalid UTF-8 leading byte (f8)") },
	{ "LeadFF", { 0xff }, -2, { FFFD }, ERR_INVALID_DATA, replaced("Invalid UTF-8 leading byte (ff)") },
	{ "TwoByteLeadAtEnd", { 0x41, 0xc3 }, -2, { 0x41, FFFD }, ERR_INVALID_DATA, replaced("Missing c3 UTF-8 continuation byte") },
	{ "TwoByteLeadBeforeZero", { 0xc3, 0x00, 0x41 }, 3, { FFFD }, ERR_INVALID_DATA, plain("Byte 0 is not a correct continuation byte after c3") },
	{ "TwoByteLeadBadSecond", { 0xc3, 0x41 }, -2, { FFFD, 0x41 }, ERR_INVALID_DATA, plain("Byte 41 is not a correct continuation byte after c3") },
	{ "ThreeByteLeadAtEnd", { 0xe2 }, -2, { FFFD }, ERR_INVALID_DATA, replaced("Missing e2 UTF-8 continuation byte") },
	{ "ThreeByteLeadBeforeZero", { 0xe2, 0x00, 0x41 }, 3, { FFFD }, ERR_INVALID_DATA, replaced("Missing e2 UTF-8 continuation byte") },
	{ "ThreeByteCutAfterSecond", { 0xe2, 0x82 }, -2, { FFFD, FFFD }, ERR_INVALID_DATA, replaced("Missing e2 82 UTF-8 continuation byte") + replaced("Invalid UTF-8 leading byte (82)") },
	{ "ThreeByteBadThird", { 0xe2, 0x82, 0x41 }, -2, { FFFD, 0x41 }, ERR_INVALID_DATA, plain("Byte 41 is not a correct continuation byte after e2 82") },
	{ "ThreeByteComplete", { 0xe2, 0x82, 0xac }, -2, { 0x20ac }, OK, "" },
	{ "Surrogate", { 0xed, 0xa0, 0x80 }, -2, { FFFD, FFFD, FFFD }, ERR_INVALID_DATA, plain("Byte a0 is not a correct continuation byte after ed") + replaced("Invalid UTF-8 leading byte (a0)") + replaced("Invalid UTF-8 leading byte (80)") },
	{ "OverlongThreeBytes", { 0xe0, 0x9f, 0xbf }, -2, { FFFD, FFFD, FFFD }, ERR_INVALID_DATA, plain("Byte 9f is not a correct continuation byte after e0") + replaced("Invalid UTF-8 leading byte (9f)") + replaced("Invalid UTF-8 leading byte (bf)") },
	{ "AboveMaxF4", { 0xf4, 0x90, 0x80, 0x80 }, -2, { FFFD, FFFD, FFFD, FFFD }, ERR_INVALID_DATA, plain("Byte 90 is not a correct continuation byte after f4") + replaced("Invalid UTF-8 leading byte (90)") + replaced("Invalid UTF-8 leading byte (80)") + replaced("Invalid UTF-8 leading byte (80)") },
	{ "AboveMaxF5", { 0xf5, 0x80, 0x80, 0x80 }, -2, { FFFD, FFFD, FFFD, FFFD }, ERR_INVALID_DATA, replaced("Invalid unicode codepoint (1310720)") + replaced("Invalid UTF-8 leading byte (80)") + replaced("Invalid UTF-8 leading byte (80)") + replaced("Invalid UTF-8 leading byte (80)") },
	{ "OverlongFourBytes", { 0xf0, 0x8f, 0xbf, 0xbf }, -2, { FFFD, FFFD, FFFD, FFFD }, ERR_INVALID_DATA, plain("Byte 8f is not a correct continuation byte after f0") + replaced("Invalid UTF-8 leading byte (8f)") + replaced("Invalid UTF-8 leading byte (bf)") + replaced("Invalid UTF-8 leading byte (bf)") },
	{ "FourByteLeadAtEnd", { 0xf0 }, -2, { FFFD }, ERR_INVALID_DATA, replaced("Missing f0 UTF-8 continuation byte") },
	{ "FourByteCutAfterSecond", { 0xf0, 0x9f }, -2, { FFFD, FFFD }, ERR_INVALID_DATA, replaced("Missing f0 9f UTF-8 continuation byte") + replaced("Invalid UTF-8 leading byte (9f)") },
	{ "FourByteCutAfterThird", { 0xf0, 0x9f, 0x98 }, -2, { FFFD, FFFD, FFFD }, ERR_INVALID_DATA, replaced("Missing f0 9f 98 UTF-8 continuation byte") + replaced("Invalid UTF-8 leading byte (9f)") + replaced("Invalid UTF-8 leading byte (98)") },
	{ "FourByteBadThird", { 0xf0, 0x9f, 0x41, 0x42 }, -2, { FFFD, 0x41, 0x42 }, ERR_INVALID_DATA, plain("Byte 41 is not a correct continuation byte after f0 9f") },
	{ "FourByteBadFourth", { 0xf0, 0x9f, 0x98, 0x41 }, -2, { FFFD, 0x41 }, ERR_INVALID_DATA, plain("Byte 41 is not a correct continuation byte after f0 9f 98") },
	{ "FourByteZeroFourth", { 0xf0, 0x9f, 0x98, 0x00 }, 4, { FFFD, FFFD, FFFD }, ERR_INVALID_DATA, replaced("Missing f0 9f 98 UTF-8 continuation byte") + replaced("Invalid UTF-8 leading byte (9f)") + replaced("Invalid UTF-8 leading byte (98)") },
	{ "EmbeddedZeroStopsGivenLength", { 0x41, 0x00, 0x42 }, 3, { 0x41 }, OK, "" },
	{ "EmbeddedZeroStopsNulTerminated", { 0x41, 0x42, 0x00, 0x43 }, -1, { 0x41, 0x42 }, OK, "" },
	{ "LengthShorterThanInput", { 0x41, 0x42, 0x43 }, 2, { 0x41, 0x42 }, OK, "" },
	{ "LengthCutsSequence", { 0xc3, 0xa9 }, 1, { FFFD }, ERR_INVALID_DATA, replaced("Missing c3 UTF-8 continuation byte") },
	// Long runs go through the word-at-a-time path; bytes around the runs must still be seen.
	{ "AsciiRunsAroundMultibyte", { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0xc3, 0xa9, 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's' }, -2, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0xe9, 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's' }, OK, "" },
	{ "ZeroInsideAsciiWord", { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x00, 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o' }, -2, { 'a', 'b', 'c', 'd', 'e', 'f', 'g' }, OK, "" },
	{ "HighByteInsideAsciiWord", { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x80, 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o' }, -2, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', FFFD, 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o' }, ERR_INVALID_DATA, replaced("Invalid UTF-8 leading byte (80)") },
};

INSTANTIATE_TEST_SUITE_P(String, Utf8Decoding, testing::ValuesIn(utf8_cases), [](const testing::TestParamInfo<Utf8Case> &p_info) { return std::string(p_info.param.name); });

TEST(String, Utf8NullAndEmptyInput) {
	String s = "keep";
	EXPECT_EQ(s.append_utf8(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s.append_utf8(nullptr, 5), ERR_INVALID_DATA);
	EXPECT_EQ(s.append_utf8("", -1), OK);
	EXPECT_EQ(s.append_utf8("abc", 0), OK);
	EXPECT_TRUE(s == "keep");

	String empty;
	EXPECT_EQ(empty.append_utf8(""), OK);
	EXPECT_EQ(empty.size(), 0); // Nothing appended, no buffer made.
	EXPECT_EQ(codes_of(String::from_utf8("\xE2\x82\xAC")), (Codes{ 0x20ac }));
}

TEST(String, Utf8DecodingTrimsBufferToText) {
	// 3 bytes per character: the buffer grown for 30 units is cut to 10 + 1.
	std::string text;
	for (int i = 0; i < 10; i++) {
		text += "\xE2\x82\xAC";
	}
	const String s = String::from_utf8(text.c_str());
	EXPECT_EQ(s.length(), 10);
	EXPECT_EQ(s.size(), 11);
	EXPECT_EQ(s.get_data()[10], 0u);
}

struct Utf16Case {
	const char *name;
	std::vector<char16_t> input;
	int64_t length; // -1: up to the first 0 unit (a 0 is added after the input); -2: the input's size.
	bool default_little_endian;
	Codes expected;
	Error result;
	std::string output;
};

void PrintTo(const Utf16Case &p_case, std::ostream *r_os) {
	*r_os << p_case.name;
}

class Utf16Decoding : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Decoding, DecodesAndReports) {
	const Utf16Case &c = GetParam();
	std::vector<char16_t> buffer = c.input;
	if (c.length != -2) {
		buffer.push_back(0);
	}
	const int64_t length = c.length == -2 ? (int64_t)c.input.size() : c.length;

	String s;
	Error result = FAILED;
	const std::string out = capture_output([&] { result = s.append_utf16(buffer.data(), length, c.default_little_endian); });
	EXPECT_EQ(codes_of(s), c.expected);
	EXPECT_EQ(s.size(), c.expected.empty() ? 0 : (int64_t)c.expected.size() + 1);
	EXPECT_EQ(result, c.result);
	EXPECT_EQ(out, c.output);
}

const Utf16Case utf16_cases[] = {
	{ "Plain", { 0x41, 0xe9, 0x20ac }, -1, true, { 0x41, 0xe9, 0x20ac }, OK, "" },
	{ "SwappedMark", { 0xfffe, 0x4100 }, 2, true, { 0x41 }, OK, "" },
	{ "NativeMark", { 0xfeff, 0x0041 }, 2, false, { 0x41 }, OK, "" },
	{ "MarkOnly", { 0xfeff }, 1, true, {}, OK, "" },
	{ "SwappedMarkNulTerminated", { 0xfffe, 0x3dd8, 0x00de }, -1, true, { 0x1f600 }, OK, "" },
	{ "BigEndianDefault", { 0x4100, 0x3dd8, 0x00de }, -2, false, { 0x41, 0x1f600 }, OK, "" },
	{ "Pair", { 0xd83d, 0xde00 }, -2, true, { 0x1f600 }, OK, "" },
	{ "LeadThenOther", { 0xd800, 0x0041 }, -2, true, { 0xd800, 0x41 }, ERR_PARSE_ERROR, plain("Unpaired lead surrogate (d800 [trail?] 41)") },
	{ "LeadThenLead", { 0xd800, 0xd801, 0xdc00 }, -2, true, { 0xd800, 0x10400 }, ERR_PARSE_ERROR, plain("Unpaired lead surrogate (d800 [trail?] d801)") },
	{ "LeadAtEnd", { 0x41, 0xd800 }, -2, true, { 0x41, 0xd800 }, ERR_PARSE_ERROR, plain("Unpaired lead surrogate (d800 [eol])") },
	{ "LoneTrail", { 0xdc00 }, -2, true, { 0xdc00 }, ERR_PARSE_ERROR, plain("Unpaired trail surrogate (0 [lead?] dc00)") },
	{ "TrailAfterOther", { 0x41, 0xdc00 }, -2, true, { 0x41, 0xdc00 }, ERR_PARSE_ERROR, plain("Unpaired trail surrogate (41 [lead?] dc00)") },
	{ "TrailAfterPair", { 0xd83d, 0xde00, 0xde01 }, -2, true, { 0x1f600, 0xde01 }, ERR_PARSE_ERROR, plain("Unpaired trail surrogate (de00 [lead?] de01)") },
	{ "SwappedReportsDecodedUnits", { 0xfffe, 0x00d8, 0x4100 }, -2, true, { 0xd800, 0x41 }, ERR_PARSE_ERROR, plain("Unpaired lead surrogate (d800 [trail?] 41)") },
	{ "StopsAtZeroWithLength", { 0x41, 0x42, 0x00, 0x43 }, 4, true, { 0x41, 0x42 }, OK, "" },
	{ "StopsAtZeroNulTerminated", { 0x41, 0x00, 0x43 }, -1, true, { 0x41 }, OK, "" },
	{ "ZeroLength", { 0x41 }, 0, true, {}, OK, "" },
	{ "LeadCutByLength", { 0xd83d, 0xde00 }, 1, true, { 0xd83d }, ERR_PARSE_ERROR, plain("Unpaired lead surrogate (d83d [eol])") },
};

INSTANTIATE_TEST_SUITE_P(String, Utf16Decoding, testing::ValuesIn(utf16_cases), [](const testing::TestParamInfo<Utf16Case> &p_info) { return std::string(p_info.param.name); });

TEST(String, Utf16NullPointer) {
	String s = "keep";
	EXPECT_EQ(s.append_utf16(nullptr, 4), ERR_INVALID_DATA);
	EXPECT_TRUE(s == "keep");
}

TEST(String, Utf32) {
	struct Case {
		std::u32string input;
		Codes expected;
		Error result;
		std::string output;
	} cases[] = {
		{ U"a\u00e9\U0010FFFF", { 'a', 0xe9, 0x10ffff }, OK, "" },
		{ std::u32string{ U'a', 0, U'b' }, { 'a', FFFD, 'b' }, ERR_PARSE_ERROR, replaced("Unexpected NUL character") },
		{ std::u32string{ 0xd800 }, { FFFD }, ERR_PARSE_ERROR, replaced("Unpaired surrogate (d800)") },
		{ std::u32string{ 0xdfff, 0xe000 }, { FFFD, 0xe000 }, ERR_PARSE_ERROR, replaced("Unpaired surrogate (dfff)") },
		{ std::u32string{ 0x110000 }, { FFFD }, ERR_PARSE_ERROR, replaced("Invalid unicode codepoint (110000)") },
		{ std::u32string{ 0xffffffff }, { FFFD }, ERR_PARSE_ERROR, replaced("Invalid unicode codepoint (ffffffff)") },
	};
	for (const Case &c : cases) {
		String s;
		Error result = FAILED;
		const std::string out = capture_output([&] { result = s.append_utf32(c.input.data(), (int64_t)c.input.size()); });
		EXPECT_EQ(codes_of(s), c.expected);
		EXPECT_EQ(result, c.result);
		EXPECT_EQ(out, c.output);
	}
	String s = "x";
	EXPECT_EQ(s.append_utf32(U"abc", 0), OK);
	EXPECT_EQ(s.append_utf32(nullptr, 2), ERR_INVALID_DATA);
	EXPECT_TRUE(s == "x");
}

TEST(String, AppendUncheckedKeepsUnitsAsTheyAre) {
	const char32_t units[] = { 0, 0xd800, 0x110000, 0xffffffff };
	String s;
	const std::string out = capture_output([&] { s.append_unchecked(units, 4); });
	EXPECT_EQ(out, "");
	EXPECT_EQ(codes_of(s), (Codes{ 0, 0xd800, 0x110000, 0xffffffff }));
	EXPECT_EQ(s.length(), 4);
}

// ---------------------------------------------------------------------------
// Encoders.

String from_units(std::initializer_list<char32_t> p_units) {
	String s;
	s.append_unchecked(p_units.begin(), (int64_t)p_units.size());
	return s;
}

TEST(String, Utf8Encoding) {
	struct Case {
		String text;
		Bytes expected;
		std::string output;
	} cases[] = {
		{ from_units({ 0x10ffff }), { 0xf4, 0x8f, 0xbf, 0xbf }, "" },
		{ from_units({ 0x110000 }), { 0xf4, 0x90, 0x80, 0x80 }, "" },
		{ from_units({ 0xd800 }), { 0xed, 0xa0, 0x80 }, "" },
		{ from_units({ 0x1fffff }), { 0xf7, 0xbf, 0xbf, 0xbf }, "" },
		{ from_units({ 0x200000 }), { 0xf8, 0x88, 0x80, 0x80, 0x80 }, plain("Invalid unicode codepoint (200000)") },
		{ from_units({ 0x4000000 }), { 0xfc, 0x84, 0x80, 0x80, 0x80, 0x80 }, plain("Invalid unicode codepoint (4000000)") },
		{ from_units({ 0x7fffffff }), { 0xfd, 0xbf, 0xbf, 0xbf, 0xbf, 0xbf }, plain("Invalid unicode codepoint (7fffffff)") },
		{ from_units({ 'a', 0x80000000, 'b' }), { 'a', 0xef, 0xbf, 0xbd, 'b' }, replaced("Invalid unicode codepoint (80000000), cannot represent as UTF-8") + replaced("Non scalar value (80000000)") },
		{ from_units({ 0, 'a' }), { 0, 'a' }, "" },
	};
	for (const Case &c : cases) {
		CharString cs;
		const std::string out = capture_output([&] { cs = c.text.utf8(); });
		EXPECT_EQ(bytes_of(cs), c.expected);
		EXPECT_EQ(cs.size(), (int64_t)c.expected.size() + 1);
		EXPECT_EQ(cs.get_data()[cs.length()], 0);
		EXPECT_EQ(out, c.output);
	}
}

TEST(String, Utf8LengthMap) {
	const String s = U"a\u00e9\u20ac\U0001F600";
	Vector<uint8_t> map;
	const CharString cs = s.utf8(&map);
	EXPECT_EQ(bytes_of(map), (Bytes{ 1, 2, 3, 4 }));
	EXPECT_EQ(bytes_of(cs), (Bytes{ 0x61, 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x98, 0x80 }));

	// An empty string leaves the map alone.
	const CharString empty = String().utf8(&map);
	EXPECT_EQ(empty.size(), 0);
	EXPECT_EQ(bytes_of(map), (Bytes{ 1, 2, 3, 4 }));
}

TEST(String, Utf16Encoding) {
	struct Case {
		String text;
		std::vector<char16_t> expected;
		std::string output;
	} cases[] = {
		{ String(U"a\u00e9\uffff"), { 'a', 0xe9, 0xffff }, "" },
		{ from_units({ 0x10000, 0x1f600, 0x10ffff }), { 0xd800, 0xdc00, 0xd83d, 0xde00, 0xdbff, 0xdfff }, "" },
		{ from_units({ 0xd800, 'a' }), { 0xd800, 'a' }, plain("Unpaired surrogate (d800)") },
		{ from_units({ 0x110000, 'a' }), { 0xfffd, 'a' }, replaced("Invalid unicode codepoint (110000), cannot represent as UTF-16") },
	};
	for (const Case &c : cases) {
		Char16String u;
		const std::string out = capture_output([&] { u = c.text.utf16(); });
		EXPECT_EQ(std::vector<char16_t>(u.get_data(), u.get_data() + u.length()), c.expected);
		EXPECT_EQ(u.get_data()[u.length()], 0);
		EXPECT_EQ(out, c.output);
	}
}

TEST(String, AsciiEncoding) {
	const String e = U"a\u00e9";
	CharString cs;
	std::string out = capture_output([&] { cs = e.ascii(); });
	EXPECT_EQ(bytes_of(cs), (Bytes{ 'a', ' ' }));
	EXPECT_EQ(out, plain("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1"));

	out = capture_output([&] { cs = e.ascii(true); });
	EXPECT_EQ(bytes_of(cs), (Bytes{ 'a', 0xe9 }));
	EXPECT_EQ(out, "");

	out = capture_output([&] { cs = String(U"\u0100z").ascii(true); });
	EXPECT_EQ(bytes_of(cs), (Bytes{ ' ', 'z' }));
	EXPECT_EQ(out, plain("Invalid unicode codepoint (100), cannot represent as ASCII/Latin-1"));
}

TEST(String, ByteBuffers) {
	const String s = U"A\u00e9\U0001F600";
	EXPECT_EQ(bytes_of(s.to_utf8_buffer()), (Bytes{ 0x41, 0xc3, 0xa9, 0xf0, 0x9f, 0x98, 0x80 }));
	EXPECT_EQ(bytes_of(s.to_utf16_buffer()), (Bytes{ 0x41, 0x00, 0xe9, 0x00, 0x3d, 0xd8, 0x00, 0xde }));
	EXPECT_EQ(bytes_of(s.to_wchar_buffer()), bytes_of(s.to_utf16_buffer()));
	EXPECT_EQ(bytes_of(s.to_utf32_buffer()), (Bytes{ 0x41, 0, 0, 0, 0xe9, 0, 0, 0, 0x00, 0xf6, 0x01, 0x00 }));
	EXPECT_EQ(bytes_of(from_units({ 0xffffffff }).to_utf32_buffer()), (Bytes{ 0xff, 0xff, 0xff, 0xff }));

	Vector<uint8_t> ascii;
	const std::string out = capture_output([&] { ascii = s.to_ascii_buffer(); });
	EXPECT_EQ(bytes_of(ascii), (Bytes{ 0x41, ' ', ' ' }));
	EXPECT_EQ(out, plain("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1") + plain("Invalid unicode codepoint (1f600), cannot represent as ASCII/Latin-1"));

	const String empty;
	EXPECT_EQ(empty.to_utf8_buffer().size(), 0);
	EXPECT_EQ(empty.to_ascii_buffer().size(), 0);
	EXPECT_EQ(empty.to_utf16_buffer().size(), 0);
	EXPECT_EQ(empty.to_wchar_buffer().size(), 0);
	EXPECT_EQ(empty.to_utf32_buffer().size(), 0);
	EXPECT_EQ(empty.utf8().size(), 0);
	EXPECT_EQ(empty.utf16().size(), 0);
	EXPECT_EQ(empty.ascii().size(), 0);
	EXPECT_NE(empty.utf8().get_data(), nullptr);
	EXPECT_EQ(empty.utf16().get_data()[0], 0);
}

TEST(String, RoundTripsOfRandomScalarValues) {
	std::mt19937 rng(12345);
	std::uniform_int_distribution<uint32_t> any(1, 0x10ffff - 0x800);
	std::uniform_int_distribution<uint32_t> ascii(1, 0x7f);
	for (int round = 0; round < 50; round++) {
		std::u32string text;
		const int count = 1 + round * 7;
		for (int i = 0; i < count; i++) {
			// Mostly any scalar value (the surrogate block skipped), some ASCII runs.
			uint32_t c = (i % 3 == 0) ? ascii(rng) : any(rng);
			if (c >= 0xd800 && (i % 3 != 0)) {
				c += 0x800;
			}
			text.push_back(char32_t(c));
		}
		const String s(text.c_str());
		ASSERT_EQ(codes_of(s), codes_of(text));
		ASSERT_TRUE(s.is_valid_scalar_text());

		const CharString u8 = s.utf8();
		String back8;
		ASSERT_EQ(back8.append_utf8(u8.get_data(), u8.length()), OK);
		EXPECT_TRUE(back8 == s);

		const Char16String u16 = s.utf16();
		String back16;
		ASSERT_EQ(back16.append_utf16(u16.get_data(), u16.length()), OK);
		EXPECT_TRUE(back16 == s);

		const Vector<uint8_t> b32 = s.to_utf32_buffer();
		EXPECT_TRUE(String::from_utf32(reinterpret_cast<const char32_t *>(b32.ptr()), b32.size() / 4) == s);
	}
}

TEST(String, ReportsCanBeSilenced) {
	const bool saved = print_error_messages;
	print_error_messages = false;
	String s;
	const std::string out = capture_output([&] { (void)s.append_utf8("\xFF"); });
	print_error_messages = saved;
	EXPECT_EQ(out, "");
	EXPECT_EQ(codes_of(s), (Codes{ FFFD }));
}

// ---------------------------------------------------------------------------
// Integers.

TEST(String, NumInt64) {
	struct Case {
		int64_t value;
		int base;
		bool capitalize;
		const char *expected;
	} cases[] = {
		{ 0, 10, false, "0" },
		{ 7, 10, false, "7" },
		{ -1, 10, false, "-1" },
		{ 1234567890, 10, false, "1234567890" },
		{ INT64_MAX, 10, false, "9223372036854775807" },
		{ INT64_MIN, 10, false, "-9223372036854775808" },
		{ INT64_MIN, 16, false, "-8000000000000000" },
		{ INT64_MIN, 2, false, "-1000000000000000000000000000000000000000000000000000000000000000" },
		{ 255, 16, false, "ff" },
		{ 255, 16, true, "FF" },
		{ -255, 16, false, "-ff" },
		{ 35, 36, false, "z" },
		{ 5, 2, false, "101" },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(String::num_int64(c.value, c.base, c.capitalize) == c.expected) << c.expected;
	}
	EXPECT_TRUE(String::num_uint64(UINT64_MAX) == "18446744073709551615");
	EXPECT_TRUE(String::num_uint64(UINT64_MAX, 16) == "ffffffffffffffff");
	EXPECT_TRUE(String::num_uint64(0xABCull, 16, true) == "ABC");
	EXPECT_TRUE(String::num_uint64(0) == "0");
}

TEST(String, NumBadBase) {
	String result = "x";
	std::string out = capture_output([&] { result = String::num_int64(5, 1); });
	EXPECT_TRUE(result.is_empty());
	EXPECT_NE(out.find("ERROR: Cannot convert to base 1, since the value is less than 2.\n   at: num_int64 ("), std::string::npos) << out;

	out = capture_output([&] { result = String::num_uint64(5, 37); });
	EXPECT_TRUE(result.is_empty());
	EXPECT_NE(out.find("ERROR: Cannot convert to base 37, since the value is greater than 36.\n   at: num_uint64 ("), std::string::npos) << out;
}

// ---------------------------------------------------------------------------
// The 8- and 16-bit companions.

TEST(CharString, BasicsAndEmptyForm) {
	const CharString empty;
	ASSERT_NE(empty.get_data(), nullptr);
	EXPECT_EQ(empty.get_data()[0], 0);
	EXPECT_EQ(empty.length(), 0);
	EXPECT_EQ(empty.get_data(), CharString("").get_data());
	EXPECT_EQ(empty.get_data(), CharString((const char *)nullptr).get_data());

	CharString cs;
	cs += 'a';
	cs += 'b';
	EXPECT_EQ(cs.length(), 2);
	EXPECT_EQ(cs.size(), 3);
	EXPECT_STREQ(cs.get_data(), "ab");
	EXPECT_TRUE(cs == CharString("ab"));
	EXPECT_TRUE(cs != CharString("abc"));
	EXPECT_TRUE(cs < CharString("abc"));
	EXPECT_TRUE(CharString("ab") < CharString("a\xFF")); // Unsigned bytes

	CharString shared = cs;
	shared += 'c';
	EXPECT_STREQ(cs.get_data(), "ab");
	EXPECT_STREQ(shared.get_data(), "abc");

	const Char16String u16 = String(U"\U0001F600").utf16();
	EXPECT_EQ(u16.length(), 2);
	EXPECT_EQ(u16[0], 0xd83d);
	EXPECT_EQ(u16[2], 0);
	const Char16String empty16;
	ASSERT_NE(empty16.get_data(), nullptr);
	EXPECT_EQ(empty16.get_data()[0], 0);
}

} // namespace
