#include "core/variant/variant_call.h"

#include "core/error/error_macros.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

// The tables, one entry per Variant type; written only during start-up
// registration and read without locks afterwards.
typedef AHashMap<StringName, BuiltinMethodRecord> BuiltinMethodMap;
typedef AHashMap<StringName, LocalVector<BuiltinMethodRecord>> BuiltinCompatMap;

static BuiltinMethodMap *builtin_method_info = nullptr;
// Method names in registration order; an entry stays null until the type's
// first method is registered.
static List<StringName> **builtin_method_order = nullptr;
static BuiltinCompatMap *builtin_method_compat_info = nullptr;

static void _create_builtin_method_tables() {
	builtin_method_info = memnew_arr(BuiltinMethodMap, Variant::VARIANT_MAX);
	builtin_method_order = memnew_arr(List<StringName> *, Variant::VARIANT_MAX);
	if (builtin_method_order != nullptr) {
		for (int i = 0; i < Variant::VARIANT_MAX; i++) {
			builtin_method_order[i] = nullptr;
		}
	}
	builtin_method_compat_info = memnew_arr(BuiltinCompatMap, Variant::VARIANT_MAX);
}

static _FORCE_INLINE_ const BuiltinMethodRecord *_get_record(Variant::Type p_type, const StringName &p_method) {
	if (unlikely(builtin_method_info == nullptr)) {
		return nullptr;
	}
	return builtin_method_info[p_type].getptr(p_method);
}

// ---------------------------------------------------------------------------
// Checked-call argument handling

bool builtin_prepare_arguments(const Variant::Type *p_types, int p_count, const Variant **p_args, int p_argcount, const Vector<Variant> &p_defaults, Callable::CallError &r_error, const Variant **r_argv) {
	// Unsigned, so a negative count counts as too many.
	if (uint32_t(p_argcount) > uint32_t(p_count)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = p_count;
		return false;
	}
	const int default_count = int(p_defaults.size());
	if (p_count - p_argcount > default_count) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = p_count;
		return false;
	}
	r_error.error = Callable::CallError::CALL_OK;
	for (int i = 0; i < p_count; i++) {
		// Missing arguments come from the end of the defaults, read in place.
		r_argv[i] = i < p_argcount ? p_args[i] : &p_defaults[default_count - p_count + i];
	}
	// Last to first, each failure overwriting the previous one, so the
	// lowest failing argument is the one reported.
	for (int i = p_count - 1; i >= 0; i--) {
		const Variant::Type type = r_argv[i]->get_type();
		// Own type and any type for a Variant parameter pass without the table.
		if (type != p_types[i] && p_types[i] != Variant::NIL && !Variant::can_convert_strict(type, p_types[i])) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = i;
			r_error.expected = p_types[i];
		}
	}
	return true;
}

// ---------------------------------------------------------------------------
// Registration

