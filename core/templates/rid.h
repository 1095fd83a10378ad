#pragma once

// RID: the opaque 64-bit handle a server gives out for an object it owns.
// The low 32 bits are the slot index in the owning allocator, the high 32
// bits the validator stamped on that slot; the id 0 is the null handle.
// All-zero bytes are the null handle, so RIDs can live in zero-filled arrays.

#include "core/typedefs.h"

#include <cstdint>

class RID {
	uint64_t _id = 0;

public:
	_ALWAYS_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_ALWAYS_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	_ALWAYS_INLINE_ bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	_ALWAYS_INLINE_ bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	_ALWAYS_INLINE_ bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	_ALWAYS_INLINE_ bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }

	_ALWAYS_INLINE_ bool is_valid() const { return _id != 0; }
	_ALWAYS_INLINE_ bool is_null() const { return _id == 0; }

	_ALWAYS_INLINE_ uint32_t get_local_index() const { return uint32_t(_id & 0xFFFFFFFF); }
	_ALWAYS_INLINE_ uint32_t get_validator() const { return uint32_t(_id >> 32); }

	static _ALWAYS_INLINE_ RID from_uint64(uint64_t p_id) {
		RID r;
		r._id = p_id;
		return r;
	}
	_ALWAYS_INLINE_ uint64_t get_id() const { return _id; }

	_ALWAYS_INLINE_ RID() {}
};
