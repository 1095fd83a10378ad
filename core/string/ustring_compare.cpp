// String: orders, equality with spans, searches, counts, wildcard matching,
// similarity and hashes. Everything here reads the buffers in place and
// allocates nothing.

#include "core/string/char_utils.h"
#include "core/string/substring_search.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Units and views.

_FORCE_INLINE_ char32_t unit_of(char p_c) {
	return (uint8_t)p_c; // Latin-1.
}
_FORCE_INLINE_ char32_t unit_of(char16_t p_c) {
	return p_c;
}
_FORCE_INLINE_ char32_t unit_of(char32_t p_c) {
	return p_c;
}

template <typename T>
int64_t units_to_zero(const T *p_cstr) {
	int64_t len = 0;
	while (p_cstr[len] != 0) {
		len++;
	}
	return len;
}

enum class Direction {
	FORWARD,
	// Index 0 is the unit at base, index i the unit at base - i: a backward
	// search is a forward search over reversed texts.
	BACKWARD,
};

enum class Case {
	SENSITIVE,
	LOWERED,
};

// Units of a text as the searches see them.
template <typename T, Direction D, Case C>
struct UnitView {
	const T *base;

	_FORCE_INLINE_ char32_t operator[](int64_t p_index) const {
		const char32_t c = unit_of(D == Direction::FORWARD ? base[p_index] : base[-p_index]);
		if constexpr (C == Case::LOWERED) {
			return unicode_lower_of(c);
		} else {
			return c;
		}
	}
	// The same text from index p_offset on.
	_FORCE_INLINE_ UnitView shifted(int64_t p_offset) const {
		return UnitView{ D == Direction::FORWARD ? base + p_offset : base - p_offset };
	}
};

// ---------------------------------------------------------------------------
// Searches over a whole String: adjust p_from, then search a view.

template <Case C, typename T>
int find_forward(const String &p_text, const T *p_what, int64_t p_what_len, int p_from) {
	const int64_t len = p_text.length();
	int64_t from = p_from;
	if (from < 0) {
		from += len - p_what_len + 1;
		if (from < 0) {
			return -1;
		}
	}
	if (p_what_len == 0 || len - p_what_len < from) {
		return -1;
	}
	const UnitView<char32_t, Direction::FORWARD, C> text{ p_text.get_data() + from };
	const UnitView<T, Direction::FORWARD, C> what{ p_what };
	const int64_t found = substring_search::find_first(text, len - from, what, p_what_len);
	return found < 0 ? -1 : (int)(from + found);
}

template <Case C, typename T>
int find_backward(const String &p_text, const T *p_what, int64_t p_what_len, int p_from) {
	const int64_t len = p_text.length();
	int64_t from = p_from;
	if (from < 0) {
		from += len - p_what_len + 1;
		if (from < 0) {
			return -1;
		}
	}
	if (p_what_len == 0 || from > len - p_what_len) {
		return -1;
	}
	// Reversed, the text ends where a match at p_from would end.
	const UnitView<char32_t, Direction::BACKWARD, C> text{ p_text.get_data() + from + p_what_len - 1 };
	const UnitView<T, Direction::BACKWARD, C> what{ p_what + p_what_len - 1 };
	const int64_t found = substring_search::find_first(text, from + p_what_len, what, p_what_len);
	return found < 0 ? -1 : (int)(from - found);
}

template <Case C, typename T>
int count_in(const String &p_text, const T *p_what, int64_t p_what_len, int p_from, int p_to) {
	const int64_t len = p_text.length();
	if (p_what_len == 0 || p_what_len > len || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to != 0 && p_from >= p_to) {
		return 0;
	}
	const int64_t end = (p_to == 0 || p_to > len) ? len : p_to;
	if (p_from >= end) {
		return 0;
	}
	// Counting inside the window is the same as counting in its substring.
	const UnitView<char32_t, Direction::FORWARD, C> text{ p_text.get_data() + p_from };
	const UnitView<T, Direction::FORWARD, C> what{ p_what };
	const int64_t window = end - p_from;
	int64_t pos = 0;
	int matches = 0;
	while (window - pos >= p_what_len) {
		const int64_t found = substring_search::find_first(text.shifted(pos), window - pos, what, p_what_len);
		if (found < 0) {
			break;
		}
		matches++;
		pos += found + p_what_len;
	}
	return matches;
}

// ---------------------------------------------------------------------------
// Orders. The texts end at their first 0 unit.

_FORCE_INLINE_ char32_t upper_if(char32_t p_char, bool p_upper) {
	return p_upper ? unicode_upper_of(p_char) : p_char;
}

