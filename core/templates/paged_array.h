#pragma once

// PagedArray<T>: a growable array kept in pages of a power-of-two number of
// elements taken from a PagedArrayPool. Growth never moves an element, and
// pages go back to the pool as the array shrinks, so many arrays (on several
// threads) can share one pool and recycle each other's memory.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"

#include <cstdint>
#include <type_traits>

template <typename T>
class PagedArrayPool {
	T **pages = nullptr; // Every page ever made, for destruction.
	uint32_t pages_allocated = 0;
	T **available = nullptr; // Stack of pages not in use.
	uint32_t pages_available = 0;

	uint32_t page_size = 0;
	uint32_t page_size_shift = 0;
	SpinLock spin_lock;

public:
	uint32_t get_page_size() const { return page_size; }
	uint32_t get_page_size_shift() const { return page_size_shift; }
	uint32_t get_page_size_mask() const { return page_size - 1; }

	// A page of page_size elements, none constructed.
	T *alloc_page() {
		spin_lock.lock();
		if (unlikely(pages_available == 0)) {
			pages = static_cast<T **>(memrealloc(pages, sizeof(T *) * (pages_allocated + 1)));
			available = static_cast<T **>(memrealloc(available, sizeof(T *) * (pages_allocated + 1)));
			T *page = static_cast<T *>(memalloc(sizeof(T) * page_size));
			pages[pages_allocated++] = page;
			spin_lock.unlock();
			return page;
		}
		T *page = available[--pages_available];
		spin_lock.unlock();
		return page;
	}

	// Takes back a page whose elements have been destroyed.
	void free_page(T *p_page) {
		spin_lock.lock();
		available[pages_available++] = p_page;
		spin_lock.unlock();
	}

	// Frees every page; all must have been given back.
	void reset() {
		spin_lock.lock();
		if (unlikely(pages_available != pages_allocated)) {
			spin_lock.unlock();
			ERR_FAIL_COND(pages_available != pages_allocated);
		}
		for (uint32_t i = 0; i < pages_allocated; i++) {
			memfree(pages[i]);
		}
		if (pages) {
			memfree(pages);
			memfree(available);
		}
		pages = nullptr;
		available = nullptr;
		pages_allocated = 0;
		pages_available = 0;
		spin_lock.unlock();
	}

	// Rounded up to a power of two; refused once pages exist.
	void configure(uint32_t p_page_size) {
		ERR_FAIL_COND(pages_allocated > 0);
		ERR_FAIL_COND(p_page_size == 0);
		page_size = uint32_t(next_power_of_2(p_page_size));
		page_size_shift = 0;
		while ((uint32_t(1) << page_size_shift) < page_size) {
			page_size_shift++;
		}
	}

	explicit PagedArrayPool(uint32_t p_page_size = 4096) { configure(p_page_size); }
	~PagedArrayPool() { reset(); }

	PagedArrayPool(const PagedArrayPool &) = delete;
	PagedArrayPool &operator=(const PagedArrayPool &) = delete;
};

template <typename T>
class PagedArray {
	PagedArrayPool<T> *page_pool = nullptr;

	T **page_data = nullptr;
	uint64_t page_table_size = 0;
	uint64_t page_size_shift = 0;
	uint64_t page_size_mask = 0;
	uint64_t count = 0;

	_FORCE_INLINE_ T &_at(uint64_t p_index) const {
		return page_data[p_index >> page_size_shift][p_index & page_size_mask];
	}

public:
	void set_page_pool(PagedArrayPool<T> *p_page_pool) {
		ERR_FAIL_COND(count > 0);
		page_pool = p_page_pool;
		page_size_shift = page_pool->get_page_size_shift();
		page_size_mask = page_pool->get_page_size_mask();
	}

	_FORCE_INLINE_ uint64_t size() const { return count; }

	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return _at(p_index);
	}
	_FORCE_INLINE_ T &operator[](uint64_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return _at(p_index);
	}

	void push_back(const T &p_value) {
		if ((count & page_size_mask) == 0) {
			const uint64_t page = count >> page_size_shift;
			if (page == page_table_size) {
				page_data = static_cast<T **>(memrealloc(page_data, sizeof(T *) * (page_table_size + 1)));
				page_table_size++;
			}
			page_data[page] = page_pool->alloc_page();
		}
		memnew_placement(&_at(count), T(p_value));
		count++;
	}

	void pop_back() {
		ERR_FAIL_COND(count == 0);
		count--;
		if constexpr (!std::is_trivially_destructible_v<T>) {
			_at(count).~T();
		}
		if ((count & page_size_mask) == 0) {
			page_pool->free_page(page_data[count >> page_size_shift]);
		}
	}

	// Destroys every element and gives every page back; the page table is kept.
	void reset() {
		while (count > 0) {
			pop_back();
		}
	}

	PagedArray() {}
	~PagedArray() {
		reset();
		if (page_data) {
			memfree(page_data);
		}
	}

	PagedArray(const PagedArray &) = delete;
	PagedArray &operator=(const PagedArray &) = delete;
};
