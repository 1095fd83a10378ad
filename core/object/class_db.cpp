#include "core/object/class_db.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/io/resource_loader.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/object/script_language_registry.h"
#include "core/object/zvtype.h"
#include "core/os/thread.h"
#include "core/os/memory.h"
#include "core/templates/hash_set.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <shared_mutex>

HashMap<StringName, ClassDB::ClassRecord> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::compat_classes;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;
HashMap<StringName, StringName> ClassDB::resource_base_extensions;
LocalVector<ZVType **> ClassDB::zvtype_autorelease_pool;
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;
HashMap<StringName, ObjectZVExtension *> ClassDB::placeholder_extensions;

namespace {
// Frees the placeholder records at process exit. Made with the first record,
// after the name table, so it runs before the name table goes away.
struct PlaceholderTableRelease {
	~PlaceholderTableRelease();
};
} // namespace

// ---------------------------------------------------------------------------
// Lock

static std::shared_mutex &_class_db_lock() {
	static std::shared_mutex lock;
	return lock;
}

static thread_local ClassDB::Lock::State _thread_lock_state = ClassDB::Lock::STATE_NONE;

ClassDB::Lock::Lock(State p_state) {
	if (p_state == STATE_READ) {
		if (_thread_lock_state != STATE_NONE) {
			return; // Already held by this thread, for reading or writing.
		}
		taken = STATE_READ;
		_thread_lock_state = STATE_READ;
		_class_db_lock().lock_shared();
	} else if (p_state == STATE_WRITE) {
		if (_thread_lock_state == STATE_WRITE) {
			return;
		}
		if (_thread_lock_state == STATE_READ) {
			CRASH_NOW_MSG("Lock can't be upgraded from read to write.");
		}
		taken = STATE_WRITE;
		_thread_lock_state = STATE_WRITE;
		_class_db_lock().lock();
	}
}

ClassDB::Lock::~Lock() {
	if (taken == STATE_READ) {
		_class_db_lock().unlock_shared();
		_thread_lock_state = STATE_NONE;
	} else if (taken == STATE_WRITE) {
		_class_db_lock().unlock();
		_thread_lock_state = STATE_NONE;
	}
}

ClassDB::Lock::State ClassDB::Lock::get_thread_state() {
	return _thread_lock_state;
}

// ---------------------------------------------------------------------------
// Registration

ClassDB::ClassRecord *ClassDB::_get_class_record(const StringName &p_class) {
	return classes.getptr(p_class);
}

void ClassDB::_add_class(ZVType *p_type, const ZVType *p_super_type) {
	Lock lock(Lock::STATE_WRITE);
	const StringName &name = p_type->get_name();
	ERR_FAIL_COND_MSG(classes.has(name), String("Class '") + String(name) + "' already exists.");

	ClassRecord &ti = classes[name];
	ti.zvtype = p_type;
	ti.api_type = current_api;

	if (p_super_type) {
		ClassRecord *parent = classes.getptr(p_type->get_super_type_name());
		if (parent == nullptr) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!classes.has(ti.zvtype->get_super_type_name())\" is true.", "");
		} else {
			ti.parent_record = parent;
		}
	}
}

void ClassDB::add_to_autorelease_pool(ZVType **p_zvtype) {
	Lock lock(Lock::STATE_WRITE);
	zvtype_autorelease_pool.push_back(p_zvtype);
}

void ClassDB::set_class_enabled(const StringName &p_class, bool p_enable) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_COND_MSG(!classes.has(p_class), String("Request for nonexistent class '") + String(p_class) + "'.");
	ti->disabled = !p_enable;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr || ti->creation_func == nullptr) {
		const StringName *mapped = compat_classes.getptr(p_class);
		if (mapped != nullptr) {
			ti = classes.getptr(*mapped);
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, String("Cannot get class '") + String(p_class) + "'.");
	return !ti->disabled;
}

void ClassDB::add_class_dependency(const StringName &p_class, const StringName &p_dependency) {
	Lock lock(Lock::STATE_WRITE);
	ERR_FAIL_COND_MSG(!classes.has(p_class), String("Request for nonexistent class '") + String(p_class) + "'.");
	ClassRecord *ti = classes.getptr(p_class);
	for (const StringName &dependency : ti->dependency_list) {
		if (dependency == p_dependency) {
			ERR_FAIL();
		}
	}
	ti->dependency_list.push_back(p_dependency);
}

void ClassDB::get_class_dependencies(const StringName &p_class, List<StringName> *r_rependencies) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(ti, String("Cannot get class '") + String(p_class) + "'.");
	for (const StringName &dependency : ti->dependency_list) {
		r_rependencies->push_back(dependency);
	}
}

// ---------------------------------------------------------------------------
// Class queries

bool ClassDB::class_exists(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	return classes.has(p_class);
}

bool ClassDB::is_extension_class(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	return ti != nullptr && ti->zvextension != nullptr;
}

ZVType *ClassDB::get_zvtype(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, nullptr);
	return type->zvtype;
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, String("Cannot get class '") + String(p_class) + "'.");
	return ti->api_type;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, String("Cannot get class '") + String(p_class) + "'.");
	return ti->exposed;
}

bool ClassDB::is_class_reloadable(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, String("Cannot get class '") + String(p_class) + "'.");
	return ti->reloadable;
}

bool ClassDB::is_class_runtime(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, String("Cannot get class '") + String(p_class) + "'.");
	return ti->is_runtime;
}

StringName ClassDB::_get_parent_class(const StringName &p_class) {
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), String("Cannot get class '") + String(p_class) + "'.");
	return ti->zvtype->get_super_type_name();
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	return _get_parent_class(p_class);
}

StringName ClassDB::get_parent_class_nocheck(const StringName &p_class) {
	Lock lock(Lock::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		return StringName();
	}
	return ti->zvtype->get_super_type_name();
}

bool ClassDB::_is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	const ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		return false;
	}
	for (const StringName &name : ti->zvtype->get_name_hierarchy()) {
		if (name == p_inherits) {
			return true;
		}
	}
	return false;
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Lock lock(Lock::STATE_READ);
	return _is_parent_class(p_class, p_inherits);
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes) {
	Lock lock(Lock::STATE_READ);
	for (const KeyValue<StringName, ClassRecord> &E : classes) {
		if (E.key != p_class && _is_parent_class(E.key, p_class)) {
			p_classes.push_back(E.key);
		}
	}
}

void ClassDB::get_direct_inheriters(const StringName &p_class, List<StringName> *p_classes) {
	Lock lock(Lock::STATE_READ);
	for (const KeyValue<StringName, ClassRecord> &E : classes) {
		if (E.value.zvtype->get_super_type_name() == p_class) {
			p_classes->push_back(E.key);
		}
	}
}

namespace {
// Code points as unsigned 32-bit values, position by position; a prefix sorts first.
struct ClassNameCompare {
	bool operator()(const StringName &p_a, const StringName &p_b) const {
		const String a = p_a;
		const String b = p_b;
		const char32_t *pa = a.get_data();
		const char32_t *pb = b.get_data();
		const int64_t la = a.length();
		const int64_t lb = b.length();
		const int64_t n = la < lb ? la : lb;
		for (int64_t i = 0; i < n; i++) {
			if (uint32_t(pa[i]) != uint32_t(pb[i])) {
				return uint32_t(pa[i]) < uint32_t(pb[i]);
			}
		}
		return la < lb;
	}
};
} // namespace

