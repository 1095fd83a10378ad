#pragma once

// LocalVector<T>: a growable array owned by one object. No sharing, no
// copy-on-write, no reference count: a 32-bit count, a 32-bit capacity and
// one pointer to slots from the engine allocator (16 bytes).
//
// Growing reallocates the slot block, which moves the live elements as raw
// bytes: element types kept here must not point into themselves. Shrinking
// and clearing keep the block, so a vector refilled every frame reuses it.
//
// `tight` selects the exact flavour: growth sets the capacity to exactly
// what is needed instead of half again as much (TightLocalVector).

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"
#include "core/templates/zero_constructible.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename T, bool tight = false>
class LocalVector {
public:
	using Size = uint32_t;

private:
	Size count = 0;
	Size capacity = 0;
	T *data = nullptr;

	// Capacity for n needed slots when n exceeds the current capacity.
	_FORCE_INLINE_ Size _grown_capacity(Size p_needed) const {
		if constexpr (tight) {
			return p_needed;
		} else {
			Size grown = capacity + (capacity + 1) / 2;
			if (grown < capacity) {
				grown = Size(-1); // Wrapped around: the allocation decides.
			}
			return MAX(MAX(grown, p_needed), Size(2));
		}
	}

	static _FORCE_INLINE_ void _default_construct_range(T *p_dst, Size p_count) {
		if constexpr (is_zero_constructible_v<T>) {
			memset(static_cast<void *>(p_dst), 0, size_t(p_count) * sizeof(T));
		} else if constexpr (!std::is_trivially_default_constructible_v<T>) {
			for (Size i = 0; i < p_count; i++) {
				::new (static_cast<void *>(p_dst + i)) T();
			}
		}
		// Anything else needs no construction: the slots stay raw memory.
	}
	static _FORCE_INLINE_ void _destroy_range(T *p_ptr, Size p_count) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (Size i = 0; i < p_count; i++) {
				p_ptr[i].~T();
			}
		}
	}

	// Destroys the elements and gives the block back.
	void _release() {
		if (data) {
			_destroy_range(data, count);
			Memory::free_static(data);
			data = nullptr;
		}
		count = 0;
		capacity = 0;
	}

	// push_back when every slot is taken. The element is copied out first,
	// since it may be one of this vector's own, which the reallocation moves.
	template <typename V>
	_NO_INLINE_ void _push_back_grow(V &&p_elem) {
		T elem(std::forward<V>(p_elem));
		reserve(count + 1);
		::new (static_cast<void *>(data + count)) T(std::move(elem));
		count++;
	}

