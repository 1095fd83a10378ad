#pragma once

// PacketPeerDTLS: packets carried encrypted over a connected PacketPeerUDP.
// Only the interface lives here; the TLS library module installs the
// implementation's create function (and the availability flag with it).

#include "core/crypto/crypto.h"
#include "core/error/error_list.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_udp.h"
#include "core/object/method_bind_types.h"
#include "core/string/ustring.h"

class PacketPeerDTLS : public PacketPeer {
	ZVCLASS(PacketPeerDTLS, PacketPeer);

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
	// Set and cleared together by the TLS library module.
	static inline PacketPeerDTLS *(*create_func)(bool p_notify_postinitialize) = nullptr;
	static inline bool available = false;

	// A new peer from the module, or null without one.
	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	static bool is_available();

	// Advances the handshake and takes in packets.
	virtual void poll() = 0;
	// p_base must already be connected to the server; null options stand
	// for the default client options.
	virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
	virtual void disconnect_from_peer() = 0;
	virtual Status get_status() const = 0;
};

VARIANT_ENUM_CAST(PacketPeerDTLS::Status);
