#pragma once

// IPv4 and IPv6 addresses. So far only the text check that String uses.

class String;

class IPAddress {
public:
	// Whether p_string is an address in text form: an IPv6 address when it
	// contains ":", otherwise a dotted IPv4 address (at most 15 characters).
	// Texts of 40 characters or more are never addresses.
	static bool is_valid_ip_address(const String &p_string);
};
