#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/io/fastlz.h"
#include "core/templates/vector.h"

#include "tests/core/math/math_report_recorder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Mode = Compression::Mode;

// Brotli streams made by the reference encoder (quality 11, window 22); the
// engine links only the decoder.
// 20 times "Packed bytes travel light. " (540 bytes).
const uint8_t BROTLI_TEXT[] = {
	0x1b, 0x1b, 0x02, 0x30, 0xc4, 0x0d, 0x8e, 0x34, 0xa0, 0x88, 0x03, 0xed, 0x8f, 0xd6, 0xe5, 0x1c,
	0x84, 0x20, 0xca, 0xca, 0x23, 0xac, 0xe4, 0xde, 0x0c, 0xea, 0x2f, 0x17, 0x84, 0x77, 0x09, 0x01
};
// 1 MiB of zero bytes in 14: a small decompression bomb.
const uint8_t BROTLI_ZEROS[] = {
	0x5b, 0xff, 0xff, 0x8f, 0x7f, 0x02, 0x20, 0x1e, 0x0b, 0x04, 0x72, 0xef, 0x1f, 0x00
};
const int64_t BROTLI_ZEROS_SIZE = 1 << 20;
// No bytes at all.
const uint8_t BROTLI_EMPTY[] = { 0x06 };

Bytes brotli_text_plain() {
	std::string text;
	for (int i = 0; i < 20; i++) {
		text += "Packed bytes travel light. ";
	}
	return Bytes(text.begin(), text.end());
}

// Deterministic noise (xorshift), so failures reproduce.
Bytes make_random(size_t p_size, uint32_t p_seed) {
	Bytes bytes(p_size);
	uint32_t state = p_seed * 2654435761u + 1;
	for (uint8_t &b : bytes) {
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		b = uint8_t(state >> 24);
	}
	return bytes;
}

Bytes make_text(size_t p_size) {
	static const char *const words[] = { "engine ", "node ", "scene ", "packed ", "array ", "signal ", "resource ", "thread " };
	Bytes bytes;
	uint32_t pick = 7;
	while (bytes.size() < p_size) {
		pick = pick * 1103515245u + 12345u;
		const char *word = words[(pick >> 16) % 8];
		bytes.insert(bytes.end(), word, word + strlen(word));
	}
	bytes.resize(p_size);
	return bytes;
}

// Long runs of single values: matches at distance 1 that overlap themselves.
Bytes make_runs(size_t p_size) {
	Bytes bytes(p_size);
	for (size_t i = 0; i < p_size; i++) {
		bytes[i] = uint8_t((i / 1000) * 37);
	}
	return bytes;
}

Bytes concat(std::initializer_list<Bytes> p_parts) {
	Bytes all;
	for (const Bytes &part : p_parts) {
		all.insert(all.end(), part.begin(), part.end());
	}
	return all;
}

// Compresses into a buffer of exactly the bound (so the sanitizer sees any
// overrun) and returns the stream in a buffer of exactly its size.
Bytes pack(const Bytes &p_src, Mode p_mode) {
	const int64_t bound = Compression::get_max_compressed_buffer_size(int64_t(p_src.size()), p_mode);
	EXPECT_GE(bound, 0);
	if (bound < 0) {
		return Bytes();
	}
	Bytes dst(static_cast<size_t>(bound));
	const int64_t written = Compression::compress(dst.data(), p_src.data(), int64_t(p_src.size()), p_mode);
	EXPECT_GE(written, 0);
	EXPECT_LE(written, bound);
	if (written < 0) {
		return Bytes();
	}
	return Bytes(dst.begin(), dst.begin() + written);
}

int64_t unpack(const Bytes &p_src, Mode p_mode, Bytes &r_dst) {
	return Compression::decompress(r_dst.data(), int64_t(r_dst.size()), p_src.data(), int64_t(p_src.size()), p_mode);
}

const Mode BLOCK_MODES[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };

const char *mode_name(Mode p_mode) {
	switch (p_mode) {
		case Compression::MODE_FASTLZ:
			return "fastlz";
		case Compression::MODE_DEFLATE:
			return "deflate";
		case Compression::MODE_ZSTD:
			return "zstd";
		case Compression::MODE_GZIP:
			return "gzip";
		case Compression::MODE_BROTLI:
			return "brotli";
	}
	return "?";
}

