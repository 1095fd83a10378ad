#include "core/io/stream_peer_socket.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

// Connection attempts give up after this many seconds unless the project says otherwise.
static constexpr int64_t DEFAULT_CONNECT_TIMEOUT_SECONDS = 30;

static uint64_t _socket_ticks_msec() {
	const OS *os = OS::get_singleton();
	return os ? os->get_ticks_msec() : 0;
}

StreamPeerSocket::StreamPeerSocket() {
	_sock = NetSocket::create();
}

StreamPeerSocket::~StreamPeerSocket() {
	disconnect_from_host();
}

void StreamPeerSocket::_set_connect_deadline(const char *p_setting) {
	int64_t seconds = DEFAULT_CONNECT_TIMEOUT_SECONDS;
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting(p_setting)) {
		seconds = int64_t(settings->get_setting_with_override(StringName(p_setting)));
	}
	timeout = _socket_ticks_msec() + uint64_t(seconds) * 1000;
}

Error StreamPeerSocket::_start_connect(const char *p_setting, const NetSocket::Address &p_addr) {
	_set_connect_deadline(p_setting);
	const Error err = _sock->connect_to_host(p_addr);
	if (err == OK) {
		status = STATUS_CONNECTED;
	} else if (err == ERR_BUSY) {
		status = STATUS_CONNECTING;
	} else {
		ERR_PRINT("Connection to remote host failed!");
		disconnect_from_host();
		return FAILED;
	}

	peer_address = p_addr;
	return OK;
}

Error StreamPeerSocket::poll() {
	if (status == STATUS_CONNECTED) {
		Error err = _sock->poll(NetSocket::POLL_TYPE_IN, 0);
		if (err == OK) {
			// Readable with nothing to read: the other side has closed.
			if (_sock->get_available_bytes() == 0) {
				disconnect_from_host();
				return OK;
			}
		}
		err = _sock->poll(NetSocket::POLL_TYPE_IN_OUT, 0);
		if (err != OK && err != ERR_BUSY) {
			disconnect_from_host();
			status = STATUS_ERROR;
			return err;
		}
		return OK;
	}
	if (status != STATUS_CONNECTING) {
		return OK;
	}

	const Error err = _sock->connect_to_host(peer_address);
	if (err == OK) {
		status = STATUS_CONNECTED;
		return OK;
	}
	if (err == ERR_BUSY && timeout >= _socket_ticks_msec()) {
		return OK;
	}
	disconnect_from_host();
	status = STATUS_ERROR;
	return ERR_CONNECTION_ERROR;
}

void StreamPeerSocket::disconnect_from_host() {
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->close();
	}
	timeout = 0;
	status = STATUS_NONE;
	peer_address = NetSocket::Address();
}

Error StreamPeerSocket::wait(NetSocket::PollType p_type, int p_timeout) {
	ERR_FAIL_COND_V(_sock.is_null() || !_sock->is_open(), ERR_UNAVAILABLE);
	return _sock->poll(p_type, p_timeout);
}

Error StreamPeerSocket::write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);

	if (status != STATUS_CONNECTED) {
		return FAILED;
	}
	if (p_bytes == 0) {
		r_sent = 0;
		return OK;
	}

	int data_to_send = p_bytes;
	const uint8_t *offset = p_data;
	int total_sent = 0;
	while (data_to_send) {
		int sent_amount = 0;
		const Error err = _sock->send(offset, data_to_send, sent_amount);
		if (err == OK) {
			data_to_send -= sent_amount;
			offset += sent_amount;
			total_sent += sent_amount;
			continue;
		}
		if (err != ERR_BUSY) {
			disconnect_from_host();
			return FAILED;
		}
		if (!p_block) {
			r_sent = total_sent;
			return OK;
		}
		if (_sock->poll(NetSocket::POLL_TYPE_OUT, -1) != OK) {
			disconnect_from_host();
			return FAILED;
		}
	}
	r_sent = total_sent;
	return OK;
}

Error StreamPeerSocket::read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block) {
	r_received = 0;
	if (p_bytes == 0) {
		return OK;
	}

	int to_read = p_bytes;
	int total_read = 0;
	while (to_read) {
		int read = 0;
		const Error err = _sock->recv(p_buffer + total_read, to_read, read);
		if (err != OK) {
			if (err != ERR_BUSY) {
				disconnect_from_host();
				return FAILED;
			}
			if (!p_block) {
				r_received = total_read;
				return OK;
			}
			if (_sock->poll(NetSocket::POLL_TYPE_IN, -1) != OK) {
				disconnect_from_host();
				return FAILED;
			}
			continue;
		}
		if (read == 0) {
			// An orderly close by the other side.
			disconnect_from_host();
			r_received = total_read;
			return ERR_FILE_EOF;
		}
		to_read -= read;
		total_read += read;
		if (!p_block) {
			r_received = total_read;
			return OK;
		}
	}
	r_received = total_read;
	return OK;
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
	int total;
	return write(p_data, p_bytes, total, true);
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	return write(p_data, p_bytes, r_sent, false);
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}
	int total;
	return read(p_buffer, p_bytes, total, true);
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}
	return read(p_buffer, p_bytes, r_received, false);
}

int StreamPeerSocket::get_available_bytes() const {
	ERR_FAIL_COND_V(_sock.is_null(), -1);
	return _sock->get_available_bytes();
}

void StreamPeerSocket::_bind_methods() {
	ClassDB::bind_method(D_METHOD("poll"), &StreamPeerSocket::poll);
	ClassDB::bind_method(D_METHOD("get_status"), &StreamPeerSocket::get_status);
	ClassDB::bind_method(D_METHOD("disconnect_from_host"), &StreamPeerSocket::disconnect_from_host);

	BIND_ENUM_CONSTANT(STATUS_NONE);
	BIND_ENUM_CONSTANT(STATUS_CONNECTING);
	BIND_ENUM_CONSTANT(STATUS_CONNECTED);
	BIND_ENUM_CONSTANT(STATUS_ERROR);
}

void StreamPeerSocket::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_status"), &StreamPeerSocket::_get_status_compat);
}
