#pragma once

// StreamPeerTCP: a socket stream peer over a TCP connection, addressed by an
// IP address and port. Connect with connect_to_host and call poll until the
// status is STATUS_CONNECTED, or take one from a TCPServer.

#include "core/io/ip_address.h"
#include "core/io/stream_peer_socket.h"

#include <cstdint>

class StreamPeerTCP : public StreamPeerSocket {
	ZVCLASS(StreamPeerTCP, StreamPeerSocket);

	// The script form: resolves a host name (blocking) unless it is an address.
	Error _connect(const String &p_address, int p_port);

protected:
	static void _bind_methods();

public:
	// Binds the local end before connecting; port 0 lets the system choose.
	Error bind(int p_port, const IPAddress &p_host);
	Error connect_to_host(const IPAddress &p_host, int p_port);
	IPAddress get_connected_host() const;
	int get_connected_port() const;
	// The local port, 0 when the socket is closed.
	int get_local_port() const;
	void set_no_delay(bool p_enabled);

	void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) override;

	StreamPeerTCP() {}
};