// Restores the tunables that a test changes, and records the reports made
// (a test clears `reports` before the calls it checks).
class CompressionTest : public MathReportTest {
	int zlib_level = 0;
	int gzip_level = 0;
	int zstd_level = 0;
	bool zstd_ldm = false;
	int zstd_window = 0;

protected:
	void SetUp() override {
		MathReportTest::SetUp();
		zlib_level = Compression::zlib_level;
		gzip_level = Compression::gzip_level;
		zstd_level = Compression::zstd_level;
		zstd_ldm = Compression::zstd_long_distance_matching;
		zstd_window = Compression::zstd_window_log_size;
	}
	void TearDown() override {
		Compression::zlib_level = zlib_level;
		Compression::gzip_level = gzip_level;
		Compression::zstd_level = zstd_level;
		Compression::zstd_long_distance_matching = zstd_ldm;
		Compression::zstd_window_log_size = zstd_window;
		MathReportTest::TearDown();
	}
};

TEST_F(CompressionTest, ModeValuesAndDefaults) {
	EXPECT_EQ(int(Compression::MODE_FASTLZ), 0);
	EXPECT_EQ(int(Compression::MODE_DEFLATE), 1);
	EXPECT_EQ(int(Compression::MODE_ZSTD), 2);
	EXPECT_EQ(int(Compression::MODE_GZIP), 3);
	EXPECT_EQ(int(Compression::MODE_BROTLI), 4);
	EXPECT_EQ(Compression::zlib_level, -1);
	EXPECT_EQ(Compression::gzip_level, -1);
	EXPECT_EQ(Compression::zstd_level, 3);
	EXPECT_FALSE(Compression::zstd_long_distance_matching);
	EXPECT_EQ(Compression::zstd_window_log_size, 27);
}

TEST_F(CompressionTest, RoundTripsEveryModeOverTypicalData) {
	const struct {
		const char *name;
		Bytes data;
	} sets[] = {
		{ "empty", Bytes() },
		{ "one byte", Bytes{ 0x5a } },
		{ "three bytes", Bytes{ 1, 2, 3 } },
		{ "text", make_text(3000) },
		{ "runs", make_runs(100000) },
		{ "noise under 64 KiB", make_random(40000, 1) },
		{ "noise over 64 KiB", make_random(100000, 2) },
		{ "mixed", concat({ make_text(50000), make_random(30000, 3), make_runs(20000), make_random(30000, 3), make_text(90000) }) },
	};
	for (const auto &set : sets) {
		for (Mode mode : BLOCK_MODES) {
			SCOPED_TRACE(std::string(set.name) + " / " + mode_name(mode));
			const Bytes packed = pack(set.data, mode);
			Bytes out(set.data.size());
			EXPECT_EQ(unpack(packed, mode, out), int64_t(set.data.size()));
			EXPECT_EQ(out, set.data);
			if (!set.data.empty()) {
				// A destination one byte short is a failure, not a partial result.
				Bytes short_out(set.data.size() - 1);
				EXPECT_EQ(unpack(packed, mode, short_out), -1);
			}
			// A roomier destination gets the same bytes and the true size.
			Bytes roomy(set.data.size() + 100, 0xEE);
			EXPECT_EQ(unpack(packed, mode, roomy), int64_t(set.data.size()));
			EXPECT_TRUE(std::equal(set.data.begin(), set.data.end(), roomy.begin()));
		}
	}
}

TEST_F(CompressionTest, CompressibleDataShrinks) {
	const Bytes text = make_text(200000);
	for (Mode mode : BLOCK_MODES) {
		SCOPED_TRACE(mode_name(mode));
		EXPECT_LT(pack(text, mode).size(), text.size() / 2);
	}
}

