#pragma once

// RID_Alloc<T, THREAD_SAFE>: the store behind the RIDs that servers hand out.
// Objects (or pointers to objects) live in fixed-size chunks that never move,
// so a lookup is one division and two loads and an object's address is stable
// for its whole life. Every slot handed out is stamped with a validator drawn
// from one process-wide counter, so a RID that outlived its object, or that
// belongs to another allocator, is recognised and yields nothing.
//
// Allocation is two steps: _allocate_rid reserves a slot (the validator keeps
// its mark bit set) and initialize_rid constructs the object later, so a
// server can return the RID at once and build the object on another thread.
//
// The thread-safe form takes its lock for allocation, freeing, the ownership
// test and listing; lookups never lock. That works because the chunk tables
// are sized once at construction and never move, chunks are never released
// before destruction, and the capacity is published only after a new chunk
// is fully set up.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <typeinfo>

class RID_AllocBase {
	friend struct RIDAllocBaseStartup;

	// Zero until the start-up initialiser sets it to 1; after that only ever
	// raised by atomic increment, from any thread.
	static std::atomic<uint64_t> id_counter;

protected:
	static _ALWAYS_INLINE_ RID _make_from_id(uint64_t p_id) { return RID::from_uint64(p_id); }

public:
	// The next value of the shared counter (the first is 2).
	static _ALWAYS_INLINE_ uint64_t generate_id() {
		return id_counter.fetch_add(1, std::memory_order_seq_cst) + 1;
	}

	virtual ~RID_AllocBase() {}
};

// Sets the shared counter to 1 before main. Every file that includes this
// header carries one; a guard byte lets only the first to run do the work.
struct RIDAllocBaseStartup {
	RIDAllocBaseStartup();
};
static RIDAllocBaseStartup _rid_alloc_base_startup;

template <typename T, bool THREAD_SAFE = false>
class RID_Alloc : public RID_AllocBase {
	static constexpr uint32_t FREE_SLOT = 0xFFFFFFFF;
	static constexpr uint32_t RESERVED_BIT = 0x80000000;

	struct Slot {
		alignas(T) uint8_t data[sizeof(T)];
		uint32_t validator;
	};

	Slot **chunks = nullptr;
	uint32_t **free_list = nullptr;

	uint32_t elements_per_chunk = 1;
	// Atomic so that lock-free lookups see a new chunk only once it is ready.
	std::atomic<uint32_t> capacity{ 0 };
	uint32_t count = 0;
	uint32_t chunk_limit = 0;

	const char *type_name = nullptr;

	mutable Mutex lock;

	_ALWAYS_INLINE_ void _lock() const {
		if constexpr (THREAD_SAFE) {
			lock.lock();
		}
	}
	_ALWAYS_INLINE_ void _unlock() const {
		if constexpr (THREAD_SAFE) {
			lock.unlock();
		}
	}

	_ALWAYS_INLINE_ Slot &_slot(uint32_t p_index) const {
		return chunks[p_index / elements_per_chunk][p_index % elements_per_chunk];
	}
	_ALWAYS_INLINE_ T *_object(uint32_t p_index) const {
		return std::launder(reinterpret_cast<T *>(_slot(p_index).data));
	}

public:
	RID _allocate_rid() {
		_lock();

		const uint32_t cap = capacity.load(std::memory_order_relaxed);
		if (unlikely(count == cap)) {
			const uint32_t chunk_count = count / elements_per_chunk;
			if constexpr (THREAD_SAFE) {
				if (unlikely(chunk_count == chunk_limit)) {
					_unlock();
					if (type_name) {
						ERR_FAIL_V_MSG(RID(), String("Element limit for RID of type '") + String(type_name) + "' reached.");
					} else {
						ERR_FAIL_V_MSG(RID(), "Element limit reached.");
					}
				}
			} else {
				chunks = static_cast<Slot **>(memrealloc(chunks, sizeof(Slot *) * (chunk_count + 1)));
				free_list = static_cast<uint32_t **>(memrealloc(free_list, sizeof(uint32_t *) * (chunk_count + 1)));
			}

			Slot *chunk = static_cast<Slot *>(memalloc(sizeof(Slot) * elements_per_chunk));
			uint32_t *indices = static_cast<uint32_t *>(memalloc(sizeof(uint32_t) * elements_per_chunk));
			for (uint32_t i = 0; i < elements_per_chunk; i++) {
				chunk[i].validator = FREE_SLOT;
				indices[i] = count + i;
			}
			chunks[chunk_count] = chunk;
			free_list[chunk_count] = indices;

			capacity.store(cap + elements_per_chunk, std::memory_order_release);
		}

		const uint32_t idx = free_list[count / elements_per_chunk][count % elements_per_chunk];

		const uint64_t id = generate_id();
		const uint32_t validator = uint32_t(id % 0x7FFFFFFF) + 1;
		_slot(idx).validator = validator | RESERVED_BIT;

		count++;

		_unlock();

		return _make_from_id(uint64_t(idx) | (uint64_t(validator) << 32));
	}

