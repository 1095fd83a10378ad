#pragma once

// ClassDB: the process-wide registry of every class the engine knows. Native
// classes enter it once, parent first, when their type record initialises;
// queries over the registry run under one reader/writer lock whose per-thread
// state makes nested use on one thread free.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/object/method_bind_common.h"
#include "core/object/method_bind_vararg.h"
#include "core/object/method_info.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <cstdint>

class Array;
class MethodBind;
class Object;
class Variant;
class ZVType;
struct ObjectZVExtension;
class ZVExtension;
template <typename T>
class Ref;

// A default argument value in a bind_method call.
#define DEFVAL(m_defval) (m_defval)

// Declarations made from a class's _bind_methods, filed under that class.
#define ADD_PROPERTY(m_property, m_setter, m_getter) ::ClassDB::add_property(get_class_static(), m_property, StringName(m_setter), StringName(m_getter))
#define ADD_PROPERTYI(m_property, m_setter, m_getter, m_index) ::ClassDB::add_property(get_class_static(), m_property, StringName(m_setter), StringName(m_getter), m_index)
#define ADD_PROPERTY_DEFAULT(m_property, m_default) ::ClassDB::set_property_default_value(get_class_static(), m_property, m_default)
#define ADD_GROUP(m_name, m_prefix) ::ClassDB::add_property_group(get_class_static(), m_name, m_prefix)
#define ADD_GROUP_INDENT(m_name, m_prefix, m_depth) ::ClassDB::add_property_group(get_class_static(), m_name, m_prefix, m_depth)
#define ADD_SUBGROUP(m_name, m_prefix) ::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix)
#define ADD_SUBGROUP_INDENT(m_name, m_prefix, m_depth) ::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix, m_depth)
#define ADD_LINKED_PROPERTY(m_property, m_linked_property) ::ClassDB::add_linked_property(get_class_static(), m_property, m_linked_property)
#define ADD_ARRAY_COUNT(m_label, m_count_property, m_count_setter, m_count_getter, m_prefix) ::ClassDB::add_array_count_property(get_class_static(), m_label, m_count_property, StringName(m_count_setter), StringName(m_count_getter), m_prefix)
#define ADD_ARRAY_COUNT_WITH_USAGE_FLAGS(m_label, m_count_property, m_count_setter, m_count_getter, m_prefix, m_usage) ::ClassDB::add_array_count_property(get_class_static(), m_label, m_count_property, StringName(m_count_setter), StringName(m_count_getter), m_prefix, m_usage)
#define ADD_ARRAY(m_array_path, m_prefix) ::ClassDB::add_property_array(get_class_static(), m_array_path, m_prefix)

// Signals of a class go straight to its type record.
#define ADD_SIGNAL(m_signal) get_zvtype_static()->add_signal(m_signal)

// The short name of a constant's enum type ("Object::ConnectFlags" gives
// "ConnectFlags"); the enum must be declared with VARIANT_ENUM_CAST.
template <typename E>
StringName __constant_get_enum_name(E) {
	const String qualified = EnumQualifiedName<E>::name;
	const int separator = qualified.rfind("::");
	return StringName(separator < 0 ? qualified : qualified.substr(separator + 2));
}
template <typename E>
StringName __constant_get_bitfield_name(E p_constant) {
	return __constant_get_enum_name(p_constant);
}

// Integer constants: BIND_CONSTANT(FOO) files the class member FOO under its
// name; the enum forms also file it under the enum of its type.
#define BIND_CONSTANT(m_constant) ::ClassDB::bind_integer_constant(get_class_static(), StringName(), #m_constant, int64_t(m_constant))
#define BIND_ENUM_CONSTANT(m_constant) ::ClassDB::bind_integer_constant(get_class_static(), __constant_get_enum_name(m_constant), #m_constant, int64_t(m_constant))
#define BIND_BITFIELD_FLAG(m_constant) ::ClassDB::bind_integer_constant(get_class_static(), __constant_get_bitfield_name(m_constant), #m_constant, int64_t(m_constant), true)

class ClassDB {
public:
	enum APIType : uint32_t {
		API_CORE = 0,
		API_EDITOR = 1,
		API_EXTENSION = 2,
		API_EDITOR_EXTENSION = 3,
		API_NONE = 4,
	};

	// The accessors of one declared property.
	struct PropertySetGet {
		// -1 for a plain property; otherwise the first argument of the setter and getter.
		int32_t index = -1;
		StringName setter;
		StringName getter;
		MethodBind *setter_bind = nullptr;
		MethodBind *getter_bind = nullptr;
		Variant::Type type = Variant::NIL;
	};