TEST_F(CompressionTest, DeflateIsAZlibStreamAndGzipHasItsHeader) {
	const Bytes text = make_text(5000);
	const Bytes deflated = pack(text, Compression::MODE_DEFLATE);
	ASSERT_GE(deflated.size(), 2u);
	// zlib header for a 32 KiB window, read back by zlib's own one-shot call.
	EXPECT_EQ(deflated[0], 0x78);
	Bytes out(text.size());
	uLongf out_size = uLongf(out.size());
	ASSERT_EQ(uncompress(out.data(), &out_size, deflated.data(), uLong(deflated.size())), Z_OK);
	EXPECT_EQ(out, text);

	const Bytes gzipped = pack(text, Compression::MODE_GZIP);
	ASSERT_GE(gzipped.size(), 3u);
	EXPECT_EQ(gzipped[0], 0x1f);
	EXPECT_EQ(gzipped[1], 0x8b);
	EXPECT_EQ(gzipped[2], 0x08);

	// The wrappers are not interchangeable.
	EXPECT_EQ(unpack(deflated, Compression::MODE_GZIP, out), -1);
	EXPECT_EQ(unpack(gzipped, Compression::MODE_DEFLATE, out), -1);
}

TEST_F(CompressionTest, ZlibAndGzipLevelsAreReadPerCall) {
	const Bytes text = make_text(20000);
	Compression::zlib_level = 0; // stored blocks: larger than the input
	Compression::gzip_level = 9;
	EXPECT_GT(pack(text, Compression::MODE_DEFLATE).size(), text.size());
	EXPECT_LT(pack(text, Compression::MODE_GZIP).size(), text.size() / 2);
	Compression::zlib_level = 9;
	Compression::gzip_level = 0;
	EXPECT_LT(pack(text, Compression::MODE_DEFLATE).size(), text.size() / 2);
	const Bytes stored = pack(text, Compression::MODE_GZIP);
	EXPECT_GT(stored.size(), text.size());
	Bytes out(text.size());
	EXPECT_EQ(unpack(stored, Compression::MODE_GZIP, out), int64_t(text.size()));
	EXPECT_EQ(out, text);
}

TEST_F(CompressionTest, ZstdLongDistanceMatchingReachesFarRepeats) {
	// A noise block repeated past the normal window of the default level
	// (2 MiB) is found only with long-distance matching and its large window.
	const Bytes block = make_random(2600 * 1024, 9);
	const Bytes data = concat({ block, block });
	const Bytes plain = pack(data, Compression::MODE_ZSTD);
	EXPECT_GT(plain.size(), data.size() * 9 / 10);

	Compression::zstd_long_distance_matching = true;
	Compression::zstd_window_log_size = 27;
	const Bytes far = pack(data, Compression::MODE_ZSTD);
	EXPECT_LT(far.size(), data.size() * 6 / 10);
	Bytes out(data.size());
	EXPECT_EQ(unpack(far, Compression::MODE_ZSTD, out), int64_t(data.size()));
	EXPECT_EQ(out, data);
}

TEST_F(CompressionTest, FastLZBoundHoldsForEverySmallSize) {
	for (size_t size = 0; size <= 300; size++) {
		SCOPED_TRACE(size);
		const Bytes data = make_random(size, uint32_t(size));
		const Bytes packed = pack(data, Compression::MODE_FASTLZ);
		Bytes out(size);
		EXPECT_EQ(unpack(packed, Compression::MODE_FASTLZ, out), int64_t(size));
		EXPECT_EQ(out, data);
	}
	EXPECT_GE(Compression::get_max_compressed_buffer_size(0, Compression::MODE_FASTLZ), 66);
	EXPECT_GE(Compression::get_max_compressed_buffer_size(100000, Compression::MODE_FASTLZ), 105000);
}

