#pragma once

// Character classes and simple case mappings of single code points.
//
// The Unicode lookups bisect constant tables generated from the Unicode
// Character Database (see tools/unicode/gen_case_tables.py): they allocate
// nothing and cost a logarithm of the table size, with a shortcut for ASCII.
// Mappings are one code point to one code point: a character whose full case
// mapping needs several code points keeps its own value (U+00DF has no
// upper-case mapping).

#include "core/typedefs.h"

// The simple upper-case mapping; a code point without one maps to itself.
char32_t unicode_upper_of(char32_t p_char);
// The simple lower-case mapping; a code point without one maps to itself.
char32_t unicode_lower_of(char32_t p_char);
// Whether the code point has the Uppercase property.
bool unicode_is_upper_case(char32_t p_char);
// Whether the code point has the Lowercase property.
bool unicode_is_lower_case(char32_t p_char);

// "0".."9" only.
constexpr bool is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}
