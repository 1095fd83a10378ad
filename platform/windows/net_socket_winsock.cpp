#include "platform/windows/net_socket_winsock.h"

#include "core/error/error_macros.h"
#include "core/io/ip.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>

#include "platform/net_socket_common.h"

#include <cstring>

// Vendor controls that make a datagram socket ignore the ICMP reports of an
// earlier send; older SDK headers lack them.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif
#ifndef SIO_UDP_NETRESET
#define SIO_UDP_NETRESET _WSAIOW(IOC_VENDOR, 15)
#endif

static SOCKET _handle(uintptr_t p_sock) {
	return SOCKET(p_sock);
}

NetSocket *NetSocketWinSock::_create_func() {
	return memnew(NetSocketWinSock);
}

void NetSocketWinSock::make_default() {
	ERR_FAIL_COND(_create != nullptr);
	WSADATA data;
	WSAStartup(MAKEWORD(2, 2), &data);
	_create = _create_func;
}

void NetSocketWinSock::cleanup() {
	ERR_FAIL_COND(_create == nullptr);
	WSACleanup();
	_create = nullptr;
}

NetSocketWinSock::~NetSocketWinSock() {
	close();
}

NetSocket::NetError NetSocketWinSock::_get_socket_error() const {
	static const NetErrorKind kinds[] = {
		{ WSAEISCONN, NetError::IS_CONNECTED },
		{ WSAEINPROGRESS, NetError::IN_PROGRESS },
		{ WSAEALREADY, NetError::IN_PROGRESS },
		{ WSAEWOULDBLOCK, NetError::WOULD_BLOCK },
		{ WSAEADDRINUSE, NetError::ADDRESS_UNAVAILABLE },
		{ WSAEADDRNOTAVAIL, NetError::ADDRESS_UNAVAILABLE },
		{ WSAEACCES, NetError::UNAUTHORIZED },
		{ WSAEMSGSIZE, NetError::BUFFER_TOO_SMALL },
		{ WSAENOBUFS, NetError::BUFFER_TOO_SMALL },
	};
	return _classify_socket_error(WSAGetLastError(), kinds);
}

bool NetSocketWinSock::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	return _ip_suits_socket(_ip_type, p_ip, p_for_bind);
}

void NetSocketWinSock::_set_socket(uintptr_t p_sock, IP::Type p_ip_type, bool p_is_stream) {
	_sock = p_sock;
	_ip_type = p_ip_type;
	_is_stream = p_is_stream;
}

Error NetSocketWinSock::open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);
	if (p_family != Family::INET) {
		// Winsock's local sockets are not offered here.
		return ERR_UNAVAILABLE;
	}

	const int family = r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
	const int protocol = p_sock_type == TYPE_TCP ? IPPROTO_TCP : IPPROTO_UDP;
	const int type = p_sock_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
	SOCKET sock = ::socket(family, type, protocol);
	if (sock == INVALID_SOCKET && r_ip_type == IP::TYPE_ANY) {
		// No IPv6 on this machine: fall back to IPv4 and tell the caller.
		r_ip_type = IP::TYPE_IPV4;
		sock = ::socket(AF_INET, type, protocol);
	}
	ERR_FAIL_COND_V(sock == INVALID_SOCKET, FAILED);
	_set_socket(uintptr_t(sock), r_ip_type, p_sock_type == TYPE_TCP);

	if (r_ip_type != IP::TYPE_IPV4) {
		// A TYPE_ANY socket takes IPv4 peers too; a TYPE_IPV6 one only IPv6.
		set_ipv6_only_enabled(r_ip_type != IP::TYPE_ANY);
	}
	if (!_is_stream) {
		set_broadcasting_enabled(false);
		// Without this, an ICMP "port unreachable" for an earlier datagram
		// makes the next receive fail with a connection reset.
		BOOL par = FALSE;
		DWORD ret_len = 0;
		if (WSAIoctl(sock, SIO_UDP_CONNRESET, &par, sizeof(par), nullptr, 0, &ret_len, nullptr, nullptr) == SOCKET_ERROR) {
			print_verbose("Unable to turn off UDP WSAECONNRESET behavior on Windows.");
		}
		if (WSAIoctl(sock, SIO_UDP_NETRESET, &par, sizeof(par), nullptr, 0, &ret_len, nullptr, nullptr) == SOCKET_ERROR) {
			print_verbose("Unable to turn off UDP WSAENETRESET behavior on Windows.");
		}
	}
	return OK;
}

