#include "platform/host/net_socket_posix.h"

#include "core/error/error_macros.h"
#include "core/io/ip.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/net_socket_common.h"

#ifdef MSG_NOSIGNAL
// A peer that went away must give an error, not end the process by SIGPIPE.
static constexpr int SEND_FLAGS = MSG_NOSIGNAL;
#else
static constexpr int SEND_FLAGS = 0;
#endif

// Fills a local socket address; 0 when the path does not fit.
static socklen_t _set_unix_addr(sockaddr_un *p_addr, const CharString &p_path) {
	memset(p_addr, 0, sizeof(sockaddr_un));
	p_addr->sun_family = AF_UNIX;
	const int64_t len = p_path.length();
	if (len >= int64_t(sizeof(p_addr->sun_path))) {
		return 0;
	}
	if (len > 0) {
		memcpy(p_addr->sun_path, p_path.get_data(), size_t(len));
	}
	return socklen_t(offsetof(sockaddr_un, sun_path) + size_t(len) + 1);
}

NetSocket *NetSocketPosix::_create_func() {
	return memnew(NetSocketPosix);
}

void NetSocketPosix::make_default() {
	ERR_FAIL_COND(_create != nullptr);
	_create = _create_func;
}

void NetSocketPosix::cleanup() {
	ERR_FAIL_COND(_create == nullptr);
	_create = nullptr;
}

NetSocketPosix::~NetSocketPosix() {
	close();
}

NetSocket::NetError NetSocketPosix::_get_socket_error() const {
	// EAGAIN and EWOULDBLOCK are the same code on most systems, not on all.
	static const NetErrorKind kinds[] = {
		{ EISCONN, NetError::IS_CONNECTED },
		{ EINPROGRESS, NetError::IN_PROGRESS },
		{ EALREADY, NetError::IN_PROGRESS },
		{ EAGAIN, NetError::WOULD_BLOCK },
		{ EWOULDBLOCK, NetError::WOULD_BLOCK },
		{ EADDRINUSE, NetError::ADDRESS_UNAVAILABLE },
		{ EADDRNOTAVAIL, NetError::ADDRESS_UNAVAILABLE },
		{ EACCES, NetError::UNAUTHORIZED },
		{ EMSGSIZE, NetError::BUFFER_TOO_SMALL },
		{ ENOBUFS, NetError::BUFFER_TOO_SMALL },
	};
	return _classify_socket_error(errno, kinds);
}

bool NetSocketPosix::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	return _ip_suits_socket(_ip_type, p_ip, p_for_bind);
}

void NetSocketPosix::_set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream) {
	_sock = p_sock;
	_family = p_family;
	_ip_type = p_ip_type;
	_is_stream = p_is_stream;
}

Error NetSocketPosix::open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);

	if (p_family == Family::UNIX) {
		// Local sockets are always streams; IP type and socket type play no part.
		const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
		ERR_FAIL_COND_V(sock < 0, FAILED);
		_set_socket(sock, Family::UNIX, IP::TYPE_NONE, true);
		return OK;
	}
	if (p_family != Family::INET) {
		return ERR_UNAVAILABLE;
	}

	const int family = r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
	const int protocol = p_sock_type == TYPE_TCP ? IPPROTO_TCP : IPPROTO_UDP;
	const int type = p_sock_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
	int sock = ::socket(family, type, protocol);
	if (sock < 0 && r_ip_type == IP::TYPE_ANY) {
		// No IPv6 on this machine: fall back to IPv4 and tell the caller.
		r_ip_type = IP::TYPE_IPV4;
		sock = ::socket(AF_INET, type, protocol);
	}
	ERR_FAIL_COND_V(sock < 0, FAILED);
	_set_socket(sock, Family::INET, r_ip_type, p_sock_type == TYPE_TCP);

	if (r_ip_type != IP::TYPE_IPV4) {
		// A TYPE_ANY socket takes IPv4 peers too; a TYPE_IPV6 one only IPv6.
		set_ipv6_only_enabled(r_ip_type != IP::TYPE_ANY);
	}
	if (!_is_stream) {
		set_broadcasting_enabled(false);
	}
	return OK;
}

void NetSocketPosix::close() {
	if (_sock >= 0) {
		::close(_sock);
	}
	if (_bound_path.length() > 0) {
		::unlink(_bound_path.get_data());
		_bound_path = CharString();
	}
	_sock = -1;
	_family = Family::NONE;
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
}

