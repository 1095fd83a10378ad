#pragma once

// A custom callable naming a built-in method of a plain value (not an
// object): it keeps its own copy of the value and calls the method on a
// fresh copy of it each time. Made by Callable::create.

#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <cstdint>

class VariantCallable : public CallableCustom {
	Variant variant;
	StringName method;
	uint32_t hash_value = 0;

public:
	// Equality and order look only at the hashes, so two callables whose
	// hashes collide compare equal.
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

	uint32_t hash() const override;
	String get_text() const override;
	EqualFunction get_equal_function() const override;
	LessFunction get_less_function() const override;
	// Whether the value's type has the method.
	bool is_valid() const override;
	StringName get_method() const override;
	// Always the null id: there is no object behind the value.
	ObjectID get_object_id() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VariantCallable(const Variant &p_variant, const StringName &p_method);
};
