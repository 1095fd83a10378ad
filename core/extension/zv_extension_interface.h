#pragma once

// The C-layout side of the native extension interface: the scalar and handle
// types, the records that cross the library boundary, the function types a
// library casts its looked-up addresses to, and the process-wide table that
// maps each interface name to the engine function implementing it.
//
// Every record here is laid out as a plain C structure (x86-64: 8-byte
// pointers, 32-bit enumerations, natural alignment) and must stay so: a
// library compiled against an older engine reads these bytes directly.
// Engine values travel as untyped pointers to their engine layout.

#include <cstddef>
#include <cstdint>

class StringName;

// ---------------------------------------------------------------------------
// Scalars and handles

typedef int64_t ZVExtensionInt;
// The engine writes 0 or 1 and reads any non-zero byte as true.
typedef uint8_t ZVExtensionBool;
typedef uint64_t ZVObjectInstanceID;

typedef void *ZVExtensionVariantPtr;
typedef const void *ZVExtensionConstVariantPtr;
typedef void *ZVExtensionUninitializedVariantPtr;
typedef void *ZVExtensionStringNamePtr;
typedef const void *ZVExtensionConstStringNamePtr;
typedef void *ZVExtensionUninitializedStringNamePtr;
typedef void *ZVExtensionStringPtr;
typedef const void *ZVExtensionConstStringPtr;
typedef void *ZVExtensionUninitializedStringPtr;
typedef void *ZVExtensionObjectPtr;
typedef const void *ZVExtensionConstObjectPtr;
typedef void *ZVExtensionUninitializedObjectPtr;
typedef void *ZVExtensionTypePtr;
typedef const void *ZVExtensionConstTypePtr;
typedef void *ZVExtensionUninitializedTypePtr;
typedef void *ZVExtensionRefPtr;
typedef const void *ZVExtensionConstRefPtr;
typedef const void *ZVExtensionMethodBindPtr;
typedef void *ZVExtensionClassInstancePtr;
typedef const void *ZVExtensionConstClassInstancePtr;
// The address of the library's ZVExtension, handed to its entry function.
typedef void *ZVExtensionClassLibraryPtr;
typedef void *ZVExtensionScriptInstanceDataPtr;
typedef void *ZVExtensionScriptInstancePtr;
typedef void *ZVExtensionScriptLanguagePtr;

// Alternative spellings of the string and script handles.
typedef ZVExtensionStringNamePtr VEDorodivazItringNamePtr;
typedef ZVExtensionStringPtr VEDorodivazItringPtr;
typedef ZVExtensionScriptInstanceDataPtr VEDorodivazIcriptInstanceDataPtr;
typedef ZVExtensionScriptInstancePtr VEDorodivazIcriptInstancePtr;
typedef ZVExtensionScriptLanguagePtr VEDorodivazIcriptLanguagePtr;

// ---------------------------------------------------------------------------
// Enumerations shared by several families

