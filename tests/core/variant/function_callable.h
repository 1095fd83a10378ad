#pragma once

// A custom callable that runs a C++ function: always valid and bound to no
// object, so tests can hand work to anything that takes a Callable.

#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <functional>
#include <utility>

class FunctionCallable : public CallableCustom {
public:
	using Function = std::function<Variant(const Variant **p_args, int p_argcount, Callable::CallError &r_error)>;
	Function function;

	explicit FunctionCallable(Function p_function) :
			function(std::move(p_function)) {}

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 7; }
	String get_text() const override { return String("function"); }
	EqualFunction get_equal_function() const override { return _equal; }
	LessFunction get_less_function() const override { return _less; }
	ObjectID get_object_id() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("function"); }
	void call(const Variant **p_args, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function(p_args, p_argcount, r_call_error);
	}
};

inline Callable make_function_callable(FunctionCallable::Function p_function) {
	return Callable(memnew(FunctionCallable(std::move(p_function))));
}
