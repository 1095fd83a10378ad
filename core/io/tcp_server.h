#pragma once

// TCPServer: listens on a TCP port and hands out each accepted connection as
// a connected StreamPeerTCP.

#include "core/io/ip_address.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer_tcp.h"

class TCPServer : public SocketServer {
	ZVCLASS(TCPServer, SocketServer);

protected:
	static void _bind_methods();

public:
	// Port 0 lets the system choose; "*" listens on every local address.
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	// The port listened on, 0 when not listening.
	int get_local_port() const;
	// The next waiting connection, or null when there is none.
	Ref<StreamPeerTCP> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override { return take_connection(); }

	TCPServer() {}
};
