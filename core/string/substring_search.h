#pragma once

// Substring search over views of code units, shared by String's searches.
//
// A view is any small value with `char32_t operator[](int64_t)` and
// `View shifted(int64_t offset)` (the same units from offset on); views let
// one search serve forward and backward, case-sensitive and lowered texts.
//
// A candidate filter on the first and last unit followed by a unit compare is
// fastest on real text, but costs length(needle) per candidate on repetitive
// input ("aaaa...b" in "aaaa...a"). Once the compares outgrow the positions
// scanned, find_first moves on with the two-way algorithm (Crochemore and
// Perrin), which is linear in the text whatever the needle and needs no
// table, so nothing is allocated.

#include "core/typedefs.h"

namespace substring_search {

// Splits the needle at a critical position; r_period receives the period of
// its right part.
template <typename N>
int64_t critical_factorization(const N &p_needle, int64_t p_len, int64_t &r_period) {
	// Maximal suffix under the unit order.
	int64_t max_suffix = -1;
	int64_t j = 0;
	int64_t k = 1;
	int64_t p = 1;
	while (j + k < p_len) {
		const char32_t a = p_needle[j + k];
		const char32_t b = p_needle[max_suffix + k];
		if (a < b) {
			j += k;
			k = 1;
			p = j - max_suffix;
		} else if (a == b) {
			if (k != p) {
				k++;
			} else {
				j += p;
				k = 1;
			}
		} else {
			max_suffix = j++;
			k = p = 1;
		}
	}
	const int64_t period = p;

	// Maximal suffix under the reversed order.
	int64_t max_suffix_rev = -1;
	j = 0;
	k = p = 1;
	while (j + k < p_len) {
		const char32_t a = p_needle[j + k];
		const char32_t b = p_needle[max_suffix_rev + k];
		if (b < a) {
			j += k;
			k = 1;
			p = j - max_suffix_rev;
		} else if (a == b) {
			if (k != p) {
				k++;
			} else {
				j += p;
				k = 1;
			}
		} else {
			max_suffix_rev = j++;
			k = p = 1;
		}
	}

	// The later of the two suffixes gives the critical factorization.
	if (max_suffix_rev < max_suffix) {
		r_period = period;
		return max_suffix + 1;
	}
	r_period = p;
	return max_suffix_rev + 1;
}

// First start of the needle (p_len >= 1) in the text, or -1.
template <typename H, typename N>
int64_t two_way(const H &p_text, int64_t p_text_len, const N &p_needle, int64_t p_len) {
	int64_t period = 0;
	const int64_t split = critical_factorization(p_needle, p_len, period);

	bool periodic = split + period <= p_len;
	for (int64_t i = 0; periodic && i < split; i++) {
		periodic = p_needle[i] == p_needle[i + period];
	}

	int64_t j = 0;
	if (periodic) {
		// The left part repeats in the right one: after a full match the
		// first p_len - period units are known to match at the next shift.
		int64_t memory = 0;
		while (j <= p_text_len - p_len) {
			int64_t i = MAX(split, memory);
			while (i < p_len && p_needle[i] == p_text[i + j]) {
				i++;
			}
			if (i >= p_len) {
				i = split - 1;
				while (i >= memory && p_needle[i] == p_text[i + j]) {
					i--;
				}
				if (i < memory) {
					return j;
				}
				j += period;
				memory = p_len - period;
			} else {
				j += i - split + 1;
				memory = 0;
			}
		}
	} else {
		const int64_t shift = MAX(split, p_len - split) + 1;
		while (j <= p_text_len - p_len) {
			int64_t i = split;
			while (i < p_len && p_needle[i] == p_text[i + j]) {
				i++;
			}
			if (i >= p_len) {
				i = split - 1;
				while (i >= 0 && p_needle[i] == p_text[i + j]) {
					i--;
				}
				if (i < 0) {
					return j;
				}
				j += shift;
			} else {
				j += i - split + 1;
			}
		}
	}
	return -1;
}

// First start of the needle in the text, or -1. Needs 1 <= p_len <= p_text_len.
template <typename H, typename N>
int64_t find_first(const H &p_text, int64_t p_text_len, const N &p_needle, int64_t p_len) {
	const char32_t first = p_needle[0];
	const int64_t last_start = p_text_len - p_len;
	if (p_len == 1) {
		for (int64_t j = 0; j <= last_start; j++) {
			if (p_text[j] == first) {
				return j;
			}
		}
		return -1;
	}

	const char32_t last = p_needle[p_len - 1];
	int64_t work = 0;
	for (int64_t j = 0; j <= last_start; j++) {
		if (p_text[j] != first || p_text[j + p_len - 1] != last) {
			continue;
		}
		int64_t i = 1;
		while (i < p_len - 1 && p_text[j + i] == p_needle[i]) {
			i++;
		}
		if (i >= p_len - 1) {
			return j;
		}
		work += i;
		if (unlikely(work > 2 * j + 256)) {
			const int64_t found = two_way(p_text.shifted(j), p_text_len - j, p_needle, p_len);
			return found < 0 ? -1 : j + found;
		}
	}
	return -1;
}

} // namespace substring_search
