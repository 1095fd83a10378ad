#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/io/fastlz.h"
#include "core/os/memory.h"
#include "core/templates/vector.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

int Compression::zlib_level = Z_DEFAULT_COMPRESSION;
int Compression::gzip_level = Z_DEFAULT_COMPRESSION;
int Compression::zstd_level = 3;
bool Compression::zstd_long_distance_matching = false;
int Compression::zstd_window_log_size = 27;

namespace {

// zlib keeps 32-bit counts, and FastLZ positions are 32-bit as well.
constexpr int64_t MAX_32_BIT_BUFFER = INT32_MAX;
constexpr int ZLIB_WINDOW_BITS = 15;
// zlib's flag on the window bits that selects the gzip wrapper.
constexpr int GZIP_WRAPPER_BITS = 16;
// First output chunk of dynamic decompression; later chunks double it.
constexpr int64_t DYNAMIC_FIRST_CHUNK = 64 * 1024;
// The window libzstd's decoder accepts unless told otherwise (2^27 bytes).
constexpr int ZSTD_DEFAULT_WINDOW_LOG_LIMIT = 27;

voidpf zlib_alloc(voidpf p_opaque, uInt p_items, uInt p_size) {
	(void)p_opaque;
	return Memory::alloc_static_zeroed(size_t(p_items) * size_t(p_size));
}

void zlib_free(voidpf p_opaque, voidpf p_address) {
	(void)p_opaque;
	Memory::free_static(p_address);
}

void *brotli_alloc(void *p_opaque, size_t p_size) {
	(void)p_opaque;
	return Memory::alloc_static(p_size);
}

void brotli_free(void *p_opaque, void *p_address) {
	(void)p_opaque;
	if (p_address != nullptr) {
		Memory::free_static(p_address);
	}
}

void zlib_stream_setup(z_stream &r_stream) {
	memset(&r_stream, 0, sizeof(r_stream));
	r_stream.zalloc = zlib_alloc;
	r_stream.zfree = zlib_free;
	r_stream.opaque = Z_NULL;
}

int zlib_window_bits(Compression::Mode p_mode) {
	return p_mode == Compression::MODE_GZIP ? ZLIB_WINDOW_BITS + GZIP_WRAPPER_BITS : ZLIB_WINDOW_BITS;
}

int zlib_level_for(Compression::Mode p_mode) {
	return p_mode == Compression::MODE_GZIP ? Compression::gzip_level : Compression::zlib_level;
}

bool zlib_deflate_init(z_stream &r_stream, Compression::Mode p_mode) {
	zlib_stream_setup(r_stream);
	return deflateInit2(&r_stream, zlib_level_for(p_mode), Z_DEFLATED, zlib_window_bits(p_mode), 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

} // namespace

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V(p_src_size > MAX_32_BIT_BUFFER, -1);
			return FastLZ::get_max_compressed_size(p_src_size);
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V(p_src_size > MAX_32_BIT_BUFFER, -1);
			// The bound depends on the level and the wrapper, which only a
			// stream set up like the real one knows.
			z_stream stream;
			ERR_FAIL_COND_V(!zlib_deflate_init(stream, p_mode), -1);
			const int64_t bound = int64_t(deflateBound(&stream, uLong(p_src_size)));
			deflateEnd(&stream);
			return bound;
		}
		case MODE_ZSTD: {
			return int64_t(ZSTD_compressBound(size_t(p_src_size)));
		}
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		}
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V(p_src_size > MAX_32_BIT_BUFFER, -1);
			return FastLZ::compress(p_src, p_src_size, p_dst);
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V(p_src_size > MAX_32_BIT_BUFFER, -1);
			z_stream stream;
			ERR_FAIL_COND_V(!zlib_deflate_init(stream, p_mode), -1);
			// The caller's buffer holds the bound for this very setup.
			const uLong capacity = deflateBound(&stream, uLong(p_src_size));
			stream.next_in = const_cast<Bytef *>(p_src);
			stream.avail_in = uInt(p_src_size);
			stream.next_out = p_dst;
			stream.avail_out = uInt(capacity);
			const int result = deflate(&stream, Z_FINISH);
			const int64_t written = int64_t(capacity) - int64_t(stream.avail_out);
			deflateEnd(&stream);
			ERR_FAIL_COND_V(result != Z_STREAM_END, -1);
			return written;
		}
		case MODE_ZSTD: {
			ZSTD_CCtx *context = ZSTD_createCCtx();
			ERR_FAIL_NULL_V(context, -1);
			ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, zstd_level);
			if (zstd_long_distance_matching) {
				ZSTD_CCtx_setParameter(context, ZSTD_c_enableLongDistanceMatching, 1);
				ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, zstd_window_log_size);
			}
			const size_t capacity = ZSTD_compressBound(size_t(p_src_size));
			const size_t written = ZSTD_compress2(context, p_dst, capacity, p_src, size_t(p_src_size));
			ZSTD_freeCCtx(context);
			ERR_FAIL_COND_V(ZSTD_isError(written), -1);
			return int64_t(written);
		}
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		}
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0 || p_dst_max_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V(p_dst_max_size > MAX_32_BIT_BUFFER, -1);
			return FastLZ::decompress(p_src, p_src_size, p_dst, p_dst_max_size);
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V(p_dst_max_size > MAX_32_BIT_BUFFER, -1);
			ERR_FAIL_COND_V(p_src_size > MAX_32_BIT_BUFFER, -1);
			z_stream stream;
			zlib_stream_setup(stream);
			if (inflateInit2(&stream, zlib_window_bits(p_mode)) != Z_OK) {
				return -1;
			}
			// zlib refuses a null output even when it has nothing to write.
			Bytef no_output = 0;
			stream.next_in = const_cast<Bytef *>(p_src);
			stream.avail_in = uInt(p_src_size);
			stream.next_out = p_dst != nullptr ? p_dst : &no_output;
			stream.avail_out = p_dst != nullptr ? uInt(p_dst_max_size) : 0;
			const int result = inflate(&stream, Z_FINISH);
			const int64_t written = p_dst_max_size - int64_t(stream.avail_out);
			inflateEnd(&stream);
			// Corrupt, truncated, or larger than the destination.
			if (result != Z_STREAM_END) {
				return -1;
			}
			return written;
		}
		case MODE_ZSTD: {
			ZSTD_DCtx *context = ZSTD_createDCtx();
			ERR_FAIL_NULL_V(context, -1);
			// Frames written with long-distance matching use the large window.
			const int window_log = zstd_window_log_size > ZSTD_DEFAULT_WINDOW_LOG_LIMIT ? zstd_window_log_size : ZSTD_DEFAULT_WINDOW_LOG_LIMIT;
			ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, window_log);
			const size_t written = ZSTD_decompressDCtx(context, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size));
			ZSTD_freeDCtx(context);
			if (ZSTD_isError(written)) {
				return -1;
			}
			return int64_t(written);
		}
		case MODE_BROTLI: {
			size_t written = size_t(p_dst_max_size);
			const BrotliDecoderResult result = BrotliDecoderDecompress(size_t(p_src_size), p_src, &written, p_dst);
			if (result != BROTLI_DECODER_RESULT_SUCCESS) {
				return -1;
			}
			return int64_t(written);
		}
	}
	ERR_FAIL_V(-1);
}

