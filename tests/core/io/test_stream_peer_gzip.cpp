#include "core/io/stream_peer_gzip.h"

#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Deterministic bytes drawn from an alphabet of p_symbols values: 256 gives
// data deflate cannot shrink, 16 data that shrinks to about half.
Bytes noise(size_t p_count, uint32_t p_symbols, uint32_t p_seed = 12345) {
	Bytes out(p_count);
	uint32_t state = p_seed;
	for (size_t i = 0; i < p_count; i++) {
		state = state * 1664525u + 1013904223u;
		out[i] = uint8_t((state >> 24) % p_symbols);
	}
	return out;
}

Bytes text_bytes(const char *p_text) {
	return Bytes(p_text, p_text + strlen(p_text));
}

Bytes read_all(StreamPeerGZIP &p_peer) {
	Bytes out(size_t(p_peer.get_available_bytes()));
	int received = 0;
	EXPECT_EQ(p_peer.get_partial_data(out.data(), int(out.size()), received), OK);
	EXPECT_EQ(received, int(out.size()));
	return out;
}

// Pushes all of p_input through a started peer in chunks, reading output
// whenever the ring pushes back; the result includes finish for compression.
Bytes transform(StreamPeerGZIP &p_peer, const Bytes &p_input, bool p_compress, size_t p_chunk) {
	Bytes out;
	size_t pos = 0;
	while (pos < p_input.size()) {
		const int len = int(std::min(p_chunk, p_input.size() - pos));
		int sent = 0;
		EXPECT_EQ(p_peer.put_partial_data(p_input.data() + pos, len, sent), OK);
		pos += size_t(sent);
		const Bytes got = read_all(p_peer);
		out.insert(out.end(), got.begin(), got.end());
		if (sent == 0 && got.empty()) {
			ADD_FAILURE() << "no progress at " << pos;
			return out;
		}
	}
	if (p_compress) {
		EXPECT_EQ(p_peer.finish(), OK);
		const Bytes got = read_all(p_peer);
		out.insert(out.end(), got.begin(), got.end());
	}
	return out;
}

Bytes compress(const Bytes &p_input, bool p_use_deflate) {
	StreamPeerGZIP peer;
	EXPECT_EQ(peer.start_compression(p_use_deflate), OK);
	// finish needs all held-back output to fit the scratch buffer, which
	// grows to the largest put: large puts keep it big enough.
	return transform(peer, p_input, true, 32768);
}

const char *const FAILED_INFLATE = "Condition \"err != 0 && err != 1\" is true. Returning: FAILED";

class StreamPeerGZIPTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
};

TEST_F(StreamPeerGZIPTest, RoundTripsInBothFormats) {
	struct Case {
		bool use_deflate;
		uint8_t magic0;
		int magic1; // -1: not checked
	};
	const Case cases[] = { { false, 0x1F, 0x8B }, { true, 0x78, -1 } };
	const Bytes inputs[] = {
		text_bytes("The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog."),
		Bytes(),
		noise(300000, 256),
	};
	for (const Case &c : cases) {
		for (const Bytes &input : inputs) {
			SCOPED_TRACE(testing::Message() << "deflate " << c.use_deflate << " size " << input.size());
			const Bytes packed = compress(input, c.use_deflate);
			ASSERT_GE(packed.size(), 2u);
			EXPECT_EQ(packed[0], c.magic0);
			if (c.magic1 >= 0) {
				EXPECT_EQ(packed[1], uint8_t(c.magic1));
			}
			StreamPeerGZIP peer;
			ASSERT_EQ(peer.start_decompression(c.use_deflate), OK);
			// Odd small chunks split headers and blocks at awkward places.
			EXPECT_EQ(transform(peer, packed, false, 777), input);
		}
	}
}

