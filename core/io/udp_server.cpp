#include "core/io/udp_server.h"

#include "core/error/error_macros.h"
#include "core/io/ip.h"
#include "core/io/packet_peer_udp.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

UDPServer::UDPServer() {
	_sock = NetSocket::create();
}

UDPServer::~UDPServer() {
	stop();
	_sock.unref();
}

void UDPServer::_drop_pending(const Peer &p_peer) {
	p_peer.peer->detach_server_socket();
	// Nobody else holds a pending peer: the server's reference is the only one.
	memdelete(p_peer.peer);
}

Error UDPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_ANY;
	if (p_bind_address.is_valid()) {
		ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	}
	if (_sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type) != OK) {
		return ERR_CANT_CREATE;
	}
	_sock->set_blocking_enabled(false);
	_sock->set_reuse_address_enabled(true);

	const Error err = _sock->bind(NetSocket::Address(p_bind_address, p_port));
	if (err != OK) {
		stop();
		return err;
	}
	return OK;
}

Error UDPServer::poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return ERR_UNCONFIGURED;
	}

	while (true) {
		int read = 0;
		Peer source;
		const Error err = _sock->recvfrom(recv_buffer, PACKET_BUFFER_SIZE, read, source.ip, source.port);
		if (err != OK) {
			if (err == ERR_BUSY) {
				return OK;
			}
			return FAILED;
		}

		PacketPeerUDP *target = nullptr;
		for (const Peer &p : peers) {
			if (p == source) {
				target = p.peer;
				break;
			}
		}
		if (target == nullptr) {
			for (const Peer &p : pending) {
				if (p == source) {
					target = p.peer;
					break;
				}
			}
		}
		if (target == nullptr) {
			if (pending.size() >= max_pending_connections) {
				// No room for another new source: its datagram is dropped.
				continue;
			}
			// The server keeps the construction reference until the peer is taken.
			source.peer = memnew(PacketPeerUDP);
			source.peer->attach_server_socket(_sock, source.ip, source.port, this);
			pending.push_back(source);
			target = source.peer;
		}
		// A datagram that does not fit the peer's queue is lost.
		target->enqueue_packet(source.ip, source.port, recv_buffer, read);
	}
}

bool UDPServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	if (!_sock->is_open()) {
		return false;
	}
	return pending.size() > 0;
}

int32_t UDPServer::get_local_port() const {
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

bool UDPServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

Ref<PacketPeerUDP> UDPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<PacketPeerUDP>();
	}
	const Peer peer = pending.front()->get();
	pending.pop_front();
	peers.push_back(peer);
	// Adopts the construction reference the server held.
	return Ref<PacketPeerUDP>(peer.peer);
}

void UDPServer::remove_peer(const IPAddress &p_ip, int p_port) {
	Peer target;
	target.ip = p_ip;
	target.port = uint16_t(p_port);
	for (List<Peer>::Element *E = peers.front(); E; E = E->next()) {
		if (E->get() == target) {
			peers.erase(E);
			return;
		}
	}
}

void UDPServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
	// Taken peers belong to the application: they only lose the socket.
	for (const Peer &p : peers) {
		p.peer->detach_server_socket();
	}
	for (const Peer &p : pending) {
		_drop_pending(p);
	}
	peers.clear();
	pending.clear();
}

void UDPServer::set_max_pending_connections(int32_t p_max) {
	ERR_FAIL_COND_MSG(p_max < 0, "Max pending connections value must be a positive number (0 means refuse new connections).");
	max_pending_connections = p_max;
	while (pending.size() > max_pending_connections) {
		// The newest sources go first.
		const Peer peer = pending.back()->get();
		pending.pop_back();
		_drop_pending(peer);
	}
}

void UDPServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("listen", "port", "bind_address"), &UDPServer::listen, DEFVAL("*"));
	ClassDB::bind_method(D_METHOD("poll"), &UDPServer::poll);
	ClassDB::bind_method(D_METHOD("is_connection_available"), &UDPServer::is_connection_available);
	ClassDB::bind_method(D_METHOD("get_local_port"), &UDPServer::get_local_port);
	ClassDB::bind_method(D_METHOD("is_listening"), &UDPServer::is_listening);
	ClassDB::bind_method(D_METHOD("take_connection"), &UDPServer::take_connection);
	ClassDB::bind_method(D_METHOD("stop"), &UDPServer::stop);
	ClassDB::bind_method(D_METHOD("set_max_pending_connections", "max_pending_connections"), &UDPServer::set_max_pending_connections);
	ClassDB::bind_method(D_METHOD("get_max_pending_connections"), &UDPServer::get_max_pending_connections);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_pending_connections", PROPERTY_HINT_RANGE, "0,256,1"), "set_max_pending_connections", "get_max_pending_connections");
}
