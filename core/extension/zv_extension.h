#pragma once

// The native-extension side that the class database and Object rely on: the
// record of an extension class with its callback table, the plain records
// that describe properties and virtual methods across the interface, the
// loaded library (ZVExtension) and the manager of loaded libraries.
//
// Callbacks cross a C boundary: engine values travel as untyped pointers
// (a StringName, Variant, String or Object behind a void pointer) and booleans
// as one byte.

#include "core/io/resource.h"
#include "core/string/string_name.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <cstdint>

class Object;
class ZVType;

typedef uint8_t ZVExtensionBool;
typedef void *ZVExtensionObjectPtr;
typedef void *ZVExtensionClassInstancePtr;
typedef const void *ZVExtensionConstStringNamePtr;
typedef void *ZVExtensionStringPtr;
typedef const void *ZVExtensionConstVariantPtr;
typedef void *ZVExtensionVariantPtr;
typedef const void *ZVExtensionConstTypePtr;
typedef void *ZVExtensionTypePtr;

// How an integer or float argument is stored natively.
enum ZVExtensionClassMethodArgumentMetadata : int32_t {
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_NONE = 0,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT8 = 1,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT16 = 2,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT32 = 3,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64 = 4,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT8 = 5,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT16 = 6,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT32 = 7,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT64 = 8,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_FLOAT = 9,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_DOUBLE = 10,
};

// One property across the interface. 48 bytes: every field on an 8-byte boundary.
struct ExtensionPropertyInfo {
	alignas(8) uint32_t type = 0; // Variant::Type
	ZVExtensionConstStringNamePtr name = nullptr; // const StringName *
	ZVExtensionConstStringNamePtr class_name = nullptr; // const StringName *
	alignas(8) uint32_t hint = 0;
	const void *hint_string = nullptr; // const String *
	alignas(8) uint32_t usage = 0;
};
static_assert(sizeof(ExtensionPropertyInfo) == 48, "ExtensionPropertyInfo crosses the interface as 48 bytes.");

// One overridable method across the interface.
struct ExtensionClassVirtualMethodInfo {
	ZVExtensionConstStringNamePtr name = nullptr; // const StringName *
	uint32_t method_flags = 0;
	ExtensionPropertyInfo return_value;
	int32_t return_value_metadata = ZVEXTENSION_METHOD_ARGUMENT_METADATA_NONE;
	uint32_t argument_count = 0;
	ExtensionPropertyInfo *arguments = nullptr;
	int32_t *arguments_metadata = nullptr;
};

// Property callbacks of an extension instance.
typedef ZVExtensionBool (*ZVExtensionClassSet)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value);
typedef ZVExtensionBool (*ZVExtensionClassGet)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef const ExtensionPropertyInfo *(*ZVExtensionClassGetPropertyList)(ZVExtensionClassInstancePtr p_instance, uint32_t *r_count);
typedef void (*ZVExtensionClassFreePropertyList2)(ZVExtensionClassInstancePtr p_instance, const ExtensionPropertyInfo *p_list, uint32_t p_count);
typedef ZVExtensionBool (*ZVExtensionClassPropertyCanRevert)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionBool (*ZVExtensionClassPropertyGetRevert)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef ZVExtensionBool (*ZVExtensionClassValidateProperty)(ZVExtensionClassInstancePtr p_instance, ExtensionPropertyInfo *p_property);
// Older interface: the list is released without its count.
typedef void (*ZVExtensionClassFreePropertyList)(ZVExtensionClassInstancePtr p_instance, const ExtensionPropertyInfo *p_list);
// Older interface: no order flag.
typedef void (*ZVExtensionClassNotification)(ZVExtensionClassInstancePtr p_instance, int32_t p_what);
typedef void (*ZVExtensionClassNotification2)(ZVExtensionClassInstancePtr p_instance, int32_t p_what, ZVExtensionBool p_reversed);
// Writes the text into p_out (a String) and sets r_is_valid when it did.
typedef void (*ZVExtensionClassToString)(ZVExtensionClassInstancePtr p_instance, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr p_out);
typedef void (*ZVExtensionClassReference)(ZVExtensionClassInstancePtr p_instance);
typedef void (*ZVExtensionClassUnreference)(ZVExtensionClassInstancePtr p_instance);
typedef uint64_t (*ZVExtensionClassGetRID)(ZVExtensionClassInstancePtr p_instance);

// Creation and release of instances; the first argument is the class userdata.
typedef ZVExtensionObjectPtr (*ZVExtensionClassCreateInstance)(void *p_class_userdata);
// create_instance2 returns the object with its first reference still pending,
// create_instance3 with its first reference already taken.
typedef ZVExtensionObjectPtr (*ZVExtensionClassCreateInstance2)(void *p_class_userdata, ZVExtensionBool p_notify_postinitialize);
typedef void (*ZVExtensionClassFreeInstance)(void *p_class_userdata, ZVExtensionClassInstancePtr p_instance);
typedef ZVExtensionClassInstancePtr (*ZVExtensionClassRecreateInstance)(void *p_class_userdata, ZVExtensionObjectPtr p_object);

// Overridable methods: the implementation found by a lookup, and the lookups.
typedef void (*ZVExtensionClassCallVirtual)(ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret);
typedef ZVExtensionClassCallVirtual (*ZVExtensionClassGetVirtual)(void *p_class_userdata, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionClassCallVirtual (*ZVExtensionClassGetVirtual2)(void *p_class_userdata, ZVExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void *(*ZVExtensionClassGetVirtualCallData)(void *p_class_userdata, ZVExtensionConstStringNamePtr p_name);
typedef void *(*ZVExtensionClassGetVirtualCallData2)(void *p_class_userdata, ZVExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void (*ZVExtensionClassCallVirtualWithData)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, void *p_virtual_call_userdata, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret);

// Tracking of the objects of a reloadable library's classes.
typedef void (*ZVExtensionClassTrackInstance)(void *p_tracking_userdata, void *p_object);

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
	// Creatable and counted as creatable although not exposed.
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

	ObjectZVExtension(const ObjectZVExtension &) = delete;
	ObjectZVExtension &operator=(const ObjectZVExtension &) = delete;
};

// A loaded extension library.
class ZVExtension : public Resource {
	ZVCLASS(ZVExtension, Resource);

public:
	enum InitializationLevel : int32_t {
		INITIALIZATION_LEVEL_CORE = 0,
		INITIALIZATION_LEVEL_SERVERS = 1,
		INITIALIZATION_LEVEL_SCENE = 2,
		INITIALIZATION_LEVEL_EDITOR = 3,
	};

private:
	bool reloadable = false;
	// Objects of this library's classes, recorded while the library is reloadable.
	HashSet<uint64_t> instance_bindings;

public:
	ZVExtension() {}
	~ZVExtension() override {}

	void set_reloadable(bool p_reloadable) { reloadable = p_reloadable; }
	bool is_reloadable() const { return reloadable; }

	// The token by which instance bindings name this library.
	void *get_token() { return this; }

	// Records or forgets an object of this library (reloadable libraries only).
	void track_instance_binding(Object *p_object);
	void untrack_instance_binding(Object *p_object);
	bool is_tracking_instance_binding(const Object *p_object) const;
	int32_t get_tracked_instance_binding_count() const { return int32_t(instance_bindings.size()); }
};
