#pragma once

// The one set of whitespace code points that the engine's text handling
// shares (tokenizers, editors, string functions, text shaping).

#include <cstdint>

// Whether the code point counts as whitespace: tab to carriage return, space,
// next line, no-break space, ogham space mark, en quad to zero width space,
// the line and paragraph separators, narrow no-break space, medium
// mathematical space and ideographic space.
constexpr bool is_unicode_whitespace(char32_t p_char) {
	const uint32_t c = uint32_t(p_char);
	if (c > 0x202F) {
		return c == 0x205F || c == 0x3000;
	}
	if (c >= 0x2000) {
		// Bits 0-11 (U+2000-U+200B), 40-41 (U+2028-U+2029) and 47 (U+202F).
		constexpr uint64_t mask = 0x0FFFull | (uint64_t(1) << 40) | (uint64_t(1) << 41) | (uint64_t(1) << 47);
		return ((mask >> (c - 0x2000)) & 1) != 0;
	}
	if (c == 0x0085) {
		return true;
	}
	if (c > 0x0085) {
		return c == 0x00A0 || c == 0x1680;
	}
	return (c >= 0x0009 && c <= 0x000D) || c == 0x0020;
}
