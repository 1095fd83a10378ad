#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

std::string u8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// Test texts are written in UTF-8 and decoded explicitly, so non-ASCII
// code points can be spelled out.
String s8(const char *p_utf8) {
	return String::from_utf8(p_utf8);
}

Pieces pieces_of(const Vector<String> &p_vec) {
	Pieces ret;
	for (const String &s : p_vec) {
		ret.push_back(u8(s));
	}
	return ret;
}

template <typename T>
std::vector<T> values_of(const Vector<T> &p_vec) {
	return p_vec.size() ? std::vector<T>(p_vec.ptr(), p_vec.ptr() + p_vec.size()) : std::vector<T>();
}

bool shares_buffer(const String &p_a, const String &p_b) {
	return p_a.size() > 0 && p_a.get_data() == p_b.get_data();
}

// ---------------------------------------------------------------------------
// split and rsplit.

struct SplitCase {
	const char *text;
	const char *splitter;
	bool allow_empty;
	int maxsplit;
	Pieces split;
	Pieces rsplit;
};

const SplitCase split_cases[] = {
	{ "a,b,,c", ",", true, 0, { "a", "b", "", "c" }, { "a", "b", "", "c" } },
	{ "a,b,,c", ",", false, 0, { "a", "b", "c" }, { "a", "b", "c" } },
	{ ",a,", ",", true, 0, { "", "a", "" }, { "", "a", "" } },
	{ ",a,", ",", false, 0, { "a" }, { "a" } },
	{ "a,b,c", ",", true, 1, { "a", "b,c" }, { "a,b", "c" } },
	{ "a,b,c", ",", true, 2, { "a", "b", "c" }, { "a", "b", "c" } },
	{ "a,b,c", ",", true, 9, { "a", "b", "c" }, { "a", "b", "c" } },
	{ "a,b,c", ",", true, -1, { "a", "b", "c" }, { "a", "b", "c" } },
	// Skipped empty pieces do not count towards the limit.
	{ "a,,b,c", ",", false, 1, { "a", "b,c" }, { "a,,b", "c" } },
	{ "a,,b", ",", false, 1, { "a", "b" }, { "a,", "b" } },
	{ ",,a", ",", false, 1, { "a" }, { ",", "a" } },
	{ "a,b,", ",", false, 0, { "a", "b" }, { "a", "b" } },
	{ "a,b,", ",", true, 0, { "a", "b", "" }, { "a", "b", "" } },
	{ "abc", "", true, 0, { "a", "b", "c" }, { "a", "b", "c" } },
	{ "abc", "", false, 0, { "a", "b", "c" }, { "a", "b", "c" } },
	{ "abc", "", true, 1, { "a", "bc" }, { "ab", "c" } },
	{ "", ",", true, 0, { "" }, { "" } },
	{ "", ",", false, 0, {}, {} },
	{ "", "", true, 0, { "" }, { "" } },
	{ "", "", false, 0, {}, { "" } },
	{ "abc", ",", true, 0, { "abc" }, { "abc" } },
	{ "abc", ",", false, 0, { "abc" }, { "abc" } },
	{ "ab", "abc", true, 0, { "ab" }, { "ab" } },
	{ "ab", "ab", true, 0, { "", "" }, { "", "" } },
	{ "ab", "ab", false, 0, {}, {} },
	{ "a--b--", "--", true, 0, { "a", "b", "" }, { "a", "b", "" } },
	// Occurrences do not overlap, so the two directions cut differently.
	{ "aaa", "aa", true, 0, { "", "a" }, { "a", "" } },
	{ "x\xc3\xa9y\xc3\xa9z", "\xc3\xa9", true, 0, { "x", "y", "z" }, { "x", "y", "z" } },
	{ "\xe2\x82\xac\xe2\x82\xac", "", true, 0, { "\xe2\x82\xac", "\xe2\x82\xac" }, { "\xe2\x82\xac", "\xe2\x82\xac" } },
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, BothDirections) {
	const SplitCase &c = GetParam();
	const String text = s8(c.text);
	const String splitter = s8(c.splitter);
	EXPECT_EQ(pieces_of(text.split(splitter, c.allow_empty, c.maxsplit)), c.split);
	EXPECT_EQ(pieces_of(text.rsplit(splitter, c.allow_empty, c.maxsplit)), c.rsplit);
}

