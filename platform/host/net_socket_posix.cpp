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

#ifdef MSG_NOSIGNAL
// A peer that went away must give an error, not end the process by SIGPIPE.
static constexpr int SEND_FLAGS = MSG_NOSIGNAL;
#else
static constexpr int SEND_FLAGS = 0;
#endif

// Fills a socket address for p_ip and p_port in the form the socket's IP type
// needs; 0 when the address cannot be used with it.
static socklen_t _set_addr_storage(sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type) {
	memset(p_addr, 0, sizeof(sockaddr_storage));
	if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
		// An IPv6-only socket cannot reach an IPv4 address; a dual-stack one
		// takes it in the mapped form the address already holds.
		ERR_FAIL_COND_V(!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4(), 0);
		sockaddr_in6 *addr6 = reinterpret_cast<sockaddr_in6 *>(p_addr);
		addr6->sin6_family = AF_INET6;
		addr6->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&addr6->sin6_addr, p_ip.get_ipv6(), 16);
		} else {
			addr6->sin6_addr = in6addr_any;
		}
		return sizeof(sockaddr_in6);
	}
	ERR_FAIL_COND_V(!p_ip.is_wildcard() && !p_ip.is_ipv4(), 0);
	sockaddr_in *addr4 = reinterpret_cast<sockaddr_in *>(p_addr);
	addr4->sin_family = AF_INET;
	addr4->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&addr4->sin_addr, p_ip.get_ipv4(), 4);
	} else {
		addr4->sin_addr.s_addr = INADDR_ANY;
	}
	return sizeof(sockaddr_in);
}

// Reads address and port back; false for a family other than IPv4 and IPv6.
static bool _read_addr_storage(const sockaddr_storage &p_addr, IPAddress &r_ip, uint16_t &r_port) {
	if (p_addr.ss_family == AF_INET) {
		const sockaddr_in *addr4 = reinterpret_cast<const sockaddr_in *>(&p_addr);
		r_ip.set_ipv4(reinterpret_cast<const uint8_t *>(&addr4->sin_addr));
		r_port = ntohs(addr4->sin_port);
		return true;
	}
	if (p_addr.ss_family == AF_INET6) {
		const sockaddr_in6 *addr6 = reinterpret_cast<const sockaddr_in6 *>(&p_addr);
		r_ip.set_ipv6(reinterpret_cast<const uint8_t *>(&addr6->sin6_addr));
		r_port = ntohs(addr6->sin6_port);
		return true;
	}
	return false;
}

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
	const int err = errno;
	if (err == EISCONN) {
		return NetError::IS_CONNECTED;
	}
	if (err == EINPROGRESS || err == EALREADY) {
		return NetError::IN_PROGRESS;
	}
	if (err == EAGAIN || err == EWOULDBLOCK) {
		return NetError::WOULD_BLOCK;
	}
	if (err == EADDRINUSE || err == EADDRNOTAVAIL) {
		return NetError::ADDRESS_UNAVAILABLE;
	}
	if (err == EACCES) {
		return NetError::UNAUTHORIZED;
	}
	if (err == EMSGSIZE || err == ENOBUFS) {
		return NetError::BUFFER_TOO_SMALL;
	}
	print_verbose("Socket error: " + int_to_string(err) + ".");
	return NetError::OTHER;
}

bool NetSocketPosix::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
		return false;
	} else if (!p_for_bind && !p_ip.is_valid()) {
		return false;
	}
	// The wildcard suits every socket; otherwise the families must agree
	// unless the socket takes both.
	const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return !(_ip_type != IP::TYPE_ANY && !p_ip.is_wildcard() && _ip_type != type);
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
	if (p_addr.is_unix()) {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		ERR_FAIL_COND_V(_family != Family::UNIX, ERR_INVALID_PARAMETER);
		sockaddr_un addr;
		const socklen_t addr_size = _set_unix_addr(&addr, p_addr.get_path());
		ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);
		if (::bind(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size) != 0) {
			const NetError err = _get_socket_error();
			close();
			print_verbose("Failed to bind socket. Error: " + int_to_string(int64_t(err)) + ".");
			return ERR_UNAVAILABLE;
		}
		_bound_path = p_addr.get_path();
		return OK;
	}
	if (!p_addr.is_inet()) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != Family::INET, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), true), ERR_INVALID_PARAMETER);

	sockaddr_storage addr;
	const socklen_t addr_size = _set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type);
	if (::bind(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size) != 0) {
		const NetError err = _get_socket_error();
		close();
		print_verbose("Failed to bind socket. Error: " + int_to_string(int64_t(err)) + ".");
		return ERR_UNAVAILABLE;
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
		const socklen_t addr_size = _set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type);
		ret = ::connect(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size);
	}
	if (ret == 0) {
		return OK;
	}
	const NetError err = _get_socket_error();
	switch (err) {
		case NetError::IS_CONNECTED:
			return OK;
		case NetError::WOULD_BLOCK:
		case NetError::IN_PROGRESS:
			return ERR_BUSY;
		default:
			close();
			print_verbose("Connection to remote host failed.");
			return FAILED;
	}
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

