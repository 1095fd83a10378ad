#include "core/string/char_utils.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

String from_u32(const std::u32string &p_text) {
	String s;
	s.append_unchecked(p_text.data(), (int64_t)p_text.size());
	return s;
}

// A text with a 0 code point inside, which only set() can produce.
String with_zero_at(const char *p_text, int64_t p_index) {
	String s = p_text;
	s.set(p_index, 0);
	return s;
}

// ---------------------------------------------------------------------------
// Operators.

TEST(StringCompare, OrderedOperatorsStopAtZeroButEqualityDoesNot) {
	const String a0b = with_zero_at("axb", 1);
	const String a0c = with_zero_at("axc", 1);
	EXPECT_FALSE(a0b == a0c);
	EXPECT_FALSE(a0b < a0c);
	EXPECT_FALSE(a0c < a0b);
	EXPECT_FALSE(a0b < String("a")); // Both read as "a".
	EXPECT_TRUE(String("a") < String("ab"));
	EXPECT_TRUE(a0b < "ab");
	EXPECT_TRUE(a0b < U"ab");
	EXPECT_FALSE(a0b == "a");
	EXPECT_EQ(a0b.casecmp_to("a"), 0);
	EXPECT_EQ(a0b.hash(), String("a").hash());
	EXPECT_EQ(a0b.hash64(), String("a").hash64());
}

TEST(StringCompare, CodeSpanEquality) {
	const char32_t units[] = { U'a', U'b', U'c', U'd' };
	const String abc = "abc";
	EXPECT_TRUE(abc == (String::CodeSpan{ units, 3 }));
	EXPECT_FALSE(abc == (String::CodeSpan{ units, 4 }));
	EXPECT_FALSE(abc == (String::CodeSpan{ units + 1, 3 }));
	EXPECT_TRUE(String() == (String::CodeSpan{ nullptr, 0 }));
	EXPECT_TRUE(String("") == (String::CodeSpan{ units, 0 }));
	EXPECT_FALSE(String() == (String::CodeSpan{ units, 1 }));
	// The span is read by its length, so it may hold a 0.
	const char32_t with_zero[] = { U'a', 0, U'b' };
	EXPECT_TRUE(with_zero_at("axb", 1) == (String::CodeSpan{ with_zero, 3 }));
}

// ---------------------------------------------------------------------------
// Three-way comparisons.

struct OrderCase {
	const char32_t *a;
	const char32_t *b;
	int casecmp;
	int nocasecmp;
	int natural;
	int naturalno;
	int file;
	int fileno;
};

// Columns: casecmp_to, nocasecmp_to, naturalcasecmp_to, naturalnocasecmp_to,
// filecasecmp_to, filenocasecmp_to of a against b.
constexpr OrderCase ORDER_CASES[] = {
	{ U"", U"", 0, 0, 0, 0, 0, 0 },
	{ U"", U"a", -1, -1, -1, -1, -1, -1 },
	{ U"a", U"", 1, 1, 1, 1, 1, 1 },
	{ U"a", U"ab", -1, -1, -1, -1, -1, -1 },
	{ U"abc", U"ABC", 1, 0, 1, 0, 1, 0 },
	{ U"a", U"B", 1, -1, 1, -1, 1, -1 },
	{ U"a2", U"a10", 1, 1, -1, -1, -1, -1 },
	{ U"a02", U"a2", -1, -1, 0, 0, 0, 0 },
	{ U"a002b", U"a2c", -1, -1, -1, -1, -1, -1 }, // Equal numbers, then "b" < "c".
	{ U"10", U"9", -1, -1, 1, 1, 1, 1 },
	{ U"x00", U"x0", 1, 1, 0, 0, 0, 0 }, // Runs of zeros are the number 0.
	{ U"123456789012345678901234567890", U"123456789012345678901234567891", -1, -1, -1, -1, -1, -1 },
	{ U".", U".", 0, 0, 0, 0, 0, 0 },
	{ U".", U"..", -1, -1, -1, -1, -1, -1 },
	{ U"..", U".", 1, 1, 1, 1, 1, 1 },
	{ U".", U"", 1, 1, -1, -1, -1, -1 }, // A leading dot sorts first.
	{ U".b", U"a", -1, -1, -1, -1, -1, -1 },
	{ U"a", U".b", 1, 1, 1, 1, 1, 1 },
	{ U".a", U".b", -1, -1, -1, -1, -1, -1 },
	{ U"", U".a", -1, -1, 1, 1, 1, 1 }, // Dots first, even before the empty text.
	{ U"1", U"a", -1, -1, -1, -1, -1, -1 },
	{ U"a", U"1", 1, 1, 1, 1, 1, 1 },
	{ U"_a", U"a", -1, 1, -1, 1, -1, -1 }, // "_" is between "A" and "a".
	{ U".a", U"_a", -1, -1, -1, -1, -1, -1 },
	{ U"_a", U".a", 1, 1, 1, 1, 1, 1 },
	{ U"__a", U"_b", -1, 1, -1, 1, -1, -1 },
	{ U"_b", U"__a", 1, -1, 1, -1, 1, 1 },
	{ U"_", U"", 1, 1, 1, 1, 1, 1 },
	{ U"", U"_", -1, -1, -1, -1, -1, -1 },
	{ U"_", U"_", 0, 0, 0, 0, 0, 0 },
	{ U"__", U"_", 1, 1, 1, 1, 1, 1 },
	{ U"a_", U"a.", 1, 1, 1, 1, 1, 1 }, // Only leading underscores are special.
	{ U"_Z", U"_a", -1, 1, -1, 1, -1, 1 },
	{ U"\u00e9", U"\u00c9", 1, 0, 1, 0, 1, 0 },
	{ U"\u00df", U"\u1e9e", -1, -1, -1, -1, -1, -1 }, // No simple upper case for U+00DF.
	{ U"\U0001F600", U"\uffff", 1, 1, 1, 1, 1, 1 }, // Unsigned order.
};

