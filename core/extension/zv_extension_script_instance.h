#pragma once

// Script instances whose behaviour lives in a native library: a language
// binding hands the engine a record of callbacks and its own per-instance
// data, and ScriptInstanceExtension answers every ScriptInstance operation by
// calling the matching callback. Also the C records of the three generations
// of that callback table and the interface functions that create, attach,
// find and update script instances (registered by
// zvextension_setup_interface_script_instance).

#include "core/extension/zv_extension_interface.h"
#include "core/object/script_instance.h"

// ---------------------------------------------------------------------------
// Callback types; the first argument is always the library's instance data.

typedef ZVExtensionBool (*ZVExtensionScriptInstanceSet)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceGet)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef const ZVExtensionPropertyInfo *(*ZVExtensionScriptInstanceGetPropertyList)(ZVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*ZVExtensionScriptInstanceFreePropertyList2)(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionPropertyInfo *p_list, uint32_t p_count);
// Older tables release the list without its count.
typedef void (*ZVExtensionScriptInstanceFreePropertyList)(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionPropertyInfo *p_list);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceGetClassCategory)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionPropertyInfo *p_class_category);
typedef ZVExtensionBool (*ZVExtensionScriptInstancePropertyCanRevert)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionBool (*ZVExtensionScriptInstancePropertyGetRevert)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef ZVExtensionObjectPtr (*ZVExtensionScriptInstanceGetOwner)(ZVExtensionScriptInstanceDataPtr p_instance);
// Appends one (name, value) pair to the state list p_userdata stands for.
typedef void (*ZVExtensionScriptInstancePropertyStateAdd)(ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value, void *p_userdata);
typedef void (*ZVExtensionScriptInstanceGetPropertyState)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionScriptInstancePropertyStateAdd p_add_func, void *p_userdata);
typedef const ZVExtensionMethodInfo *(*ZVExtensionScriptInstanceGetMethodList)(ZVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*ZVExtensionScriptInstanceFreeMethodList2)(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionMethodInfo *p_list, uint32_t p_count);
typedef void (*ZVExtensionScriptInstanceFreeMethodList)(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionMethodInfo *p_list);
typedef ZVExtensionVariantType (*ZVExtensionScriptInstanceGetPropertyType)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionBool *r_is_valid);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceValidateProperty)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionPropertyInfo *p_property);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceHasMethod)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionInt (*ZVExtensionScriptInstanceGetMethodArgumentCount)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionBool *r_is_valid);
typedef void (*ZVExtensionScriptInstanceCall)(ZVExtensionScriptInstanceDataPtr p_self, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error);
typedef void (*ZVExtensionScriptInstanceNotification2)(ZVExtensionScriptInstanceDataPtr p_instance, int32_t p_what, ZVExtensionBool p_reversed);
// The first table's form: no order flag.
typedef void (*ZVExtensionScriptInstanceNotification)(ZVExtensionScriptInstanceDataPtr p_instance, int32_t p_what);
typedef void (*ZVExtensionScriptInstanceToString)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr r_out);
typedef void (*ZVExtensionScriptInstanceRefCountIncremented)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceRefCountDecremented)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef ZVExtensionObjectPtr (*ZVExtensionScriptInstanceGetScript)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceIsPlaceholder)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef ZVExtensionScriptLanguagePtr (*ZVExtensionScriptInstanceGetLanguage)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef void (*ZVExtensionScriptInstanceFree)(ZVExtensionScriptInstanceDataPtr p_instance);

// ---------------------------------------------------------------------------
// Callback tables. Any entry may be null.

