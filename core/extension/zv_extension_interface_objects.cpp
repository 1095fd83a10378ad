// Interface functions through which a library constructs engine objects,
// calls their bound methods, attaches its own per-object data, converts
// between objects and ids, manages references and finds methods in the
// class database. Bad arguments report and return null, 0 or false.

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_compat_hashes.h"
#include "core/extension/zv_extension_interface.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/variant/variant.h"

#include <new>

// The callbacks a library gives with an instance binding, in the layout it
// was compiled with.
struct ZVExtensionInstanceBindingCallbacks {
	void *(*create_callback)(void *p_token, void *p_instance);
	void (*free_callback)(void *p_token, void *p_instance, void *p_binding);
	ZVExtensionBool (*reference_callback)(void *p_token, void *p_binding, ZVExtensionBool p_reference);
};

// The engine's record of the same three callbacks; the reference callback's
// one-byte flag and result travel the same way as a bool.
static InstanceBindingCallbacks _binding_callbacks(const ZVExtensionInstanceBindingCallbacks *p_callbacks) {
	InstanceBindingCallbacks callbacks;
	callbacks.create_callback = p_callbacks->create_callback;
	callbacks.free_callback = p_callbacks->free_callback;
	// Through the generic function type, which every function type converts to.
	callbacks.reference_callback = reinterpret_cast<InstanceBindingReferenceCallback>(reinterpret_cast<void (*)()>(p_callbacks->reference_callback));
	return callbacks;
}