TEST(StringCompare, ThreeWayOrders) {
	for (const OrderCase &c : ORDER_CASES) {
		const String a = c.a;
		const String b = c.b;
		SCOPED_TRACE(testing::Message() << "'" << a.utf8().get_data() << "' against '" << b.utf8().get_data() << "'");
		EXPECT_EQ(a.casecmp_to(b), c.casecmp);
		EXPECT_EQ(a.nocasecmp_to(b), c.nocasecmp);
		EXPECT_EQ(a.naturalcasecmp_to(b), c.natural);
		EXPECT_EQ(a.naturalnocasecmp_to(b), c.naturalno);
		EXPECT_EQ(a.filecasecmp_to(b), c.file);
		EXPECT_EQ(a.filenocasecmp_to(b), c.fileno);
	}
}

TEST(StringCompare, CasecmpAgreesWithLessThan) {
	std::mt19937 rng(7);
	for (int i = 0; i < 2000; i++) {
		std::u32string a, b;
		const int la = (int)(rng() % 4), lb = (int)(rng() % 4);
		for (int k = 0; k < la; k++) {
			a += (char32_t)(U'a' + rng() % 3);
		}
		for (int k = 0; k < lb; k++) {
			b += (char32_t)(U'a' + rng() % 3);
		}
		const String sa = from_u32(a), sb = from_u32(b);
		const int expected = a < b ? -1 : (a == b ? 0 : 1);
		ASSERT_EQ(sa.casecmp_to(sb), expected);
		ASSERT_EQ(sa < sb, a < b);
		ASSERT_EQ(sa <= sb, a <= b);
		ASSERT_EQ(sa > sb, a > b);
		ASSERT_EQ(sa >= sb, a >= b);
	}
}

TEST(StringCompare, FileOrderSortsAListing) {
	std::vector<String> names = { "b10.png", "B2.png", "_private", "a.txt", ".hidden", "b1.png", "__init", "..", "", "A.txt", "b02.png" };
	std::stable_sort(names.begin(), names.end(), [](const String &p_a, const String &p_b) { return p_a.filenocasecmp_to(p_b) < 0; });
	const std::vector<std::string> expected = { "..", ".hidden", "", "__init", "_private", "a.txt", "A.txt", "b1.png", "B2.png", "b02.png", "b10.png" };
	std::vector<std::string> got;
	for (const String &s : names) {
		got.push_back(s.utf8().get_data());
	}
	EXPECT_EQ(got, expected);
}

// ---------------------------------------------------------------------------
// Hashes.