TEST_F(CompressionTest, FastLZMarksTheLevelAndReachesEachLevelsDistance) {
	// The level sits in the top bits of the first byte: 1 under 64 KiB.
	const struct {
		size_t size;
		uint8_t level_bits;
	} thresholds[] = { { 1, 0x00 }, { 65535, 0x00 }, { 65536, 0x20 }, { 200000, 0x20 } };
	for (const auto &t : thresholds) {
		SCOPED_TRACE(t.size);
		const Bytes data = make_text(t.size);
		const Bytes packed = pack(data, Compression::MODE_FASTLZ);
		ASSERT_FALSE(packed.empty());
		EXPECT_EQ(packed[0] & 0xE0, t.level_bits);
		Bytes out(data.size());
		EXPECT_EQ(unpack(packed, Compression::MODE_FASTLZ, out), int64_t(data.size()));
		EXPECT_EQ(out, data);
	}

	// A noise block, zeros, and the block again at an exact distance (zeros
	// pad level 2 inputs past 64 KiB). The zeros leave the block's hash slots
	// alone, so the repeat is found exactly when the level can reach it.
	const Bytes block = make_random(1500, 4);
	auto gap = [&block](size_t p_distance, size_t p_at_least) {
		Bytes data = concat({ block, Bytes(p_distance - block.size(), 0), block });
		if (data.size() < p_at_least) {
			data.resize(p_at_least, 0);
		}
		return data;
	};
	const size_t level_2 = size_t(FastLZ::LEVEL_2_THRESHOLD);
	const struct {
		const char *name;
		Bytes data;
		bool repeat_found;
	} distances[] = {
		{ "level 1, distance 8192", gap(8192, 0), true },
		{ "level 1, distance 8193", gap(8193, 0), false },
		{ "level 2, near distance 8191", gap(8191, level_2), true },
		{ "level 2, first far distance 8192", gap(8192, level_2), true },
		{ "level 2, far distance 30000", gap(30000, level_2), true },
		{ "level 2, farthest distance 73727", gap(73727, level_2), true },
		{ "level 2, distance 73728", gap(73728, level_2), false },
	};
	for (const auto &d : distances) {
		SCOPED_TRACE(d.name);
		const Bytes packed = pack(d.data, Compression::MODE_FASTLZ);
		if (d.repeat_found) {
			EXPECT_LT(packed.size(), block.size() + 400);
		} else {
			EXPECT_GT(packed.size(), block.size() * 2);
		}
		Bytes out(d.data.size());
		EXPECT_EQ(unpack(packed, Compression::MODE_FASTLZ, out), int64_t(d.data.size()));
		EXPECT_EQ(out, d.data);
	}
}

