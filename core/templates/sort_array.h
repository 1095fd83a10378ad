#pragma once

// SortArray: the engine's one in-place sorting template. An introsort
// (median-of-three quicksort, heap sort once the recursion gets too deep,
// one final insertion-sort pass over ranges of at most 16 left unsorted),
// partial sorting, selection of the n-th element, and the binary-heap
// primitives that priority queues use directly on their own arrays.
//
// Nothing is allocated. Indices are signed 64-bit and absolute into the
// caller's array; ranges are half-open [first, last). The sort is not stable.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <utility>

// The default order: the element type's less-than.
template <typename T>
struct _DefaultComparator {
	_FORCE_INLINE_ bool operator()(const T &p_a, const T &p_b) const { return p_a < p_b; }
};

// A comparator that breaks strict weak ordering can drive a scan past the
// range it is sorting. The scan is stopped there and the sort goes on: the
// result is still a permutation of the input, just not in order.
#define ERR_BAD_COMPARE(m_cond)                                                \
	if (unlikely(m_cond)) {                                                    \
		ERR_PRINT("bad comparison function; sorting will be broken");          \
		break;                                                                 \
	} else                                                                     \
		((void)0)

template <typename T, typename Comparator = _DefaultComparator<T>>
class SortArray {
	enum {
		// Ranges this small are left to the final insertion sort.
		INTROSORT_THRESHOLD = 16
	};

public:
	// Tells whether its first argument must come before its second. May carry
	// state the caller sets before sorting.
	Comparator compare;

	// The median of three values under `compare`.
	inline const T &median_of_three(const T &p_a, const T &p_b, const T &p_c) const {
		if (compare(p_a, p_b)) {
			if (compare(p_b, p_c)) {
				return p_b;
			} else if (compare(p_a, p_c)) {
				return p_c;
			} else {
				return p_a;
			}
		} else if (compare(p_a, p_c)) {
			return p_a;
		} else if (compare(p_b, p_c)) {
			return p_c;
		} else {
			return p_b;
		}
	}

	// Number of halvings that bring p_n to 1 (floor of log2 for p_n >= 1).
	inline int64_t log2_floor(int64_t p_n) const {
		int64_t k = 0;
		while (p_n > 1) {
			p_n >>= 1;
			k++;
		}
		return k;
	}

	// Heap primitives. Positions of hole, top and children are relative to
	// p_first; the parent of i is (i - 1) / 2, its children 2i + 1 and 2i + 2.

