#include "core/io/packet_peer_udp.h"

#include "core/error/error_macros.h"
#include "core/io/ip.h"
#include "core/io/udp_server.h"
#include "core/object/class_db.h"
#include "core/string/ustring.h"

#include <cstring>

// Receive sizes at or above this would need a ring past 2^30 bytes.
static constexpr int32_t MAX_RECV_BUFFER_SIZE = 1 << 30;

static IP::Type _ip_type_of(const IPAddress &p_address) {
	return p_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
}

PacketPeerUDP::PacketPeerUDP() :
		packet_ring(DEFAULT_RING_POWER) {
	_sock = NetSocket::create();
}

PacketPeerUDP::~PacketPeerUDP() {
	close();
}

void PacketPeerUDP::_reset_ring(int p_power) {
	packet_ring.clear();
	packet_ring.resize(p_power);
	queued_packets = 0;
}

Error PacketPeerUDP::_open_socket(IP::Type p_ip_type, bool p_apply_broadcast) {
	IP::Type ip_type = p_ip_type;
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	if (p_apply_broadcast) {
		_sock->set_broadcasting_enabled(broadcast);
	}
	return OK;
}

Error PacketPeerUDP::bind(int32_t p_port, const IPAddress &p_bind_address, int32_t p_recv_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");
	ERR_FAIL_COND_V_MSG(p_recv_buffer_size < 0 || p_recv_buffer_size >= MAX_RECV_BUFFER_SIZE, ERR_INVALID_PARAMETER, "The receive buffer size must be between 0 and 1073741823 (inclusive).");

	const IP::Type ip_type = p_bind_address.is_wildcard() ? IP::TYPE_ANY : _ip_type_of(p_bind_address);
	if (_open_socket(ip_type, true) != OK) {
		return ERR_CANT_CREATE;
	}

	const Error err = _sock->bind(NetSocket::Address(p_bind_address, uint16_t(p_port)));
	if (err != OK) {
		_sock->close();
		return err;
	}

	// The smallest power of two strictly above the requested size; a size of
	// 0 leaves a one-byte ring that holds no record.
	int power = 0;
	while (p_recv_buffer_size > 0 && (int64_t(1) << power) <= p_recv_buffer_size) {
		power++;
	}
	_reset_ring(power);
	return OK;
}

void PacketPeerUDP::close() {
	if (udp_server) {
		// The socket is the server's: leave it open and stop being fed.
		udp_server->remove_peer(peer_addr, peer_port);
		udp_server = nullptr;
		_sock = NetSocket::create();
	} else if (_sock.is_valid()) {
		_sock->close();
	}
	_reset_ring(DEFAULT_RING_POWER);
	connected = false;
}

Error PacketPeerUDP::wait() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	return _sock->poll(NetSocket::POLL_TYPE_IN, -1);
}

bool PacketPeerUDP::is_bound() const {
	return _sock.is_valid() && _sock->is_open();
}

Error PacketPeerUDP::connect_to_host(const IPAddress &p_host, int32_t p_port) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	if (!_sock->is_open()) {
		// Broadcast permission is not applied on this path.
		const Error err = _open_socket(_ip_type_of(p_host), false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_OPEN);
	}

	const Error err = _sock->connect_to_host(NetSocket::Address(p_host, uint16_t(p_port)));
	if (err != OK) {
		close();
		ERR_FAIL_V_MSG(FAILED, "Unable to connect");
	}

	connected = true;
	peer_addr = p_host;
	peer_port = p_port;
	// Whatever came from other senders before is not the remote's.
	packet_ring.clear();
	queued_packets = 0;
	return OK;
}

String PacketPeerUDP::get_packet_ip() const {
	return String(packet_ip);
}

int32_t PacketPeerUDP::get_local_port() const {
	if (_sock.is_null()) {
		return 0;
	}
	NetSocket::Address local;
	// A closed socket refuses (and reports); the port then stays 0.
	if (_sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.port();
}

Error PacketPeerUDP::_set_dest_address(const String &p_address, int32_t p_port) {
	IPAddress ip;
	if (p_address.is_valid_ip_address()) {
		ip = IPAddress(p_address);
	} else if (IP *resolver = IP::get_singleton()) {
		ip = resolver->resolve_hostname(p_address, IP::TYPE_ANY);
	}
	if (!ip.is_valid()) {
		return ERR_CANT_RESOLVE;
	}
	set_dest_address(ip, p_port);
	return OK;
}

void PacketPeerUDP::set_dest_address(const IPAddress &p_address, int32_t p_port) {
	ERR_FAIL_COND_MSG(connected, "Destination address cannot be set for connected sockets");
	peer_addr = p_address;
	peer_port = p_port;
}

void PacketPeerUDP::set_broadcast_enabled(bool p_enabled) {
	ERR_FAIL_COND(udp_server);
	broadcast = p_enabled;
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->set_broadcasting_enabled(p_enabled);
	}
}

