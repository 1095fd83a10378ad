#include "core/io/stream_peer_gzip.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <zlib.h>

namespace {

// Below this much free ring space a put stops, so that one zlib call can
// never have more output than the ring takes.
constexpr int32_t MIN_RING_SPACE = 1024;
constexpr int SCRATCH_SIZE = 1024;
constexpr int GZIP_WINDOW_BITS = 31;
constexpr int ZLIB_WINDOW_BITS = 15;

voidpf gzip_zalloc(voidpf p_opaque, uInt p_items, uInt p_size) {
	(void)p_opaque;
	return Memory::alloc_static_zeroed(size_t(p_items) * size_t(p_size));
}

void gzip_zfree(voidpf p_opaque, voidpf p_address) {
	(void)p_opaque;
	Memory::free_static(p_address);
}

} // namespace

Error StreamPeerGZIP::start_compression(bool p_use_deflate, int p_buffer_size) {
	return _start(true, p_use_deflate, p_buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_use_deflate, int p_buffer_size) {
	return _start(false, p_use_deflate, p_buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_use_deflate, int p_buffer_size) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	// Named as the report quotes it.
	const int buffer_size = p_buffer_size;
	ERR_FAIL_COND_V_MSG(buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");
	// The ring is a power of two of 32-bit size: 2^30 is the largest.
	ERR_FAIL_COND_V_MSG(buffer_size > (1 << 30), ERR_INVALID_PARAMETER, "Invalid buffer size. It should be at most 1073741824.");
	rb.clear();
	buffer.clear();
	compressing = p_compress;

	// The smallest power of two not below buffer_size.
	int power = 0;
	for (uint32_t rest = uint32_t(buffer_size - 1); rest != 0; rest >>= 1) {
		power++;
	}
	rb.resize(power);
	buffer.resize(SCRATCH_SIZE);

	z_stream *strm = static_cast<z_stream *>(Memory::alloc_static_zeroed(sizeof(z_stream)));
	strm->zalloc = gzip_zalloc;
	strm->zfree = gzip_zfree;
	strm->opaque = Z_NULL;
	// Set before initialising: a refused initialisation still counts as
	// started, and clear releases it.
	ctx = strm;
	const int window_bits = p_use_deflate ? ZLIB_WINDOW_BITS : GZIP_WINDOW_BITS;
	int err;
	if (p_compress) {
		err = deflateInit2(strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(strm, window_bits);
	}
	ERR_FAIL_COND_V(err != 0, FAILED);
	return OK;
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int &r_out_size, const uint8_t *p_src, int &r_in_size, bool p_close) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream &strm = *static_cast<z_stream *>(ctx);
	const int in_size = r_in_size;
	const int out_size = r_out_size;
	// zlib only reads the input; its field is not const-qualified.
	strm.next_in = const_cast<Bytef *>(p_src);
	strm.avail_in = uInt(in_size);
	strm.next_out = p_dst;
	strm.avail_out = uInt(out_size);
	int err;
	if (compressing) {
		err = deflate(&strm, p_close ? Z_FINISH : Z_NO_FLUSH);
	} else {
		err = inflate(&strm, Z_NO_FLUSH);
	}
	r_in_size = in_size - int(strm.avail_in);
	r_out_size = out_size - int(strm.avail_out);
	// Nothing may keep pointing at the caller's memory.
	strm.next_in = Z_NULL;
	strm.next_out = Z_NULL;
	strm.avail_in = 0;
	strm.avail_out = 0;
	if (compressing) {
		ERR_FAIL_COND_V(err != (p_close ? 1 : 0), FAILED);
	} else {
		ERR_FAIL_COND_V(err != 0 && err != 1, FAILED);
	}
	return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
	int wrote = 0;
	const Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	if (buffer.size() < p_bytes) {
		buffer.resize(p_bytes);
	}
	r_sent = 0;
	if (p_bytes == 0) {
		return OK;
	}
	while (true) {
		const int32_t space = rb.space_left();
		if (space <= MIN_RING_SPACE) {
			return OK;
		}
		int to_write = MIN(int(space), int(buffer.size()));
		int consumed = p_bytes - r_sent;
		const Error err = _process(buffer.ptrw(), to_write, p_data + r_sent, consumed, false);
		if (err != OK) {
			return err;
		}
		r_sent += consumed;
		if (consumed == 0 && to_write == 0) {
			return OK;
		}
		if (to_write > 0) {
			const int wrote = rb.write(buffer.ptr(), to_write);
			ERR_FAIL_COND_V(wrote != to_write, ERR_BUG);
		}
		if (r_sent == p_bytes) {
			return OK;
		}
	}
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	const Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	r_received = MIN(int(rb.data_left()), p_bytes);
	if (r_received > 0) {
		rb.read(p_buffer, r_received);
	}
	return OK;
}

int StreamPeerGZIP::get_available_bytes() const {
	return rb.data_left();
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
	const int available = get_available_bytes();
	if (buffer.size() < available) {
		buffer.resize(available);
	}
	int to_write = int(buffer.size());
	int consumed = 0;
	const Error err = _process(buffer.ptrw(), to_write, nullptr, consumed, true);
	if (err != OK) {
		return err;
	}
	const int wrote = rb.write(buffer.ptr(), to_write);
	ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
	return OK;
}

void StreamPeerGZIP::_close() {
	if (ctx == nullptr) {
		return;
	}
	z_stream *strm = static_cast<z_stream *>(ctx);
	if (compressing) {
		deflateEnd(strm);
	} else {
		inflateEnd(strm);
	}
	Memory::free_static(strm);
	ctx = nullptr;
}

void StreamPeerGZIP::clear() {
	_close();
	rb.clear();
	buffer.clear();
}

void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start_compression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_compression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method(D_METHOD("start_decompression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_decompression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method(D_METHOD("finish"), &StreamPeerGZIP::finish);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerGZIP::clear);
}

StreamPeerGZIP::StreamPeerGZIP() {}

StreamPeerGZIP::~StreamPeerGZIP() {
	clear();
}
