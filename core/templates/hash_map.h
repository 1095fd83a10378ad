#pragma once

// HashMap<K, V>: an insertion-ordered map from unique keys to values.
//
// Open addressing with Robin Hood displacement over a prime number of slots.
// Each slot holds only the key's 32-bit hash and a pointer to an element
// record allocated on its own; the records form a doubly linked list that
// gives the iteration order. Records never move while in the map, so
// pointers to values stay valid until their key is erased; growing replaces
// only the two slot arrays and reuses the stored hashes.
//
// Nothing is allocated before the first insertion, lookups never allocate,
// and clear() keeps the storage. The table never shrinks.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

template <typename K, typename V>
struct KeyValue {
	const K key;
	V value;

	void operator=(const KeyValue &p_kv) = delete;
	_FORCE_INLINE_ KeyValue(const KeyValue &p_kv) :
			key(p_kv.key), value(p_kv.value) {}
	_FORCE_INLINE_ KeyValue(const K &p_key, const V &p_value) :
			key(p_key), value(p_value) {}
};

// One element record: links first, then the key and the value.
template <typename K, typename V>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	KeyValue<K, V> data;

	HashMapElement(const K &p_key, const V &p_value) :
			data(p_key, p_value) {}
};

// Allocates each element record on its own from the engine allocator. Same
// interface as PagedAllocator, which owners may use instead.
template <typename T>
class HashMapDefaultAllocator {
public:
	template <typename... Args>
	_FORCE_INLINE_ T *alloc(Args &&...p_args) { return memnew_allocator(T(std::forward<Args>(p_args)...), DefaultAllocator); }
	_FORCE_INLINE_ void free(T *p_mem) { memdelete_allocator<T, DefaultAllocator>(p_mem); }
};

template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>,
		typename Allocator = HashMapDefaultAllocator<HashMapElement<TKey, TValue>>>
class HashMap {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	[[no_unique_address]] Allocator element_alloc;
	HashMapElement<TKey, TValue> **_elements = nullptr;
	uint32_t *_hashes = nullptr;
	HashMapElement<TKey, TValue> *_head_element = nullptr;
	HashMapElement<TKey, TValue> *_tail_element = nullptr;

	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		// 0 marks an empty slot.
		if (unlikely(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(const uint32_t p_pos, const uint32_t p_hash, const uint32_t p_capacity, const uint64_t p_capacity_inv) {
		const uint32_t original_pos = fastmod(p_hash, p_capacity_inv, p_capacity);
		return p_pos >= original_pos ? p_pos - original_pos : p_pos - original_pos + p_capacity;
	}

	void _insert_with_hash(uint32_t p_hash, HashMapElement<TKey, TValue> *p_value) {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t hash = p_hash;
		HashMapElement<TKey, TValue> *value = p_value;
		uint32_t distance = 0;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);

		while (true) {
			if (_hashes[pos] == EMPTY_HASH) {
				_elements[pos] = value;
				_hashes[pos] = hash;
				_size++;
				return;
			}
			// Robin Hood: the entry closer to its home slot gives way.
			const uint32_t existing_probe_len = _get_probe_length(pos, _hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				std::swap(hash, _hashes[pos]);
				std::swap(value, _elements[pos]);
				distance = existing_probe_len;
			}
			pos = pos + 1 == capacity ? 0 : pos + 1;
			distance++;
		}
	}

	// Empties slot p_pos by shifting the following displaced entries back.
	void _remove_slot(uint32_t p_pos) {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t pos = p_pos;
		uint32_t next_pos = pos + 1 == capacity ? 0 : pos + 1;
		while (_hashes[next_pos] != EMPTY_HASH && _get_probe_length(next_pos, _hashes[next_pos], capacity, capacity_inv) != 0) {
			std::swap(_hashes[next_pos], _hashes[pos]);
			std::swap(_elements[next_pos], _elements[pos]);
			pos = next_pos;
			next_pos = pos + 1 == capacity ? 0 : pos + 1;
		}
		_hashes[pos] = EMPTY_HASH;
	}

	void _allocate_slots(uint32_t p_capacity) {
		_hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * p_capacity));
		memset(static_cast<void *>(_hashes), 0, sizeof(uint32_t) * p_capacity);
		_elements = static_cast<HashMapElement<TKey, TValue> **>(Memory::alloc_static(sizeof(HashMapElement<TKey, TValue> *) * p_capacity));
	}

	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		const uint32_t old_capacity = hash_table_size_primes[_capacity_idx];
		_capacity_idx = p_new_capacity_idx > MIN_CAPACITY_INDEX ? p_new_capacity_idx : MIN_CAPACITY_INDEX;

		HashMapElement<TKey, TValue> **old_elements = _elements;
		uint32_t *old_hashes = _hashes;
		_size = 0;
		_allocate_slots(hash_table_size_primes[_capacity_idx]);

		if (old_elements == nullptr) {
			return;
		}
		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_insert_with_hash(old_hashes[i], old_elements[i]);
		}
		Memory::free_static(old_elements);
		Memory::free_static(old_hashes);
	}

	_FORCE_INLINE_ HashMapElement<TKey, TValue> *_insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		const uint32_t hash = _hash(p_key);
		if (unlikely(_elements == nullptr)) {
			_allocate_slots(hash_table_size_primes[_capacity_idx]);
		} else if (_size != 0) {
			uint32_t pos = 0;
			if (_lookup_idx_unchecked(p_key, hash, pos)) {
				_elements[pos]->data.value = p_value;
				return _elements[pos];
			}
		}

		if (float(_size + 1) > MAX_OCCUPANCY * float(hash_table_size_primes[_capacity_idx])) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(_capacity_idx + 1);
		}

		HashMapElement<TKey, TValue> *elem = element_alloc.alloc(p_key, p_value);

		if (_tail_element == nullptr) {
			_head_element = elem;
			_tail_element = elem;
		} else if (p_front_insert) {
			_head_element->prev = elem;
			elem->next = _head_element;
			_head_element = elem;
		} else {
			_tail_element->next = elem;
			elem->prev = _tail_element;
			_tail_element = elem;
		}

		_insert_with_hash(hash, elem);
		return elem;
	}

	void _free_elements() {
		HashMapElement<TKey, TValue> *current = _tail_element;
		while (current) {
			HashMapElement<TKey, TValue> *prev = current->prev;
			element_alloc.free(current);
			current = prev;
		}
		_head_element = nullptr;
		_tail_element = nullptr;
	}

