#pragma once

// CallableCustomMethodPointerBase: the comparison and hash base of every
// callable bound to an object and a member-function pointer. The concrete
// callables hand it the words that identify them (object and member
// pointer); equality and ordering then compare those words, and the hash is
// computed once at setup.

#include "core/variant/callable.h"

#include <cstdint>

class CallableCustomMethodPointerBase : public CallableCustom {
	const uint32_t *comp_ptr = nullptr;
	uint32_t comp_size = 0; // In 32-bit words.
	uint32_t h = 0;

protected:
	// p_ptr_size is in bytes; the data must outlive the callable (it is
	// normally a member of the concrete callable).
	void _setup(const uint32_t *p_base_ptr, uint32_t p_ptr_size);

public:
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

	EqualFunction get_equal_function() const override;
	LessFunction get_less_function() const override;
	uint32_t hash() const override;
};