// First generation: 23 pointers.
struct ZVExtensionScriptInstanceInfo {
	ZVExtensionScriptInstanceSet set_func;
	ZVExtensionScriptInstanceGet get_func;
	ZVExtensionScriptInstanceGetPropertyList get_property_list_func;
	ZVExtensionScriptInstanceFreePropertyList free_property_list_func;
	ZVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	ZVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	ZVExtensionScriptInstanceGetOwner get_owner_func;
	ZVExtensionScriptInstanceGetPropertyState get_property_state_func;
	ZVExtensionScriptInstanceGetMethodList get_method_list_func;
	ZVExtensionScriptInstanceFreeMethodList free_method_list_func;
	ZVExtensionScriptInstanceGetPropertyType get_property_type_func;
	ZVExtensionScriptInstanceHasMethod has_method_func;
	ZVExtensionScriptInstanceCall call_func;
	ZVExtensionScriptInstanceNotification notification_func;
	ZVExtensionScriptInstanceToString to_string_func;
	ZVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	ZVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	ZVExtensionScriptInstanceGetScript get_script_func;
	ZVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	ZVExtensionScriptInstanceSet set_fallback_func;
	ZVExtensionScriptInstanceGet get_fallback_func;
	ZVExtensionScriptInstanceGetLanguage get_language_func;
	ZVExtensionScriptInstanceFree free_func;
};
static_assert(sizeof(ZVExtensionScriptInstanceInfo) == 23 * sizeof(void *), "The first script instance table is 23 pointers.");

// Second generation: 25 pointers.
struct ZVExtensionScriptInstanceInfo2 {
	ZVExtensionScriptInstanceSet set_func;
	ZVExtensionScriptInstanceGet get_func;
	ZVExtensionScriptInstanceGetPropertyList get_property_list_func;
	ZVExtensionScriptInstanceFreePropertyList free_property_list_func;
	ZVExtensionScriptInstanceGetClassCategory get_class_category_func;
	ZVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	ZVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	ZVExtensionScriptInstanceGetOwner get_owner_func;
	ZVExtensionScriptInstanceGetPropertyState get_property_state_func;
	ZVExtensionScriptInstanceGetMethodList get_method_list_func;
	ZVExtensionScriptInstanceFreeMethodList free_method_list_func;
	ZVExtensionScriptInstanceGetPropertyType get_property_type_func;
	ZVExtensionScriptInstanceValidateProperty validate_property_func;
	ZVExtensionScriptInstanceHasMethod has_method_func;
	ZVExtensionScriptInstanceCall call_func;
	ZVExtensionScriptInstanceNotification2 notification_func;
	ZVExtensionScriptInstanceToString to_string_func;
	ZVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	ZVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	ZVExtensionScriptInstanceGetScript get_script_func;
	ZVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	ZVExtensionScriptInstanceSet set_fallback_func;
	ZVExtensionScriptInstanceGet get_fallback_func;
	ZVExtensionScriptInstanceGetLanguage get_language_func;
	ZVExtensionScriptInstanceFree free_func;
};
static_assert(sizeof(ZVExtensionScriptInstanceInfo2) == 25 * sizeof(void *), "The second script instance table is 25 pointers.");

// Current generation: 26 pointers.
struct ZVExtensionScriptInstanceInfo3 {
	ZVExtensionScriptInstanceSet set_func;
	ZVExtensionScriptInstanceGet get_func;
	ZVExtensionScriptInstanceGetPropertyList get_property_list_func;
	ZVExtensionScriptInstanceFreePropertyList2 free_property_list_func;
	ZVExtensionScriptInstanceGetClassCategory get_class_category_func;
	ZVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	ZVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	ZVExtensionScriptInstanceGetOwner get_owner_func;
	ZVExtensionScriptInstanceGetPropertyState get_property_state_func;
	ZVExtensionScriptInstanceGetMethodList get_method_list_func;
	ZVExtensionScriptInstanceFreeMethodList2 free_method_list_func;
	ZVExtensionScriptInstanceGetPropertyType get_property_type_func;
	ZVExtensionScriptInstanceValidateProperty validate_property_func;
	ZVExtensionScriptInstanceHasMethod has_method_func;
	ZVExtensionScriptInstanceGetMethodArgumentCount get_method_argument_count_func;
	ZVExtensionScriptInstanceCall call_func;
	ZVExtensionScriptInstanceNotification2 notification_func;
	ZVExtensionScriptInstanceToString to_string_func;
	ZVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	ZVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	ZVExtensionScriptInstanceGetScript get_script_func;
	ZVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	ZVExtensionScriptInstanceSet set_fallback_func;
	ZVExtensionScriptInstanceGet get_fallback_func;
	ZVExtensionScriptInstanceGetLanguage get_language_func;
	ZVExtensionScriptInstanceFree free_func;
};
static_assert(sizeof(ZVExtensionScriptInstanceInfo3) == 26 * sizeof(void *), "The current script instance table is 26 pointers.");

