#pragma once

// AHashMap<K, V>: a map from unique keys to values kept in one dense array.
//
// The entries (key and value together) live contiguously at positions 0 to
// size() - 1, so iteration is a linear walk. A separate array of 8-byte slot
// records, with a power-of-two slot count, finds an entry by open addressing
// with Robin Hood displacement; each record holds the key's 32-bit hash and
// the entry's position. Erasing moves the last entry into the hole, so the
// order is the insertion order only until the first erasure of a non-last
// entry. Entries move in memory by byte copies (growth reallocates the entry
// array in place), so no pointer into the map survives an insertion.
//
// Nothing is allocated before the first insertion, lookups never allocate,
// and clear() keeps the storage. Only reset() gives the storage back.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// One slot (8 bytes): the hash of the key living here (0 when empty) and the
// position of its entry. Both halves always move together.
struct AHashMapSlot {
	uint32_t hash = 0;
	uint32_t entry_idx = 0;
};
static_assert(sizeof(AHashMapSlot) == 8);

template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class AHashMap {
public:
	static constexpr uint32_t INITIAL_CAPACITY = 16;
	static constexpr uint32_t MIN_CAPACITY = 4;
	// The largest slot count; one more doubling would not fit the 32-bit mask
	// arithmetic.
	static constexpr uint32_t MAX_CAPACITY = uint32_t(1) << 31;
	static constexpr uint32_t EMPTY_HASH = 0;

	using MapKeyValue = KeyValue<TKey, TValue>;

private:
	MapKeyValue *entries = nullptr;
	AHashMapSlot *slot_meta = nullptr;
	uint32_t capacity_mask = INITIAL_CAPACITY - 1;
	uint32_t num_entries = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		uint32_t hash = Hasher::hash(p_key);
		// 0 marks an empty slot.
		if (unlikely(hash == EMPTY_HASH)) {
			hash = EMPTY_HASH + 1;
		}
		return hash;
	}

	// Entries that fit before growth: 0.75 of the slot count, less one.
	_FORCE_INLINE_ static uint32_t _get_resize_count(uint32_t p_capacity_mask) {
		return p_capacity_mask ^ ((p_capacity_mask + 1) >> 2);
	}

	_FORCE_INLINE_ static uint32_t _get_entry_capacity(uint32_t p_capacity_mask) {
		return _get_resize_count(p_capacity_mask) + 1;
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_meta_idx, uint32_t p_hash, uint32_t p_capacity_mask) {
		// Unsigned wrap-around makes the "+ capacity" of a wrapped probe implicit.
		return (p_meta_idx - (p_hash & p_capacity_mask)) & p_capacity_mask;
	}

	// Mask of the smallest power-of-two slot count not below p_capacity (and
	// not below the minimum). The caller keeps p_capacity within MAX_CAPACITY.
	_FORCE_INLINE_ static uint32_t _mask_for(uint32_t p_capacity) {
		return uint32_t(next_power_of_2(MAX(p_capacity, MIN_CAPACITY)) - 1);
	}

	_FORCE_INLINE_ bool _lookup_with_hash(const TKey &p_key, uint32_t p_hash, uint32_t &r_meta_idx, uint32_t &r_entry_idx) const {
		if (unlikely(entries == nullptr)) {
			return false;
		}
		uint32_t meta_idx = p_hash & capacity_mask;
		AHashMapSlot slot = slot_meta[meta_idx];
		if (slot.hash == p_hash && Comparator::compare(entries[slot.entry_idx].key, p_key)) {
			r_meta_idx = meta_idx;
			r_entry_idx = slot.entry_idx;
			return true;
		}
		if (slot.hash == EMPTY_HASH) {
			return false;
		}

		meta_idx = (meta_idx + 1) & capacity_mask;
		uint32_t distance = 1;
		while (true) {
			slot = slot_meta[meta_idx];
			if (slot.hash == p_hash && Comparator::compare(entries[slot.entry_idx].key, p_key)) {
				r_meta_idx = meta_idx;
				r_entry_idx = slot.entry_idx;
				return true;
			}
			if (slot.hash == EMPTY_HASH) {
				return false;
			}
			// A key displaced this far would have taken this slot.
			if (_get_probe_length(meta_idx, slot.hash, capacity_mask) < distance) {
				return false;
			}
			meta_idx = (meta_idx + 1) & capacity_mask;
			distance++;
		}
	}

	void _place_slot(uint32_t p_hash, uint32_t p_entry_idx) {
		AHashMapSlot slot = { p_hash, p_entry_idx };
		uint32_t meta_idx = p_hash & capacity_mask;
		if (slot_meta[meta_idx].hash == EMPTY_HASH) {
			slot_meta[meta_idx] = slot;
			return;
		}

		meta_idx = (meta_idx + 1) & capacity_mask;
		uint32_t distance = 1;
		while (true) {
			if (slot_meta[meta_idx].hash == EMPTY_HASH) {
				slot_meta[meta_idx] = slot;
				return;
			}
			// Robin Hood: the resident closer to its home slot gives way and
			// continues the walk; on a tie it stays.
			const uint32_t existing_probe_len = _get_probe_length(meta_idx, slot_meta[meta_idx].hash, capacity_mask);
			if (existing_probe_len < distance) {
				std::swap(slot, slot_meta[meta_idx]);
				distance = existing_probe_len;
			}
			meta_idx = (meta_idx + 1) & capacity_mask;
			distance++;
		}
	}

	void _allocate_storage() {
		const uint32_t capacity = capacity_mask + 1;
		slot_meta = static_cast<AHashMapSlot *>(Memory::alloc_static_zeroed(sizeof(AHashMapSlot) * size_t(capacity)));
		CRASH_COND_MSG(slot_meta == nullptr, "Out of memory");
		entries = static_cast<MapKeyValue *>(Memory::alloc_static(sizeof(MapKeyValue) * size_t(_get_entry_capacity(capacity_mask))));
		CRASH_COND_MSG(entries == nullptr, "Out of memory");
	}

	// Grows to the slot count for p_new_capacity. Stored hashes and entry
	// positions are reused: no key is hashed, no entry constructed.
	void _resize_and_rehash(uint32_t p_new_capacity) {
		const uint32_t old_capacity_mask = capacity_mask;
		AHashMapSlot *old_slot_meta = slot_meta;

		capacity_mask = _mask_for(p_new_capacity);
		slot_meta = static_cast<AHashMapSlot *>(Memory::alloc_static_zeroed(sizeof(AHashMapSlot) * (size_t(capacity_mask) + 1)));
		CRASH_COND_MSG(slot_meta == nullptr, "Out of memory");
		entries = static_cast<MapKeyValue *>(Memory::realloc_static(static_cast<void *>(entries), sizeof(MapKeyValue) * size_t(_get_entry_capacity(capacity_mask))));
		CRASH_COND_MSG(entries == nullptr, "Out of memory");

		if (num_entries != 0) {
			for (uint32_t i = 0; i <= old_capacity_mask; i++) {
				if (old_slot_meta[i].hash != EMPTY_HASH) {
					_place_slot(old_slot_meta[i].hash, old_slot_meta[i].entry_idx);
				}
			}
		}
		Memory::free_static(old_slot_meta);
	}

	// Appends a new entry for a key known to be absent; returns its position.
	uint32_t _append(const TKey &p_key, const TValue &p_value, uint32_t p_hash) {
		if (unlikely(entries == nullptr)) {
			_allocate_storage();
		}
		if (unlikely(_get_resize_count(capacity_mask) < num_entries)) {
			CRASH_COND_MSG(capacity_mask + 1 >= MAX_CAPACITY, "AHashMap cannot grow beyond 2^31 slots.");
			// The key or the value may live in this map's own entry array,
			// which growth moves: build the entry first, then relocate its
			// bytes, as entries always move.
			alignas(MapKeyValue) unsigned char staged[sizeof(MapKeyValue)];
			memnew_placement(staged, MapKeyValue(p_key, p_value));
			_resize_and_rehash(capacity_mask * 2);
			memcpy(static_cast<void *>(&entries[num_entries]), staged, sizeof(MapKeyValue));
		} else {
			memnew_placement(&entries[num_entries], MapKeyValue(p_key, p_value));
		}
		_place_slot(p_hash, num_entries);
		return num_entries++;
	}

	void _destroy_entries() {
		if constexpr (!std::is_trivially_destructible_v<MapKeyValue>) {
			for (uint32_t i = 0; i < num_entries; i++) {
				entries[i].~MapKeyValue();
			}
		}
	}

	void _free_storage() {
		if (entries != nullptr) {
			_destroy_entries();
			Memory::free_static(entries);
			Memory::free_static(slot_meta);
			entries = nullptr;
			slot_meta = nullptr;
		}
		num_entries = 0;
	}

	void _copy_from(const AHashMap &p_other) {
		capacity_mask = p_other.capacity_mask;
		num_entries = p_other.num_entries;
		if (num_entries == 0) {
			return; // The slot count is kept, the storage waits for an insertion.
		}
		_allocate_storage();
		for (uint32_t i = 0; i < num_entries; i++) {
			memnew_placement(&entries[i], MapKeyValue(p_other.entries[i]));
		}
		memcpy(static_cast<void *>(slot_meta), p_other.slot_meta, sizeof(AHashMapSlot) * (size_t(capacity_mask) + 1));
	}