	// The record of one class; lives inside the class table at a stable address.
	// The member tables of methods, properties and signals are added with the
	// method binder.
	struct ClassRecord {
		APIType api_type = API_NONE;
		ClassRecord *parent_record = nullptr;
		// Not owned.
		ZVType *zvtype = nullptr;
		// The extension class record, for classes registered by a native extension; not owned.
		ObjectZVExtension *zvextension = nullptr;
		// The class's identity marker (get_class_ptr_static); null until registered.
		void *class_ptr = nullptr;
		List<StringName> dependency_list;
		bool disabled = false;
		bool exposed = false;
		bool reloadable = false;
		bool is_virtual = false;
		bool is_runtime = false;
		Object *(*creation_func)(bool p_notify_postinitialize) = nullptr;

		// Bound methods, owned by the record.
		HashMap<StringName, MethodBind *> method_map;
		// Names of ordinary and variadic binds in binding order.
		LocalVector<StringName> bound_method_order;
		// Binds that keep older signatures callable under a name, in the order added.
		HashMap<StringName, LocalVector<MethodBind *>> compatibility_methods;
		// Names of property setters and getters; method lists may leave them out.
		HashSet<StringName> accessor_methods;
		// Overridable virtual methods, in declaration order, and by name.
		List<MethodInfo> virtual_methods;
		HashMap<StringName, MethodInfo> virtual_method_map;
		HashMap<StringName, LocalVector<uint32_t>> virtual_compatibility_hashes;
		HashMap<StringName, Vector<Error>> method_error_return_values;

		// Properties declared on the class itself, in declaration order.
		HashMap<StringName, PropertySetGet> property_setget;
		// Declared properties plus group, subgroup and array entries, in order.
		List<PropertyInfo> property_list;
		HashMap<StringName, PropertyInfo> property_map;
		// Properties whose values depend on a property (editor undo).
		HashMap<StringName, List<StringName>> linked_properties;
	};

	struct NativeStruct {
		String code;
		uint64_t size = 0;
	};

	// Holds the class-database lock for a scope. A thread that already holds
	// it (for reading, or for writing when writing is asked) takes nothing.
	class Lock {
	public:
		enum State : uint32_t {
			STATE_NONE = 0,
			STATE_READ = 1,
			STATE_WRITE = 2,
		};

	private:
		State taken = STATE_NONE;

	public:
		explicit Lock(State p_state);
		~Lock();

		Lock(const Lock &) = delete;
		Lock &operator=(const Lock &) = delete;

		State get_taken_state() const { return taken; }
		// The calling thread's current state.
		static State get_thread_state();
	};

	// The per-object data of a placeholder object: the runtime class it stands
	// for and the property values set on it.
	struct ExtensionPlaceholderInstance {
		StringName class_name;
		HashMap<StringName, Variant> properties;
	};

private:
	static HashMap<StringName, ClassRecord> classes;
	// Placeholder records of runtime classes, built on first request.
	static HashMap<StringName, ObjectZVExtension *> placeholder_extensions;

	static HashMap<StringName, StringName> compat_classes;
	static HashMap<StringName, NativeStruct> native_structs;
	static HashMap<StringName, StringName> resource_base_extensions;
	static LocalVector<ZVType **> zvtype_autorelease_pool;
	static APIType current_api;

	static void _sort_names(StringName *p_names, int64_t p_count);

public:
	// Registers a native class from its type record; the parent record is only
	// tested for presence (none for the root).
	static void _add_class(ZVType *p_type, const ZVType *p_super_type);
	// Keeps the address of a class's static record pointer; cleanup frees the
	// record and clears the pointer.
	static void add_to_autorelease_pool(ZVType **p_zvtype);
	static void autorelease_zvtype(ZVType **p_zvtype) { add_to_autorelease_pool(p_zvtype); }

	static void set_current_api(APIType p_api) { current_api = p_api; }
	static APIType get_current_api() { return current_api; }

	static void set_class_enabled(const StringName &p_class, bool p_enable);
	static bool is_class_enabled(const StringName &p_class);
	static void add_class_dependency(const StringName &p_class, const StringName &p_dependency);
	static void get_class_dependencies(const StringName &p_class, List<StringName> *r_rependencies);

