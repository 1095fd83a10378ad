#include "core/templates/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string read_all(RingBuffer<uint8_t> &p_ring) {
	std::string out(size_t(p_ring.data_left()), '\0');
	p_ring.read(reinterpret_cast<uint8_t *>(out.data()), int32_t(out.size()));
	return out;
}

int32_t write_text(RingBuffer<uint8_t> &p_ring, const std::string &p_text) {
	return p_ring.write(reinterpret_cast<const uint8_t *>(p_text.data()), int32_t(p_text.size()));
}

TEST(RingBufferTest, OneSlotStaysFree) {
	RingBuffer<uint8_t> ring(3);
	EXPECT_EQ(ring.size(), 8);
	EXPECT_EQ(ring.space_left(), 7);
	EXPECT_EQ(write_text(ring, "abcdefghij"), 7);
	EXPECT_EQ(ring.space_left(), 0);
	EXPECT_EQ(ring.data_left(), 7);

	// A one-slot ring holds nothing.
	RingBuffer<uint8_t> tiny(0);
	EXPECT_EQ(write_text(tiny, "x"), 0);
	EXPECT_EQ(tiny.data_left(), 0);
}

TEST(RingBufferTest, WrapsAndPeeks) {
	RingBuffer<uint8_t> ring(3);
	write_text(ring, "12345");
	uint8_t skip[4];
	EXPECT_EQ(ring.read(skip, 4), 4);
	// Read 4, write 5 more: the run now wraps round the end.
	EXPECT_EQ(write_text(ring, "6789A"), 5);
	EXPECT_EQ(ring.data_left(), 6);
	EXPECT_EQ(ring.space_left(), 1);

	uint8_t peek[3] = {};
	EXPECT_EQ(ring.copy(peek, 2, 3), 3);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(peek), 3), "789");
	EXPECT_EQ(ring.copy(peek, 5, 3), 1);
	EXPECT_EQ(ring.copy(peek, 6, 3), 0);
	EXPECT_EQ(ring.read(peek, 2, false), 2);
	EXPECT_EQ(ring.data_left(), 6);

	EXPECT_EQ(ring.advance_read(1), 1);
	EXPECT_EQ(read_all(ring), "6789A");
	EXPECT_EQ(ring.advance_read(3), 0);
}

TEST(RingBufferTest, GrowingKeepsAWrappedRun) {
	RingBuffer<uint8_t> ring(2);
	write_text(ring, "ab");
	uint8_t skip[2];
	ring.read(skip, 2);
	write_text(ring, "cde"); // c, d at the end, e wrapped to the front
	ring.resize(4);
	EXPECT_EQ(ring.data_left(), 3);
	EXPECT_EQ(write_text(ring, "fgh"), 3);
	EXPECT_EQ(read_all(ring), "cdefgh");
}

TEST(RingBufferTest, DiscardAndClear) {
	RingBuffer<uint8_t> ring(4);
	write_text(ring, "abc");
	ring.discard_input();
	EXPECT_EQ(ring.data_left(), 0);
	write_text(ring, "de");
	EXPECT_EQ(read_all(ring), "de");
	write_text(ring, "f");
	ring.clear();
	EXPECT_EQ(ring.data_left(), 0);
	EXPECT_EQ(ring.space_left(), 15);
}

} // namespace
