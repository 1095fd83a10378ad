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

Variant ContainerTypeValidate::default_value() const {
	switch (type) {
		case Variant::BOOL:
			return Variant(false);
		case Variant::INT:
			return Variant(int64_t(0));
		case Variant::FLOAT:
			return Variant(0.0);
		case Variant::STRING:
			return Variant(String());
		case Variant::VECTOR2:
			return Variant(Vector2());
		case Variant::VECTOR2I:
			return Variant(Vector2i());
		case Variant::RECT2:
			return Variant(Rect2());
		case Variant::RECT2I:
			return Variant(Rect2i());
		case Variant::VECTOR3:
			return Variant(Vector3());
		case Variant::VECTOR3I:
			return Variant(Vector3i());
		case Variant::TRANSFORM2D:
			return Variant(Transform2D());
		case Variant::VECTOR4:
			return Variant(Vector4());
		case Variant::VECTOR4I:
			return Variant(Vector4i());
		case Variant::PLANE:
			return Variant(Plane());
		case Variant::QUATERNION:
			return Variant(Quaternion());
		case Variant::AABB:
			return Variant(::AABB());
		case Variant::BASIS:
			return Variant(Basis());
		case Variant::TRANSFORM3D:
			return Variant(Transform3D());
		case Variant::PROJECTION:
			return Variant(Projection());
		case Variant::COLOR:
			return Variant(Color(0.0f, 0.0f, 0.0f, 1.0f));
		case Variant::STRING_NAME:
			return Variant(StringName());
		case Variant::NODE_PATH:
			return Variant(NodePath());
		case Variant::RID:
			return Variant(::RID());
		case Variant::OBJECT:
			return Variant(static_cast<const Object *>(nullptr));
		case Variant::CALLABLE:
			return Variant(Callable());
		case Variant::SIGNAL:
			return Variant(Signal());
		case Variant::DICTIONARY:
			return Variant(Dictionary());
		case Variant::ARRAY:
			return Variant(Array());
		case Variant::PACKED_BYTE_ARRAY:
			return Variant(PackedByteArray());
		case Variant::PACKED_INT32_ARRAY:
			return Variant(PackedInt32Array());
		case Variant::PACKED_INT64_ARRAY:
			return Variant(PackedInt64Array());
		case Variant::PACKED_FLOAT32_ARRAY:
			return Variant(PackedFloat32Array());
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant(PackedFloat64Array());
		case Variant::PACKED_STRING_ARRAY:
			return Variant(PackedStringArray());
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant(PackedVector2Array());
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant(PackedVector3Array());
		case Variant::PACKED_COLOR_ARRAY:
			return Variant(PackedColorArray());
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant(PackedVector4Array());
		default:
			return Variant();
	}
}