TEST(StringCompare, Hashes) {
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String("").hash64(), 5381u);
	EXPECT_EQ(String("a").hash(), 177670u);
	EXPECT_EQ(String("a").hash64(), 177670u);

	const String text = U"The quick brown fox \u00e9\U0001F600";
	const uint32_t h = text.hash();
	const std::u32string units(text.get_data(), (size_t)text.length());
	EXPECT_EQ(String::hash(units.c_str()), h);
	EXPECT_EQ(String::hash(units.c_str(), (int)units.size()), h);
	const Char16String utf16 = text.utf16();
	// U+1F600 is two units in UTF-16, so only the texts without it agree.
	EXPECT_NE(String::hash(utf16.get_data()), h);
	EXPECT_EQ(String::hash(u"The quick"), String("The quick").hash());
	EXPECT_EQ(String::hash(u"The quick", 9), String("The quick").hash());

	// Bytes are unsigned: "\xE9" hashes like U+00E9.
	EXPECT_EQ(String::hash("\xE9"), String(U"\u00e9").hash());
	EXPECT_EQ(String::hash("\xE9", 1), 5381u * 33u + 0xE9u);

	// Counted forms read exactly that many units, 0 included.
	EXPECT_EQ(String::hash("a\0b", 3), (5381u * 33u + 'a') * 33u * 33u + 'b');
	EXPECT_EQ(String::hash("a\0b"), 177670u);
	EXPECT_EQ(String::hash(U"a\0b", 3), String::hash("a\0b", 3));
	EXPECT_EQ(String::hash("abc", 0), 5381u);
	EXPECT_EQ(String::hash("abc", -4), 5381u);

	// Long texts wrap: the 64-bit hash keeps the bits the 32-bit one loses.
	uint64_t expected64 = 5381;
	for (char32_t c : units) {
		expected64 = expected64 * 33 + c;
	}
	EXPECT_EQ(text.hash64(), expected64);
	EXPECT_EQ((uint32_t)text.hash64(), h);
	EXPECT_NE(text.hash64(), (uint64_t)h);
}

// ---------------------------------------------------------------------------
// Searches.

struct FindCase {
	const char32_t *text;
	const char32_t *what;
	int from;
	int find;
	int rfind;
};

// find and rfind of what in text from the same p_from.
constexpr FindCase FIND_CASES[] = {
	{ U"abcabc", U"bc", 0, 1, -1 },
	{ U"abcabc", U"bc", 1, 1, 1 },
	{ U"abcabc", U"bc", 2, 4, 1 },
	{ U"abcabc", U"bc", 4, 4, 4 },
	{ U"abcabc", U"bc", 5, -1, -1 }, // Past the last start: not clamped.
	{ U"abcabc", U"bc", 10, -1, -1 },
	{ U"abcabc", U"bc", -1, 4, 4 }, // -1 is the last start where it fits.
	{ U"abcabc", U"bc", -2, 4, 1 },
	{ U"abcabc", U"bc", -5, 1, -1 },
	{ U"abcabc", U"bc", -6, -1, -1 }, // Before the start.
	{ U"abcabc", U"abcabc", 0, 0, 0 },
	{ U"abcabc", U"abcabc", -1, 0, 0 },
	{ U"abcabc", U"abcabcd", 0, -1, -1 },
	{ U"abcabc", U"abcabcd", -1, -1, -1 },
	{ U"abcabc", U"", 0, -1, -1 }, // An empty needle is never found.
	{ U"abcabc", U"", -1, -1, -1 },
	{ U"", U"a", 0, -1, -1 },
	{ U"", U"", 0, -1, -1 },
	{ U"abc", U"c", 5, -1, -1 },
	{ U"abc", U"c", 2, 2, 2 },
	{ U"abc", U"a", 0, 0, 0 },
	{ U"abc", U"x", 0, -1, -1 },
	{ U"aaa", U"aa", 0, 0, 0 },
	{ U"aaa", U"aa", -1, 1, 1 },
	{ U"\U0001F600x\U0001F600", U"\U0001F600", 1, 2, 0 },
};