void ClassDB::_sort_names(StringName *p_names, int64_t p_count) {
	SortArray<StringName, ClassNameCompare> sorter;
	sorter.sort(p_names, p_count);
}

void ClassDB::get_class_list(LocalVector<StringName> &p_classes) {
	Lock lock(Lock::STATE_READ);
	const uint32_t start = p_classes.size();
	p_classes.reserve(start + classes.size());
	for (const KeyValue<StringName, ClassRecord> &E : classes) {
		p_classes.push_back(E.key);
	}
	_sort_names(p_classes.ptr() + start, int64_t(p_classes.size() - start));
}

void ClassDB::get_extension_class_list(LocalVector<StringName> &p_classes) {
	Lock lock(Lock::STATE_READ);
	const uint32_t start = p_classes.size();
	for (const KeyValue<StringName, ClassRecord> &E : classes) {
		if (E.value.api_type == API_EXTENSION || E.value.api_type == API_EDITOR_EXTENSION) {
			p_classes.push_back(E.key);
		}
	}
	_sort_names(p_classes.ptr() + start, int64_t(p_classes.size() - start));
}

void ClassDB::get_library_class_list(const Ref<ZVExtension> &p_library, List<StringName> *p_classes) {
	Lock lock(Lock::STATE_READ);
	for (const KeyValue<StringName, ClassRecord> &E : classes) {
		if ((E.value.api_type == API_EXTENSION || E.value.api_type == API_EDITOR_EXTENSION) && E.value.zvextension != nullptr && E.value.zvextension->library == p_library.ptr()) {
			p_classes->push_back(E.key);
		}
	}
	// The whole list is sorted, entries already in it included.
	LocalVector<StringName> names;
	names.reserve(uint32_t(p_classes->size()));
	for (const StringName &name : *p_classes) {
		names.push_back(name);
	}
	_sort_names(names.ptr(), int64_t(names.size()));
	uint32_t i = 0;
	for (StringName &name : *p_classes) {
		name = names[i++];
	}
}

// ---------------------------------------------------------------------------
// Compatibility names, resource extensions, native structures

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	Lock lock(Lock::STATE_WRITE);
	compat_classes[p_class] = p_fallback;
}

StringName ClassDB::get_compatibility_class(const StringName &p_class) {
	const StringName *mapped = compat_classes.getptr(p_class);
	return mapped ? *mapped : StringName();
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *mapped = compat_classes.getptr(p_class);
	return mapped ? *mapped : p_class;
}

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	if (resource_base_extensions.has(p_extension)) {
		return; // The first class registered for an extension keeps it.
	}
	resource_base_extensions[p_extension] = p_class;
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	return resource_base_extensions.has(p_extension);
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		p_extensions->push_back(E.key);
	}
}

void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		if (is_parent_class(p_class, E.value) || is_parent_class(E.value, p_class)) {
			p_extensions->push_back(E.key);
		}
	}
}

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	NativeStruct ns;
	ns.code = p_code;
	ns.size = p_current_size;
	native_structs[p_name] = ns;
}

void ClassDB::get_native_struct_list(List<StringName> *r_names) {
	for (const KeyValue<StringName, NativeStruct> &E : native_structs) {
		r_names->push_back(E.key);
	}
}

String ClassDB::get_native_struct_code(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), String());
	return native_structs[p_name].code;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs[p_name].size;
}

// ---------------------------------------------------------------------------
// Default values and the shared empty array

// Function-local so they exist whenever first used, even from static initialisation.
static HashMap<StringName, HashMap<StringName, Variant>> &_default_values() {
	static HashMap<StringName, HashMap<StringName, Variant>> values;
	return values;
}

static HashSet<StringName> &_default_values_cached() {
	static HashSet<StringName> cached;
	return cached;
}

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_value) {
	HashMap<StringName, HashMap<StringName, Variant>> &values = _default_values();
	if (!values.has(p_class)) {
		values[p_class] = HashMap<StringName, Variant>();
	}
	values[p_class][p_name] = p_value;
}

const Variant *ClassDB::_get_stored_default_value(const StringName &p_class, const StringName &p_name) {
	const HashMap<StringName, Variant> *class_values = _default_values().getptr(p_class);
	return class_values ? class_values->getptr(p_name) : nullptr;
}

void ClassDB::_set_default_values_cached(const StringName &p_class) {
	_default_values_cached().insert(p_class);
}

bool ClassDB::_is_default_values_cached(const StringName &p_class) {
	return _default_values_cached().has(p_class);
}

void ClassDB::cleanup_defaults() {
	_default_values().clear();
	_default_values_cached().clear();
}

const Array &ClassDB::get_shared_empty_array() {
	static const Array shared;
	return shared;
}

bool ClassDB::is_shared_empty_array(const Array &p_array) {
	return p_array.is_same_record(get_shared_empty_array());
}

// ---------------------------------------------------------------------------
// Shutdown

void ClassDB::cleanup() {
	Lock lock(Lock::STATE_WRITE);
	for (KeyValue<StringName, ClassRecord> &E : classes) {
		for (KeyValue<StringName, MethodBind *> &F : E.value.method_map) {
			if (F.value) {
				memdelete(F.value);
			}
		}
		for (KeyValue<StringName, LocalVector<MethodBind *>> &F : E.value.compatibility_methods) {
			for (MethodBind *bind : F.value) {
				memdelete(bind);
			}
		}
	}
	classes.clear();
	compat_classes.clear();
	native_structs.clear();
	resource_base_extensions.clear();

	for (ZVType **holder : zvtype_autorelease_pool) {
		if (*holder == nullptr) {
			WARN_PRINT("ZVType in autorelease pool was cleaned up before being auto-released. Ignoring.");
			continue;
		}
		(*holder)->~ZVType();
		Memory::free_static(*holder);
		*holder = nullptr;
	}
	zvtype_autorelease_pool.clear();
}

// ---------------------------------------------------------------------------
// Methods

