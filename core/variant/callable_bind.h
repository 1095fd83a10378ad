#pragma once

// The two custom callables that adapt another callable's argument list:
// CallableCustomBind appends fixed values to every call, CallableCustomUnbind
// drops a fixed number of trailing arguments. Everything that identifies the
// target (object, method, validity, text, hash, comparison base) is the
// wrapped callable's; they nest in either order.

#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

class CallableCustomBind : public CallableCustom {
	Callable callable;
	Vector<Variant> binds;

public:
	// Equal when the wrapped callables are equal and the number of bound
	// values matches; the values themselves are ignored, as in the hash.
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

	uint32_t hash() const override;
	String get_text() const override;
	EqualFunction get_equal_function() const override;
	LessFunction get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object_id() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_comparison_base() const override;
	// Negative when more values are bound than the target takes.
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	const Callable &get_callable() const { return callable; }
	const Vector<Variant> &get_binds() const { return binds; }

	// Shares the vector's block.
	CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
	~CallableCustomBind() override;
};

class CallableCustomUnbind : public CallableCustom {
	Callable callable;
	int32_t argcount;

public:
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

	uint32_t hash() const override;
	String get_text() const override;
	EqualFunction get_equal_function() const override;
	LessFunction get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object_id() const override;
	// Fewer than `argcount` arguments fail with CALL_ERROR_TOO_FEW_ARGUMENTS.
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_comparison_base() const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	const Callable &get_callable() const { return callable; }
	int32_t get_unbinds() const { return argcount; }

	// The count is stored unchecked; Callable::unbind checks it.
	CallableCustomUnbind(const Callable &p_callable, int32_t p_argcount);
	~CallableCustomUnbind() override;
};
