#pragma once

// The engine's one counted heap allocator and the typed creation and
// destruction operations built on it (memnew, memdelete, memnew_arr,
// memdelete_arr).
//
// Every counted block carries a 16-byte header in front of the caller's bytes:
//   [0, 8)   requested size in bytes (header not included)
//   [8, 16)  element count, written only for arrays made by memnew_arr
// so the data keeps the system allocator's 16-byte alignment.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <atomic>
#include <new>
#include <type_traits>

class Memory {
	static std::atomic<uint64_t> mem_usage;
	static std::atomic<uint64_t> max_usage;

	static void _count_increase(uint64_t p_bytes);

public:
	// Header layout, as byte offsets from the start of the system block.
	static constexpr size_t SIZE_OFFSET = 0;
	static constexpr size_t ELEMENT_OFFSET = 8;
	static constexpr size_t DATA_OFFSET = 16;

	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	static void *alloc_static_zeroed(size_t p_bytes, bool p_pad_align = false);
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_ptr, bool p_pad_align = false);

	// Uncounted blocks on a power-of-two boundary, for libraries that need them.
	static void *alloc_aligned(size_t p_bytes, size_t p_alignment);
	static void *realloc_aligned(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment);
	static void free_aligned(void *p_memory);

	static uint64_t get_usage();
	static uint64_t get_peak_usage();
	// The amount of free memory is not reported: always -1.
	static int64_t get_available();

	// Size and element count recorded in the header of a counted block.
	static _FORCE_INLINE_ uint64_t get_block_size(const void *p_ptr) {
		return *reinterpret_cast<const uint64_t *>(static_cast<const uint8_t *>(p_ptr) - DATA_OFFSET + SIZE_OFFSET);
	}
	static _FORCE_INLINE_ uint64_t *get_element_count_ptr(void *p_ptr) {
		return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_ptr) - DATA_OFFSET + ELEMENT_OFFSET);
	}
};

uint64_t get_static_memory_usage();
uint64_t get_static_memory_peak_usage();

// The leaf sentinel shared by every red-black map and set: BLACK (1), with its
// right, left and parent links pointing to itself. It holds only the leading
// fields of a tree element and is never written. Constant-initialised, so it
// is ready before any container in static storage is built.
struct _GlobalNil {
	int32_t color;
	_GlobalNil *right;
	_GlobalNil *left;
	_GlobalNil *parent;
};
extern _GlobalNil _global_nil;

// The stateless allocator node-based containers take as their default.
class DefaultAllocator {
public:
	_FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	_FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// Allocation entry used by memnew; the description is ignored.
void *operator new(size_t p_size, const char *p_description);
// Allocation through a given allocation function (containers pass DefaultAllocator::alloc).
void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size));
// Matching deletes, only called if a constructor throws (the engine never throws).
void operator delete(void *p_mem, const char *p_description);
void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size));

// Hooks of the object model. A type that declares `bool _predelete()` and
// `void _postinitialize()` gets them run by memdelete and memnew.
template <typename T>
_FORCE_INLINE_ T *_post_initialize(T *p_obj) {
	if constexpr (requires { p_obj->_postinitialize(); }) {
		p_obj->_postinitialize();
	}
	return p_obj;
}

template <typename T>
_FORCE_INLINE_ bool predelete_handler(T *p_obj) {
	if constexpr (requires { { p_obj->_predelete() } -> std::convertible_to<bool>; }) {
		return p_obj->_predelete();
	} else {
		return true;
	}
}

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memalloc_zeroed(m_size) Memory::alloc_static_zeroed(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

#define memnew(m_class) _post_initialize(::new ("") m_class)
#define memnew_allocator(m_class, m_allocator) _post_initialize(::new (m_allocator::alloc) m_class)
#define memnew_placement(m_placement, m_class) _post_initialize(::new (m_placement) m_class)

template <typename T>
void memdelete(T *p_class) {
	if (!predelete_handler(p_class)) {
		return; // The object refused to be deleted.
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(p_class, false);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
	if (!predelete_handler(p_class)) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	A::free(p_class);
}

#define memdelete_notnull(m_v) \
	if (m_v) {                 \
		memdelete(m_v);        \
	}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

// Allocates and default-constructs p_elements elements, first to last.
// A count of 0 returns null without a report.
template <typename T>
T *memnew_arr_template(size_t p_elements) {
	if (p_elements == 0) {
		return nullptr;
	}
	if (p_elements > SIZE_MAX / sizeof(T)) {
		// The byte count would not fit: treat it as a failed allocation.
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"mem\" is null.", "");
		return nullptr;
	}
	void *mem = Memory::alloc_static(sizeof(T) * p_elements, true);
	ERR_FAIL_NULL_V(mem, nullptr);
	*Memory::get_element_count_ptr(mem) = p_elements;
	T *elems = static_cast<T *>(mem);
	if constexpr (!std::is_trivially_constructible_v<T>) {
		for (size_t i = 0; i < p_elements; i++) {
			::new (&elems[i]) T;
		}
	}
	return elems;
}

// Number of elements of an array made by memnew_arr.
template <typename T>
size_t memarr_len(const T *p_class) {
	return *Memory::get_element_count_ptr(const_cast<T *>(p_class));
}

// Destroys the stored number of elements, first to last, then frees the block.
template <typename T>
void memdelete_arr(T *p_class) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		uint64_t elem_count = *Memory::get_element_count_ptr(p_class);
		for (uint64_t i = 0; i < elem_count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(p_class, true);
}