enum ZVExtensionVariantType : int32_t {
	ZVEXTENSION_VARIANT_TYPE_NIL,
	ZVEXTENSION_VARIANT_TYPE_BOOL,
	ZVEXTENSION_VARIANT_TYPE_INT,
	ZVEXTENSION_VARIANT_TYPE_FLOAT,
	ZVEXTENSION_VARIANT_TYPE_STRING,
	ZVEXTENSION_VARIANT_TYPE_VECTOR2,
	ZVEXTENSION_VARIANT_TYPE_VECTOR2I,
	ZVEXTENSION_VARIANT_TYPE_RECT2,
	ZVEXTENSION_VARIANT_TYPE_RECT2I,
	ZVEXTENSION_VARIANT_TYPE_VECTOR3,
	ZVEXTENSION_VARIANT_TYPE_VECTOR3I,
	ZVEXTENSION_VARIANT_TYPE_TRANSFORM2D,
	ZVEXTENSION_VARIANT_TYPE_VECTOR4,
	ZVEXTENSION_VARIANT_TYPE_VECTOR4I,
	ZVEXTENSION_VARIANT_TYPE_PLANE,
	ZVEXTENSION_VARIANT_TYPE_QUATERNION,
	ZVEXTENSION_VARIANT_TYPE_AABB,
	ZVEXTENSION_VARIANT_TYPE_BASIS,
	ZVEXTENSION_VARIANT_TYPE_TRANSFORM3D,
	ZVEXTENSION_VARIANT_TYPE_PROJECTION,
	ZVEXTENSION_VARIANT_TYPE_COLOR,
	ZVEXTENSION_VARIANT_TYPE_STRING_NAME,
	ZVEXTENSION_VARIANT_TYPE_NODE_PATH,
	ZVEXTENSION_VARIANT_TYPE_RID,
	ZVEXTENSION_VARIANT_TYPE_OBJECT,
	ZVEXTENSION_VARIANT_TYPE_CALLABLE,
	ZVEXTENSION_VARIANT_TYPE_SIGNAL,
	ZVEXTENSION_VARIANT_TYPE_DICTIONARY,
	ZVEXTENSION_VARIANT_TYPE_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_INT64_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_FLOAT32_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_FLOAT64_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_VECTOR2_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_VECTOR3_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_COLOR_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_PACKED_VECTOR4_ARRAY,
	ZVEXTENSION_VARIANT_TYPE_VARIANT_MAX,
};

enum ZVExtensionVariantOperator : int32_t {
	ZVEXTENSION_VARIANT_OP_EQUAL,
	ZVEXTENSION_VARIANT_OP_NOT_EQUAL,
	ZVEXTENSION_VARIANT_OP_LESS,
	ZVEXTENSION_VARIANT_OP_LESS_EQUAL,
	ZVEXTENSION_VARIANT_OP_GREATER,
	ZVEXTENSION_VARIANT_OP_GREATER_EQUAL,
	ZVEXTENSION_VARIANT_OP_ADD,
	ZVEXTENSION_VARIANT_OP_SUBTRACT,
	ZVEXTENSION_VARIANT_OP_MULTIPLY,
	ZVEXTENSION_VARIANT_OP_DIVIDE,
	ZVEXTENSION_VARIANT_OP_NEGATE,
	ZVEXTENSION_VARIANT_OP_POSITIVE,
	ZVEXTENSION_VARIANT_OP_MODULE,
	ZVEXTENSION_VARIANT_OP_POWER,
	ZVEXTENSION_VARIANT_OP_SHIFT_LEFT,
	ZVEXTENSION_VARIANT_OP_SHIFT_RIGHT,
	ZVEXTENSION_VARIANT_OP_BIT_AND,
	ZVEXTENSION_VARIANT_OP_BIT_OR,
	ZVEXTENSION_VARIANT_OP_BIT_XOR,
	ZVEXTENSION_VARIANT_OP_BIT_NEGATE,
	ZVEXTENSION_VARIANT_OP_AND,
	ZVEXTENSION_VARIANT_OP_OR,
	ZVEXTENSION_VARIANT_OP_XOR,
	ZVEXTENSION_VARIANT_OP_NOT,
	ZVEXTENSION_VARIANT_OP_IN,
	ZVEXTENSION_VARIANT_OP_MAX,
};

// The engine's call error codes, one for one.
enum ZVExtensionCallErrorType : int32_t {
	ZVEXTENSION_CALL_OK,
	ZVEXTENSION_CALL_ERROR_INVALID_METHOD,
	ZVEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
	ZVEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS,
	ZVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS,
	ZVEXTENSION_CALL_ERROR_INSTANCE_IS_NULL,
	ZVEXTENSION_CALL_ERROR_METHOD_NOT_CONST,
};

// The engine's call error as a record; same layout as Callable::CallError.
struct ZVExtensionCallError {
	ZVExtensionCallErrorType error;
	int32_t argument;
	int32_t expected;
};