static String _class_method_text(const StringName &p_class, const StringName &p_method) {
	return String(p_class) + "::" + String(p_method);
}

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const MethodDefinition &p_definition, const Variant **p_defs, int p_defcount) {
	Lock lock(Lock::STATE_WRITE);
	ERR_FAIL_NULL_V(p_bind, nullptr);

	const StringName mdname = p_definition.name;
	p_bind->set_name(mdname);
	const StringName instance_type = p_bind->get_instance_class();

	if (!p_compatibility && has_method(instance_type, mdname)) {
		memdelete(p_bind);
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!p_compatibility && has_method(instance_type, mdname)\" is true. Returning: nullptr", String("Class '") + String(instance_type) + "' already has a method '" + String(mdname) + "'.");
		return nullptr;
	}

	ClassRecord *type = classes.getptr(instance_type);
	if (type == nullptr) {
		memdelete(p_bind);
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: nullptr", String("Couldn't bind method '") + String(mdname) + "' for instance '" + String(instance_type) + "'.");
		return nullptr;
	}

	if (p_definition.args.size() > p_bind->get_argument_count()) {
		memdelete(p_bind);
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: nullptr", String("Method definition provides more arguments than the method actually has '") + _class_method_text(instance_type, mdname) + "'.");
		return nullptr;
	}

	if (p_defcount > p_bind->get_argument_count()) {
		memdelete(p_bind);
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: nullptr", String("Method definition for '") + _class_method_text(instance_type, mdname) + "' provides more default arguments than the method has arguments.");
		return nullptr;
	}

	p_bind->set_argument_names(p_definition.args);

	if (p_compatibility) {
		add_compatibility_bind(type, p_bind);
	} else {
		type->bound_method_order.push_back(mdname);
		type->method_map[mdname] = p_bind;
	}

	Vector<Variant> defaults;
	defaults.resize(p_defcount);
	for (int i = 0; i < p_defcount; i++) {
		defaults.write[i] = *p_defs[i];
	}
	p_bind->set_default_arguments(defaults);
	p_bind->set_hint_flags(p_flags);
	return p_bind;
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	MethodBind *bind = p_bind;
	bind->set_name(p_name);
	bind->set_default_arguments(p_default_args);

	const StringName instance_type = bind->get_instance_class();
	ClassRecord *type = classes.getptr(instance_type);
	if (type == nullptr) {
		memdelete(bind);
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"type\" is null.", "");
		return nullptr;
	}

	if (p_compatibility) {
		add_compatibility_bind(type, bind);
		return bind;
	}

	if (type->method_map.has(p_name)) {
		memdelete(bind);
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: nullptr", String("Method already bound: '") + _class_method_text(instance_type, p_name) + "'.");
		return nullptr;
	}
	type->method_map[p_name] = bind;
	type->bound_method_order.push_back(p_name);
	return bind;
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_bind, bool p_compatibility) {
	Lock lock(Lock::STATE_WRITE);
	const StringName method_name = p_bind->get_name();

	ClassRecord *type = classes.getptr(p_class);
	if (type == nullptr) {
		memdelete(p_bind);
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", String("Couldn't bind custom method '") + String(method_name) + "' for instance '" + String(p_class) + "'.");
		return;
	}

	if (p_compatibility) {
		add_compatibility_bind(type, p_bind);
		return;
	}

	if (type->method_map.has(method_name)) {
		memdelete(p_bind);
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", String("Method already bound '") + _class_method_text(p_class, method_name) + "'.");
		return;
	}

	type->bound_method_order.push_back(method_name);
	type->method_map[method_name] = p_bind;
}

void ClassDB::add_compatibility_bind(ClassRecord *p_record, MethodBind *p_bind) {
	const StringName name = p_bind->get_name();
	if (!p_record->compatibility_methods.has(name)) {
		p_record->compatibility_methods[name] = LocalVector<MethodBind *>();
	}
	p_record->compatibility_methods[name].push_back(p_bind);
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		MethodBind **method = type->method_map.getptr(p_name);
		if (method && *method) {
			return *method;
		}
		type = type->parent_record;
	}
	return nullptr;
}

MethodBind *ClassDB::find_method_by_hash(const StringName &p_class, const StringName &p_name, uint32_t p_hash, bool *r_exists, bool *r_compatibility_match) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		MethodBind **method = type->method_map.getptr(p_name);
		if (method && *method) {
			if (r_exists) {
				*r_exists = true;
			}
			if ((*method)->get_hash() == p_hash) {
				return *method;
			}
		}
		LocalVector<MethodBind *> *compat = type->compatibility_methods.getptr(p_name);
		if (compat) {
			if (r_exists) {
				*r_exists = true;
			}
			for (MethodBind *bind : *compat) {
				if (bind->get_hash() == p_hash) {
					if (r_compatibility_match) {
						*r_compatibility_match = true;
					}
					return bind;
				}
			}
		}
		type = type->parent_record;
	}
	return nullptr;
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (type->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
		type = type->parent_record;
	}
	return false;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		MethodBind **method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*method)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent_record;
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

bool ClassDB::find_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (type->disabled) {
			if (p_no_inheritance) {
				break;
			}
			type = type->parent_record;
			continue;
		}
		MethodBind **method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_info) {
				*r_info = method_info_from_bind(*method);
			}
			return true;
		}
		const MethodInfo *virtual_method = type->virtual_method_map.getptr(p_method);
		if (virtual_method) {
			if (r_info) {
				*r_info = *virtual_method;
			}
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent_record;
	}
	return false;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance, bool p_exclude_from_properties) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		if (type->disabled) {
			if (p_no_inheritance) {
				break;
			}
			type = type->parent_record;
			continue;
		}
		for (const MethodInfo &mi : type->virtual_methods) {
			p_methods->push_back(mi);
		}
		for (const StringName &name : type->bound_method_order) {
			if (p_exclude_from_properties && type->accessor_methods.has(name)) {
				continue;
			}
			MethodBind **method = type->method_map.getptr(name);
			if (method && *method) {
				p_methods->push_back(method_info_from_bind(*method));
			}
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent_record;
	}
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *check = classes.getptr(p_class);
	ERR_FAIL_NULL(check);
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_hint_flags(uint32_t(p_flags));
}

void ClassDB::set_method_error_return_values(const StringName &p_class, const StringName &p_method, const Vector<Error> &p_values) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	type->method_error_return_values[p_method] = p_values;
}

Vector<Error> ClassDB::get_method_error_return_values(const StringName &p_class, const StringName &p_method) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, Vector<Error>());
	const Vector<Error> *values = type->method_error_return_values.getptr(p_method);
	return values ? *values : Vector<Error>();
}

void ClassDB::add_accessor_method(const StringName &p_class, const StringName &p_method) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->accessor_methods.insert(p_method);
}

MethodInfo ClassDB::method_info_from_bind(const MethodBind *p_bind) {
	MethodInfo minfo;
	minfo.name = p_bind->get_name();
	minfo.id = p_bind->get_method_id();

	const int count = p_bind->get_argument_count();
	for (int i = 0; i < count; i++) {
		minfo.arguments.push_back(p_bind->get_argument_info(i));
	}
	minfo.return_value = p_bind->get_return_info();

	minfo.flags = p_bind->get_hint_flags();
	if (p_bind->is_const()) {
		minfo.flags |= METHOD_FLAG_CONST;
	}
	if (p_bind->is_vararg()) {
		minfo.flags |= METHOD_FLAG_VARARG;
	}
	if (p_bind->is_static()) {
		minfo.flags |= METHOD_FLAG_STATIC;
	}

	for (int i = 0; i < count; i++) {
		if (p_bind->has_default_argument(i)) {
			minfo.default_args.push_back(p_bind->get_default_argument(i));
		}
	}
	return minfo;
}

