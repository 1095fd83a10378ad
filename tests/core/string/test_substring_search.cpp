#include "core/string/substring_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Units {
	const char32_t *base;
	char32_t operator[](int64_t p_index) const { return base[p_index]; }
	Units shifted(int64_t p_offset) const { return Units{ base + p_offset }; }
};

// Every text over {a, b} up to p_max_len units.
std::vector<std::u32string> all_texts(int p_min_len, int p_max_len) {
	std::vector<std::u32string> texts;
	for (int len = p_min_len; len <= p_max_len; len++) {
		for (uint32_t bits = 0; bits < (1u << len); bits++) {
			std::u32string t;
			for (int i = 0; i < len; i++) {
				t += (bits >> i) & 1 ? U'b' : U'a';
			}
			texts.push_back(t);
		}
	}
	return texts;
}

template <typename F>
void check_against_standard_library(F &&p_search) {
	const std::vector<std::u32string> needles = all_texts(1, 6);
	const std::vector<std::u32string> texts = all_texts(0, 10);
	for (const std::u32string &needle : needles) {
		for (const std::u32string &text : texts) {
			if (text.size() < needle.size()) {
				continue;
			}
			const size_t expected = text.find(needle);
			const int64_t found = p_search(Units{ text.data() }, (int64_t)text.size(), Units{ needle.data() }, (int64_t)needle.size());
			ASSERT_EQ(found, expected == std::u32string::npos ? -1 : (int64_t)expected)
					<< "needle of " << needle.size() << " units in text of " << text.size();
		}
	}
}

// Small binary texts hit every branch of the two-way search: periodic and
// aperiodic needles, shifts by the period and by the mismatch.
TEST(SubstringSearch, TwoWayFindsWhatTheStandardLibraryFinds) {
	check_against_standard_library([](Units p_text, int64_t p_text_len, Units p_needle, int64_t p_len) {
		return substring_search::two_way(p_text, p_text_len, p_needle, p_len);
	});
}

TEST(SubstringSearch, FindFirstFindsWhatTheStandardLibraryFinds) {
	check_against_standard_library([](Units p_text, int64_t p_text_len, Units p_needle, int64_t p_len) {
		return substring_search::find_first(p_text, p_text_len, p_needle, p_len);
	});
}

} // namespace
