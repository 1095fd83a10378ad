#include "core/object/method_bind.h"
#include "core/object/method_bind_common.h"
#include "core/object/method_bind_vararg.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"

// Binders are built only while classes register, which never runs two
// registrations at once: a plain counter is enough.
int32_t MethodBind::next_method_id = 0;

const char *argument_metadata_name(int32_t p_meta) {
	static const char *const names[] = {
		"none",
		"int8",
		"int16",
		"int32",
		"int64",
		"uint8",
		"uint16",
		"uint32",
		"uint64",
		"float",
		"double",
		"char16",
		"char32",
		"required",
	};
	if (p_meta < 0 || p_meta > META_REQUIRED) {
		return "none";
	}
	return names[p_meta];
}

String enum_name_from_qualified_string(const String &p_qualified) {
	const Vector<String> parts = p_qualified.split("::", false);
	if (parts.size() > 2) {
		return parts[parts.size() - 2] + "." + parts[parts.size() - 1];
	}
	String result;
	for (int i = 0; i < parts.size(); i++) {
		if (i > 0) {
			result += ".";
		}
		result += parts[i];
	}
	return result;
}

MethodBind::MethodBind() {
	method_id = next_method_id++;
}

MethodBind::~MethodBind() {
	if (argument_types) {
		memdelete_arr(argument_types);
		argument_types = nullptr;
	}
}

void MethodBind::_set_argument_types(Variant::Type *p_types) {
	if (argument_types) {
		memdelete_arr(argument_types);
	}
	argument_types = p_types;
}

void MethodBind::_generate_argument_types(int p_count) {
	argument_count = p_count;
	if (argument_types) {
		memdelete_arr(argument_types);
	}
	argument_types = memnew_arr(Variant::Type, p_count + 1);
	ERR_FAIL_NULL(argument_types);
	argument_types[0] = query_argument_type(-1);
	for (int i = 0; i < p_count; i++) {
		argument_types[i + 1] = query_argument_type(i);
	}
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
	default_argument_count = int32_t(default_arguments.size());
}

bool MethodBind::has_default_argument(int p_arg) const {
	const int index = p_arg - argument_count + default_argument_count;
	return p_arg >= 0 && p_arg < argument_count && index >= 0 && index < default_argument_count;
}

Variant MethodBind::get_default_argument(int p_arg) const {
	if (!has_default_argument(p_arg)) {
		return Variant();
	}
	return default_arguments[p_arg - argument_count + default_argument_count];
}

Variant::Type MethodBind::get_argument_type(int p_arg) const {
	ERR_FAIL_COND_V(p_arg < -1 || p_arg >= argument_count, Variant::NIL);
	if (argument_types == nullptr) {
		return Variant::NIL;
	}
	return argument_types[p_arg + 1];
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());

	PropertyInfo info = build_argument_info(p_argument);
	if (info.name.is_empty()) {
		if (p_argument < argument_names.size()) {
			info.name = argument_names[p_argument];
		} else {
			info.name = String("_unnamed_arg") + String::num_int64(p_argument);
		}
	}
	return info;
}

uint32_t MethodBind::get_hash() const {
	MethodInfo mi;
	mi.return_value = build_argument_info(-1);
	mi.flags = hint_flags;
	if (const_flag) {
		mi.flags |= METHOD_FLAG_CONST;
	}
	if (static_flag) {
		mi.flags |= METHOD_FLAG_STATIC;
	}
	if (is_vararg()) {
		mi.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < argument_count; i++) {
		mi.arguments.push_back(get_argument_info(i));
	}
	mi.default_args = default_arguments;
	return mi.get_compatibility_hash();
}

// ---------------------------------------------------------------------------
// Reports shared by the binder templates

static const char *const _placeholder_condition = "Condition \"p_object && p_object->is_extension_placeholder() && p_object->get_class_name() == get_instance_class()\" is true.";

static String _placeholder_message(const StringName &p_name) {
	return String("Cannot call method bind '") + String(p_name) + "' on placeholder instance.";
}

void _method_bind_report_placeholder(const StringName &p_name, const char *p_function, int p_line, bool p_call_returns_ret, bool p_is_call) {
	String condition = _placeholder_condition;
	if (p_is_call) {
		condition += p_call_returns_ret ? " Returning: ret" : " Returning: Variant()";
	}
	_err_print_error_string_message(p_function, "core/object/method_bind_common", p_line, condition.utf8().get_data(), _placeholder_message(p_name));
}

void _method_bind_vararg_report_placeholder(const StringName &p_name, int p_line) {
	const String condition = String(_placeholder_condition) + " Returning: Variant()";
	_err_print_error_string_message("call", "core/object/method_bind", p_line, condition.utf8().get_data(), _placeholder_message(p_name));
}

void _method_bind_vararg_report_validated_call() {
	_err_print_error("validated_call", "core/object/method_bind", 169, "Method/function failed.", "Validated call can't be used with vararg methods. This is a bug.");
}

void _method_bind_vararg_report_ptrcall() {
	_err_print_error("ptrcall", "core/object/method_bind", 173, "Method/function failed.", "ptrcall can't be used with vararg methods. This is a bug.");
}
