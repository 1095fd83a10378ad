#pragma once

// SocketServer: the shared part of the stream servers. It owns one listening
// socket, reports whether it listens and whether a connection is waiting,
// and turns accepted sockets into connected stream peers. It never blocks:
// the owner polls is_connection_available and takes connections one by one.

#include "core/io/net_socket.h"
#include "core/io/stream_peer_socket.h"
#include "core/object/ref_counted.h"

class SocketServer : public RefCounted {
	ZVCLASS(SocketServer, RefCounted);

protected:
	// Listen backlog of every server.
	static constexpr int MAX_PENDING_CONNECTIONS = 8;

	Ref<NetSocket> _sock;

	static void _bind_methods();

	// The last steps of every listen: non-blocking, bind, listen.
	Error _listen(const NetSocket::Address &p_addr);

	// Accepts one waiting connection into a new connected peer of class T.
	template <typename T>
	Ref<T> _take_connection() {
		if (!is_connection_available()) {
			return Ref<T>();
		}
		NetSocket::Address addr;
		Ref<NetSocket> ns = _sock->accept(addr);
		if (ns.is_null()) {
			return Ref<T>();
		}
		Ref<T> peer;
		peer.instantiate();
		peer->accept_socket(ns, addr);
		return peer;
	}

public:
	bool is_connection_available() const;
	bool is_listening() const;
	// Closes the listening socket; connections already taken stay open.
	void stop();
	virtual Ref<StreamPeerSocket> take_socket_connection() = 0;

	SocketServer();
	~SocketServer() override;
};