// ---------------------------------------------------------------------------
// Virtual methods

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), String("Request for nonexistent class '") + String(p_class) + "'.");
	Lock lock(Lock::STATE_WRITE);

	MethodInfo mi = p_method;
	if (p_virtual) {
		mi.flags |= METHOD_FLAG_VIRTUAL;
	}
	if (p_object_core) {
		mi.flags |= METHOD_FLAG_OBJECT_CORE;
	}

	if (!p_object_core) {
		if (p_arg_names.size() != mi.arguments.size()) {
			WARN_PRINT(String("Mismatch argument name count for virtual method: '") + String(p_class) + "::" + p_method.name + "'.");
		} else {
			for (int i = 0; i < p_arg_names.size(); i++) {
				mi.arguments.write[i].name = p_arg_names[i];
			}
		}
	}

	ClassRecord *type = classes.getptr(p_class);
	const StringName name = StringName(mi.name);
	if (type->virtual_method_map.has(name)) {
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", String("Virtual method already bound '") + _class_method_text(p_class, name) + "'.");
		return;
	}
	type->virtual_methods.push_back(mi);
	type->virtual_method_map[name] = mi;
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool, const Vector<String> &, bool) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), String("Request for nonexistent class '") + String(p_class) + "'.");
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	const StringName name = StringName(p_method.name);
	if (!type->virtual_compatibility_hashes.has(name)) {
		type->virtual_compatibility_hashes[name] = LocalVector<uint32_t>();
	}
	type->virtual_compatibility_hashes[name].push_back(p_method.get_compatibility_hash());
}

void ClassDB::get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), String("Request for nonexistent class '") + String(p_class) + "'.");
	ClassRecord *type = classes.getptr(p_class);
	while (type) {
		for (const MethodInfo &mi : type->virtual_methods) {
			p_methods->push_back(mi);
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->parent_record;
	}
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::STATE_READ);
	Vector<uint32_t> result;
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const LocalVector<uint32_t> *hashes = type->virtual_compatibility_hashes.getptr(p_name);
		if (hashes) {
			for (uint32_t hash : *hashes) {
				result.push_back(hash);
			}
			break;
		}
	}
	return result;
}

Vector<uint32_t> ClassDB::get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::STATE_READ);
	Vector<uint32_t> result;
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const LocalVector<MethodBind *> *binds = type->compatibility_methods.getptr(p_name);
		if (binds) {
			for (const MethodBind *bind : *binds) {
				result.push_back(bind->get_hash());
			}
			break;
		}
	}
	return result;
}

// ---------------------------------------------------------------------------
// Properties

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");

	MethodBind *mb_set = nullptr;
	if (!p_setter.is_empty()) {
		// Through the ancestors too, so an inherited setter serves.
		mb_set = get_method(p_class, p_setter);
		ERR_FAIL_NULL_MSG(mb_set, String("Invalid setter '") + _class_method_text(p_class, p_setter) + "' for property '" + p_pinfo.name + "'.");
		const int exp_args = p_index >= 0 ? 2 : 1;
		ERR_FAIL_COND_MSG(mb_set->get_argument_count() != exp_args, String("Invalid function for setter '") + _class_method_text(p_class, p_setter) + "' for property '" + p_pinfo.name + "'.");
	}

	MethodBind *mb_get = nullptr;
	if (!p_getter.is_empty()) {
		mb_get = get_method(p_class, p_getter);
		ERR_FAIL_NULL_MSG(mb_get, String("Invalid getter '") + _class_method_text(p_class, p_getter) + "' for property '" + p_pinfo.name + "'.");
		const int exp_args = p_index >= 0 ? 1 : 0;
		ERR_FAIL_COND_MSG(mb_get->get_argument_count() != exp_args, String("Invalid function for getter '") + _class_method_text(p_class, p_getter) + "' for property '" + p_pinfo.name + "'.");
	}

	ERR_FAIL_COND_MSG(type->property_setget.has(p_pinfo.name), String("Object '") + String(p_class) + "' already has property '" + p_pinfo.name + "'.");

	const StringName property_name = p_pinfo.name;
	type->property_list.push_back(p_pinfo);
	type->property_map[property_name] = p_pinfo;

	// Indexed and internal properties keep their accessors in method lists.
	if (p_index == -1 && !(p_pinfo.usage & PROPERTY_USAGE_INTERNAL)) {
		if (mb_get) {
			type->accessor_methods.insert(p_getter);
		}
		if (mb_set) {
			type->accessor_methods.insert(p_setter);
		}
	}

	PropertySetGet psg;
	psg.index = p_index;
	psg.setter = p_setter;
	psg.getter = p_getter;
	psg.setter_bind = mb_set;
	psg.getter_bind = mb_get;
	psg.type = p_pinfo.type;
	type->property_setget[property_name] = psg;
}

static String _group_hint_string(const String &p_prefix, int p_indent_depth) {
	if (p_indent_depth > 0) {
		return vformat("%s,%d", p_prefix, p_indent_depth);
	}
	return p_prefix;
}

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, _group_hint_string(p_prefix, p_indent_depth), PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, _group_hint_string(p_prefix, p_indent_depth), PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, StringName(p_array_element_prefix)));
}

void ClassDB::add_array_count_property(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, String(), p_count_usage | PROPERTY_USAGE_ARRAY, StringName(vformat("%s,%s", p_label, p_array_element_prefix))), p_count_setter, p_count_getter, -1);
}

void ClassDB::add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	ERR_FAIL_COND(!type->property_map.has(p_property));
	ERR_FAIL_COND(!type->property_map.has(p_linked_property));

	const StringName property = p_property;
	if (!type->linked_properties.has(property)) {
		type->linked_properties[property] = List<StringName>();
	}
	type->linked_properties[property].push_back(StringName(p_linked_property));
}

void ClassDB::get_linked_properties(const StringName &p_class, const StringName &p_property, List<StringName> *r_list, bool p_no_inheritance) {
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const List<StringName> *links = type->linked_properties.getptr(p_property);
		if (links) {
			for (const StringName &link : *links) {
				r_list->push_back(link);
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);
	for (ClassRecord *type = classes.getptr(p_object->get_class_name()); type; type = type->parent_record) {
		const PropertySetGet *psg = type->property_setget.getptr(p_property);
		if (psg == nullptr) {
			continue;
		}
		if (psg->setter.is_empty()) {
			if (r_valid) {
				*r_valid = false;
			}
			return true;
		}

		Variant index = psg->index;
		const Variant *args[2] = { &index, &p_value };
		const Variant **argptr = args;
		int argcount = 2;
		if (psg->index < 0) {
			args[0] = &p_value;
			argcount = 1;
		}

		Callable::CallError ce;
		if (psg->setter_bind) {
			psg->setter_bind->call(p_object, argptr, argcount, ce);
		} else {
			p_object->callp(psg->setter, argptr, argcount, ce);
		}
		if (r_valid) {
			*r_valid = ce.error == Callable::CallError::CALL_OK;
		}
		return true;
	}
	return false;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);
	for (ClassRecord *type = classes.getptr(p_object->get_class_name()); type; type = type->parent_record) {
		const PropertySetGet *psg = type->property_setget.getptr(p_property);
		if (psg) {
			if (psg->getter.is_empty()) {
				return true;
			}
			Callable::CallError ce;
			if (psg->index >= 0) {
				Variant index = psg->index;
				const Variant *args[1] = { &index };
				r_value = p_object->callp(psg->getter, args, 1, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_value = Variant();
				}
			} else if (psg->getter_bind) {
				r_value = psg->getter_bind->call(p_object, nullptr, 0, ce);
			} else {
				r_value = p_object->callp(psg->getter, nullptr, 0, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_value = Variant();
				}
			}
			return true;
		}

		const int64_t *constant = type->zvtype->get_constant_map(true).getptr(p_property);
		if (constant) {
			r_value = *constant;
			return true;
		}
		if (type->method_map.has(p_property)) {
			r_value = Callable(p_object, p_property);
			return true;
		}
		if (type->zvtype->get_signal_map(true).has(p_property)) {
			r_value = Signal(p_object, p_property);
			return true;
		}
	}

	if (p_property == StringName("free")) {
		r_value = Callable(p_object, p_property);
		return true;
	}
	return false;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		if (type->property_setget.has(p_property)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const PropertySetGet *psg = type->property_setget.getptr(p_property);
		if (psg) {
			return psg->setter;
		}
	}
	return StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const PropertySetGet *psg = type->property_setget.getptr(p_property);
		if (psg) {
			return psg->getter;
		}
	}
	return StringName();
}

