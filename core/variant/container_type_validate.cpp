#include "core/variant/container_type_validate.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"

namespace {

bool _is_script(const Object *p_object) {
	return p_object != nullptr && p_object->has_class_tags(CLASS_TAG_SCRIPT);
}

// The script attached to an object, or null.
Ref<RefCounted> _get_object_script(Object *p_object) {
	return ContainerTypeValidate::script_from_variant(p_object->get_script());
}

// Whether a script is the base script or derives from it.
bool _script_inherits(const Ref<RefCounted> &p_script, const Ref<RefCounted> &p_base) {
	const Ref<Script> script = p_script;
	return script.is_valid() && script->inherits_script(Ref<Script>(p_base));
}

} // namespace

Ref<RefCounted> ContainerTypeValidate::script_from_variant(const Variant &p_script) {
	if (p_script.get_type() != Variant::OBJECT) {
		return Ref<RefCounted>();
	}
	Object *object = p_script.get_validated_object();
	if (!_is_script(object)) {
		return Ref<RefCounted>();
	}
	Ref<RefCounted> result;
	result.reference_ptr(object);
	return result;
}

bool ContainerTypeValidate::_internal_validate(Variant &r_variant, const char *p_operation) const {
	if (r_variant.get_type() != type) {
		if (r_variant.get_type() == Variant::NIL && type == Variant::OBJECT) {
			return true; // A null object.
		}
		if (Variant::can_convert_strict(r_variant.get_type(), type)) {
			Variant converted;
			Callable::CallError ce;
			construct_converted(type, r_variant, converted, ce);
			if (ce.error == Callable::CallError::CALL_OK) {
				r_variant = converted;
				return true;
			}
		}
		ERR_FAIL_V_MSG(false, String("Attempted to ") + p_operation + " a variable of type '" + Variant::get_type_name(r_variant.get_type()) + "' into a " + label + " of type '" + Variant::get_type_name(type) + "'.");
	}
	if (type != Variant::OBJECT) {
		return true;
	}
	return _internal_validate_object(r_variant, p_operation);
}

bool ContainerTypeValidate::_internal_validate_object(const Variant &p_variant, const char *p_operation) const {
	const ObjectID id = p_variant.operator ObjectID();
	if (id.is_null()) {
		return true; // An object value holding no object.
	}
	Object *object = ObjectDB::get_instance(id);
	if (object == nullptr) {
		ERR_FAIL_V_MSG(false, String("Attempted to ") + p_operation + " an invalid (previously freed?) object instance into a '" + label + "'.");
	}

	if (class_name == StringName()) {
		return true;
	}
	const StringName &object_class = object->get_class_name();
	if (object_class != class_name && !ClassDB::is_parent_class(object_class, class_name)) {
		ERR_FAIL_V_MSG(false, String("Attempted to ") + p_operation + " an object of type '" + String(object_class) + "' into a " + label + ", which does not inherit from '" + String(class_name) + "'.");
	}

	if (script.is_null()) {
		return true;
	}
	const Ref<RefCounted> object_script = _get_object_script(object);
	if (!_script_inherits(object_script, script)) {
		ERR_FAIL_V_MSG(false, String("Attempted to ") + p_operation + " an object into a " + label + ", that does not inherit from '" + String(script->get_class_name()) + "'.");
	}
	return true;
}

bool ContainerTypeValidate::admits(const ContainerTypeValidate &p_other) const {
	if (type != p_other.type) {
		return false;
	}
	if (type != Variant::OBJECT) {
		return true;
	}
	if (class_name == StringName()) {
		return true; // No class name means no script either.
	}
	if (p_other.class_name == StringName()) {
		return false;
	}
	if (class_name != p_other.class_name && !ClassDB::is_parent_class(p_other.class_name, class_name)) {
		return false;
	}
	if (script.is_null()) {
		return true;
	}
	if (p_other.script.is_null()) {
		return false;
	}
	if (script != p_other.script && !_script_inherits(p_other.script, script)) {
		return false;
	}
	return true;
}

void ContainerTypeValidate::construct_converted(Variant::Type p_type, const Variant &p_from, Variant &r_to, Callable::CallError &r_error) {
	const Variant *args[1] = { &p_from };
	r_error.error = Callable::CallError::CALL_OK;
	Variant::construct(p_type, r_to, args, 1, r_error);
}

ContainerTypeInfo ContainerTypeValidate::get_info() const {
	ContainerTypeInfo info;
	info.type = type;
	info.class_name = class_name;
	info.script = script;
	return info;
}
