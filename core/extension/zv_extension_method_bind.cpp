#include "core/extension/zv_extension_method_bind.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_construct.h"

PropertyInfo zvextension_property_from_info(const ZVExtensionPropertyInfo &p_info) {
	PropertyInfo info;
	info.type = Variant::Type(p_info.type);
	info.name = p_info.name != nullptr ? String(*static_cast<const StringName *>(p_info.name)) : String();
	info.class_name = p_info.class_name != nullptr ? *static_cast<const StringName *>(p_info.class_name) : StringName();
	info.hint = PropertyHint(p_info.hint);
	info.hint_string = p_info.hint_string != nullptr ? *static_cast<const String *>(p_info.hint_string) : String();
	info.usage = p_info.usage;
	return info;
}

ZVExtensionMethodBind::ZVExtensionMethodBind(const ZVExtensionClassMethodInfo *p_method_info) {
	update(p_method_info);
}

ZVExtensionMethodBind::~ZVExtensionMethodBind() {}

void ZVExtensionMethodBind::update(const ZVExtensionClassMethodInfo *p_method_info) {
	name = *static_cast<const StringName *>(p_method_info->name);
	set_name(name);
	method_userdata = p_method_info->method_userdata;
	call_func = p_method_info->call_func;
	ptrcall_func = p_method_info->ptrcall_func;

	if (p_method_info->has_return_value) {
		return_value_info = zvextension_property_from_info(*p_method_info->return_value_info);
		return_value_metadata = p_method_info->return_value_metadata;
	}

	arguments_info.clear();
	arguments_metadata.clear();
	for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
		arguments_info.push_back(zvextension_property_from_info(p_method_info->arguments_info[i]));
		arguments_metadata.push_back(p_method_info->arguments_metadata[i]);
	}

	argument_count = p_method_info->argument_count;
	set_hint_flags(p_method_info->method_flags);
	vararg = (p_method_info->method_flags & ZVEXTENSION_METHOD_FLAG_VARARG) != 0;
	set_return_type_flag(p_method_info->has_return_value != 0);
	set_const_flag((p_method_info->method_flags & ZVEXTENSION_METHOD_FLAG_CONST) != 0);
	set_static_flag((p_method_info->method_flags & ZVEXTENSION_METHOD_FLAG_STATIC) != 0);

	_generate_argument_types(int(argument_count));
	_set_argument_count(int(argument_count));

	// Copied now: the library may free its values as soon as registration returns.
	Vector<Variant> defargs;
	defargs.resize(int64_t(p_method_info->default_argument_count));
	for (uint32_t i = 0; i < p_method_info->default_argument_count; i++) {
		defargs.write[i] = *static_cast<const Variant *>(p_method_info->default_arguments[i]);
	}
	set_default_arguments(defargs);
}

bool ZVExtensionMethodBind::is_signature_unchanged(const ZVExtensionClassMethodInfo *p_method_info) const {
	const uint32_t flags = p_method_info->method_flags;
	if (((flags & ZVEXTENSION_METHOD_FLAG_STATIC) != 0) != is_static()) {
		return false;
	}
	if (((flags & ZVEXTENSION_METHOD_FLAG_VARARG) != 0) != vararg) {
		return false;
	}
	if ((p_method_info->has_return_value != 0) != has_return()) {
		return false;
	}
	if (p_method_info->has_return_value && Variant::Type(p_method_info->return_value_info->type) != return_value_info.type) {
		return false;
	}
	if (p_method_info->argument_count != argument_count) {
		return false;
	}
	for (uint32_t i = 0; i < argument_count; i++) {
		if (Variant::Type(p_method_info->arguments_info[i].type) != arguments_info[i].type) {
			return false;
		}
	}
	return true;
}

Variant::Type ZVExtensionMethodBind::query_argument_type(int p_arg) const {
	if (p_arg < 0) {
		return return_value_info.type;
	}
	return arguments_info[p_arg].type;
}

PropertyInfo ZVExtensionMethodBind::build_argument_info(int p_arg) const {
	if (p_arg < 0) {
		return return_value_info;
	}
	return arguments_info[p_arg];
}

int32_t ZVExtensionMethodBind::get_argument_meta(int p_arg) const {
	if (p_arg < 0) {
		return return_value_metadata;
	}
	return arguments_metadata[p_arg];
}

void *ZVExtensionMethodBind::_instance_of(Object *p_object) const {
	if (is_static() || p_object == nullptr) {
		return nullptr;
	}
	return p_object->_get_extension_instance();
}

Variant ZVExtensionMethodBind::call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const {
	ERR_FAIL_COND_V_MSG(!valid, Variant(), vformat("Cannot call invalid ZVExtension method bind '%s'. It's probably cached - you may need to restart Zorvo.", String(name)));
	ERR_FAIL_COND_V_MSG(p_object && p_object->is_extension_placeholder(), Variant(), vformat("Cannot call ZVExtension method bind '%s' on placeholder instance.", String(name)));

	Variant ret;
	ZVExtensionCallError error = { ZVEXTENSION_CALL_OK, 0, 0 };
	call_func(method_userdata, _instance_of(p_object), reinterpret_cast<const ZVExtensionConstVariantPtr *>(p_args), ZVExtensionInt(p_arg_count), &ret, &error);
	r_error.error = Callable::CallError::Error(error.error);
	r_error.argument = error.argument;
	r_error.expected = error.expected;
	return ret;
}

void ZVExtensionMethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	ERR_FAIL_COND_MSG(!valid, vformat("Cannot call invalid ZVExtension method bind '%s'. It's probably cached - you may need to restart Zorvo.", String(name)));
	ERR_FAIL_COND_MSG(p_object && p_object->is_extension_placeholder(), vformat("Cannot call ZVExtension method bind '%s' on placeholder instance.", String(name)));
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	ptrcall_func(method_userdata, _instance_of(p_object), p_args, r_ret);
}

// The address of the native value a Variant holds, as the pointer-call
// functions expect it: the object pointer for OBJECT, null for NIL.
static void *_variant_payload(Variant *p_variant) {
	switch (p_variant->get_type()) {
		case Variant::NIL:
			return nullptr;
		case Variant::OBJECT:
			return &reinterpret_cast<Variant::ObjectData *>(VariantConstructAccess::get<int64_t>(p_variant))->pointer;
#define ZV_PAYLOAD_CASE(m_type, m_native) \
	case Variant::m_type:                 \
		return VariantConstructAccess::get<m_native>(p_variant);
			ZV_PAYLOAD_CASE(BOOL, bool)
			ZV_PAYLOAD_CASE(INT, int64_t)
			ZV_PAYLOAD_CASE(FLOAT, double)
			ZV_PAYLOAD_CASE(STRING, String)
			ZV_PAYLOAD_CASE(VECTOR2, Vector2)
			ZV_PAYLOAD_CASE(VECTOR2I, Vector2i)
			ZV_PAYLOAD_CASE(RECT2, Rect2)
			ZV_PAYLOAD_CASE(RECT2I, Rect2i)
			ZV_PAYLOAD_CASE(VECTOR3, Vector3)
			ZV_PAYLOAD_CASE(VECTOR3I, Vector3i)
			ZV_PAYLOAD_CASE(TRANSFORM2D, Transform2D)
			ZV_PAYLOAD_CASE(VECTOR4, Vector4)
			ZV_PAYLOAD_CASE(VECTOR4I, Vector4i)
			ZV_PAYLOAD_CASE(PLANE, Plane)
			ZV_PAYLOAD_CASE(QUATERNION, Quaternion)
			ZV_PAYLOAD_CASE(AABB, ::AABB)
			ZV_PAYLOAD_CASE(BASIS, Basis)
			ZV_PAYLOAD_CASE(TRANSFORM3D, Transform3D)
			ZV_PAYLOAD_CASE(PROJECTION, Projection)
			ZV_PAYLOAD_CASE(COLOR, Color)
			ZV_PAYLOAD_CASE(STRING_NAME, StringName)
			ZV_PAYLOAD_CASE(NODE_PATH, NodePath)
			ZV_PAYLOAD_CASE(RID, ::RID)
			ZV_PAYLOAD_CASE(CALLABLE, Callable)
			ZV_PAYLOAD_CASE(SIGNAL, Signal)
			ZV_PAYLOAD_CASE(DICTIONARY, Dictionary)
			ZV_PAYLOAD_CASE(ARRAY, Array)
			ZV_PAYLOAD_CASE(PACKED_BYTE_ARRAY, PackedByteArray)
			ZV_PAYLOAD_CASE(PACKED_INT32_ARRAY, PackedInt32Array)
			ZV_PAYLOAD_CASE(PACKED_INT64_ARRAY, PackedInt64Array)
			ZV_PAYLOAD_CASE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
			ZV_PAYLOAD_CASE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
			ZV_PAYLOAD_CASE(PACKED_STRING_ARRAY, PackedStringArray)
			ZV_PAYLOAD_CASE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
			ZV_PAYLOAD_CASE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
			ZV_PAYLOAD_CASE(PACKED_COLOR_ARRAY, PackedColorArray)
			ZV_PAYLOAD_CASE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
#undef ZV_PAYLOAD_CASE
		default:
			return nullptr;
	}
}

void ZVExtensionMethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	ERR_FAIL_COND_MSG(!valid, vformat("Cannot call invalid ZVExtension method bind '%s'. It's probably cached - you may need to restart Zorvo.", String(name)));
	ERR_FAIL_COND_MSG(p_object && p_object->is_extension_placeholder(), vformat("Cannot call ZVExtension method bind '%s' on placeholder instance.", String(name)));
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have validated call support. This is most likely an engine bug.");

	// On the stack for the usual argument counts; only long lists allocate.
	const void *stack_ptrs[16];
	LocalVector<const void *> heap_ptrs;
	const void **argptrs = stack_ptrs;
	if (argument_count > 16) {
		heap_ptrs.resize(argument_count);
		argptrs = heap_ptrs.ptr();
	}
	for (uint32_t i = 0; i < argument_count; i++) {
		argptrs[i] = _variant_payload(const_cast<Variant *>(p_args[i]));
	}

	void *instance = _instance_of(p_object);
	if (r_ret == nullptr) {
		ptrcall_func(method_userdata, instance, argptrs, nullptr);
		return;
	}

	r_ret->clear();
	Callable::CallError ce;
	Variant::construct(return_value_info.type, *r_ret, nullptr, 0, ce);
	ptrcall_func(method_userdata, instance, argptrs, _variant_payload(r_ret));
	if (r_ret->get_type() == Variant::OBJECT) {
		Variant::ObjectData *object_data = reinterpret_cast<Variant::ObjectData *>(VariantConstructAccess::get<int64_t>(r_ret));
		if (object_data->pointer != nullptr) {
			object_data->id = object_data->pointer->get_instance_id();
		}
	}
}
