#include "core/string/char_utils.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct MappingCase {
	char32_t from;
	char32_t upper;
	char32_t lower;
};

// The first and last entries of both mapping tables (the first ones beyond
// ASCII too, where the lookups stop taking the ASCII shortcut), and the
// characters whose full mappings need several code points.
constexpr MappingCase MAPPING_CASES[] = {
	{ U'a', U'A', U'a' },
	{ U'z', U'Z', U'z' },
	{ U'A', U'A', U'a' },
	{ U'Z', U'Z', U'z' },
	{ 0x00B5, 0x039C, 0x00B5 }, // First non-ASCII upper-case entry.
	{ 0x00C0, 0x00C0, 0x00E0 }, // First non-ASCII lower-case entry.
	{ 0x00FF, 0x0178, 0x00FF },
	{ 0x00DF, 0x00DF, 0x00DF }, // Full upper case is "SS": no simple mapping.
	{ 0x0130, 0x0130, 0x0069 }, // Full lower case is "i" + U+0307.
	{ 0x0131, 0x0049, 0x0131 },
	{ 0x1E9E, 0x1E9E, 0x00DF },
	{ 0x01C5, 0x01C4, 0x01C6 }, // Title case maps both ways.
	{ 0x212A, 0x212A, 0x006B }, // Kelvin sign.
	{ 0x1E921, 0x1E921, 0x1E943 }, // Last lower-case entry.
	{ 0x1E943, 0x1E921, 0x1E943 }, // Last upper-case entry.
};

TEST(CharUtils, SimpleCaseMappings) {
	for (const MappingCase &c : MAPPING_CASES) {
		SCOPED_TRACE(testing::Message() << "U+" << std::hex << (uint32_t)c.from);
		EXPECT_EQ((uint32_t)unicode_upper_of(c.from), (uint32_t)c.upper);
		EXPECT_EQ((uint32_t)unicode_lower_of(c.from), (uint32_t)c.lower);
	}
}

struct ClassCase {
	char32_t code;
	bool upper;
	bool lower;
};

// Both ends of the first non-ASCII and the last range of each class, with
// their outside neighbours.
constexpr ClassCase CLASS_CASES[] = {
	{ U'A', true, false },
	{ U'Z', true, false },
	{ U'a', false, true },
	{ U'z', false, true },
	{ U'@', false, false },
	{ U'[', false, false },
	{ U'`', false, false },
	{ U'{', false, false },
	{ 0x00AA, false, true }, // First non-ASCII Lowercase range.
	{ 0x00A9, false, false },
	{ 0x00AB, false, false },
	{ 0x00C0, true, false }, // First non-ASCII Uppercase range: U+00C0..U+00D6.
	{ 0x00D6, true, false },
	{ 0x00D7, false, false },
	{ 0x00DF, false, true },
	{ 0x1E9E, true, false },
	{ 0x01C5, false, false }, // Title case is neither.
	{ 0x1F170, true, false }, // Last Uppercase range: U+1F170..U+1F189.
	{ 0x1F189, true, false },
	{ 0x1F18A, false, false },
	{ 0x1E922, false, true }, // Last Lowercase range: U+1E922..U+1E943.
	{ 0x1E943, false, true },
	{ 0x1E944, false, false },
};

TEST(CharUtils, LetterClasses) {
	for (const ClassCase &c : CLASS_CASES) {
		SCOPED_TRACE(testing::Message() << "U+" << std::hex << (uint32_t)c.code);
		EXPECT_EQ(unicode_is_upper_case(c.code), c.upper);
		EXPECT_EQ(unicode_is_lower_case(c.code), c.lower);
	}
}

TEST(CharUtils, CodePointsOutsideEveryTableAreThemselves) {
	constexpr char32_t OUTSIDE[] = { 0, U'0', U'9', U'!', U' ', 0x0378 /* unassigned */, 0xD800, 0xFFFF, 0x10FFFF, 0x110000, 0x7FFFFFFF, 0xFFFFFFFF };
	for (char32_t c : OUTSIDE) {
		SCOPED_TRACE(testing::Message() << "U+" << std::hex << (uint32_t)c);
		EXPECT_EQ((uint32_t)unicode_upper_of(c), (uint32_t)c);
		EXPECT_EQ((uint32_t)unicode_lower_of(c), (uint32_t)c);
		EXPECT_FALSE(unicode_is_upper_case(c));
		EXPECT_FALSE(unicode_is_lower_case(c));
	}
}

// Every entry of every table is reachable: the number of code points each
// lookup treats specially equals the size of the Unicode 17.0 data (no
// mapping in it maps a code point to itself).
TEST(CharUtils, EveryTableEntryIsFound) {
	int upper_mapped = 0;
	int lower_mapped = 0;
	int upper_class = 0;
	int lower_class = 0;
	for (char32_t c = 0; c <= 0x10FFFF; c++) {
		upper_mapped += unicode_upper_of(c) != c;
		lower_mapped += unicode_lower_of(c) != c;
		upper_class += unicode_is_upper_case(c);
		lower_class += unicode_is_lower_case(c);
	}
	EXPECT_EQ(upper_mapped, 1505);
	EXPECT_EQ(lower_mapped, 1488);
	EXPECT_EQ(upper_class, 2006);
	EXPECT_EQ(lower_class, 2595);
}

TEST(CharUtils, IsDigit) {
	EXPECT_TRUE(is_digit(U'0'));
	EXPECT_TRUE(is_digit(U'9'));
	EXPECT_FALSE(is_digit(U'/'));
	EXPECT_FALSE(is_digit(U':'));
	EXPECT_FALSE(is_digit(0x0660)); // ARABIC-INDIC DIGIT ZERO: ASCII digits only.
}

} // namespace
