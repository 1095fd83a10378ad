#pragma once

// BinSortedArray<T>: items grouped by a small integer bin so that every bin
// is one contiguous run of indices, highest bin first (at index 0) down to
// bin 0 at the end. Changing an item's bin costs one swap per bin crossed,
// whatever the number of items, and a bin can be walked as a slice. Items
// live in a PagedArray, so they never move in memory as the array grows;
// only their indices change, and a subclass learns each new index through
// _update_idx.

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_array.h"

#include <cstdint>
#include <utility>

template <typename T>
class BinSortedArray {
	PagedArray<T> array;
	// bin_ends[b] is the index of the last item of bin b; [0] when empty.
	LocalVector<uint64_t> bin_ends;

	void _swap(uint64_t p_a, uint64_t p_b) {
		std::swap(array[p_a], array[p_b]);
		_update_idx(array[p_a], p_a);
		_update_idx(array[p_b], p_b);
	}

protected:
	// Called with an item and its new index whenever it lands somewhere new.
	virtual void _update_idx(T &p_element, uint64_t p_idx) {
		(void)p_element;
		(void)p_idx;
	}

public:
	void set_page_pool(PagedArrayPool<T> *p_page_pool) {
		array.set_page_pool(p_page_pool);
	}

	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const { return array[p_index]; }
	_FORCE_INLINE_ T &operator[](uint64_t p_index) { return array[p_index]; }

	int get_bin_count() const {
		if (array.size() == 0) {
			return 0;
		}
		return int(bin_ends.size());
	}

	// The first index of the bin; -1 (all bits set) for a bin that does not exist.
	int get_bin_start(int p_bin) const {
		if (unlikely(p_bin < 0 || p_bin >= get_bin_count())) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_bin >= get_bin_count()\" is true. Returning: ~0U", "");
			return -1;
		}
		if (uint32_t(p_bin) == bin_ends.size() - 1) {
			return 0;
		}
		return int(bin_ends[p_bin + 1] + 1);
	}

	int get_bin_size(int p_bin) const {
		if (unlikely(p_bin < 0 || p_bin >= get_bin_count())) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_bin >= get_bin_count()\" is true. Returning: 0", "");
			return 0;
		}
		if (uint32_t(p_bin) == bin_ends.size() - 1) {
			return int(bin_ends[p_bin] + 1);
		}
		return int(bin_ends[p_bin] - bin_ends[p_bin + 1]);
	}

	// Appends the item (it starts in bin 0, at the end) and moves it into its bin.
	uint64_t insert(T &p_element, uint64_t p_bin) {
		array.push_back(p_element);
		uint64_t new_idx = array.size() - 1;
		_update_idx(array[new_idx], new_idx);
		bin_ends[0] = new_idx;
		if (p_bin != 0) {
			new_idx = move(new_idx, p_bin);
		}
		return new_idx;
	}

	// Moves the item one bin at a time, each step trading places with the
	// first (going up) or last (going down) item of the bin it crosses.
	uint64_t move(uint64_t p_idx, uint64_t p_bin) {
		if (unlikely(p_idx >= array.size())) {
			_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(p_idx), int64_t(array.size()), "p_idx", "array.size()");
			return ~uint64_t(0);
		}

		uint64_t current_bin = bin_ends.size() - 1;
		while (p_idx > bin_ends[current_bin]) {
			current_bin--;
		}
		if (current_bin == p_bin) {
			return p_idx;
		}

		uint64_t current_idx = p_idx;
		if (p_bin > current_bin) {
			while (current_bin < p_bin) {
				uint64_t swap_idx;
				if (current_bin == bin_ends.size() - 1) {
					bin_ends.push_back(0);
					swap_idx = 0;
				} else {
					bin_ends[current_bin + 1]++;
					swap_idx = bin_ends[current_bin + 1];
				}
				if (current_idx != swap_idx) {
					_swap(current_idx, swap_idx);
					current_idx = swap_idx;
				}
				current_bin++;
			}
		} else {
			while (current_bin > p_bin) {
				const uint64_t swap_idx = bin_ends[current_bin];
				if (current_idx != swap_idx) {
					_swap(current_idx, swap_idx);
				}
				if (current_bin == bin_ends.size() - 1 && bin_ends[current_bin] == 0) {
					bin_ends.resize(bin_ends.size() - 1);
				} else {
					bin_ends[current_bin]--;
				}
				current_idx = swap_idx;
				current_bin--;
			}
		}
		return current_idx;
	}

	// Moves the item down to bin 0, trades it with the last item and drops it.
	void remove_at(uint64_t p_idx) {
		if (unlikely(p_idx >= array.size())) {
			_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(p_idx), int64_t(array.size()), "p_idx", "array.size()");
			return;
		}
		const uint64_t new_idx = move(p_idx, 0);
		const uint64_t last = array.size() - 1;
		if (new_idx != last) {
			_swap(new_idx, last);
		}
		if (bin_ends[0] > 0) {
			bin_ends[0]--;
		}
		array.pop_back();
	}

	void reset() {
		array.reset();
		bin_ends.clear();
		bin_ends.push_back(0);
	}

	BinSortedArray() {
		bin_ends.push_back(0);
	}
	virtual ~BinSortedArray() {
		reset();
	}

	BinSortedArray(const BinSortedArray &) = delete;
	BinSortedArray &operator=(const BinSortedArray &) = delete;
};