public:
	// Number of live elements.
	_FORCE_INLINE_ Size size() const { return count; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }
	// Number of allocated slots.
	_FORCE_INLINE_ Size get_capacity() const { return capacity; }
	// Slot 0, or null while nothing was ever reserved.
	_FORCE_INLINE_ T *ptr() { return data; }
	_FORCE_INLINE_ const T *ptr() const { return data; }

	// At least p_size slots; never shrinks. Running out of memory is fatal.
	void reserve(Size p_size) {
		if (p_size > capacity) {
			capacity = _grown_capacity(p_size);
			data = static_cast<T *>(Memory::realloc_static(data, size_t(capacity) * sizeof(T)));
			CRASH_COND_MSG(!data, "Out of memory");
		} else if (p_size < count && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	// Exactly p_size live elements: extra ones are destroyed, new ones
	// default-constructed. The capacity never shrinks.
	void resize(Size p_size) {
		if (p_size < count) {
			_destroy_range(data + p_size, count - p_size);
			count = p_size;
		} else if (p_size > count) {
			reserve(p_size);
			_default_construct_range(data + count, p_size - count);
			count = p_size;
		}
	}

	// Destroys every element and keeps the block.
	_FORCE_INLINE_ void clear() { resize(0); }

	_FORCE_INLINE_ void push_back(const T &p_elem) {
		if (unlikely(count == capacity)) {
			_push_back_grow(p_elem);
			return;
		}
		::new (static_cast<void *>(data + count)) T(p_elem);
		count++;
	}
	_FORCE_INLINE_ void push_back(T &&p_elem) {
		if (unlikely(count == capacity)) {
			_push_back_grow(std::move(p_elem));
			return;
		}
		::new (static_cast<void *>(data + count)) T(std::move(p_elem));
		count++;
	}

	// Inserts before p_pos (0 to size()); a position past the end is reported.
	void insert(Size p_pos, T p_elem) {
		ERR_FAIL_UNSIGNED_INDEX(p_pos, count + 1);
		if (p_pos == count) {
			push_back(std::move(p_elem));
			return;
		}
		resize(count + 1);
		for (Size i = count - 1; i > p_pos; i--) {
			data[i] = std::move(data[i - 1]);
		}
		data[p_pos] = std::move(p_elem);
	}

	// Removes one element keeping the order of the others; a bad index is reported.
	void remove_at(Size p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		for (Size i = p_index; i < count; i++) {
			data[i] = std::move(data[i + 1]);
		}
		data[count].~T();
	}

	// Index of the first element equal to p_val at or after p_from, or -1.
	int64_t find(const T &p_val, Size p_from = 0) const {
		for (Size i = p_from; i < count; i++) {
			if (data[i] == p_val) {
				return int64_t(i);
			}
		}
		return -1;
	}
	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) != -1; }

	// Removes the first element equal to p_val; nothing when there is none.
	void erase(const T &p_val) {
		const int64_t idx = find(p_val);
		if (idx >= 0) {
			remove_at(Size(idx));
		}
	}

	// Sorts the elements by the comparator (the element's less-than by default); not stable.
	template <typename Comparator = _DefaultComparator<T>>
	void sort() {
		SortArray<T, Comparator> sorter;
		sorter.sort(data, int64_t(count));
	}
	template <typename Comparator>
	void sort_custom(const Comparator &p_compare) {
		SortArray<T, Comparator> sorter{ p_compare };
		sorter.sort(data, int64_t(count));
	}

	// Checked access: an index at or past the end is fatal.
	_FORCE_INLINE_ T &operator[](Size p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	_FORCE_INLINE_ const T &operator[](Size p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	_FORCE_INLINE_ T *begin() { return data; }
	_FORCE_INLINE_ T *end() { return data + count; }
	_FORCE_INLINE_ const T *begin() const { return data; }
	_FORCE_INLINE_ const T *end() const { return data + count; }

	LocalVector() = default;
	LocalVector(std::initializer_list<T> p_init) {
		reserve(Size(p_init.size()));
		for (const T &element : p_init) {
			push_back(element);
		}
	}
	LocalVector(const LocalVector &p_from) {
		reserve(p_from.count);
		for (Size i = 0; i < p_from.count; i++) {
			::new (static_cast<void *>(data + i)) T(p_from.data[i]);
		}
		count = p_from.count;
	}
	LocalVector(LocalVector &&p_from) noexcept :
			count(p_from.count), capacity(p_from.capacity), data(p_from.data) {
		p_from.count = 0;
		p_from.capacity = 0;
		p_from.data = nullptr;
	}

	LocalVector &operator=(const LocalVector &p_from) {
		if (this != &p_from) {
			resize(p_from.count);
			for (Size i = 0; i < p_from.count; i++) {
				data[i] = p_from.data[i];
			}
		}
		return *this;
	}
	LocalVector &operator=(LocalVector &&p_from) noexcept {
		if (this != &p_from) {
			_release();
			count = p_from.count;
			capacity = p_from.capacity;
			data = p_from.data;
			p_from.count = 0;
			p_from.capacity = 0;
			p_from.data = nullptr;
		}
		return *this;
	}

	~LocalVector() { _release(); }
};

// The exact flavour: every growth allocates exactly the slots asked for.
template <typename T>
using TightLocalVector = LocalVector<T, true>;
