#include "core/io/ip_address.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <cstring>

static bool _is_decimal_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

static int _hex_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

static void _store_group(uint8_t *r_dest, int p_position, uint32_t p_value) {
	r_dest[p_position * 2] = uint8_t(p_value >> 8);
	r_dest[p_position * 2 + 1] = uint8_t(p_value & 0xFF);
}

static uint32_t _load_group(const uint8_t *p_src, int p_position) {
	return (uint32_t(p_src[p_position * 2]) << 8) | p_src[p_position * 2 + 1];
}

// Parts of one or more digits separated by single dots; any number of
// leading zeros is fine (010 is ten), a part above 255 fails at once.
bool IPAddress::_parse_ipv4(const String &p_string, int64_t p_start, uint8_t *r_dest) {
	const int64_t len = p_string.length();
	if (p_start >= len) {
		return false;
	}
	const char32_t *text = p_string.get_data();
	int part = 0;
	uint32_t value = 0;
	int digits = 0;
	for (int64_t i = p_start; i < len; i++) {
		const char32_t c = text[i];
		if (_is_decimal_digit(c)) {
			value = value * 10 + uint32_t(c - '0');
			if (value > 255) {
				return false;
			}
			digits++;
		} else if (c == '.') {
			if (digits == 0 || part == 3) {
				return false;
			}
			r_dest[part++] = uint8_t(value);
			value = 0;
			digits = 0;
		} else {
			return false;
		}
	}
	if (digits == 0 || part != 3) {
		return false;
	}
	r_dest[3] = uint8_t(value);
	return true;
}

bool IPAddress::_parse_ipv6(const String &p_string, uint8_t *r_dest) {
	const int64_t len = p_string.length();
	if (len == 0) {
		return false;
	}
	const char32_t *text = p_string.get_data();
	memset(r_dest, 0, 16);

	int count = 0; // Group positions read.
	int compress = -1; // Positions read before the "::", when there is one.
	int64_t i = 0;
	if (len >= 2 && text[0] == ':' && text[1] == ':') {
		// A leading "::" takes one zero position before the first group.
		count = 1;
		compress = 1;
		i = 2;
	}

	while (i < len) {
		if (count >= 8) {
			return false;
		}
		const int64_t group_start = i;
		uint32_t value = 0;
		int digits = 0;
		while (i < len && _hex_value(text[i]) >= 0) {
			if (++digits > 4) {
				return false;
			}
			value = (value << 4) | uint32_t(_hex_value(text[i]));
			i++;
		}

		if (i < len && text[i] == '.') {
			// Embedded dotted tail: only the IPv4-mapped form ::ffff:a.b.c.d.
			if (count == 0 || count > 6 || compress == count) {
				return false;
			}
			if (compress < 0 && count != 6) {
				return false;
			}
			if (_load_group(r_dest, count - 1) != 0xFFFF) {
				return false;
			}
			for (int k = 0; k < count - 1; k++) {
				if (_load_group(r_dest, k) != 0) {
					return false;
				}
			}
			memset(r_dest, 0, 16);
			_store_group(r_dest, 5, 0xFFFF);
			return _parse_ipv4(p_string, group_start, r_dest + 12);
		}

		if (digits == 0) {
			return false; // A ":" where a group should begin, or a stray character.
		}
		_store_group(r_dest, count++, value);
		if (i == len) {
			break;
		}
		if (count == 8) {
			return false; // The eighth group must end the text.
		}
		if (text[i] != ':') {
			return false;
		}
		i++;
		if (i == len) {
			return false; // A trailing single ":".
		}
		if (text[i] == ':') {
			if (compress >= 0) {
				return false;
			}
			compress = count;
			i++;
		}
	}

	if (compress < 0) {
		return count == 8;
	}
	// Move the groups read after the "::" so the last lands in position 7.
	const int after = count - compress;
	if (count < 8 && after > 0) {
		for (int k = after - 1; k >= 0; k--) {
			_store_group(r_dest, 8 - after + k, _load_group(r_dest, compress + k));
		}
		for (int k = compress; k < 8 - after; k++) {
			_store_group(r_dest, k, 0);
		}
	}
	return true;
}

bool IPAddress::_parse(const String &p_string, bool p_report) {
	clear();
	const int64_t len = p_string.length();
	if (len > 39) {
		if (p_report) {
			ERR_PRINT("Invalid IP address.");
		}
		return false;
	}
	if (p_string.find_char(':') != -1) {
		valid = _parse_ipv6(p_string, field8);
		if (p_report && !valid) {
			_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!valid\" is true.", "Invalid IPv6 address: " + p_string);
		}
		return valid;
	}
	if (len > 15) {
		if (p_report) {
			ERR_PRINT("Invalid IP address.");
		}
		return false;
	}
	field8[10] = 0xFF;
	field8[11] = 0xFF;
	valid = _parse_ipv4(p_string, 0, &field8[12]);
	if (p_report && !valid) {
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!valid\" is true.", "Invalid IPv4 address: " + p_string);
	}
	return valid;
}

bool IPAddress::operator==(const IPAddress &p_ip) const {
	if (!valid || !p_ip.valid) {
		return false;
	}
	return memcmp(field8, p_ip.field8, 16) == 0;
}

void IPAddress::clear() {
	memset(field8, 0, sizeof(field8));
	valid = false;
	wildcard = false;
}

bool IPAddress::is_ipv4() const {
	return field32[0] == 0 && field32[1] == 0 && field8[8] == 0 && field8[9] == 0 && field8[10] == 0xFF && field8[11] == 0xFF;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), &field8[12], "IPv4 requested, but current IP is IPv6.");
	return &field8[12];
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	clear();
	valid = true;
	field8[10] = 0xFF;
	field8[11] = 0xFF;
	memcpy(&field8[12], p_ip, 4);
}

const uint8_t *IPAddress::get_ipv6() const {
	return field8;
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
	clear();
	valid = true;
	memcpy(field8, p_buf, 16);
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return String();
	}
	String text;
	if (is_ipv4()) {
		for (int i = 0; i < 4; i++) {
			if (i > 0) {
				text += ".";
			}
			text += String::num_int64(field8[12 + i]);
		}
		return text;
	}
	for (int i = 0; i < 8; i++) {
		if (i > 0) {
			text += ":";
		}
		text += String::num_int64(_load_group(field8, i), 16);
	}
	return text;
}

bool IPAddress::is_valid_ip_address(const String &p_string) {
	IPAddress scratch;
	return scratch._parse(p_string, false);
}

IPAddress::IPAddress(const String &p_string) {
	if (p_string == "*") {
		clear();
		wildcard = true;
		return;
	}
	_parse(p_string, true);
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
	clear();
	valid = true;
	if (!p_is_v6) {
		field8[10] = 0xFF;
		field8[11] = 0xFF;
		field8[12] = uint8_t(p_a & 0xFF);
		field8[13] = uint8_t(p_b & 0xFF);
		field8[14] = uint8_t(p_c & 0xFF);
		field8[15] = uint8_t(p_d & 0xFF);
		return;
	}
	const uint32_t words[4] = { p_a, p_b, p_c, p_d };
	for (int w = 0; w < 4; w++) {
		field8[w * 4 + 0] = uint8_t(words[w] >> 24);
		field8[w * 4 + 1] = uint8_t(words[w] >> 16);
		field8[w * 4 + 2] = uint8_t(words[w] >> 8);
		field8[w * 4 + 3] = uint8_t(words[w]);
	}
}
