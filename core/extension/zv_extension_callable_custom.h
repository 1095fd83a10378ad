#pragma once

// Callables whose call is a library's native function with its own user
// data: CallableCustomExtension wraps a record of callbacks so the engine can
// store, compare, hash, print and call it like any other Callable. Also the
// records of both generations and the interface functions
// callable_custom_create, callable_custom_create2 and
// callable_custom_get_userdata (registered by
// zvextension_setup_interface_callable_custom).

#include "core/extension/zv_extension_interface.h"
#include "core/variant/callable.h"

#include <cstdint>

typedef void (*ZVExtensionCallableCustomCall)(void *p_callable_userdata, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error);
typedef ZVExtensionBool (*ZVExtensionCallableCustomIsValid)(void *p_callable_userdata);
typedef void (*ZVExtensionCallableCustomFree)(void *p_callable_userdata);
typedef uint32_t (*ZVExtensionCallableCustomHash)(void *p_callable_userdata);
typedef ZVExtensionBool (*ZVExtensionCallableCustomEqual)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef ZVExtensionBool (*ZVExtensionCallableCustomLessThan)(void *p_callable_userdata_a, void *p_callable_userdata_b);
typedef void (*ZVExtensionCallableCustomToString)(void *p_callable_userdata, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr r_out);
typedef ZVExtensionInt (*ZVExtensionCallableCustomGetArgumentCount)(void *p_callable_userdata, ZVExtensionBool *r_is_valid);

// First generation. 80 bytes.
struct ZVExtensionCallableCustomInfo {
	void *callable_userdata;
	// Identifies the library (for example its library pointer); required.
	void *token;
	// 0 for a callable that belongs to no object.
	ZVObjectInstanceID object_id;
	ZVExtensionCallableCustomCall call_func;
	ZVExtensionCallableCustomIsValid is_valid_func;
	ZVExtensionCallableCustomFree free_func;
	// Asked once, when the callable is made.
	ZVExtensionCallableCustomHash hash_func;
	ZVExtensionCallableCustomEqual equal_func;
	ZVExtensionCallableCustomLessThan less_than_func;
	ZVExtensionCallableCustomToString to_string_func;
};
static_assert(sizeof(ZVExtensionCallableCustomInfo) == 80, "The first custom callable record crosses the interface as 80 bytes.");

// Current generation. 88 bytes.
struct ZVExtensionCallableCustomInfo2 {
	void *callable_userdata;
	void *token;
	ZVObjectInstanceID object_id;
	ZVExtensionCallableCustomCall call_func;
	ZVExtensionCallableCustomIsValid is_valid_func;
	ZVExtensionCallableCustomFree free_func;
	ZVExtensionCallableCustomHash hash_func;
	ZVExtensionCallableCustomEqual equal_func;
	ZVExtensionCallableCustomLessThan less_than_func;
	ZVExtensionCallableCustomToString to_string_func;
	ZVExtensionCallableCustomGetArgumentCount get_argument_count_func;
};
static_assert(sizeof(ZVExtensionCallableCustomInfo2) == 88, "The current custom callable record crosses the interface as 88 bytes.");

typedef void (*ZVExtensionInterfaceCallableCustomCreate)(ZVExtensionUninitializedTypePtr r_callable, ZVExtensionCallableCustomInfo *p_callable_custom_info);
typedef void (*ZVExtensionInterfaceCallableCustomCreate2)(ZVExtensionUninitializedTypePtr r_callable, ZVExtensionCallableCustomInfo2 *p_callable_custom_info);
typedef void *(*ZVExtensionInterfaceCallableCustomGetUserData)(ZVExtensionConstTypePtr p_callable, void *p_token);

class CallableCustomExtension : public CallableCustom {
	void *userdata = nullptr;
	void *token = nullptr;
	ObjectID object;
	ZVExtensionCallableCustomCall call_func = nullptr;
	ZVExtensionCallableCustomIsValid is_valid_func = nullptr;
	ZVExtensionCallableCustomFree free_func = nullptr;
	ZVExtensionCallableCustomEqual equal_func = nullptr;
	ZVExtensionCallableCustomLessThan less_than_func = nullptr;
	ZVExtensionCallableCustomToString to_string_func = nullptr;
	// Null for a callable made from a first-generation record.
	ZVExtensionCallableCustomGetArgumentCount get_argument_count_func = nullptr;
	uint32_t _hash = 0;

	static bool _equal_with_function(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _equal_by_identity(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_with_function(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_by_address(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override { return _hash; }
	String get_text() const override;
	EqualFunction get_equal_function() const override;
	LessFunction get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override { return StringName(); }
	ObjectID get_object_id() const override { return object; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	void *get_userdata(void *p_token) const { return p_token == token ? userdata : nullptr; }

	// Whether p_custom is a CallableCustomExtension: only this class hands out
	// these comparators, so they serve as its type mark.
	static bool is_extension_custom(const CallableCustom *p_custom);

	explicit CallableCustomExtension(const ZVExtensionCallableCustomInfo2 *p_info);
	~CallableCustomExtension() override;
};

// Registers callable_custom_create, callable_custom_create2 and
// callable_custom_get_userdata, in that order.
void zvextension_setup_interface_callable_custom();
