#pragma once

// Socket code that the POSIX and Winsock layers share. Both system APIs
// declare the same address structures (sockaddr_in, sockaddr_in6,
// sockaddr_storage) and setsockopt, but in different headers; this header
// includes neither, so each platform source includes it after its own system
// socket headers.

#include "core/error/error_macros.h"
#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// One system error code and the kind of failure it means.
struct NetErrorKind {
	int code;
	NetSocket::NetError kind;
};

// Looks a system error code up in the platform's table; OTHER, with a
// verbose note, for a code the table does not list.
template <size_t N>
inline NetSocket::NetError _classify_socket_error(int p_err, const NetErrorKind (&p_table)[N]) {
	for (const NetErrorKind &row : p_table) {
		if (row.code == p_err) {
			return row.kind;
		}
	}
	print_verbose("Socket error: " + int_to_string(p_err) + ".");
	return NetSocket::NetError::OTHER;
}

// Fills a socket address for p_ip and p_port in the form the socket's IP type
// needs; 0 when the address cannot be used with it.
inline int _set_addr_storage(sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type) {
	memset(p_addr, 0, sizeof(sockaddr_storage));
	if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
		// An IPv6-only socket cannot reach an IPv4 address; a dual-stack one
		// takes it in the mapped form the address already holds.
		ERR_FAIL_COND_V(!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4(), 0);
		sockaddr_in6 *addr6 = reinterpret_cast<sockaddr_in6 *>(p_addr);
		addr6->sin6_family = AF_INET6;
		addr6->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&addr6->sin6_addr, p_ip.get_ipv6(), 16);
		} else {
			addr6->sin6_addr = in6addr_any;
		}
		return sizeof(sockaddr_in6);
	}
	ERR_FAIL_COND_V(!p_ip.is_wildcard() && !p_ip.is_ipv4(), 0);
	sockaddr_in *addr4 = reinterpret_cast<sockaddr_in *>(p_addr);
	addr4->sin_family = AF_INET;
	addr4->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&addr4->sin_addr, p_ip.get_ipv4(), 4);
	} else {
		addr4->sin_addr.s_addr = INADDR_ANY;
	}
	return sizeof(sockaddr_in);
}

// Reads address and port back; false for a family other than IPv4 and IPv6.
inline bool _read_addr_storage(const sockaddr_storage &p_addr, IPAddress &r_ip, uint16_t &r_port) {
	if (p_addr.ss_family == AF_INET) {
		const sockaddr_in *addr4 = reinterpret_cast<const sockaddr_in *>(&p_addr);
		r_ip.set_ipv4(reinterpret_cast<const uint8_t *>(&addr4->sin_addr));
		r_port = ntohs(addr4->sin_port);
		return true;
	}
	if (p_addr.ss_family == AF_INET6) {
		const sockaddr_in6 *addr6 = reinterpret_cast<const sockaddr_in6 *>(&p_addr);
		r_ip.set_ipv6(reinterpret_cast<const uint8_t *>(&addr6->sin6_addr));
		r_port = ntohs(addr6->sin6_port);
		return true;
	}
	return false;
}

// Whether an address suits a socket of IP type p_sock_type (the wildcard only
// when binding).
inline bool _ip_suits_socket(IP::Type p_sock_type, const IPAddress &p_ip, bool p_for_bind) {
	if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
		return false;
	} else if (!p_for_bind && !p_ip.is_valid()) {
		return false;
	}
	// The wildcard suits every socket; otherwise the families must agree
	// unless the socket takes both.
	const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return !(p_sock_type != IP::TYPE_ANY && !p_ip.is_wildcard() && p_sock_type != type);
}

// What a failed connect means for the caller: OK when already connected,
// ERR_BUSY while a non-blocking attempt goes on, FAILED otherwise.
inline Error _connect_error(NetSocket::NetError p_err) {
	switch (p_err) {
		case NetSocket::NetError::IS_CONNECTED:
			return OK;
		case NetSocket::NetError::WOULD_BLOCK:
		case NetSocket::NetError::IN_PROGRESS:
			return ERR_BUSY;
		default:
			return FAILED;
	}
}

// The Error of a failed data transfer, from its kind.
inline Error _transfer_error(NetSocket::NetError p_err) {
	if (p_err == NetSocket::NetError::WOULD_BLOCK) {
		return ERR_BUSY;
	}
	if (p_err == NetSocket::NetError::BUFFER_TOO_SMALL) {
		return ERR_OUT_OF_MEMORY;
	}
	return FAILED;
}

// Sets an on/off socket option; false when the system refused it. Winsock
// takes the value as char data, which the BSD call accepts as well.
template <typename S>
inline bool _set_bool_option(S p_sock, int p_level, int p_option, bool p_enabled) {
	const int par = p_enabled ? 1 : 0;
	return ::setsockopt(p_sock, p_level, p_option, reinterpret_cast<const char *>(&par), sizeof(par)) == 0;
}

// Joins (p_add) or leaves a multicast group on the interface named
// p_if_name. An IPv6 request needs the interface's number, an IPv4 one its
// first IPv4 address. p_on_error is called when the system refuses.
template <typename S, typename OnError>
inline Error _change_multicast_membership(S p_sock, IP::Type p_sock_type, const IPAddress &p_ip, const String &p_if_name, bool p_add, OnError p_on_error) {
	const IP::Type type = (p_sock_type == IP::TYPE_IPV6 || (p_sock_type == IP::TYPE_ANY && !p_ip.is_ipv4())) ? IP::TYPE_IPV6 : IP::TYPE_IPV4;
	IPAddress if_ip;
	uint32_t if_v6id = 0;
	IP *ip_singleton = IP::get_singleton();
	ERR_FAIL_NULL_V(ip_singleton, ERR_UNCONFIGURED);
	HashMap<String, IP::InterfaceInfo> if_info;
	ip_singleton->get_local_interfaces(&if_info);
	for (const KeyValue<String, IP::InterfaceInfo> &E : if_info) {
		const IP::InterfaceInfo &c = E.value;
		if (c.name != p_if_name) {
			continue;
		}
		if_v6id = uint32_t(c.index.to_int());
		if (type == IP::TYPE_IPV6) {
			break;
		}
		for (const IPAddress &F : c.addresses) {
			if (!F.is_ipv4()) {
				continue;
			}
			if_ip = F;
			break;
		}
		break;
	}

	if (type == IP::TYPE_IPV4) {
		ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
		ip_mreq greq;
		memset(&greq, 0, sizeof(greq));
		memcpy(&greq.imr_multiaddr, p_ip.get_ipv4(), 4);
		memcpy(&greq.imr_interface, if_ip.get_ipv4(), 4);
		const int sock_opt = p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP;
		if (::setsockopt(p_sock, IPPROTO_IP, sock_opt, reinterpret_cast<const char *>(&greq), sizeof(greq)) != 0) {
			p_on_error();
			return FAILED;
		}
		return OK;
	}
	ipv6_mreq greq;
	memset(&greq, 0, sizeof(greq));
	memcpy(&greq.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
	greq.ipv6mr_interface = if_v6id;
	const int sock_opt = p_add ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP;
	if (::setsockopt(p_sock, IPPROTO_IPV6, sock_opt, reinterpret_cast<const char *>(&greq), sizeof(greq)) != 0) {
		p_on_error();
		return FAILED;
	}
	return OK;
}