	// Sifts p_value up from p_hole_idx towards p_top_index and stores it.
	inline void push_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_top_index, T p_value, T *p_array) const {
		int64_t parent = (p_hole_idx - 1) / 2;
		while (p_hole_idx > p_top_index && compare(p_array[p_first + parent], p_value)) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + parent]);
			p_hole_idx = parent;
			parent = (p_hole_idx - 1) / 2;
		}
		p_array[p_first + p_hole_idx] = std::move(p_value);
	}

	// Refills the hole at p_hole_idx from below, then places p_value there
	// or above.
	inline void adjust_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_len, T p_value, T *p_array) const {
		const int64_t top_index = p_hole_idx;
		int64_t second_child = 2 * p_hole_idx + 2;

		while (second_child < p_len) {
			// On a tie the right child, the later one, moves up.
			if (compare(p_array[p_first + second_child], p_array[p_first + (second_child - 1)])) {
				second_child--;
			}
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + second_child]);
			p_hole_idx = second_child;
			second_child = 2 * (second_child + 1);
		}

		if (second_child == p_len) {
			// A node with only a left child.
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + (second_child - 1)]);
			p_hole_idx = second_child - 1;
		}
		push_heap(p_first, p_hole_idx, top_index, std::move(p_value), p_array);
	}

	// Stores the top at p_result and re-inserts p_value into the heap [p_first, p_last).
	inline void pop_heap(int64_t p_first, int64_t p_last, int64_t p_result, T p_value, T *p_array) const {
		p_array[p_result] = std::move(p_array[p_first]);
		adjust_heap(p_first, 0, p_last - p_first, std::move(p_value), p_array);
	}

	// Moves the top to p_last - 1 and keeps [p_first, p_last - 1) a heap.
	inline void pop_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		T value = std::move(p_array[p_last - 1]);
		pop_heap(p_first, p_last - 1, p_last - 1, std::move(value), p_array);
	}

	inline void make_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first < 2) {
			return;
		}
		const int64_t len = p_last - p_first;
		int64_t parent = (len - 2) / 2;

		while (true) {
			T value = std::move(p_array[p_first + parent]);
			adjust_heap(p_first, parent, len, std::move(value), p_array);
			if (parent == 0) {
				return;
			}
			parent--;
		}
	}

	// Turns a heap into a range sorted under `compare`.
	inline void sort_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		while (p_last - p_first > 1) {
			pop_heap(p_first, p_last, p_array);
			p_last--;
		}
	}

	// Leaves the (p_middle - p_first) smallest elements of the range in
	// [p_first, p_middle) as a heap.
	inline void heap_select(int64_t p_first, int64_t p_last, int64_t p_middle, T *p_array) const {
		make_heap(p_first, p_middle, p_array);
		for (int64_t i = p_middle; i < p_last; i++) {
			if (compare(p_array[i], p_array[p_first])) {
				T value = std::move(p_array[i]);
				pop_heap(p_first, p_middle, i, std::move(value), p_array);
			}
		}
	}

	// Puts the (p_middle - p_first) smallest elements of the range, in order,
	// into [p_first, p_middle).
	inline void partial_sort(int64_t p_first, int64_t p_last, int64_t p_middle, T *p_array) const {
		heap_select(p_first, p_last, p_middle, p_array);
		sort_heap(p_first, p_middle, p_array);
	}

	// Quicksort partition around a fixed pivot value; returns the cut.
	inline int64_t partitioner(int64_t p_first, int64_t p_last, T p_pivot, T *p_array) const {
		const int64_t unmodified_first = p_first;
		const int64_t unmodified_last = p_last;

		while (true) {
			while (compare(p_array[p_first], p_pivot)) {
				ERR_BAD_COMPARE(p_first == unmodified_last - 1);
				p_first++;
			}
			p_last--;
			while (compare(p_pivot, p_array[p_last])) {
				ERR_BAD_COMPARE(p_last == unmodified_first);
				p_last--;
			}

			if (!(p_first < p_last)) {
				return p_first;
			}

			SWAP(p_array[p_first], p_array[p_last]);
			p_first++;
		}
	}

	// The partitioning phase of the sort: ranges of 16 or fewer are left for
	// the final insertion pass. Recursion only on the right part keeps the
	// stack bounded by p_max_depth.
	inline void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				partial_sort(p_first, p_last, p_last, p_array);
				return;
			}

			p_max_depth--;

			const int64_t cut = partitioner(
					p_first,
					p_last,
					median_of_three(
							p_array[p_first],
							p_array[p_first + (p_last - p_first) / 2],
							p_array[p_last - 1]),
					p_array);

			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	// The partitioning phase of nth_element.
	inline void introselect(int64_t p_first, int64_t p_nth, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > 3) {
			if (p_max_depth == 0) {
				heap_select(p_first, p_last, p_nth + 1, p_array);
				// The heap's top is the largest of the smallest p_nth + 1 - p_first.
				SWAP(p_array[p_first], p_array[p_nth]);
				return;
			}

			p_max_depth--;

			const int64_t cut = partitioner(
					p_first,
					p_last,
					median_of_three(
							p_array[p_first],
							p_array[p_first + (p_last - p_first) / 2],
							p_array[p_last - 1]),
					p_array);

			if (cut <= p_nth) {
				p_first = cut;
			} else {
				p_last = cut;
			}
		}

		insertion_sort(p_first, p_last, p_array);
	}

	// Inserts p_value at p_last or below it, relying on a smaller element
	// somewhere before: only the array's first element stops a broken comparator.
	inline void unguarded_linear_insert(int64_t p_last, T p_value, T *p_array) const {
		int64_t next = p_last - 1;
		while (compare(p_value, p_array[next])) {
			ERR_BAD_COMPARE(next == 0);
			p_array[p_last] = std::move(p_array[next]);
			p_last = next;
			next--;
		}
		p_array[p_last] = std::move(p_value);
	}

	inline void linear_insert(int64_t p_first, int64_t p_last, T *p_array) const {
		T val = std::move(p_array[p_last]);
		if (compare(val, p_array[p_first])) {
			for (int64_t i = p_last; i > p_first; i--) {
				p_array[i] = std::move(p_array[i - 1]);
			}
			p_array[p_first] = std::move(val);
		} else {
			unguarded_linear_insert(p_last, std::move(val), p_array);
		}
	}

	inline void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first == p_last) {
			return;
		}
		for (int64_t i = p_first + 1; i != p_last; i++) {
			linear_insert(p_first, i, p_array);
		}
	}

	inline void unguarded_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		for (int64_t i = p_first; i != p_last; i++) {
			T value = std::move(p_array[i]);
			unguarded_linear_insert(i, std::move(value), p_array);
		}
	}

	// After introsort every element lies within 16 places of its final
	// position, and the smallest is among the first 16: past those, the
	// insertion needs no bound check.
	inline void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
			unguarded_insertion_sort(p_first + INTROSORT_THRESHOLD, p_last, p_array);
		} else {
			insertion_sort(p_first, p_last, p_array);
		}
	}

	// Sorts [p_first, p_last).
	inline void sort_range(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first != p_last) {
			introsort(p_first, p_last, p_array, 2 * log2_floor(p_last - p_first));
			final_insertion_sort(p_first, p_last, p_array);
		}
	}

	// Sorts [0, p_len).
	inline void sort(T *p_array, int64_t p_len) const {
		sort_range(0, p_len, p_array);
	}

	// Places at p_nth the element a full sort would put there, with nothing
	// after it before it and nothing before it after it.
	inline void nth_element(int64_t p_first, int64_t p_last, int64_t p_nth, T *p_array) const {
		if (p_first == p_last || p_nth == p_last) {
			return;
		}
		introselect(p_first, p_nth, p_last, p_array, 2 * log2_floor(p_last - p_first));
	}
};
