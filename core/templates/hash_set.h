#pragma once

// HashSet<T>: a set of unique keys kept densely in insertion order.
//
// Open addressing with Robin Hood displacement over a prime number of slots.
// The keys live in one contiguous array (iteration is a linear walk); each
// slot holds the key's 32-bit hash and the key's position in that array, and
// a reverse array maps positions back to slots. Erasing a key moves the last
// key into its position. Keys move in memory by byte copies when the table
// grows.
//
// Nothing is allocated before the first insertion, clear() keeps the
// storage, and the table never shrinks.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename TKey,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class HashSet {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	TKey *_keys = nullptr;
	uint32_t *_slot_to_key = nullptr;
	uint32_t *_key_to_slot = nullptr;
	uint32_t *_hashes = nullptr;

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

	// Finds the key's position in _keys.
	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (_keys == nullptr || _size == 0) {
			return false; // Without keys there is nothing to hash for.
		}
		return _lookup_pos_with_hash(p_key, _hash(p_key), r_pos);
	}

	// The caller guarantees storage and at least one key.
	bool _lookup_pos_with_hash(const TKey &p_key, const uint32_t hash, uint32_t &r_pos) const {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t pos = fastmod(hash, capacity_inv, capacity);
		uint32_t distance = 0;

		while (true) {
			if (_hashes[pos] == EMPTY_HASH) {
				return false;
			}
			if (_hashes[pos] == hash && Comparator::compare(_keys[_slot_to_key[pos]], p_key)) {
				r_pos = _slot_to_key[pos];
				return true;
			}
			// A key displaced this far would have taken this slot.
			if (distance > _get_probe_length(pos, _hashes[pos], capacity, capacity_inv)) {
				return false;
			}
			pos = pos + 1 == capacity ? 0 : pos + 1;
			distance++;
		}
	}

	void _insert_with_hash(uint32_t p_hash, uint32_t p_index) {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t hash = p_hash;
		uint32_t index = p_index;
		uint32_t distance = 0;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);

		while (true) {
			if (_hashes[pos] == EMPTY_HASH) {
				_hashes[pos] = hash;
				_key_to_slot[index] = pos;
				_slot_to_key[pos] = index;
				return;
			}
			// Robin Hood: the entry closer to its home slot gives way.
			const uint32_t existing_probe_len = _get_probe_length(pos, _hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				_key_to_slot[index] = pos;
				std::swap(hash, _hashes[pos]);
				std::swap(index, _slot_to_key[pos]);
				distance = existing_probe_len;
			}
			pos = pos + 1 == capacity ? 0 : pos + 1;
			distance++;
		}
	}

	void _allocate(uint32_t p_capacity) {
		_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * p_capacity));
		_hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * p_capacity));
		_key_to_slot = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * p_capacity));
		_slot_to_key = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * p_capacity));
		memset(static_cast<void *>(_hashes), 0, sizeof(uint32_t) * p_capacity);
	}

	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		_capacity_idx = p_new_capacity_idx > MIN_CAPACITY_INDEX ? p_new_capacity_idx : MIN_CAPACITY_INDEX;
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];

		uint32_t *old_hashes = _hashes;
		uint32_t *old_key_to_slot = _key_to_slot;

		_hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		_key_to_slot = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		memset(static_cast<void *>(_hashes), 0, sizeof(uint32_t) * capacity);
		// Keys move bitwise; their positions do not change.
		_keys = static_cast<TKey *>(Memory::realloc_static(static_cast<void *>(_keys), sizeof(TKey) * capacity));
		_slot_to_key = static_cast<uint32_t *>(Memory::realloc_static(_slot_to_key, sizeof(uint32_t) * capacity));

		for (uint32_t i = 0; i < _size; i++) {
			_insert_with_hash(old_hashes[old_key_to_slot[i]], i);
		}

		Memory::free_static(old_hashes);
		Memory::free_static(old_key_to_slot);
	}

	_FORCE_INLINE_ int32_t _insert(const TKey &p_key) {
		if (unlikely(_keys == nullptr)) {
			_allocate(hash_table_size_primes[_capacity_idx]);
		}

		// Hashed once for both the lookup and the placement.
		const uint32_t hash = _hash(p_key);
		uint32_t pos = 0;
		if (_size != 0 && _lookup_pos_with_hash(p_key, hash, pos)) {
			return int32_t(pos);
		}

		if (float(_size + 1) > MAX_OCCUPANCY * float(hash_table_size_primes[_capacity_idx])) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(_capacity_idx + 1);
		}

		memnew_placement(&_keys[_size], TKey(p_key));
		_insert_with_hash(hash, _size);
		_size++;
		return int32_t(_size - 1);
	}

	void _copy_from(const HashSet &p_other) {
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;
		if (p_other._size == 0) {
			return;
		}
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * capacity));
		_hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		_key_to_slot = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		_slot_to_key = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));

		for (uint32_t i = 0; i < _size; i++) {
			memnew_placement(&_keys[i], TKey(p_other._keys[i]));
			_key_to_slot[i] = p_other._key_to_slot[i];
		}
		for (uint32_t i = 0; i < capacity; i++) {
			_hashes[i] = p_other._hashes[i];
			_slot_to_key[i] = p_other._slot_to_key[i];
		}
	}

	void _free_storage() {
		clear();
		if (_keys != nullptr) {
			Memory::free_static(_keys);
			Memory::free_static(_key_to_slot);
			Memory::free_static(_slot_to_key);
			Memory::free_static(_hashes);
			_keys = nullptr;
			_key_to_slot = nullptr;
			_slot_to_key = nullptr;
			_hashes = nullptr;
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_size_primes[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Removes every key; the storage and the capacity stay.
	void clear() {
		if (_keys == nullptr || _size == 0) {
			return;
		}
		memset(static_cast<void *>(_hashes), 0, sizeof(uint32_t) * hash_table_size_primes[_capacity_idx]);
		if constexpr (!std::is_trivially_destructible_v<TKey>) {
			for (uint32_t i = 0; i < _size; i++) {
				_keys[i].~TKey();
			}
		}
		_size = 0;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t _pos = 0;
		return _lookup_pos(p_key, _pos);
	}

	// Removes the key; the last key takes its position.
	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return false;
		}

		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t key_pos = pos;
		pos = _key_to_slot[pos]; // From here on, the slot.

		uint32_t next_pos = pos + 1 == capacity ? 0 : pos + 1;
		while (_hashes[next_pos] != EMPTY_HASH && _get_probe_length(next_pos, _hashes[next_pos], capacity, capacity_inv) != 0) {
			std::swap(_key_to_slot[_slot_to_key[pos]], _key_to_slot[_slot_to_key[next_pos]]);
			std::swap(_hashes[next_pos], _hashes[pos]);
			std::swap(_slot_to_key[next_pos], _slot_to_key[pos]);
			pos = next_pos;
			next_pos = pos + 1 == capacity ? 0 : pos + 1;
		}

		_hashes[pos] = EMPTY_HASH;
		_keys[key_pos].~TKey();
		_size--;
		if (key_pos < _size) {
			// Fill the hole with the last key so the keys stay dense.
			memnew_placement(&_keys[key_pos], TKey(_keys[_size]));
			_keys[_size].~TKey();
			_key_to_slot[key_pos] = _key_to_slot[_size];
			_slot_to_key[_key_to_slot[_size]] = key_pos;
		}
		return true;
	}

	// Makes the slot count at least p_new_capacity; never lowers it.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_capacity_idx = _capacity_idx;

		while (hash_table_size_primes[new_capacity_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_capacity_idx++;
		}

		if (new_capacity_idx == _capacity_idx) {
			if (p_new_capacity < _size && is_print_verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		if (_keys == nullptr) {
			_capacity_idx = new_capacity_idx;
			return; // The first insertion allocates at this size.
		}
		_resize_and_rehash(new_capacity_idx);
	}

	/** Iteration, in key order of the dense array. */

	struct Iterator {
		_FORCE_INLINE_ const TKey &operator*() const { return keys[index]; }
		_FORCE_INLINE_ const TKey *operator->() const { return &keys[index]; }
		_FORCE_INLINE_ Iterator &operator++() {
			index++;
			if (index >= int32_t(num_keys)) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			index--;
			if (index < 0) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return keys == p_it.keys && index == p_it.index; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return !(*this == p_it); }
		_FORCE_INLINE_ explicit operator bool() const { return keys != nullptr; }

		Iterator() = default;
		Iterator(const TKey *p_keys, uint32_t p_num_keys, int32_t p_index = -1) :
				keys(p_keys), num_keys(p_num_keys), index(p_index) {
			if (index < 0) {
				// The position of a refused insertion, and the end.
				keys = nullptr;
				num_keys = 0;
				index = -1;
			}
		}

	private:
		const TKey *keys = nullptr;
		uint32_t num_keys = 0;
		int32_t index = -1;
	};

	_FORCE_INLINE_ Iterator begin() const { return _size ? Iterator(_keys, _size, 0) : end(); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(); }
	_FORCE_INLINE_ Iterator last() const { return _size ? Iterator(_keys, _size, int32_t(_size) - 1) : end(); }

	// The position of the key, or end() when absent.
	_FORCE_INLINE_ Iterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos) ? Iterator(_keys, _size, int32_t(pos)) : end();
	}

	// Adds the key if absent. The position of the key (existing or new), or
	// end() when the table may not grow any further.
	Iterator insert(const TKey &p_key) {
		const int32_t pos = _insert(p_key);
		return Iterator(_keys, _size, pos);
	}

	/** Construction. */

	HashSet(const HashSet &p_other) {
		_copy_from(p_other);
	}

	void operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return;
		}
		_free_storage();
		_copy_from(p_other);
	}

	HashSet(HashSet &&p_other) :
			_keys(p_other._keys),
			_slot_to_key(p_other._slot_to_key),
			_key_to_slot(p_other._key_to_slot),
			_hashes(p_other._hashes),
			_capacity_idx(p_other._capacity_idx),
			_size(p_other._size) {
		p_other._keys = nullptr;
		p_other._slot_to_key = nullptr;
		p_other._key_to_slot = nullptr;
		p_other._hashes = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
	}

	HashSet(std::initializer_list<TKey> p_init) {
		reserve(uint32_t(p_init.size()));
		for (const TKey &E : p_init) {
			insert(E);
		}
	}

	// A set whose first insertion allocates at least p_initial_capacity slots.
	explicit HashSet(uint32_t p_initial_capacity) {
		reserve(p_initial_capacity);
	}

	HashSet() = default;

	~HashSet() {
		_free_storage();
	}
};
