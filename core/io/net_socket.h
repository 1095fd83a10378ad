#pragma once

// NetSocket: the one class that touches the operating system's sockets. A
// platform layer installs a factory at start-up; servers and peers create
// sockets through NetSocket::create and use only these operations, so the
// same code runs over every platform's socket API.

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

#include <cstdint>

class NetSocket : public RefCounted {
	ZVCLASS(NetSocket, RefCounted);

protected:
	// Installed by the platform layer; null where sockets are not offered.
	static NetSocket *(*_create)();

public:
	enum class Family : int32_t {
		NONE = 0,
		INET = 1, // IPv4/IPv6, addressed by IPAddress and port.
		UNIX = 2, // Local socket, addressed by a file-system path.
	};

	enum Type {
		TYPE_NONE = 0, // Passed when opening a local socket.
		TYPE_TCP = 1,
		TYPE_UDP = 2, // Every value other than TYPE_TCP opens a datagram socket.
	};

	enum PollType {
		POLL_TYPE_IN = 0,
		POLL_TYPE_OUT = 1,
		POLL_TYPE_IN_OUT = 2,
	};

	// What a failed system call meant; implementations derive their Error
	// results from this kind.
	enum class NetError : int32_t {
		WOULD_BLOCK = 0,
		IS_CONNECTED = 1,
		IN_PROGRESS = 2,
		ADDRESS_UNAVAILABLE = 3,
		UNAUTHORIZED = 4,
		BUFFER_TOO_SMALL = 5,
		OTHER = 6,
	};

	// Where a socket is bound or connected: an internet address and port, or
	// a local socket's path. A plain value.
	class Address {
		Family _family = Family::NONE;
		CharString _path;
		IPAddress _ip;
		uint16_t _port = 0;

	public:
		Family get_family() const { return _family; }
		bool is_inet() const { return _family == Family::INET; }
		bool is_unix() const { return _family == Family::UNIX; }
		bool is_valid() const { return _family != Family::NONE; }

		const IPAddress &ip() const { return _ip; }
		uint16_t port() const { return _port; }
		// The UTF-8 path of a local socket; empty for other families.
		const CharString &get_path() const { return _path; }

		Address() {}
		Address(const IPAddress &p_ip, uint16_t p_port) :
				_family(Family::INET), _ip(p_ip), _port(p_port) {}
		explicit Address(const CharString &p_path) :
				_family(Family::UNIX), _path(p_path) {}
	};

	// A new closed socket from the platform's factory; null, with a report,
	// when the platform installed none.
	static Ref<NetSocket> create();

	// The IP type is changed to TYPE_IPV4 when TYPE_ANY had to fall back to
	// an IPv4 socket.
	virtual Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(Address p_addr) = 0;
	virtual Error listen(int p_max_pending) = 0;
	// OK once connected; ERR_BUSY while a non-blocking attempt goes on.
	virtual Error connect_to_host(Address p_addr) = 0;
	// A negative timeout waits without limit; 0 only checks.
	virtual Error poll(PollType p_type, int p_timeout) const = 0;
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) = 0;
	// A pending connection as a new non-blocking socket, or null.
	virtual Ref<NetSocket> accept(Address &r_addr) = 0;

	virtual bool is_open() const = 0;
	// Bytes readable without blocking; -1 on error or when closed.
	virtual int get_available_bytes() const = 0;
	// The local end; r_addr may be null.
	virtual Error get_socket_address(Address *r_addr) const = 0;

	virtual Error set_broadcasting_enabled(bool p_enabled) = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
	virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
	virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;

	~NetSocket() override {}
};