INSTANTIATE_TEST_SUITE_P(String, Split, testing::ValuesIn(split_cases));

TEST(StringSplit, DefaultsCutEveryCodePointKeepingEmpties) {
	EXPECT_EQ(pieces_of(String("ab").split()), (Pieces{ "a", "b" }));
	EXPECT_EQ(pieces_of(String("ab").rsplit()), (Pieces{ "a", "b" }));
	EXPECT_EQ(pieces_of(String("a,,b").split(",")), (Pieces{ "a", "", "b" }));
}

TEST(StringSplit, CStringSeparatorIsLatin1) {
	const String text = s8("a\xc3\xa9"
						   "b\xc3\xa9");
	EXPECT_EQ(pieces_of(text.split("\xe9")), (Pieces{ "a", "b", "" }));
	EXPECT_EQ(pieces_of(text.rsplit("\xe9", false)), (Pieces{ "a", "b" }));
}

TEST(StringSplit, WholeTextPieceSharesTheSource) {
	const String text = "abc";
	const Vector<String> parts = text.split(",");
	ASSERT_EQ(parts.size(), 1);
	EXPECT_TRUE(shares_buffer(parts[0], text));
}

// Splitting at a one-code-point separator and joining with it gives the text
// back, and both directions agree, for texts dense in separators.
TEST(StringSplit, JoinUndoesSplitOnRandomTexts) {
	std::mt19937 rng(1234);
	const char32_t alphabet[] = { U'a', U',', U'\u00e9', U',', U'\U0001F600' };
	const String comma = ",";
	for (int round = 0; round < 200; round++) {
		String text;
		const int len = int(rng() % 12);
		for (int i = 0; i < len; i++) {
			text += alphabet[rng() % 5];
		}
		const Vector<String> parts = text.split(comma);
		EXPECT_EQ(u8(comma.join(parts)), u8(text));
		EXPECT_EQ(pieces_of(parts), pieces_of(text.rsplit(comma)));
		EXPECT_EQ(parts.size(), text.is_empty() ? 1 : text.get_slice_count(comma));
		for (int i = 0; i < parts.size(); i++) {
			EXPECT_EQ(u8(text.get_slice(comma, i)), text.find(",") < 0 ? u8(text) : u8(parts[i]));
			EXPECT_EQ(u8(text.get_slicec(U',', i)), u8(parts[i]));
		}
		// Without empty pieces, a split is the non-empty pieces in order.
		Pieces non_empty;
		for (const std::string &p : pieces_of(parts)) {
			if (!p.empty()) {
				non_empty.push_back(p);
			}
		}
		EXPECT_EQ(pieces_of(text.split(comma, false)), non_empty);
		EXPECT_EQ(pieces_of(text.rsplit(comma, false)), non_empty);
	}
}

// ---------------------------------------------------------------------------
// split_spaces.

struct SpacesCase {
	const char *text;
	int maxsplit;
	Pieces expected;
};

const SpacesCase spaces_cases[] = {
	{ "  a\tb ", 0, { "a", "b" } },
	{ "a b c", 1, { "a", "b c" } },
	{ "a b c  ", 2, { "a", "b", "c  " } },
	{ "a  b c\n", 1, { "a", "b c\n" } },
	{ "a b", 5, { "a", "b" } },
	{ "", 0, {} },
	{ " \t\r\n\x01\x1f ", 0, {} },
	{ "one", 0, { "one" } },
	// Only code points up to 32 separate: a no-break space belongs to the word.
	{ "a\xc2\xa0"
	  "b c",
			0, { "a\xc2\xa0"
				 "b",
					   "c" } },
};

class SplitSpaces : public testing::TestWithParam<SpacesCase> {};