TEST_F(CompressionTest, FastLZDecoderFollowsTheBlockFormatAndRefusesBadBlocks) {
	const struct {
		const char *name;
		Bytes block;
		int64_t capacity;
		int64_t result;
		Bytes output;
	} cases[] = {
		{ "literal run", { 0x02, 'a', 'b', 'c' }, 16, 3, { 'a', 'b', 'c' } },
		{ "output exactly full", { 0x02, 'a', 'b', 'c' }, 3, 3, { 'a', 'b', 'c' } },
		{ "output one byte short", { 0x02, 'a', 'b', 'c' }, 2, -1, {} },
		{ "short match overlapping itself", { 0x00, 'a', 0x20, 0x00 }, 16, 4, Bytes(4, 'a') },
		{ "short match of 8", { 0x01, 'x', 'y', 0xC0, 0x01 }, 16, 10, { 'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y' } },
		{ "level 1 long match", { 0x00, 'a', 0xE0, 0x01, 0x00 }, 16, 11, Bytes(11, 'a') },
		{ "level 2 long match with a 255 chain", { 0x20, 'a', 0xE0, 0xFF, 0x02, 0x00 }, 300, 267, Bytes(267, 'a') },
		{ "empty block", {}, 0, 0, {} },
		{ "match before the start", { 0x00, 'a', 0x20, 0x05 }, 16, -1, {} },
		{ "level marker 3", { 0x40, 'a' }, 16, -1, {} },
		{ "literal run past the end", { 0x05, 'a' }, 16, -1, {} },
		{ "long match without its length", { 0x00, 'a', 0xE0 }, 16, -1, {} },
		{ "match without its offset", { 0x00, 'a', 0x20 }, 16, -1, {} },
		{ "level 2 chain running off the end", { 0x20, 'a', 0xE0, 0xFF, 0xFF }, 1000, -1, {} },
		{ "far offset without its two bytes", { 0x20, 'a', 0x3F, 0xFF, 0x00 }, 100000, -1, {} },
		{ "far match before the start", { 0x20, 'a', 0x3F, 0xFF, 0x00, 0x00 }, 100000, -1, {} },
		{ "level 1 has no far escape", { 0x00, 'a', 0x3F, 0xFF }, 100000, -1, {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes out(size_t(c.capacity));
		EXPECT_EQ(FastLZ::decompress(c.block.data(), int64_t(c.block.size()), out.data(), c.capacity), c.result);
		if (c.result >= 0) {
			EXPECT_EQ(Bytes(out.begin(), out.begin() + c.result), c.output);
		}
	}
}

// Damaged streams of every decoder, into destinations of exactly the
// original size: the sanitizer build catches any access outside them.
TEST_F(CompressionTest, DamagedStreamsFailWithoutStrayAccess) {
	const Bytes data = concat({ make_text(3000), make_random(500, 11), make_runs(3000) });
	struct Stream {
		Mode mode;
		Bytes packed;
		Bytes plain;
	};
	std::vector<Stream> streams;
	for (Mode mode : BLOCK_MODES) {
		streams.push_back({ mode, pack(data, mode), data });
	}
	streams.push_back({ Compression::MODE_BROTLI, Bytes(std::begin(BROTLI_TEXT), std::end(BROTLI_TEXT)), brotli_text_plain() });

	for (const Stream &s : streams) {
		SCOPED_TRACE(mode_name(s.mode));
		Bytes out(s.plain.size());
		ASSERT_EQ(unpack(s.packed, s.mode, out), int64_t(s.plain.size()));

		// Every truncation: the checked formats fail; a FastLZ block cut at
		// an instruction boundary is still valid, but shorter.
		for (size_t cut = 1; cut < s.packed.size(); cut++) {
			const Bytes head(s.packed.begin(), s.packed.begin() + cut);
			const int64_t result = unpack(head, s.mode, out);
			if (s.mode == Compression::MODE_FASTLZ) {
				EXPECT_LT(result, int64_t(s.plain.size())) << cut;
			} else {
				EXPECT_EQ(result, -1) << cut;
			}
		}

		// Flipped bytes: any answer within the destination, or a failure.
		uint32_t pick = 12345;
		for (int round = 0; round < 400; round++) {
			Bytes bad = s.packed;
			for (int flips = 0; flips < 1 + round % 3; flips++) {
				pick = pick * 1103515245u + 12345u;
				const size_t at = (pick >> 8) % bad.size();
				bad[at] ^= uint8_t(1 + (pick >> 24) % 255);
			}
			const int64_t result = unpack(bad, s.mode, out);
			EXPECT_GE(result, -1);
			EXPECT_LE(result, int64_t(out.size()));
		}
	}

	// Pure noise, for every decoder and a few destination sizes.
	for (uint32_t seed = 0; seed < 200; seed++) {
		const Bytes noise = make_random(1 + seed * 7, seed + 100);
		for (Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
			Bytes out(seed % 3 == 0 ? 0 : 64 + seed * 11);
			const int64_t result = unpack(noise, mode, out);
			EXPECT_GE(result, -1);
			EXPECT_LE(result, int64_t(out.size()));
		}
	}
}

TEST_F(CompressionTest, BrotliDecodesButNeverCompresses) {
	const Bytes plain = brotli_text_plain();
	Bytes out(plain.size());
	EXPECT_EQ(unpack(Bytes(std::begin(BROTLI_TEXT), std::end(BROTLI_TEXT)), Compression::MODE_BROTLI, out), int64_t(plain.size()));
	EXPECT_EQ(out, plain);

	reports.clear();
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(100, Compression::MODE_BROTLI), -1);
	Bytes dst(200);
	EXPECT_EQ(Compression::compress(dst.data(), plain.data(), int64_t(plain.size()), Compression::MODE_BROTLI), -1);
	ASSERT_EQ(reports.size(), 2u);
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.message, "Only brotli decompression is supported.");
	}
	EXPECT_EQ(reports[0].function, "get_max_compressed_buffer_size");
	EXPECT_EQ(reports[1].function, "compress");
}

