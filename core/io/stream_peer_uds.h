#pragma once

// StreamPeerUDS: a socket stream peer over a local (Unix-domain) socket,
// addressed by a file-system path. Platforms whose socket layer has no local
// sockets refuse to open one, so every connection attempt fails there.

#include "core/io/stream_peer_socket.h"

class StreamPeerUDS : public StreamPeerSocket {
	ZVCLASS(StreamPeerUDS, StreamPeerSocket);

protected:
	static void _bind_methods();

public:
	Error bind(const String &p_path);
	Error connect_to_host(const String &p_path);
	// The path connected to; empty when disconnected or accepted from a server.
	String get_connected_path() const;

	void accept_socket(Ref<NetSocket> p_sock, const NetSocket::Address &p_addr) override;

	StreamPeerUDS() {}
};