	static bool class_exists(const StringName &p_class);
	static bool is_extension_class(const StringName &p_class);
	static ZVType *get_zvtype(const StringName &p_class);
	static APIType get_api_type(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);
	static bool is_class_reloadable(const StringName &p_class);
	static bool is_class_runtime(const StringName &p_class);
	static StringName _get_parent_class(const StringName &p_class);
	static StringName get_parent_class(const StringName &p_class);
	static StringName get_parent_class_nocheck(const StringName &p_class);
	static bool _is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static void get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes);
	static void get_direct_inheriters(const StringName &p_class, List<StringName> *p_classes);
	static void get_class_list(LocalVector<StringName> &p_classes);
	static void get_extension_class_list(LocalVector<StringName> &p_classes);
	// Appends the extension classes of one library, then sorts the whole list.
	static void get_library_class_list(const Ref<ZVExtension> &p_library, List<StringName> *p_classes);

	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
	static StringName get_compatibility_class(const StringName &p_class);
	static StringName get_compatibility_remapped_class(const StringName &p_class);

	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
	static bool is_resource_extension(const StringName &p_extension);
	static void get_resource_base_extensions(List<String> *p_extensions);
	static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);

	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static void get_native_struct_list(List<StringName> *r_names);
	static String get_native_struct_code(const StringName &p_name);
	static uint64_t get_native_struct_size(const StringName &p_name);

	// Creates the class's entry when missing, then sets the property's default.
	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_value);
	// The stored default of a property, or null. For the property queries.
	static const Variant *_get_stored_default_value(const StringName &p_class, const StringName &p_name);
	// Marks / tests that a class's defaults have been computed.
	static void _set_default_values_cached(const StringName &p_class);
	static bool _is_default_values_cached(const StringName &p_class);
	static void cleanup_defaults();

	// The one array that bound methods give an optional output-array argument
	// the caller did not pass; tested by identity of the shared storage.
	static const Array &get_shared_empty_array();
	static bool is_shared_empty_array(const Array &p_array);

	// The record of a registered class, or null. Caller holds the lock.
	static ClassRecord *_get_class_record(const StringName &p_class);

	// ---- method binding (defined in class_db.cpp, "Methods") ----

	// Files a binder under its instance class with its name, argument names,
	// trailing defaults and flags; refuses (destroying the binder, null) an
	// unknown class, a name the class or an ancestor already binds (unless
	// p_compatibility), or more names or defaults than the method has arguments.
	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const MethodDefinition &p_definition, const Variant **p_defs, int p_defcount);
	// Files a variadic binder (no lock of its own; the caller holds the write lock).
	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);
	// Files a binder made outside the templates (extension methods) under p_class.
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_bind, bool p_compatibility);
	static void bind_custom_method(const StringName &p_class, MethodBind *p_bind) { _bind_method_custom(p_class, p_bind, false); }
	static void bind_custom_compatibility_method(const StringName &p_class, MethodBind *p_bind) { _bind_method_custom(p_class, p_bind, true); }
	static void add_compatibility_bind(ClassRecord *p_record, MethodBind *p_bind);

	// `ClassDB::bind_method(D_METHOD("set_size", "size"), &Control::set_size, DEFVAL(Vector2()))`.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const MethodDefinition &p_definition, M p_method, VarArgs... p_defaults) {
		Variant args[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
		const Variant *argptrs[sizeof...(p_defaults) + 1];
		for (uint32_t i = 0; i < sizeof...(p_defaults); i++) {
			argptrs[i] = &args[i];
		}
		return bind_methodfi(METHOD_FLAGS_DEFAULT, make_method_bind(p_method), false, p_definition, sizeof...(p_defaults) == 0 ? nullptr : argptrs, int(sizeof...(p_defaults)));
	}

	// Keeps an older signature callable under a name the class already binds.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const MethodDefinition &p_definition, M p_method, VarArgs... p_defaults) {
		Variant args[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
		const Variant *argptrs[sizeof...(p_defaults) + 1];
		for (uint32_t i = 0; i < sizeof...(p_defaults); i++) {
			argptrs[i] = &args[i];
		}
		return bind_methodfi(METHOD_FLAGS_DEFAULT, make_method_bind(p_method), true, p_definition, sizeof...(p_defaults) == 0 ? nullptr : argptrs, int(sizeof...(p_defaults)));
	}

	// A function without an object, filed under p_class.
	template <typename F, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const MethodDefinition &p_definition, F p_function, VarArgs... p_defaults) {
		Variant args[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
		const Variant *argptrs[sizeof...(p_defaults) + 1];
		for (uint32_t i = 0; i < sizeof...(p_defaults); i++) {
			argptrs[i] = &args[i];
		}
		return bind_methodfi(METHOD_FLAGS_DEFAULT, make_static_method_bind_unfiled(p_class, p_function), false, p_definition, sizeof...(p_defaults) == 0 ? nullptr : argptrs, int(sizeof...(p_defaults)));
	}

	// A method taking any number of arguments, described by p_info (its name
	// is taken from p_name).
	template <typename M>
	static MethodBind *bind_vararg_method(uint32_t p_flags, const StringName &p_name, M p_method, const MethodInfo &p_info = MethodInfo(), const Vector<Variant> &p_default_args = Vector<Variant>(), bool p_return_nil_is_variant = true) {
		Lock lock(Lock::STATE_WRITE);
		MethodInfo info = p_info;
		info.name = p_name;
		MethodBind *bind = create_vararg_method_bind(p_method, info, p_return_nil_is_variant);
		if (p_flags != METHOD_FLAGS_DEFAULT) {
			bind->set_hint_flags(p_flags);
		}
		return _bind_vararg_method(bind, p_name, p_default_args, false);
	}

	// The first binder filed under the name in the class or its nearest ancestor.
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	// The binder whose signature hash is p_hash, ordinary binds before
	// compatibility binds, class before ancestors. The flags are only set to true.
	static MethodBind *find_method_by_hash(const StringName &p_class, const StringName &p_name, uint32_t p_hash, bool *r_exists = nullptr, bool *r_compatibility_match = nullptr);
	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static bool find_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info = nullptr, bool p_no_inheritance = false);
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false, bool p_exclude_from_properties = false);
	static void set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags);
	static void set_method_error_return_values(const StringName &p_class, const StringName &p_method, const Vector<Error> &p_values);
	static Vector<Error> get_method_error_return_values(const StringName &p_class, const StringName &p_method);
	// Records a method name as a property setter or getter of p_class.
	static void add_accessor_method(const StringName &p_class, const StringName &p_method);
	// The description of a bound method: name, id, arguments, result, flags, defaults.
	static MethodInfo method_info_from_bind(const MethodBind *p_bind);

	// ---- properties (defined in class_db.cpp, "Properties") ----

	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);
	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int p_indent_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int p_indent_depth = 0);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	static void add_array_count_property(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
	static void add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property);

	// Writes through the declared setter; false when no class in the chain
	// declares the name (r_valid then untouched).
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	// Reads a declared property, or a constant, method or signal of the name.
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);

	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);
	static int get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static Variant::Type get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	// Class by class from p_class towards the root; each entry passes
	// through the validator's validate_property when one is given.
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static void get_property_list_wrapper(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) { get_property_list(p_class, p_list, p_no_inheritance, p_validator); }
	static bool find_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info = nullptr, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static void get_linked_properties(const StringName &p_class, const StringName &p_property, List<StringName> *r_list, bool p_no_inheritance = false);
	static Variant class_get_default_property_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);

	// ---- constants, enums and signals ----

	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);

	// The class's own name, then each ancestor's up to the root; false for an unknown class.
	static bool append_class_ancestry(const StringName &p_class, Vector<StringName> &r_ancestry);

	// ---- overridable virtual methods ----

	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	// The hashes kept for the first class along the chain that has the name.
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);
	static Vector<uint32_t> get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);

	// One number for the public interface of every exposed class of p_api;
	// kept after the first call for the core, editor and none types.
	static uint32_t get_api_hash(APIType p_api);

	// Empties the tables and frees every lazily created type record.
	static void cleanup();

	// ---- instantiation by name ----

	// Whether the engine runs as the editor; false before the engine exists.
	static bool _is_editor_hint();

	// Whether the record's class can be created. Caller holds the lock.
	static bool _can_instantiate(ClassRecord *p_class_record, bool p_exposed_only = true);
	static bool can_instantiate(const StringName &p_class);
	// True when the class has no way of making an instance.
	static bool is_abstract(const StringName &p_class);
	static bool is_virtual(const StringName &p_class);

	// The one creation routine behind the entry points below.
	static Object *_instantiate_internal(const StringName &p_class, bool p_require_real_class = false, bool p_notify_postinitialize = true, bool p_exposed_only = true, bool p_initial_reference = false);
	// Creation by name for loading and scripts; may give a placeholder in the editor.
	static Object *instantiate(const StringName &p_class);
	// Never a placeholder.
	static Object *instantiate_real_class(const StringName &p_class);
	// Never a placeholder; the caller owes the post-initialisation.
	static Object *instantiate_without_notification(const StringName &p_class);
	// Never a placeholder, no post-initialisation; a reference-counted result
	// already holds the caller's reference.
	static Object *instantiate_referenced(const StringName &p_class);
	// Also creates classes that are not exposed (editor plugins).
	static Object *instantiate_unexposed(const StringName &p_class);
	// Creates through an extension record's creation callbacks.
	static Object *_instantiate_from_zvextension(ObjectZVExtension *p_extension, bool p_notify_postinitialize, bool p_initial_reference);

	// The placeholder record that stands in for a runtime class in the
	// editor; built once, then reused.
	static ObjectZVExtension *get_placeholder_extension(const StringName &p_class);
	// Property callbacks of placeholder records: a value is kept only for a
	// property that a runtime class of the chain declares; an unset one reads
	// as the class's default.
	static uint8_t _placeholder_set(void *p_instance, const void *p_name, const void *p_value);
	static uint8_t _placeholder_get(void *p_instance, const void *p_name, void *r_ret);
	// Frees every placeholder record (at process exit).
	static void _free_placeholder_extensions();
	// Creation callback of placeholder records; the userdata is the ClassRecord.
	static void *placeholder_class_create_instance(void *p_class_userdata, uint8_t p_notify_postinitialize);
	// Attaches an extension instance to an object made elsewhere.
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);

	// Registers an extension class; the record is kept, not copied, and must
	// outlive the registration.
	static void register_extension_class(ObjectZVExtension *p_extension);
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);

	// ---- registration templates ----

	// Creation function of register_class and register_internal_class.
	template <typename T>
	static Object *create_instance_of(bool p_notify_postinitialize) {
		T *object = ::new ("") T;
		object->postinitialize_type();
		if (p_notify_postinitialize) {
			object->postinitialize_notify();
		}
		return object;
	}

	// Creation function of register_custom_instance_class: T's own factory.
	template <typename T>
	static Object *create_custom_instance_of(bool p_notify_postinitialize) {
		return T::create(p_notify_postinitialize);
	}

	template <typename T>
	static void _run_extra_class_data() {
		if constexpr (requires { T::register_extra_class_data(); }) {
			T::register_extra_class_data();
		}
	}

	// The steps every registration template shares: T's record is made,
	// p_fill sets what the kind of registration decides, then the record
	// takes the current API and T's identity. p_extra_data runs T's extra
	// registration hook last.
	template <typename T, typename F>
	static void _register_class_record(F p_fill, bool p_extra_data = true) {
		Lock lock(Lock::STATE_WRITE);
		T::initialize_class();
		ClassRecord *t = classes.getptr(T::get_class_static());
		ERR_FAIL_NULL(t);
		p_fill(t);
		t->api_type = current_api;
		t->class_ptr = T::get_class_ptr_static();
		if (p_extra_data) {
			_run_extra_class_data<T>();
		}
	}

	// A creatable, exposed class; p_virtual marks it virtual.
	template <typename T>
	static void register_class(bool p_virtual = false) {
		_register_class_record<T>([p_virtual](ClassRecord *p_record) {
			p_record->creation_func = &create_instance_of<T>;
			p_record->exposed = true;
			p_record->is_virtual = p_virtual;
		});
	}

	// Same as register_class(true).
	template <typename T>
	static void register_virtual_class() {
		register_class<T>(true);
	}

	// An exposed base class that cannot be created from its record.
	template <typename T>
	static void register_abstract_class() {
		_register_class_record<T>([](ClassRecord *p_record) { p_record->exposed = true; }, false);
	}

	// A creatable class that the exposed-only creation refuses.
	template <typename T>
	static void register_internal_class() {
		_register_class_record<T>([](ClassRecord *p_record) {
			p_record->creation_func = &create_instance_of<T>;
			p_record->exposed = false;
			p_record->is_virtual = false;
		});
	}

	// A class made only at run time: creatable and exposed, replaced by a
	// placeholder while the editor runs.
	template <typename T>
	static void register_runtime_class() {
		_register_class_record<T>([](ClassRecord *p_record) {
			p_record->creation_func = &create_instance_of<T>;
			p_record->exposed = true;
			p_record->is_virtual = false;
			p_record->is_runtime = true;
		});
	}

	// Instances come from T's static `create(bool p_notify_postinitialize)`.
	template <typename T>
	static void register_custom_instance_class() {
		_register_class_record<T>([](ClassRecord *p_record) {
			p_record->creation_func = &create_custom_instance_of<T>;
			p_record->exposed = true;
		});
	}
};