// The Error of a failed data transfer, from its kind.
static Error _transfer_error(NetSocket::NetError p_err) {
	if (p_err == NetSocket::NetError::WOULD_BLOCK) {
		return ERR_BUSY;
	}
	if (p_err == NetSocket::NetError::BUFFER_TOO_SMALL) {
		return ERR_OUT_OF_MEMORY;
	}
	return FAILED;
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
	const socklen_t addr_size = _set_addr_storage(&addr, p_ip, p_port, _ip_type);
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
	const int par = p_enabled ? 1 : 0;
	if (::setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &par, sizeof(par)) != 0) {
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
	const int par = p_enabled ? 1 : 0;
	if (::setsockopt(_sock, IPPROTO_IPV6, IPV6_V6ONLY, &par, sizeof(par)) != 0) {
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
	const int par = p_enabled ? 1 : 0;
	if (::setsockopt(_sock, IPPROTO_TCP, TCP_NODELAY, &par, sizeof(par)) != 0) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketPosix::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	if (_family == Family::UNIX) {
		return;
	}
	const int par = p_enabled ? 1 : 0;
	if (::setsockopt(_sock, SOL_SOCKET, SO_REUSEADDR, &par, sizeof(par)) != 0) {
		WARN_PRINT("Unable to set socket REUSEADDR option.");
	}
}

Error NetSocketPosix::_change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);

	// An IPv6 request needs the interface's number, an IPv4 one its first
	// IPv4 address.
	const IP::Type type = (_ip_type == IP::TYPE_IPV6 || (_ip_type == IP::TYPE_ANY && !p_ip.is_ipv4())) ? IP::TYPE_IPV6 : IP::TYPE_IPV4;
	IPAddress if_ip;
	uint32_t if_v6id = 0;
	IP *ip_singleton = IP::get_singleton();
	ERR_FAIL_NULL_V(ip_singleton, ERR_UNCONFIGURED);
	HashMap<String, IP::InterfaceInfo> if_info;
	ip_singleton->get_local_interfaces(&if_info);
	for (const KeyValue<String, IP::InterfaceInfo> &E : if_info) {
		const IP::InterfaceInfo &c = E.value;
		if (c.name != p_if_name) {
			continue;
		}
		if_v6id = uint32_t(c.index.to_int());
		if (type == IP::TYPE_IPV6) {
			break;
		}
		for (const IPAddress &F : c.addresses) {
			if (!F.is_ipv4()) {
				continue;
			}
			if_ip = F;
			break;
		}
		break;
	}

	if (type == IP::TYPE_IPV4) {
		ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
		ip_mreq greq;
		memset(&greq, 0, sizeof(greq));
		memcpy(&greq.imr_multiaddr, p_ip.get_ipv4(), 4);
		memcpy(&greq.imr_interface, if_ip.get_ipv4(), 4);
		const int sock_opt = p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP;
		if (::setsockopt(_sock, IPPROTO_IP, sock_opt, &greq, sizeof(greq)) != 0) {
			_get_socket_error();
			return FAILED;
		}
		return OK;
	}
	ipv6_mreq greq;
	memset(&greq, 0, sizeof(greq));
	memcpy(&greq.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
	greq.ipv6mr_interface = if_v6id;
	const int sock_opt = p_add ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP;
	if (::setsockopt(_sock, IPPROTO_IPV6, sock_opt, &greq, sizeof(greq)) != 0) {
		_get_socket_error();
		return FAILED;
	}
	return OK;
}

Error NetSocketPosix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketPosix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}
