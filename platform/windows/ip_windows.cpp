#include "platform/windows/ip_windows.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "platform/ip_common.h"

#include <cstring>

// Text from a wide (UTF-16) string of the system.
static String _from_wide(const wchar_t *p_text) {
	static_assert(sizeof(wchar_t) == sizeof(char16_t));
	return p_text == nullptr ? String() : String::from_utf16(reinterpret_cast<const char16_t *>(p_text));
}

void IPWindows::_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	ADDRINFOW hints;
	_set_resolve_hints(hints, p_type);

	const Char16String host = p_hostname.utf16();
	ADDRINFOW *result = nullptr;
	const int s = GetAddrInfoW(reinterpret_cast<const wchar_t *>(host.get_data()), nullptr, &hints, &result);
	if (s != 0) {
		print_verbose("getaddrinfo failed! Cannot resolve hostname.");
		return;
	}
	_collect_resolved(result, r_addresses, [](ADDRINFOW *p_list) { FreeAddrInfoW(p_list); });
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
