#pragma once

// IPWindows: the resolver of the Windows platform, over the system's
// GetAddrInfoW for host names and GetAdaptersAddresses for the interfaces.

#include "core/io/ip.h"

class IPWindows : public IP {
	ZVCLASS(IPWindows, IP);

	static IP *_create_windows();

public:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;
	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override;

	// Installs the factory behind IP::create.
	static void make_default();
	// Removes it again.
	static void cleanup();

	IPWindows() {}
};
