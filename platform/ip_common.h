#pragma once

// Resolver code that the POSIX and Windows layers share. Both system APIs
// declare the same address structures and lookup hints (addrinfo, or its
// wide form on Windows), but in different headers; this header includes
// neither, so each platform source includes it after its own system headers.

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/string/print_string.h"
#include "core/templates/list.h"

#include <cstdint>
#include <cstring>

// The address of an IPv4 or IPv6 socket address; cleared for other families.
inline IPAddress _sockaddr2ip(const sockaddr *p_addr) {
	IPAddress ip;
	if (p_addr->sa_family == AF_INET) {
		const sockaddr_in *addr = reinterpret_cast<const sockaddr_in *>(p_addr);
		ip.set_ipv4(reinterpret_cast<const uint8_t *>(&addr->sin_addr));
	} else if (p_addr->sa_family == AF_INET6) {
		const sockaddr_in6 *addr6 = reinterpret_cast<const sockaddr_in6 *>(p_addr);
		ip.set_ipv6(reinterpret_cast<const uint8_t *>(&addr6->sin6_addr));
	}
	return ip;
}

// Sets up the hints of a host-name lookup (addrinfo or its wide Windows
// form) for addresses of p_type.
template <typename AI>
inline void _set_resolve_hints(AI &r_hints, IP::Type p_type) {
	memset(&r_hints, 0, sizeof(r_hints));
	if (p_type == IP::TYPE_IPV4) {
		r_hints.ai_family = AF_INET;
	} else if (p_type == IP::TYPE_IPV6) {
		r_hints.ai_family = AF_INET6;
	} else {
		r_hints.ai_family = AF_UNSPEC;
	}
	// Only families the machine has configured, so a caller is not handed
	// addresses it cannot reach.
	r_hints.ai_flags = AI_ADDRCONFIG;
	// One entry per address rather than one per socket type.
	r_hints.ai_socktype = SOCK_STREAM;
}

// Appends the valid, distinct addresses of a lookup's result list (addrinfo
// or its wide Windows form) and frees it with p_free.
template <typename AI, typename F>
inline void _collect_resolved(AI *p_result, List<IPAddress> &r_addresses, F p_free) {
	if (p_result == nullptr || p_result->ai_addr == nullptr) {
		print_verbose("Invalid response from getaddrinfo.");
		if (p_result != nullptr) {
			p_free(p_result);
		}
		return;
	}
	for (const AI *next = p_result; next != nullptr; next = next->ai_next) {
		if (next->ai_addr == nullptr) {
			continue;
		}
		const IPAddress ip = _sockaddr2ip(next->ai_addr);
		if (ip.is_valid() && r_addresses.find(ip) == nullptr) {
			r_addresses.push_back(ip);
		}
	}
	p_free(p_result);
}