int ClassDB::get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const PropertySetGet *psg = type->property_setget.getptr(p_property);
		if (psg) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return psg->index;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return -1;
}

Variant::Type ClassDB::get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const PropertySetGet *psg = type->property_setget.getptr(p_property);
		if (psg) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return psg->type;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return Variant::NIL;
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	Lock lock(Lock::STATE_READ);
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		for (const PropertyInfo &pi : type->property_list) {
			if (p_validator) {
				PropertyInfo validated = pi;
				p_validator->validate_property(validated);
				p_list->push_back(validated);
			} else {
				p_list->push_back(pi);
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::find_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	Lock lock(Lock::STATE_READ);
	for (ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const PropertyInfo *found = type->property_map.getptr(p_property);
		if (found) {
			PropertyInfo info = *found;
			if (p_validator) {
				p_validator->validate_property(info);
			}
			if (r_info) {
				*r_info = info;
			}
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

Variant ClassDB::class_get_default_property_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	HashMap<StringName, HashMap<StringName, Variant>> &values = _default_values();
	if (!_is_default_values_cached(p_class)) {
		if (!values.has(p_class)) {
			values[p_class] = HashMap<StringName, Variant>();
		}

		// Engine singletons don't exist yet; an instance of the class is the only source.
		// An engine singleton of the class holds the live values; otherwise a
		// fresh instance holds the defaults.
		Object *instance = nullptr;
		bool owns_instance = false;
		const Engine *engine = Engine::get_singleton();
		if (engine != nullptr && engine->has_singleton(p_class)) {
			instance = engine->get_singleton_object(p_class);
		} else if (class_exists(p_class) && can_instantiate(p_class) && !is_virtual(p_class)) {
			// class_exists first: an unknown class simply has no defaults, silently.
			instance = instantiate_real_class(p_class);
			owns_instance = true;
		}

		if (instance) {
			List<PropertyInfo> properties;
			instance->get_property_list(&properties);
			HashMap<StringName, Variant> &class_values = values[p_class];
			for (const PropertyInfo &pi : properties) {
				if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
					continue;
				}
				const StringName name = pi.name;
				if (!class_values.has(name)) {
					class_values[name] = instance->get(name);
				}
			}
			if (owns_instance) {
				memdelete(instance);
			}
		}
		_set_default_values_cached(p_class);
	}

	const HashMap<StringName, Variant> *class_values = values.getptr(p_class);
	const Variant *value = class_values ? class_values->getptr(p_property) : nullptr;
	if (value == nullptr) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	if (r_valid) {
		*r_valid = true;
	}
	if (value->get_type() == Variant::OBJECT) {
		const Object *object = value->get_validated_object();
		if (object) {
			WARN_PRINT(vformat("Instantiated %s used as default value for %s's \"%s\" property.", object->get_class(), p_class, p_property));
		}
	}
	return *value;
}

// ---------------------------------------------------------------------------
// Constants, enums, signals

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	type->zvtype->bind_integer_constant(p_enum, p_name, p_constant, p_is_bitfield);
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	for (const KeyValue<StringName, int64_t> &E : type->zvtype->get_constant_map(p_no_inheritance)) {
		p_constants->push_back(E.key);
	}
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	return type->zvtype->get_constant_map(p_no_inheritance).has(p_name);
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	const int64_t *constant = type ? type->zvtype->get_constant_map(false).getptr(p_name) : nullptr;
	if (p_success) {
		*p_success = constant != nullptr;
	}
	return constant ? *constant : 0;
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, StringName());
	const ZVType::Enum *found = type->zvtype->get_integer_constant_enum(p_name, p_no_inheritance);
	return found ? found->name : StringName();
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	if (type == nullptr) {
		return;
	}
	for (const KeyValue<StringName, const ZVType::Enum *> &E : type->zvtype->get_enum_map(p_no_inheritance)) {
		p_enums->push_back(E.key);
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	const ZVType::Enum *const *found = type->zvtype->get_enum_map(p_no_inheritance).getptr(p_enum);
	const ZVType::Enum *enum_info = found ? *found : nullptr;
	ERR_FAIL_NULL(enum_info);
	for (const KeyValue<StringName, int64_t> &E : enum_info->values) {
		p_constants->push_back(E.key);
	}
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	return type->zvtype->get_enum_map(p_no_inheritance).has(p_name);
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	const ZVType::Enum *const *found = type->zvtype->get_enum_map(p_no_inheritance).getptr(p_name);
	return found && (*found)->is_bitfield;
}

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	type->zvtype->add_signal(p_signal);
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	if (type == nullptr) {
		return false;
	}
	return type->zvtype->get_signal_map(p_no_inheritance).has(p_signal);
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	if (type == nullptr) {
		return false;
	}
	const MethodInfo *const *found = type->zvtype->get_signal_map(false).getptr(p_signal);
	if (found == nullptr) {
		return false;
	}
	if (r_signal) {
		*r_signal = **found;
	}
	return true;
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	Lock lock(Lock::STATE_READ);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, String("Cannot get class \"") + String(p_class) + "\".");
	for (const KeyValue<StringName, const MethodInfo *> &E : type->zvtype->get_signal_map(p_no_inheritance)) {
		p_signals->push_back(*E.value);
	}
}

bool ClassDB::append_class_ancestry(const StringName &p_class, Vector<StringName> &r_ancestry) {
	Lock lock(Lock::STATE_READ);
	const ClassRecord *type = classes.getptr(p_class);
	if (type == nullptr) {
		return false;
	}
	for (const StringName &name : type->zvtype->get_name_hierarchy()) {
		r_ancestry.push_back(name);
	}
	return true;
}

// ---------------------------------------------------------------------------
// Instantiation

static String _quoted_class_message(const char *p_before, const StringName &p_class, const char *p_after) {
	return String(p_before) + String(p_class) + p_after;
}

static bool _has_extension_creation(const ObjectZVExtension *p_extension) {
	return p_extension->create_instance3 != nullptr || p_extension->create_instance2 != nullptr || p_extension->create_instance != nullptr;
}

