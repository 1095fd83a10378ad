#pragma once

// CowData<T>: a shared, reference-counted, growable buffer of T. The object
// is a single pointer to element slot 0 of a heap block; copies share the
// block and the first change through a holder of a shared block gives that
// holder a private copy.
//
// Block layout (after the allocator's own 16-byte header):
//   [0, 8)    reference count, changed atomically
//   [8, 16)   capacity in elements
//   [16, 24)  size in elements
//   [24, 32)  unused, keeps the elements 16-byte aligned
//   [32, ...) element slots; _ptr points here
//
// Elements are moved as raw bytes (inside a block and by reallocation), so
// no element type may point into itself.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/zero_constructible.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

template <typename T>
class Vector;

template <typename T>
class CowData {
	template <typename U>
	friend class Vector;

public:
	typedef int64_t Size;
	typedef uint64_t USize;

	static constexpr USize REF_COUNT_OFFSET = 0;
	static constexpr USize CAPACITY_OFFSET = 8;
	static constexpr USize SIZE_OFFSET = 16;
	static constexpr USize DATA_OFFSET = 32;

private:
	typedef std::atomic<uint64_t> RefCount;
	static_assert(sizeof(RefCount) == sizeof(uint64_t), "the reference count must be one 64-bit word");
	static_assert(RefCount::is_always_lock_free, "the reference count must be lock-free");

	// Largest capacity whose byte count (capacity * sizeof(T) + header) fits
	// in size_t. A function, so T may still be incomplete where CowData<T>
	// is only named (a record holding a Vector of itself).
	static constexpr USize _max_capacity() {
		return (USize(SIZE_MAX) - DATA_OFFSET) / sizeof(T);
	}

	// Address of element slot 0, or null when no block is held.
	T *_ptr = nullptr;

	// Header access, backwards from _ptr (which must not be null).
	_FORCE_INLINE_ uint8_t *_get_block() const {
		return reinterpret_cast<uint8_t *>(_ptr) - DATA_OFFSET;
	}
	_FORCE_INLINE_ RefCount *_get_refcount_ptr() const {
		return reinterpret_cast<RefCount *>(_get_block() + REF_COUNT_OFFSET);
	}
	_FORCE_INLINE_ USize *_get_capacity_ptr() const {
		return reinterpret_cast<USize *>(_get_block() + CAPACITY_OFFSET);
	}
	_FORCE_INLINE_ USize *_get_size_ptr() const {
		return reinterpret_cast<USize *>(_get_block() + SIZE_OFFSET);
	}
	_FORCE_INLINE_ bool _is_shared() const {
		return _get_refcount_ptr()->load(std::memory_order_acquire) > 1;
	}

	// Capacity rules.
	static _FORCE_INLINE_ USize _grow_capacity(USize p_capacity, USize p_needed) {
		USize grown = p_capacity + ((p_capacity + 1) >> 1);
		if (grown < p_capacity) {
			grown = USize(-1); // Wrapped around; the allocation will refuse it.
		}
		return MAX(MAX(grown, p_needed), USize(2));
	}
	// Capacity for a size of p_size needing room in a block of p_capacity.
	static _FORCE_INLINE_ USize _capacity_for(USize p_capacity, USize p_size) {
		return p_size > p_capacity ? _grow_capacity(p_capacity, p_size) : p_capacity;
	}
	// Shrinking a private block in place: true (and the new capacity) when it should shrink.
	static _FORCE_INLINE_ bool _should_shrink(USize p_capacity, USize p_size, USize &r_capacity) {
		const USize shrunk = p_size + ((p_size + 1) >> 1);
		if (p_size < (p_capacity >> 2) && shrunk < p_capacity) {
			r_capacity = shrunk;
			return true;
		}
		return false;
	}
	// Capacity of a private copy of p_size elements taken from a shared block of p_capacity.
	static _FORCE_INLINE_ USize _shrunk_copy_capacity(USize p_capacity, USize p_size) {
		return p_size < (p_capacity >> 2) ? p_size + ((p_size + 1) >> 1) : p_capacity;
	}