	// Null for the null RID, an index past the chunks or a stale RID; with
	// p_initialize, turns a reserved slot live and returns its storage.
	_FORCE_INLINE_ T *get_or_null(const RID &p_rid, bool p_initialize = false) {
		if (p_rid == RID()) {
			return nullptr;
		}

		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(idx >= capacity.load(std::memory_order_acquire))) {
			return nullptr;
		}

		Slot &slot = _slot(idx);
		const uint32_t validator = uint32_t(id >> 32);

		if (unlikely(p_initialize)) {
			if (unlikely(!(slot.validator & RESERVED_BIT))) {
				ERR_FAIL_V_MSG(nullptr, "Initializing already initialized RID");
			}
			if (unlikely((slot.validator & ~RESERVED_BIT) != validator)) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to initialize the wrong RID");
			}
			slot.validator &= ~RESERVED_BIT;
		} else if (unlikely(slot.validator != validator)) {
			if ((slot.validator & RESERVED_BIT) && slot.validator != FREE_SLOT) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to use an uninitialized RID");
			}
			return nullptr;
		}

		return _object(idx);
	}

	void initialize_rid(RID p_rid) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T());
	}
	void initialize_rid(RID p_rid, const T &p_value) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T(p_value));
	}

	RID create_rid() {
		const RID rid = _allocate_rid();
		initialize_rid(rid);
		return rid;
	}
	RID create_rid(const T &p_value) {
		const RID rid = _allocate_rid();
		initialize_rid(rid, p_value);
		return rid;
	}

	// True for a live or a reserved RID of this allocator.
	bool contains_rid(const RID &p_rid) const {
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(idx >= capacity.load(std::memory_order_relaxed))) {
			_unlock();
			return false;
		}
		const uint32_t slot_validator = _slot(idx).validator;
		_unlock();
		return (slot_validator & ~RESERVED_BIT) == uint32_t(id >> 32);
	}

	// Destroys the object (a stored pointer's object is the owner's to
	// delete) and puts the slot on top of the free list.
	void free(const RID &p_rid) {
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(idx >= capacity.load(std::memory_order_relaxed))) {
			_unlock();
			ERR_FAIL();
		}

		Slot &slot = _slot(idx);
		if (unlikely(slot.validator & RESERVED_BIT)) {
			_unlock();
			ERR_FAIL_MSG("Attempted to free an uninitialized or invalid RID");
		}
		if (unlikely(slot.validator != uint32_t(id >> 32))) {
			_unlock();
			ERR_FAIL();
		}

		if constexpr (!std::is_trivially_destructible_v<T>) {
			_object(idx)->~T();
		}
		slot.validator = FREE_SLOT;
		count--;
		free_list[count / elements_per_chunk][count % elements_per_chunk] = idx;

		_unlock();
	}

	// Pointer stores only: swaps the stored pointer; the old object is the
	// caller's to delete.
	void replace(const RID &p_rid, T p_new_ptr)
		requires std::is_pointer_v<T>
	{
		T *ptr = get_or_null(p_rid);
		ERR_FAIL_NULL(ptr);
		*ptr = p_new_ptr;
	}

	// Appends every handed-out RID in index order; a reserved slot is listed
	// with its mark bit in the validator half.
	void list_rids(List<RID> *p_rids) const {
		_lock();
		const uint32_t cap = capacity.load(std::memory_order_relaxed);
		for (uint32_t i = 0; i < cap; i++) {
			const uint32_t validator = _slot(i).validator;
			if (validator != FREE_SLOT) {
				p_rids->push_back(_make_from_id((uint64_t(validator) << 32) | i));
			}
		}
		_unlock();
	}

	// The label used in the leak report; the text must outlive the allocator.
	void set_type_name(const char *p_type_name) { type_name = p_type_name; }

	RID_Alloc(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) {
		elements_per_chunk = sizeof(T) > p_target_chunk_byte_size ? 1 : uint32_t(p_target_chunk_byte_size / sizeof(T));
		if constexpr (THREAD_SAFE) {
			chunk_limit = p_maximum_number_of_elements / elements_per_chunk + 1;
			chunks = static_cast<Slot **>(memalloc(sizeof(Slot *) * chunk_limit));
			free_list = static_cast<uint32_t **>(memalloc(sizeof(uint32_t *) * chunk_limit));
		} else {
			(void)p_maximum_number_of_elements;
		}
	}

	~RID_Alloc() override {
		const uint32_t cap = capacity.load(std::memory_order_relaxed);
		if (count != 0) {
			const String name = type_name ? String(type_name) : String(typeid(T).name());
			print_error(String("ERROR: ") + String::num_int64(count) + " RID allocations of type '" + name + "' were leaked at exit.");

			if constexpr (!std::is_trivially_destructible_v<T>) {
				for (uint32_t i = 0; i < cap; i++) {
					if (!(_slot(i).validator & RESERVED_BIT)) {
						_object(i)->~T();
					}
				}
			}
		}

		for (uint32_t i = 0; i < cap / elements_per_chunk; i++) {
			memfree(chunks[i]);
			memfree(free_list[i]);
		}
		if (chunks) {
			memfree(chunks);
			memfree(free_list);
		}
	}

	RID_Alloc(const RID_Alloc &) = delete;
	RID_Alloc &operator=(const RID_Alloc &) = delete;
};