Error NetSocketPosix::bind(Address p_addr) {
	int ret = 0;
	if (p_addr.is_unix()) {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		ERR_FAIL_COND_V(_family != Family::UNIX, ERR_INVALID_PARAMETER);
		sockaddr_un addr;
		const socklen_t addr_size = _set_unix_addr(&addr, p_addr.get_path());
		ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);
		ret = ::bind(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size);
	} else {
		if (!p_addr.is_inet()) {
			return ERR_UNAVAILABLE;
		}
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		ERR_FAIL_COND_V(_family != Family::INET, ERR_INVALID_PARAMETER);
		ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), true), ERR_INVALID_PARAMETER);
		sockaddr_storage addr;
		const socklen_t addr_size = socklen_t(_set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type));
		ret = ::bind(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size);
	}
	if (ret != 0) {
		const NetError err = _get_socket_error();
		close();
		print_verbose("Failed to bind socket. Error: " + int_to_string(int64_t(err)) + ".");
		return ERR_UNAVAILABLE;
	}
	if (p_addr.is_unix()) {
		_bound_path = p_addr.get_path();
	}
	return OK;
}

Error NetSocketPosix::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (::listen(_sock, p_max_pending) != 0) {
		_get_socket_error();
		close();
		print_verbose("Failed to listen from socket.");
		return FAILED;
	}
	return OK;
}

Error NetSocketPosix::connect_to_host(Address p_addr) {
	int ret = 0;
	if (p_addr.is_unix()) {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		ERR_FAIL_COND_V(_family != Family::UNIX, ERR_INVALID_PARAMETER);
		sockaddr_un addr;
		const socklen_t addr_size = _set_unix_addr(&addr, p_addr.get_path());
		ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);
		ret = ::connect(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size);
	} else {
		if (!p_addr.is_inet()) {
			return ERR_UNAVAILABLE;
		}
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		ERR_FAIL_COND_V(_family != Family::INET, ERR_INVALID_PARAMETER);
		ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), false), ERR_INVALID_PARAMETER);
		sockaddr_storage addr;
		const socklen_t addr_size = socklen_t(_set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type));
		ret = ::connect(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size);
	}
	if (ret == 0) {
		return OK;
	}
	const Error err = _connect_error(_get_socket_error());
	if (err == FAILED) {
		close();
		print_verbose("Connection to remote host failed.");
	}
	return err;
}

Error NetSocketPosix::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	pollfd pfd;
	pfd.fd = _sock;
	pfd.events = p_type == POLL_TYPE_IN ? POLLIN : (p_type == POLL_TYPE_OUT ? POLLOUT : (POLLIN | POLLOUT));
	pfd.revents = 0;
	const int ret = ::poll(&pfd, 1, p_timeout < 0 ? -1 : p_timeout);
	if (ret < 0) {
		return FAILED;
	}
	if (ret == 0) {
		return ERR_BUSY;
	}
	if (pfd.revents & (POLLERR | POLLNVAL)) {
		print_verbose("Exception when polling socket.");
		return FAILED;
	}
	// A hang-up reads as readable: the next read reports the end of stream.
	const bool readable = (pfd.revents & (POLLIN | POLLHUP)) != 0;
	const bool writable = (pfd.revents & POLLOUT) != 0;
	switch (p_type) {
		case POLL_TYPE_IN:
			return readable ? OK : ERR_BUSY;
		case POLL_TYPE_OUT:
			return writable ? OK : ERR_BUSY;
		default:
			return (readable || writable) ? OK : ERR_BUSY;
	}
}

Error NetSocketPosix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t ret = ::recv(_sock, p_buffer, size_t(p_len), 0);
	if (ret < 0) {
		r_read = 0;
		return _transfer_error(_get_socket_error());
	}
	r_read = int(ret);
	return OK;
}

Error NetSocketPosix::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage from;
	socklen_t len = sizeof(from);
	memset(&from, 0, sizeof(from));
	int flags = p_peek ? MSG_PEEK : 0;
#ifdef __linux__
	// Asks for the datagram's full size, so that one cut short by the buffer
	// is reported as such (as other systems do) rather than passed on silently.
	flags |= MSG_TRUNC;
#endif
	const ssize_t ret = ::recvfrom(_sock, p_buffer, size_t(p_len), flags, reinterpret_cast<sockaddr *>(&from), &len);
	if (ret < 0) {
		r_read = 0;
		return _transfer_error(_get_socket_error());
	}
	if (ret > p_len) {
		r_read = p_len;
		return ERR_OUT_OF_MEMORY;
	}
	r_read = int(ret);
	if (!_read_addr_storage(from, r_ip, r_port)) {
		ERR_FAIL_V(FAILED);
	}
	return OK;
}

Error NetSocketPosix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t ret = ::send(_sock, p_buffer, size_t(p_len), SEND_FLAGS);
	if (ret < 0) {
		r_sent = 0;
		return _transfer_error(_get_socket_error());
	}
	r_sent = int(ret);
	return OK;
}

