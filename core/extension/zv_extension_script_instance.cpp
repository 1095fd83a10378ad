#include "core/extension/zv_extension_script_instance.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension_method_bind.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/placeholder_script_instance.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// Live instances of ScriptInstanceExtension. Instances are made and deleted
// on whatever thread the library uses, hence the lock.
static Mutex &_live_instances_mutex() {
	static Mutex mutex;
	return mutex;
}
static HashSet<const ScriptInstance *> &_live_instances() {
	static HashSet<const ScriptInstance *> instances;
	return instances;
}

static ScriptLanguage *_language_from_pointer(void *p_language) {
	return p_language == nullptr ? nullptr : static_cast<ScriptLanguage *>(static_cast<Object *>(p_language));
}

ScriptInstanceExtension::ScriptInstanceExtension() {
	MutexLock lock(_live_instances_mutex());
	_live_instances().insert(this);
}

ScriptInstanceExtension::~ScriptInstanceExtension() {
	{
		MutexLock lock(_live_instances_mutex());
		_live_instances().erase(this);
	}
	if (callbacks && callbacks->free_func) {
		callbacks->free_func(instance_data);
	}
	if (owns_callbacks) {
		memdelete(const_cast<ZVExtensionScriptInstanceInfo3 *>(callbacks));
	}
	if (legacy_callbacks) {
		memdelete(legacy_callbacks);
	}
}

bool ScriptInstanceExtension::is_extension_instance(const ScriptInstance *p_instance) {
	MutexLock lock(_live_instances_mutex());
	return _live_instances().has(p_instance);
}

bool ScriptInstanceExtension::set(const StringName &p_name, const Variant &p_value) {
	if (callbacks->set_func) {
		return callbacks->set_func(instance_data, &p_name, &p_value);
	}
	return false;
}

bool ScriptInstanceExtension::get(const StringName &p_name, Variant &r_ret) const {
	if (callbacks->get_func) {
		return callbacks->get_func(instance_data, &p_name, &r_ret);
	}
	return false;
}

void ScriptInstanceExtension::get_property_list(List<PropertyInfo> *p_properties) const {
	if (!callbacks->get_property_list_func) {
		return;
	}
	uint32_t count = 0;
	const ZVExtensionPropertyInfo *list = callbacks->get_property_list_func(instance_data, &count);
	if (count > 0) {
		if (callbacks->get_class_category_func) {
			ZVExtensionPropertyInfo category;
			if (callbacks->get_class_category_func(instance_data, &category)) {
				p_properties->push_back(zvextension_property_from_info(category));
			}
		} else {
			const Ref<Script> script = const_cast<ScriptInstanceExtension *>(this)->get_script();
			if (script.is_valid()) {
				p_properties->push_back(script->get_class_category());
			}
		}
		for (uint32_t i = 0; i < count; i++) {
			p_properties->push_back(zvextension_property_from_info(list[i]));
		}
	}
	if (callbacks->free_property_list_func) {
		callbacks->free_property_list_func(instance_data, list, count);
	} else if (legacy_callbacks && legacy_callbacks->free_property_list_func) {
		legacy_callbacks->free_property_list_func(instance_data, list);
	}
}

Variant::Type ScriptInstanceExtension::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	if (!callbacks->get_property_type_func) {
		return Variant::NIL;
	}
	ZVExtensionBool valid = 0;
	const ZVExtensionVariantType type = callbacks->get_property_type_func(instance_data, &p_name, &valid);
	if (r_is_valid) {
		*r_is_valid = valid != 0;
	}
	return Variant::Type(type);
}

void ScriptInstanceExtension::validate_property(PropertyInfo &p_property) const {
	if (!callbacks->validate_property_func) {
		return;
	}
	// The library sees the property through pointers into engine values; a
	// name it replaces arrives as a pointer to its own StringName.
	const StringName name = p_property.name;
	ZVExtensionPropertyInfo info;
	info.type = uint32_t(p_property.type);
	info.name = &name;
	info.class_name = &p_property.class_name;
	info.hint = uint32_t(p_property.hint);
	info.hint_string = &p_property.hint_string;
	info.usage = p_property.usage;
	if (callbacks->validate_property_func(instance_data, &info)) {
		// Read everything before writing: the pointers may refer to p_property itself.
		const PropertyInfo validated = zvextension_property_from_info(info);
		p_property = validated;
	}
}