static void _copy_call_error(const Callable::CallError &p_error, ZVExtensionCallError *r_error) {
	if (r_error != nullptr) {
		r_error->error = ZVExtensionCallErrorType(p_error.error);
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

static void zvextension_object_method_bind_call(ZVExtensionMethodBindPtr p_method_bind, ZVExtensionObjectPtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_arg_count, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionCallError *r_error) {
	const MethodBind *method_bind = static_cast<const MethodBind *>(p_method_bind);
	Callable::CallError error;
	Variant ret = method_bind->call(static_cast<Object *>(p_instance), reinterpret_cast<const Variant **>(const_cast<ZVExtensionConstVariantPtr *>(p_args)), int(p_arg_count), error);
	::new (r_ret) Variant(std::move(ret));
	_copy_call_error(error, r_error);
}

static void zvextension_object_method_bind_ptrcall(ZVExtensionMethodBindPtr p_method_bind, ZVExtensionObjectPtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	const MethodBind *method_bind = static_cast<const MethodBind *>(p_method_bind);
	method_bind->ptrcall(static_cast<Object *>(p_instance), const_cast<const void **>(p_args), r_ret);
}

static void zvextension_object_destroy(ZVExtensionObjectPtr p_o) {
	// memdelete runs the pre-delete step and stops when the object refuses.
	memdelete(static_cast<Object *>(p_o));
}

static ZVExtensionObjectPtr zvextension_global_get_singleton(ZVExtensionConstStringNamePtr p_name) {
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL_V(engine, nullptr);
	return engine->get_singleton_object(*static_cast<const StringName *>(p_name));
}

static void *zvextension_object_get_instance_binding(ZVExtensionObjectPtr p_o, void *p_token, const ZVExtensionInstanceBindingCallbacks *p_callbacks) {
	Object *object = static_cast<Object *>(p_o);
	if (p_callbacks == nullptr) {
		return object->get_instance_binding(p_token, nullptr);
	}
	const InstanceBindingCallbacks callbacks = _binding_callbacks(p_callbacks);
	return object->get_instance_binding(p_token, &callbacks);
}

static void zvextension_object_set_instance_binding(ZVExtensionObjectPtr p_o, void *p_token, void *p_binding, const ZVExtensionInstanceBindingCallbacks *p_callbacks) {
	Object *object = static_cast<Object *>(p_o);
	if (p_callbacks == nullptr) {
		object->set_instance_binding(p_token, p_binding, nullptr);
		return;
	}
	const InstanceBindingCallbacks callbacks = _binding_callbacks(p_callbacks);
	object->set_instance_binding(p_token, p_binding, &callbacks);
}

static void zvextension_object_free_instance_binding(ZVExtensionObjectPtr p_o, void *p_token) {
	static_cast<Object *>(p_o)->free_instance_binding(p_token);
}

static void zvextension_object_set_instance(ZVExtensionObjectPtr p_o, ZVExtensionConstStringNamePtr p_classname, ZVExtensionClassInstancePtr p_instance) {
	ClassDB::set_object_extension_instance(static_cast<Object *>(p_o), *static_cast<const StringName *>(p_classname), p_instance);
}

static ZVExtensionBool zvextension_object_get_class_name(ZVExtensionConstObjectPtr p_object, ZVExtensionClassLibraryPtr p_library, ZVExtensionUninitializedStringNamePtr r_class_name) {
	if (p_object == nullptr) {
		return false;
	}
	const Object *object = static_cast<const Object *>(p_object);
	StringName *class_name = ::new (r_class_name) StringName();
	*class_name = object->get_class_name_for_extension_library(static_cast<const ZVExtension *>(p_library));
	return true;
}

static ZVExtensionObjectPtr zvextension_object_cast_to(ZVExtensionConstObjectPtr p_object, void *p_class_tag) {
	if (p_object == nullptr) {
		return nullptr;
	}
	Object *object = const_cast<Object *>(static_cast<const Object *>(p_object));
	return object->is_class_ptr(p_class_tag) ? object : nullptr;
}

static ZVExtensionObjectPtr zvextension_object_get_instance_from_id(ZVObjectInstanceID p_instance_id) {
	return ObjectDB::get_instance(ObjectID(p_instance_id));
}

static ZVObjectInstanceID zvextension_object_get_instance_id(ZVExtensionConstObjectPtr p_object) {
	return uint64_t(static_cast<const Object *>(p_object)->get_instance_id());
}

static ZVExtensionBool zvextension_object_has_script_method(ZVExtensionConstObjectPtr p_object, ZVExtensionConstStringNamePtr p_method) {
	const ScriptInstance *instance = static_cast<const Object *>(p_object)->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	return instance->has_method(*static_cast<const StringName *>(p_method));
}

static void zvextension_object_call_script_method(ZVExtensionObjectPtr p_object, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionCallError *r_error) {
	Object *object = static_cast<Object *>(p_object);
	Callable::CallError error;
	Variant ret = object->callp(*static_cast<const StringName *>(p_method), reinterpret_cast<const Variant **>(const_cast<ZVExtensionConstVariantPtr *>(p_args)), int(p_argument_count), error);
	::new (r_return) Variant(std::move(ret));
	_copy_call_error(error, r_error);
}

static ZVExtensionObjectPtr zvextension_ref_get_object(ZVExtensionConstRefPtr p_ref) {
	const Ref<RefCounted> *ref = static_cast<const Ref<RefCounted> *>(p_ref);
	if (ref == nullptr) {
		return nullptr;
	}
	return ref->ptr();
}

static void zvextension_ref_set_object(ZVExtensionRefPtr p_ref, ZVExtensionObjectPtr p_object) {
	Ref<RefCounted> *ref = static_cast<Ref<RefCounted> *>(p_ref);
	ERR_FAIL_NULL(ref);
	// Takes the object with the first-reference rule (empty for anything
	// not reference counted), then releases the one held before.
	ref->reference_ptr(static_cast<Object *>(p_object));
}

static ZVExtensionObjectPtr zvextension_classdb_construct_object(ZVExtensionConstStringNamePtr p_classname) {
	return ClassDB::_instantiate_internal(*static_cast<const StringName *>(p_classname), true, true, true, false);
}

static ZVExtensionObjectPtr zvextension_classdb_construct_object2(ZVExtensionConstStringNamePtr p_classname) {
	return ClassDB::_instantiate_internal(*static_cast<const StringName *>(p_classname), true, false, true, false);
}

static ZVExtensionObjectPtr zvextension_classdb_construct_object3(ZVExtensionConstStringNamePtr p_classname) {
	return ClassDB::_instantiate_internal(*static_cast<const StringName *>(p_classname), true, false, true, true);
}

static ZVExtensionMethodBindPtr zvextension_classdb_get_method_bind(ZVExtensionConstStringNamePtr p_classname, ZVExtensionConstStringNamePtr p_methodname, ZVExtensionInt p_hash) {
	const StringName classname = *static_cast<const StringName *>(p_classname);
	const StringName methodname = *static_cast<const StringName *>(p_methodname);
	bool exists = false;
	MethodBind *mb = ClassDB::find_method_by_hash(classname, methodname, uint32_t(p_hash), &exists);
	if (mb == nullptr && exists) {
		// An older library may ask by a hash the method had before.
		uint32_t current_hash = 0;
		if (VEDorodivazIpecialCompatHashes::get_current_hash(classname, methodname, uint32_t(p_hash), &current_hash)) {
			mb = ClassDB::find_method_by_hash(classname, methodname, current_hash);
		}
		if (mb == nullptr) {
			ERR_PRINT(vformat("Method '%s.%s' has changed and no compatibility fallback has been provided. Please open an issue.", classname, methodname));
			return nullptr;
		}
	}
	ERR_FAIL_NULL_V(mb, nullptr);
	return mb;
}

static void *zvextension_classdb_get_class_tag(ZVExtensionConstStringNamePtr p_classname) {
	// Registration is finished before libraries ask, so no lock is taken.
	const ClassDB::ClassRecord *record = ClassDB::_get_class_record(*static_cast<const StringName *>(p_classname));
	return record != nullptr ? record->class_ptr : nullptr;
}

void zvextension_setup_interface_objects() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_method_bind_call);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_method_bind_ptrcall);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_destroy);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(global_get_singleton);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_instance_binding);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_set_instance_binding);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_free_instance_binding);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_set_instance);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_class_name);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_cast_to);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_instance_from_id);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_get_instance_id);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_has_script_method);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(object_call_script_method);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(ref_get_object);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(ref_set_object);
}

void zvextension_setup_interface_classdb() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_construct_object);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_construct_object2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_construct_object3);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_get_method_bind);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_get_class_tag);
}
