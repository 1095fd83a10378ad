#pragma once

// ObjectID: the 64-bit identifier the object database gives every live
// object. Bits 0-23 are the slot index, bits 24-62 the slot's validator and
// bit 63 marks a reference-counted object. 0 is the null identifier.
// Callers keep ids instead of pointers, so a freed object resolves to nothing.

#include "core/typedefs.h"

#include <cstdint>

class ObjectID {
	uint64_t id = 0;

public:
	_ALWAYS_INLINE_ bool is_ref_counted() const { return (id >> 63) != 0; }
	_ALWAYS_INLINE_ bool is_valid() const { return id != 0; }
	_ALWAYS_INLINE_ bool is_null() const { return id == 0; }

	_ALWAYS_INLINE_ operator uint64_t() const { return id; }
	_ALWAYS_INLINE_ operator int64_t() const { return int64_t(id); }

	_ALWAYS_INLINE_ bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
	_ALWAYS_INLINE_ bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
	_ALWAYS_INLINE_ bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

	_ALWAYS_INLINE_ void operator=(int64_t p_int64) { id = uint64_t(p_int64); }
	_ALWAYS_INLINE_ void operator=(uint64_t p_uint64) { id = p_uint64; }

	_ALWAYS_INLINE_ ObjectID() {}
	_ALWAYS_INLINE_ explicit ObjectID(uint64_t p_id) { id = p_id; }
	_ALWAYS_INLINE_ explicit ObjectID(int64_t p_id) { id = uint64_t(p_id); }
};

static_assert(sizeof(ObjectID) == 8);
