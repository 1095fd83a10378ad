#include "core/variant/unicode_whitespace.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(UnicodeWhitespace, MatchesExactlyTheSharedSet) {
	// Every code point up to U+3100 (and a sample beyond) against the set as
	// listed, so that a wrong mask bit or a missed boundary shows up.
	auto listed = [](uint32_t c) {
		return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
				(c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
	};
	for (uint32_t c = 0; c <= 0x3100; c++) {
		EXPECT_EQ(is_unicode_whitespace(char32_t(c)), listed(c)) << std::hex << c;
	}
}

TEST(UnicodeWhitespace, LookalikesAndOutOfRangeValues) {
	const struct {
		uint32_t c;
		bool whitespace;
	} cases[] = {
		{ 0x0008, false },
		{ 0x000E, false },
		{ 0x001C, false },
		{ 0x001F, false },
		{ 0x200B, true },
		{ 0x200C, false },
		{ 0x2027, false },
		{ 0x2030, false },
		{ 0x180E, false },
		{ 0xFEFF, false },
		{ 0x110000, false },
		{ 0xFFFFFFFF, false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(is_unicode_whitespace(char32_t(c.c)), c.whitespace) << std::hex << c.c;
	}
	static_assert(is_unicode_whitespace(U' '));
}

} // namespace
