#pragma once

// RingBuffer<T>: a ring of 2^p elements over a growable array, with a read
// and a write position kept inside the ring. One slot always stays free so
// that equal positions mean "empty": the ring holds at most 2^p - 1
// elements. Writes copy only what fits; reads copy only what is there. No
// locking: one thread at a time.

#include "core/templates/vector.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
class RingBuffer {
	Vector<T> data;
	int32_t read_pos = 0;
	int32_t write_pos = 0;
	int32_t size_mask = 0;

	int32_t _capacity() const { return size_mask + 1; }

	static void _copy_n(T *p_dst, const T *p_src, int32_t p_count) {
		if constexpr (std::is_trivially_copyable_v<T>) {
			memcpy(p_dst, p_src, size_t(p_count) * sizeof(T));
		} else {
			for (int32_t i = 0; i < p_count; i++) {
				p_dst[i] = p_src[i];
			}
		}
	}

public:
	// Elements that can be written before the ring is full.
	int32_t space_left() const {
		if (read_pos > write_pos) {
			return read_pos - write_pos - 1;
		}
		if (read_pos == write_pos) {
			return size_mask;
		}
		return _capacity() + read_pos - write_pos - 1;
	}

	// Elements buffered and not yet read.
	int32_t data_left() const {
		return size_mask - space_left();
	}

	// Size of the ring (2^p); one slot of it is never used.
	int32_t size() const { return _capacity(); }

	// Makes the ring 2^p_power elements. Buffered elements survive a growth;
	// shrinking below what is buffered loses elements.
	void resize(int p_power) {
		const int32_t old_size = data.size() == 0 ? 0 : _capacity();
		const int32_t new_size = int32_t(1) << p_power;
		const int32_t mask = new_size - 1;
		data.resize(new_size);
		if (old_size > 0 && old_size < new_size && read_pos > write_pos) {
			// The buffered run wraps round the old end: the part at the
			// front moves behind it, so the run is contiguous in the new ring.
			T *w = data.ptrw();
			for (int32_t i = 0; i < write_pos; i++) {
				w[(old_size + i) & mask] = w[i];
			}
			write_pos = (old_size + write_pos) & mask;
		} else {
			read_pos &= mask;
			write_pos &= mask;
		}
		size_mask = mask;
	}

	// Copies min(p_size, space_left()) elements in; returns the count.
	int32_t write(const T *p_src, int32_t p_size) {
		int32_t left = p_size < space_left() ? p_size : space_left();
		const int32_t total = left;
		int32_t src = 0;
		T *w = data.ptrw();
		while (left > 0) {
			const int32_t chunk = MIN(_capacity() - write_pos, left);
			_copy_n(w + write_pos, p_src + src, chunk);
			src += chunk;
			left -= chunk;
			write_pos = (write_pos + chunk) & size_mask;
		}
		return total;
	}

	// Copies min(p_size, data_left()) elements out; only looks when
	// p_advance is false. Returns the count.
	int32_t read(T *p_dst, int32_t p_size, bool p_advance = true) {
		int32_t left = p_size < data_left() ? p_size : data_left();
		const int32_t total = left;
		int32_t pos = read_pos;
		int32_t dst = 0;
		const T *r = data.ptr();
		while (left > 0) {
			const int32_t chunk = MIN(_capacity() - pos, left);
			if (p_dst != nullptr) {
				_copy_n(p_dst + dst, r + pos, chunk);
			}
			dst += chunk;
			left -= chunk;
			pos = (pos + chunk) & size_mask;
		}
		if (p_advance) {
			read_pos = pos;
		}
		return total;
	}

	// Copies up to p_size elements that start p_offset behind the read
	// position, without consuming; returns the count copied.
	int32_t copy(T *p_dst, int32_t p_offset, int32_t p_size) const {
		const int32_t available = data_left() - p_offset;
		if (p_offset < 0 || available <= 0) {
			return 0;
		}
		int32_t left = p_size < available ? p_size : available;
		const int32_t total = left;
		int32_t pos = (read_pos + p_offset) & size_mask;
		int32_t dst = 0;
		const T *r = data.ptr();
		while (left > 0) {
			const int32_t chunk = MIN(_capacity() - pos, left);
			_copy_n(p_dst + dst, r + pos, chunk);
			dst += chunk;
			left -= chunk;
			pos = (pos + chunk) & size_mask;
		}
		return total;
	}

	// Skips min(p_n, data_left()) elements; returns the count skipped.
	int32_t advance_read(int32_t p_n) {
		const int32_t n = p_n < data_left() ? p_n : data_left();
		read_pos = (read_pos + n) & size_mask;
		return n;
	}

	// Throws away everything buffered, keeping the positions' place.
	void discard_input() { read_pos = write_pos; }

	// Empties the ring and puts both positions at 0.
	void clear() {
		read_pos = 0;
		write_pos = 0;
	}

	RingBuffer(int p_power = 0) { resize(p_power); }
};
