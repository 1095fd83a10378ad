#pragma once

// Sends and takes datagrams as text, for the tests of UDP peers and servers.

#include "core/io/packet_peer_udp.h"

#include <cstdint>
#include <string>

inline Error send_text(const Ref<PacketPeerUDP> &p_peer, const std::string &p_text) {
	return p_peer->put_packet(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size()));
}

inline std::string next_packet(const Ref<PacketPeerUDP> &p_peer) {
	const uint8_t *buffer = nullptr;
	int size = 0;
	const Error err = p_peer->get_packet(&buffer, size);
	if (err != OK) {
		return "<error " + std::to_string(int(err)) + ">";
	}
	return std::string(reinterpret_cast<const char *>(buffer), size_t(size));
}
