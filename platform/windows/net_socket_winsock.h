#pragma once

// NetSocketWinSock: the socket of the Windows platform, over Winsock 2.2.
// Internet sockets only: local (Unix-domain) sockets are refused. Windows
// headers stay in the source file.

#include "core/io/net_socket.h"

#include <cstdint>

class NetSocketWinSock : public NetSocket {
	ZVCLASS(NetSocketWinSock, NetSocket);

	// The SOCKET handle; all bits set is INVALID_SOCKET.
	uintptr_t _sock = ~uintptr_t(0);
	IP::Type _ip_type = IP::TYPE_NONE;
	bool _is_stream = false;

	static NetSocket *_create_func();

	// Classifies WSAGetLastError of the call that just failed.
	NetError _get_socket_error() const;
	void _set_socket(uintptr_t p_sock, IP::Type p_ip_type, bool p_is_stream);
	// Whether the address suits this socket's IP type (the wildcard only
	// when binding).
	bool _can_use_ip(const IPAddress &p_ip, bool p_for_bind) const;
	Error _change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add);

public:
	// Starts Winsock and installs the factory behind NetSocket::create.
	static void make_default();
	// Removes the factory and stops Winsock again.
	static void cleanup();

	Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) override;
	void close() override;
	Error bind(Address p_addr) override;
	Error listen(int p_max_pending) override;
	Error connect_to_host(Address p_addr) override;
	Error poll(PollType p_type, int p_timeout) const override;
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) override;
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) override;
	Ref<NetSocket> accept(Address &r_addr) override;

	bool is_open() const override;
	int get_available_bytes() const override;
	Error get_socket_address(Address *r_addr) const override;

	Error set_broadcasting_enabled(bool p_enabled) override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_ipv6_only_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

	NetSocketWinSock() {}
	~NetSocketWinSock() override;
};
