#pragma once

// StreamPeerSocket: a stream peer over one stream socket of the platform
// socket layer. It connects without blocking and is advanced by poll, moves
// bytes in a blocking form (put_data, get_data) and a non-blocking form
// (the partial operations), and notices when the other side closes. Its two
// concrete forms address the socket by IP address and port (StreamPeerTCP)
// or by a local socket path (StreamPeerUDS).

#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"

#include <cstdint>

class StreamPeerSocket : public StreamPeer {
	ZVCLASS(StreamPeerSocket, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

	// The same values under the name older scripts know the enum by.
	enum class StatusCompat : int32_t {};

protected:
	Ref<NetSocket> _sock;
	// Deadline of the connection attempt in OS::get_ticks_msec time; 0 when disconnected.
	uint64_t timeout = 0;
	Status status = STATUS_NONE;
	NetSocket::Address peer_address;

	static void _bind_methods();
	static void _bind_compatibility_methods();
	StatusCompat _get_status_compat() const { return StatusCompat(get_status()); }

	// Sets the connect deadline from an integer setting given in seconds.
	void _set_connect_deadline(const char *p_setting);
	// Starts connecting the open socket to p_addr, with the deadline from
	// p_setting: OK while connected or connecting, FAILED (and disconnected)
	// otherwise.
	Error _start_connect(const char *p_setting, const NetSocket::Address &p_addr);

public:
	// Advances a connection attempt and notices a closed or failed connection.
	Error poll();
	Status get_status() const { return status; }
	// Closes the socket (kept for the next connection) and forgets the peer.
	void disconnect_from_host();
	// Waits on the socket; OK when ready, ERR_BUSY on time-out.
	Error wait(NetSocket::PollType p_type, int p_timeout = 0);

	Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
	Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	// A server hands over an accepted socket; the peer is then connected.
	virtual void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) = 0;

	StreamPeerSocket();
	~StreamPeerSocket() override;
};

VARIANT_ENUM_CAST(StreamPeerSocket::Status);

template <>
struct EnumQualifiedName<StreamPeerSocket::StatusCompat> {
	static constexpr const char *name = "StreamPeerTCP::Status";
};
