#pragma once

// The native-extension side that the class database and Object rely on: the
// record of an extension class with its callback table (ObjectZVExtension),
// the loaded library (ZVExtension) with its class records, level
// bookkeeping and main-loop callbacks, and the two registries that pass an
// extension's editor plug-ins and documentation on to the editor.
//
// Callbacks cross a C boundary (zv_extension_interface.h): engine values
// travel as untyped pointers and booleans as one byte.

#include "core/extension/zv_extension_interface.h"
#include "core/extension/zv_extension_loader.h"
#include "core/io/resource.h"
#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <cstdint>

class Object;
class ZVType;
class ZVExtensionMethodBind;
struct ClassCreationDeprecatedInfo;

class ZVExtension;

// The record of one extension class. The class database and every object of
// the class point to it, so it must outlive the class's registration.
struct ObjectZVExtension {
	ZVExtension *library = nullptr;
	ObjectZVExtension *parent = nullptr;
	List<ObjectZVExtension *> children;
	StringName parent_class_name;
	StringName class_name;
	bool editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	bool is_runtime = false;
	// Built by the class database to stand in for a runtime class; does not own zvtype.
	bool is_placeholder = false;
	// Creatable and counted as creatable although not exposed: a class that
	// an older creation record registered as unexposed.
	bool unexposed_instantiable = false;

	ZVExtensionClassSet set = nullptr;
	ZVExtensionClassGet get = nullptr;
	ZVExtensionClassGetPropertyList get_property_list = nullptr;
	ZVExtensionClassFreePropertyList2 free_property_list2 = nullptr;
	ZVExtensionClassPropertyCanRevert property_can_revert = nullptr;
	ZVExtensionClassPropertyGetRevert property_get_revert = nullptr;
	ZVExtensionClassValidateProperty validate_property = nullptr;
	// Older-interface slots, kept for libraries built against them.
	ZVExtensionClassFreePropertyList free_property_list = nullptr;
	ZVExtensionClassNotification notification = nullptr;
	ZVExtensionClassNotification2 notification2 = nullptr;
	ZVExtensionClassToString to_string = nullptr;
	ZVExtensionClassReference reference = nullptr;
	ZVExtensionClassUnreference unreference = nullptr;
	ZVExtensionClassGetRID get_rid = nullptr;

	void *class_userdata = nullptr;
	ZVExtensionClassCreateInstance create_instance = nullptr;
	ZVExtensionClassCreateInstance2 create_instance2 = nullptr;
	ZVExtensionClassCreateInstance2 create_instance3 = nullptr;
	ZVExtensionClassFreeInstance free_instance = nullptr;
	// Older-interface lookups by name alone.
	ZVExtensionClassGetVirtual get_virtual = nullptr;
	ZVExtensionClassGetVirtualCallData get_virtual_call_data = nullptr;
	ZVExtensionClassGetVirtual2 get_virtual_func = nullptr;
	ZVExtensionClassGetVirtualCallData2 get_virtual_call_data_func = nullptr;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data_func = nullptr;
	ZVExtensionClassRecreateInstance recreate_instance = nullptr;

	void *tracking_userdata = nullptr;
	ZVExtensionClassTrackInstance track_instance = nullptr;
	ZVExtensionClassTrackInstance untrack_instance = nullptr;

	// Owned unless is_placeholder.
	ZVType *zvtype = nullptr;

	ObjectZVExtension() = default;
	~ObjectZVExtension();

	// Builds zvtype from class_name and the registered parent's type.
	void create_zvtype();
	// Deletes zvtype (kept for a placeholder, which does not own it) and clears it.
	void destroy_zvtype();

	ObjectZVExtension(const ObjectZVExtension &) = delete;
	ObjectZVExtension &operator=(const ObjectZVExtension &) = delete;
};

// One loaded native library: opened through its loader, initialised level by
// level through the callbacks its entry function returned, and holding the
// records of the classes it registered. The address of the object is the
// library handle every registration function receives first.
class ZVExtension : public Resource {
	ZVCLASS(ZVExtension, Resource);

public:
	enum InitializationLevel : int32_t {
		INITIALIZATION_LEVEL_CORE = 0,
		INITIALIZATION_LEVEL_SERVERS = 1,
		INITIALIZATION_LEVEL_SCENE = 2,
		INITIALIZATION_LEVEL_EDITOR = 3,
	};

