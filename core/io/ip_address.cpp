#include "core/io/ip_address.h"

#include "core/string/ustring.h"

static bool _is_decimal_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

static bool _is_hex_digit(char32_t p_char) {
	return _is_decimal_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

// Four decimal fields of 1 to 3 digits, each at most 255, separated by ".".
static bool _parse_ipv4(const char32_t *p_text, int64_t p_len) {
	int64_t pos = 0;
	for (int field = 0; field < 4; field++) {
		if (field > 0) {
			if (pos >= p_len || p_text[pos] != '.') {
				return false;
			}
			pos++;
		}
		int value = 0;
		int digits = 0;
		while (pos < p_len && _is_decimal_digit(p_text[pos])) {
			if (++digits > 3) {
				return false;
			}
			value = value * 10 + int(p_text[pos] - '0');
			pos++;
		}
		if (digits == 0 || value > 255) {
			return false;
		}
	}
	return pos == p_len;
}

// Eight groups of 1 to 4 hexadecimal digits separated by ":", where one "::"
// may stand for one or more zero groups and a dotted IPv4 address may take
// the place of the last two groups.
static bool _parse_ipv6(const char32_t *p_text, int64_t p_len) {
	int groups = 0;
	bool compressed = false;
	int64_t pos = 0;

	if (p_len >= 2 && p_text[0] == ':' && p_text[1] == ':') {
		compressed = true;
		pos = 2;
		if (pos == p_len) {
			return true; // "::", the unspecified address.
		}
	} else if (p_len >= 1 && p_text[0] == ':') {
		return false; // A single leading ":" separates nothing.
	}

	while (pos < p_len) {
		// One field: hexadecimal digits, or the trailing IPv4 form.
		const int64_t field_start = pos;
		int digits = 0;
		while (pos < p_len && _is_hex_digit(p_text[pos])) {
			digits++;
			pos++;
		}
		if (pos < p_len && p_text[pos] == '.') {
			if (groups > 6 || !_parse_ipv4(p_text + field_start, p_len - field_start)) {
				return false;
			}
			groups += 2;
			pos = p_len;
			break;
		}
		if (digits == 0 || digits > 4) {
			return false;
		}
		groups++;
		if (groups > 8) {
			return false;
		}
		if (pos == p_len) {
			break;
		}
		if (p_text[pos] != ':') {
			return false;
		}
		pos++;
		if (pos < p_len && p_text[pos] == ':') {
			if (compressed) {
				return false;
			}
			compressed = true;
			pos++;
			if (pos == p_len) {
				break; // Trailing "::".
			}
		} else if (pos == p_len) {
			return false; // A single trailing ":".
		}
	}
	return compressed ? groups < 8 : groups == 8;
}

bool IPAddress::is_valid_ip_address(const String &p_string) {
	const int64_t len = p_string.length();
	if (len >= 40) {
		return false;
	}
	const char32_t *text = p_string.get_data();
	for (int64_t i = 0; i < len; i++) {
		if (text[i] == ':') {
			return _parse_ipv6(text, len);
		}
	}
	if (len > 15) {
		return false;
	}
	return _parse_ipv4(text, len);
}
