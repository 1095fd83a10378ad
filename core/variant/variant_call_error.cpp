// The words for a failed call: the text of a failed call on an object or
// through a callable, and the report of a failed built-in method of a value.

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	String error_text;
	switch (p_error.error) {
		case Callable::CallError::CALL_OK:
			return String("Call OK");
		case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
			error_text = "Method not found";
			break;
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			const String given = p_argptrs ? get_type_name(p_argptrs[p_error.argument]->get_type()) : String("[missing argptr, type unknown]");
			error_text = String("Cannot convert argument ") + String::num_int64(int64_t(p_error.argument) + 1) + " from " + given + " to " + get_type_name(Variant::Type(p_error.expected));
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			error_text = String("Method expected ") + String::num_int64(p_error.expected) + " argument(s), but called with " + String::num_int64(p_argcount);
			break;
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			error_text = "Instance is null";
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			error_text = "Method not const in const instance";
			break;
		default:
			break;
	}

	String base_text;
	if (p_base) {
		base_text = String(p_base->get_class_name()) + object_script_text(p_base, false) + "::";
	}
	return String("'") + base_text + String(p_method) + "': " + error_text;
}

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, p_error);
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	Vector<Variant> binds;
	p_callable.fill_bound_arguments(binds);
	const int unbound = p_callable.get_unbound_arguments_count();

	const int passed = p_argcount - unbound;
	if (passed < 0) {
		return String("Callable unbinds ") + String::num_int64(unbound) + " arguments, but called with " + String::num_int64(p_argcount);
	}

	// The argument list the target really received: the caller's arguments
	// that survived the unbinds, then the bound values.
	const int total = passed + int(binds.size());
	const Variant **argptrs = nullptr;
	if (total > 0) {
		argptrs = static_cast<const Variant **>(__builtin_alloca(sizeof(const Variant *) * size_t(total)));
		for (int i = 0; i < passed; i++) {
			argptrs[i] = p_argptrs[i];
		}
		const Variant *bound = binds.ptr();
		for (int i = 0; i < int(binds.size()); i++) {
			argptrs[passed + i] = &bound[i];
		}
	}
	return get_call_error_text(p_callable.get_object(), p_callable.get_method(), argptrs, total, p_error);
}

void Variant::_variant_call_error(const String &p_method, Callable::CallError &p_error) {
	switch (p_error.error) {
		case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
			ERR_PRINT(String("Invalid method '") + p_method + "' for type '" + get_type_name(type) + "'.");
			break;
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			ERR_PRINT(String("Invalid type for argument #") + String::num_int64(p_error.argument) + ", expected '" + get_type_name(Variant::Type(p_error.expected)) + "'.");
			break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			ERR_PRINT(String("Too many arguments for method '") + p_method + "'");
			break;
		default:
			break;
	}
}
