#pragma once

// PacketPeer: the abstract packet channel. Transports supply four
// operations (count, get, put, maximum size); on top of them this class
// sends single Variants as packets in the binary encoding and offers the
// script-facing byte-array forms. PacketPeerExtension lets a script or an
// extension class be the transport, and PacketPeerStream frames packets over
// any StreamPeer with a 4-byte little-endian length in front of each.

#include "core/error/error_list.h"
#include "core/io/stream_peer.h"
#include "core/object/method_bind_virtual.h"
#include "core/object/ref_counted.h"
#include "core/object/zvvirtual.h"
#include "core/templates/ring_buffer.h"
#include "core/templates/vector.h"

#include <cstdint>

class Variant;

class PacketPeer : public RefCounted {
	ZVCLASS(PacketPeer, RefCounted);

	// Result of the last script-level get_packet.
	Error packet_error = OK;
	// Largest encoded value put_var sends; a power of two once set.
	int32_t encode_buffer_max_size = 8 * 1024 * 1024;
	// Reused by put_var; its size is a power of two or zero.
	Vector<uint8_t> encode_buffer;

	// Script-facing forms.
	Variant _bnd_get_var(bool p_allow_objects = false);
	Error _put_packet(const Vector<uint8_t> &p_buffer);
	Vector<uint8_t> _get_packet();
	Error _get_packet_error() const { return packet_error; }

protected:
	static void _bind_methods();

public:
	// Packets ready to be read.
	virtual int get_available_packet_count() const = 0;
	// Hands out the next packet; the bytes stay valid until the next call.
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;
	virtual int get_max_packet_size() const = 0;

	// The next packet copied into r_buffer; untouched on error.
	virtual Error get_packet_bytes(Vector<uint8_t> &r_buffer);
	// An empty array sends nothing.
	virtual Error put_packet_bytes(const Vector<uint8_t> &p_buffer);
	// The next packet decoded as one value; objects only when asked for.
	virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
	// One value encoded into one packet.
	virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

	// Refuses values below 1 KiB or above 256 MiB; rounds up to a power of two.
	void set_encode_buffer_max_size(int32_t p_max_size);
	int32_t get_encode_buffer_max_size() const { return encode_buffer_max_size; }

	PacketPeer() {}
};

class PacketPeerExtension : public PacketPeer {
	ZVCLASS(PacketPeerExtension, PacketPeer);

	// Per-object caches of the extension lookups of the two data hooks.
	mutable void *_zvvirtual__get_packet = nullptr;
	mutable void *_zvvirtual__put_packet = nullptr;

	ZVVIRTUAL_DESCRIBE(_get_packet, VIRTUAL_FLAGS_NONE, Error, const uint8_t **, int32_t *)
	ZVVIRTUAL_DESCRIBE(_put_packet, VIRTUAL_FLAGS_NONE, Error, const uint8_t *, int32_t)
	ZVVIRTUAL0RC_REQUIRED(int32_t, _get_available_packet_count)
	ZVVIRTUAL0RC_REQUIRED(int32_t, _get_max_packet_size)

	// Runs a data hook with two arguments: scripts get p_script_args as
	// integers, extensions get the addresses of the two slots. False when
	// neither implements it.
	bool _call_data_hook(const StringName &p_name, void **p_cell, MethodInfo (*p_describe)(), const int64_t p_script_args[2], const void *p_slot_ptrs[2], Error &r_err) const;

protected:
	static void _bind_methods();

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	PacketPeerExtension() {}
};

class PacketPeerStream : public PacketPeer {
	ZVCLASS(PacketPeerStream, PacketPeer);

	// Bytes of each frame's length prefix.
	static constexpr int FRAME_HEADER_SIZE = 4;

	Ref<StreamPeer> peer;
	// Stream bytes received and not yet taken as packets.
	// The receive step runs from const queries too, hence mutable.
	mutable RingBuffer<uint8_t> ring_buffer;
	// Target of each stream read; after get_packet, the payload handed out.
	mutable Vector<uint8_t> input_buffer;
	// One whole frame is assembled here before it is written.
	Vector<uint8_t> output_buffer;

	// Moves what the stream has (at most the ring's free space) into the ring.
	Error _poll_buffer() const;

protected:
	static void _bind_methods();

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	// The full output buffer, prefix room included.
	int get_max_packet_size() const override;

	// A different stream (null included) drops the bytes buffered so far.
	void set_stream_peer(const Ref<StreamPeer> &p_peer);
	Ref<StreamPeer> get_stream_peer() const { return peer; }
	// Refused while input is buffered.
	void set_input_buffer_max_size(int32_t p_max_size);
	int32_t get_input_buffer_max_size() const;
	void set_output_buffer_max_size(int32_t p_max_size);
	int32_t get_output_buffer_max_size() const;

	PacketPeerStream();
};
