#pragma once

// IPPosix: the resolver of Unix-like hosts, over getaddrinfo for host names
// and getifaddrs for the interface list.

#include "core/io/ip.h"

class IPPosix : public IP {
	ZVCLASS(IPPosix, IP);

	static IP *_create_posix();

public:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;
	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override;

	// Installs the factory behind IP::create.
	static void make_default();
	// Removes it again.
	static void cleanup();

	IPPosix() {}
};