// Owner of objects held by pointer: the server allocates and deletes them,
// the allocator keeps the pointers. Lookups hand out the object pointer.
template <typename T, bool THREAD_SAFE = false>
class RID_PtrOwner {
	RID_Alloc<T *, THREAD_SAFE> alloc;

public:
	_FORCE_INLINE_ RID _allocate_rid() { return alloc._allocate_rid(); }
	_FORCE_INLINE_ void initialize_rid(RID p_rid, T *p_ptr) { alloc.initialize_rid(p_rid, p_ptr); }
	_FORCE_INLINE_ RID create_rid(T *p_ptr) { return alloc.create_rid(p_ptr); }

	_FORCE_INLINE_ T *get_or_null(const RID &p_rid) {
		T **ptr = alloc.get_or_null(p_rid);
		return ptr ? *ptr : nullptr;
	}

	_FORCE_INLINE_ bool contains_rid(const RID &p_rid) const { return alloc.contains_rid(p_rid); }
	_FORCE_INLINE_ void free(const RID &p_rid) { alloc.free(p_rid); }
	_FORCE_INLINE_ void replace(const RID &p_rid, T *p_new_ptr) { alloc.replace(p_rid, p_new_ptr); }
	_FORCE_INLINE_ void list_rids(List<RID> *p_rids) const { alloc.list_rids(p_rids); }
	_FORCE_INLINE_ void set_type_name(const char *p_type_name) { alloc.set_type_name(p_type_name); }

	RID_PtrOwner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) :
			alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}
};

// Owner of objects held in the slots themselves.
template <typename T, bool THREAD_SAFE = false>
class RID_Owner {
	RID_Alloc<T, THREAD_SAFE> alloc;

public:
	_FORCE_INLINE_ RID _allocate_rid() { return alloc._allocate_rid(); }
	_FORCE_INLINE_ void initialize_rid(RID p_rid) { alloc.initialize_rid(p_rid); }
	_FORCE_INLINE_ void initialize_rid(RID p_rid, const T &p_value) { alloc.initialize_rid(p_rid, p_value); }
	_FORCE_INLINE_ RID create_rid() { return alloc.create_rid(); }
	_FORCE_INLINE_ RID create_rid(const T &p_value) { return alloc.create_rid(p_value); }

	_FORCE_INLINE_ T *get_or_null(const RID &p_rid, bool p_initialize = false) { return alloc.get_or_null(p_rid, p_initialize); }

	_FORCE_INLINE_ bool contains_rid(const RID &p_rid) const { return alloc.contains_rid(p_rid); }
	_FORCE_INLINE_ void free(const RID &p_rid) { alloc.free(p_rid); }
	_FORCE_INLINE_ void list_rids(List<RID> *p_rids) const { alloc.list_rids(p_rids); }
	_FORCE_INLINE_ void set_type_name(const char *p_type_name) { alloc.set_type_name(p_type_name); }

	RID_Owner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) :
			alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}
};
