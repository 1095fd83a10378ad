#pragma once

// StreamPeerGZIP: compresses or decompresses a byte stream on the fly. Start
// it in one direction, put bytes in and get the transformed bytes back out;
// nothing is sent anywhere. Compression ends with finish, which flushes the
// last block and the trailer. Output waits in a ring sized at start, so input
// from a peer can never make the object grow without bound: a put stops early
// once the ring is nearly full and the caller must read first.

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"
#include "core/templates/vector.h"

#include <cstdint>

class StreamPeerGZIP : public StreamPeer {
	ZVCLASS(StreamPeerGZIP, StreamPeer);

	// The running zlib stream state (a z_stream), owned; null while idle.
	void *ctx = nullptr;
	// Direction of the running stream; meaningful only while ctx is set.
	bool compressing = true;
	// Transformed bytes waiting to be read.
	RingBuffer<uint8_t> rb;
	// Scratch output area handed to zlib; only grows while started.
	Vector<uint8_t> buffer;

	Error _start(bool p_compress, bool p_use_deflate, int p_buffer_size);
	// One zlib call. r_out_size: room in p_dst in, bytes made out;
	// r_in_size: bytes at p_src in, bytes consumed out.
	Error _process(uint8_t *p_dst, int &r_out_size, const uint8_t *p_src, int &r_in_size, bool p_close);
	void _close();

protected:
	static void _bind_methods();

public:
	Error start_compression(bool p_use_deflate = false, int p_buffer_size = 65535);
	Error start_decompression(bool p_use_deflate = false, int p_buffer_size = 65535);
	// Ends a compression stream: the last block and the trailer go to the ring.
	Error finish();
	// Ends any stream and empties the ring and the scratch buffer.
	void clear();

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerGZIP();
	~StreamPeerGZIP();
};