void NetSocketWinSock::close() {
	if (is_open()) {
		::closesocket(_handle(_sock));
	}
	_sock = uintptr_t(INVALID_SOCKET);
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
}

Error NetSocketWinSock::bind(Address p_addr) {
	if (!p_addr.is_inet()) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), true), ERR_INVALID_PARAMETER);

	sockaddr_storage addr;
	const int addr_size = _set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type);
	if (::bind(_handle(_sock), reinterpret_cast<sockaddr *>(&addr), addr_size) != 0) {
		const NetError err = _get_socket_error();
		close();
		print_verbose("Failed to bind socket. Error: " + int_to_string(int64_t(err)) + ".");
		return ERR_UNAVAILABLE;
	}
	return OK;
}

Error NetSocketWinSock::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (::listen(_handle(_sock), p_max_pending) != 0) {
		_get_socket_error();
		close();
		print_verbose("Failed to listen from socket.");
		return FAILED;
	}
	return OK;
}

Error NetSocketWinSock::connect_to_host(Address p_addr) {
	if (!p_addr.is_inet()) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), false), ERR_INVALID_PARAMETER);

	sockaddr_storage addr;
	const int addr_size = _set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type);
	if (::connect(_handle(_sock), reinterpret_cast<sockaddr *>(&addr), addr_size) == 0) {
		return OK;
	}
	const Error err = _connect_error(_get_socket_error());
	if (err == FAILED) {
		close();
		print_verbose("Connection to remote host failed.");
	}
	return err;
}

Error NetSocketWinSock::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const SOCKET sock = _handle(_sock);
	fd_set rd, wr, ex;
	FD_ZERO(&rd);
	FD_ZERO(&wr);
	FD_ZERO(&ex);
	if (p_type == POLL_TYPE_IN || p_type == POLL_TYPE_IN_OUT) {
		FD_SET(sock, &rd);
	}
	if (p_type == POLL_TYPE_OUT || p_type == POLL_TYPE_IN_OUT) {
		FD_SET(sock, &wr);
	}
	// A failed connection attempt shows up here.
	FD_SET(sock, &ex);

	timeval timeout;
	timeout.tv_sec = p_timeout / 1000;
	timeout.tv_usec = (p_timeout % 1000) * 1000;
	const int ret = ::select(1, &rd, &wr, &ex, p_timeout < 0 ? nullptr : &timeout);
	if (ret == SOCKET_ERROR) {
		return FAILED;
	}
	if (ret == 0) {
		return ERR_BUSY;
	}
	if (FD_ISSET(sock, &ex)) {
		_get_socket_error();
		print_verbose("Exception when polling socket.");
		return FAILED;
	}
	if (FD_ISSET(sock, &rd) || FD_ISSET(sock, &wr)) {
		return OK;
	}
	return ERR_BUSY;
}

Error NetSocketWinSock::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const int ret = ::recv(_handle(_sock), reinterpret_cast<char *>(p_buffer), p_len, 0);
	if (ret == SOCKET_ERROR) {
		r_read = 0;
		return _transfer_error(_get_socket_error());
	}
	r_read = ret;
	return OK;
}

Error NetSocketWinSock::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage from;
	int len = sizeof(from);
	memset(&from, 0, sizeof(from));
	const int ret = ::recvfrom(_handle(_sock), reinterpret_cast<char *>(p_buffer), p_len, p_peek ? MSG_PEEK : 0, reinterpret_cast<sockaddr *>(&from), &len);
	if (ret == SOCKET_ERROR) {
		r_read = 0;
		return _transfer_error(_get_socket_error());
	}
	r_read = ret;
	if (!_read_addr_storage(from, r_ip, r_port)) {
		ERR_FAIL_V(FAILED);
	}
	return OK;
}

