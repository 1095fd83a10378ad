#pragma once

// PagedAllocator<T>: a pool of fixed-size cells for one type. Cells come in
// pages of a power-of-two count and are handed out from a stack of free
// cells, so the most recently freed cell is reused first and the system
// allocator is asked only once per page. No memory goes back to the system
// before the pool itself is destroyed.
//
// The thread-safe form guards the page and free tables with a spin lock of
// its own; the plain form takes no lock and relies on its owner's.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

#include <atomic>
#include <typeinfo>
#include <utility>

// Process-wide switch read by the engine's pools at exit: while on, a pool
// destroyed with cells still in use reports them and keeps its pages
// instead of freeing memory that may still be referenced. On from the start.
inline bool report_leaks = true;

template <typename T, bool thread_safe = false, uint32_t DEFAULT_PAGE_SIZE = 4096>
class PagedAllocator {
	static_assert(DEFAULT_PAGE_SIZE > 0 && (DEFAULT_PAGE_SIZE & (DEFAULT_PAGE_SIZE - 1)) == 0, "the page size must be a power of two");

	T **page_pool = nullptr; // One pointer per page.
	T ***available_pool = nullptr; // Per page, an array of free-cell pointers.
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0; // Free cells, the top of the free stack.

	uint32_t page_shift = 0;
	uint32_t page_mask = 0;
	uint32_t page_size = 0;
	// The lock word; only the thread-safe form ever takes it.
	mutable std::atomic_flag spin_lock = ATOMIC_FLAG_INIT;

	_FORCE_INLINE_ void _lock() const {
		if constexpr (thread_safe) {
			while (spin_lock.test_and_set(std::memory_order_acquire)) {
				// Spin on a plain read so waiting threads don't fight over the line.
				while (spin_lock.test(std::memory_order_relaxed)) {
				}
			}
		}
	}
	_FORCE_INLINE_ void _unlock() const {
		if constexpr (thread_safe) {
			spin_lock.clear(std::memory_order_release);
		}
	}

	void _set_page_size(uint32_t p_page_size) {
		page_size = uint32_t(next_power_of_2(p_page_size));
		page_mask = page_size - 1;
		page_shift = 0;
		while ((uint32_t(1) << page_shift) < page_size) {
			page_shift++;
		}
	}

	// One more page, every cell of it listed as free. Called only when no
	// cell is free: the free stack is one stack spread over the per-page
	// arrays, so the new cells fill its bottom (the first array), and the
	// new array only adds room for when every cell is free again.
	void _add_page() {
		page_pool = static_cast<T **>(memrealloc(page_pool, sizeof(T *) * (pages_allocated + 1)));
		available_pool = static_cast<T ***>(memrealloc(available_pool, sizeof(T **) * (pages_allocated + 1)));

		T *page = static_cast<T *>(memalloc(sizeof(T) * page_size));
		page_pool[pages_allocated] = page;
		available_pool[pages_allocated] = static_cast<T **>(memalloc(sizeof(T *) * page_size));
		for (uint32_t i = 0; i < page_size; i++) {
			available_pool[0][i] = &page[i];
		}
		pages_allocated++;
		allocs_available += page_size;
	}

	// Frees every page and both tables; cells still in use are not destroyed.
	void _free_pages() {
		for (uint32_t i = 0; i < pages_allocated; i++) {
			memfree(page_pool[i]);
			memfree(available_pool[i]);
		}
		if (page_pool) {
			memfree(page_pool);
			memfree(available_pool);
		}
		page_pool = nullptr;
		available_pool = nullptr;
		pages_allocated = 0;
		allocs_available = 0;
	}

public:
	// Takes the most recently freed cell (adding a page when none is free)
	// and constructs a T in it from the arguments.
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		_lock();
		if (unlikely(allocs_available == 0)) {
			_add_page();
		}
		allocs_available--;
		T *cell = available_pool[allocs_available >> page_shift][allocs_available & page_mask];
		_unlock();
		memnew_placement(cell, T(std::forward<Args>(p_args)...));
		return cell;
	}

	// Destroys the T and pushes its cell on the free stack.
	void free(T *p_mem) {
		p_mem->~T();
		_lock();
		available_pool[allocs_available >> page_shift][allocs_available & page_mask] = p_mem;
		allocs_available++;
		_unlock();
	}

	// Sets the page size in cells (rounded up to a power of two); refused
	// once pages exist.
	void configure(uint32_t p_page_size) {
		_lock();
		if (unlikely(page_pool != nullptr)) {
			_unlock();
			ERR_FAIL_COND(page_pool != nullptr);
		}
		if (unlikely(p_page_size == 0)) {
			_unlock();
			ERR_FAIL_COND(p_page_size == 0);
		}
		_set_page_size(p_page_size);
		_unlock();
	}

	// Cells handed out and not yet freed.
	uint32_t get_used_count() const {
		_lock();
		const uint32_t used = pages_allocated * page_size - allocs_available;
		_unlock();
		return used;
	}
	uint32_t get_page_size() const { return page_size; }
	uint32_t get_pages_allocated() const { return pages_allocated; }

	explicit PagedAllocator(uint32_t p_page_size = DEFAULT_PAGE_SIZE) {
		_set_page_size(p_page_size);
	}

	~PagedAllocator() {
		_lock();
		const bool in_use = allocs_available < pages_allocated * page_size;
		if (in_use && report_leaks) {
			_unlock();
			// Cells still in use may be referenced by code that runs later at
			// exit, so the pages are kept.
			ERR_FAIL_MSG(String("Pages in use exist at exit in PagedAllocator: ") + typeid(T).name());
		}
		_free_pages();
		_unlock();
	}

	PagedAllocator(const PagedAllocator &) = delete;
	PagedAllocator &operator=(const PagedAllocator &) = delete;
};
