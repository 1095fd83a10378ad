#include "platform/host/ip_posix.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

// The address of an IPv4 or IPv6 socket address; cleared for other families.
static IPAddress _sockaddr2ip(const sockaddr *p_addr) {
	IPAddress ip;
	if (p_addr->sa_family == AF_INET) {
		const sockaddr_in *addr = reinterpret_cast<const sockaddr_in *>(p_addr);
		ip.set_ipv4(reinterpret_cast<const uint8_t *>(&addr->sin_addr));
	} else if (p_addr->sa_family == AF_INET6) {
		const sockaddr_in6 *addr6 = reinterpret_cast<const sockaddr_in6 *>(p_addr);
		ip.set_ipv6(addr6->sin6_addr.s6_addr);
	}
	return ip;
}

void IPPosix::_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	addrinfo hints;
	memset(&hints, 0, sizeof(hints));
	if (p_type == TYPE_IPV4) {
		hints.ai_family = AF_INET;
	} else if (p_type == TYPE_IPV6) {
		hints.ai_family = AF_INET6;
	} else {
		hints.ai_family = AF_UNSPEC;
	}
	// Only families the machine has configured, so a caller is not handed
	// addresses it cannot reach.
	hints.ai_flags = AI_ADDRCONFIG;
	// One entry per address rather than one per socket type.
	hints.ai_socktype = SOCK_STREAM;

	const CharString host = p_hostname.utf8();
	addrinfo *result = nullptr;
	int s = getaddrinfo(host.get_data(), nullptr, &hints, &result);
	if (s == EAI_NONAME || s == EAI_FAMILY
#ifdef EAI_ADDRFAMILY
			|| s == EAI_ADDRFAMILY
#endif
	) {
		// A machine whose only configured addresses are on the loopback
		// interface counts as having no family at all; names such as
		// "localhost" must still resolve there.
		hints.ai_flags = 0;
		s = getaddrinfo(host.get_data(), nullptr, &hints, &result);
	}
	if (s != 0) {
		print_verbose("getaddrinfo failed! Cannot resolve hostname.");
		return;
	}
	if (result == nullptr || result->ai_addr == nullptr) {
		print_verbose("Invalid response from getaddrinfo.");
		if (result != nullptr) {
			freeaddrinfo(result);
		}
		return;
	}

	for (const addrinfo *next = result; next != nullptr; next = next->ai_next) {
		if (next->ai_addr == nullptr) {
			continue;
		}
		const IPAddress ip = _sockaddr2ip(next->ai_addr);
		if (ip.is_valid() && r_addresses.find(ip) == nullptr) {
			r_addresses.push_back(ip);
		}
	}
	freeaddrinfo(result);
}

void IPPosix::get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const {
	ifaddrs *if_addrs = nullptr;
	if (getifaddrs(&if_addrs) != 0) {
		ERR_PRINT("Unable to list the network interfaces.");
		return;
	}

	for (const ifaddrs *ifa = if_addrs; ifa != nullptr; ifa = ifa->ifa_next) {
		if (ifa->ifa_addr == nullptr || ifa->ifa_name == nullptr) {
			continue;
		}
		const int family = ifa->ifa_addr->sa_family;
		if (family != AF_INET && family != AF_INET6) {
			continue;
		}
		const String name = String::from_utf8(ifa->ifa_name);
		InterfaceInfo *info = r_interfaces->getptr(name);
		if (info == nullptr) {
			InterfaceInfo new_info;
			new_info.name = name;
			new_info.friendly = name;
			new_info.index = int_to_string(int64_t(if_nametoindex(ifa->ifa_name)));
			info = &r_interfaces->insert(name, new_info)->value;
		}
		info->addresses.push_front(_sockaddr2ip(ifa->ifa_addr));
	}

	freeifaddrs(if_addrs);
}

IP *IPPosix::_create_posix() {
	return memnew(IPPosix);
}

void IPPosix::make_default() {
	_create = _create_posix;
}

void IPPosix::cleanup() {
	_create = nullptr;
}
