#pragma once

// StreamPeerTLS: a TLS connection run over another stream peer (the base,
// usually TCP). Clients wrap a base with connect_to_stream, servers an
// accepted one with accept_stream. Engine code never names the
// implementation: the TLS library module installs the create function.

#include "core/crypto/crypto.h"
#include "core/error/error_list.h"
#include "core/io/stream_peer.h"
#include "core/object/method_bind_types.h"
#include "core/string/ustring.h"

class StreamPeerTLS : public StreamPeer {
	ZVCLASS(StreamPeerTLS, StreamPeer);

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH,
	};

protected:
	static void _bind_methods();

public:
	// Installed by the TLS library module; null without it.
	static inline StreamPeerTLS *(*create_func)(bool p_notify_postinitialize) = nullptr;

	// A new peer from the module, or null without one.
	static StreamPeerTLS *create(bool p_notify_postinitialize = true);
	// Callers check this before offering TLS at all.
	static bool is_available();

	// Advances the handshake and the connection.
	virtual void poll() = 0;
	virtual Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) = 0;
	// Null options stand for the default client options.
	virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
	virtual Status get_status() const = 0;
	virtual Ref<StreamPeer> get_stream() const = 0;
	virtual void disconnect_from_stream() = 0;
};

VARIANT_ENUM_CAST(StreamPeerTLS::Status);