Error PacketPeerUDP::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_multi_address.is_valid(), ERR_INVALID_PARAMETER);

	if (!_sock->is_open()) {
		const Error err = _open_socket(_ip_type_of(p_multi_address), true);
		ERR_FAIL_COND_V(err != OK, err);
	}
	return _sock->join_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_sock->is_open(), ERR_UNCONFIGURED);
	return _sock->leave_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::_poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return FAILED;
	}
	if (udp_server) {
		// The server reads the shared socket and fills the ring.
		return OK;
	}

	while (true) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		Error err;
		if (connected) {
			err = _sock->recv(datagram_buffer, PACKET_BUFFER_SIZE, read);
			ip = peer_addr;
			port = uint16_t(peer_port);
		} else {
			err = _sock->recvfrom(datagram_buffer, PACKET_BUFFER_SIZE, read, ip, port);
		}
		if (err != OK) {
			if (err == ERR_BUSY) {
				return OK;
			}
			return FAILED;
		}
		if (enqueue_packet(ip, port, datagram_buffer, read) != OK) {
			WARN_PRINT("Buffer full, dropping packets!");
		}
	}
}

Error PacketPeerUDP::enqueue_packet(const IPAddress &p_from, uint16_t p_port, const uint8_t *p_buffer, int p_size) {
	// Records are read back into a buffer of this size.
	ERR_FAIL_COND_V(p_size < 0 || p_size > PACKET_BUFFER_SIZE, ERR_INVALID_PARAMETER);
	if (packet_ring.space_left() < p_size + RECORD_HEADER_SIZE) {
		return ERR_OUT_OF_MEMORY;
	}
	uint8_t header[RECORD_HEADER_SIZE];
	memcpy(header, p_from.get_ipv6(), 16);
	const uint32_t port = p_port;
	const int32_t size = p_size;
	memcpy(header + 16, &port, 4);
	memcpy(header + 20, &size, 4);
	packet_ring.write(header, RECORD_HEADER_SIZE);
	if (p_size > 0) {
		packet_ring.write(p_buffer, p_size);
	}
	queued_packets++;
	return OK;
}

int PacketPeerUDP::get_available_packet_count() const {
	// The receive step only moves what the socket holds into the queue.
	if (const_cast<PacketPeerUDP *>(this)->_poll() != OK) {
		return -1;
	}
	return queued_packets;
}

Error PacketPeerUDP::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	const Error err = _poll();
	if (err != OK) {
		return err;
	}
	if (queued_packets == 0) {
		return ERR_UNAVAILABLE;
	}

	uint8_t header[RECORD_HEADER_SIZE];
	packet_ring.read(header, RECORD_HEADER_SIZE);
	uint32_t port = 0;
	int32_t size = 0;
	memcpy(&port, header + 16, 4);
	memcpy(&size, header + 20, 4);
	packet_ip.set_ipv6(header);
	packet_port = int32_t(port);
	packet_ring.read(last_packet, size);
	queued_packets--;

	*r_buffer = last_packet;
	r_buffer_size = size;
	return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!peer_addr.is_valid(), ERR_UNCONFIGURED);

	if (!_sock->is_open()) {
		// Not bound: the system picks the local port at the first send.
		const Error err = _open_socket(_ip_type_of(peer_addr), true);
		ERR_FAIL_COND_V(err != OK, err);
	}

	while (true) {
		int sent = 0;
		Error err;
		if (connected && !udp_server) {
			err = _sock->send(p_buffer, p_buffer_size, sent);
		} else {
			err = _sock->sendto(p_buffer, p_buffer_size, sent, peer_addr, uint16_t(peer_port));
		}
		if (err == OK) {
			return OK;
		}
		if (err != ERR_BUSY) {
			return FAILED;
		}
		if (!blocking) {
			return ERR_BUSY;
		}
		// Blocking sends retry at once until the socket takes the datagram.
	}
}

int PacketPeerUDP::get_max_packet_size() const {
	return 512;
}

Error PacketPeerUDP::attach_server_socket(const Ref<NetSocket> &p_sock, const IPAddress &p_addr, uint16_t p_port, UDPServer *p_server) {
	udp_server = p_server;
	connected = true;
	_sock = p_sock;
	peer_addr = p_addr;
	peer_port = p_port;
	packet_ip = p_addr;
	packet_port = p_port;
	return OK;
}

void PacketPeerUDP::detach_server_socket() {
	udp_server = nullptr;
	_sock = NetSocket::create();
	close();
}

void PacketPeerUDP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("bind", "port", "bind_address", "recv_buf_size"), &PacketPeerUDP::bind, DEFVAL("*"), DEFVAL(65536));
	ClassDB::bind_method(D_METHOD("close"), &PacketPeerUDP::close);
	ClassDB::bind_method(D_METHOD("wait"), &PacketPeerUDP::wait);
	ClassDB::bind_method(D_METHOD("is_bound"), &PacketPeerUDP::is_bound);
	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port"), &PacketPeerUDP::connect_to_host);
	ClassDB::bind_method(D_METHOD("is_socket_connected"), &PacketPeerUDP::is_socket_connected);
	ClassDB::bind_method(D_METHOD("get_packet_ip"), &PacketPeerUDP::get_packet_ip);
	ClassDB::bind_method(D_METHOD("get_packet_port"), &PacketPeerUDP::get_packet_port);
	ClassDB::bind_method(D_METHOD("get_local_port"), &PacketPeerUDP::get_local_port);
	ClassDB::bind_method(D_METHOD("set_dest_address", "host", "port"), &PacketPeerUDP::_set_dest_address);
	ClassDB::bind_method(D_METHOD("set_broadcast_enabled", "enabled"), &PacketPeerUDP::set_broadcast_enabled);
	ClassDB::bind_method(D_METHOD("join_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::join_multicast_group);
	ClassDB::bind_method(D_METHOD("leave_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::leave_multicast_group);
}