Error NetSocketPosix::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const socklen_t addr_size = socklen_t(_set_addr_storage(&addr, p_ip, p_port, _ip_type));
	if (addr_size == 0) {
		r_sent = 0;
		return FAILED;
	}
	const ssize_t ret = ::sendto(_sock, p_buffer, size_t(p_len), SEND_FLAGS, reinterpret_cast<sockaddr *>(&addr), addr_size);
	if (ret < 0) {
		r_sent = 0;
		return _transfer_error(_get_socket_error());
	}
	r_sent = int(ret);
	return OK;
}

Ref<NetSocket> NetSocketPosix::accept(Address &r_addr) {
	Ref<NetSocket> out;
	ERR_FAIL_COND_V(!is_open(), out);

	sockaddr_storage their_addr;
	socklen_t size = sizeof(their_addr);
	memset(&their_addr, 0, sizeof(their_addr));
	const int fd = ::accept(_sock, reinterpret_cast<sockaddr *>(&their_addr), &size);
	if (fd < 0) {
		_get_socket_error();
		print_verbose("Error when accepting socket connection.");
		return out;
	}

	if (_family == Family::UNIX) {
		// The connecting end of a local socket is normally unnamed.
		r_addr = Address(CharString());
	} else {
		IPAddress ip;
		uint16_t port = 0;
		_read_addr_storage(their_addr, ip, port);
		r_addr = Address(ip, port);
	}

	NetSocketPosix *ns = memnew(NetSocketPosix);
	ns->_set_socket(fd, _family, _ip_type, _is_stream);
	ns->set_blocking_enabled(false);
	out = Ref<NetSocket>(ns);
	return out;
}

bool NetSocketPosix::is_open() const {
	return _sock >= 0;
}

int NetSocketPosix::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);
	int len = 0;
	if (::ioctl(_sock, FIONREAD, &len) != 0) {
		_get_socket_error();
		print_verbose("Error when checking available bytes on socket.");
		return -1;
	}
	return len;
}

Error NetSocketPosix::get_socket_address(Address *r_addr) const {
	ERR_FAIL_COND_V(!is_open(), FAILED);
	sockaddr_storage saddr;
	socklen_t len = sizeof(saddr);
	memset(&saddr, 0, sizeof(saddr));
	if (::getsockname(_sock, reinterpret_cast<sockaddr *>(&saddr), &len) != 0) {
		_get_socket_error();
		print_verbose("Error when reading local socket address.");
		return FAILED;
	}
	if (r_addr == nullptr) {
		return OK;
	}
	if (saddr.ss_family == AF_UNIX) {
		const sockaddr_un *addr = reinterpret_cast<const sockaddr_un *>(&saddr);
		const size_t max_len = len > offsetof(sockaddr_un, sun_path) ? size_t(len) - offsetof(sockaddr_un, sun_path) : 0;
		const size_t path_len = strnlen(addr->sun_path, max_len);
		CharString path;
		path.resize(int64_t(path_len) + 1);
		memcpy(path.ptrw(), addr->sun_path, path_len);
		path.ptrw()[path_len] = '\0';
		*r_addr = Address(path);
		return OK;
	}
	IPAddress ip;
	uint16_t port = 0;
	_read_addr_storage(saddr, ip, port);
	*r_addr = Address(ip, port);
	return OK;
}

Error NetSocketPosix::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// IPv6 has no broadcast.
	if (_ip_type == IP::TYPE_IPV6) {
		return ERR_UNAVAILABLE;
	}
	if (!_set_bool_option(_sock, SOL_SOCKET, SO_BROADCAST, p_enabled)) {
		WARN_PRINT("Unable to change broadcast setting.");
		return FAILED;
	}
	return OK;
}

void NetSocketPosix::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	int opts = ::fcntl(_sock, F_GETFL);
	int ret = -1;
	if (opts >= 0) {
		opts = p_enabled ? (opts & ~O_NONBLOCK) : (opts | O_NONBLOCK);
		ret = ::fcntl(_sock, F_SETFL, opts);
	}
	if (ret != 0) {
		WARN_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketPosix::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	// Only an IPv6 socket has the option.
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);
	if (!_set_bool_option(_sock, IPPROTO_IPV6, IPV6_V6ONLY, p_enabled)) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketPosix::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream);
	if (_family == Family::UNIX) {
		// A local stream does not coalesce sends; there is nothing to switch.
		return;
	}
	if (!_set_bool_option(_sock, IPPROTO_TCP, TCP_NODELAY, p_enabled)) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketPosix::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	if (_family == Family::UNIX) {
		return;
	}
	if (!_set_bool_option(_sock, SOL_SOCKET, SO_REUSEADDR, p_enabled)) {
		WARN_PRINT("Unable to set socket REUSEADDR option.");
	}
}

Error NetSocketPosix::_change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);

	return _change_multicast_membership(_sock, _ip_type, p_ip, p_if_name, p_add, [this]() { _get_socket_error(); });
}

Error NetSocketPosix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketPosix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}