bool ScriptInstanceExtension::property_can_revert(const StringName &p_name) const {
	if (callbacks->property_can_revert_func) {
		return callbacks->property_can_revert_func(instance_data, &p_name);
	}
	return false;
}

bool ScriptInstanceExtension::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	if (callbacks->property_get_revert_func) {
		return callbacks->property_get_revert_func(instance_data, &p_name, &r_ret);
	}
	return false;
}

Object *ScriptInstanceExtension::get_owner() {
	if (callbacks->get_owner_func) {
		return static_cast<Object *>(callbacks->get_owner_func(instance_data));
	}
	return nullptr;
}

static void _add_property_state(ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value, void *p_userdata) {
	List<std::pair<StringName, Variant>> *state = static_cast<List<std::pair<StringName, Variant>> *>(p_userdata);
	state->push_back(std::pair<StringName, Variant>(*static_cast<const StringName *>(p_name), *static_cast<const Variant *>(p_value)));
}

void ScriptInstanceExtension::get_property_state(List<std::pair<StringName, Variant>> &r_state) {
	if (callbacks->get_property_state_func) {
		callbacks->get_property_state_func(instance_data, &_add_property_state, &r_state);
		return;
	}
	ScriptInstance::get_property_state(r_state);
}

void ScriptInstanceExtension::get_method_list(List<MethodInfo> *p_list) const {
	if (!callbacks->get_method_list_func) {
		return;
	}
	uint32_t count = 0;
	const ZVExtensionMethodInfo *list = callbacks->get_method_list_func(instance_data, &count);
	for (uint32_t i = 0; i < count; i++) {
		const ZVExtensionMethodInfo &source = list[i];
		MethodInfo method;
		method.name = source.name != nullptr ? String(*static_cast<const StringName *>(source.name)) : String();
		method.return_value = zvextension_property_from_info(source.return_value);
		method.flags = source.flags;
		method.id = source.id;
		for (uint32_t j = 0; j < source.argument_count; j++) {
			method.arguments.push_back(zvextension_property_from_info(source.arguments[j]));
		}
		for (uint32_t j = 0; j < source.default_argument_count; j++) {
			method.default_args.push_back(*static_cast<const Variant *>(source.default_arguments[j]));
		}
		p_list->push_back(method);
	}
	if (callbacks->free_method_list_func) {
		callbacks->free_method_list_func(instance_data, list, count);
	} else if (legacy_callbacks && legacy_callbacks->free_method_list_func) {
		legacy_callbacks->free_method_list_func(instance_data, list);
	}
}

bool ScriptInstanceExtension::has_method(const StringName &p_method) const {
	if (callbacks->has_method_func) {
		return callbacks->has_method_func(instance_data, &p_method);
	}
	return false;
}

int ScriptInstanceExtension::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (callbacks->get_method_argument_count_func) {
		ZVExtensionBool valid = 0;
		const ZVExtensionInt count = callbacks->get_method_argument_count_func(instance_data, &p_method, &valid);
		if (r_is_valid) {
			*r_is_valid = valid != 0;
		}
		return int(count);
	}
	return ScriptInstance::get_method_argument_count(p_method, r_is_valid);
}

Variant ScriptInstanceExtension::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant ret;
	if (callbacks->call_func) {
		ZVExtensionCallError error = { ZVEXTENSION_CALL_OK, 0, 0 };
		callbacks->call_func(instance_data, &p_method, reinterpret_cast<const ZVExtensionConstVariantPtr *>(p_args), p_argcount, &ret, &error);
		r_error.error = Callable::CallError::Error(error.error);
		r_error.argument = error.argument;
		r_error.expected = error.expected;
	}
	return ret;
}

void ScriptInstanceExtension::notification(int p_notification, bool p_reversed) {
	if (callbacks->notification_func) {
		callbacks->notification_func(instance_data, p_notification, p_reversed);
	} else if (legacy_callbacks && legacy_callbacks->notification_func) {
		legacy_callbacks->notification_func(instance_data, p_notification);
	}
}