TEST(StringCompare, FindAndRfindPositions) {
	for (const FindCase &c : FIND_CASES) {
		const String text = c.text;
		const String what = c.what;
		SCOPED_TRACE(testing::Message() << "'" << what.utf8().get_data() << "' in '" << text.utf8().get_data() << "' from " << c.from);
		EXPECT_EQ(text.find(what, c.from), c.find);
		EXPECT_EQ(text.rfind(what, c.from), c.rfind);
		EXPECT_EQ(text.findn(what, c.from), c.find);
		EXPECT_EQ(text.rfindn(what, c.from), c.rfind);
		// The 8-bit forms, where the needle fits in Latin-1.
		std::string latin1;
		for (int64_t i = 0; i < what.length(); i++) {
			latin1 += (char)(uint8_t)what[i];
		}
		if (String(latin1.c_str()) == what) {
			EXPECT_EQ(text.find(latin1.c_str(), c.from), c.find);
			EXPECT_EQ(text.rfind(latin1.c_str(), c.from), c.rfind);
			EXPECT_EQ(text.findn(latin1.c_str(), c.from), c.find);
			EXPECT_EQ(text.rfindn(latin1.c_str(), c.from), c.rfind);
		}
	}
	EXPECT_EQ(String("abc").find((const char *)nullptr), -1);
}

TEST(StringCompare, FindCharAndRfindChar) {
	const String s = "abcabc";
	EXPECT_EQ(s.find_char('b'), 1);
	EXPECT_EQ(s.find_char('b', 2), 4);
	EXPECT_EQ(s.find_char('b', 5), -1);
	EXPECT_EQ(s.find_char('b', 6), -1);
	EXPECT_EQ(s.find_char('b', 100), -1);
	EXPECT_EQ(s.find_char('c', -1), 5);
	EXPECT_EQ(s.find_char('a', -3), 3);
	EXPECT_EQ(s.find_char('a', -7), -1);
	EXPECT_EQ(s.find_char('x'), -1);
	EXPECT_EQ(String().find_char(0), -1); // The terminator is not part of the text.

	EXPECT_EQ(s.rfind_char('b'), 4);
	EXPECT_EQ(s.rfind_char('b', 3), 1);
	EXPECT_EQ(s.rfind_char('a', 0), 0);
	EXPECT_EQ(s.rfind_char('c', 5), 5);
	EXPECT_EQ(s.rfind_char('c', 6), -1); // Not clamped.
	EXPECT_EQ(s.rfind_char('a', -4), 0);
	EXPECT_EQ(s.rfind_char('a', -7), -1);
	EXPECT_EQ(String().rfind_char('a'), -1);
}

TEST(StringCompare, CaseInsensitiveSearchesLowerBothSides) {
	const String s = U"Stra\u00dfe STRASSE \u1e9e \u0130stanbul";
	EXPECT_EQ(s.findn("strasse"), 7);
	EXPECT_EQ(s.findn("STRA"), 0);
	EXPECT_EQ(s.rfindn("STRA"), 7);
	// U+1E9E lowers to U+00DF, so they find each other.
	EXPECT_EQ(s.findn(U"\u00df"), 4);
	EXPECT_EQ(s.rfindn(U"\u00df"), 15);
	EXPECT_EQ(s.findn(U"\u1e9e"), 4);
	// U+0130 lowers to "i".
	EXPECT_EQ(s.findn("istanbul"), 17);
	EXPECT_EQ(s.find("istanbul"), -1);
	EXPECT_EQ(s.countn("stra"), 2);
	EXPECT_EQ(s.count("Stra"), 1);
	EXPECT_EQ(String(U"\u00c9T\u00c9").findn("\xE9t\xE9"), 0); // Latin-1 needle lowered too.
}

TEST(StringCompare, Latin1Needles) {
	const String s = U"x\u00e9y";
	EXPECT_EQ(s.find("\xE9"), 1);
	EXPECT_EQ(s.find("\xE9y"), 1);
	EXPECT_EQ(s.rfind("\xE9y"), 1);
	EXPECT_EQ(s.find("\xC3\xA9"), -1); // Not UTF-8.
	EXPECT_TRUE(String(U"\u00e9x").begins_with("\xE9"));
	EXPECT_TRUE(s.ends_with("\xE9y"));
	EXPECT_EQ(s.count("\xE9"), 1);
}