enum ZVExtensionClassMethodFlags : int32_t {
	ZVEXTENSION_METHOD_FLAG_NORMAL = 1,
	ZVEXTENSION_METHOD_FLAG_EDITOR = 2,
	ZVEXTENSION_METHOD_FLAG_CONST = 4,
	ZVEXTENSION_METHOD_FLAG_VIRTUAL = 8,
	ZVEXTENSION_METHOD_FLAG_VARARG = 16,
	ZVEXTENSION_METHOD_FLAG_STATIC = 32,
	ZVEXTENSION_METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	ZVEXTENSION_METHOD_FLAGS_DEFAULT = ZVEXTENSION_METHOD_FLAG_NORMAL,
};

// How an integer, float or object argument is stored natively.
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
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_CHAR16 = 11,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_CHAR32 = 12,
	ZVEXTENSION_METHOD_ARGUMENT_METADATA_OBJECT_IS_REQUIRED = 13,
};

// ---------------------------------------------------------------------------
// Property and method descriptions

// One property across the interface; the three pointers belong to whoever
// filled the record. 48 bytes.
struct ZVExtensionPropertyInfo {
	uint32_t type = 0; // ZVExtensionVariantType
	ZVExtensionConstStringNamePtr name = nullptr; // const StringName *
	ZVExtensionConstStringNamePtr class_name = nullptr; // const StringName *
	uint32_t hint = 0;
	const void *hint_string = nullptr; // const String *
	uint32_t usage = 0;
};
static_assert(sizeof(ZVExtensionPropertyInfo) == 48, "ZVExtensionPropertyInfo crosses the interface as 48 bytes.");
// The engine's older name for the same record.
typedef ZVExtensionPropertyInfo ExtensionPropertyInfo;

struct ZVExtensionMethodInfo {
	ZVExtensionConstStringNamePtr name;
	ZVExtensionPropertyInfo return_value;
	uint32_t flags; // ZVExtensionClassMethodFlags bits
	int32_t id;
	uint32_t argument_count;
	ZVExtensionPropertyInfo *arguments;
	uint32_t default_argument_count;
	ZVExtensionVariantPtr *default_arguments;
};

// One overridable method a class declares. 88 bytes.
struct ZVExtensionClassVirtualMethodInfo {
	ZVExtensionConstStringNamePtr name = nullptr; // const StringName *
	uint32_t method_flags = 0;
	ZVExtensionPropertyInfo return_value;
	int32_t return_value_metadata = ZVEXTENSION_METHOD_ARGUMENT_METADATA_NONE;
	uint32_t argument_count = 0;
	ZVExtensionPropertyInfo *arguments = nullptr;
	int32_t *arguments_metadata = nullptr;
};
static_assert(sizeof(ZVExtensionClassVirtualMethodInfo) == 88, "ZVExtensionClassVirtualMethodInfo crosses the interface as 88 bytes.");
typedef ZVExtensionClassVirtualMethodInfo ExtensionClassVirtualMethodInfo;

// ---------------------------------------------------------------------------
// Extension methods

typedef void (*ZVExtensionClassMethodCall)(void *p_method_userdata, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error);
typedef void (*ZVExtensionClassMethodValidatedCall)(void *p_method_userdata, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionVariantPtr r_return);
typedef void (*ZVExtensionClassMethodPtrCall)(void *p_method_userdata, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret);

// One method a library registers for one of its classes. 88 bytes.
struct ZVExtensionClassMethodInfo {
	ZVExtensionConstStringNamePtr name; // const StringName *
	void *method_userdata;
	ZVExtensionClassMethodCall call_func;
	ZVExtensionClassMethodPtrCall ptrcall_func;
	uint32_t method_flags; // ZVExtensionClassMethodFlags bits
	ZVExtensionBool has_return_value;
	ZVExtensionPropertyInfo *return_value_info;
	int32_t return_value_metadata; // ZVExtensionClassMethodArgumentMetadata
	uint32_t argument_count;
	ZVExtensionPropertyInfo *arguments_info;
	int32_t *arguments_metadata; // ZVExtensionClassMethodArgumentMetadata each
	uint32_t default_argument_count;
	ZVExtensionVariantPtr *default_arguments;
};

// ---------------------------------------------------------------------------
// Extension classes: instance callbacks and creation records