	// One stored property of an object, saved across a reload.
	struct SavedProperty {
		String name;
		Variant value;
	};

	// What an object of a reloading class keeps while its library is exchanged.
	struct InstanceState {
		List<SavedProperty> properties;
		bool is_placeholder = false;
	};

	struct ObjectIDHasher {
		static uint32_t hash(const ObjectID &p_id) { return hash_one_uint64(uint64_t(p_id)); }
	};

	// The record of one class the library registered.
	struct Extension {
		// The class database and every object of the class point here.
		ObjectZVExtension zvextension;
		// Set for every class when a reload begins, cleared when registered again.
		bool is_reloading = false;
		HashMap<StringName, ZVExtensionMethodBind *> methods;
		// Live objects of the class; kept only for reloadable libraries.
		HashSet<ObjectID, ObjectIDHasher> instances;
		// Filled only during a reload.
		HashMap<ObjectID, InstanceState, ObjectIDHasher> instance_state;
	};

private:
	Ref<ZVExtensionLoader> loader;
	bool reloadable = false;
	// Owned records, in registration order.
	HashMap<StringName, Extension *> extension_classes;
	ZVExtensionInitialization initialization = {};
	int32_t level_initialized = -1;
	bool is_reloading = false;
	// Binds retired by a reload; cached callers may still hold them.
	Vector<ZVExtensionMethodBind *> invalid_methods;
	// Objects that hold an instance binding of this library.
	Vector<ObjectID> instance_bindings;
	ZVExtensionEditorGetClassesUsedCallback get_classes_used_callback = nullptr;
	ZVExtensionMainLoopCallbacks main_loop_callbacks = {};
	// Class name -> editor icon path.
	HashMap<String, String> class_icon_paths;

	// Old script-facing forms, kept so old callers still resolve.
	Error _open_library_bind_compat(const String &, const String &) { return ERR_UNAVAILABLE; }
	void _close_library_bind_compat() {}
	void _initialize_library_bind_compat(InitializationLevel) {}

	// Registers a class from a (possibly widened) current creation record.
	static void _register_extension_class_internal(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo6 *p_extension_funcs, const ClassCreationDeprecatedInfo *p_deprecated_funcs = nullptr);

	// The class-registration interface functions.
	static void zvextension_classdb_register_extension_class(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo *p_extension_funcs);
	static void zvextension_classdb_register_extension_class2(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo2 *p_extension_funcs);
	static void zvextension_classdb_register_extension_class3(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo3 *p_extension_funcs);
	static void zvextension_classdb_register_extension_class4(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo4 *p_extension_funcs);
	static void zvextension_classdb_register_extension_class5(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo5 *p_extension_funcs);
	static void zvextension_classdb_register_extension_class6(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo6 *p_extension_funcs);
	static void zvextension_classdb_register_extension_class_method(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassMethodInfo *p_method_info);
	static void zvextension_classdb_register_extension_class_virtual_method(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassVirtualMethodInfo *p_method_info);
	static void zvextension_classdb_register_extension_class_integer_constant(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_enum_name, ZVExtensionConstStringNamePtr p_constant_name, ZVExtensionInt p_constant_value, ZVExtensionBool p_is_bitfield);
	static void zvextension_classdb_register_extension_class_property(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter);
	static void zvextension_classdb_register_extension_class_property_indexed(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter, ZVExtensionInt p_index);
	static void zvextension_classdb_register_extension_class_property_group(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_group_name, ZVExtensionConstStringPtr p_prefix);
	static void zvextension_classdb_register_extension_class_property_subgroup(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_subgroup_name, ZVExtensionConstStringPtr p_prefix);
	static void zvextension_classdb_register_extension_class_signal(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_signal_name, const ZVExtensionPropertyInfo *p_argument_info, ZVExtensionInt p_argument_count);
	static void zvextension_classdb_unregister_extension_class(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name);
	static void zvextension_get_library_path(ZVExtensionClassLibraryPtr p_library, ZVExtensionUninitializedStringPtr r_path);
	static void zvextension_editor_register_get_classes_used_callback(ZVExtensionClassLibraryPtr p_library, ZVExtensionEditorGetClassesUsedCallback p_callback);
	static void zvextension_register_main_loop_callbacks(ZVExtensionClassLibraryPtr p_library, const ZVExtensionMainLoopCallbacks *p_callbacks);