// Cross-checks against std::u32string over small alphabets, where partial
// matches are frequent, and over periodic texts long enough for the search
// to leave its first-and-last-unit filter.
TEST(StringCompare, SearchesAgreeWithStandardLibrary) {
	std::mt19937 rng(12345);
	auto random_text = [&](int p_len, int p_alphabet) {
		std::u32string t;
		for (int i = 0; i < p_len; i++) {
			t += (char32_t)(U'a' + rng() % p_alphabet);
		}
		return t;
	};
	for (int round = 0; round < 400; round++) {
		const int alphabet = 1 + round % 3;
		const int len = round < 300 ? (int)(rng() % 40) : 1500 + (int)(rng() % 1500);
		const std::u32string text = random_text(len, alphabet);
		std::u32string what;
		if (rng() % 2 && len > 0) {
			const size_t start = rng() % len;
			what = text.substr(start, 1 + rng() % (round < 300 ? 8 : 300));
		} else {
			what = random_text(1 + (int)(rng() % (round < 300 ? 6 : 200)), alphabet);
		}
		const String s = from_u32(text);
		const String w = from_u32(what);
		const int last_start = len - (int)what.size();
		for (int from = 0; from <= std::max(last_start, 0); from += (round < 300 ? 1 : 97)) {
			const size_t f = text.find(what, from);
			ASSERT_EQ(s.find(w, from), f == std::u32string::npos ? -1 : (int)f) << "round " << round << " from " << from;
			if (from <= last_start) {
				const size_t r = text.rfind(what, from);
				ASSERT_EQ(s.rfind(w, from), r == std::u32string::npos ? -1 : (int)r) << "round " << round << " from " << from;
			}
		}
		// Non-overlapping count of the whole text.
		int expected_count = 0;
		for (size_t p = text.find(what); p != std::u32string::npos; p = text.find(what, p + what.size())) {
			expected_count++;
		}
		ASSERT_EQ(s.count(w), expected_count) << "round " << round;
	}
}

// Periodic texts and needles with a unit changed here and there: partial
// matches are long, which is where the fallback search takes over.
TEST(StringCompare, PeriodicSearchesAgreeWithStandardLibrary) {
	std::mt19937 rng(777);
	for (int round = 0; round < 300; round++) {
		std::u32string word;
		const int word_len = 1 + (int)(rng() % 3);
		for (int k = 0; k < word_len; k++) {
			word += (char32_t)(U'a' + rng() % 2);
		}
		std::u32string text;
		while (text.size() < 3000) {
			text += word;
		}
		for (int k = (int)(rng() % 4); k > 0; k--) {
			text[rng() % text.size()] = (char32_t)(U'a' + rng() % 3);
		}
		std::u32string what;
		const size_t what_len = 2 + rng() % 400;
		while (what.size() < what_len) {
			what += word;
		}
		if (rng() % 2) {
			what[rng() % what.size()] = (char32_t)(U'a' + rng() % 3);
		}
		std::u32string what_upper = what;
		for (char32_t &c : what_upper) {
			c -= U'a' - U'A';
		}

		const String s = from_u32(text);
		const String w = from_u32(what);
		const String w_upper = from_u32(what_upper);
		const int last_start = (int)(text.size() - what.size());
		const int froms[] = { 0, 1, 2, 3, 100, 1000, last_start / 2, last_start - 1, last_start };
		for (int from : froms) {
			const size_t f = text.find(what, from);
			const size_t r = text.rfind(what, from);
			const int expected_find = f == std::u32string::npos ? -1 : (int)f;
			const int expected_rfind = r == std::u32string::npos ? -1 : (int)r;
			ASSERT_EQ(s.find(w, from), expected_find) << "round " << round << " from " << from;
			ASSERT_EQ(s.rfind(w, from), expected_rfind) << "round " << round << " from " << from;
			ASSERT_EQ(s.findn(w_upper, from), expected_find) << "round " << round << " from " << from;
			ASSERT_EQ(s.rfindn(w_upper, from), expected_rfind) << "round " << round << " from " << from;
		}
	}
}

