#include "core/io/net_socket.h"

#include "core/error/error_macros.h"

NetSocket *(*NetSocket::_create)() = nullptr;

Ref<NetSocket> NetSocket::create() {
	if (likely(_create != nullptr)) {
		return Ref<NetSocket>(_create());
	}
	ERR_PRINT("Unable to create network socket, platform not supported");
	return Ref<NetSocket>();
}
