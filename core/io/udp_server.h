#pragma once

// UDPServer: a connection-like server over one datagram socket. poll reads
// every datagram and sorts it by source: each new source becomes a
// PacketPeerUDP sharing the server's socket, waiting in a bounded pending
// list until take_connection hands it out. Never blocks.

#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"

#include <cstdint>

class PacketPeerUDP;

class UDPServer : public RefCounted {
	ZVCLASS(UDPServer, RefCounted);

	// Largest datagram read off the socket.
	static constexpr int PACKET_BUFFER_SIZE = 65536;

	// One source and the peer that receives its datagrams.
	struct Peer {
		PacketPeerUDP *peer = nullptr;
		IPAddress ip;
		uint16_t port = 0;

		bool operator==(const Peer &p_other) const {
			return ip == p_other.ip && port == p_other.port;
		}
	};

	uint8_t recv_buffer[PACKET_BUFFER_SIZE];

	// Taken by the application; the server keeps only plain pointers.
	List<Peer> peers;
	// Not taken yet, oldest first; the server holds one reference to each.
	List<Peer> pending;
	int32_t max_pending_connections = 16;

	Ref<NetSocket> _sock;

	// Detaches a pending peer and drops the server's reference to it.
	static void _drop_pending(const Peer &p_peer);

protected:
	static void _bind_methods();

public:
	// Port 0 lets the system choose; "*" listens on every local address.
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	// Reads everything the socket holds and hands it to the peers.
	Error poll();
	bool is_connection_available() const;
	// The port listened on, 0 when not listening.
	int32_t get_local_port() const;
	bool is_listening() const;
	// The oldest pending peer, now connected; null when none waits.
	Ref<PacketPeerUDP> take_connection();
	// Closes the socket; taken peers stay alive but closed.
	void stop();

	// Lowering it drops the newest pending peers beyond the new maximum.
	void set_max_pending_connections(int32_t p_max);
	int32_t get_max_pending_connections() const { return max_pending_connections; }

	// Called by a connected peer that closes: forgets its source.
	void remove_peer(const IPAddress &p_ip, int p_port);

	UDPServer();
	~UDPServer() override;
};