TEST_F(StreamPeerGZIPTest, ForeignFormatIsRefused) {
	const Bytes input = text_bytes("some text that is compressed in one format and read in the other");
	for (bool packed_deflate : { false, true }) {
		const Bytes packed = compress(input, packed_deflate);
		StreamPeerGZIP peer;
		ASSERT_EQ(peer.start_decompression(!packed_deflate), OK);
		Error err = OK;
		const std::string reports = capture_reports([&] { err = peer.put_data(packed.data(), int(packed.size())); });
		EXPECT_EQ(err, FAILED);
		EXPECT_NE(reports.find(FAILED_INFLATE), std::string::npos) << reports;
	}
}

TEST_F(StreamPeerGZIPTest, CorruptDataFailsAfterTheGoodPrefix) {
	Bytes packed = compress(noise(5000, 16), false);
	// Damage the block header just after the 10-byte gzip header.
	packed[10] = 0xFF;
	packed[11] = 0xFF;
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_decompression(), OK);
	Error err = OK;
	const std::string reports = capture_reports([&] { err = peer.put_data(packed.data(), int(packed.size())); });
	EXPECT_EQ(err, FAILED);
	EXPECT_NE(reports.find(FAILED_INFLATE), std::string::npos) << reports;
}

TEST_F(StreamPeerGZIPTest, StartAndIdleErrors) {
	StreamPeerGZIP peer;
	const uint8_t byte = 1;
	int count = -1;
	std::string reports = capture_reports([&] {
		EXPECT_EQ(peer.put_partial_data(&byte, 1, count), ERR_UNCONFIGURED);
		EXPECT_EQ(peer.put_data(&byte, 1), ERR_UNCONFIGURED);
	});
	EXPECT_NE(reports.find("Parameter \"ctx\" is null."), std::string::npos) << reports;

	reports = capture_reports([&] { EXPECT_EQ(peer.finish(), ERR_UNAVAILABLE); });
	EXPECT_NE(reports.find("Condition \"!ctx || !compressing\" is true. Returning: ERR_UNAVAILABLE"), std::string::npos) << reports;

	for (int size : { 0, -1, -65535 }) {
		reports = capture_reports([&] { EXPECT_EQ(peer.start_compression(false, size), ERR_INVALID_PARAMETER); });
		EXPECT_NE(reports.find("Condition \"buffer_size <= 0\" is true. Returning: ERR_INVALID_PARAMETER | Invalid buffer size. It should be a positive integer."), std::string::npos) << reports;
	}
	// Sizes whose ring would not fit 32-bit sizes are refused too.
	for (int size : { (1 << 30) + 1, 2147483647 }) {
		reports = capture_reports([&] { EXPECT_EQ(peer.start_decompression(false, size), ERR_INVALID_PARAMETER); });
		EXPECT_NE(reports.find("Invalid buffer size. It should be at most 1073741824."), std::string::npos) << reports;
	}
	// A refused size leaves the peer idle.
	ASSERT_EQ(peer.start_decompression(), OK);
	reports = capture_reports([&] {
		EXPECT_EQ(peer.start_compression(), ERR_ALREADY_IN_USE);
		EXPECT_EQ(peer.start_decompression(), ERR_ALREADY_IN_USE);
	});
	EXPECT_NE(reports.find("Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << reports;

	reports = capture_reports([&] { EXPECT_EQ(peer.finish(), ERR_UNAVAILABLE); });
	EXPECT_NE(reports.find("!ctx || !compressing"), std::string::npos) << reports;

	reports = capture_reports([&] { EXPECT_EQ(peer.put_partial_data(&byte, -1, count), ERR_INVALID_PARAMETER); });
	EXPECT_NE(reports.find("Condition \"p_bytes < 0\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << reports;
	count = -1;
	EXPECT_EQ(peer.put_partial_data(&byte, 0, count), OK);
	EXPECT_EQ(count, 0);
}

TEST_F(StreamPeerGZIPTest, ReadsWorkWithoutAStream) {
	StreamPeerGZIP peer;
	uint8_t out[4] = {};
	int received = -1;
	EXPECT_EQ(peer.get_available_bytes(), 0);
	EXPECT_EQ(peer.get_data(out, 0), OK);
	EXPECT_EQ(peer.get_partial_data(out, 4, received), OK);
	EXPECT_EQ(received, 0);
	std::string reports = capture_reports([&] { EXPECT_EQ(peer.get_data(out, 1), ERR_UNAVAILABLE); });
	EXPECT_NE(reports.find("Condition \"p_bytes != received\" is true. Returning: ERR_UNAVAILABLE"), std::string::npos) << reports;
	reports = capture_reports([&] {
		EXPECT_EQ(peer.get_partial_data(out, -1, received), ERR_INVALID_PARAMETER);
		EXPECT_EQ(peer.get_data(out, -1), ERR_INVALID_PARAMETER);
	});
	EXPECT_NE(reports.find("Condition \"p_bytes < 0\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << reports;
}

TEST_F(StreamPeerGZIPTest, GetDataReadsWhatIsThereEvenWhenShort) {
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_compression(), OK);
	const Bytes input = text_bytes("abc");
	ASSERT_EQ(peer.put_data(input.data(), int(input.size())), OK);
	ASSERT_EQ(peer.finish(), OK);
	const int available = peer.get_available_bytes();
	ASSERT_GT(available, 2);
	std::vector<uint8_t> out(size_t(available) + 5);
	capture_reports([&] { EXPECT_EQ(peer.get_data(out.data(), available + 5), ERR_UNAVAILABLE); });
	EXPECT_EQ(peer.get_available_bytes(), 0);
	EXPECT_EQ(out[0], 0x1F);
	EXPECT_EQ(out[1], 0x8B);
}

TEST_F(StreamPeerGZIPTest, SmallRingsTakeNoInput) {
	struct Case {
		int buffer_size;
		bool takes_input;
	};
	const Case cases[] = { { 1, false }, { 2, false }, { 1000, false }, { 1024, false }, { 1025, true }, { 2048, true } };
	const Bytes input = text_bytes("hello hello hello");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.buffer_size);
		for (bool compress_dir : { true, false }) {
			StreamPeerGZIP peer;
			ASSERT_EQ(compress_dir ? peer.start_compression(false, c.buffer_size) : peer.start_decompression(false, c.buffer_size), OK);
			int sent = -1;
			if (c.takes_input) {
				// Plain text is no gzip stream: decompression takes its first
				// bytes and then fails, compression takes all of it.
				if (compress_dir) {
					EXPECT_EQ(peer.put_partial_data(input.data(), int(input.size()), sent), OK);
					EXPECT_EQ(sent, int(input.size()));
				} else {
					capture_reports([&] { EXPECT_EQ(peer.put_partial_data(input.data(), int(input.size()), sent), FAILED); });
				}
				continue;
			}
			EXPECT_EQ(peer.put_partial_data(input.data(), int(input.size()), sent), OK);
			EXPECT_EQ(sent, 0);
			Error err = OK;
			const std::string reports = capture_reports([&] { err = peer.put_data(input.data(), int(input.size())); });
			EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
			EXPECT_NE(reports.find("Condition \"p_bytes != wrote\" is true. Returning: ERR_OUT_OF_MEMORY"), std::string::npos) << reports;
		}
	}
}

TEST_F(StreamPeerGZIPTest, FullRingStopsPutsUntilRead) {
	const Bytes input = noise(200000, 256);
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_compression(), OK);
	int sent = 0;
	ASSERT_EQ(peer.put_partial_data(input.data(), int(input.size()), sent), OK);
	EXPECT_GT(sent, 0);
	EXPECT_LT(sent, int(input.size()));
	// The put stopped with 1,024 bytes or fewer free in the 65,536-byte ring.
	EXPECT_GE(peer.get_available_bytes(), 65535 - 1024);
	EXPECT_LE(peer.get_available_bytes(), 65535);

	// Nothing more goes in until output is read.
	int again = -1;
	EXPECT_EQ(peer.put_partial_data(input.data() + sent, int(input.size()) - sent, again), OK);
	EXPECT_EQ(again, 0);
	capture_reports([&] { EXPECT_EQ(peer.put_data(input.data() + sent, int(input.size()) - sent), ERR_OUT_OF_MEMORY); });

	Bytes packed = read_all(peer);
	int more = 0;
	EXPECT_EQ(peer.put_partial_data(input.data() + sent, int(input.size()) - sent, more), OK);
	EXPECT_GT(more, 0);
	sent += more;
	const Bytes rest(input.begin() + sent, input.end());
	const Bytes tail = transform(peer, rest, true, 8192);
	const Bytes head = read_all(peer);
	packed.insert(packed.end(), head.begin(), head.end());
	packed.insert(packed.end(), tail.begin(), tail.end());

	StreamPeerGZIP unpack;
	ASSERT_EQ(unpack.start_decompression(), OK);
	// Decompressing in one big put also runs into the full ring.
	EXPECT_EQ(transform(unpack, packed, false, packed.size()), input);
}

TEST_F(StreamPeerGZIPTest, HighlyCompressedInputStaysWithinTheRing) {
	// A few kilobytes that inflate to megabytes must not make the peer grow.
	const Bytes zeros(4 * 1024 * 1024, 0);
	const Bytes packed = compress(zeros, false);
	ASSERT_LT(packed.size(), 16384u);
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_decompression(false, 4096), OK);
	size_t pos = 0;
	size_t out_total = 0;
	int rounds = 0;
	while (pos < packed.size() || peer.get_available_bytes() > 0) {
		int sent = 0;
		ASSERT_EQ(peer.put_partial_data(packed.data() + pos, int(packed.size() - pos), sent), OK);
		pos += size_t(sent);
		ASSERT_LE(peer.get_available_bytes(), 4095);
		const Bytes got = read_all(peer);
		for (uint8_t b : got) {
			ASSERT_EQ(b, 0);
		}
		out_total += got.size();
		ASSERT_LT(++rounds, 100000);
		if (sent == 0 && got.empty()) {
			break;
		}
	}
	EXPECT_EQ(pos, packed.size());
	EXPECT_EQ(out_total, zeros.size());
}

TEST_F(StreamPeerGZIPTest, FinishIsFinal) {
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_compression(), OK);
	const Bytes input = text_bytes("finish me");
	ASSERT_EQ(peer.put_data(input.data(), int(input.size())), OK);
	ASSERT_EQ(peer.finish(), OK);
	const int after_first = peer.get_available_bytes();
	EXPECT_GT(after_first, 0);
	EXPECT_EQ(peer.finish(), OK);
	EXPECT_EQ(peer.get_available_bytes(), after_first);
	Error err = OK;
	const std::string reports = capture_reports([&] { err = peer.put_data(input.data(), int(input.size())); });
	EXPECT_EQ(err, FAILED);
	EXPECT_NE(reports.find("Condition \"err != (p_close ? 1 : 0)\" is true. Returning: FAILED"), std::string::npos) << reports;
	// A new stream needs clear first.
	capture_reports([&] { EXPECT_EQ(peer.start_compression(), ERR_ALREADY_IN_USE); });

	peer.clear();
	EXPECT_EQ(peer.get_available_bytes(), 0);
	ASSERT_EQ(peer.start_decompression(), OK);
	EXPECT_EQ(peer.get_available_bytes(), 0);
	const Bytes packed = compress(input, false);
	EXPECT_EQ(transform(peer, packed, false, 3), input);
}