int8_t natural_compare(const char32_t *p_a, const char32_t *p_b, bool p_nocase) {
	const char32_t *a = p_a;
	const char32_t *b = p_b;

	// Leading dots sort first; texts of the same number of dots are equal.
	while (*a == '.') {
		if (*b != '.') {
			return -1;
		}
		a++;
		b++;
		if (*a == 0 && *b == 0) {
			return 0;
		}
		if (*b == 0) {
			return 1;
		}
		if (*a == 0) {
			return -1;
		}
	}
	if (*b == '.') {
		return 1;
	}

	while (*a != 0) {
		if (*b == 0) {
			return 1;
		}
		if (is_digit(*a)) {
			if (!is_digit(*b)) {
				return -1;
			}
			// Compare the runs as numbers of any length: without their
			// leading zeros, the longer run is the larger number.
			while (*a == '0') {
				a++;
			}
			while (*b == '0') {
				b++;
			}
			const char32_t *a_digits = a;
			const char32_t *b_digits = b;
			while (is_digit(*a)) {
				a++;
			}
			while (is_digit(*b)) {
				b++;
			}
			const int64_t a_len = a - a_digits;
			const int64_t b_len = b - b_digits;
			if (a_len != b_len) {
				return a_len < b_len ? -1 : 1;
			}
			for (int64_t i = 0; i < a_len; i++) {
				if (a_digits[i] != b_digits[i]) {
					return a_digits[i] < b_digits[i] ? -1 : 1;
				}
			}
			continue;
		}
		if (is_digit(*b)) {
			return 1;
		}
		const char32_t ca = upper_if(*a, p_nocase);
		const char32_t cb = upper_if(*b, p_nocase);
		if (ca != cb) {
			return ca < cb ? -1 : 1;
		}
		a++;
		b++;
	}
	return *b != 0 ? -1 : 0;
}

int8_t file_compare(const String &p_a, const String &p_b, bool p_nocase) {
	const char32_t *a = p_a.get_data();
	const char32_t *b = p_b.get_data();
	// Underscores lead only after dots: ".a" < "_a" < "a".
	if (!p_a.is_empty() && !p_b.is_empty()) {
		while (*a == '_' && *b == '_') {
			a++;
			b++;
		}
		if (*a == '_' && *b != 0) {
			return *b == '.' ? 1 : -1;
		}
		if (*a != '_' && *a != 0 && *b == '_') {
			return *a == '.' ? -1 : 1;
		}
	}
	return natural_compare(a, b, p_nocase);
}

int8_t plain_compare(const String &p_a, const String &p_b, bool p_nocase) {
	if (p_a.is_empty()) {
		return p_b.is_empty() ? 0 : -1;
	}
	if (p_b.is_empty()) {
		return 1;
	}
	const char32_t *a = p_a.get_data();
	const char32_t *b = p_b.get_data();
	while (true) {
		if (*b == 0) {
			return *a != 0 ? 1 : 0;
		}
		if (*a == 0) {
			return -1;
		}
		const char32_t ca = upper_if(*a, p_nocase);
		const char32_t cb = upper_if(*b, p_nocase);
		if (ca != cb) {
			return ca < cb ? -1 : 1;
		}
		a++;
		b++;
	}
}

// ---------------------------------------------------------------------------
// Hashes.

template <typename H, typename T>
H hash_to_zero(const T *p_cstr) {
	H h = 5381;
	if (p_cstr != nullptr) {
		for (const T *c = p_cstr; *c != 0; c++) {
			h = (h << 5) + h + unit_of(*c);
		}
	}
	return h;
}

template <typename T>
uint32_t hash_counted(const T *p_cstr, int p_len) {
	uint32_t h = 5381;
	for (int i = 0; i < p_len; i++) {
		h = (h << 5) + h + unit_of(p_cstr[i]);
	}
	return h;
}

// ---------------------------------------------------------------------------
// Wildcards.

// Backtracks only to the latest "*": every other pattern unit matches exactly
// one code point, so a later "*" can absorb whatever an earlier one would
// have. Time is bounded by the product of the lengths; no recursion.
bool wildcard_match(const String &p_text, const String &p_pattern, bool p_nocase) {
	const char32_t *t = p_text.get_data();
	const char32_t *p = p_pattern.get_data();
	const int64_t t_len = p_text.length();
	const int64_t p_len = p_pattern.length();
	int64_t ti = 0;
	int64_t pi = 0;
	int64_t star = -1; // Pattern position of the latest "*".
	int64_t star_text = 0; // Text position that "*" currently stops at.
	while (true) {
		if (pi < p_len && p[pi] == '*') {
			star = pi++;
			star_text = ti;
			continue;
		}
		if (pi < p_len && ti < t_len) {
			const bool ok = p[pi] == '?' ? t[ti] != '.' : upper_if(p[pi], p_nocase) == upper_if(t[ti], p_nocase);
			if (ok) {
				pi++;
				ti++;
				continue;
			}
		}
		if (pi == p_len && ti == t_len) {
			return true;
		}
		if (star < 0 || star_text >= t_len) {
			return false;
		}
		ti = ++star_text;
		pi = star + 1;
	}
}