static bool _is_editor_api(ClassDB::APIType p_api) {
	return p_api == ClassDB::API_EDITOR || p_api == ClassDB::API_EDITOR_EXTENSION;
}

bool ClassDB::_is_editor_hint() {
	const Engine *engine = Engine::get_singleton();
	return engine != nullptr && engine->is_editor_hint();
}

bool ClassDB::_can_instantiate(ClassRecord *p_class_record, bool p_exposed_only) {
	if (p_class_record == nullptr) {
		return false;
	}
	if (p_class_record->zvextension != nullptr && p_class_record->zvextension->unexposed_instantiable) {
		if (p_class_record->disabled || p_class_record->creation_func == nullptr) {
			return false;
		}
		return _has_extension_creation(p_class_record->zvextension);
	}
	if (p_exposed_only && !p_class_record->exposed) {
		return false;
	}
	if (p_class_record->disabled || p_class_record->creation_func == nullptr) {
		return false;
	}
	if (p_class_record->zvextension == nullptr) {
		return true;
	}
	return _has_extension_creation(p_class_record->zvextension);
}

// The by-name answer of can_instantiate for a found record: an editor class
// only while the editor runs. Caller holds the lock.
static bool _can_instantiate_by_name(ClassDB::ClassRecord *p_record) {
	if (_is_editor_api(p_record->api_type) && !ClassDB::_is_editor_hint()) {
		return false;
	}
	return ClassDB::_can_instantiate(p_record, true);
}

// The script behind a global script class, loaded by its path; null when the
// path holds no script. Called without the lock, since loading may itself
// look up or register classes.
static Ref<Script> _load_global_class_script(const String &p_path) {
	const Ref<Resource> resource = ResourceLoader::load(p_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	return Ref<Script>(Object::cast_to<Script>(resource.ptr()));
}

// For an unregistered name: the path of the global script class of that
// name into r_path and true, or false. Caller holds the lock.
static bool _global_class_script_path(const StringName &p_class, String &r_path) {
	if (!ScriptLanguageRegistry::is_global_class(p_class)) {
		return false;
	}
	r_path = ScriptLanguageRegistry::get_global_class_path(p_class);
	return true;
}

bool ClassDB::can_instantiate(const StringName &p_class) {
	String script_path;
	{
		Lock lock(Lock::STATE_READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti != nullptr) {
			return _can_instantiate_by_name(ti);
		}
		if (!_global_class_script_path(p_class, script_path)) {
			ERR_FAIL_V_MSG(false, _quoted_class_message("Cannot get class '", p_class, "'."));
		}
	}
	const Ref<Script> script = _load_global_class_script(script_path);
	return script.is_valid() && script->is_valid() && !script->is_abstract();
}

bool ClassDB::is_abstract(const StringName &p_class) {
	String script_path;
	{
		Lock lock(Lock::STATE_READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti == nullptr) {
			if (!_global_class_script_path(p_class, script_path)) {
				ERR_FAIL_V_MSG(false, _quoted_class_message("Cannot get class '", p_class, "'."));
			}
		} else if (ti->creation_func != nullptr) {
			return false;
		} else if (ti->zvextension == nullptr) {
			return true;
		} else {
			return !_has_extension_creation(ti->zvextension);
		}
	}
	const Ref<Script> script = _load_global_class_script(script_path);
	return script.is_valid() && script->is_valid() && script->is_abstract();
}

bool ClassDB::is_virtual(const StringName &p_class) {
	String script_path;
	{
		Lock lock(Lock::STATE_READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti != nullptr) {
			return _can_instantiate_by_name(ti) && ti->is_virtual;
		}
		if (!_global_class_script_path(p_class, script_path)) {
			ERR_FAIL_V_MSG(false, _quoted_class_message("Cannot get class '", p_class, "'."));
		}
	}
	const Ref<Script> script = _load_global_class_script(script_path);
	return script.is_valid() && script->is_valid() && script->is_abstract();
}

// The record for a creation by name: an old name that cannot be created
// itself falls back to the class that replaced it. Caller holds the lock.
static ClassDB::ClassRecord *_find_instantiable_record(HashMap<StringName, ClassDB::ClassRecord> &p_classes, const HashMap<StringName, StringName> &p_compat, const StringName &p_class, bool p_exposed_only) {
	ClassDB::ClassRecord *ti = p_classes.getptr(p_class);
	if (!ClassDB::_can_instantiate(ti, p_exposed_only)) {
		const StringName *mapped = p_compat.getptr(p_class);
		if (mapped != nullptr) {
			ti = p_classes.getptr(*mapped);
		}
	}
	return ti;
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only, bool p_initial_reference) {
	ClassRecord *ti = nullptr;
	{
		Lock lock(Lock::STATE_READ);
		ti = _find_instantiable_record(classes, compat_classes, p_class, p_exposed_only);
		ERR_FAIL_NULL_V_MSG(ti, nullptr, _quoted_class_message("Cannot get class '", p_class, "'."));
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, _quoted_class_message("Class '", p_class, "' is disabled."));
		if (p_exposed_only && !(ti->zvextension != nullptr && ti->zvextension->unexposed_instantiable)) {
			ERR_FAIL_COND_V_MSG(!ti->exposed, nullptr, _quoted_class_message("Class '", p_class, "' isn't exposed."));
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, _quoted_class_message("Class '", p_class, "' or its base class cannot be instantiated."));
	}

	// Records are never removed while objects are being made from them, so the
	// record stays valid without the lock; creation may itself register classes.
	if (_is_editor_api(ti->api_type) && !_is_editor_hint()) {
		ERR_PRINT(_quoted_class_message("Class '", p_class, "' can only be instantiated by editor."));
		return nullptr;
	}

	ObjectZVExtension *extension = ti->zvextension;
	if (!p_require_real_class && ti->is_runtime && _is_editor_hint()) {
		bool make_placeholder = false;
		if (extension != nullptr) {
			make_placeholder = _has_extension_creation(extension);
		} else if (ti->parent_record != nullptr && ti->parent_record->creation_func != nullptr) {
			make_placeholder = true;
		} else {
			ERR_PRINT(vformat("Cannot make a placeholder instance of runtime class %s because its parent cannot be constructed.", ti->zvtype->get_name()));
		}
		if (make_placeholder) {
			ObjectZVExtension *placeholder = get_placeholder_extension(ti->zvtype->get_name());
			return _instantiate_from_zvextension(placeholder, p_notify_postinitialize, p_initial_reference);
		}
	}

	if (extension != nullptr) {
		if (extension->create_instance3 != nullptr || extension->create_instance2 != nullptr) {
			return _instantiate_from_zvextension(extension, p_notify_postinitialize, p_initial_reference);
		}
		if (extension->create_instance != nullptr) {
			return static_cast<Object *>(extension->create_instance(extension->class_userdata));
		}
	}

	Object *object = ti->creation_func(p_notify_postinitialize);
	if (object != nullptr && p_initial_reference) {
		RefCounted *ref_counted = Object::cast_to<RefCounted>(object);
		if (ref_counted != nullptr) {
			ref_counted->init_ref();
		}
	}
	return object;
}