Error NetSocketWinSock::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const int ret = ::send(_handle(_sock), reinterpret_cast<const char *>(p_buffer), p_len, 0);
	if (ret == SOCKET_ERROR) {
		r_sent = 0;
		return _transfer_error(_get_socket_error());
	}
	r_sent = ret;
	return OK;
}

Error NetSocketWinSock::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const int addr_size = _set_addr_storage(&addr, p_ip, p_port, _ip_type);
	if (addr_size == 0) {
		r_sent = 0;
		return FAILED;
	}
	const int ret = ::sendto(_handle(_sock), reinterpret_cast<const char *>(p_buffer), p_len, 0, reinterpret_cast<sockaddr *>(&addr), addr_size);
	if (ret == SOCKET_ERROR) {
		r_sent = 0;
		return _transfer_error(_get_socket_error());
	}
	r_sent = ret;
	return OK;
}

Ref<NetSocket> NetSocketWinSock::accept(Address &r_addr) {
	Ref<NetSocket> out;
	ERR_FAIL_COND_V(!is_open(), out);

	sockaddr_storage their_addr;
	int size = sizeof(their_addr);
	memset(&their_addr, 0, sizeof(their_addr));
	const SOCKET fd = ::accept(_handle(_sock), reinterpret_cast<sockaddr *>(&their_addr), &size);
	if (fd == INVALID_SOCKET) {
		_get_socket_error();
		print_verbose("Error when accepting socket connection.");
		return out;
	}

	IPAddress ip;
	uint16_t port = 0;
	_read_addr_storage(their_addr, ip, port);
	r_addr = Address(ip, port);

	NetSocketWinSock *ns = memnew(NetSocketWinSock);
	ns->_set_socket(uintptr_t(fd), _ip_type, _is_stream);
	ns->set_blocking_enabled(false);
	out = Ref<NetSocket>(ns);
	return out;
}

bool NetSocketWinSock::is_open() const {
	return _handle(_sock) != INVALID_SOCKET;
}

int NetSocketWinSock::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);
	u_long len = 0;
	if (::ioctlsocket(_handle(_sock), FIONREAD, &len) != 0) {
		_get_socket_error();
		print_verbose("Error when checking available bytes on socket.");
		return -1;
	}
	return int(len);
}

Error NetSocketWinSock::get_socket_address(Address *r_addr) const {
	ERR_FAIL_COND_V(!is_open(), FAILED);
	sockaddr_storage saddr;
	int len = sizeof(saddr);
	memset(&saddr, 0, sizeof(saddr));
	if (::getsockname(_handle(_sock), reinterpret_cast<sockaddr *>(&saddr), &len) != 0) {
		_get_socket_error();
		print_verbose("Error when reading local socket address.");
		return FAILED;
	}
	if (r_addr != nullptr) {
		IPAddress ip;
		uint16_t port = 0;
		_read_addr_storage(saddr, ip, port);
		*r_addr = Address(ip, port);
	}
	return OK;
}

Error NetSocketWinSock::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// IPv6 has no broadcast.
	if (_ip_type == IP::TYPE_IPV6) {
		return ERR_UNAVAILABLE;
	}
	if (!_set_bool_option(_handle(_sock), SOL_SOCKET, SO_BROADCAST, p_enabled)) {
		WARN_PRINT("Unable to change broadcast setting.");
		return FAILED;
	}
	return OK;
}

void NetSocketWinSock::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	u_long par = p_enabled ? 0 : 1;
	if (::ioctlsocket(_handle(_sock), FIONBIO, &par) != 0) {
		WARN_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketWinSock::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	// Only an IPv6 socket has the option.
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);
	if (!_set_bool_option(_handle(_sock), IPPROTO_IPV6, IPV6_V6ONLY, p_enabled)) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketWinSock::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream);
	if (!_set_bool_option(_handle(_sock), IPPROTO_TCP, TCP_NODELAY, p_enabled)) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketWinSock::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	// On Windows the option lets another socket take over a port in use
	// rather than reuse one left by closed connections, so it stays off.
	(void)p_enabled;
}

Error NetSocketWinSock::_change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);

	return _change_multicast_membership(_handle(_sock), _ip_type, p_ip, p_if_name, p_add, [this]() { _get_socket_error(); });
}

Error NetSocketWinSock::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketWinSock::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}