// Alternative spellings of the tables and the state-add callback.
typedef ZVExtensionScriptInstanceInfo VEDorodivazIcriptInstanceInfo;
typedef ZVExtensionScriptInstanceInfo2 VEDorodivazIcriptInstanceInfo2;
typedef ZVExtensionScriptInstanceInfo3 VEDorodivazIcriptInstanceInfo3;
typedef ZVExtensionScriptInstancePropertyStateAdd VEDorodivazIcriptInstancePropertyStateAdd;

// ---------------------------------------------------------------------------
// Interface function types of this family

typedef ZVExtensionScriptInstancePtr (*ZVExtensionInterfaceScriptInstanceCreate)(const ZVExtensionScriptInstanceInfo *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data);
typedef ZVExtensionScriptInstancePtr (*ZVExtensionInterfaceScriptInstanceCreate2)(const ZVExtensionScriptInstanceInfo2 *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data);
typedef ZVExtensionScriptInstancePtr (*ZVExtensionInterfaceScriptInstanceCreate3)(const ZVExtensionScriptInstanceInfo3 *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data);
typedef ZVExtensionScriptInstancePtr (*ZVExtensionInterfacePlaceHolderScriptInstanceCreate)(ZVExtensionObjectPtr p_language, ZVExtensionObjectPtr p_script, ZVExtensionObjectPtr p_owner);
typedef void (*ZVExtensionInterfacePlaceHolderScriptInstanceUpdate)(ZVExtensionScriptInstancePtr p_placeholder, ZVExtensionConstTypePtr p_properties, ZVExtensionConstTypePtr p_values);
typedef ZVExtensionScriptInstanceDataPtr (*ZVExtensionInterfaceObjectGetScriptInstance)(ZVExtensionConstObjectPtr p_object, ZVExtensionObjectPtr p_language);
typedef void (*ZVExtensionInterfaceObjectSetScriptInstance)(ZVExtensionObjectPtr p_object, ZVExtensionScriptInstanceDataPtr p_script_instance);

// ---------------------------------------------------------------------------

class ScriptInstanceExtension : public ScriptInstance {
public:
	// The old-form callbacks of a first- or second-generation table, which
	// the current table has no room for. 24 bytes.
	struct LegacyCallbacks {
		ZVExtensionScriptInstanceNotification notification_func = nullptr;
		ZVExtensionScriptInstanceFreePropertyList free_property_list_func = nullptr;
		ZVExtensionScriptInstanceFreeMethodList free_method_list_func = nullptr;
	};

	// The library's table itself (create3) or an engine-made copy (older forms).
	const ZVExtensionScriptInstanceInfo3 *callbacks = nullptr;
	// True when callbacks was made by the engine and goes with the instance.
	bool owns_callbacks = false;
	LegacyCallbacks *legacy_callbacks = nullptr;
	ZVExtensionScriptInstanceDataPtr instance_data = nullptr;

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override;
	bool property_can_revert(const StringName &p_name) const override;
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	Object *get_owner() override;
	void get_property_state(List<std::pair<StringName, Variant>> &r_state) override;

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;

	// Without a call callback: nil, and r_error left as the caller set it.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	void notification(int p_notification, bool p_reversed = false) override;
	String to_string(bool *r_valid) override;

	void refcount_incremented() override;
	bool refcount_decremented() override;

	Ref<Script> get_script() const override;
	bool is_placeholder() const override;

	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) override;
	Variant property_get_fallback(const StringName &p_name, bool *r_valid) override;

	ScriptLanguage *get_language() override;

	// Whether p_instance is a live instance of this class (the object model
	// has no run-time type information to ask).
	static bool is_extension_instance(const ScriptInstance *p_instance);

	ScriptInstanceExtension();
	~ScriptInstanceExtension() override;
};

// Registers script_instance_create, script_instance_create2,
// script_instance_create3, placeholder_script_instance_create,
// placeholder_script_instance_update, object_get_script_instance and
// object_set_script_instance, in that order.
void zvextension_setup_interface_script_instance();
