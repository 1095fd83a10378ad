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

#include "platform/ip_common.h"

void IPPosix::_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	addrinfo hints;
	_set_resolve_hints(hints, p_type);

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
	_collect_resolved(result, r_addresses, [](addrinfo *p_list) { freeaddrinfo(p_list); });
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
