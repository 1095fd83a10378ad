#pragma once

// FastLZ: a small, fast LZ77 block codec (the engine's FASTLZ compression
// mode). A block is a sequence of instructions, each led by one control byte
// whose top three bits give its kind:
//
// - 0: a run of literal bytes; the low five bits plus one (1 to 32) bytes
//   follow verbatim.
// - 1 to 6: a short match of (kind + 2) bytes, 3 to 8.
// - 7: a long match; extra length bytes follow the control byte.
//
// A match copies from earlier output at distance (offset + 1), where the
// offset's high bits are the control byte's low five bits and its low eight
// bits are the byte after any length bytes. The copy may overlap the bytes
// it produces (a distance of 1 repeats one byte).
//
// Two levels exist and the block's first instruction, always a literal run,
// carries the level in its top three bits (0 for level 1, 1 for level 2):
//
// - Level 1: a long match has one extra length byte (9 to 264 bytes); offsets
//   are 13 bits (distances up to 8192).
// - Level 2: a long match adds length bytes while they are 255 (so any length
//   from 9 up); an offset whose 13 bits are all ones is followed by two more
//   bytes, most significant first, which are added to 8191, reaching
//   distances up to 73727.
//
// The encoder picks level 1 for inputs under 64 KiB and level 2 otherwise.

#include <cstdint>

class FastLZ {
public:
	// Inputs from this size up are written at level 2.
	static constexpr int64_t LEVEL_2_THRESHOLD = 65536;

	// The most bytes compress() can write for p_size input bytes.
	static int64_t get_max_compressed_size(int64_t p_size);

	// Compresses p_size bytes (0 gives an empty block, and positions are kept
	// in 32 bits, so under 2 GiB) into p_dst, which must hold
	// get_max_compressed_size(p_size) bytes. Returns the bytes written.
	static int64_t compress(const uint8_t *p_src, int64_t p_size, uint8_t *p_dst);

	// Decodes the block of p_size bytes into p_dst, writing at most
	// p_dst_capacity bytes. Returns the decoded size, or -1 when the block is
	// malformed, truncated, refers before the start of the output or does not
	// fit; nothing outside either buffer is ever touched.
	static int64_t decompress(const uint8_t *p_src, int64_t p_size, uint8_t *p_dst, int64_t p_dst_capacity);
};
