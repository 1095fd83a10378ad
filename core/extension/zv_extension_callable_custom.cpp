#include "core/extension/zv_extension_callable_custom.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

#include <new>

CallableCustomExtension::CallableCustomExtension(const ZVExtensionCallableCustomInfo2 *p_info) :
		userdata(p_info->callable_userdata),
		token(p_info->token),
		object(p_info->object_id),
		call_func(p_info->call_func),
		is_valid_func(p_info->is_valid_func),
		free_func(p_info->free_func),
		equal_func(p_info->equal_func),
		less_than_func(p_info->less_than_func),
		to_string_func(p_info->to_string_func),
		get_argument_count_func(p_info->get_argument_count_func) {
	if (p_info->hash_func) {
		_hash = p_info->hash_func(userdata);
	} else {
		// Identity of the pair (function, user data), so two callables made
		// from the same pair hash alike.
		_hash = hash_murmur3_one_64(uint64_t(reinterpret_cast<uintptr_t>(call_func)));
		_hash = hash_murmur3_one_64(uint64_t(reinterpret_cast<uintptr_t>(userdata)), _hash);
	}
}

CallableCustomExtension::~CallableCustomExtension() {
	if (free_func) {
		free_func(userdata);
	}
}

String CallableCustomExtension::get_text() const {
	if (to_string_func) {
		String text;
		ZVExtensionBool valid = 0;
		to_string_func(userdata, &valid, &text);
		if (valid) {
			return text;
		}
	}
	return "<CallableCustom>";
}

bool CallableCustomExtension::_equal_with_function(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	if (a->equal_func != b->equal_func) {
		return false;
	}
	return a->equal_func(a->userdata, b->userdata);
}

bool CallableCustomExtension::_equal_by_identity(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	return a->call_func == b->call_func && a->userdata == b->userdata;
}

bool CallableCustomExtension::_less_by_address(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	const uintptr_t call_a = reinterpret_cast<uintptr_t>(a->call_func);
	const uintptr_t call_b = reinterpret_cast<uintptr_t>(b->call_func);
	if (call_a != call_b) {
		return call_a < call_b;
	}
	return reinterpret_cast<uintptr_t>(a->userdata) < reinterpret_cast<uintptr_t>(b->userdata);
}

bool CallableCustomExtension::_less_with_function(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	if (a->less_than_func == b->less_than_func) {
		return a->less_than_func(a->userdata, b->userdata);
	}
	return _less_by_address(p_a, p_b);
}

CallableCustom::EqualFunction CallableCustomExtension::get_equal_function() const {
	return equal_func ? &_equal_with_function : &_equal_by_identity;
}

CallableCustom::LessFunction CallableCustomExtension::get_less_function() const {
	return less_than_func ? &_less_with_function : &_less_by_address;
}

bool CallableCustomExtension::is_extension_custom(const CallableCustom *p_custom) {
	if (p_custom == nullptr) {
		return false;
	}
	const EqualFunction equal = p_custom->get_equal_function();
	return equal == &_equal_with_function || equal == &_equal_by_identity;
}

bool CallableCustomExtension::is_valid() const {
	if (is_valid_func && !is_valid_func(userdata)) {
		return false;
	}
	return call_func != nullptr;
}

void CallableCustomExtension::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	ZVExtensionCallError error = { ZVEXTENSION_CALL_OK, 0, 0 };
	call_func(userdata, reinterpret_cast<const ZVExtensionConstVariantPtr *>(p_arguments), p_argcount, &r_return_value, &error);
	r_call_error.error = Callable::CallError::Error(error.error);
	r_call_error.argument = error.argument;
	r_call_error.expected = error.expected;
}

int CallableCustomExtension::get_argument_count(bool &r_is_valid) const {
	if (get_argument_count_func) {
		ZVExtensionBool valid = 0;
		const ZVExtensionInt count = get_argument_count_func(userdata, &valid);
		if (valid) {
			r_is_valid = true;
			return int(count);
		}
	}
	r_is_valid = false;
	return 0;
}

// ---------------------------------------------------------------------------
// Interface functions

static void zvextension_callable_custom_create2(ZVExtensionUninitializedTypePtr r_callable, ZVExtensionCallableCustomInfo2 *p_callable_custom_info) {
	if (p_callable_custom_info == nullptr) {
		// The storage must hold a Callable whatever happens.
		::new (r_callable) Callable();
		ERR_FAIL_NULL(p_callable_custom_info);
	}
	::new (r_callable) Callable(memnew(CallableCustomExtension(p_callable_custom_info)));
}

static void zvextension_callable_custom_create(ZVExtensionUninitializedTypePtr r_callable, ZVExtensionCallableCustomInfo *p_callable_custom_info) {
	if (p_callable_custom_info == nullptr) {
		::new (r_callable) Callable();
		ERR_FAIL_NULL(p_callable_custom_info);
	}
	ZVExtensionCallableCustomInfo2 info;
	info.callable_userdata = p_callable_custom_info->callable_userdata;
	info.token = p_callable_custom_info->token;
	info.object_id = p_callable_custom_info->object_id;
	info.call_func = p_callable_custom_info->call_func;
	info.is_valid_func = p_callable_custom_info->is_valid_func;
	info.free_func = p_callable_custom_info->free_func;
	info.hash_func = p_callable_custom_info->hash_func;
	info.equal_func = p_callable_custom_info->equal_func;
	info.less_than_func = p_callable_custom_info->less_than_func;
	info.to_string_func = p_callable_custom_info->to_string_func;
	info.get_argument_count_func = nullptr;
	::new (r_callable) Callable(memnew(CallableCustomExtension(&info)));
}

static void *zvextension_callable_custom_get_userdata(ZVExtensionConstTypePtr p_callable, void *p_token) {
	const Callable &callable = *static_cast<const Callable *>(p_callable);
	if (!callable.is_custom()) {
		return nullptr;
	}
	const CallableCustom *custom = callable.get_custom();
	if (!CallableCustomExtension::is_extension_custom(custom)) {
		return nullptr;
	}
	return static_cast<const CallableCustomExtension *>(custom)->get_userdata(p_token);
}

void zvextension_setup_interface_callable_custom() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(callable_custom_create);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(callable_custom_create2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(callable_custom_get_userdata);
}