typedef ZVExtensionBool (*ZVExtensionClassSet)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value);
typedef ZVExtensionBool (*ZVExtensionClassGet)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef const ZVExtensionPropertyInfo *(*ZVExtensionClassGetPropertyList)(ZVExtensionClassInstancePtr p_instance, uint32_t *r_count);
typedef void (*ZVExtensionClassFreePropertyList2)(ZVExtensionClassInstancePtr p_instance, const ZVExtensionPropertyInfo *p_list, uint32_t p_count);
typedef ZVExtensionBool (*ZVExtensionClassPropertyCanRevert)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionBool (*ZVExtensionClassPropertyGetRevert)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef ZVExtensionBool (*ZVExtensionClassValidateProperty)(ZVExtensionClassInstancePtr p_instance, ZVExtensionPropertyInfo *p_property);
// Older interface: the list is released without its count.
typedef void (*ZVExtensionClassFreePropertyList)(ZVExtensionClassInstancePtr p_instance, const ZVExtensionPropertyInfo *p_list);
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
typedef ZVExtensionClassCreateInstance2 ZVExtensionClassCreateInstance3;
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

// Creation record, first generation. 128 bytes.
struct ZVExtensionClassCreationInfo {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassNotification notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassGetVirtual get_virtual_func;
	ZVExtensionClassGetRID get_rid_func;
	void *class_userdata;
};

struct ZVExtensionClassCreationInfo2 {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionBool is_exposed;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassValidateProperty validate_property_func;
	ZVExtensionClassNotification2 notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassRecreateInstance recreate_instance_func;
	ZVExtensionClassGetVirtual get_virtual_func;
	ZVExtensionClassGetVirtualCallData get_virtual_call_data_func;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	ZVExtensionClassGetRID get_rid_func;
	void *class_userdata;
};

struct ZVExtensionClassCreationInfo3 {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionBool is_exposed;
	ZVExtensionBool is_runtime;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList2 free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassValidateProperty validate_property_func;
	ZVExtensionClassNotification2 notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassRecreateInstance recreate_instance_func;
	ZVExtensionClassGetVirtual get_virtual_func;
	ZVExtensionClassGetVirtualCallData get_virtual_call_data_func;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	ZVExtensionClassGetRID get_rid_func;
	void *class_userdata;
};

// Versions 4 and 5 share this layout; version 6 differs only in the type of
// create_instance_func (the reference is already taken on return).
struct ZVExtensionClassCreationInfo4 {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionBool is_exposed;
	ZVExtensionBool is_runtime;
	ZVExtensionConstStringPtr icon_path;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList2 free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassValidateProperty validate_property_func;
	ZVExtensionClassNotification2 notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance2 create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassRecreateInstance recreate_instance_func;
	ZVExtensionClassGetVirtual2 get_virtual_func;
	ZVExtensionClassGetVirtualCallData2 get_virtual_call_data_func;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	void *class_userdata;
};
typedef ZVExtensionClassCreationInfo4 ZVExtensionClassCreationInfo5;

// The current creation record. 160 bytes.
struct ZVExtensionClassCreationInfo6 {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionBool is_exposed;
	ZVExtensionBool is_runtime;
	ZVExtensionConstStringPtr icon_path;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList2 free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassValidateProperty validate_property_func;
	ZVExtensionClassNotification2 notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance3 create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassRecreateInstance recreate_instance_func;
	ZVExtensionClassGetVirtual2 get_virtual_func;
	ZVExtensionClassGetVirtualCallData2 get_virtual_call_data_func;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	void *class_userdata;
};
static_assert(sizeof(ZVExtensionClassCreationInfo) == 128, "Creation record 1 crosses the interface as 128 bytes.");
static_assert(sizeof(ZVExtensionClassCreationInfo6) == 160, "Creation record 6 crosses the interface as 160 bytes.");

// ---------------------------------------------------------------------------
// Library lifecycle

