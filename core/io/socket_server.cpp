#include "core/io/socket_server.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"

SocketServer::SocketServer() {
	_sock = NetSocket::create();
}

SocketServer::~SocketServer() {
	stop();
}

Error SocketServer::_listen(const NetSocket::Address &p_addr) {
	_sock->set_blocking_enabled(false);
	// Whatever the socket says, a failed bind means the address is taken or unusable.
	if (_sock->bind(p_addr) != OK) {
		_sock->close();
		return ERR_ALREADY_IN_USE;
	}
	if (_sock->listen(MAX_PENDING_CONNECTIONS) != OK) {
		_sock->close();
		return FAILED;
	}
	return OK;
}

bool SocketServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	if (!_sock->is_open()) {
		return false;
	}
	return _sock->poll(NetSocket::POLL_TYPE_IN, 0) == OK;
}

bool SocketServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

void SocketServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
}

void SocketServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_connection_available"), &SocketServer::is_connection_available);
	ClassDB::bind_method(D_METHOD("is_listening"), &SocketServer::is_listening);
	ClassDB::bind_method(D_METHOD("stop"), &SocketServer::stop);
	ClassDB::bind_method(D_METHOD("take_socket_connection"), &SocketServer::take_socket_connection);
}