String ScriptInstanceExtension::to_string(bool *r_valid) {
	if (!callbacks->to_string_func) {
		return String();
	}
	ZVExtensionBool valid = 0;
	String ret;
	callbacks->to_string_func(instance_data, &valid, &ret);
	if (r_valid) {
		*r_valid = valid != 0;
	}
	return ret;
}

void ScriptInstanceExtension::refcount_incremented() {
	if (callbacks->refcount_incremented_func) {
		callbacks->refcount_incremented_func(instance_data);
	}
}

bool ScriptInstanceExtension::refcount_decremented() {
	if (callbacks->refcount_decremented_func) {
		return callbacks->refcount_decremented_func(instance_data);
	}
	return false;
}

Ref<Script> ScriptInstanceExtension::get_script() const {
	Ref<Script> script;
	if (callbacks->get_script_func) {
		script.reference_ptr(static_cast<Object *>(callbacks->get_script_func(instance_data)));
	}
	return script;
}

bool ScriptInstanceExtension::is_placeholder() const {
	if (callbacks->is_placeholder_func) {
		return callbacks->is_placeholder_func(instance_data);
	}
	return false;
}

void ScriptInstanceExtension::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (callbacks->set_fallback_func) {
		const bool valid = callbacks->set_fallback_func(instance_data, &p_name, &p_value);
		if (r_valid) {
			*r_valid = valid;
		}
	}
}

Variant ScriptInstanceExtension::property_get_fallback(const StringName &p_name, bool *r_valid) {
	Variant ret;
	if (callbacks->get_fallback_func) {
		const bool valid = callbacks->get_fallback_func(instance_data, &p_name, &ret);
		if (r_valid) {
			*r_valid = valid;
		}
	}
	return ret;
}

ScriptLanguage *ScriptInstanceExtension::get_language() {
	if (callbacks->get_language_func) {
		return _language_from_pointer(callbacks->get_language_func(instance_data));
	}
	return nullptr;
}

// ---------------------------------------------------------------------------
// Interface functions

static ZVExtensionScriptInstancePtr zvextension_script_instance_create3(const ZVExtensionScriptInstanceInfo3 *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data) {
	ERR_FAIL_NULL_V(p_info, nullptr);
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension);
	instance->callbacks = p_info;
	instance->instance_data = p_instance_data;
	return instance;
}

// The fields both older tables share with the current one, same signatures.
template <typename T>
static ZVExtensionScriptInstanceInfo3 *_widen_common(const T *p_info) {
	ZVExtensionScriptInstanceInfo3 *info = memnew(ZVExtensionScriptInstanceInfo3);
	*info = ZVExtensionScriptInstanceInfo3();
	info->set_func = p_info->set_func;
	info->get_func = p_info->get_func;
	info->get_property_list_func = p_info->get_property_list_func;
	info->property_can_revert_func = p_info->property_can_revert_func;
	info->property_get_revert_func = p_info->property_get_revert_func;
	info->get_owner_func = p_info->get_owner_func;
	info->get_property_state_func = p_info->get_property_state_func;
	info->get_method_list_func = p_info->get_method_list_func;
	info->get_property_type_func = p_info->get_property_type_func;
	info->has_method_func = p_info->has_method_func;
	info->call_func = p_info->call_func;
	info->to_string_func = p_info->to_string_func;
	info->refcount_incremented_func = p_info->refcount_incremented_func;
	info->refcount_decremented_func = p_info->refcount_decremented_func;
	info->get_script_func = p_info->get_script_func;
	info->is_placeholder_func = p_info->is_placeholder_func;
	info->set_fallback_func = p_info->set_fallback_func;
	info->get_fallback_func = p_info->get_fallback_func;
	info->get_language_func = p_info->get_language_func;
	info->free_func = p_info->free_func;
	return info;
}

static ZVExtensionScriptInstancePtr _create_from_widened(ZVExtensionScriptInstanceInfo3 *p_info, ScriptInstanceExtension::LegacyCallbacks *p_legacy, ZVExtensionScriptInstanceDataPtr p_instance_data) {
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension);
	instance->callbacks = p_info;
	instance->owns_callbacks = true;
	instance->legacy_callbacks = p_legacy;
	instance->instance_data = p_instance_data;
	return instance;
}