public:
	// The slot of a key; false when absent.
	bool _lookup_idx(const TKey &p_key, uint32_t &r_pos) const {
		if (_elements == nullptr || _size == 0) {
			return false; // Without elements there is nothing to hash for.
		}
		return _lookup_idx_unchecked(p_key, _hash(p_key), r_pos);
	}

	// The caller guarantees storage and at least one element.
	bool _lookup_idx_unchecked(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t pos = fastmod(p_hash, capacity_inv, capacity);
		uint32_t distance = 0;

		while (true) {
			if (_hashes[pos] == EMPTY_HASH) {
				return false;
			}
			// A key displaced this far would have taken this slot.
			if (distance > _get_probe_length(pos, _hashes[pos], capacity, capacity_inv)) {
				return false;
			}
			if (_hashes[pos] == p_hash && Comparator::compare(_elements[pos]->data.key, p_key)) {
				r_pos = pos;
				return true;
			}
			pos = pos + 1 == capacity ? 0 : pos + 1;
			distance++;
		}
	}

	// Relinks the insertion chain into the order of p_order, which lists the
	// key of every element of this map exactly once. Keys, values and slots
	// stay where they are, so pointers to values remain valid.
	void relink_chain(const TKey *const *p_order, uint32_t p_count) {
		ERR_FAIL_COND(p_count != _size);
		HashMapElement<TKey, TValue> *previous = nullptr;
		for (uint32_t i = 0; i < p_count; i++) {
			uint32_t pos = 0;
			const bool found = _lookup_idx(*p_order[i], pos);
			CRASH_COND(!found);
			HashMapElement<TKey, TValue> *element = _elements[pos];
			element->prev = previous;
			if (previous != nullptr) {
				previous->next = element;
			} else {
				_head_element = element;
			}
			previous = element;
		}
		if (previous != nullptr) {
			previous->next = nullptr;
		}
		_tail_element = previous;
	}

	// The slot count.
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_size_primes[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Removes every element; the slot arrays and the capacity stay.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		_free_elements();
		memset(static_cast<void *>(_hashes), 0, sizeof(uint32_t) * hash_table_size_primes[_capacity_idx]);
		_size = 0;
	}

	// Fatal when the key is absent.
	TValue &get(const TKey &p_key) {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	// The value of the key, or null when the key is absent.
	const TValue *getptr(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t _pos = 0;
		return _lookup_idx(p_key, _pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return false;
		}

		HashMapElement<TKey, TValue> *elem = _elements[pos];
		_remove_slot(pos);

		if (_head_element == elem) {
			_head_element = elem->next;
		}
		if (_tail_element == elem) {
			_tail_element = elem->prev;
		}
		if (elem->prev) {
			elem->prev->next = elem->next;
		}
		if (elem->next) {
			elem->next->prev = elem->prev;
		}

		element_alloc.free(elem);
		_size--;
		return true;
	}

	// Gives an element a new key; its value and its place in the order stay.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		ERR_FAIL_COND_V(_elements == nullptr || _size == 0, false);
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		const uint32_t new_hash = _hash(p_new_key);
		uint32_t idx = 0;
		ERR_FAIL_COND_V(_lookup_idx_unchecked(p_new_key, new_hash, idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, idx), false);

		HashMapElement<TKey, TValue> *element = _elements[idx];
		_remove_slot(idx);
		_size--;

		// The record stays where it is; only its key changes.
		const_cast<TKey &>(element->data.key) = p_new_key;
		_insert_with_hash(new_hash, element);
		return true;
	}

	// Makes the slot count at least p_new_capacity; never lowers it.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_idx = _capacity_idx;

		if (hash_table_size_primes[new_idx] >= p_new_capacity) {
			if (p_new_capacity < size() && is_print_verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		while (hash_table_size_primes[new_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_idx++;
		}

		if (_elements == nullptr) {
			_capacity_idx = new_idx;
			return;
		}
		_resize_and_rehash(new_idx);
	}

	/** Iterators, in insertion order. */

	struct ConstIterator {
		_FORCE_INLINE_ const KeyValue<TKey, TValue> &operator*() const { return E->data; }
		_FORCE_INLINE_ const KeyValue<TKey, TValue> *operator->() const { return &E->data; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			if (E) {
				E = E->prev;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

		ConstIterator() = default;
		explicit ConstIterator(const HashMapElement<TKey, TValue> *p_E) :
				E(p_E) {}

	private:
		const HashMapElement<TKey, TValue> *E = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ KeyValue<TKey, TValue> &operator*() const { return E->data; }
		_FORCE_INLINE_ KeyValue<TKey, TValue> *operator->() const { return &E->data; }
		_FORCE_INLINE_ Iterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			if (E) {
				E = E->prev;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }
		_FORCE_INLINE_ operator ConstIterator() const { return ConstIterator(E); }

		Iterator() = default;
		explicit Iterator(HashMapElement<TKey, TValue> *p_E) :
				E(p_E) {}

	private:
		HashMapElement<TKey, TValue> *E = nullptr;
		friend class HashMap;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(_head_element); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	// The last element in iteration order (end() when empty).
	_FORCE_INLINE_ Iterator last() { return Iterator(_tail_element); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_head_element); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }
	_FORCE_INLINE_ ConstIterator last() const { return ConstIterator(_tail_element); }

	// The position of the key, or end() when absent.
	_FORCE_INLINE_ Iterator find(const TKey &p_key) {
		uint32_t pos = 0;
		return _lookup_idx(p_key, pos) ? Iterator(_elements[pos]) : end();
	}
	_FORCE_INLINE_ ConstIterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_idx(p_key, pos) ? ConstIterator(_elements[pos]) : end();
	}

	// Removes the element at the position; end() is ignored.
	_FORCE_INLINE_ void remove(const Iterator &p_iter) {
		if (p_iter.E) {
			erase(p_iter.E->data.key);
		}
	}

	// Inserts or assigns; end() when the table may not grow any further.
	Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}

	/** Indexing. */

	const TValue &operator[](const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_idx(p_key, pos);
		CRASH_COND(!exists);
		return _elements[pos]->data.value;
	}

	// Inserts a default value at the end when the key is absent. Should the
	// table refuse to grow (already reported), a refusal at the capacity limit
	// has no value to refer to: the program stops instead of returning garbage.
	TValue &operator[](const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return _elements[pos]->data.value;
		}
		HashMapElement<TKey, TValue> *elem = _insert(p_key, TValue());
		CRASH_COND(elem == nullptr);
		return elem->data.value;
	}

	/** Construction. */

	HashMap(const HashMap &p_other) {
		_capacity_idx = 0;
		reserve(hash_table_size_primes[p_other._capacity_idx]);
		for (const KeyValue<TKey, TValue> &E : p_other) {
			_insert(E.key, E.value);
		}
	}

	HashMap(HashMap &&p_other) :
			element_alloc(std::move(p_other.element_alloc)),
			_elements(p_other._elements),
			_hashes(p_other._hashes),
			_head_element(p_other._head_element),
			_tail_element(p_other._tail_element),
			_capacity_idx(p_other._capacity_idx),
			_size(p_other._size) {
		p_other._elements = nullptr;
		p_other._hashes = nullptr;
		p_other._head_element = nullptr;
		p_other._tail_element = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
	}

	void operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return;
		}
		if (_size != 0) {
			clear();
		}
		reserve(hash_table_size_primes[p_other._capacity_idx]);
		for (const KeyValue<TKey, TValue> &E : p_other) {
			_insert(E.key, E.value);
		}
	}

	// Reserves room for the initial contents, then inserts them in order.
	HashMap(std::initializer_list<KeyValue<TKey, TValue>> p_init) {
		reserve(uint32_t(p_init.size()));
		for (const KeyValue<TKey, TValue> &E : p_init) {
			_insert(E.key, E.value);
		}
	}

	// A map whose first insertion allocates at least p_initial_capacity slots.
	explicit HashMap(uint32_t p_initial_capacity) {
		reserve(p_initial_capacity);
	}

	HashMap() = default;

	~HashMap() {
		_free_elements();
		if (_elements != nullptr) {
			Memory::free_static(_elements);
			Memory::free_static(_hashes);
		}
	}
};