TEST_P(SplitSpaces, Runs) {
	const SpacesCase &c = GetParam();
	EXPECT_EQ(pieces_of(s8(c.text).split_spaces(c.maxsplit)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(String, SplitSpaces, testing::ValuesIn(spaces_cases));

// ---------------------------------------------------------------------------
// Numeric splitters.

TEST(StringSplit, Floats) {
	EXPECT_EQ(values_of(String("1.5,,2").split_floats(",", false)), (std::vector<double>{ 1.5, 2 }));
	EXPECT_EQ(values_of(String("1.5,,2").split_floats(",")), (std::vector<double>{ 1.5, 0, 2 }));
	EXPECT_EQ(values_of(String("1e3;-2.5;x").split_floats(";")), (std::vector<double>{ 1000, -2.5, 0 }));
	EXPECT_EQ(values_of(String("1,").split_floats(",")), (std::vector<double>{ 1, 0 }));
	EXPECT_EQ(values_of(String("1,").split_floats(",", false)), (std::vector<double>{ 1 }));
	EXPECT_TRUE(String().split_floats(",").is_empty());
	// An empty separator never matches: the whole text is one piece.
	EXPECT_EQ(values_of(String("1.5,2").split_floats("")), (std::vector<double>{ 1.5 }));
}

TEST(StringSplit, FloatPiecesEndAtTheirSeparator) {
	// The parser must not read on into the separator: "1e2" cut at "e" is 1 and 2, not 100.
	const String text = "1e2";
	EXPECT_EQ(values_of(text.split_floats("e")), (std::vector<double>{ 1, 2 }));
	EXPECT_EQ(values_of(String("3.5.25").split_floats(".")), (std::vector<double>{ 3, 5, 25 }));
	// The temporary terminators go into a private copy, never the source.
	EXPECT_EQ(u8(text), "1e2");
}

TEST(StringSplit, FloatsSeveralSeparators) {
	const Vector<String> seps = { ",", ";" };
	EXPECT_EQ(values_of(String("1,2;3").split_floats_mk(seps)), (std::vector<double>{ 1, 2, 3 }));
	EXPECT_EQ(values_of(String(";1,,2").split_floats_mk(seps, false)), (std::vector<double>{ 1, 2 }));
	EXPECT_EQ(values_of(String(";1,,2").split_floats_mk(seps)), (std::vector<double>{ 0, 1, 0, 2 }));
	// On one position the first listed separator wins, and the cut skips its own length.
	EXPECT_EQ(values_of(String("1,,2").split_floats_mk({ ",", ",," })), (std::vector<double>{ 1, 0, 2 }));
	EXPECT_EQ(values_of(String("1,,2").split_floats_mk({ ",,", "," })), (std::vector<double>{ 1, 2 }));
	// Empty separators are ignored rather than matching everywhere.
	EXPECT_EQ(values_of(String("1,2").split_floats_mk({ "", "," })), (std::vector<double>{ 1, 2 }));
	EXPECT_EQ(values_of(String("1,2").split_floats_mk({ "" })), (std::vector<double>{ 1 }));
	EXPECT_EQ(values_of(String("1,2").split_floats_mk({})), (std::vector<double>{ 1 }));
}

TEST(StringSplit, Ints) {
	EXPECT_EQ(values_of(String("1,-2,,30").split_ints(",")), (std::vector<int32_t>{ 1, -2, 0, 30 }));
	EXPECT_EQ(values_of(String("1,-2,,30").split_ints(",", false)), (std::vector<int32_t>{ 1, -2, 30 }));
	// Each piece is read from its first digit or sign up to the next non-digit.
	EXPECT_EQ(values_of(String("12-3/a5/+7x1").split_ints("/")), (std::vector<int32_t>{ 12, 5, 7 }));
	EXPECT_EQ(values_of(String("2147483647,-2147483648").split_ints(",")), (std::vector<int32_t>{ 2147483647, -2147483647 - 1 }));
	EXPECT_TRUE(String().split_ints(",").is_empty());
	EXPECT_EQ(values_of(String("1,2").split_ints("")), (std::vector<int32_t>{ 1 }));
	EXPECT_EQ(values_of(String("1 2,3").split_ints_mk({ " ", "," })), (std::vector<int32_t>{ 1, 2, 3 }));
	EXPECT_EQ(values_of(String("1 2,,3").split_ints_mk({ " ", "", "," }, false)), (std::vector<int32_t>{ 1, 2, 3 }));
}

// ---------------------------------------------------------------------------
// Slices.

TEST(StringSplit, SliceCount) {
	EXPECT_EQ(String("a,b,,c").get_slice_count(","), 4);
	EXPECT_EQ(String("a,b,,c").get_slice_count(String(",")), 4);
	EXPECT_EQ(String("abc").get_slice_count(","), 1);
	EXPECT_EQ(String().get_slice_count(","), 0);
	EXPECT_EQ(String("abc").get_slice_count(""), 0);
	EXPECT_EQ(String("abc").get_slice_count(String()), 0);
	EXPECT_EQ(String("aaa").get_slice_count("aa"), 2);
	EXPECT_EQ(String(",").get_slice_count(","), 2);
	EXPECT_EQ(s8("x\xc3\xa9y").get_slice_count("\xe9"), 2);
}

struct SliceCase {
	const char *text;
	const char *splitter;
	int index;
	const char *expected;
};

const SliceCase slice_cases[] = {
	{ "abc", ",", 0, "abc" },
	// Without any separator the whole text is every slice.
	{ "abc", ",", 5, "abc" },
	{ "a,b", ",", 0, "a" },
	{ "a,b", ",", 1, "b" },
	{ "a,b", ",", 2, "" },
	{ "a,b,,c", ",", 2, "" },
	{ "a,b,,c", ",", 3, "c" },
	{ "a,b,,c", ",", 4, "" },
	{ ",a", ",", 0, "" },
	{ "a,", ",", 1, "" },
	{ "a::b::c", "::", 2, "c" },
	{ "a,b", ",", -1, "" },
	{ "", ",", 0, "" },
	{ "abc", "", 0, "" },
};

class GetSlice : public testing::TestWithParam<SliceCase> {};

TEST_P(GetSlice, BothSeparatorForms) {
	const SliceCase &c = GetParam();
	const String text = c.text;
	EXPECT_EQ(u8(text.get_slice(c.splitter, c.index)), c.expected);
	EXPECT_EQ(u8(text.get_slice(String(c.splitter), c.index)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(String, GetSlice, testing::ValuesIn(slice_cases));

TEST(StringSplit, GetSliceOfTextWithoutSeparatorIsShared) {
	const String text = "abc";
	EXPECT_TRUE(shares_buffer(text.get_slice(",", 3), text));
}

TEST(StringSplit, GetSlicec) {
	const String text = "a,b,,c";
	const char *expected[] = { "a", "b", "", "c", "" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(u8(text.get_slicec(U',', i)), expected[i]) << i;
	}
	// Unlike get_slice, a missing separator leaves only slice 0.
	EXPECT_EQ(u8(String("abc").get_slicec(U',', 0)), "abc");
	EXPECT_EQ(u8(String("abc").get_slicec(U',', 1)), "");
	EXPECT_EQ(u8(String("abc").get_slicec(U',', -1)), "");
	EXPECT_EQ(u8(String().get_slicec(U',', 0)), "");
	EXPECT_EQ(u8(s8("\xc3\xa9|\xe2\x82\xac").get_slicec(U'|', 1)), "\xe2\x82\xac");
}

TEST(StringSplit, GetSlicecStopsAtFirstZero) {
	const char32_t units[] = { U'a', U',', U'b', 0, U',', U'c' };
	String text;
	text.append_unchecked(units, 6);
	ASSERT_EQ(text.length(), 6);
	EXPECT_EQ(u8(text.get_slicec(U',', 1)), "b");
	EXPECT_EQ(u8(text.get_slicec(U',', 2)), "");
}

// ---------------------------------------------------------------------------
// join.

TEST(StringSplit, Join) {
	EXPECT_EQ(u8(String(", ").join({ "a", "", "b" })), "a, , b");
	EXPECT_EQ(u8(String("-").join({ "", "" })), "-");
	EXPECT_EQ(u8(String().join({ "a", "b", "c" })), "abc");
	EXPECT_EQ(u8(s8("\xc3\xa9").join({ "a", "b" })), "a\xc3\xa9"
													  "b");
	const String empty_join = String().join({ "", "" });
	EXPECT_TRUE(empty_join.is_empty());
	EXPECT_TRUE(String(",").join({}).is_empty());
}

TEST(StringSplit, JoinOfOnePartSharesIt) {
	const String part = "only";
	const Vector<String> parts = { part };
	EXPECT_TRUE(shares_buffer(String(", ").join(parts), part));
}

} // namespace