// Short needles that start with "aaa" and end with "a", after a run of 300
// "a": every position of the run is a candidate that fails only at its
// fourth unit, so the search switches to its fallback inside the run and the
// random tail is searched by the fallback alone. Mirrored for rfind.
TEST(StringCompare, SearchFallbackAgreesWithStandardLibrary) {
	std::mt19937 rng(2024);
	auto random_ab = [&](int p_max_len) {
		std::u32string t;
		for (int i = (int)(rng() % (p_max_len + 1)); i > 0; i--) {
			t += (char32_t)(U'a' + rng() % 2);
		}
		return t;
	};
	const std::u32string run(300, U'a');
	for (int round = 0; round < 3000; round++) {
		const std::u32string tail = random_ab(16);
		const std::u32string middle = random_ab(6);
		const std::u32string forward_what = U"aaa" + middle + U"a";
		const std::u32string forward_text = run + tail;
		const size_t f = forward_text.find(forward_what);
		ASSERT_EQ(from_u32(forward_text).find(from_u32(forward_what)), f == std::u32string::npos ? -1 : (int)f)
				<< "tail '" << from_u32(tail).utf8().get_data() << "' needle '" << from_u32(forward_what).utf8().get_data() << "'";

		const std::u32string backward_what(forward_what.rbegin(), forward_what.rend());
		const std::u32string backward_text = std::u32string(tail.rbegin(), tail.rend()) + run;
		const size_t r = backward_text.rfind(backward_what);
		ASSERT_EQ(from_u32(backward_text).rfind(from_u32(backward_what)), r == std::u32string::npos ? -1 : (int)r)
				<< "tail '" << from_u32(tail).utf8().get_data() << "' needle '" << from_u32(backward_what).utf8().get_data() << "'";
	}
}

TEST(StringCompare, RepetitiveWorstCasesStayCorrect) {
	// Needles whose first and last units match everywhere in the text and
	// whose middle does not: each candidate costs half the needle, which
	// moves the search to its linear fallback.
	const std::u32string a500(500, U'a'), a499(499, U'a');
	const String text = from_u32(std::u32string(20000, U'a') + U"b" + std::u32string(20000, U'a'));
	EXPECT_EQ(text.find(from_u32(a500 + U"b" + a499)), 20000 - 500);
	EXPECT_EQ(text.find(from_u32(a500 + U"b" + a499), 19501), -1);
	EXPECT_EQ(text.rfind(from_u32(a499 + U"b" + a500)), 20000 - 499);
	EXPECT_EQ(text.rfind(from_u32(a499 + U"b" + a500), 19500), -1);
	EXPECT_EQ(text.findn(from_u32(std::u32string(500, U'A') + U"B" + std::u32string(499, U'A'))), 20000 - 500);
	EXPECT_EQ(text.rfindn(from_u32(std::u32string(499, U'A') + U"B" + std::u32string(500, U'A'))), 20000 - 499);
	EXPECT_EQ(text.find(from_u32(a500 + U"c" + a499)), -1);
	EXPECT_EQ(text.rfind(from_u32(a499 + U"c" + a500)), -1);
	EXPECT_EQ(text.count(from_u32(std::u32string(1000, U'a'))), 40);
	EXPECT_EQ(text.count(from_u32(a500 + U"b" + a499)), 1);

	// Found only by the fallback, after a shift by the needle's period.
	EXPECT_EQ(from_u32(std::u32string(300, U'a') + U"bbbaaaabaaabb").find("aaabaaa"), 304);
}

struct CountCase {
	const char *text;
	const char *what;
	int from;
	int to;
	int count;
};

constexpr CountCase COUNT_CASES[] = {
	{ "aaaa", "aa", 0, 0, 2 }, // Matches do not overlap.
	{ "aaaa", "aa", 2, 1, 0 },
	{ "aaaa", "aa", 1, 0, 1 },
	{ "aaaa", "aa", 0, 3, 1 },
	{ "aaaa", "aa", 0, 4, 2 },
	{ "aaaa", "aa", 0, 100, 2 }, // Past the end stops at the end.
	{ "aaaa", "aa", 3, 0, 0 },
	{ "aaaa", "aa", 4, 0, 0 },
	{ "aaaa", "aa", 10, 0, 0 },
	{ "aaaa", "aa", -1, 0, 0 },
	{ "aaaa", "aa", 0, -1, 0 },
	{ "aaaa", "aa", 2, 2, 0 },
	{ "aaaa", "", 0, 0, 0 },
	{ "aaaa", "aaaaa", 0, 0, 0 },
	{ "", "a", 0, 0, 0 },
	{ "abcabcab", "abc", 0, 0, 2 },
	{ "abcabcab", "abc", 1, 0, 1 },
	{ "abcabcab", "abc", 0, 5, 1 },
	{ "abcabcab", "ab", 3, 8, 2 },
};

