#pragma once

// IPAddress: one IPv4 or IPv6 address as a plain value. An IPv4 address is
// kept in its IPv4-mapped IPv6 form (::ffff:a.b.c.d), so every address is 16
// bytes in network order plus two flags. The wildcard "*" (any local
// address, for binding) is never valid, and a valid address is never the
// wildcard.

#include "core/typedefs.h"

#include <cstdint>

class String;

class IPAddress {
	union {
		uint8_t field8[16];
		uint16_t field16[8];
		uint32_t field32[4];
	};

	bool valid = false;
	bool wildcard = false;

	// Parses p_string from p_start as dotted IPv4 into four bytes.
	static bool _parse_ipv4(const String &p_string, int64_t p_start, uint8_t *r_dest);
	// Parses the whole of p_string as IPv6 text into the 16 bytes.
	static bool _parse_ipv6(const String &p_string, uint8_t *r_dest);
	// Text parse without reports; the steps the String constructor follows.
	bool _parse(const String &p_string, bool p_report);

public:
	// Equal only when both are valid and hold the same 16 bytes: an address
	// that is not valid, the wildcard included, equals nothing, not itself.
	bool operator==(const IPAddress &p_ip) const;
	bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

	void clear();
	bool is_wildcard() const { return wildcard; }
	bool is_valid() const { return valid; }
	// By the bytes alone: ::ffff:0:0/96.
	bool is_ipv4() const;
	// Bytes 12 to 15; reports (and still answers) on an IPv6 address.
	const uint8_t *get_ipv4() const;
	void set_ipv4(const uint8_t *p_ip);
	const uint8_t *get_ipv6() const;
	void set_ipv6(const uint8_t *p_buf);

	// "*", the dotted form, eight lower-case groups, or "" when not valid.
	operator String() const;

	// Whether the text is an address the String constructor accepts as valid.
	static bool is_valid_ip_address(const String &p_string);

	IPAddress(const String &p_string);
	IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6 = false);
	IPAddress() { clear(); }
};

static_assert(sizeof(IPAddress) == 20);