enum ZVExtensionInitializationLevel : int32_t {
	ZVEXTENSION_INITIALIZATION_CORE,
	ZVEXTENSION_INITIALIZATION_SERVERS,
	ZVEXTENSION_INITIALIZATION_SCENE,
	ZVEXTENSION_INITIALIZATION_EDITOR,
	ZVEXTENSION_MAX_INITIALIZATION_LEVEL,
};

typedef void (*ZVExtensionInitializeCallback)(void *p_userdata, ZVExtensionInitializationLevel p_level);
typedef void (*ZVExtensionDeinitializeCallback)(void *p_userdata, ZVExtensionInitializationLevel p_level);

// Filled by the library's entry function. 32 bytes.
struct ZVExtensionInitialization {
	// The lowest level the library needs.
	ZVExtensionInitializationLevel minimum_initialization_level;
	void *userdata;
	ZVExtensionInitializeCallback initialize;
	ZVExtensionDeinitializeCallback deinitialize;
};

typedef void (*ZVExtensionInterfaceFunctionPtr)();
typedef ZVExtensionInterfaceFunctionPtr (*ZVExtensionInterfaceGetProcAddress)(const char *p_function_name);

// The library's entry function; returns true on success.
typedef ZVExtensionBool (*ZVExtensionInitializationFunction)(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionClassLibraryPtr p_library, ZVExtensionInitialization *r_initialization);

typedef void (*ZVExtensionMainLoopStartupCallback)();
typedef void (*ZVExtensionMainLoopShutdownCallback)();
typedef void (*ZVExtensionMainLoopFrameCallback)();

// Each may be null.
struct ZVExtensionMainLoopCallbacks {
	ZVExtensionMainLoopStartupCallback startup_func;
	ZVExtensionMainLoopShutdownCallback shutdown_func;
	ZVExtensionMainLoopFrameCallback frame_func;
};

// Fills a PackedStringArray with the engine classes the library may use.
typedef void (*ZVExtensionEditorGetClassesUsedCallback)(ZVExtensionTypePtr p_packed_string_array);

// ---------------------------------------------------------------------------
// Version

struct ZVExtensionZorvoVersion {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	const char *string;
};

struct ZVExtensionZorvoVersion2 {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	// One byte per number: 0x040702 for 4.7.2.
	uint32_t hex;
	const char *status;
	const char *build;
	// 40 lower-case hexadecimal digits.
	const char *hash;
	// Unix seconds of the commit; 0 when the build has none.
	uint64_t timestamp;
	const char *string;
};

// ---------------------------------------------------------------------------
// Function types of the families implemented in this folder

typedef void (*ZVExtensionInterfaceGetZorvoVersion)(ZVExtensionZorvoVersion *r_zorvo_version);
typedef void (*ZVExtensionInterfaceGetZorvoVersion2)(ZVExtensionZorvoVersion2 *r_zorvo_version);
typedef void *(*ZVExtensionInterfaceMemAlloc)(size_t p_bytes);
typedef void *(*ZVExtensionInterfaceMemRealloc)(void *p_ptr, size_t p_bytes);
typedef void (*ZVExtensionInterfaceMemFree)(void *p_ptr);
typedef void *(*ZVExtensionInterfaceMemAlloc2)(size_t p_bytes, ZVExtensionBool p_pad_align);
typedef void *(*ZVExtensionInterfaceMemRealloc2)(void *p_ptr, size_t p_bytes, ZVExtensionBool p_pad_align);
typedef void (*ZVExtensionInterfaceMemFree2)(void *p_ptr, ZVExtensionBool p_pad_align);
typedef void (*ZVExtensionInterfacePrintError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify);
typedef void (*ZVExtensionInterfacePrintErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify);
typedef ZVExtensionInterfacePrintError ZVExtensionInterfacePrintWarning;
typedef ZVExtensionInterfacePrintErrorWithMessage ZVExtensionInterfacePrintWarningWithMessage;
typedef ZVExtensionInterfacePrintError ZVExtensionInterfacePrintScriptError;
typedef ZVExtensionInterfacePrintErrorWithMessage ZVExtensionInterfacePrintScriptErrorWithMessage;
typedef uint64_t (*ZVExtensionInterfaceGetNativeStructSize)(ZVExtensionConstStringNamePtr p_name);

typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo *p_extension_funcs);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass2)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo2 *p_extension_funcs);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass3)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo3 *p_extension_funcs);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass4)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo4 *p_extension_funcs);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass5)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo5 *p_extension_funcs);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass6)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo6 *p_extension_funcs);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassMethod)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassMethodInfo *p_method_info);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassVirtualMethod)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassVirtualMethodInfo *p_method_info);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_enum_name, ZVExtensionConstStringNamePtr p_constant_name, ZVExtensionInt p_constant_value, ZVExtensionBool p_is_bitfield);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassProperty)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter, ZVExtensionInt p_index);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_group_name, ZVExtensionConstStringPtr p_prefix);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_subgroup_name, ZVExtensionConstStringPtr p_prefix);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassSignal)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_signal_name, const ZVExtensionPropertyInfo *p_argument_info, ZVExtensionInt p_argument_count);
typedef void (*ZVExtensionInterfaceClassdbUnregisterExtensionClass)(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name);
typedef void (*ZVExtensionInterfaceGetLibraryPath)(ZVExtensionClassLibraryPtr p_library, ZVExtensionUninitializedStringPtr r_path);
typedef void (*ZVExtensionInterfaceEditorRegisterGetClassesUsedCallback)(ZVExtensionClassLibraryPtr p_library, ZVExtensionEditorGetClassesUsedCallback p_callback);
typedef void (*ZVExtensionInterfaceRegisterMainLoopCallbacks)(ZVExtensionClassLibraryPtr p_library, const ZVExtensionMainLoopCallbacks *p_callbacks);

// ---------------------------------------------------------------------------
// The interface-function table. Filled once at start-up on the main thread
// (before any library runs), only read afterwards, emptied at clean-up.

// Adds a name; a name already present keeps its first address (reported).
void zvextension_register_interface_function(const StringName &p_function_name, ZVExtensionInterfaceFunctionPtr p_function_pointer);
// The address registered under the name; null (reported) for an unknown name.
ZVExtensionInterfaceFunctionPtr zvextension_get_interface_function(const StringName &p_function_name);
// Number of names in the table.
int32_t zvextension_get_interface_function_count();
// Empties the table.
void zvextension_clear_interface_functions();

// The lookup handed to every library's entry function.
ZVExtensionInterfaceFunctionPtr zvextension_get_proc_address(const char *p_name);

// Registers every interface family except class registration (which
// ZVExtension::initialize_vedorodivazi adds after it).
void zvextension_setup_interface();

// Registers one family each; called by zvextension_setup_interface.
// Version, memory, error reporting and native structure sizes
// (zv_extension_interface_core.cpp).
void zvextension_setup_interface_core();
// Objects and references (zv_extension_interface_objects.cpp).
void zvextension_setup_interface_objects();
// Class database queries and construction (zv_extension_interface_objects.cpp).
void zvextension_setup_interface_classdb();
// Variants and their pointer-call functions (zv_extension_interface_variant.cpp).
void zvextension_setup_interface_variant();
// Strings and string names (zv_extension_interface_strings.cpp).
void zvextension_setup_interface_strings();
// File access and the worker thread pool (zv_extension_interface_engine.cpp).
void zvextension_setup_interface_engine();
// Packed arrays, arrays and dictionaries (zv_extension_interface_containers.cpp).
void zvextension_setup_interface_containers();
// Editor plug-ins and class documentation (zv_extension_interface_engine.cpp).
void zvextension_setup_interface_editor();

// Casts an interface function to the untyped table entry.
template <typename F>
inline ZVExtensionInterfaceFunctionPtr zvextension_function_ptr(F p_function) {
	return reinterpret_cast<ZVExtensionInterfaceFunctionPtr>(p_function);
}
// Registers the engine function zvextension_<name> under <name>.
#define ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(m_name) zvextension_register_interface_function(StringName(#m_name), zvextension_function_ptr(&zvextension_##m_name))
