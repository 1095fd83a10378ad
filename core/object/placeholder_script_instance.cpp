#include "core/object/placeholder_script_instance.h"

#include "core/config/engine.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"

// The value type's own equality, as the script's defaults are compared with
// stored values.
static bool _values_equal(const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(Variant::OP_EQUAL, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

static bool _values_differ(const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(Variant::OP_NOT_EQUAL, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner) :
		owner(p_owner), language(p_language), script(p_script) {
}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	if (script.is_valid()) {
		script->placeholder_erased(this);
		script.unref();
	}
}

bool PlaceHolderScriptInstance::_is_fallback() const {
	return script->is_placeholder_fallback_enabled();
}

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (_is_fallback()) {
		return false;
	}
	Variant default_value;
	if (values.has(p_name)) {
		if (script->get_property_default_value(p_name, default_value) && _values_equal(default_value, p_value)) {
			// Back to the default: nothing needs to be kept.
			values.erase(p_name);
		} else {
			values[p_name] = p_value;
		}
		return true;
	}
	if (script->get_property_default_value(p_name, default_value)) {
		if (_values_differ(default_value, p_value)) {
			values[p_name] = p_value;
		}
		return true;
	}
	return false;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	if (const Variant *value = values.getptr(p_name)) {
		r_ret = *value;
		return true;
	}
	if (const Variant *constant = constants.getptr(p_name)) {
		r_ret = *constant;
		return true;
	}
	if (!_is_fallback()) {
		Variant default_value;
		if (script->get_property_default_value(p_name, default_value)) {
			r_ret = default_value;
			return true;
		}
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const PropertyInfo &property : properties) {
		p_properties->push_back(property);
	}
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const Variant *found = values.getptr(p_name);
	if (found == nullptr) {
		found = constants.getptr(p_name);
	}
	if (r_is_valid) {
		*r_is_valid = found != nullptr;
	}
	return found ? found->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (_is_fallback()) {
		return;
	}
	script->get_script_method_list(p_list);
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (_is_fallback()) {
		return false;
	}
	Ref<Script> current = script;
	while (current.is_valid()) {
		if (current->has_script_method(p_method)) {
			return true;
		}
		current = current->get_base_script();
	}
	return false;
}

int PlaceHolderScriptInstance::get_method_argument_count(const StringName &, bool *r_is_valid) const {
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant PlaceHolderScriptInstance::callp(const StringName &, const Variant **, int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	const Engine *engine = Engine::get_singleton();
	if (engine && engine->is_editor_hint()) {
		return String("Attempt to call a method on a placeholder instance. Check if the script is in tool mode.");
	}
	return String("Attempt to call a method on a placeholder instance. Probably a bug, please report.");
}

Ref<Script> PlaceHolderScriptInstance::get_script() const {
	return script;
}

void PlaceHolderScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (_is_fallback()) {
		values[p_name] = p_value;
		bool listed = false;
		for (const PropertyInfo &property : properties) {
			if (property.name == p_name) {
				listed = true;
				break;
			}
		}
		if (!listed) {
			PropertyHint hint = PROPERTY_HINT_NONE;
			if (p_value.get_type() == Variant::OBJECT) {
				const Object *object = p_value.get_validated_object();
				if (object && object->has_class_tags(CLASS_TAG_NODE)) {
					hint = PROPERTY_HINT_NODE_TYPE;
				}
			}
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, hint, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE, StringName()));
		}
	}
	// Never taken: the object goes on as if nobody had handled the property.
	if (r_valid) {
		*r_valid = false;
	}
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	if (_is_fallback()) {
		const Variant *found = values.getptr(p_name);
		if (found == nullptr) {
			found = constants.getptr(p_name);
		}
		if (found) {
			if (r_valid) {
				*r_valid = true;
			}
			return *found;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values) {
	HashSet<StringName> current;
	for (const PropertyInfo &property : p_properties) {
		if (property.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}
		const StringName name = property.name;
		current.insert(name);
		const Variant *stored = values.getptr(name);
		// A stored value of the right type stays; a mistyped one is replaced
		// only when there is a replacement.
		if (stored == nullptr || (property.type != Variant::NIL && stored->get_type() != property.type)) {
			if (const Variant *given = p_values.getptr(name)) {
				values[name] = *given;
			}
		}
	}

	properties = p_properties;

	LocalVector<StringName> to_remove;
	for (const KeyValue<StringName, Variant> &E : values) {
		if (!current.has(E.key)) {
			to_remove.push_back(E.key);
		}
		Variant default_value;
		if (script->get_property_default_value(E.key, default_value) && _values_equal(default_value, E.value)) {
			to_remove.push_back(E.key);
		}
	}
	for (const StringName &name : to_remove) {
		values.erase(name);
	}

	if (owner && owner->get_script_instance() == this) {
		owner->notify_property_list_changed();
	}

	constants.clear();
	script->get_constants(&constants);
}