TEST_F(CompressionTest, RefusesUnknownModesAndOversizedBuffers) {
	const int64_t two_gib = int64_t(1) << 31;
	uint8_t buffer[16] = {};
	const Mode unknown = Mode(5);
	const struct {
		const char *name;
		int64_t (*call)(uint8_t *, int64_t, Mode);
		int64_t size;
		Mode mode;
	} refusals[] = {
		{ "bound, unknown mode", [](uint8_t *, int64_t p_size, Mode p_mode) { return Compression::get_max_compressed_buffer_size(p_size, p_mode); }, 10, unknown },
		{ "compress, unknown mode", [](uint8_t *p_buf, int64_t p_size, Mode p_mode) { return Compression::compress(p_buf, p_buf, p_size, p_mode); }, 10, unknown },
		{ "decompress, unknown mode", [](uint8_t *p_buf, int64_t p_size, Mode p_mode) { return Compression::decompress(p_buf, p_size, p_buf, p_size, p_mode); }, 10, unknown },
		{ "bound, fastlz 2 GiB", [](uint8_t *, int64_t p_size, Mode p_mode) { return Compression::get_max_compressed_buffer_size(p_size, p_mode); }, two_gib, Compression::MODE_FASTLZ },
		{ "bound, deflate 2 GiB", [](uint8_t *, int64_t p_size, Mode p_mode) { return Compression::get_max_compressed_buffer_size(p_size, p_mode); }, two_gib, Compression::MODE_DEFLATE },
		{ "bound, gzip 2 GiB", [](uint8_t *, int64_t p_size, Mode p_mode) { return Compression::get_max_compressed_buffer_size(p_size, p_mode); }, two_gib, Compression::MODE_GZIP },
		{ "compress, gzip 2 GiB", [](uint8_t *p_buf, int64_t p_size, Mode p_mode) { return Compression::compress(p_buf, p_buf, p_size, p_mode); }, two_gib, Compression::MODE_GZIP },
		{ "compress, fastlz 2 GiB", [](uint8_t *p_buf, int64_t p_size, Mode p_mode) { return Compression::compress(p_buf, p_buf, p_size, p_mode); }, two_gib, Compression::MODE_FASTLZ },
		{ "decompress into 2 GiB, fastlz", [](uint8_t *p_buf, int64_t p_size, Mode p_mode) { return Compression::decompress(p_buf, p_size, p_buf, 4, p_mode); }, two_gib, Compression::MODE_FASTLZ },
		{ "decompress into 2 GiB, deflate", [](uint8_t *p_buf, int64_t p_size, Mode p_mode) { return Compression::decompress(p_buf, p_size, p_buf, 4, p_mode); }, two_gib, Compression::MODE_DEFLATE },
		{ "decompress into 2 GiB, gzip", [](uint8_t *p_buf, int64_t p_size, Mode p_mode) { return Compression::decompress(p_buf, p_size, p_buf, 4, p_mode); }, two_gib, Compression::MODE_GZIP },
	};
	for (const auto &r : refusals) {
		SCOPED_TRACE(r.name);
		reports.clear();
		EXPECT_EQ(r.call(buffer, r.size, r.mode), -1);
		EXPECT_EQ(reports.size(), 1u);
	}
	{
		reports.clear();
		EXPECT_EQ(Compression::decompress(buffer, 10, buffer, 10, unknown), -1);
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].error, "Method/function failed. Returning: -1");
	}
	// Just under 2 GiB is accepted, and zstd has no such limit.
	EXPECT_GT(Compression::get_max_compressed_buffer_size(two_gib - 1, Compression::MODE_FASTLZ), two_gib - 1);
	EXPECT_GT(Compression::get_max_compressed_buffer_size(two_gib - 1, Compression::MODE_DEFLATE), two_gib - 1);
	EXPECT_GT(Compression::get_max_compressed_buffer_size(two_gib, Compression::MODE_ZSTD), two_gib);
}

// decompress_dynamic: the streams for the limit checks inflate to 1 MiB.
class CompressionDynamicTest : public CompressionTest {
protected:
	struct Bomb {
		Mode mode;
		Bytes packed;
	};
	std::vector<Bomb> bombs;
	const Bytes zeros = Bytes(size_t(BROTLI_ZEROS_SIZE), 0);

	void SetUp() override {
		CompressionTest::SetUp();
		bombs.push_back({ Compression::MODE_DEFLATE, pack(zeros, Compression::MODE_DEFLATE) });
		bombs.push_back({ Compression::MODE_GZIP, pack(zeros, Compression::MODE_GZIP) });
		bombs.push_back({ Compression::MODE_BROTLI, Bytes(std::begin(BROTLI_ZEROS), std::end(BROTLI_ZEROS)) });
	}

	static int run(const Bytes &p_src, int64_t p_max, Mode p_mode, Vector<uint8_t> &r_out) {
		return Compression::decompress_dynamic(&r_out, p_max, p_src.data(), int64_t(p_src.size()), p_mode);
	}
	static Bytes to_bytes(const Vector<uint8_t> &p_vector) {
		return Bytes(p_vector.ptr(), p_vector.ptr() + p_vector.size());
	}
};