	// Element kinds.
	static _FORCE_INLINE_ void _copy_construct_range(T *p_dst, const T *p_src, USize p_count) {
		if constexpr (std::is_trivially_copyable_v<T>) {
			if (p_count > 0) {
				memcpy(static_cast<void *>(p_dst), static_cast<const void *>(p_src), p_count * sizeof(T));
			}
		} else {
			for (USize i = 0; i < p_count; i++) {
				::new (static_cast<void *>(p_dst + i)) T(p_src[i]);
			}
		}
	}
	static _FORCE_INLINE_ void _default_construct_range(T *p_dst, USize p_count) {
		if constexpr (is_zero_constructible_v<T>) {
			if (p_count > 0) {
				memset(static_cast<void *>(p_dst), 0, p_count * sizeof(T));
			}
		} else {
			for (USize i = 0; i < p_count; i++) {
				::new (static_cast<void *>(p_dst + i)) T();
			}
		}
	}
	static _FORCE_INLINE_ void _destroy_range(T *p_ptr, USize p_count) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (USize i = 0; i < p_count; i++) {
				p_ptr[i].~T();
			}
		}
	}
	static _FORCE_INLINE_ void _move_bytes(T *p_dst, const T *p_src, USize p_count) {
		if (p_count > 0) {
			memmove(static_cast<void *>(p_dst), static_cast<const void *>(p_src), p_count * sizeof(T));
		}
	}

	// Drops one reference to the block at p_ptr; the holder that takes the
	// count to 0 destroys the elements and frees the block.
	static void _release_block(T *p_ptr) {
		uint8_t *block = reinterpret_cast<uint8_t *>(p_ptr) - DATA_OFFSET;
		RefCount *refc = reinterpret_cast<RefCount *>(block + REF_COUNT_OFFSET);
		if (refc->fetch_sub(1, std::memory_order_acq_rel) != 1) {
			return;
		}
		const USize count = *reinterpret_cast<USize *>(block + SIZE_OFFSET);
		_destroy_range(p_ptr, count);
		Memory::free_static(block, false);
	}

	Error _alloc_exact(USize p_capacity);
	Error _realloc_exact(USize p_capacity);
	Error _copy_to_new_buffer(USize p_capacity, USize p_from_start, USize p_gap, USize p_from_end);
	Error _copy_on_write();
	void _ref(const CowData &p_from);
	void _unref();

	// Makes slot p_pos free for a new element (the size already counts it);
	// leaves everything as it was on failure.
	Error _insert_space(USize p_pos);
	Error _reserve(USize p_capacity, bool p_exact);
	// push_back when the block is missing, full or shared.
	_NO_INLINE_ Error _push_back_slow(const T &p_val);
	_NO_INLINE_ Error _push_back_slow(T &&p_val);
	// Whether p_val is one of this block's elements (compared as addresses,
	// since p_val may be any object).
	_FORCE_INLINE_ bool _aliases(const T &p_val) const {
		if (_ptr == nullptr) {
			return false;
		}
		const uintptr_t addr = reinterpret_cast<uintptr_t>(&p_val);
		const uintptr_t first = reinterpret_cast<uintptr_t>(_ptr);
		return addr >= first && addr < first + *_get_size_ptr() * sizeof(T);
	}

