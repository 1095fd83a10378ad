#include "core/io/fastlz.h"

#include "core/os/memory.h"

#include <cstring>

namespace {

constexpr int HASH_LOG = 14;
constexpr uint32_t HASH_SIZE = 1u << HASH_LOG;
constexpr int64_t MIN_MATCH = 3;
constexpr int64_t MAX_LITERAL_RUN = 32;
// Level 1: one extra length byte on top of 9.
constexpr int64_t LEVEL_1_MAX_MATCH = 264;
// Offsets that fit the 13 bits of a near match.
constexpr int64_t NEAR_OFFSET_LIMIT = 8191;
constexpr int64_t LEVEL_1_MAX_DISTANCE = NEAR_OFFSET_LIMIT + 1;
constexpr int64_t LEVEL_2_MAX_DISTANCE = NEAR_OFFSET_LIMIT + 65535 + 1;
// A far match costs four bytes, so shorter ones would not pay.
constexpr int64_t LEVEL_2_MIN_FAR_MATCH = 5;

inline uint32_t read3(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

inline uint32_t hash3(uint32_t p_value) {
	return (p_value * 2654435761u) >> (32 - HASH_LOG);
}

uint8_t *emit_literals(uint8_t *p_op, const uint8_t *p_src, int64_t p_count) {
	while (p_count > 0) {
		const int64_t run = p_count < MAX_LITERAL_RUN ? p_count : MAX_LITERAL_RUN;
		*p_op++ = uint8_t(run - 1);
		memcpy(p_op, p_src, size_t(run));
		p_op += run;
		p_src += run;
		p_count -= run;
	}
	return p_op;
}

uint8_t *emit_match(uint8_t *p_op, int p_level, int64_t p_length, int64_t p_distance) {
	int64_t offset = p_distance - 1;
	const bool far = p_level == 2 && offset >= NEAR_OFFSET_LIMIT;
	const uint32_t high = far ? 31u : uint32_t(offset >> 8);
	if (p_length <= 8) {
		*p_op++ = uint8_t((uint32_t(p_length - 2) << 5) | high);
	} else {
		*p_op++ = uint8_t((7u << 5) | high);
		int64_t rest = p_length - 9;
		if (p_level == 2) {
			while (rest >= 255) {
				*p_op++ = 255;
				rest -= 255;
			}
		}
		*p_op++ = uint8_t(rest);
	}
	if (far) {
		offset -= NEAR_OFFSET_LIMIT;
		*p_op++ = 255;
		*p_op++ = uint8_t(offset >> 8);
		*p_op++ = uint8_t(offset & 255);
	} else {
		*p_op++ = uint8_t(offset & 255);
	}
	return p_op;
}

} // namespace

int64_t FastLZ::get_max_compressed_size(int64_t p_size) {
	// Literal runs cost one byte per 32; every match saves at least the byte
	// its split of a run costs.
	const int64_t bound = p_size + p_size / 20 + 2;
	return bound < 66 ? 66 : bound;
}

int64_t FastLZ::compress(const uint8_t *p_src, int64_t p_size, uint8_t *p_dst) {
	if (p_size <= 0) {
		return 0;
	}
	const int level = p_size < LEVEL_2_THRESHOLD ? 1 : 2;
	const int64_t max_distance = level == 1 ? LEVEL_1_MAX_DISTANCE : LEVEL_2_MAX_DISTANCE;
	uint8_t *op = p_dst;

	if (p_size > MIN_MATCH) {
		// Positions plus one; 0 marks an empty slot.
		uint32_t *table = static_cast<uint32_t *>(Memory::alloc_static_zeroed(sizeof(uint32_t) * HASH_SIZE));
		int64_t anchor = 0;
		int64_t ip = 0;
		const int64_t last = p_size - MIN_MATCH;
		while (ip <= last) {
			const uint32_t seq = read3(p_src + ip);
			const uint32_t h = hash3(seq);
			const int64_t ref = int64_t(table[h]) - 1;
			table[h] = uint32_t(ip + 1);
			const int64_t distance = ip - ref;
			if (ref < 0 || distance > max_distance || read3(p_src + ref) != seq) {
				ip++;
				continue;
			}
			int64_t length = MIN_MATCH;
			const int64_t length_cap = level == 1 ? LEVEL_1_MAX_MATCH : p_size - ip;
			while (length < length_cap && ip + length < p_size && p_src[ref + length] == p_src[ip + length]) {
				length++;
			}
			if (level == 2 && distance > NEAR_OFFSET_LIMIT && length < LEVEL_2_MIN_FAR_MATCH) {
				ip++;
				continue;
			}
			op = emit_literals(op, p_src + anchor, ip - anchor);
			op = emit_match(op, level, length, distance);
			ip += length;
			anchor = ip;
			// Remember the match's tail so that the next repeat finds it.
			for (int64_t k = ip - 2; k < ip; k++) {
				if (k <= last) {
					table[hash3(read3(p_src + k))] = uint32_t(k + 1);
				}
			}
		}
		Memory::free_static(table);
		op = emit_literals(op, p_src + anchor, p_size - anchor);
	} else {
		op = emit_literals(op, p_src, p_size);
	}

	// The first instruction is always a literal run; its top bits say the level.
	p_dst[0] |= uint8_t((level - 1) << 5);
	return op - p_dst;
}

int64_t FastLZ::decompress(const uint8_t *p_src, int64_t p_size, uint8_t *p_dst, int64_t p_dst_capacity) {
	if (p_size <= 0) {
		return 0;
	}
	if (p_src == nullptr || p_dst_capacity < 0 || (p_dst == nullptr && p_dst_capacity > 0)) {
		return -1;
	}
	const int level = (p_src[0] >> 5) + 1;
	if (level > 2) {
		return -1;
	}
	const uint8_t *ip = p_src;
	const uint8_t *const ip_end = p_src + p_size;
	uint8_t *op = p_dst;
	// Pointer arithmetic past the end is undefined, so room is compared as counts.
	int64_t out = 0;

	uint32_t ctrl = *ip++ & 31u;
	bool first = true;
	for (;;) {
		if (!first) {
			if (ip == ip_end) {
				break;
			}
			ctrl = *ip++;
		}
		first = false;
		const uint32_t kind = ctrl >> 5;
		if (kind == 0) {
			const int64_t run = int64_t(ctrl) + 1;
			if (ip_end - ip < run || p_dst_capacity - out < run) {
				return -1;
			}
			memcpy(op, ip, size_t(run));
			ip += run;
			op += run;
			out += run;
			continue;
		}

		int64_t length = int64_t(kind) + 2;
		int64_t offset = int64_t(ctrl & 31u) << 8;
		if (kind == 7) {
			if (level == 1) {
				if (ip == ip_end) {
					return -1;
				}
				length += *ip++;
			} else {
				uint8_t code;
				do {
					if (ip == ip_end) {
						return -1;
					}
					code = *ip++;
					length += code;
				} while (code == 255);
			}
		}
		if (ip == ip_end) {
			return -1;
		}
		const uint8_t low = *ip++;
		offset += low;
		if (level == 2 && offset == NEAR_OFFSET_LIMIT) {
			if (ip_end - ip < 2) {
				return -1;
			}
			offset += (int64_t(ip[0]) << 8) | int64_t(ip[1]);
			ip += 2;
		}
		const int64_t distance = offset + 1;
		if (distance > out || p_dst_capacity - out < length) {
			return -1;
		}
		const uint8_t *ref = op - distance;
		if (distance >= length) {
			memcpy(op, ref, size_t(length));
			op += length;
		} else {
			// Overlapping copy: the bytes being written are read again.
			for (int64_t i = 0; i < length; i++) {
				*op++ = *ref++;
			}
		}
		out += length;
	}
	return out;
}
