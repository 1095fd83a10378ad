#pragma once

// Compression: whole-buffer compression and decompression in the engine's
// modes. FastLZ is the engine's own codec; Deflate (zlib stream) and Gzip
// come from zlib, Zstandard from libzstd, and Brotli (decoding only) from
// libbrotli. Every refusal is reported and answered with a negative value.

#include <cstdint>

template <typename T>
class Vector;

class Compression {
public:
	// The file access class mirrors these values as its CompressionMode.
	enum Mode : int32_t {
		MODE_FASTLZ = 0,
		MODE_DEFLATE = 1,
		MODE_ZSTD = 2,
		MODE_GZIP = 3,
		MODE_BROTLI = 4,
	};

	// Tunables that project settings overwrite at start-up; plain process-wide
	// values, read at each call.
	static int zlib_level; // Deflate; -1 is zlib's default level.
	static int gzip_level; // Gzip; -1 is zlib's default level.
	static int zstd_level;
	static bool zstd_long_distance_matching;
	static int zstd_window_log_size; // Used while long-distance matching is on.

	// Upper bound of the compressed size of p_src_size bytes in p_mode, or -1
	// (reported) for Brotli, an unknown mode, or a FastLZ, Deflate or Gzip
	// source of 2 GiB or more.
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode = MODE_ZSTD);

	// Compresses into p_dst, which holds get_max_compressed_buffer_size bytes.
	// Returns the compressed size, or -1 with a report.
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);

	// Decompresses into p_dst without ever writing more than p_dst_max_size
	// bytes. Returns the decompressed size, or -1 when the data is corrupt,
	// does not fit, or the mode or sizes are refused.
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);

	// Decompresses a Deflate, Gzip or Brotli stream of unknown output size,
	// growing *p_dst_vect as output arrives. A negative p_max_dst_size means
	// no limit. Returns 0 with the vector sized to the output, or: -1 for
	// another mode, -3 for an empty source or corrupt or truncated data, -5
	// when the output would pass a non-negative limit. A failure leaves the
	// vector empty.
	static int decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
};