static ZVExtensionScriptInstancePtr zvextension_script_instance_create2(const ZVExtensionScriptInstanceInfo2 *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data) {
	ERR_FAIL_NULL_V(p_info, nullptr);
	ZVExtensionScriptInstanceInfo3 *info = _widen_common(p_info);
	// The class category and validation entries of this generation are not
	// taken over: instances of it behave as if the library left them null.
	info->notification_func = p_info->notification_func;

	ScriptInstanceExtension::LegacyCallbacks *legacy = memnew(ScriptInstanceExtension::LegacyCallbacks);
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;
	return _create_from_widened(info, legacy, p_instance_data);
}

static ZVExtensionScriptInstancePtr zvextension_script_instance_create(const ZVExtensionScriptInstanceInfo *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data) {
	ERR_FAIL_NULL_V(p_info, nullptr);
	ZVExtensionScriptInstanceInfo3 *info = _widen_common(p_info);

	ScriptInstanceExtension::LegacyCallbacks *legacy = memnew(ScriptInstanceExtension::LegacyCallbacks);
	legacy->notification_func = p_info->notification_func;
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;
	return _create_from_widened(info, legacy, p_instance_data);
}

static ZVExtensionScriptInstancePtr zvextension_placeholder_script_instance_create(ZVExtensionObjectPtr p_language, ZVExtensionObjectPtr p_script, ZVExtensionObjectPtr p_owner) {
	Ref<Script> script;
	script.reference_ptr(static_cast<Object *>(p_script));
	return memnew(PlaceHolderScriptInstance(_language_from_pointer(p_language), script, static_cast<Object *>(p_owner)));
}

static void zvextension_placeholder_script_instance_update(ZVExtensionScriptInstancePtr p_placeholder, ZVExtensionConstTypePtr p_properties, ZVExtensionConstTypePtr p_values) {
	ScriptInstance *instance = static_cast<ScriptInstance *>(p_placeholder);
	// Only the engine's placeholder class answers "placeholder" without
	// being a library's instance.
	PlaceHolderScriptInstance *placeholder = nullptr;
	if (instance != nullptr && instance->is_placeholder() && !ScriptInstanceExtension::is_extension_instance(instance)) {
		placeholder = static_cast<PlaceHolderScriptInstance *>(instance);
	}
	ERR_FAIL_NULL_MSG(placeholder, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");

	const Array &properties = *static_cast<const Array *>(p_properties);
	const Dictionary &values = *static_cast<const Dictionary *>(p_values);

	List<PropertyInfo> property_list;
	for (int i = 0; i < properties.size(); i++) {
		property_list.push_back(PropertyInfo::from_dictionary(properties.get(i)));
	}

	HashMap<StringName, Variant> value_map;
	for (int i = 0; i < values.size(); i++) {
		const StringName name = values.get_key_at_position(i);
		value_map.insert(name, values.get_value_at_position(i));
	}

	placeholder->update(property_list, value_map);
}

static ZVExtensionScriptInstanceDataPtr zvextension_object_get_script_instance(ZVExtensionConstObjectPtr p_object, ZVExtensionObjectPtr p_language) {
	if (p_object == nullptr || p_language == nullptr) {
		return nullptr;
	}
	const Object *object = static_cast<const Object *>(p_object);
	ScriptInstance *instance = object->get_script_instance();
	if (instance == nullptr) {
		return nullptr;
	}
	if (instance->get_language() != _language_from_pointer(p_language)) {
		return nullptr;
	}
	// A language's instances are the library's own; anything else has no
	// instance data to give.
	if (!ScriptInstanceExtension::is_extension_instance(instance)) {
		return nullptr;
	}
	return static_cast<ScriptInstanceExtension *>(instance)->instance_data;
}

static void zvextension_object_set_script_instance(ZVExtensionObjectPtr p_object, ZVExtensionScriptInstanceDataPtr p_script_instance) {
	ERR_FAIL_NULL(p_object);
	Object *object = static_cast<Object *>(p_object);
	object->set_script_instance(static_cast<ScriptInstance *>(p_script_instance));
}

void zvextension_setup_interface_script_instance() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(script_instance_create);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(script_instance_create2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(script_instance_create3);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(placeholder_script_instance_create);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(placeholder_script_instance_update);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_script_instance);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_set_script_instance);
}