public:
	// Element count; 0 without a block.
	_FORCE_INLINE_ Size size() const {
		return _ptr ? Size(*_get_size_ptr()) : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return size() == 0; }
	// Number of element slots of the block; 0 without a block.
	_FORCE_INLINE_ Size capacity() const {
		return _ptr ? Size(*_get_capacity_ptr()) : 0;
	}
	// Holders of the block (0 without a block). For tests and diagnostics only.
	_FORCE_INLINE_ uint64_t _get_refcount() const {
		return _ptr ? _get_refcount_ptr()->load(std::memory_order_acquire) : 0;
	}

	// Read-only slot 0 (null without a block); never copies.
	_FORCE_INLINE_ const T *ptr() const { return _ptr; }
	// Writable slot 0; makes the block private first. Failure to copy is fatal.
	_FORCE_INLINE_ T *ptrw() {
		CRASH_COND(_copy_on_write());
		return _ptr;
	}

	// Checked read: a bad index is fatal.
	_FORCE_INLINE_ const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}
	// Checked write: a bad index is reported and ignored.
	void set(Size p_index, const T &p_elem);

	// Grows or shrinks to exactly p_size. With p_initialize false new slots
	// are left as they are: only for plain element types whose caller fills
	// every new slot straight away.
	template <bool p_initialize = true>
	Error resize(Size p_size);
	// At least p_capacity slots, growing by the usual rule.
	Error reserve(USize p_capacity) { return _reserve(p_capacity, false); }
	// At least p_capacity slots, growing to exactly p_capacity.
	Error reserve_exact(USize p_capacity) { return _reserve(p_capacity, true); }

	// Inserts before p_pos (0 to size).
	Error insert(Size p_pos, const T &p_val);
	Error insert(Size p_pos, T &&p_val);
	_FORCE_INLINE_ Error push_back(const T &p_val) {
		if (likely(_ptr != nullptr)) {
			USize *size_ptr = _get_size_ptr();
			const USize old_size = *size_ptr;
			// A private block with a free slot: the common case, kept small enough to inline.
			if (likely(old_size < *_get_capacity_ptr() && !_is_shared())) {
				::new (static_cast<void *>(_ptr + old_size)) T(p_val);
				*size_ptr = old_size + 1;
				return OK;
			}
		}
		return _push_back_slow(p_val);
	}
	_FORCE_INLINE_ Error push_back(T &&p_val) {
		if (likely(_ptr != nullptr)) {
			USize *size_ptr = _get_size_ptr();
			const USize old_size = *size_ptr;
			if (likely(old_size < *_get_capacity_ptr() && !_is_shared())) {
				::new (static_cast<void *>(_ptr + old_size)) T(std::move(p_val));
				*size_ptr = old_size + 1;
				return OK;
			}
		}
		return _push_back_slow(std::move(p_val));
	}
	void remove_at(Size p_index);

	CowData() = default;
	CowData(std::initializer_list<T> p_init);
	CowData(const CowData &p_from) { _ref(p_from); }
	CowData(CowData &&p_from) noexcept {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	CowData &operator=(const CowData &p_from) {
		_ref(p_from);
		return *this;
	}
	CowData &operator=(CowData &&p_from) noexcept {
		if (this != &p_from) {
			// Taken first: p_from may live inside an element of the block this holds.
			T *from = p_from._ptr;
			p_from._ptr = nullptr;
			_unref();
			if (from != nullptr) {
				if (unlikely(_ptr != nullptr)) {
					_unref(); // A block an element's destructor stored here (already reported).
				}
				_ptr = from;
			}
		}
		return *this;
	}
	~CowData() { _unref(); }
};

template <typename T>
Error CowData<T>::_alloc_exact(USize p_capacity) {
	static_assert(alignof(T) <= 16, "elements start 32 bytes into a 16-byte aligned block");
	void *mem_new = nullptr;
	if (likely(p_capacity <= _max_capacity())) {
		mem_new = Memory::alloc_static(p_capacity * sizeof(T) + DATA_OFFSET, false);
	}
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);

	uint8_t *block = static_cast<uint8_t *>(mem_new);
	::new (static_cast<void *>(block + REF_COUNT_OFFSET)) RefCount(1);
	*reinterpret_cast<USize *>(block + CAPACITY_OFFSET) = p_capacity;
	*reinterpret_cast<USize *>(block + SIZE_OFFSET) = 0;
	_ptr = reinterpret_cast<T *>(block + DATA_OFFSET);
	return OK;
}

template <typename T>
Error CowData<T>::_realloc_exact(USize p_capacity) {
	void *mem_new = nullptr;
	if (likely(p_capacity <= _max_capacity())) {
		mem_new = Memory::realloc_static(_get_block(), p_capacity * sizeof(T) + DATA_OFFSET, false);
	}
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);

	uint8_t *block = static_cast<uint8_t *>(mem_new);
	_ptr = reinterpret_cast<T *>(block + DATA_OFFSET);
	*_get_capacity_ptr() = p_capacity;
	return OK;
}

template <typename T>
Error CowData<T>::_copy_to_new_buffer(USize p_capacity, USize p_from_start, USize p_gap, USize p_from_end) {
	T *old_ptr = _ptr;
	const USize old_size = old_ptr ? *_get_size_ptr() : 0;

	_ptr = nullptr;
	const Error err = _alloc_exact(p_capacity);
	if (err != OK) {
		_ptr = old_ptr;
		return err;
	}

	_copy_construct_range(_ptr, old_ptr, p_from_start);
	_copy_construct_range(_ptr + p_from_start + p_gap, old_ptr + (old_size - p_from_end), p_from_end);
	*_get_size_ptr() = p_from_start + p_gap + p_from_end;

	// Another holder may have dropped its reference meanwhile, making this
	// the last one: then the old block goes away here.
	if (old_ptr) {
		_release_block(old_ptr);
	}
	return OK;
}