void builtin_method_register_record(Variant::Type p_type, const char *p_name, BuiltinMethodRecord &p_record) {
	ERR_FAIL_NULL(builtin_method_info);
	StringName name(p_name);
	if (builtin_method_info[p_type].has(name)) {
		_err_print_error("register_builtin_method", __FILE__, __LINE__, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.", "");
		return;
	}
	const BuiltinMethodRecord &imi = p_record;
	if (!imi.is_vararg && imi.argument_count != imi.argument_names.size()) {
		_err_print_error("register_builtin_method", __FILE__, __LINE__, "Condition \"!imi.is_vararg && imi.argument_count != imi.argument_names.size()\" is true.", "");
		return;
	}
	builtin_method_info[p_type].insert(name, imi);
	if (builtin_method_order[p_type] == nullptr) {
		builtin_method_order[p_type] = memnew(List<StringName>);
	}
	builtin_method_order[p_type]->push_back(name);
}

void builtin_method_register_compat_record(Variant::Type p_type, const char *p_name, BuiltinMethodRecord &p_record) {
	ERR_FAIL_NULL(builtin_method_info);
	StringName name(p_name);
	if (!builtin_method_info[p_type].has(name)) {
		_err_print_error("register_builtin_compat_method", __FILE__, __LINE__, "Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true.", "");
		return;
	}
	const BuiltinMethodRecord &imi = p_record;
	if (!imi.is_vararg && imi.argument_count != imi.argument_names.size()) {
		_err_print_error("register_builtin_compat_method", __FILE__, __LINE__, "Condition \"!imi.is_vararg && imi.argument_count != imi.argument_names.size()\" is true.", "");
		return;
	}
	LocalVector<BuiltinMethodRecord> *list = builtin_method_compat_info[p_type].getptr(name);
	if (list == nullptr) {
		builtin_method_compat_info[p_type].insert(name, LocalVector<BuiltinMethodRecord>());
		list = builtin_method_compat_info[p_type].getptr(name);
	}
	list->push_back(imi);
}

void Variant::unregister_builtin_method_tables() {
	if (builtin_method_order != nullptr) {
		for (int i = 0; i < VARIANT_MAX; i++) {
			List<StringName> *list = builtin_method_order[i];
			if (list == nullptr) {
				continue;
			}
			while (list->size() > 0) {
				list->pop_front();
			}
			memdelete(list);
			builtin_method_order[i] = nullptr;
		}
		memdelete_arr(builtin_method_order);
		builtin_method_order = nullptr;
	}
	if (builtin_method_info != nullptr) {
		memdelete_arr(builtin_method_info);
		builtin_method_info = nullptr;
	}
	if (builtin_method_compat_info != nullptr) {
		memdelete_arr(builtin_method_compat_info);
		builtin_method_compat_info = nullptr;
	}
	unregister_builtin_constant_tables();
}

// ---------------------------------------------------------------------------
// Calls by name

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == OBJECT) {
		Object *object = _get_obj().pointer;
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		// A counted object is kept alive by this value; any other one may
		// have been freed, so it is looked up before it is called.
		if (!_get_obj().id.is_ref_counted() && get_validated_object() == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = object->callp(p_method, p_args, p_argcount, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodRecord *method = _get_record(type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return;
	}
	method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const {
	if (type == OBJECT) {
		const Object *object = _get_obj().pointer;
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		if (!_get_obj().id.is_ref_counted() && get_validated_object() == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = object->callp_const(p_method, p_args, p_argcount, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodRecord *method = _get_record(type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return;
	}
	if (!method->is_const) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return;
	}
	// Const methods never write to their base.
	method->call(const_cast<Variant *>(this), p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	// A type outside the table has no methods.
	const BuiltinMethodRecord *method = (p_type >= 0 && p_type < VARIANT_MAX) ? _get_record(p_type, p_method) : nullptr;
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return;
	}
	if (!method->is_static) {
		// The method needs a value and none was given.
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

bool Variant::has_method(const StringName &p_method) const {
	if (type == OBJECT) {
		Object *object = get_validated_object();
		if (object == nullptr) {
			return false;
		}
		return object->has_method(p_method);
	}
	return _get_record(type, p_method) != nullptr;
}

// ---------------------------------------------------------------------------
// Queries

static uint32_t _builtin_method_hash(const BuiltinMethodRecord &p_method) {
	uint32_t hash = hash_murmur3_one_32(p_method.is_const);
	hash = hash_murmur3_one_32(p_method.is_static, hash);
	hash = hash_murmur3_one_32(p_method.is_vararg, hash);
	hash = hash_murmur3_one_32(p_method.has_return_value, hash);
	if (p_method.has_return_value) {
		hash = hash_murmur3_one_32(uint32_t(p_method.return_type), hash);
	}
	hash = hash_murmur3_one_32(uint32_t(p_method.argument_count), hash);
	for (int i = 0; i < p_method.argument_count; i++) {
		hash = hash_murmur3_one_32(uint32_t(p_method.get_argument_type(i)), hash);
	}
	return hash_fmix32(hash);
}

static MethodInfo _builtin_method_info(const StringName &p_name, const BuiltinMethodRecord &p_method) {
	MethodInfo info;
	info.name = p_name;
	if (p_method.has_return_value) {
		info.return_value.type = p_method.return_type;
		if (p_method.return_type == Variant::NIL) {
			info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (p_method.is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (p_method.is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (p_method.is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	for (int i = 0; i < p_method.argument_count; i++) {
		PropertyInfo argument;
		argument.type = p_method.get_argument_type(i);
		// A vararg record may carry fewer names than fixed arguments.
		if (i < p_method.argument_names.size()) {
			argument.name = p_method.argument_names[i];
		}
		if (argument.type == Variant::NIL) {
			argument.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		info.arguments.push_back(argument);
	}
	info.default_args = p_method.default_arguments;
	return info;
}

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return _get_record(p_type, p_method) != nullptr;
}

Variant::ValidatedBuiltinMethod Variant::get_validated_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->validated_call;
}

Variant::PtrBuiltinMethod Variant::get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->ptrcall;
}

Variant::PtrBuiltinMethod Variant::get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	if (method != nullptr && _builtin_method_hash(*method) == p_hash) {
		return method->ptrcall;
	}
	if (builtin_method_compat_info == nullptr) {
		return nullptr;
	}
	const LocalVector<BuiltinMethodRecord> *compat = builtin_method_compat_info[p_type].getptr(p_method);
	if (compat == nullptr) {
		return nullptr;
	}
	for (const BuiltinMethodRecord &record : *compat) {
		if (_builtin_method_hash(record) == p_hash) {
			return record.ptrcall;
		}
	}
	return nullptr;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, MethodInfo());
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, MethodInfo());
	return _builtin_method_info(p_method, *method);
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

String Variant::get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, String());
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, String());
	return method->argument_names[p_argument];
}

Vector<Variant> Variant::get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<Variant>());
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, Vector<Variant>());
	return method->default_arguments;
}

bool Variant::has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->has_return_value;
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_const(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_const;
}

bool Variant::is_builtin_method_static(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_static;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_vararg;
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodRecord *method = _get_record(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return _builtin_method_hash(*method);
}

Vector<uint32_t> Variant::get_builtin_method_compatibility_hashes(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<uint32_t>());
	Vector<uint32_t> hashes;
	if (builtin_method_compat_info == nullptr) {
		return hashes;
	}
	const LocalVector<BuiltinMethodRecord> *compat = builtin_method_compat_info[p_type].getptr(p_method);
	if (compat != nullptr) {
		for (const BuiltinMethodRecord &record : *compat) {
			hashes.push_back(_builtin_method_hash(record));
		}
	}
	return hashes;
}

void Variant::get_builtin_method_list(Variant::Type p_type, List<StringName> *p_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	if (builtin_method_order == nullptr || builtin_method_order[p_type] == nullptr) {
		return;
	}
	for (const StringName &name : *builtin_method_order[p_type]) {
		p_list->push_back(name);
	}
}

int Variant::get_builtin_method_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	if (builtin_method_order == nullptr || builtin_method_order[p_type] == nullptr) {
		return 0;
	}
	return builtin_method_order[p_type]->size();
}

void Variant::get_method_list(List<MethodInfo> *p_list) const {
	if (type == OBJECT) {
		Object *object = get_validated_object();
		if (object != nullptr) {
			object->get_method_list(p_list);
		}
		return;
	}
	if (builtin_method_order == nullptr || builtin_method_order[type] == nullptr) {
		return;
	}
	for (const StringName &name : *builtin_method_order[type]) {
		const BuiltinMethodRecord *method = _get_record(type, name);
		ERR_CONTINUE(!method);
		p_list->push_back(_builtin_method_info(name, *method));
	}
}

// ---------------------------------------------------------------------------
// String and StringName

template <typename... A>
static Vector<String> sarray(A... p_names) {
	if constexpr (sizeof...(p_names) == 0) {
		return Vector<String>();
	} else {
		return Vector<String>{ String(p_names)... };
	}
}

template <typename... A>
static Vector<Variant> varray(A... p_values) {
	if constexpr (sizeof...(p_values) == 0) {
		return Vector<Variant>();
	} else {
		return make_variant_vector(p_values...);
	}
}

// Operations the text type does not have under the method's name.
static bool _string_contains(const String &p_self, const String &p_what) {
	return p_self.find(p_what) != -1;
}

static bool _string_containsn(const String &p_self, const String &p_what) {
	return p_self.findn(p_what) != -1;
}

static bool _string_is_valid_identifier(const String &p_self) {
	return p_self.is_valid_ascii_identifier();
}

static String _string_chr(char32_t p_code) {
	String text;
	(void)text.append_utf32(&p_code, 1);
	return text;
}

// A const String member, picked among overloads by its signature.
#define STRING_MEMBER(m_ret, m_name, ...) static_cast<m_ret (String::*)(__VA_ARGS__) const>(&String::m_name)

// One method on String, then its twin on StringName running on the name's text.
#define BIND_STRING_METHOD(m_name, m_method, m_args, m_defaults)                          \
	register_builtin_method<BuiltinMember<m_method>>(#m_name, m_args, m_defaults);        \
	register_builtin_method<BuiltinNameToText<m_method>>(#m_name, m_args, m_defaults)

#define BIND_STRING_FUNCTION(m_name, m_function, m_args, m_defaults)                         \
	register_builtin_method<BuiltinFunction<m_function>>(#m_name, m_args, m_defaults);       \
	register_builtin_method<BuiltinNameFunction<m_function>>(#m_name, m_args, m_defaults)

#define BIND_STRING_STATIC(m_name, m_function, m_args, m_defaults) \
	register_builtin_method<BuiltinStatic<Variant::STRING, m_function>>(#m_name, m_args, m_defaults)

static void register_string_methods() {
	BIND_STRING_METHOD(casecmp_to, &String::casecmp_to, sarray("to"), varray());
	BIND_STRING_METHOD(nocasecmp_to, &String::nocasecmp_to, sarray("to"), varray());
	BIND_STRING_METHOD(naturalcasecmp_to, &String::naturalcasecmp_to, sarray("to"), varray());
	BIND_STRING_METHOD(naturalnocasecmp_to, &String::naturalnocasecmp_to, sarray("to"), varray());
	BIND_STRING_METHOD(filecasecmp_to, &String::filecasecmp_to, sarray("to"), varray());
	BIND_STRING_METHOD(filenocasecmp_to, &String::filenocasecmp_to, sarray("to"), varray());
	BIND_STRING_METHOD(length, &String::length, sarray(), varray());
	BIND_STRING_METHOD(substr, &String::substr, sarray("from", "len"), varray(-1));
	BIND_STRING_METHOD(get_slice, STRING_MEMBER(String, get_slice, const String &, int), sarray("delimiter", "slice"), varray());
	BIND_STRING_METHOD(get_slicec, &String::get_slicec, sarray("delimiter", "slice"), varray());
	BIND_STRING_METHOD(get_slice_count, STRING_MEMBER(int, get_slice_count, const String &), sarray("delimiter"), varray());
	BIND_STRING_METHOD(find, STRING_MEMBER(int, find, const String &, int), sarray("what", "from"), varray(0));
	BIND_STRING_METHOD(findn, STRING_MEMBER(int, findn, const String &, int), sarray("what", "from"), varray(0));
	BIND_STRING_METHOD(count, STRING_MEMBER(int, count, const String &, int, int), sarray("what", "from", "to"), varray(0, 0));
	BIND_STRING_METHOD(countn, STRING_MEMBER(int, countn, const String &, int, int), sarray("what", "from", "to"), varray(0, 0));
	BIND_STRING_METHOD(rfind, STRING_MEMBER(int, rfind, const String &, int), sarray("what", "from"), varray(-1));
	BIND_STRING_METHOD(rfindn, STRING_MEMBER(int, rfindn, const String &, int), sarray("what", "from"), varray(-1));
	BIND_STRING_METHOD(match, &String::match, sarray("expr"), varray());
	BIND_STRING_METHOD(matchn, &String::matchn, sarray("expr"), varray());
	BIND_STRING_METHOD(begins_with, STRING_MEMBER(bool, begins_with, const String &), sarray("text"), varray());
	BIND_STRING_METHOD(ends_with, STRING_MEMBER(bool, ends_with, const String &), sarray("text"), varray());
	BIND_STRING_METHOD(is_subsequence_of, &String::is_subsequence_of, sarray("text"), varray());
	BIND_STRING_METHOD(is_subsequence_ofn, &String::is_subsequence_ofn, sarray("text"), varray());
	BIND_STRING_METHOD(bigrams, &String::bigrams, sarray(), varray());
	BIND_STRING_METHOD(similarity, &String::similarity, sarray("text"), varray());
	BIND_STRING_METHOD(format, &String::format, sarray("values", "placeholder"), varray("{_}"));
	BIND_STRING_METHOD(replace, STRING_MEMBER(String, replace, const String &, const String &), sarray("what", "forwhat"), varray());
	BIND_STRING_METHOD(replacen, STRING_MEMBER(String, replacen, const String &, const String &), sarray("what", "forwhat"), varray());
	BIND_STRING_METHOD(replace_char, &String::replace_char, sarray("key", "with"), varray());
	BIND_STRING_METHOD(replace_chars, STRING_MEMBER(String, replace_chars, const String &, char32_t), sarray("keys", "with"), varray());
	BIND_STRING_METHOD(remove_char, &String::remove_char, sarray("what"), varray());
	BIND_STRING_METHOD(remove_chars, STRING_MEMBER(String, remove_chars, const String &), sarray("chars"), varray());
	BIND_STRING_METHOD(repeat, &String::repeat, sarray("count"), varray());
	BIND_STRING_METHOD(reverse, &String::reverse, sarray(), varray());
	BIND_STRING_METHOD(insert, &String::insert, sarray("position", "what"), varray());
	BIND_STRING_METHOD(erase, &String::erase, sarray("position", "chars"), varray(1));
	BIND_STRING_METHOD(capitalize, &String::capitalize, sarray(), varray());
	BIND_STRING_METHOD(to_camel_case, &String::to_camel_case, sarray(), varray());
	BIND_STRING_METHOD(to_pascal_case, &String::to_pascal_case, sarray(), varray());
	BIND_STRING_METHOD(to_snake_case, &String::to_snake_case, sarray(), varray());
	BIND_STRING_METHOD(to_kebab_case, &String::to_kebab_case, sarray(), varray());
	BIND_STRING_METHOD(split, STRING_MEMBER(Vector<String>, split, const String &, bool, int), sarray("delimiter", "allow_empty", "maxsplit"), varray(String(), true, 0));
	BIND_STRING_METHOD(rsplit, STRING_MEMBER(Vector<String>, rsplit, const String &, bool, int), sarray("delimiter", "allow_empty", "maxsplit"), varray(String(), true, 0));
	BIND_STRING_METHOD(split_floats, &String::split_floats, sarray("delimiter", "allow_empty"), varray(true));
	BIND_STRING_METHOD(join, &String::join, sarray("parts"), varray());
	BIND_STRING_METHOD(to_upper, &String::to_upper, sarray(), varray());
	BIND_STRING_METHOD(to_lower, &String::to_lower, sarray(), varray());
	BIND_STRING_METHOD(left, &String::left, sarray("length"), varray());
	BIND_STRING_METHOD(right, &String::right, sarray("length"), varray());
	BIND_STRING_METHOD(strip_edges, &String::strip_edges, sarray("left", "right"), varray(true, true));
	BIND_STRING_METHOD(strip_escapes, &String::strip_escapes, sarray(), varray());
	BIND_STRING_METHOD(lstrip, &String::lstrip, sarray("chars"), varray());
	BIND_STRING_METHOD(rstrip, &String::rstrip, sarray("chars"), varray());
	BIND_STRING_METHOD(get_extension, &String::get_extension, sarray(), varray());
	BIND_STRING_METHOD(get_basename, &String::get_basename, sarray(), varray());
	BIND_STRING_METHOD(path_join, &String::path_join, sarray("path"), varray());
	BIND_STRING_METHOD(unicode_at, &String::unicode_at, sarray("at"), varray());
	BIND_STRING_METHOD(indent, &String::indent, sarray("prefix"), varray());
	BIND_STRING_METHOD(dedent, &String::dedent, sarray(), varray());
	// StringName's hash is its own, registered last.
	register_builtin_method<BuiltinMember<STRING_MEMBER(uint32_t, hash)>>("hash", sarray(), varray());
	BIND_STRING_METHOD(md5_text, &String::md5_text, sarray(), varray());
	BIND_STRING_METHOD(sha1_text, &String::sha1_text, sarray(), varray());
	BIND_STRING_METHOD(sha256_text, &String::sha256_text, sarray(), varray());
	BIND_STRING_METHOD(md5_buffer, &String::md5_buffer, sarray(), varray());
	BIND_STRING_METHOD(sha1_buffer, &String::sha1_buffer, sarray(), varray());
	BIND_STRING_METHOD(sha256_buffer, &String::sha256_buffer, sarray(), varray());
	BIND_STRING_METHOD(is_empty, &String::is_empty, sarray(), varray());
	BIND_STRING_FUNCTION(contains, &_string_contains, sarray("what"), varray());
	BIND_STRING_FUNCTION(containsn, &_string_containsn, sarray("what"), varray());
	BIND_STRING_METHOD(is_absolute_path, &String::is_absolute_path, sarray(), varray());
	BIND_STRING_METHOD(is_relative_path, &String::is_relative_path, sarray(), varray());
	BIND_STRING_METHOD(simplify_path, &String::simplify_path, sarray(), varray());
	BIND_STRING_METHOD(get_base_dir, &String::get_base_dir, sarray(), varray());
	BIND_STRING_METHOD(get_file, &String::get_file, sarray(), varray());
	BIND_STRING_METHOD(xml_escape, &String::xml_escape, sarray("escape_quotes"), varray(false));
	BIND_STRING_METHOD(xml_unescape, &String::xml_unescape, sarray(), varray());
	BIND_STRING_METHOD(uri_encode, &String::uri_encode, sarray(), varray());
	BIND_STRING_METHOD(uri_decode, &String::uri_decode, sarray(), varray());
	BIND_STRING_METHOD(uri_file_decode, &String::uri_file_decode, sarray(), varray());
	BIND_STRING_METHOD(c_escape, &String::c_escape, sarray(), varray());
	BIND_STRING_METHOD(c_unescape, &String::c_unescape, sarray(), varray());
	BIND_STRING_METHOD(json_escape, &String::json_escape, sarray(), varray());
	BIND_STRING_METHOD(validate_node_name, &String::validate_node_name, sarray(), varray());
	BIND_STRING_METHOD(validate_filename, &String::validate_filename, sarray(), varray());
	BIND_STRING_METHOD(is_valid_ascii_identifier, &String::is_valid_ascii_identifier, sarray(), varray());
	BIND_STRING_METHOD(is_valid_unicode_identifier, &String::is_valid_unicode_identifier, sarray(), varray());
	BIND_STRING_FUNCTION(is_valid_identifier, &_string_is_valid_identifier, sarray(), varray());
	BIND_STRING_METHOD(is_valid_int, &String::is_valid_int, sarray(), varray());
	BIND_STRING_METHOD(is_valid_float, &String::is_valid_float, sarray(), varray());
	BIND_STRING_METHOD(is_valid_hex_number, &String::is_valid_hex_number, sarray("with_prefix"), varray(false));
	BIND_STRING_METHOD(is_valid_html_color, &String::is_valid_html_color, sarray(), varray());
	BIND_STRING_METHOD(is_valid_ip_address, &String::is_valid_ip_address, sarray(), varray());
	BIND_STRING_METHOD(is_valid_filename, &String::is_valid_filename, sarray(), varray());
	BIND_STRING_METHOD(to_int, STRING_MEMBER(int64_t, to_int), sarray(), varray());
	BIND_STRING_METHOD(to_float, STRING_MEMBER(double, to_float), sarray(), varray());
	BIND_STRING_METHOD(hex_to_int, &String::hex_to_int, sarray(), varray());
	BIND_STRING_METHOD(bin_to_int, &String::bin_to_int, sarray(), varray());
	BIND_STRING_METHOD(lpad, &String::lpad, sarray("min_length", "character"), varray(" "));
	BIND_STRING_METHOD(rpad, &String::rpad, sarray("min_length", "character"), varray(" "));
	BIND_STRING_METHOD(pad_decimals, &String::pad_decimals, sarray("digits"), varray());
	BIND_STRING_METHOD(pad_zeros, &String::pad_zeros, sarray("digits"), varray());
	BIND_STRING_METHOD(trim_prefix, STRING_MEMBER(String, trim_prefix, const String &), sarray("prefix"), varray());
	BIND_STRING_METHOD(trim_suffix, STRING_MEMBER(String, trim_suffix, const String &), sarray("suffix"), varray());
	BIND_STRING_METHOD(to_ascii_buffer, &String::to_ascii_buffer, sarray(), varray());
	BIND_STRING_METHOD(to_utf8_buffer, &String::to_utf8_buffer, sarray(), varray());
	BIND_STRING_METHOD(to_utf16_buffer, &String::to_utf16_buffer, sarray(), varray());
	BIND_STRING_METHOD(to_utf32_buffer, &String::to_utf32_buffer, sarray(), varray());
	BIND_STRING_METHOD(to_wchar_buffer, &String::to_wchar_buffer, sarray(), varray());
	BIND_STRING_METHOD(to_multibyte_char_buffer, &String::to_multibyte_char_buffer, sarray("encoding"), varray(String()));
	BIND_STRING_METHOD(hex_decode, &String::hex_decode, sarray(), varray());

	BIND_STRING_STATIC(num_scientific, static_cast<String (*)(double)>(&String::num_scientific), sarray("number"), varray());
	BIND_STRING_STATIC(num, &String::num, sarray("number", "decimals"), varray(-1));
	BIND_STRING_STATIC(num_int64, &String::num_int64, sarray("number", "base", "capitalize_hex"), varray(10, false));
	BIND_STRING_STATIC(num_uint64, &String::num_uint64, sarray("number", "base", "capitalize_hex"), varray(10, false));
	BIND_STRING_STATIC(chr, &_string_chr, sarray("code"), varray());
	BIND_STRING_STATIC(humanize_size, &String::humanize_size, sarray("size"), varray());

	register_builtin_method<BuiltinMember<&StringName::hash>>("hash", sarray(), varray());
}

#undef BIND_STRING_STATIC
#undef BIND_STRING_FUNCTION
#undef BIND_STRING_METHOD
#undef STRING_MEMBER

// ---------------------------------------------------------------------------
// Start-up and shutdown

void Variant::_register_variant_methods() {
	if (builtin_method_info != nullptr) {
		return; // Registered already; the tables are filled once.
	}
	_create_builtin_method_tables();
	register_string_methods();
	// One file per family of value types; each registers its types' methods
	// in their fixed order.
	register_builtin_methods_math();
	register_builtin_methods_transforms();
	register_builtin_methods_containers();
	register_builtin_constants();
}

void Variant::_unregister_variant_methods() {
	unregister_builtin_method_tables();
}