	// Tracking functions installed in the classes of a reloadable library;
	// the userdata is the class's Extension record.
	static void _track_instance(void *p_user_data, void *p_instance);
	static void _untrack_instance(void *p_user_data, void *p_instance);

protected:
	static void _bind_methods();

public:
	// The interface-function table (see zv_extension_interface.h).
	static void register_interface_function(const StringName &p_function_name, ZVExtensionInterfaceFunctionPtr p_function_pointer);
	static ZVExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	// Fills the table: every family, then the class-registration names.
	static void initialize_vedorodivazi();
	// Empties the table.
	static void finalize_vedorodivazi();

	// Opens and initialises the library through the loader.
	Error open_library(const String &p_path, const Ref<ZVExtensionLoader> &p_loader);
	void close_library();
	bool is_library_open() const;
	InitializationLevel get_minimum_library_initialization_level() const;
	void initialize_library(InitializationLevel p_level);
	void deinitialize_library(InitializationLevel p_level);
	// Highest level whose initialise callback ran; -1 when none.
	int32_t get_initialized_level() const { return level_initialized; }

	void set_reloadable(bool p_reloadable) { reloadable = p_reloadable; }
	bool is_reloadable() const { return reloadable; }
	bool has_library_changed() const;
	const Ref<ZVExtensionLoader> &get_loader() const { return loader; }

	// The engine classes the library may use, as its callback lists them.
	PackedStringArray get_classes_used() const;
	bool editor_can_reload_from_file() override { return false; }

	const ZVExtensionMainLoopCallbacks &get_main_loop_callbacks() const { return main_loop_callbacks; }

	// Icon paths from the configuration or the creation records.
	void set_class_icon_path(const String &p_class, const String &p_path) { class_icon_paths[p_class] = p_path; }
	const HashMap<String, String> &get_class_icon_paths() const { return class_icon_paths; }

	// The record of one registered class, or null.
	const Extension *get_extension_class(const StringName &p_class) const;
	int32_t get_extension_class_count() const { return int32_t(extension_classes.size()); }
	int32_t get_invalid_method_count() const { return int32_t(invalid_methods.size()); }

	// The token by which instance bindings name this library.
	void *get_token() { return this; }

	// Hot reload (zv_extension_hot_reload.cpp).
	void prepare_reload();
	void finish_reload();
	bool is_reloading_library() const { return is_reloading; }
	// Frees this library's instance binding of every listed live object, then empties the list.
	void clear_instance_bindings();
	// Records or forgets an object holding an instance binding of this library.
	void track_instance_binding(Object *p_object);
	void untrack_instance_binding(Object *p_object);
	bool is_tracking_instance_binding(const Object *p_object) const;
	int32_t get_tracked_instance_binding_count() const { return int32_t(instance_bindings.size()); }

	ZVExtension();
	~ZVExtension() override;
};

// Forwards the editor plug-ins that libraries register to the editor's main
// node, or keeps them until that node exists.
class ZVExtensionEditorPlugins {
public:
	typedef void (*EditorNodeAddPluginFunc)(const StringName &p_class_name);
	typedef void (*EditorNodeRemovePluginFunc)(const StringName &p_class_name);

	static Vector<StringName> pending_classes;
	static EditorNodeAddPluginFunc editor_node_add_plugin;
	static EditorNodeRemovePluginFunc editor_node_remove_plugin;

	// Queued as a deferred call once the editor exists, else kept pending.
	static void add_extension_class(const StringName &p_class_name);
	static void remove_extension_class(const StringName &p_class_name);
};

// Forwards extension documentation to the editor's help.
class ZVExtensionEditorHelp {
public:
	typedef void (*EditorHelpLoadXmlBufferFunc)(const uint8_t *p_buffer, int32_t p_size);
	typedef void (*EditorHelpRemoveClassFunc)(const String &p_class);

	static EditorHelpLoadXmlBufferFunc editor_help_load_xml_buffer;
	static EditorHelpRemoveClassFunc editor_help_remove_class;

	static void load_xml_buffer(const uint8_t *p_buffer, int32_t p_size);
	static void remove_class(const String &p_class);
};