namespace {


constexpr int DYNAMIC_OK = 0;
constexpr int DYNAMIC_BAD_MODE = -1;
constexpr int DYNAMIC_CORRUPT = -3;
constexpr int DYNAMIC_TOO_LARGE = -5;

// Makes room in a growing output once the decoder has filled it: the
// capacity doubles, but never past the limit plus one byte (that byte is how
// a stream longer than the limit shows). Gives DYNAMIC_OK while there is
// room, DYNAMIC_TOO_LARGE past the limit, DYNAMIC_CORRUPT when memory ran out.
int dynamic_make_room(Vector<uint8_t> &r_out, int64_t p_produced, int64_t p_max_dst_size) {
	if (p_produced < r_out.size()) {
		return DYNAMIC_OK;
	}
	if (p_max_dst_size >= 0 && p_produced > p_max_dst_size) {
		return DYNAMIC_TOO_LARGE;
	}
	int64_t next = r_out.size() == 0 ? DYNAMIC_FIRST_CHUNK : r_out.size() * 2;
	if (p_max_dst_size >= 0 && next > p_max_dst_size + 1) {
		next = p_max_dst_size + 1;
	}
	// The decoder writes every byte before anything reads it.
	if (r_out.resize_uninitialized(next) != OK) {
		return DYNAMIC_CORRUPT;
	}
	return DYNAMIC_OK;
}

int dynamic_inflate(Vector<uint8_t> &r_out, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Compression::Mode p_mode) {
	z_stream stream;
	zlib_stream_setup(stream);
	if (inflateInit2(&stream, zlib_window_bits(p_mode)) != Z_OK) {
		return DYNAMIC_CORRUPT;
	}
	const uint8_t *in = p_src;
	int64_t in_left = p_src_size;
	int64_t produced = 0;
	int code = DYNAMIC_CORRUPT;
	for (;;) {
		if (stream.avail_in == 0 && in_left > 0) {
			const int64_t take = in_left < MAX_32_BIT_BUFFER ? in_left : MAX_32_BIT_BUFFER;
			stream.next_in = const_cast<Bytef *>(in);
			stream.avail_in = uInt(take);
			in += take;
			in_left -= take;
		}
		if (const int room_code = dynamic_make_room(r_out, produced, p_max_dst_size); room_code != DYNAMIC_OK) {
			code = room_code;
			break;
		}
		const int64_t room = r_out.size() - produced;
		const uInt chunk = uInt(room < MAX_32_BIT_BUFFER ? room : MAX_32_BIT_BUFFER);
		stream.next_out = r_out.ptrw() + produced;
		stream.avail_out = chunk;
		const int result = inflate(&stream, Z_NO_FLUSH);
		produced += int64_t(chunk - stream.avail_out);
		if (result == Z_STREAM_END) {
			code = p_max_dst_size >= 0 && produced > p_max_dst_size ? DYNAMIC_TOO_LARGE : DYNAMIC_OK;
			break;
		}
		if (result == Z_OK) {
			continue;
		}
		// No progress possible: more room helps only when room was the lack.
		if (result == Z_BUF_ERROR && stream.avail_out == 0) {
			continue;
		}
		break; // Corrupt data, or the input ended before the stream did.
	}
	inflateEnd(&stream);
	if (code == DYNAMIC_OK) {
		r_out.resize(produced);
	}
	return code;
}

int dynamic_brotli(Vector<uint8_t> &r_out, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size) {
	BrotliDecoderState *state = BrotliDecoderCreateInstance(brotli_alloc, brotli_free, nullptr);
	if (state == nullptr) {
		return DYNAMIC_CORRUPT;
	}
	size_t in_left = size_t(p_src_size);
	const uint8_t *in = p_src;
	int64_t produced = 0;
	int code = DYNAMIC_CORRUPT;
	for (;;) {
		if (const int room_code = dynamic_make_room(r_out, produced, p_max_dst_size); room_code != DYNAMIC_OK) {
			code = room_code;
			break;
		}
		size_t out_left = size_t(r_out.size() - produced);
		const size_t room = out_left;
		uint8_t *out = r_out.ptrw() + produced;
		const BrotliDecoderResult result = BrotliDecoderDecompressStream(state, &in_left, &in, &out_left, &out, nullptr);
		produced += int64_t(room - out_left);
		if (result == BROTLI_DECODER_RESULT_SUCCESS) {
			code = p_max_dst_size >= 0 && produced > p_max_dst_size ? DYNAMIC_TOO_LARGE : DYNAMIC_OK;
			break;
		}
		if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
			continue;
		}
		break; // An error, or more input needed when there is none.
	}
	BrotliDecoderDestroyInstance(state);
	if (code == DYNAMIC_OK) {
		r_out.resize(produced);
	}
	return code;
}

} // namespace

int Compression::decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_NULL_V(p_dst_vect, DYNAMIC_BAD_MODE);
	p_dst_vect->clear();
	ERR_FAIL_COND_V(p_src_size <= 0, (-3));
	ERR_FAIL_NULL_V(p_src, DYNAMIC_CORRUPT);

	int code = DYNAMIC_BAD_MODE;
	switch (p_mode) {
		case MODE_DEFLATE:
		case MODE_GZIP: {
			code = dynamic_inflate(*p_dst_vect, p_max_dst_size, p_src, p_src_size, p_mode);
		} break;
		case MODE_BROTLI: {
			code = dynamic_brotli(*p_dst_vect, p_max_dst_size, p_src, p_src_size);
		} break;
		default: {
			ERR_FAIL_V_MSG(-1, "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");
		}
	}
	if (code != DYNAMIC_OK) {
		p_dst_vect->clear();
	}
	return code;
}