template <typename T>
Error CowData<T>::_copy_on_write() {
	if (_ptr == nullptr || !_is_shared()) {
		return OK;
	}
	return _copy_to_new_buffer(*_get_capacity_ptr(), *_get_size_ptr(), 0, 0);
}

template <typename T>
void CowData<T>::_ref(const CowData &p_from) {
	if (_ptr == p_from._ptr) {
		return;
	}

	// The new reference is taken before the old one is dropped, because
	// p_from may live inside an element of the block this holds.
	T *from = p_from._ptr;
	if (from != nullptr) {
		RefCount *refc = p_from._get_refcount_ptr();
		uint64_t count = refc->load(std::memory_order_relaxed);
		while (true) {
			if (count == 0) {
				from = nullptr; // The block is being destroyed; stay empty.
				break;
			}
			// A failed exchange reloads `count`.
			if (refc->compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
				break;
			}
		}
	}

	_unref();
	if (from != nullptr) {
		if (unlikely(_ptr != nullptr)) {
			_unref(); // A block an element's destructor stored here (already reported).
		}
		_ptr = from;
	}
}

template <typename T>
void CowData<T>::_unref() {
	if (_ptr == nullptr) {
		return;
	}
	T *prev_ptr = _ptr;
	// Cleared before any element destructor runs, so one that reaches back
	// into this object finds it empty.
	_ptr = nullptr;
	_release_block(prev_ptr);
	ERR_FAIL_COND_MSG(_ptr != nullptr, "Internal bug, please report: CowData was modified during destruction.");
}

template <typename T>
template <bool p_initialize>
Error CowData<T>::resize(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	const USize new_size = USize(p_size);

	USize old_size = 0;
	if (_ptr == nullptr) {
		if (p_size == 0) {
			return OK;
		}
		const Error err = _alloc_exact(MAX(new_size, USize(2)));
		if (err != OK) {
			return err;
		}
	} else {
		old_size = *_get_size_ptr();
		if (p_size == Size(old_size)) {
			return OK;
		}

		const USize capacity = *_get_capacity_ptr();
		if (p_size < Size(old_size)) {
			if (p_size == 0) {
				_unref();
				return OK;
			}
			if (_is_shared()) {
				// The cut-off elements stay untouched in the shared block.
				return _copy_to_new_buffer(_shrunk_copy_capacity(capacity, new_size), new_size, 0, 0);
			}
			_destroy_range(_ptr + new_size, old_size - new_size);
			USize shrunk = 0;
			if (_should_shrink(capacity, new_size, shrunk)) {
				const Error err = _realloc_exact(shrunk);
				CRASH_COND(err);
			}
			*_get_size_ptr() = new_size;
			return OK;
		}

		if (_is_shared()) {
			const Error err = _copy_to_new_buffer(_capacity_for(capacity, new_size), old_size, 0, 0);
			if (err != OK) {
				return err;
			}
		} else if (new_size > capacity) {
			const Error err = _realloc_exact(_grow_capacity(capacity, new_size));
			if (err != OK) {
				return err;
			}
		}
	}

	if constexpr (p_initialize) {
		_default_construct_range(_ptr + old_size, new_size - old_size);
	} else {
		static_assert(std::is_trivially_destructible_v<T>, "uninitialised resize is only for plain element types");
	}
	*_get_size_ptr() = new_size;
	return OK;
}

template <typename T>
Error CowData<T>::_reserve(USize p_capacity, bool p_exact) {
	if (_ptr == nullptr) {
		if (p_capacity == 0) {
			return OK;
		}
		return _alloc_exact(p_exact ? p_capacity : MAX(p_capacity, USize(2)));
	}

	const USize capacity = *_get_capacity_ptr();
	if (capacity < p_capacity) {
		const USize new_capacity = p_exact ? p_capacity : _grow_capacity(capacity, p_capacity);
		if (_is_shared()) {
			return _copy_to_new_buffer(new_capacity, *_get_size_ptr(), 0, 0);
		}
		return _realloc_exact(new_capacity);
	}

	if (p_capacity < *_get_size_ptr() && is_print_verbose_enabled()) {
		// Both forms report under one name.
		_err_print_error("reserve", __FILE__, __LINE__, "", "reserve() called with a capacity smaller than the current size. This is likely a mistake.", false, ERR_HANDLER_WARNING);
	}
	return OK;
}