TEST_F(CompressionDynamicTest, GrowsToTheOutputAndStopsAtTheLimit) {
	const struct {
		const char *name;
		int64_t max;
		int result;
	} limits[] = {
		{ "no limit", -1, 0 },
		{ "any negative limit", -12345, 0 },
		{ "limit at the size", BROTLI_ZEROS_SIZE, 0 },
		{ "limit one byte under", BROTLI_ZEROS_SIZE - 1, -5 },
		{ "limit inside the first chunk", 1000, -5 },
		{ "limit zero", 0, -5 },
	};
	for (const Bomb &bomb : bombs) {
		for (const auto &l : limits) {
			SCOPED_TRACE(std::string(mode_name(bomb.mode)) + ", " + l.name);
			Vector<uint8_t> out;
			out.push_back(7); // must not survive
			reports.clear();
			EXPECT_EQ(run(bomb.packed, l.max, bomb.mode, out), l.result);
			if (l.result == 0) {
				EXPECT_EQ(to_bytes(out), zeros);
			} else {
				EXPECT_TRUE(out.is_empty());
			}
			EXPECT_TRUE(reports.empty());
		}
	}
}

TEST_F(CompressionDynamicTest, SmallAndEmptyOutputs) {
	const Bytes text = make_text(777);
	const struct {
		const char *name;
		Mode mode;
		Bytes packed;
		Bytes plain;
	} cases[] = {
		{ "deflate text", Compression::MODE_DEFLATE, pack(text, Compression::MODE_DEFLATE), text },
		{ "gzip text", Compression::MODE_GZIP, pack(text, Compression::MODE_GZIP), text },
		{ "brotli text", Compression::MODE_BROTLI, Bytes(std::begin(BROTLI_TEXT), std::end(BROTLI_TEXT)), brotli_text_plain() },
		{ "deflate of nothing", Compression::MODE_DEFLATE, pack(Bytes(), Compression::MODE_DEFLATE), Bytes() },
		{ "gzip of nothing", Compression::MODE_GZIP, pack(Bytes(), Compression::MODE_GZIP), Bytes() },
		{ "brotli of nothing", Compression::MODE_BROTLI, Bytes(std::begin(BROTLI_EMPTY), std::end(BROTLI_EMPTY)), Bytes() },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Vector<uint8_t> out;
		EXPECT_EQ(run(c.packed, -1, c.mode, out), 0);
		EXPECT_EQ(to_bytes(out), c.plain);
		EXPECT_EQ(run(c.packed, int64_t(c.plain.size()), c.mode, out), 0);
		EXPECT_EQ(to_bytes(out), c.plain);

		// Truncated and corrupted streams give -3 and an empty vector.
		for (size_t cut = 1; cut < c.packed.size(); cut++) {
			out.push_back(1);
			EXPECT_EQ(run(Bytes(c.packed.begin(), c.packed.begin() + cut), -1, c.mode, out), -3) << cut;
			EXPECT_TRUE(out.is_empty());
		}
	}
	Vector<uint8_t> out;
	const Bytes garbage = make_random(300, 77);
	for (Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		SCOPED_TRACE(mode_name(mode));
		out.push_back(1);
		EXPECT_EQ(run(garbage, -1, mode, out), -3);
		EXPECT_TRUE(out.is_empty());
	}
}

TEST_F(CompressionDynamicTest, RefusalsAndTheirReports) {
	const Bytes some = pack(make_text(100), Compression::MODE_DEFLATE);
	{
		reports.clear();
		Vector<uint8_t> out;
		out.push_back(1);
		EXPECT_EQ(run(Bytes(), -1, Compression::MODE_DEFLATE, out), -3);
		EXPECT_TRUE(out.is_empty());
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].error, "Condition \"p_src_size <= 0\" is true. Returning: (-3)");
		EXPECT_EQ(reports[0].function, "decompress_dynamic");
	}
	for (Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_ZSTD, Mode(9) }) {
		SCOPED_TRACE(int(mode));
		reports.clear();
		Vector<uint8_t> out;
		out.push_back(1);
		EXPECT_EQ(run(some, -1, mode, out), -1);
		EXPECT_TRUE(out.is_empty());
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].message, "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");
	}
}

} // namespace