TEST(StringCompare, Count) {
	for (const CountCase &c : COUNT_CASES) {
		const String text = c.text;
		SCOPED_TRACE(testing::Message() << "'" << c.what << "' in '" << c.text << "' [" << c.from << ", " << c.to << ")");
		EXPECT_EQ(text.count(c.what, c.from, c.to), c.count);
		EXPECT_EQ(text.count(String(c.what), c.from, c.to), c.count);
		EXPECT_EQ(text.countn(c.what, c.from, c.to), c.count);
		EXPECT_EQ(text.countn(String(c.what), c.from, c.to), c.count);
	}
	EXPECT_EQ(String("aAaA").countn("aa"), 2);
	EXPECT_EQ(String("aAaA").count("aa"), 0);
}

TEST(StringCompare, FindAnyKey) {
	Vector<String> keys;
	const String s = "one two three";
	int key = -7;
	EXPECT_EQ(s.find_any_key(keys, 0, &key), -1); // No keys.
	EXPECT_EQ(key, -7);

	keys.push_back("three");
	keys.push_back("two");
	keys.push_back("t");
	EXPECT_EQ(s.find_any_key(keys, 0, &key), 4);
	EXPECT_EQ(key, 1); // "two" is listed before "t".
	EXPECT_EQ(s.find_any_key(keys, 5, &key), 8);
	EXPECT_EQ(key, 0);
	EXPECT_EQ(s.find_any_key(keys, 9, &key), -1);
	EXPECT_EQ(s.find_any_key(keys, -1, &key), -1);
	EXPECT_EQ(s.find_any_key(keys, 4), 4); // The out pointer may be null.

	Vector<String> long_key;
	long_key.push_back("threes"); // Runs past the end.
	EXPECT_EQ(s.find_any_key(long_key, 0), -1);

	Vector<String> with_empty;
	with_empty.push_back("e");
	with_empty.push_back("");
	EXPECT_EQ(s.find_any_key(with_empty, 3, &key), 3);
	EXPECT_EQ(key, 1); // An empty key occurs everywhere...
	EXPECT_EQ(s.find_any_key(with_empty, 2, &key), 2);
	EXPECT_EQ(key, 0); // ...after the earlier keys are tried.
	EXPECT_EQ(s.find_any_key(with_empty, 13), -1); // ...but not at the end.
}

TEST(StringCompare, BeginsAndEndsWith) {
	const String s = "prefix-middle-prefix";
	EXPECT_TRUE(s.begins_with("prefix"));
	EXPECT_TRUE(s.begins_with(String("prefix")));
	EXPECT_TRUE(s.begins_with(""));
	EXPECT_TRUE(s.begins_with(String()));
	EXPECT_TRUE(String().begins_with(""));
	EXPECT_FALSE(s.begins_with("prefiy"));
	EXPECT_FALSE(String("pre").begins_with("prefix"));
	EXPECT_FALSE(String("pre").begins_with(String("prefix")));
	EXPECT_FALSE(s.begins_with((const char *)nullptr));

	EXPECT_TRUE(s.ends_with("-prefix"));
	EXPECT_TRUE(s.ends_with(String("-prefix")));
	EXPECT_TRUE(s.ends_with(""));
	EXPECT_TRUE(String().ends_with(String()));
	EXPECT_FALSE(s.ends_with("prefi"));
	EXPECT_FALSE(String("fix").ends_with("prefix"));
	EXPECT_FALSE(String("fix").ends_with(String("prefix")));
	EXPECT_FALSE(s.ends_with((const char *)nullptr));

	EXPECT_TRUE(s.begins_and_ends_with("prefix"));
	EXPECT_FALSE(s.begins_and_ends_with("prefix-"));
	EXPECT_TRUE(s.begins_and_ends_with(String()));
}

TEST(StringCompare, Subsequence) {
	EXPECT_TRUE(String("ace").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("aec").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("aa").is_subsequence_of("abc"));
	EXPECT_TRUE(String("abc").is_subsequence_of("abc"));
	EXPECT_FALSE(String("abcd").is_subsequence_of("abc"));
	EXPECT_TRUE(String().is_subsequence_of(""));
	EXPECT_TRUE(String().is_subsequence_of("x"));
	EXPECT_FALSE(String("x").is_subsequence_of(""));
	EXPECT_FALSE(String("ACE").is_subsequence_of("abcde"));
	EXPECT_TRUE(String("ACE").is_subsequence_ofn("abcde"));
	EXPECT_TRUE(String(U"\u1e9e").is_subsequence_ofn(U"x\u00df"));
}