public:
	/** Lookup. */

	// The slot and the entry position of a key; false when absent.
	_FORCE_INLINE_ bool _lookup_idx(const TKey &p_key, uint32_t &r_meta_idx, uint32_t &r_entry_idx) const {
		if (entries == nullptr) {
			return false; // Nothing stored: no need to hash.
		}
		return _lookup_with_hash(p_key, _hash(p_key), r_meta_idx, r_entry_idx);
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		return _lookup_idx(p_key, meta_idx, entry_idx);
	}

	// The value of the key, or null when absent.
	TValue *getptr(const TKey &p_key) {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		if (_lookup_idx(p_key, meta_idx, entry_idx)) {
			return &entries[entry_idx].value;
		}
		return nullptr;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		if (_lookup_idx(p_key, meta_idx, entry_idx)) {
			return &entries[entry_idx].value;
		}
		return nullptr;
	}

	// Fatal when the key is absent.
	TValue &get(const TKey &p_key) {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		const bool exists = _lookup_idx(p_key, meta_idx, entry_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return entries[entry_idx].value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		const bool exists = _lookup_idx(p_key, meta_idx, entry_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return entries[entry_idx].value;
	}

	/** Sizes. */

	_FORCE_INLINE_ uint32_t size() const { return num_entries; }
	_FORCE_INLINE_ bool is_empty() const { return num_entries == 0; }
	// The slot count; the map holds 0.75 of it before growing.
	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity_mask + 1; }

	/** Changes. */

	// Removes the key; the last entry moves into its position.
	bool erase(const TKey &p_key) {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		if (!_lookup_idx(p_key, meta_idx, entry_idx)) {
			return false;
		}

		// Backward shift: displaced successors each move one slot closer home.
		uint32_t next_meta_idx = (meta_idx + 1) & capacity_mask;
		while (slot_meta[next_meta_idx].hash != EMPTY_HASH && _get_probe_length(next_meta_idx, slot_meta[next_meta_idx].hash, capacity_mask) != 0) {
			std::swap(slot_meta[next_meta_idx], slot_meta[meta_idx]);
			meta_idx = next_meta_idx;
			next_meta_idx = (next_meta_idx + 1) & capacity_mask;
		}
		slot_meta[meta_idx].hash = EMPTY_HASH;

		entries[entry_idx].~MapKeyValue();
		num_entries--;

		if (entry_idx < num_entries) {
			memcpy(static_cast<void *>(&entries[entry_idx]), static_cast<const void *>(&entries[num_entries]), sizeof(MapKeyValue));
			// The moved key's slot still names the old last position.
			uint32_t moved_meta_idx = 0;
			uint32_t moved_entry_idx = 0;
			_lookup_idx(entries[entry_idx].key, moved_meta_idx, moved_entry_idx);
			slot_meta[moved_meta_idx].entry_idx = entry_idx;
		}
		return true;
	}

	// Removes every entry; the storage and the slot count stay.
	void clear() {
		if (entries == nullptr || num_entries == 0) {
			return;
		}
		memset(static_cast<void *>(slot_meta), 0, sizeof(AHashMapSlot) * (size_t(capacity_mask) + 1));
		_destroy_entries();
		num_entries = 0;
	}

	// Removes every entry, frees the storage and returns to 16 slots.
	void reset() {
		_free_storage();
		capacity_mask = INITIAL_CAPACITY - 1;
	}

	// Sizes the slot array for at least p_new_capacity slots, so the map
	// then holds 0.75 of that before growing. Before the first insertion it
	// only records the slot count, which may lower it.
	void reserve(uint32_t p_new_capacity) {
		ERR_FAIL_COND_MSG(p_new_capacity > MAX_CAPACITY, "AHashMap cannot hold more than 2^31 slots.");
		if (entries == nullptr) {
			capacity_mask = _mask_for(p_new_capacity);
			return;
		}
		if (uint64_t(capacity_mask) + 1 < p_new_capacity) {
			_resize_and_rehash(p_new_capacity);
			return;
		}
		if (p_new_capacity < num_entries && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	/** Iterators, in entry order. */

	struct ConstIterator {
		_FORCE_INLINE_ const MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ const MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			if (pair != end) {
				pair++;
			}
			return *this;
		}
		// Stepping back from the first entry gives the end position.
		_FORCE_INLINE_ ConstIterator &operator--() {
			pair = pair == begin ? end : pair - 1;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return pair == p_it.pair; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return pair != p_it.pair; }
		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }

		ConstIterator() = default;
		ConstIterator(const MapKeyValue *p_pair, const MapKeyValue *p_begin, const MapKeyValue *p_end) :
				pair(p_pair), begin(p_begin), end(p_end) {}

	private:
		const MapKeyValue *pair = nullptr;
		const MapKeyValue *begin = nullptr;
		const MapKeyValue *end = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ Iterator &operator++() {
			if (pair != end) {
				pair++;
			}
			return *this;
		}
		// Stepping back from the first entry gives the end position.
		_FORCE_INLINE_ Iterator &operator--() {
			pair = pair == begin ? end : pair - 1;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return pair == p_it.pair; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return pair != p_it.pair; }
		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }
		_FORCE_INLINE_ operator ConstIterator() const { return ConstIterator(pair, begin, end); }

		Iterator() = default;
		Iterator(MapKeyValue *p_pair, MapKeyValue *p_begin, MapKeyValue *p_end) :
				pair(p_pair), begin(p_begin), end(p_end) {}

	private:
		MapKeyValue *pair = nullptr;
		MapKeyValue *begin = nullptr;
		MapKeyValue *end = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(entries, entries, entries + num_entries); }
	_FORCE_INLINE_ Iterator end() { return Iterator(entries + num_entries, entries, entries + num_entries); }
	// The last entry (end() when empty).
	_FORCE_INLINE_ Iterator last() { return num_entries == 0 ? end() : Iterator(entries + num_entries - 1, entries, entries + num_entries); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(entries, entries, entries + num_entries); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(entries + num_entries, entries, entries + num_entries); }
	_FORCE_INLINE_ ConstIterator last() const { return num_entries == 0 ? end() : ConstIterator(entries + num_entries - 1, entries, entries + num_entries); }

	// The position of the key, or end() when absent.
	Iterator find(const TKey &p_key) {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		if (_lookup_idx(p_key, meta_idx, entry_idx)) {
			return Iterator(entries + entry_idx, entries, entries + num_entries);
		}
		return end();
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		if (_lookup_idx(p_key, meta_idx, entry_idx)) {
			return ConstIterator(entries + entry_idx, entries, entries + num_entries);
		}
		return end();
	}

	// Assigns the value of a present key in place, or appends a new entry.
	Iterator insert(const TKey &p_key, const TValue &p_value) {
		const uint32_t hash = _hash(p_key);
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		if (_lookup_with_hash(p_key, hash, meta_idx, entry_idx)) {
			entries[entry_idx].value = p_value;
		} else {
			entry_idx = _append(p_key, p_value, hash);
		}
		return Iterator(entries + entry_idx, entries, entries + num_entries);
	}

	/** Indexing. */

	// Fatal when the key is absent.
	const TValue &operator[](const TKey &p_key) const {
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		const bool exists = _lookup_idx(p_key, meta_idx, entry_idx);
		CRASH_COND(!exists);
		return entries[entry_idx].value;
	}

	// Appends the key with a default value when absent.
	TValue &operator[](const TKey &p_key) {
		const uint32_t hash = _hash(p_key);
		uint32_t meta_idx = 0;
		uint32_t entry_idx = 0;
		if (!_lookup_with_hash(p_key, hash, meta_idx, entry_idx)) {
			entry_idx = _append(p_key, TValue(), hash);
		}
		return entries[entry_idx].value;
	}

	/** Construction. */

	AHashMap() = default;

	// Records a slot count of at least p_initial_capacity (and at least 4);
	// nothing is allocated yet.
	explicit AHashMap(uint32_t p_initial_capacity) {
		reserve(p_initial_capacity);
	}

	// Same order and slot layout as p_other.
	AHashMap(const AHashMap &p_other) {
		_copy_from(p_other);
	}

	AHashMap(AHashMap &&p_other) :
			entries(p_other.entries),
			slot_meta(p_other.slot_meta),
			capacity_mask(p_other.capacity_mask),
			num_entries(p_other.num_entries) {
		p_other.entries = nullptr;
		p_other.slot_meta = nullptr;
		p_other.capacity_mask = INITIAL_CAPACITY - 1;
		p_other.num_entries = 0;
	}

	// Gives up the current storage and becomes a copy of p_other.
	void operator=(const AHashMap &p_other) {
		if (this == &p_other) {
			return;
		}
		_free_storage();
		_copy_from(p_other);
	}

	void operator=(AHashMap &&p_other) {
		if (this == &p_other) {
			return;
		}
		_free_storage();
		entries = p_other.entries;
		slot_meta = p_other.slot_meta;
		capacity_mask = p_other.capacity_mask;
		num_entries = p_other.num_entries;
		p_other.entries = nullptr;
		p_other.slot_meta = nullptr;
		p_other.capacity_mask = INITIAL_CAPACITY - 1;
		p_other.num_entries = 0;
	}

	~AHashMap() {
		_free_storage();
	}
};