template <typename T>
Error CowData<T>::_insert_space(USize p_pos) {
	if (_ptr == nullptr) {
		const Error err = _alloc_exact(2);
		if (err != OK) {
			return err;
		}
		*_get_size_ptr() = 1;
		return OK;
	}

	const USize old_size = *_get_size_ptr();
	const USize new_size = old_size + 1;
	const USize capacity = *_get_capacity_ptr();
	if (_is_shared()) {
		return _copy_to_new_buffer(_capacity_for(capacity, new_size), p_pos, 1, old_size - p_pos);
	}
	if (new_size > capacity) {
		const Error err = _realloc_exact(_grow_capacity(capacity, new_size));
		if (err != OK) {
			return err;
		}
	}
	_move_bytes(_ptr + p_pos + 1, _ptr + p_pos, old_size - p_pos);
	*_get_size_ptr() = new_size;
	return OK;
}

template <typename T>
Error CowData<T>::insert(Size p_pos, const T &p_val) {
	const Size new_size = size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
	if (unlikely(_aliases(p_val))) {
		// The value lives in this block, which may move or be shared-copied.
		T copy(p_val);
		return insert(p_pos, std::move(copy));
	}
	const Error err = _insert_space(USize(p_pos));
	if (err != OK) {
		return err;
	}
	::new (static_cast<void *>(_ptr + p_pos)) T(p_val);
	return OK;
}

template <typename T>
Error CowData<T>::insert(Size p_pos, T &&p_val) {
	const Size new_size = size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
	if (unlikely(_aliases(p_val))) {
		T moved(std::move(p_val));
		return insert(p_pos, std::move(moved));
	}
	const Error err = _insert_space(USize(p_pos));
	if (err != OK) {
		return err;
	}
	::new (static_cast<void *>(_ptr + p_pos)) T(std::move(p_val));
	return OK;
}

template <typename T>
Error CowData<T>::_push_back_slow(const T &p_val) {
	if (unlikely(_aliases(p_val))) {
		// The value lives in this block, which may move or be shared-copied.
		T copy(p_val);
		return _push_back_slow(std::move(copy));
	}
	const USize pos = USize(size());
	const Error err = _insert_space(pos);
	if (err != OK) {
		return err;
	}
	::new (static_cast<void *>(_ptr + pos)) T(p_val);
	return OK;
}

template <typename T>
Error CowData<T>::_push_back_slow(T &&p_val) {
	if (unlikely(_aliases(p_val))) {
		T moved(std::move(p_val));
		return _push_back_slow(std::move(moved));
	}
	const USize pos = USize(size());
	const Error err = _insert_space(pos);
	if (err != OK) {
		return err;
	}
	::new (static_cast<void *>(_ptr + pos)) T(std::move(p_val));
	return OK;
}

template <typename T>
void CowData<T>::remove_at(Size p_index) {
	const Size prev_size = size();
	ERR_FAIL_INDEX(p_index, prev_size);

	if (prev_size == 1) {
		_unref();
		return;
	}

	const USize index = USize(p_index);
	const USize new_size = USize(prev_size) - 1;
	const USize capacity = *_get_capacity_ptr();
	if (_is_shared()) {
		const Error err = _copy_to_new_buffer(_shrunk_copy_capacity(capacity, new_size), index, 0, new_size - index);
		CRASH_COND(err);
		return;
	}

	_destroy_range(_ptr + index, 1);
	_move_bytes(_ptr + index, _ptr + index + 1, new_size - index);
	USize shrunk = 0;
	if (_should_shrink(capacity, new_size, shrunk)) {
		const Error err = _realloc_exact(shrunk);
		CRASH_COND(err);
	}
	*_get_size_ptr() = new_size;
}

template <typename T>
void CowData<T>::set(Size p_index, const T &p_elem) {
	ERR_FAIL_INDEX(p_index, size());
	CRASH_COND(_copy_on_write());
	_ptr[p_index] = p_elem;
}

template <typename T>
CowData<T>::CowData(std::initializer_list<T> p_init) {
	CRASH_COND(_alloc_exact(p_init.size()));
	USize i = 0;
	for (const T &elem : p_init) {
		::new (static_cast<void *>(_ptr + i)) T(elem);
		i++;
	}
	*_get_size_ptr() = i;
}