Object *ClassDB::_instantiate_from_zvextension(ObjectZVExtension *p_extension, bool p_notify_postinitialize, bool p_initial_reference) {
	const ZVExtensionBool notify = p_notify_postinitialize ? 1 : 0;
	// create_instance3 hands the object over with its first reference taken,
	// create_instance2 with it pending: the one that matches the caller's
	// wish is used as it is, the other is corrected afterwards.
	const ZVExtensionClassCreateInstance2 matching = p_initial_reference ? p_extension->create_instance3 : p_extension->create_instance2;
	const ZVExtensionClassCreateInstance2 other = p_initial_reference ? p_extension->create_instance2 : p_extension->create_instance3;
	if (matching != nullptr) {
		return static_cast<Object *>(matching(p_extension->class_userdata, notify));
	}
	if (other != nullptr) {
		Object *object = static_cast<Object *>(other(p_extension->class_userdata, notify));
		RefCounted *ref_counted = Object::cast_to<RefCounted>(object);
		if (ref_counted != nullptr) {
			if (p_initial_reference) {
				ref_counted->init_ref();
			} else {
				// The reference the callback took becomes the pending one
				// again, so the caller's first Ref adopts it.
				ref_counted->restore_init_ref();
			}
		}
		return object;
	}
	ERR_FAIL_V_MSG(nullptr, vformat("Internal error; ObjectZVExtension of %s has neither create_instance2 nor create_instance3.", p_extension->class_name));
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, true, false);
}

Object *ClassDB::instantiate_real_class(const StringName &p_class) {
	return _instantiate_internal(p_class, true, true, true, false);
}

Object *ClassDB::instantiate_without_notification(const StringName &p_class) {
	return _instantiate_internal(p_class, true, false, true, false);
}

Object *ClassDB::instantiate_referenced(const StringName &p_class) {
	return _instantiate_internal(p_class, true, false, true, true);
}

Object *ClassDB::instantiate_unexposed(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, false, false);
}

// ---------------------------------------------------------------------------
// Placeholders

// Whether a runtime class of p_class's chain declares the property.
static bool _placeholder_declares_property(HashMap<StringName, ClassDB::ClassRecord> &p_classes, const StringName &p_class, const StringName &p_property) {
	ClassDB::Lock lock(ClassDB::Lock::STATE_READ);
	const ClassDB::ClassRecord *record = p_classes.getptr(p_class);
	while (record != nullptr && record->is_runtime) {
		if (record->property_setget.has(p_property)) {
			return true;
		}
		record = record->parent_record;
	}
	return false;
}

ZVExtensionBool ClassDB::_placeholder_set(void *p_instance, const void *p_name, const void *p_value) {
	ExtensionPlaceholderInstance *self = static_cast<ExtensionPlaceholderInstance *>(p_instance);
	const StringName &name = *static_cast<const StringName *>(p_name);
	if (!_placeholder_declares_property(classes, self->class_name, name)) {
		return 0;
	}
	self->properties[name] = *static_cast<const Variant *>(p_value);
	return 1;
}

ZVExtensionBool ClassDB::_placeholder_get(void *p_instance, const void *p_name, void *r_ret) {
	ExtensionPlaceholderInstance *self = static_cast<ExtensionPlaceholderInstance *>(p_instance);
	const StringName &name = *static_cast<const StringName *>(p_name);
	Variant &ret = *static_cast<Variant *>(r_ret);
	const Variant *stored = self->properties.getptr(name);
	if (stored != nullptr) {
		ret = *stored;
		return 1;
	}
	if (!_placeholder_declares_property(classes, self->class_name, name)) {
		return 0;
	}
	bool valid = false;
	Variant value = class_get_default_property_value(self->class_name, name, &valid);
	if (valid) {
		ret = value;
		return 1;
	}
	return 0;
}

namespace {
const ExtensionPropertyInfo *_placeholder_get_property_list(void *, uint32_t *r_count) {
	*r_count = 0;
	return nullptr;
}
void _placeholder_free_property_list(void *, const ExtensionPropertyInfo *, uint32_t) {}
ZVExtensionBool _placeholder_property_can_revert(void *, const void *) {
	return 0;
}
ZVExtensionBool _placeholder_property_get_revert(void *, const void *, void *) {
	return 0;
}
ZVExtensionBool _placeholder_validate_property(void *, ExtensionPropertyInfo *) {
	return 0;
}
void _placeholder_notification(void *, int32_t, ZVExtensionBool) {}
void _placeholder_to_string(void *, ZVExtensionBool *r_is_valid, void *) {
	*r_is_valid = 1;
}
void _placeholder_reference(void *) {}
void _placeholder_unreference(void *) {}
uint64_t _placeholder_get_rid(void *) {
	return 0;
}
void _placeholder_free_instance(void *, void *p_instance) {
	memdelete(static_cast<ClassDB::ExtensionPlaceholderInstance *>(p_instance));
}
ZVExtensionClassCallVirtual _placeholder_get_virtual(void *, const void *, uint32_t) {
	return nullptr;
}
void *_placeholder_recreate_instance(void *p_class_userdata, void *) {
	const ClassDB::ClassRecord *record = static_cast<const ClassDB::ClassRecord *>(p_class_userdata);
	ClassDB::ExtensionPlaceholderInstance *instance = memnew(ClassDB::ExtensionPlaceholderInstance);
	instance->class_name = record->zvtype->get_name();
	return instance;
}
} // namespace

PlaceholderTableRelease::~PlaceholderTableRelease() {
	ClassDB::_free_placeholder_extensions();
}

void ClassDB::_free_placeholder_extensions() {
	for (KeyValue<StringName, ObjectZVExtension *> &E : placeholder_extensions) {
		memdelete(E.value);
	}
	placeholder_extensions.clear();
}

