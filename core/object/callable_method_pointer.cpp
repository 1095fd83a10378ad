#include "core/object/callable_method_pointer.h"

#include "core/templates/hashfuncs.h"

#include <cstring>

void CallableCustomMethodPointerBase::_setup(const uint32_t *p_base_ptr, uint32_t p_ptr_size) {
	comp_ptr = p_base_ptr;
	comp_size = p_ptr_size / 4;
	// Body steps only, chained through the running hash; no finalisation.
	uint32_t hash = HASH_MURMUR3_SEED;
	for (uint32_t i = 0; i < comp_size; i++) {
		hash = hash_murmur3_one_32(comp_ptr[i], hash);
	}
	h = hash;
}

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comp_size != b->comp_size) {
		return false;
	}
	return memcmp(a->comp_ptr, b->comp_ptr, size_t(a->comp_size) * 4) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comp_size == b->comp_size) {
		return memcmp(a->comp_ptr, b->comp_ptr, size_t(a->comp_size) * 4) < 0;
	}
	return a->comp_size < b->comp_size;
}

CallableCustom::EqualFunction CallableCustomMethodPointerBase::get_equal_function() const {
	return compare_equal;
}

CallableCustom::LessFunction CallableCustomMethodPointerBase::get_less_function() const {
	return compare_less;
}

uint32_t CallableCustomMethodPointerBase::hash() const {
	return h;
}
