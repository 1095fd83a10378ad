#pragma once

// PacketPeerUDP: one UDP endpoint, one datagram per packet. Bound, it
// queues datagrams from any sender with their source; connected, the system
// delivers only the remote's datagrams; attached to a UDPServer, it shares
// the server's socket and the server feeds its queue.

#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/io/packet_peer.h"
#include "core/templates/ring_buffer.h"

#include <cstdint>

class String;
class UDPServer;

class PacketPeerUDP : public PacketPeer {
	ZVCLASS(PacketPeerUDP, PacketPeer);

	// Largest datagram read off the socket.
	static constexpr int PACKET_BUFFER_SIZE = 65536;
	// Bytes in front of each payload queued in the ring: address, port, size.
	static constexpr int RECORD_HEADER_SIZE = 24;
	// Ring size after construction and close.
	static constexpr int DEFAULT_RING_POWER = 16;

	// Queued datagram records: 16-byte address, u32 port, i32 size, payload.
	RingBuffer<uint8_t> packet_ring;
	// Receive area for one datagram as it comes off the socket.
	uint8_t datagram_buffer[PACKET_BUFFER_SIZE];
	// Payload of the packet last handed out.
	uint8_t last_packet[PACKET_BUFFER_SIZE];

	IPAddress packet_ip;
	int32_t packet_port = 0;
	int32_t queued_packets = 0;

	IPAddress peer_addr;
	int32_t peer_port = 0;
	bool connected = false;
	bool blocking = true;
	bool broadcast = false;
	// The server whose socket this peer shares; it outlives the attachment.
	UDPServer *udp_server = nullptr;
	Ref<NetSocket> _sock;

	// Drains the socket into the ring (the server does it when attached).
	Error _poll();
	// Opens the socket for p_ip_type, non-blocking, with broadcast applied.
	Error _open_socket(IP::Type p_ip_type, bool p_apply_broadcast);
	void _reset_ring(int p_power);

	// Script-facing form of set_dest_address: text or host name.
	Error _set_dest_address(const String &p_address, int32_t p_port);

protected:
	static void _bind_methods();

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	// Always 512, whatever the real datagram limit.
	int get_max_packet_size() const override;

	// Port 0 lets the system choose; the ring gets the smallest power of two
	// above p_recv_buffer_size.
	Error bind(int32_t p_port, const IPAddress &p_bind_address = IPAddress("*"), int32_t p_recv_buffer_size = 65536);
	void close();
	// Blocks until something can be read.
	Error wait();
	bool is_bound() const;

	Error connect_to_host(const IPAddress &p_host, int32_t p_port);
	bool is_socket_connected() const { return connected; }

	// Source of the packet handed out last.
	String get_packet_ip() const;
	IPAddress get_packet_ip_address() const { return packet_ip; }
	int32_t get_packet_port() const { return packet_port; }
	int32_t get_local_port() const;

	// Refused, with a report, on a connected peer. The port is not
	// range-checked: only its low 16 bits reach the wire.
	void set_dest_address(const IPAddress &p_address, int32_t p_port);
	void set_broadcast_enabled(bool p_enabled);
	// Whether a send that would block is retried at once.
	void set_blocking_send(bool p_enabled) { blocking = p_enabled; }

	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);

	// For the server: share its socket and take datagrams of one remote.
	Error attach_server_socket(const Ref<NetSocket> &p_sock, const IPAddress &p_addr, uint16_t p_port, UDPServer *p_server);
	// For the server: forget it without telling it, then close.
	void detach_server_socket();
	// Queues one datagram; ERR_OUT_OF_MEMORY (silently) when it does not fit.
	Error enqueue_packet(const IPAddress &p_from, uint16_t p_port, const uint8_t *p_buffer, int p_size);

	PacketPeerUDP();
	~PacketPeerUDP() override;
};
