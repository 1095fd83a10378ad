#include "core/string/char_utils.h"

namespace {

struct CaseMapping {
	char32_t from;
	char32_t to;
};

// Inclusive on both ends.
struct CodePointRange {
	char32_t first;
	char32_t last;
};

#include "core/string/unicode_case_tables.gen.inc"

template <size_t N>
constexpr char32_t map_through(const CaseMapping (&p_table)[N], char32_t p_char) {
	size_t lo = 0;
	size_t hi = N;
	while (lo < hi) {
		const size_t mid = lo + (hi - lo) / 2;
		if (p_table[mid].from < p_char) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return (lo < N && p_table[lo].from == p_char) ? p_table[lo].to : p_char;
}

template <size_t N>
constexpr bool in_ranges(const CodePointRange (&p_ranges)[N], char32_t p_char) {
	// Find the first range starting above the code point; the one before it
	// is the only candidate.
	size_t lo = 0;
	size_t hi = N;
	while (lo < hi) {
		const size_t mid = lo + (hi - lo) / 2;
		if (p_ranges[mid].first <= p_char) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return lo > 0 && p_char <= p_ranges[lo - 1].last;
}

// ASCII is handled without the tables: it is most of what case-insensitive
// searches and comparisons see. In ASCII only A-Z and a-z have mappings and
// classes; checked against the tables here so a regenerated table cannot
// silently disagree.
constexpr bool ascii_shortcuts_match_tables() {
	for (char32_t c = 0; c < 0x80; c++) {
		const bool upper = c >= 'A' && c <= 'Z';
		const bool lower = c >= 'a' && c <= 'z';
		if (map_through(upper_case_table, c) != (lower ? c - ('a' - 'A') : c) ||
				map_through(lower_case_table, c) != (upper ? c + ('a' - 'A') : c) ||
				in_ranges(uppercase_ranges, c) != upper || in_ranges(lowercase_ranges, c) != lower) {
			return false;
		}
	}
	return true;
}
static_assert(ascii_shortcuts_match_tables());

} // namespace

char32_t unicode_upper_of(char32_t p_char) {
	if (p_char < 0x80) {
		return (p_char >= 'a' && p_char <= 'z') ? p_char - ('a' - 'A') : p_char;
	}
	return map_through(upper_case_table, p_char);
}

char32_t unicode_lower_of(char32_t p_char) {
	if (p_char < 0x80) {
		return (p_char >= 'A' && p_char <= 'Z') ? p_char + ('a' - 'A') : p_char;
	}
	return map_through(lower_case_table, p_char);
}

bool unicode_is_upper_case(char32_t p_char) {
	if (p_char < 0x80) {
		return p_char >= 'A' && p_char <= 'Z';
	}
	return in_ranges(uppercase_ranges, p_char);
}

bool unicode_is_lower_case(char32_t p_char) {
	if (p_char < 0x80) {
		return p_char >= 'a' && p_char <= 'z';
	}
	return in_ranges(lowercase_ranges, p_char);
}