TEST_F(StreamPeerGZIPTest, FinishOutputThatDoesNotFit) {
	// The scratch buffer stays at 1,024 bytes with small puts, while deflate
	// holds back far more than that until the end.
	{
		const Bytes input = noise(8000, 256);
		StreamPeerGZIP peer;
		ASSERT_EQ(peer.start_compression(), OK);
		for (size_t pos = 0; pos < input.size(); pos += 1000) {
			ASSERT_EQ(peer.put_data(input.data() + pos, 1000), OK);
		}
		Error err = OK;
		const std::string reports = capture_reports([&] { err = peer.finish(); });
		EXPECT_EQ(err, FAILED);
		EXPECT_NE(reports.find("Condition \"err != (p_close ? 1 : 0)\" is true. Returning: FAILED"), std::string::npos) << reports;
	}
	// A large put grows the scratch buffer beyond the 2,048-byte ring: the
	// end of the stream is cut to what the ring holds.
	{
		const Bytes input = noise(8000, 16);
		StreamPeerGZIP peer;
		ASSERT_EQ(peer.start_compression(false, 2048), OK);
		ASSERT_EQ(peer.put_data(input.data(), int(input.size())), OK);
		Error err = OK;
		const std::string reports = capture_reports([&] { err = peer.finish(); });
		EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
		EXPECT_NE(reports.find("Condition \"wrote != to_write\" is true. Returning: ERR_OUT_OF_MEMORY"), std::string::npos) << reports;
		EXPECT_EQ(peer.get_available_bytes(), 2047);
	}
}