bool subsequence(const String &p_of, const String &p_in, Case p_case) {
	const int64_t len = p_of.length();
	if (len == 0) {
		return true;
	}
	const int64_t in_len = p_in.length();
	if (in_len < len) {
		return false;
	}
	const char32_t *a = p_of.get_data();
	const char32_t *b = p_in.get_data();
	int64_t i = 0;
	for (int64_t j = 0; j < in_len && i < len; j++) {
		const bool same = p_case == Case::LOWERED ? unicode_lower_of(a[i]) == unicode_lower_of(b[j]) : a[i] == b[j];
		if (same) {
			i++;
		}
	}
	return i == len;
}

} // namespace

// ---------------------------------------------------------------------------
// Equality and orders.

bool String::operator==(const CodeSpan &p_span) const {
	const int64_t len = length();
	if (len != p_span.length) {
		return false;
	}
	return len == 0 || memcmp(get_data(), p_span.ptr, (size_t)len * sizeof(char32_t)) == 0;
}

int8_t String::casecmp_to(const String &p_str) const {
	return plain_compare(*this, p_str, false);
}

int8_t String::nocasecmp_to(const String &p_str) const {
	return plain_compare(*this, p_str, true);
}

int8_t String::naturalcasecmp_to(const String &p_str) const {
	return natural_compare(get_data(), p_str.get_data(), false);
}

int8_t String::naturalnocasecmp_to(const String &p_str) const {
	return natural_compare(get_data(), p_str.get_data(), true);
}

int8_t String::filecasecmp_to(const String &p_str) const {
	return file_compare(*this, p_str, false);
}

int8_t String::filenocasecmp_to(const String &p_str) const {
	return file_compare(*this, p_str, true);
}

// ---------------------------------------------------------------------------
// Hashes.

uint64_t String::hash64() const {
	return hash_to_zero<uint64_t>(get_data());
}

uint32_t String::hash(const char *p_cstr) {
	return hash_to_zero<uint32_t>(p_cstr);
}

uint32_t String::hash(const char *p_cstr, int p_len) {
	return hash_counted(p_cstr, p_len);
}

uint32_t String::hash(const char16_t *p_cstr) {
	return hash_to_zero<uint32_t>(p_cstr);
}

uint32_t String::hash(const char16_t *p_cstr, int p_len) {
	return hash_counted(p_cstr, p_len);
}

uint32_t String::hash(const char32_t *p_cstr) {
	return hash_to_zero<uint32_t>(p_cstr);
}

uint32_t String::hash(const char32_t *p_cstr, int p_len) {
	return hash_counted(p_cstr, p_len);
}

// ---------------------------------------------------------------------------
// Searches.

int String::find(const String &p_str, int p_from) const {
	return find_forward<Case::SENSITIVE>(*this, p_str.get_data(), p_str.length(), p_from);
}

int String::find(const char *p_str, int p_from) const {
	const char *what = p_str != nullptr ? p_str : "";
	return find_forward<Case::SENSITIVE>(*this, what, units_to_zero(what), p_from);
}

int String::find_char(char32_t p_char, int p_from) const {
	const int64_t len = length();
	int64_t from = p_from;
	if (from < 0) {
		from += len;
		if (from < 0) {
			return -1;
		}
	}
	const char32_t *src = get_data();
	for (int64_t i = from; i < len; i++) {
		if (src[i] == p_char) {
			return (int)i;
		}
	}
	return -1;
}

int String::findn(const String &p_str, int p_from) const {
	return find_forward<Case::LOWERED>(*this, p_str.get_data(), p_str.length(), p_from);
}

int String::findn(const char *p_str, int p_from) const {
	const char *what = p_str != nullptr ? p_str : "";
	return find_forward<Case::LOWERED>(*this, what, units_to_zero(what), p_from);
}

int String::rfind(const String &p_str, int p_from) const {
	return find_backward<Case::SENSITIVE>(*this, p_str.get_data(), p_str.length(), p_from);
}

int String::rfind(const char *p_str, int p_from) const {
	const char *what = p_str != nullptr ? p_str : "";
	return find_backward<Case::SENSITIVE>(*this, what, units_to_zero(what), p_from);
}

int String::rfind_char(char32_t p_char, int p_from) const {
	const int64_t len = length();
	int64_t from = p_from;
	if (from < 0) {
		from += len;
		if (from < 0) {
			return -1;
		}
	}
	if (from > len - 1) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int64_t i = from; i >= 0; i--) {
		if (src[i] == p_char) {
			return (int)i;
		}
	}
	return -1;
}

int String::rfindn(const String &p_str, int p_from) const {
	return find_backward<Case::LOWERED>(*this, p_str.get_data(), p_str.length(), p_from);
}