ObjectZVExtension *ClassDB::get_placeholder_extension(const StringName &p_class) {
	ObjectZVExtension **existing = placeholder_extensions.getptr(p_class);
	if (existing != nullptr) {
		return *existing;
	}

	ClassRecord *ti = nullptr;
	{
		Lock lock(Lock::STATE_READ);
		ti = _find_instantiable_record(classes, compat_classes, p_class, true);
		ERR_FAIL_NULL_V_MSG(ti, nullptr, _quoted_class_message("Cannot get class '", p_class, "'."));
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, _quoted_class_message("Class '", p_class, "' is disabled."));
	}

	static PlaceholderTableRelease release_at_exit;
	ObjectZVExtension *placeholder = memnew(ObjectZVExtension);
	placeholder_extensions.insert(p_class, placeholder);
	placeholder->is_runtime = true;
	placeholder->is_placeholder = true;

	const ObjectZVExtension *source = ti->zvextension;
	if (source != nullptr) {
		placeholder->library = source->library;
		placeholder->parent = source->parent;
		placeholder->children = source->children;
		placeholder->parent_class_name = source->parent_class_name;
		placeholder->class_name = source->class_name;
		placeholder->editor_class = source->editor_class;
		placeholder->reloadable = source->reloadable;
		placeholder->is_virtual = source->is_virtual;
		placeholder->is_abstract = source->is_abstract;
		placeholder->is_exposed = source->is_exposed;
		placeholder->tracking_userdata = source->tracking_userdata;
		placeholder->track_instance = source->track_instance;
		placeholder->untrack_instance = source->untrack_instance;
	} else {
		placeholder->parent_class_name = ti->zvtype->get_super_type_name();
		placeholder->class_name = ti->zvtype->get_name();
		placeholder->editor_class = ti->api_type == API_EDITOR;
		placeholder->is_virtual = ti->is_virtual;
		placeholder->is_exposed = ti->exposed;
	}

	placeholder->set = &_placeholder_set;
	placeholder->get = &_placeholder_get;
	placeholder->get_property_list = &_placeholder_get_property_list;
	placeholder->free_property_list2 = &_placeholder_free_property_list;
	placeholder->property_can_revert = &_placeholder_property_can_revert;
	placeholder->property_get_revert = &_placeholder_property_get_revert;
	placeholder->validate_property = &_placeholder_validate_property;
	placeholder->notification2 = &_placeholder_notification;
	placeholder->to_string = &_placeholder_to_string;
	placeholder->reference = &_placeholder_reference;
	placeholder->unreference = &_placeholder_unreference;
	placeholder->get_rid = &_placeholder_get_rid;
	placeholder->class_userdata = ti;
	placeholder->create_instance3 = &placeholder_class_create_instance;
	placeholder->free_instance = &_placeholder_free_instance;
	placeholder->get_virtual_func = &_placeholder_get_virtual;
	placeholder->recreate_instance = &_placeholder_recreate_instance;
	placeholder->zvtype = ti->zvtype;
	return placeholder;
}

void *ClassDB::placeholder_class_create_instance(void *p_class_userdata, ZVExtensionBool p_notify_postinitialize) {
	ClassRecord *entry = static_cast<ClassRecord *>(p_class_userdata);
	ClassRecord *native_parent = entry->parent_record;
	while (native_parent != nullptr && (native_parent->zvextension != nullptr || native_parent->is_runtime)) {
		native_parent = native_parent->parent_record;
	}
	ERR_FAIL_NULL_V(native_parent, nullptr);
	ERR_FAIL_NULL_V(native_parent->creation_func, nullptr);

	Object *object = native_parent->creation_func(p_notify_postinitialize != 0);
	if (object == nullptr) {
		return nullptr;
	}
	RefCounted *ref_counted = Object::cast_to<RefCounted>(object);
	if (ref_counted != nullptr) {
		ref_counted->init_ref();
	}

	const StringName &class_name = entry->zvtype->get_name();
	ObjectZVExtension *placeholder = get_placeholder_extension(class_name);
	if (placeholder == nullptr) {
		// Already reported; the object stays a plain native one.
		return object;
	}
	object->_extension = placeholder;
	ExtensionPlaceholderInstance *instance = memnew(ExtensionPlaceholderInstance);
	instance->class_name = class_name;
	object->_extension_instance = instance;
	object->refresh_zvtype_cache();
	if (placeholder->track_instance != nullptr) {
		placeholder->track_instance(placeholder->tracking_userdata, object);
	}
	return object;
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	ClassRecord *ti = nullptr;
	{
		Lock lock(Lock::STATE_READ);
		ti = _find_instantiable_record(classes, compat_classes, p_class, true);
		ERR_FAIL_NULL_MSG(ti, _quoted_class_message("Cannot get class '", p_class, "'."));
		ERR_FAIL_COND_MSG(ti->disabled, _quoted_class_message("Class '", p_class, "' is disabled."));
		ERR_FAIL_NULL_MSG(ti->zvextension, _quoted_class_message("Class '", p_class, "' has no native extension."));
	}
	ObjectZVExtension *extension = ti->zvextension;
	p_object->_extension = extension;
	p_object->_extension_instance = p_instance;
	p_object->refresh_zvtype_cache();
	if (extension->track_instance != nullptr) {
		extension->track_instance(extension->tracking_userdata, p_object);
	}
}

// ---------------------------------------------------------------------------
// Extension classes

namespace {
// Holds the engine's global lock for a scope.
struct GlobalLockScope {
	GlobalLockScope() { lock_global_mutex(); }
	~GlobalLockScope() { unlock_global_mutex(); }
	GlobalLockScope(const GlobalLockScope &) = delete;
	GlobalLockScope &operator=(const GlobalLockScope &) = delete;
};
} // namespace

void ClassDB::register_extension_class(ObjectZVExtension *p_extension) {
	ERR_FAIL_NULL(p_extension);
	GlobalLockScope global_lock;
	// Also keeps queries on other threads from meeting the table mid-change.
	Lock lock(Lock::STATE_WRITE);

	ERR_FAIL_COND_MSG(classes.has(p_extension->class_name), _quoted_class_message("Class already registered: '", p_extension->class_name, "'."));
	ERR_FAIL_COND_MSG(!classes.has(p_extension->parent_class_name), _quoted_class_message("Parent class name for extension class not found: '", p_extension->parent_class_name, "'."));

	ClassRecord *parent = classes.getptr(p_extension->parent_class_name);
	ERR_FAIL_COND_MSG(p_extension->is_runtime && parent->zvextension && !parent->is_runtime, vformat("Extension runtime class '%s' cannot descend from '%s' which isn't also a runtime class.", p_extension->class_name, parent->zvtype->get_name()));

	Object *(*creation_func)(bool) = nullptr;
	if (!p_extension->is_abstract) {
		ClassRecord *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->parent_record != nullptr && concrete_ancestor->zvextension != nullptr) {
			concrete_ancestor = concrete_ancestor->parent_record;
		}
		ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, vformat("Extension class '%s' cannot extend native abstract class '%s'.", p_extension->class_name, concrete_ancestor->zvtype->get_name()));
		creation_func = concrete_ancestor->creation_func;
	}

	ClassRecord c;
	c.api_type = p_extension->editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c.parent_record = parent;
	c.zvtype = p_extension->zvtype;
	c.zvextension = p_extension;
	c.is_virtual = p_extension->is_virtual;
	c.creation_func = creation_func;
	c.exposed = p_extension->is_exposed;
	if (c.exposed) {
		ClassRecord *ancestor = parent;
		while (ancestor != nullptr && !ancestor->exposed) {
			ancestor->exposed = true;
			ancestor = classes.getptr(ancestor->zvtype->get_super_type_name());
		}
	}
	c.reloadable = p_extension->reloadable;
	c.is_runtime = p_extension->is_runtime;
	c.disabled = false;
	classes[p_extension->class_name] = c;
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	Lock lock(Lock::STATE_WRITE);
	ClassRecord *c = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(c, _quoted_class_message("Class '", p_class, "' does not exist."));
	if (p_free_method_binds) {
		for (KeyValue<StringName, MethodBind *> &F : c->method_map) {
			if (F.value != nullptr) {
				memdelete(F.value);
			}
		}
	}
	classes.erase(p_class);
	_default_values_cached().erase(p_class);
	_default_values().erase(p_class);
	ObjectZVExtension **placeholder = placeholder_extensions.getptr(p_class);
	if (placeholder != nullptr) {
		memdelete(*placeholder);
		placeholder_extensions.erase(p_class);
	}
}