TEST(StringCompare, Similarity) {
	EXPECT_FLOAT_EQ(String("night").similarity("nacht"), 0.25f);
	EXPECT_FLOAT_EQ(String("aaaa").similarity("aa"), 1.5f); // Pairs are not used up.
	EXPECT_FLOAT_EQ(String("aa").similarity("aaaa"), 0.5f); // Not symmetric.
	EXPECT_FLOAT_EQ(String().similarity(""), 1.0f);
	EXPECT_FLOAT_EQ(String("a").similarity("a"), 1.0f);
	EXPECT_FLOAT_EQ(String("a").similarity("ab"), 0.0f);
	EXPECT_FLOAT_EQ(String("ab").similarity("b"), 0.0f);
	EXPECT_FLOAT_EQ(String("ab").similarity("ba"), 0.0f);
	EXPECT_FLOAT_EQ(String("abcd").similarity("xabcdx"), 2.0f * 3.0f / 8.0f);
	EXPECT_FLOAT_EQ(String("Ab").similarity("ab"), 0.0f); // Case matters.
}

struct MatchCase {
	const char *text;
	const char *pattern;
	bool match;
	bool matchn;
};

constexpr MatchCase MATCH_CASES[] = {
	{ "a.b", "a?b", false, false }, // "?" never matches ".".
	{ "a.b", "a*b", true, true },
	{ "axb", "a?b", true, true },
	{ "", "*", false, false }, // The empty string matches nothing.
	{ "", "", false, false },
	{ "a", "", false, false },
	{ "a", "*", true, true },
	{ "abc", "*", true, true },
	{ "abc", "a*", true, true },
	{ "abc", "*c", true, true },
	{ "abc", "*b", false, false },
	{ "abc", "a*c*", true, true },
	{ "abc", "a**c", true, true },
	{ "abc", "ab", false, false },
	{ "ab", "abc", false, false },
	{ "ab", "ab*", true, true },
	{ "ab", "ab?", false, false },
	{ "abc", "???", true, true },
	{ "abc", "????", false, false },
	{ "ABC", "abc", false, true },
	{ "file.PNG", "*.png", false, true },
	{ "a.b.c", "*.c", true, true },
	{ "mississippi", "*sip*", true, true },
	{ "mississippi", "m*iss*ppi", true, true },
	{ "mississippi", "m*iss*ppx", false, false },
	{ "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false, false },
};

TEST(StringCompare, MatchWildcards) {
	for (const MatchCase &c : MATCH_CASES) {
		SCOPED_TRACE(testing::Message() << "'" << c.text << "' against '" << c.pattern << "'");
		EXPECT_EQ(String(c.text).match(c.pattern), c.match);
		EXPECT_EQ(String(c.text).matchn(c.pattern), c.matchn);
	}
	EXPECT_TRUE(String(U"\u00e9t\u00e9").matchn(U"\u00c9*"));
}

// The definition by cases: "*" tries the rest at every later position.
bool reference_match(const char32_t *p_pattern, const char32_t *p_text) {
	switch (*p_pattern) {
		case 0:
			return *p_text == 0;
		case '*':
			return reference_match(p_pattern + 1, p_text) || (*p_text != 0 && reference_match(p_pattern, p_text + 1));
		case '?':
			return *p_text != 0 && *p_text != '.' && reference_match(p_pattern + 1, p_text + 1);
		default:
			return *p_text == *p_pattern && reference_match(p_pattern + 1, p_text + 1);
	}
}

TEST(StringCompare, MatchAgreesWithDefinition) {
	std::mt19937 rng(99);
	const char32_t text_units[] = { U'a', U'b', U'.' };
	const char32_t pattern_units[] = { U'a', U'b', U'.', U'*', U'?' };
	for (int i = 0; i < 5000; i++) {
		std::u32string text, pattern;
		const int tl = 1 + (int)(rng() % 7), pl = 1 + (int)(rng() % 6);
		for (int k = 0; k < tl; k++) {
			text += text_units[rng() % 3];
		}
		for (int k = 0; k < pl; k++) {
			pattern += pattern_units[rng() % 5];
		}
		ASSERT_EQ(from_u32(text).match(from_u32(pattern)), reference_match(pattern.c_str(), text.c_str()))
				<< "'" << from_u32(text).utf8().get_data() << "' against '" << from_u32(pattern).utf8().get_data() << "'";
	}
}

} // namespace
