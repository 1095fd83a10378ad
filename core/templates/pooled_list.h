#pragma once

// PooledList<T>: a pool of records addressed by 32-bit ids, over one record
// list and one list of freed ids. Freed ids are handed out again last freed
// first; a record handed out again is not cleared, so the caller resets the
// fields it relies on. Records live in a LocalVector and move when it grows:
// hold ids, not pointers, across a request.

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"

#include <cstdint>

template <typename T>
class PooledList {
	LocalVector<T> list;
	LocalVector<uint32_t> freelist;
	uint32_t _used_size = 0;

public:
	// Records handed out and not freed.
	uint32_t used_size() const { return _used_size; }
	// Records ever appended, the freed ones included.
	uint32_t size() const { return list.size(); }
	// Ids waiting for reuse.
	uint32_t free_count() const { return freelist.size(); }

	// Checked access: an id past the end is fatal.
	_FORCE_INLINE_ T &operator[](uint32_t p_id) { return list[p_id]; }
	_FORCE_INLINE_ const T &operator[](uint32_t p_id) const { return list[p_id]; }

	// A record to use and its id in r_id: the last freed one when there is one, else a new one.
	T *request(uint32_t &r_id) {
		_used_size++;
		if (freelist.size()) {
			const uint32_t last = freelist.size() - 1;
			r_id = freelist[last];
			freelist.resize(last);
			return &list[r_id];
		}
		r_id = list.size();
		list.resize(r_id + 1);
		return &list[r_id];
	}

	// Gives the id back for reuse; the record itself stays as it is.
	void free(const uint32_t &p_id) {
		ERR_FAIL_UNSIGNED_INDEX(p_id, list.size());
		ERR_FAIL_COND_MSG(!_used_size, "_used_size has become out of sync, have you double freed an item?");
		freelist.push_back(p_id);
		_used_size--;
	}

	// Drops every record and id, releasing the storage.
	void reset() {
		list = LocalVector<T>();
		freelist = LocalVector<uint32_t>();
		_used_size = 0;
	}
};