TEST_F(StreamPeerGZIPTest, InputAfterTheEndIsNotTaken) {
	const Bytes input = text_bytes("the end of the stream is here");
	const Bytes packed = compress(input, true);
	Bytes fed = packed;
	const Bytes extra = text_bytes("EXTRA TRAILING BYTES");
	fed.insert(fed.end(), extra.begin(), extra.end());
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_decompression(true), OK);
	int sent = 0;
	EXPECT_EQ(peer.put_partial_data(fed.data(), int(fed.size()), sent), OK);
	EXPECT_EQ(sent, int(packed.size()));
	EXPECT_EQ(read_all(peer), input);
	EXPECT_EQ(peer.put_partial_data(extra.data(), int(extra.size()), sent), OK);
	EXPECT_EQ(sent, 0);
}

TEST_F(StreamPeerGZIPTest, TypedValuesGoThroughTheStream) {
	Ref<StreamPeerGZIP> packer;
	packer.instantiate();
	ASSERT_EQ(packer->start_compression(), OK);
	packer->put_u32(0xDEADBEEF);
	packer->put_utf8_string(String("text"));
	ASSERT_EQ(packer->finish(), OK);
	const Bytes packed = read_all(*packer.ptr());

	Ref<StreamPeerGZIP> unpacker;
	unpacker.instantiate();
	ASSERT_EQ(unpacker->start_decompression(), OK);
	ASSERT_EQ(unpacker->put_data(packed.data(), int(packed.size())), OK);
	EXPECT_EQ(unpacker->get_u32(), 0xDEADBEEFu);
	EXPECT_EQ(unpacker->get_utf8_string(), String("text"));
}

TEST_F(StreamPeerGZIPTest, ScriptInterface) {
	ClassDB::register_class<StreamPeerGZIP>();
	Object *obj = ClassDB::instantiate(StringName("StreamPeerGZIP"));
	ASSERT_NE(obj, nullptr);
	Ref<StreamPeerGZIP> peer(static_cast<StreamPeerGZIP *>(obj));
	Callable::CallError ce;
	// Defaults: gzip with a 65,536-byte ring.
	Variant ret = peer->callp(StringName("start_compression"), nullptr, 0, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(ret), int64_t(OK));
	ret = peer->callp(StringName("finish"), nullptr, 0, ce);
	EXPECT_EQ(int64_t(ret), int64_t(OK));
	EXPECT_EQ(read_all(*peer.ptr())[0], 0x1F);
	peer->callp(StringName("clear"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant args[] = { Variant(true), Variant(int64_t(0)) };
	const Variant *ptrs[] = { &args[0], &args[1] };
	capture_reports([&] { ret = peer->callp(StringName("start_decompression"), ptrs, 2, ce); });
	EXPECT_EQ(int64_t(ret), int64_t(ERR_INVALID_PARAMETER));
}

} // namespace
