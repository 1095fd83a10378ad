#pragma once

// UDSServer: listens on a local (Unix-domain) socket path and hands out each
// accepted connection as a connected StreamPeerUDS.

#include "core/io/socket_server.h"
#include "core/io/stream_peer_uds.h"

class UDSServer : public SocketServer {
	ZVCLASS(UDSServer, SocketServer);

protected:
	static void _bind_methods();

public:
	Error listen(const String &p_path);
	// The next waiting connection, or null when there is none.
	Ref<StreamPeerUDS> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override { return take_connection(); }

	UDSServer() {}
};
