#include "platform/windows/ip_windows.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstring>

// The address of an IPv4 or IPv6 socket address; cleared for other families.
static IPAddress _sockaddr2ip(const sockaddr *p_addr) {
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

// Text from a wide (UTF-16) string of the system.
static String _from_wide(const wchar_t *p_text) {
	static_assert(sizeof(wchar_t) == sizeof(char16_t));
	return p_text == nullptr ? String() : String::from_utf16(reinterpret_cast<const char16_t *>(p_text));
}

void IPWindows::_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	ADDRINFOW hints;
	memset(&hints, 0, sizeof(hints));
	if (p_type == TYPE_IPV4) {
		hints.ai_family = AF_INET;
	} else if (p_type == TYPE_IPV6) {
		hints.ai_family = AF_INET6;
	} else {
		hints.ai_family = AF_UNSPEC;
	}
	// Only families the machine has configured.
	hints.ai_flags = AI_ADDRCONFIG;
	// One entry per address rather than one per socket type.
	hints.ai_socktype = SOCK_STREAM;

	const Char16String host = p_hostname.utf16();
	ADDRINFOW *result = nullptr;
	const int s = GetAddrInfoW(reinterpret_cast<const wchar_t *>(host.get_data()), nullptr, &hints, &result);
	if (s != 0) {
		print_verbose("getaddrinfo failed! Cannot resolve hostname.");
		return;
	}
	if (result == nullptr || result->ai_addr == nullptr) {
		print_verbose("Invalid response from getaddrinfo.");
		if (result != nullptr) {
			FreeAddrInfoW(result);
		}
		return;
	}

	for (const ADDRINFOW *next = result; next != nullptr; next = next->ai_next) {
		if (next->ai_addr == nullptr) {
			continue;
		}
		const IPAddress ip = _sockaddr2ip(next->ai_addr);
		if (ip.is_valid() && r_addresses.find(ip) == nullptr) {
			r_addresses.push_back(ip);
		}
	}
	FreeAddrInfoW(result);
}

void IPWindows::get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const {
	const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
	ULONG buf_size = 1024;
	IP_ADAPTER_ADDRESSES *addrs = nullptr;
	while (true) {
		addrs = static_cast<IP_ADAPTER_ADDRESSES *>(Memory::alloc_static(buf_size));
		const ULONG err = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, addrs, &buf_size);
		if (err == NO_ERROR) {
			break;
		}
		Memory::free_static(addrs);
		if (err == ERROR_BUFFER_OVERFLOW) {
			// buf_size now holds the size the system asks for.
			continue;
		}
		ERR_PRINT("Call to GetAdaptersAddresses failed with error " + int_to_string(int64_t(err)) + ".");
		return;
	}

	for (const IP_ADAPTER_ADDRESSES *adapter = addrs; adapter != nullptr; adapter = adapter->Next) {
		InterfaceInfo info;
		info.name = String(adapter->AdapterName);
		info.friendly = _from_wide(adapter->FriendlyName);
		info.index = int_to_string(int64_t(adapter->IfIndex != 0 ? adapter->IfIndex : adapter->Ipv6IfIndex));
		for (const IP_ADAPTER_UNICAST_ADDRESS *address = adapter->FirstUnicastAddress; address != nullptr; address = address->Next) {
			if (address->Address.lpSockaddr == nullptr) {
				continue;
			}
			const int family = address->Address.lpSockaddr->sa_family;
			if (family != AF_INET && family != AF_INET6) {
				continue;
			}
			info.addresses.push_front(_sockaddr2ip(address->Address.lpSockaddr));
		}
		if (info.addresses.is_empty()) {
			continue;
		}
		r_interfaces->insert(info.name, info);
	}

	Memory::free_static(addrs);
}

IP *IPWindows::_create_windows() {
	return memnew(IPWindows);
}

void IPWindows::make_default() {
	_create = _create_windows;
}

void IPWindows::cleanup() {
	_create = nullptr;
}