int String::rfindn(const char *p_str, int p_from) const {
	const char *what = p_str != nullptr ? p_str : "";
	return find_backward<Case::LOWERED>(*this, what, units_to_zero(what), p_from);
}

int String::find_any_key(const Vector<String> &p_keys, int p_from, int *r_key) const {
	const int64_t key_count = p_keys.size();
	if (p_from < 0 || key_count == 0) {
		return -1;
	}
	const int64_t len = length();
	const char32_t *src = get_data();
	const String *keys = p_keys.ptr();
	for (int64_t pos = p_from; pos < len; pos++) {
		for (int64_t k = 0; k < key_count; k++) {
			const int64_t key_len = keys[k].length();
			if (key_len > len - pos) {
				continue;
			}
			if (key_len == 0 || memcmp(src + pos, keys[k].get_data(), (size_t)key_len * sizeof(char32_t)) == 0) {
				if (r_key != nullptr) {
					*r_key = (int)k;
				}
				return (int)pos;
			}
		}
	}
	return -1;
}

int String::count(const String &p_str, int p_from, int p_to) const {
	return count_in<Case::SENSITIVE>(*this, p_str.get_data(), p_str.length(), p_from, p_to);
}

int String::count(const char *p_str, int p_from, int p_to) const {
	const char *what = p_str != nullptr ? p_str : "";
	return count_in<Case::SENSITIVE>(*this, what, units_to_zero(what), p_from, p_to);
}

int String::countn(const String &p_str, int p_from, int p_to) const {
	return count_in<Case::LOWERED>(*this, p_str.get_data(), p_str.length(), p_from, p_to);
}

int String::countn(const char *p_str, int p_from, int p_to) const {
	const char *what = p_str != nullptr ? p_str : "";
	return count_in<Case::LOWERED>(*this, what, units_to_zero(what), p_from, p_to);
}

// ---------------------------------------------------------------------------
// Prefixes, suffixes, subsequences.

bool String::begins_with(const String &p_str) const {
	const int64_t n = p_str.length();
	if (n > length()) {
		return false;
	}
	return n == 0 || memcmp(get_data(), p_str.get_data(), (size_t)n * sizeof(char32_t)) == 0;
}

bool String::begins_with(const char *p_str) const {
	if (p_str == nullptr) {
		return false;
	}
	const char32_t *src = get_data();
	const int64_t len = length();
	for (int64_t i = 0; p_str[i] != 0; i++) {
		if (i >= len || src[i] != unit_of(p_str[i])) {
			return false;
		}
	}
	return true;
}

bool String::ends_with(const String &p_str) const {
	const int64_t n = p_str.length();
	const int64_t len = length();
	if (n > len) {
		return false;
	}
	return n == 0 || memcmp(get_data() + len - n, p_str.get_data(), (size_t)n * sizeof(char32_t)) == 0;
}

bool String::ends_with(const char *p_str) const {
	if (p_str == nullptr) {
		return false;
	}
	const int64_t n = units_to_zero(p_str);
	const int64_t len = length();
	if (n > len) {
		return false;
	}
	const char32_t *src = get_data() + len - n;
	for (int64_t i = 0; i < n; i++) {
		if (src[i] != unit_of(p_str[i])) {
			return false;
		}
	}
	return true;
}

bool String::begins_and_ends_with(const String &p_str) const {
	return begins_with(p_str) && ends_with(p_str);
}

bool String::is_subsequence_of(const String &p_str) const {
	return subsequence(*this, p_str, Case::SENSITIVE);
}

bool String::is_subsequence_ofn(const String &p_str) const {
	return subsequence(*this, p_str, Case::LOWERED);
}

// ---------------------------------------------------------------------------
// Similarity and wildcards.

float String::similarity(const String &p_str) const {
	if (*this == p_str) {
		return 1.0f;
	}
	const int64_t len = length();
	const int64_t other_len = p_str.length();
	if (len < 2 || other_len < 2) {
		return 0.0f;
	}
	const char32_t *a = get_data();
	const char32_t *b = p_str.get_data();
	int64_t found = 0;
	for (int64_t i = 0; i < len - 1; i++) {
		for (int64_t j = 0; j < other_len - 1; j++) {
			if (a[i] == b[j] && a[i + 1] == b[j + 1]) {
				found++;
				break;
			}
		}
	}
	return (2.0f * (float)found) / (float)((len - 1) + (other_len - 1));
}

bool String::match(const String &p_expr) const {
	if (is_empty() || p_expr.is_empty()) {
		return false;
	}
	return wildcard_match(*this, p_expr, false);
}

bool String::matchn(const String &p_expr) const {
	if (is_empty() || p_expr.is_empty()) {
		return false;
	}
	return wildcard_match(*this, p_expr, true);
}
