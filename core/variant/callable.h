#pragma once

// Callable: a reference to a function. A standard callable names a method
// (non-empty `method`) on an object id; a custom callable (empty `method`)
// holds one counted reference on a CallableCustom that does the work.
// Signal: a signal name on an object id.

#include "core/error/error_list.h"
#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"

#include <cstdint>

class Array;
class Object;
class Variant;
class CallableCustom;
template <typename T>
class Vector;

class Callable { // 16 bytes
public:
	// Result record of every call and construction by name.
	struct CallError {
		enum Error : int32_t {
			CALL_OK,
			CALL_ERROR_METHOD_NOT_FOUND,
			CALL_ERROR_INVALID_ARGUMENT, // `argument` and `expected` set.
			CALL_ERROR_TOO_MANY_ARGUMENTS, // `expected` set.
			CALL_ERROR_TOO_FEW_ARGUMENTS, // `expected` set.
			CALL_ERROR_INSTANCE_IS_NULL,
			CALL_ERROR_METHOD_NOT_CONST,
		};
		Error error = Error::CALL_OK;
		int32_t argument = 0;
		int32_t expected = 0;
	};

private:
	alignas(8) StringName method;
	union {
		uint64_t object = 0; // ObjectID bits, while `method` is set or the callable is null.
		CallableCustom *custom; // While `method` is empty and the word is not 0.
	};

	void _release_custom(CallableCustom *p_custom);

public:
	_FORCE_INLINE_ bool is_null() const { return method == StringName() && object == 0; }
	_FORCE_INLINE_ bool is_custom() const { return method == StringName() && object != 0; }
	_FORCE_INLINE_ bool is_standard() const { return method != StringName(); }

	// Synchronous call; failures only fill r_call_error (nothing is printed).
	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	// Queues the call on the calling thread's own queue, else the main queue;
	// the queue reports its own failures.
	void call_deferredp(const Variant **p_arguments, int p_argcount) const;
	// The call's result, or NIL when it failed; the failure is dropped.
	Variant callv(const Array &p_arguments) const;
	// Remote call through the target node's "rpc_id".
	Error rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;

	// A new bound callable appending copies of the arguments to every call.
	Callable bindp(const Variant **p_arguments, int p_argcount) const;
	// A copy of this callable for an empty array, else as bindp.
	Callable bindv(const Array &p_arguments) const;
	// A new unbound callable dropping p_argcount trailing arguments; a count
	// below 1 is reported and gives a copy of this callable.
	Callable unbind(int p_argcount) const;

	// A callable naming p_method on p_variant: standard for an object value
	// (its id, alive or not) or for NIL (no object), otherwise a custom
	// callable calling the value's built-in method on a copy of the value.
	// An empty name is reported and gives the null callable.
	static Callable create(const Variant &p_variant, const StringName &p_method);

	// The live target object, or null.
	Object *get_object() const;
	// The custom's object id for a custom callable.
	ObjectID get_object_id() const;
	StringName get_method() const;
	// Null, with an error, for a callable that is not custom.
	CallableCustom *get_custom() const;
	bool is_valid() const;
	// 0 with the flag false when the count cannot be known.
	int get_argument_count(bool *r_is_valid = nullptr) const;
	int get_bound_arguments_count() const;
	int get_unbound_arguments_count() const;
	// The values that reach the target after the caller's arguments.
	void fill_bound_arguments(Vector<Variant> &r_arguments) const;
	Array get_bound_arguments() const;
	// What signal connections compare: the innermost wrapped callable.
	const Callable *get_comparison_base() const;

	uint32_t hash() const;
	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const;
	// Strict weak order: standard and null before custom; names by identity.
	bool operator<(const Callable &p_callable) const;
	operator String() const;

	void operator=(const Callable &p_callable);

	Callable(const Object *p_object, const StringName &p_method);
	Callable(ObjectID p_object, const StringName &p_method);
	// Adopts the custom object's initial reference.
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	Callable() {}
	~Callable();
};

static_assert(sizeof(Callable) == 16);

// Base of the callables that carry their own state (bound arguments, lambdas,
// built-in methods of values). Made with memnew and handed once to a
// Callable, which then owns its first reference.
class CallableCustom {
	friend class Callable;
	SafeRefCount reference_count;
	bool referenced = false;

public:
	typedef bool (*EqualFunction)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*LessFunction)(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const = 0;
	virtual String get_text() const = 0;
	virtual EqualFunction get_equal_function() const = 0;
	virtual LessFunction get_less_function() const = 0;
	// Whether the object of get_object_id() is alive.
	virtual bool is_valid() const;
	virtual StringName get_method() const;
	virtual ObjectID get_object_id() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const;
	// The callable that stands for this one when connections are compared; null for itself.
	virtual const Callable *get_comparison_base() const;
	virtual int get_argument_count(bool &r_is_valid) const;
	virtual int get_bound_arguments_count() const;
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const;

	CallableCustom();
	CallableCustom(const CallableCustom &) = delete;
	CallableCustom &operator=(const CallableCustom &) = delete;
	virtual ~CallableCustom() {}
};

class Signal { // 16 bytes
	alignas(8) StringName name;
	ObjectID object;

public:
	_FORCE_INLINE_ bool is_null() const { return object.is_null() && name == StringName(); }
	// The live emitting object, or null.
	Object *get_object() const;
	_FORCE_INLINE_ ObjectID get_object_id() const { return object; }
	_FORCE_INLINE_ StringName get_name() const { return name; }

	// Forwarded to the object's signal machinery under this name.
	// ERR_INVALID_DATA, silently, when the object is gone.
	Error emit(const Variant **p_arguments, int p_argcount) const;
	// ERR_UNCONFIGURED, reported, when the object is gone.
	Error connect(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const Callable &p_callable);
	bool is_connected(const Callable &p_callable) const;
	bool has_connections() const;
	// One dictionary per connection ("signal", "callable", "flags"); empty when the object is gone.
	Array get_connections() const;

	bool operator==(const Signal &p_signal) const;
	bool operator!=(const Signal &p_signal) const;
	// By object id, then by name identity (not alphabetically).
	bool operator<(const Signal &p_signal) const;
	operator String() const;

	// A null object is reported and leaves the signal null.
	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name);
	Signal() {}
};

static_assert(sizeof(Signal) == 16);

// Orders two values by calling a user function with (left, right); lives for
// one sort or search and refers to the callable without copying it.
struct CallableSortComparator {
	const Callable &func;

	// False, with the call-error text printed, when the call fails.
	bool operator()(const Variant &p_l, const Variant &p_r) const;
};
