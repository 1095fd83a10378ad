#include "core/object/object.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_manager.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/message_queue.h"
#include "core/object/placeholder_script_instance.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/string/node_path.h"
#include "core/string/print_string.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <functional>
#include <new>

// ---------------------------------------------------------------------------
// Class boilerplate helpers

ZVType *_zvclass_create_zvtype(_ClassStatics &p_statics, const char *p_name, const ZVType *p_super) {
	MutexLock<BinaryMutex> lock(p_statics.zvtype_lock);
	if (!p_statics.zvtype_created.load(std::memory_order_relaxed)) {
		void *mem = Memory::alloc_static(sizeof(ZVType));
		p_statics.zvtype = ::new (mem) ZVType(p_super, StringName(p_name));
		ClassDB::add_to_autorelease_pool(&p_statics.zvtype);
		p_statics.zvtype_created.store(true, std::memory_order_release);
	}
	return p_statics.zvtype;
}

void _zvclass_register(ZVType *p_type, ZVType *p_super) {
	ZVType::add_class(p_type, p_super);
	p_type->initialize();
}

ZVType *Object::get_zvtype_static() {
	if (likely(_zvclass_statics.zvtype_created.load(std::memory_order_acquire))) {
		return _zvclass_statics.zvtype;
	}
	return _zvclass_create_zvtype(_zvclass_statics, "Object", nullptr);
}

void Object::initialize_class() {
	if (likely(_zvclass_statics.initialized.load(std::memory_order_acquire))) {
		return;
	}
	MutexLock<BinaryMutex> init_lock(_zvclass_statics.initialize_lock);
	if (_zvclass_statics.initialized.load(std::memory_order_relaxed)) {
		return;
	}
	_zvclass_register(get_zvtype_static(), nullptr);
	_bind_methods();
	_bind_compatibility_methods();
	_zvclass_statics.initialized.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Script-facing interface

void Object::_set_bind(const StringName &p_property, const Variant &p_value) {
	set(p_property, p_value);
}

Variant Object::_get_bind(const StringName &p_property) const {
	return get(p_property);
}

void Object::_set_indexed_bind(const NodePath &p_property_path, const Variant &p_value) {
	set_indexed(p_property_path.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_property_path) const {
	return get_indexed(p_property_path.get_as_property_path().get_subnames());
}

TypedArray<Dictionary> Object::_get_property_list_bind() const {
	List<PropertyInfo> list;
	get_property_list(&list);
	TypedArray<Dictionary> result;
	for (const PropertyInfo &info : list) {
		result.push_back(info.to_dictionary());
	}
	return result;
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
	List<MethodInfo> list;
	get_method_list(&list);
	TypedArray<Dictionary> result;
	for (const MethodInfo &info : list) {
		result.push_back(info.to_dictionary());
	}
	return result;
}

TypedArray<StringName> Object::_get_meta_list_bind() const {
	List<StringName> keys;
	get_meta_list(&keys);
	TypedArray<StringName> result;
	for (const StringName &key : keys) {
		result.push_back(key);
	}
	return result;
}

int Object::_get_method_argument_count_bind(const StringName &p_method) const {
	return get_method_argument_count(p_method);
}

void Object::_set_deferred(const StringName &p_property, const Variant &p_value) {
	MessageQueue::get_singleton()->push_set(this, p_property, p_value);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	if (p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	MessageQueue::get_singleton()->push_callp(get_instance_id(), method, &p_args[1], p_argcount - 1, true);
	return Variant();
}

// A description argument or result that accepts any value.
static PropertyInfo _any_value_info(const String &p_name = String()) {
	return PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
}

static MethodInfo _with_any_result(MethodInfo p_method) {
	p_method.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	return p_method;
}

void Object::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_class"), &Object::get_class);
	ClassDB::bind_method(D_METHOD("is_class", "class"), &Object::is_class_ptr_in_list);
	ClassDB::bind_method(D_METHOD("set", "property", "value"), &Object::_set_bind);
	ClassDB::bind_method(D_METHOD("get", "property"), &Object::_get_bind);
	ClassDB::bind_method(D_METHOD("set_indexed", "property_path", "value"), &Object::_set_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_indexed", "property_path"), &Object::_get_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_property_list"), &Object::_get_property_list_bind);
	ClassDB::bind_method(D_METHOD("get_method_list"), &Object::_get_method_list_bind);
	ClassDB::bind_method(D_METHOD("property_can_revert", "property"), &Object::property_can_revert);
	ClassDB::bind_method(D_METHOD("property_get_revert", "property"), &Object::property_get_revert);
	ClassDB::bind_method(D_METHOD("notification", "what", "reversed"), &Object::notification, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("to_string"), &Object::to_string);
	ClassDB::bind_method(D_METHOD("get_instance_id"), &Object::get_instance_id);

	// Bound to the virtual operations so a script reaches the actual class's override.
	ClassDB::bind_method(D_METHOD("set_script", "script"), &Object::set_script);
	ClassDB::bind_method(D_METHOD("get_script"), &Object::get_script);

	ClassDB::bind_method(D_METHOD("set_meta", "name", "value"), &Object::set_meta);
	ClassDB::bind_method(D_METHOD("remove_meta", "name"), &Object::remove_meta);
	ClassDB::bind_method(D_METHOD("get_meta", "name", "default"), &Object::get_meta, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("has_meta", "name"), &Object::has_meta);
	ClassDB::bind_method(D_METHOD("get_meta_list"), &Object::_get_meta_list_bind);

	ClassDB::bind_method(D_METHOD("add_user_signal", "signal", "arguments"), &Object::_add_user_signal, DEFVAL(Array()));
	ClassDB::bind_method(D_METHOD("has_user_signal", "signal"), &Object::has_user_signal);
	ClassDB::bind_method(D_METHOD("remove_user_signal", "signal"), &Object::_remove_user_signal);

	{
		MethodInfo mi("emit_signal", PropertyInfo(Variant::STRING_NAME, "signal"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("emit_signal"), &Object::_emit_signal, mi, Vector<Variant>(), false);
	}
	{
		MethodInfo mi("call", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("call"), &Object::_call_bind, mi, Vector<Variant>(), true);
	}
	{
		MethodInfo mi("call_deferred", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, StringName("call_deferred"), &Object::_call_deferred_bind, mi, Vector<Variant>(), false);
	}

	ClassDB::bind_method(D_METHOD("set_deferred", "property", "value"), &Object::_set_deferred);
	ClassDB::bind_method(D_METHOD("callv", "method", "arg_array"), &Object::callv);
	ClassDB::bind_method(D_METHOD("has_method", "method"), &Object::has_method);
	ClassDB::bind_method(D_METHOD("get_method_argument_count", "method"), &Object::_get_method_argument_count_bind);
	ClassDB::bind_method(D_METHOD("has_signal", "signal"), &Object::has_signal);
	ClassDB::bind_method(D_METHOD("get_signal_list"), &Object::_get_signal_list);
	ClassDB::bind_method(D_METHOD("get_signal_connection_list", "signal"), &Object::_get_signal_connection_list);
	ClassDB::bind_method(D_METHOD("get_incoming_connections"), &Object::_get_incoming_connections);

	ClassDB::bind_method(D_METHOD("connect", "signal", "callable", "flags"), &Object::connect, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("disconnect", "signal", "callable"), &Object::disconnect);
	ClassDB::bind_method(D_METHOD("is_connected", "signal", "callable"), &Object::is_connected);
	ClassDB::bind_method(D_METHOD("has_connections", "signal"), &Object::has_connections);

	ClassDB::bind_method(D_METHOD("set_block_signals", "enable"), &Object::set_block_signals);
	ClassDB::bind_method(D_METHOD("is_blocking_signals"), &Object::is_blocking_signals);
	ClassDB::bind_method(D_METHOD("notify_property_list_changed"), &Object::notify_property_list_changed);

	ClassDB::bind_method(D_METHOD("set_message_translation", "enable"), &Object::set_message_translation);
	ClassDB::bind_method(D_METHOD("can_translate_messages"), &Object::can_translate_messages);
	ClassDB::bind_method(D_METHOD("tr", "message", "context"), &Object::tr, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("tr_n", "message", "plural_message", "n", "context"), &Object::tr_n, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_translation_domain"), &Object::get_translation_domain);
	ClassDB::bind_method(D_METHOD("set_translation_domain", "domain"), &Object::set_translation_domain);

	ClassDB::bind_method(D_METHOD("is_queued_for_deletion"), &Object::is_queued_for_deletion);
	ClassDB::bind_method(D_METHOD("cancel_free"), &Object::cancel_free);

	const StringName class_name = get_class_static();

	// "free" is answered by the call path itself; it is only described here.
	ClassDB::add_virtual_method(class_name, MethodInfo("free"), false);

	ADD_SIGNAL(MethodInfo("script_changed"));
	ADD_SIGNAL(MethodInfo("property_list_changed"));

	const Vector<String> no_names;
	ClassDB::add_virtual_method(class_name, MethodInfo("_init"), true, no_names, true);
	ClassDB::add_virtual_method(class_name, MethodInfo(Variant::STRING, "_to_string"), true, no_names, true);
	{
		MethodInfo mi("_notification", PropertyInfo(Variant::INT, "what"));
		mi.argument_metadata.push_back(META_INT32);
		ClassDB::add_virtual_method(class_name, mi, true, no_names, true);
	}
	ClassDB::add_virtual_method(class_name, MethodInfo(Variant::BOOL, "_set", PropertyInfo(Variant::STRING_NAME, "property"), _any_value_info("value")), true, no_names, true);
	ClassDB::add_virtual_method(class_name, _with_any_result(MethodInfo("_get", PropertyInfo(Variant::STRING_NAME, "property"))), true, no_names, true);
	{
		MethodInfo mi(Variant::ARRAY, "_get_property_list");
		mi.return_value.hint = PROPERTY_HINT_ARRAY_TYPE;
		mi.return_value.hint_string = "Dictionary";
		ClassDB::add_virtual_method(class_name, mi, true, no_names, true);
	}
	ClassDB::add_virtual_method(class_name, MethodInfo("_validate_property", PropertyInfo(Variant::DICTIONARY, "property")), true, no_names, true);
	ClassDB::add_virtual_method(class_name, MethodInfo(Variant::BOOL, "_property_can_revert", PropertyInfo(Variant::STRING_NAME, "property")), true, no_names, true);
	ClassDB::add_virtual_method(class_name, _with_any_result(MethodInfo("_property_get_revert", PropertyInfo(Variant::STRING_NAME, "property"))), true, no_names, true);
	ClassDB::add_virtual_method(class_name, MethodInfo(Variant::BOOL, "_iter_init", PropertyInfo(Variant::ARRAY, "iter")), true, no_names, true);
	ClassDB::add_virtual_method(class_name, MethodInfo(Variant::BOOL, "_iter_next", PropertyInfo(Variant::ARRAY, "iter")), true, no_names, true);
	ClassDB::add_virtual_method(class_name, _with_any_result(MethodInfo("_iter_get", _any_value_info("iter"))), true, no_names, true);

	ZVType *type = get_zvtype_static();
	type->bind_integer_constant(StringName(), StringName("NOTIFICATION_POSTINITIALIZE"), NOTIFICATION_POSTINITIALIZE);
	type->bind_integer_constant(StringName(), StringName("NOTIFICATION_PREDELETE"), NOTIFICATION_PREDELETE);
	type->bind_integer_constant(StringName(), StringName("NOTIFICATION_EXTENSION_RELOADED"), NOTIFICATION_EXTENSION_RELOADED);
	// The record keeps the part after the dot: the enum is "ConnectFlags" of "Object".
	const StringName connect_flags = String("Object::ConnectFlags").replace("::", ".");
	type->bind_integer_constant(connect_flags, StringName("CONNECT_DEFERRED"), CONNECT_DEFERRED, true);
	type->bind_integer_constant(connect_flags, StringName("CONNECT_PERSIST"), CONNECT_PERSIST, true);
	type->bind_integer_constant(connect_flags, StringName("CONNECT_ONE_SHOT"), CONNECT_ONE_SHOT, true);
	type->bind_integer_constant(connect_flags, StringName("CONNECT_REFERENCE_COUNTED"), CONNECT_REFERENCE_COUNTED, true);
	type->bind_integer_constant(connect_flags, StringName("CONNECT_APPEND_SOURCE_OBJECT"), CONNECT_APPEND_SOURCE_OBJECT, true);
}

void Object::_bind_compatibility_methods() {
	// The older form taking a String; only a lookup by its hash finds it.
	ClassDB::bind_compatibility_method(D_METHOD("is_class", "class"), static_cast<bool (Object::*)(const String &) const>(&Object::is_class));
}

// ---------------------------------------------------------------------------
// Object

// The engine's editor-hint and extension-reloading settings; both read as
// off before the Engine exists (tools and tests that run without one).
static bool _engine_is_editor_hint() {
	const Engine *engine = Engine::get_singleton();
	return engine != nullptr && engine->is_editor_hint();
}

static bool _engine_is_extension_reloading_enabled() {
	const Engine *engine = Engine::get_singleton();
	return engine != nullptr && engine->is_extension_reloading_enabled();
}

static String _freed_while_emitting_message(const String &p_object) {
	return String("Object '") + p_object + "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.";
}


void Object::_construct_object(bool p_reference) {
	if (p_reference) {
		// Before registration, so the identifier carries the reference-counted flag.
		class_tags |= CLASS_TAG_REF_COUNTED;
	}
	instance_id = ObjectDB::add_instance(this);
	edited = false;
	lock_count.store(1, std::memory_order_release);
}

Object::Object() {
	_construct_object(false);
}

Object::Object(bool p_reference) {
	_construct_object(p_reference);
}

Object::~Object() {
	if (emitting) {
		ERR_PRINT(_freed_while_emitting_message(to_string()));
	}
	_clear_signals_on_destruction();
	if (instance_id.is_valid()) {
		ObjectDB::remove_instance(this);
		instance_id = ObjectID();
	}
	predelete_ok = true;

	if (_instance_bindings) {
		for (uint32_t i = 0; i < instance_binding_count; i++) {
			if (_instance_bindings[i].free_callback) {
				_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
		}
		Memory::free_static(_instance_bindings);
		_instance_bindings = nullptr;
		instance_binding_count = 0;
	}

	if (signal_lock) {
		memdelete(signal_lock);
		signal_lock = nullptr;
	}
	// Objects destroyed without the pre-delete step (not made with memnew)
	// still own their script instance.
	_free_script_instance();
	_free_virtual_method_trackers();
}

void Object::_free_script_instance() {
	if (script_instance) {
		ScriptInstance *instance = script_instance;
		script_instance = nullptr;
		memdelete(instance);
	}
}

void Object::_free_virtual_method_trackers() {
	while (virtual_method_trackers) {
		VirtualMethodTracker *tracker = virtual_method_trackers;
		virtual_method_trackers = tracker->next;
		memdelete(tracker);
	}
}

void Object::_release_extension_instance() {
	if (_extension->untrack_instance) {
		_extension->untrack_instance(_extension->tracking_userdata, this);
	}
	if (_extension->free_instance) {
		_extension->free_instance(_extension->class_userdata, _extension_instance);
	}
	_extension = nullptr;
	_extension_instance = nullptr;
}

void Object::postinitialize() {
	postinitialize_type();
	postinitialize_notify();
}

void Object::postinitialize_type() {
	zvtype_cache = _get_class_zvtype();
	_initialize_class_hook();
}

void Object::postinitialize_notify() {
	if (_uses_signal_lock() && signal_lock == nullptr) {
		signal_lock = memnew(Mutex);
	}
	notification(NOTIFICATION_POSTINITIALIZE);
}

bool Object::predelete() {
	predelete_ok = true;
	notification(NOTIFICATION_PREDELETE, true);
	if (!predelete_ok) {
		return false; // A handler vetoed with cancel_free.
	}
	zvtype_cache = nullptr;
	notification(NOTIFICATION_PREDELETE_RELEASE, true);

	_free_script_instance();

	if (_extension) {
		_release_extension_instance();
	} else if (_instance_bindings && _engine_is_extension_reloading_enabled()) {
		ZVExtensionManager *manager = ZVExtensionManager::get_singleton();
		if (manager) {
			for (uint32_t i = 0; i < instance_binding_count; i++) {
				manager->untrack_binding_instance(_instance_bindings[i].token, this);
			}
		}
	}
	return true;
}

// The extension's handler; the older one (without the order flag) when the newer is absent.
static void _extension_notification(const ObjectZVExtension *p_extension, void *p_instance, int p_what, bool p_reversed) {
	if (p_extension->notification2) {
		p_extension->notification2(p_instance, int32_t(p_what), p_reversed);
	} else if (p_extension->notification) {
		p_extension->notification(p_instance, int32_t(p_what));
	}
}

void Object::notification(int p_what, bool p_reversed) {
	if (p_reversed) {
		if (script_instance) {
			script_instance->notification(p_what, true);
		}
		if (_extension) {
			_extension_notification(_extension, _extension_instance, p_what, true);
		}
		_notification_backward_chain(p_what);
	} else {
		_notification_forward_chain(p_what);
		if (_extension) {
			_extension_notification(_extension, _extension_instance, p_what, false);
		}
		if (script_instance) {
			script_instance->notification(p_what, false);
		}
	}
}

// ---------------------------------------------------------------------------
// Calls by name

// "free" is answered by Object itself before any script or class is asked.
// Compared by text: a process-lifetime interned name would outlive the name
// table in programs that never shut it down.
static bool _is_free_method(const StringName &p_method) {
	return p_method == "free";
}

// Raises the lock count unless the object is already being released (count 0).
static void _raise_lock_count(std::atomic<uint32_t> &p_count) {
	uint32_t current = p_count.load(std::memory_order_acquire);
	while (current != 0 && !p_count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel)) {
	}
}

static void _lower_lock_count_if_alive(ObjectID p_id) {
	Object *object = ObjectDB::get_instance(p_id);
	if (object) {
		object->_unlock_after_call();
	}
}

void Object::_unlock_after_call() {
	uint32_t current = lock_count.load(std::memory_order_acquire);
	while (current != 0 && !lock_count.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
	}
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (_is_free_method(p_method)) {
		// Neither the script nor the class is asked.
		if (p_argcount >= 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = 0;
			return Variant();
		}
		if (is_ref_counted()) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		if (lock_count.load(std::memory_order_acquire) < 2) {
			memdelete(this);
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		r_error.argument = 0;
		ERR_FAIL_V_MSG(Variant(), "Object is locked and can't be freed.");
	}

	// The call may free the object: the id tells whether it is still there afterwards.
	const ObjectID id = instance_id;
	_raise_lock_count(lock_count);

	Variant ret;
	bool answered = false;
	if (script_instance) {
		ret = script_instance->callp(p_method, p_args, p_argcount, r_error);
		// A missing method (or a null instance) lets the class answer; any
		// other outcome, failures included, is the script's.
		answered = r_error.error != Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND && r_error.error != Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	}
	if (!answered) {
		ret = Variant();
		r_error.error = Callable::CallError::CALL_OK;
		MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
		if (method) {
			ret = method->call(this, p_args, p_argcount, r_error);
		} else {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		}
	}

	_lower_lock_count_if_alive(id);
	return ret;
}

Variant Object::callp_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const {
	r_error.error = Callable::CallError::CALL_OK;

	if (_is_free_method(p_method)) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}

	Object *self = const_cast<Object *>(this);
	const ObjectID id = instance_id;
	_raise_lock_count(self->lock_count);

	Variant ret;
	bool answered = false;
	if (script_instance) {
		ret = script_instance->call_const(p_method, p_args, p_argcount, r_error);
		// Missing, null or non-const script methods let the class answer.
		answered = r_error.error == Callable::CallError::CALL_OK || r_error.error == Callable::CallError::CALL_ERROR_INVALID_ARGUMENT || r_error.error == Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS || r_error.error == Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	}
	if (!answered) {
		ret = Variant();
		r_error.error = Callable::CallError::CALL_OK;
		MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
		if (method) {
			if (!method->is_const()) {
				r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
			} else {
				ret = method->call(self, p_args, p_argcount, r_error);
			}
		} else {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		}
	}

	_lower_lock_count_if_alive(id);
	return ret;
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int argc = p_args.size();
	const Variant **argptrs = nullptr;
	if (argc > 0) {
		argptrs = static_cast<const Variant **>(Memory::alloc_static(sizeof(Variant *) * argc));
		for (int i = 0; i < argc; i++) {
			argptrs[i] = &p_args[i];
		}
	}

	Callable::CallError error;
	const Variant ret = callp(p_method, argptrs, argc, error);
	if (error.error != Callable::CallError::CALL_OK) {
		const String text = Variant::get_call_error_text(this, p_method, argptrs, argc, error);
		if (argptrs) {
			Memory::free_static(argptrs);
		}
		ERR_FAIL_V_MSG(Variant(), String("Error calling method from 'callv': ") + text + ".");
	}
	if (argptrs) {
		Memory::free_static(argptrs);
	}
	return ret;
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	if (p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	const StringName method = *p_args[0];
	return callp(method, &p_args[1], p_argcount - 1, r_error);
}

bool Object::has_method(const StringName &p_method) const {
	if (_is_free_method(p_method)) {
		return true;
	}
	if (script_instance && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::has_method(get_class_name(), p_method)) {
		return true;
	}
	if (class_tags & CLASS_TAG_SCRIPT) {
		return static_cast<const Script *>(this)->has_static_method(p_method);
	}
	return false;
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (_is_free_method(p_method)) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return 0;
	}
	bool valid = false;
	int count = 0;
	if (script_instance) {
		count = script_instance->get_method_argument_count(p_method, &valid);
	}
	if (!valid) {
		count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
	}
	if (!valid && (class_tags & CLASS_TAG_SCRIPT)) {
		// A script answers for its own methods, then for those of the scripts it
		// extends. No reference is taken on this object itself: one that no Ref
		// holds yet would be adopted and freed with the reference.
		const Script *self_script = static_cast<const Script *>(this);
		count = self_script->get_script_method_argument_count(p_method, &valid);
		Ref<Script> base = valid ? Ref<Script>() : self_script->get_base_script();
		while (!valid && base.is_valid()) {
			count = base->get_script_method_argument_count(p_method, &valid);
			if (!valid) {
				base = base->get_base_script();
			}
		}
	}
	if (r_is_valid) {
		*r_is_valid = valid;
	}
	return valid ? count : 0;
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (script_instance) {
		script_instance->get_method_list(p_list);
	}
}

void Object::remove_from_object_db() {
	if (instance_id.is_valid()) {
		ObjectDB::remove_instance(this);
		instance_id = ObjectID();
	}
}

String Object::_to_string() {
	return String("<") + String(get_class_name()) + "#" + String::num_int64(int64_t(uint64_t(instance_id))) + ">";
}

String Object::to_string() {
	if (script_instance) {
		bool valid = false;
		const String text = script_instance->to_string(&valid);
		if (valid) {
			return text;
		}
	}
	if (_extension && _extension->to_string) {
		ZVExtensionBool valid = false;
		String text;
		_extension->to_string(_extension_instance, &valid, &text);
		if (valid) {
			return text;
		}
	}
	return _to_string();
}

const ZVType &Object::get_zvtype() const {
	return zvtype_cache ? *zvtype_cache : *_get_class_zvtype();
}

const StringName &Object::get_class_name() const {
	return get_zvtype().get_name();
}

bool Object::is_class_ptr_in_list(const StringName &p_class) const {
	for (const StringName &name : get_zvtype().get_name_hierarchy()) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

bool Object::is_class(const String &p_class) const {
	for (const StringName &name : get_zvtype().get_name_hierarchy()) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

void Object::set_edited(bool p_edited) {
	edited_version++;
	edited = p_edited;
}

void Object::set_inspector_section_unfolded(const String &p_section, bool p_unfolded, bool p_initializing) {
	if (!p_initializing) {
		edited = true;
		edited_version++;
	}
	if (p_unfolded) {
		editor_section_folding.insert(p_section);
	} else {
		editor_section_folding.erase(p_section);
	}
}

bool Object::is_inspector_section_unfolded(const String &p_section) const {
	return editor_section_folding.has(p_section);
}

// ---------------------------------------------------------------------------
// Signals

namespace {

// Takes the signal locks of both ends of a connection in ascending address
// order (a missing one skipped, a shared one taken once); releases them in
// reverse order.
class SignalLockPair {
	Mutex *first = nullptr;
	Mutex *second = nullptr;

public:
	SignalLockPair(Mutex *p_a, Mutex *p_b) {
		if (p_a == p_b) {
			p_b = nullptr;
		}
		if (p_a == nullptr) {
			p_a = p_b;
			p_b = nullptr;
		}
		if (p_b && std::less<Mutex *>()(p_b, p_a)) {
			Mutex *swap = p_a;
			p_a = p_b;
			p_b = swap;
		}
		first = p_a;
		second = p_b;
		if (first) {
			first->lock();
		}
		if (second) {
			second->lock();
		}
	}
	~SignalLockPair() {
		if (second) {
			second->unlock();
		}
		if (first) {
			first->unlock();
		}
	}
	SignalLockPair(const SignalLockPair &) = delete;
	SignalLockPair &operator=(const SignalLockPair &) = delete;
};

// The one-object form, for an optional lock.
class SignalLock {
	Mutex *mutex;

public:
	explicit SignalLock(Mutex *p_mutex) :
			mutex(p_mutex) {
		if (mutex) {
			mutex->lock();
		}
	}
	~SignalLock() {
		if (mutex) {
			mutex->unlock();
		}
	}
	SignalLock(const SignalLock &) = delete;
	SignalLock &operator=(const SignalLock &) = delete;
};

} // namespace

bool Object::Connection::operator<(const Connection &p_conn) const {
	if (signal == p_conn.signal) {
		return callable < p_conn.callable;
	}
	return signal < p_conn.signal;
}

Object::Connection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = int64_t(flags);
	return d;
}

Object::Connection::Connection(const Variant &p_variant) {
	const Dictionary d = p_variant;
	if (d.has("signal")) {
		signal = d["signal"];
	}
	if (d.has("callable")) {
		callable = d["callable"];
	}
	if (d.has("flags")) {
		flags = uint32_t(int64_t(d["flags"]));
	}
}

bool Object::_class_has_signal(const StringName &p_name) const {
	return get_zvtype().get_signal_map().has(p_name);
}

// Whether the attached script declares the signal; false without a script.
static bool _script_has_signal(const ScriptInstance *p_instance, const StringName &p_name) {
	if (p_instance == nullptr) {
		return false;
	}
	const Ref<Script> script = p_instance->get_script();
	return script.is_valid() && script->has_script_signal(p_name);
}

void Object::_add_incoming(Object *p_target, ConnectionSlot &p_slot) {
	if (p_target->incoming_connections == nullptr) {
		p_target->incoming_connections = memnew(List<Connection>);
	}
	p_slot.incoming_entry = p_target->incoming_connections->push_back(p_slot.connection);
}

void Object::_erase_incoming(Object *p_target, List<Connection>::Element *p_entry) {
	if (p_target->incoming_connections == nullptr || p_entry == nullptr) {
		return;
	}
	p_target->incoming_connections->erase(p_entry);
	if (p_target->incoming_connections->is_empty()) {
		memdelete(p_target->incoming_connections);
		p_target->incoming_connections = nullptr;
	}
}

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, String("Cannot connect to '") + String(p_signal) + "': the provided callable is null.");

	Object *target_object = p_callable.get_object();
	SignalLockPair locks(signal_lock, target_object ? target_object->signal_lock : nullptr);

	if (p_callable.is_standard()) {
		// A standard callable with a live target is not tested further.
		ERR_FAIL_NULL_V_MSG(target_object, ERR_INVALID_PARAMETER, String("Cannot connect to '") + String(p_signal) + "' to callable '" + String(p_callable) + "': the callable object is null.");
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, String("Cannot connect to '") + String(p_signal) + "': the provided callable is not valid: '" + String(p_callable) + "'.");
	}

	SignalEntry *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		// While the script does not compile, any name is accepted: its signals are unknown.
		bool signal_is_valid = _class_has_signal(p_signal);
		if (!signal_is_valid && script_instance) {
			const Ref<Script> script = script_instance->get_script();
			signal_is_valid = script.is_valid() && (script->has_script_signal(p_signal) || !script->is_valid());
		}
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, String("In Object of type '") + String(get_class_name()) + "': Attempt to connect nonexistent signal '" + String(p_signal) + "' to callable '" + String(p_callable) + "'.");
		signal_map.insert(p_signal, SignalEntry());
		s = signal_map.getptr(p_signal);
	}

	const Callable &base = *p_callable.get_comparison_base();
	ConnectionSlot *existing = s->slot_map.getptr(base);
	if (existing) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->connect_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, String("Signal '") + String(p_signal) + "' is already connected to given callable '" + String(p_callable) + "' in that object.");
	}

	ConnectionSlot slot;
	slot.connection.signal = ::Signal(this, p_signal);
	slot.connection.callable = p_callable;
	slot.connection.flags = p_flags;
	slot.connect_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	if (target_object) {
		_add_incoming(target_object, slot);
	}
	s->slot_map.insert(base, slot);
	return OK;
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, String("Cannot disconnect from '") + String(p_signal) + "': the provided callable is null.");

	Object *target_object = p_callable.get_object();
	SignalLockPair locks(signal_lock, target_object ? target_object->signal_lock : nullptr);

	SignalEntry *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _class_has_signal(p_signal) || _script_has_signal(script_instance, p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, String("Attempt to disconnect a nonexistent connection from '") + to_string() + "'. Signal: '" + String(p_signal) + "', callable: '" + String(p_callable) + "'.");
	}
	ERR_FAIL_NULL_V_MSG(s, false, String("Disconnecting nonexistent signal '") + String(p_signal) + "' in '" + to_string() + "'.");

	ConnectionSlot *slot = s->slot_map.getptr(*p_callable.get_comparison_base());
	if (slot == nullptr) {
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false", String("Attempt to disconnect a nonexistent connection from '") + to_string() + "'. Signal: '" + String(p_signal) + "', callable: '" + String(p_callable) + "'.");
		return false;
	}

	if (!p_force) {
		slot->connect_count--;
		if (slot->connect_count > 0) {
			return false;
		}
	}

	if (target_object && slot->incoming_entry) {
		_erase_incoming(target_object, slot->incoming_entry);
	}

	s->slot_map.erase(*p_callable.get_comparison_base());
	if (s->slot_map.is_empty() && _class_has_signal(p_signal)) {
		// Class signals keep an entry only while connected.
		signal_map.erase(p_signal);
	}
	return true;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, String("Cannot determine if connected to '") + String(p_signal) + "': the provided callable is null.");
	SignalLock lock(signal_lock);
	const SignalEntry *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		if (_class_has_signal(p_signal) || _script_has_signal(script_instance, p_signal)) {
			return false;
		}
		ERR_FAIL_V_MSG(false, String("Nonexistent signal: '") + String(p_signal) + "'.");
	}
	return s->slot_map.has(*p_callable.get_comparison_base());
}

bool Object::has_connections(const StringName &p_signal) const {
	SignalLock lock(signal_lock);
	const SignalEntry *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		if (_class_has_signal(p_signal) || _script_has_signal(script_instance, p_signal)) {
			return false;
		}
		ERR_FAIL_V_MSG(false, String("Nonexistent signal: '") + String(p_signal) + "'.");
	}
	return !s->slot_map.is_empty();
}

// Whether a failed immediate call from a signal is worth a report.
static bool _should_report_signal_call_error(const Callable &p_callable, uint32_t p_flags, const Callable::CallError &p_error) {
	const Object *target = p_callable.get_object();
	if (target == nullptr) {
		return true;
	}
	if ((p_flags & Object::CONNECT_PERSIST) && _engine_is_editor_hint()) {
		// Saved connections to scripts that don't run in the editor fail there by design.
		const Ref<Script> script = target->get_script();
		if (script.is_valid() && !script->is_tool()) {
			return false;
		}
	}
	// Calls into classes that are not registered (script-only handlers of a
	// missing method) stay silent.
	if (p_error.error == Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND && !ClassDB::class_exists(target->get_class_name())) {
		return false;
	}
	return true;
}

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (signals_blocked) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	constexpr int STACK_CONNECTIONS = 5;
	Callable stack_callables[STACK_CONNECTIONS];
	uint32_t stack_flags[STACK_CONNECTIONS];
	Callable *callables = stack_callables;
	uint32_t *flags = stack_flags;
	int count = 0;

	{
		SignalLock lock(signal_lock);
		const SignalEntry *s = signal_map.getptr(p_name);
		if (s == nullptr) {
			// A class signal without connections is not an error; a name the
			// script does not declare either is.
			if (!_class_has_signal(p_name) && script_instance) {
				const Ref<Script> script = script_instance->get_script();
				if (script.is_null() || !script->has_script_signal(p_name)) {
					_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!signal_is_valid && script_instance && !script_instance->get_script()->has_script_signal(p_name)\" is true. Returning: ERR_UNAVAILABLE", String("Can't emit non-existing signal \"") + String(p_name) + "\".");
				}
			}
			return ERR_UNAVAILABLE;
		}
		count = int(s->slot_map.size());
		if (count > STACK_CONNECTIONS) {
			callables = static_cast<Callable *>(Memory::alloc_static(sizeof(Callable) * count));
			flags = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * count));
			for (int i = 0; i < count; i++) {
				::new (&callables[i]) Callable;
			}
		}
		int i = 0;
		for (const KeyValue<Callable, ConnectionSlot> &E : s->slot_map) {
			callables[i] = E.value.connection.callable;
			flags[i] = E.value.connection.flags;
			i++;
		}
	}

	// One-shot connections go before any handler runs, so a handler that
	// emits again no longer reaches them.
	for (int i = 0; i < count; i++) {
		if ((flags[i] & CONNECT_ONE_SHOT) && !((flags[i] & CONNECT_PERSIST) && _engine_is_editor_hint())) {
			_disconnect(p_name, callables[i]);
		}
	}

	const ObjectID self_id = instance_id;
	_raise_lock_count(lock_count);
	RefCounted *self_ref = is_ref_counted() ? static_cast<RefCounted *>(this) : nullptr;
	if (self_ref) {
		self_ref->reference();
	}

	Error result = OK;
	{
		const Variant source = Variant(static_cast<const Object *>(this));
		// Shared by every connection that appends the source.
		LocalVector<const Variant *> append_args;

		for (int i = 0; i < count; i++) {
			const Callable &callable = callables[i];
			if (!callable.is_valid()) {
				continue; // Target gone or method missing: not a failure.
			}

			const Variant **args = p_args;
			int argc = p_argcount;
			if (flags[i] & CONNECT_APPEND_SOURCE_OBJECT) {
				const int k = p_argcount - callable.get_unbound_arguments_count();
				if (k >= 0) {
					// The source stays the last argument that survives unbinding.
					append_args.resize(uint32_t(p_argcount + 1));
					for (int j = 0; j < k; j++) {
						append_args[j] = p_args[j];
					}
					append_args[k] = &source;
					for (int j = k; j < p_argcount; j++) {
						append_args[j + 1] = p_args[j];
					}
					args = append_args.ptr();
					argc = p_argcount + 1;
				}
			}

			if (flags[i] & CONNECT_DEFERRED) {
				CallQueue *queue = MessageQueue::get_singleton();
				if (queue) {
					(void)queue->push_callablep(callable, args, argc, true);
				}
				continue;
			}

			// A handler may have freed a non-counted emitter: it is resolved
			// again before each access.
			Object *self = ObjectDB::get_instance(self_id);
			if (self) {
				self->emitting = true;
			}
			Callable::CallError ce;
			Variant ret;
			callable.callp(args, argc, ret, ce);
			self = ObjectDB::get_instance(self_id);
			if (self) {
				self->emitting = false;
			}
			if (ce.error != Callable::CallError::CALL_OK && _should_report_signal_call_error(callable, flags[i], ce)) {
				ERR_PRINT(String("Error calling from signal '") + String(p_name) + "' to callable: " + Variant::get_callable_error_text(callable, args, argc, ce) + ".");
				result = ERR_METHOD_NOT_FOUND;
			}
		}
	}

	if (callables != stack_callables) {
		for (int i = 0; i < count; i++) {
			callables[i].~Callable();
		}
		Memory::free_static(callables);
		Memory::free_static(flags);
	}

	if (self_ref && self_ref->unreference()) {
		memdelete(self_ref);
	}
	_lower_lock_count_if_alive(self_id);
	return result;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (unlikely(p_argcount < 1)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	if (unlikely(p_args[0]->get_type() != Variant::STRING_NAME && p_args[0]->get_type() != Variant::STRING)) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName signal = *p_args[0];
	const Variant **args = p_argcount > 1 ? &p_args[1] : nullptr;
	return emit_signalp(signal, args, p_argcount - 1);
}

void Object::notify_property_list_changed() {
	(void)emit_signalp(StringName("property_list_changed"), nullptr, 0);
}

bool Object::has_signal(const StringName &p_name) const {
	if (_script_has_signal(script_instance, p_name)) {
		return true;
	}
	if (_class_has_signal(p_name)) {
		return true;
	}
	return has_user_signal(p_name);
}

bool Object::has_user_signal(const StringName &p_name) const {
	SignalLock lock(signal_lock);
	const SignalEntry *s = signal_map.getptr(p_name);
	return s && !s->user_signal.name.is_empty();
}

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	if (_class_has_signal(p_signal.name)) {
		_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"get_zvtype().get_signal_map(false).has(p_signal.name)\" is true.", String("User signal's name conflicts with a built-in signal of '") + String(get_class_name()) + "'.");
		return;
	}
	SignalLock lock(signal_lock);
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), String("Trying to add already existing signal '") + p_signal.name + "'.");
	SignalEntry s;
	s.user_signal = p_signal;
	signal_map.insert(p_signal.name, s);
}

void Object::_add_user_signal(const String &p_name, const Array &p_arguments) {
	SignalLock lock(signal_lock);
	MethodInfo mi;
	mi.name = p_name;
	for (int i = 0; i < p_arguments.size(); i++) {
		const Dictionary d = p_arguments[i];
		PropertyInfo param;
		if (d.has("name")) {
			param.name = d["name"];
		}
		if (d.has("type")) {
			param.type = Variant::Type(int64_t(d["type"]));
		}
		mi.arguments.push_back(param);
	}
	const StringName name = p_name;
	const bool existed = signal_map.has(name);
	add_user_signal(mi);
	// Only an entry this call created becomes removable: a refused add
	// leaves the existing entry as it was.
	SignalEntry *s = existed ? nullptr : signal_map.getptr(name);
	if (s) {
		s->removable = true;
	}
}

void Object::_remove_user_signal(const StringName &p_name) {
	LocalVector<Callable> keys;
	LocalVector<List<Connection>::Element *> entries;
	{
		SignalLock lock(signal_lock);
		SignalEntry *s = signal_map.getptr(p_name);
		ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
		ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
		for (const KeyValue<Callable, ConnectionSlot> &E : s->slot_map) {
			keys.push_back(E.key);
			entries.push_back(E.value.incoming_entry);
		}
		signal_map.erase(p_name);
	}
	// Each target's lock is taken alone, with this object's released.
	for (uint32_t i = 0; i < keys.size(); i++) {
		Object *target = keys[i].get_object();
		if (target == nullptr) {
			continue;
		}
		SignalLock target_lock(target->signal_lock);
		_erase_incoming(target, entries[i]);
	}
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	SignalLock lock(signal_lock);
	if (script_instance) {
		const Ref<Script> script = script_instance->get_script();
		if (script.is_valid()) {
			script->get_script_signal_list(p_signals);
		}
	}
	if (ClassDB::class_exists(get_class_name())) {
		ClassDB::get_signal_list(get_class_name(), p_signals);
	}
	for (const KeyValue<StringName, SignalEntry> &E : signal_map) {
		if (!E.value.user_signal.name.is_empty()) {
			p_signals->push_back(E.value.user_signal);
		}
	}
}

void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
	SignalLock lock(signal_lock);
	const SignalEntry *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		return;
	}
	for (const KeyValue<Callable, ConnectionSlot> &E : s->slot_map) {
		p_connections->push_back(E.value.connection);
	}
}

void Object::get_all_signal_connections(List<Connection> *p_connections) const {
	SignalLock lock(signal_lock);
	for (const KeyValue<StringName, SignalEntry> &E : signal_map) {
		for (const KeyValue<Callable, ConnectionSlot> &F : E.value.slot_map) {
			p_connections->push_back(F.value.connection);
		}
	}
}

int Object::get_persistent_signal_connection_count() const {
	SignalLock lock(signal_lock);
	int count = 0;
	for (const KeyValue<StringName, SignalEntry> &E : signal_map) {
		for (const KeyValue<Callable, ConnectionSlot> &F : E.value.slot_map) {
			if (F.value.connection.flags & CONNECT_PERSIST) {
				count++;
			}
		}
	}
	return count;
}

uint32_t Object::get_signal_connection_flags(const StringName &p_name, const Callable &p_callable) const {
	SignalLock lock(signal_lock);
	const SignalEntry *s = signal_map.getptr(p_name);
	if (s == nullptr) {
		return 0;
	}
	// Looked up by the callable's comparison base, like every other query,
	// so a wrapper that is_connected accepts also gives its flags.
	const ConnectionSlot *slot = s->slot_map.getptr(*p_callable.get_comparison_base());
	return slot ? slot->connection.flags : 0;
}

void Object::get_signals_connected_to_this(List<Connection> *p_connections) const {
	SignalLock lock(signal_lock);
	if (incoming_connections == nullptr) {
		return;
	}
	for (const Connection &c : *incoming_connections) {
		p_connections->push_back(c);
	}
}

static TypedArray<Dictionary> _dictionary_array() {
	return TypedArray<Dictionary>();
}

TypedArray<Dictionary> Object::_get_signal_list() const {
	List<MethodInfo> signals;
	get_signal_list(&signals);
	TypedArray<Dictionary> ret = _dictionary_array();
	for (const MethodInfo &mi : signals) {
		ret.push_back(mi.to_dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_signal_connection_list(const StringName &p_signal) const {
	List<Connection> connections;
	get_all_signal_connections(&connections);
	TypedArray<Dictionary> ret = _dictionary_array();
	for (const Connection &c : connections) {
		if (c.signal.get_name() == p_signal) {
			ret.push_back(c);
		}
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_incoming_connections() const {
	TypedArray<Dictionary> ret = _dictionary_array();
	SignalLock lock(signal_lock);
	if (incoming_connections) {
		for (const Connection &c : *incoming_connections) {
			ret.push_back(c);
		}
	}
	return ret;
}

void Object::_clear_signals_on_destruction() {
	// Outgoing: drop the copies held by every target; no handler is called.
	while (!signal_map.is_empty()) {
		SignalEntry &s = signal_map.begin()->value;
		for (const KeyValue<Callable, ConnectionSlot> &E : s.slot_map) {
			Object *target = E.value.connection.callable.get_object();
			if (target == nullptr) {
				continue;
			}
			SignalLockPair locks(signal_lock, target->signal_lock);
			_erase_incoming(target, E.value.incoming_entry);
		}
		const StringName name = signal_map.begin()->key;
		signal_map.erase(name);
	}

	// Incoming: each source forgets its connection to this object.
	while (incoming_connections) {
		const Connection c = incoming_connections->front()->get();
		Object *source = c.signal.get_object();
		const bool removed = source && source->_disconnect(c.signal.get_name(), c.callable, true);
		if (!removed && incoming_connections) {
			// Make sure the loop advances whatever the source answered.
			incoming_connections->erase(incoming_connections->front());
			if (incoming_connections->is_empty()) {
				memdelete(incoming_connections);
				incoming_connections = nullptr;
			}
		}
	}
}

// ---------------------------------------------------------------------------
// ObjectDB

static String _leak_count_message(uint32_t p_count) {
	return String::num_int64(p_count) + " ObjectDB " + (p_count == 1 ? "instance was" : "instances were") + " leaked at exit (run with `--verbose` for details).";
}

ObjectSlot *ObjectDB::object_slots = nullptr;
uint32_t ObjectDB::slot_count = 0;
uint32_t ObjectDB::slot_max = 0;
uint64_t ObjectDB::validator_counter = 0;
SpinLock ObjectDB::spin_lock;

ObjectID ObjectDB::add_instance(Object *p_object) {
	spin_lock.lock();
	if (unlikely(slot_count == slot_max)) {
		CRASH_COND(slot_count == (1 << 24));
		const uint32_t new_slot_max = slot_max > 0 ? slot_max * 2 : 1;
		object_slots = static_cast<ObjectSlot *>(Memory::realloc_static(object_slots, sizeof(ObjectSlot) * new_slot_max));
		for (uint32_t i = slot_max; i < new_slot_max; i++) {
			object_slots[i].bits = 0;
			object_slots[i].set_next_free(i);
			object_slots[i].object = nullptr;
		}
		slot_max = new_slot_max;
	}

	const uint32_t slot = object_slots[slot_count].get_next_free();
	if (unlikely(object_slots[slot].object != nullptr)) {
		spin_lock.unlock();
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].object != nullptr\" is true. Returning: ObjectID()", "");
		return ObjectID();
	}
	object_slots[slot].object = p_object;
	object_slots[slot].set_is_ref_counted(p_object->is_ref_counted());

	validator_counter = (validator_counter + 1) & ObjectSlot::VALIDATOR_MASK;
	if (unlikely(validator_counter == 0)) {
		validator_counter = 1; // 0 marks a free slot.
	}
	object_slots[slot].set_validator(validator_counter);

	uint64_t id = validator_counter;
	id <<= SLOT_BITS;
	id |= uint64_t(slot);
	if (p_object->is_ref_counted()) {
		id |= ObjectSlot::REF_COUNTED_BIT;
	}

	slot_count++;
	spin_lock.unlock();
	return ObjectID(id);
}

void ObjectDB::remove_instance(Object *p_object) {
	const uint64_t id = p_object->get_instance_id();
	const uint64_t validator = (id >> SLOT_BITS) & VALIDATOR_MASK;

	spin_lock.lock();
	const uint32_t slot = uint32_t(id & SLOT_MASK);
	if (unlikely(slot >= slot_max)) {
		// The table was released by cleanup: an object that outlived the leak report.
		spin_lock.unlock();
		return;
	}
	if (unlikely(object_slots[slot].object != p_object)) {
		spin_lock.unlock();
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].object != p_object\" is true.", "");
		return;
	}
	if (unlikely(object_slots[slot].get_validator() != validator)) {
		spin_lock.unlock();
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].validator != validator\" is true.", "");
		return;
	}

	// The freed slot is the next one handed out.
	slot_count--;
	object_slots[slot_count].set_next_free(slot);
	object_slots[slot].set_validator(0);
	object_slots[slot].set_is_ref_counted(false);
	object_slots[slot].object = nullptr;
	spin_lock.unlock();
}

void ObjectDB::debug_objects(DebugFunc p_func, void *p_user_data) {
	spin_lock.lock();
	for (uint32_t i = 0, seen = 0; i < slot_max && seen < slot_count; i++) {
		if (object_slots[i].get_validator() != 0) {
			p_func(object_slots[i].object, p_user_data);
			seen++;
		}
	}
	spin_lock.unlock();
}

int ObjectDB::get_object_count() {
	return int(slot_count);
}

uint32_t ObjectDB::get_slot_max() {
	return slot_max;
}

// The text of a path bind's answer for a leaked object.
static String _leaked_path(MethodBind *p_bind, Object *p_object) {
	Callable::CallError ce;
	return String(p_bind->call(p_object, nullptr, 0, ce));
}

void ObjectDB::cleanup() {
	// Looked up before the table is locked: the class database has its own lock.
	MethodBind *node_get_path = nullptr;
	MethodBind *resource_get_path = nullptr;
	if (is_print_verbose_enabled()) {
		const StringName get_path("get_path");
		node_get_path = ClassDB::get_method(StringName("Node"), get_path);
		resource_get_path = ClassDB::get_method(StringName("Resource"), get_path);
	}

	spin_lock.lock();
	if (slot_count > 0) {
		WARN_PRINT(_leak_count_message(slot_count));
		if (is_print_verbose_enabled()) {
			for (uint32_t i = 0, seen = 0; i < slot_max && seen < slot_count; i++) {
				if (object_slots[i].get_validator() == 0) {
					continue;
				}
				seen++;
				Object *obj = object_slots[i].object;
				String extra_info;
				if (node_get_path && obj->is_class("Node")) {
					extra_info += " - Node path: " + _leaked_path(node_get_path, obj);
				}
				if (resource_get_path && obj->is_class("Resource")) {
					extra_info += " - Resource path: " + _leaked_path(resource_get_path, obj);
				}
				if (obj->is_class("RefCounted")) {
					extra_info += " - Reference count: " + String::num_int64(static_cast<RefCounted *>(obj)->get_reference_count());
				}
				print_line("Leaked instance: " + String(obj->get_zvtype().get_name()) + ":" + String::num_uint64(uint64_t(obj->get_instance_id())) + extra_info);
			}
			print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
		}
	}
	if (object_slots) {
		Memory::free_static(object_slots);
	}
	object_slots = nullptr;
	slot_count = 0;
	slot_max = 0;
	spin_lock.unlock();
}

// ---------------------------------------------------------------------------
// Properties, metadata and script

void _zvclass_append_class_properties(const ZVType *p_type, List<PropertyInfo> *p_list, const Object *p_validator) {
	const StringName &name = p_type->get_name();
	p_list->push_back(PropertyInfo(Variant::NIL, name, PROPERTY_HINT_NONE, name, PROPERTY_USAGE_CATEGORY));
	ClassDB::get_property_list_wrapper(name, p_list, true, p_validator);
}

template <typename C>
static Array _property_list_to_array(const C &p_list) {
	Array array;
	array.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const PropertyInfo &pi : p_list) {
		array.push_back(pi.to_dictionary());
	}
	return array;
}

Array property_list_to_array(const List<PropertyInfo> &p_list) {
	return _property_list_to_array(p_list);
}

Array property_list_to_array(const Vector<PropertyInfo> &p_list) {
	return _property_list_to_array(p_list);
}

static const StringName &_script_name() {
	static const StringName name("script");
	return name;
}

static const String &_metadata_prefix() {
	static const String prefix("metadata/");
	return prefix;
}

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	edited = true;

	if (script_instance && script_instance->set(p_name, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (_extension && _extension->set && _extension->set(_extension_instance, &p_name, &p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		return;
	}

	if (p_name == _script_name()) {
		set_script(p_value);
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	Variant **meta_value = metadata_properties.getptr(p_name);
	if (meta_value) {
		**meta_value = p_value;
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	// Only now is the name's text worth building.
	const String text = p_name;
	if (text.begins_with(_metadata_prefix())) {
		set_meta(StringName(text.substr(_metadata_prefix().length())), p_value);
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (script_instance) {
		bool valid = false;
		script_instance->property_set_fallback(p_name, p_value, &valid);
		if (valid) {
			if (r_valid) {
				*r_valid = true;
			}
			return;
		}
	}

	const bool handled = _set_chain(p_name, p_value);
	if (r_valid) {
		*r_valid = handled;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant ret;
	bool valid = true;
	if (script_instance && script_instance->get(p_name, ret)) {
		// Answered by the script.
	} else if (_extension && _extension->get && _extension->get(_extension_instance, &p_name, &ret)) {
		// Answered by the extension class.
	} else if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		// Answered by a declared property, constant, method or signal.
	} else if (p_name == _script_name()) {
		ret = get_script();
	} else if (Variant *const *meta_value = metadata_properties.getptr(p_name)) {
		ret = **meta_value;
	} else {
		bool fallback_valid = false;
		if (script_instance) {
			ret = script_instance->property_get_fallback(p_name, &fallback_valid);
		}
		if (!fallback_valid && !_get_chain(p_name, ret)) {
			ret = Variant();
			valid = false;
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}

void Object::set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		set(p_key.operator StringName(), p_value, r_valid);
	}
}

Variant Object::get_keyed(const Variant &p_key, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		return get(p_key.operator StringName(), r_valid);
	}
	return Variant();
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}

	bool local_valid = false;
	bool &valid = r_valid ? *r_valid : local_valid;

	// Members of value types are written into copies, each copy then written back into its parent.
	List<Variant> value_stack;
	value_stack.push_back(get(p_names[0], &valid));
	if (!valid) {
		value_stack.clear();
		return;
	}

	for (int i = 1; i < p_names.size() - 1; i++) {
		value_stack.push_back(value_stack.back()->get().get_named(p_names[i], valid));
		if (!valid) {
			value_stack.clear();
			return;
		}
	}

	value_stack.push_back(p_value);

	for (int i = p_names.size() - 1; i > 0; i--) {
		value_stack.back()->prev()->get().set_named(p_names[i], value_stack.back()->get(), valid);
		value_stack.pop_back();
		if (!valid) {
			value_stack.clear();
			return;
		}
	}

	set(p_names[0], value_stack.back()->get(), &valid);
	value_stack.pop_back();

	ERR_FAIL_COND(!value_stack.is_empty());
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	bool valid = false;
	Variant current = get(p_names[0], &valid);
	for (int i = 1; valid && i < p_names.size(); i++) {
		current = current.get_named(p_names[i], valid);
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

Variant::Type Object::get_declared_property_type(const StringName &p_name, bool *r_valid) const {
	bool valid = false;
	const Variant::Type type = ClassDB::get_property_type(get_class_name(), p_name, &valid);
	if (valid) {
		if (r_valid) {
			*r_valid = true;
		}
		return type;
	}
	if (script_instance) {
		return script_instance->get_property_type(p_name, r_valid);
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant::NIL;
}

Variant::Type Object::get_declared_property_type_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_names.is_empty()) {
		return Variant::NIL;
	}
	bool valid = false;
	const Variant::Type type = get_declared_property_type(p_names[0], &valid);
	if (!valid) {
		return Variant::NIL;
	}

	Callable::CallError ce;
	Variant probe;
	Variant::construct(type, probe, nullptr, 0, ce);
	for (int i = 1; i < p_names.size(); i++) {
		const Variant::Type probe_type = probe.get_type();
		// The members of containers and objects depend on the value, not the type.
		if (probe_type == Variant::OBJECT || probe_type == Variant::DICTIONARY || probe_type == Variant::ARRAY) {
			return Variant::NIL;
		}
		const Variant member = probe.get_named(p_names[i], valid);
		if (!valid) {
			return Variant::NIL;
		}
		probe = member;
	}
	if (r_valid) {
		*r_valid = true;
	}
	return probe.get_type();
}

// An extension's property record as the engine's description.
static PropertyInfo _property_from_extension(const ExtensionPropertyInfo &p_info) {
	PropertyInfo pi;
	pi.type = Variant::Type(p_info.type);
	if (p_info.name) {
		pi.name = *static_cast<const StringName *>(p_info.name);
	}
	if (p_info.class_name) {
		pi.class_name = *static_cast<const StringName *>(p_info.class_name);
	}
	pi.hint = PropertyHint(p_info.hint);
	if (p_info.hint_string) {
		pi.hint_string = *static_cast<const String *>(p_info.hint_string);
	}
	pi.usage = p_info.usage;
	return pi;
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (script_instance && p_reversed) {
		script_instance->get_property_list(p_list);
	}

	if (_extension) {
		const ObjectZVExtension *current = _extension;
		while (current) {
			p_list->push_back(PropertyInfo(Variant::NIL, current->class_name, PROPERTY_HINT_NONE, current->class_name, PROPERTY_USAGE_CATEGORY));
			ClassDB::get_property_list(current->class_name, p_list, true, this);
			if (current->get_property_list && !_extension->is_placeholder) {
				uint32_t count = 0;
				const ExtensionPropertyInfo *list = current->get_property_list(_extension_instance, &count);
				for (uint32_t i = 0; i < count; i++) {
					p_list->push_back(_property_from_extension(list[i]));
				}
				if (current->free_property_list2) {
					current->free_property_list2(_extension_instance, list, count);
				} else if (current->free_property_list) {
					current->free_property_list(_extension_instance, list);
				}
			}
			current = current->parent;
		}
	}

	_get_property_list_chain(p_list, p_reversed);

	uint32_t script_usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_NEVER_DUPLICATE;
	if (!is_class_ptr_in_list(StringName("Script"))) {
		script_usage |= PROPERTY_USAGE_EDITOR;
	}
	p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", script_usage));

	if (script_instance && !p_reversed) {
		script_instance->get_property_list(p_list);
	}

	for (const KeyValue<StringName, Variant> &E : metadata) {
		PropertyInfo pi(E.value.get_type(), _metadata_prefix() + String(E.key));
		if (E.value.get_type() == Variant::OBJECT) {
			pi.hint = PROPERTY_HINT_RESOURCE_TYPE;
			const Object *object = ObjectDB::get_instance(E.value.operator ObjectID());
			if (object && object->has_class_tags(CLASS_TAG_SCRIPT)) {
				pi.hint_string = "Script";
				pi.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				pi.hint_string = "Resource";
			}
		}
		p_list->push_back(pi);
	}
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_property_chain(p_property);

	if (_extension && _extension->validate_property) {
		// The record points into the description itself, except for the name, which crosses as a StringName.
		const StringName name = p_property.name;
		ExtensionPropertyInfo info;
		info.type = uint32_t(p_property.type);
		info.name = &name;
		info.class_name = &p_property.class_name;
		info.hint = uint32_t(p_property.hint);
		info.hint_string = &p_property.hint_string;
		info.usage = p_property.usage;
		if (_extension->validate_property(_extension_instance, &info)) {
			p_property.type = Variant::Type(info.type);
			p_property.name = *static_cast<const StringName *>(info.name);
			p_property.class_name = *static_cast<const StringName *>(info.class_name);
			p_property.hint = PropertyHint(info.hint);
			p_property.hint_string = *static_cast<const String *>(info.hint_string);
			p_property.usage = info.usage;
		}
	}

	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (script_instance && script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (_extension && _extension->property_can_revert && _extension->property_can_revert(_extension_instance, &p_name)) {
		return true;
	}
	return _property_can_revert_chain(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (script_instance && script_instance->property_get_revert(p_name, ret)) {
		return ret;
	}
	if (_extension && _extension->property_get_revert && _extension->property_get_revert(_extension_instance, &p_name, &ret)) {
		return ret;
	}
	if (_property_get_revert_chain(p_name, ret)) {
		return ret;
	}
	return Variant();
}

bool Object::has_meta(const StringName &p_name) const {
	return metadata.has(p_name);
}

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (metadata.has(p_name)) {
			metadata.erase(p_name);
			const String key = p_name;
			metadata_properties.erase(StringName(_metadata_prefix() + key));
			if (!key.begins_with("_")) {
				notify_property_list_changed();
			}
		}
		return;
	}

	Variant *value = metadata.getptr(p_name);
	if (value) {
		*value = p_value;
		return;
	}

	ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), vformat("Invalid metadata identifier: '%s'.", p_name));
	Variant *stored = &metadata.insert(p_name, p_value)->value;
	const String key = p_name;
	metadata_properties[StringName(_metadata_prefix() + key)] = stored;
	if (!key.begins_with("_")) {
		notify_property_list_changed();
	}
}

void Object::remove_meta(const StringName &p_name) {
	set_meta(p_name, Variant());
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	const Variant *value = metadata.getptr(p_name);
	if (value) {
		return *value;
	}
	if (p_default != Variant()) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("The object does not have any 'meta' values with the key '%s'.", p_name));
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Variant> &E : metadata) {
		p_list->push_back(E.key);
	}
}

void Object::copy_meta_from(const Object *p_source) {
	ERR_FAIL_NULL(p_source);
	List<StringName> keys;
	p_source->get_meta_list(&keys);
	for (const StringName &key : keys) {
		set_meta(key, p_source->get_meta(key));
	}
}

void Object::set_script(const Variant &p_script) {
	if (get_script() == p_script) {
		return;
	}
	// Only an object value holding an object counts as a script argument;
	// every other value removes the script.
	Object *object = p_script.get_type() == Variant::OBJECT ? p_script.get_validated_object() : nullptr;
	Ref<Script> s;
	if (object && object->has_class_tags(CLASS_TAG_SCRIPT)) {
		s = p_script;
	}
	if (object) {
		if (s.is_null()) {
			_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"s.is_null()\" is true.", "Cannot set object script. Parameter should be null or a reference to a valid script.");
			return;
		}
		if (s->is_abstract()) {
			_err_print_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"s->is_abstract()\" is true.", vformat("Cannot set object script. Script '%s' should not be abstract.", s->get_path()));
			return;
		}
	}

	_free_script_instance();

	if (s.is_valid()) {
		// Locked like a call while the script runs its creation code, so the
		// object can't be freed under it.
		const ObjectID id = instance_id;
		_raise_lock_count(lock_count);
		if (s->can_instantiate()) {
			script_instance = s->instance_create(this);
		} else if (_engine_is_editor_hint()) {
			// The editor keeps the script's property values without running it.
			script_instance = s->placeholder_instance_create(this);
		}
		unlock_if_alive(id);
	}

	emit_signal(StringName("property_list_changed"));
	emit_signal(StringName("script_changed"));
}

Variant Object::get_script() const {
	if (script_instance == nullptr) {
		return Variant();
	}
	const Ref<Script> script = script_instance->get_script();
	if (script.is_null()) {
		return Variant();
	}
	return Variant(static_cast<const Object *>(script.ptr()));
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	_free_script_instance();
	script_instance = p_instance;
}

bool Object::is_extension_placeholder() const {
	return _extension && _extension->is_placeholder;
}

void Object::unlock_if_alive(ObjectID p_id) {
	_lower_lock_count_if_alive(p_id);
}

void Object::refresh_zvtype_cache() {
	zvtype_cache = _extension ? _extension->zvtype : _get_class_zvtype();
}

void Object::clear_internal_extension() {
	ERR_FAIL_NULL(_extension);

	if (_extension->free_instance) {
		_extension->free_instance(_extension->class_userdata, _extension_instance);
	}
	_extension = nullptr;
	_extension_instance = nullptr;
	zvtype_cache = _get_class_zvtype();

	{
		// The library's own wrapper is the first binding; it goes with the library.
		MutexLock<BinaryMutex> lock(instance_binding_lock);
		if (_instance_bindings) {
			if (_instance_bindings[0].free_callback) {
				_instance_bindings[0].free_callback(_instance_bindings[0].token, this, _instance_bindings[0].binding);
			}
			_instance_bindings[0] = InstanceBinding();
		}
	}

	for (VirtualMethodTracker *tracker = virtual_method_trackers; tracker; tracker = tracker->next) {
		*tracker->method = nullptr;
	}
	_free_virtual_method_trackers();
}

void Object::reset_internal_extension(ObjectZVExtension *p_extension) {
	ERR_FAIL_COND(_extension != nullptr);
	if (p_extension == nullptr) {
		return;
	}
	if (p_extension->recreate_instance) {
		_extension_instance = p_extension->recreate_instance(p_extension->class_userdata, this);
		if (_extension_instance) {
			_extension = p_extension;
			zvtype_cache = p_extension->zvtype;
			return;
		}
	} else {
		_extension_instance = nullptr;
	}
	ERR_FAIL_NULL_MSG(_extension_instance, "Unable to recreate ZVExtension instance - does this extension support hot reloading?");
}

void Object::lookup_extension_virtual(uint32_t p_compat_hash, void **p_cell, const StringName &p_name, bool p_legacy) {
	ERR_FAIL_NULL(_extension);
	ERR_FAIL_NULL(p_cell);
	const ObjectZVExtension *ext = _extension;
	void *found = nullptr;
	if (ext->get_virtual_call_data_func && ext->call_virtual_with_data_func) {
		found = ext->get_virtual_call_data_func(ext->class_userdata, &p_name, p_compat_hash);
	} else if (ext->get_virtual_func) {
		found = reinterpret_cast<void *>(ext->get_virtual_func(ext->class_userdata, &p_name, p_compat_hash));
	} else {
		// A virtual whose signature changed over time must be found by hash:
		// the name alone could pick an implementation of the old signature.
		const bool needs_hash = !p_legacy && !ClassDB::get_virtual_method_compatibility_hashes(get_class_name(), p_name).is_empty();
		if (!needs_hash) {
			if (ext->get_virtual_call_data && ext->call_virtual_with_data_func) {
				found = ext->get_virtual_call_data(ext->class_userdata, &p_name);
			} else if (ext->get_virtual) {
				found = reinterpret_cast<void *>(ext->get_virtual(ext->class_userdata, &p_name));
			}
		}
	}

	if (ext->reloadable) {
		VirtualMethodTracker *tracker = memnew(VirtualMethodTracker);
		tracker->method = p_cell;
		tracker->next = virtual_method_trackers;
		virtual_method_trackers = tracker;
	}

	*p_cell = found ? found : reinterpret_cast<void *>(~uintptr_t(0));
}

StringName Object::get_class_name_for_extension_library(const ZVExtension *p_library) const {
	if (_extension && _extension->library == p_library) {
		return _extension->is_placeholder ? get_class_name() : _extension->class_name;
	}
	// Up the type records, which also chain classes the database doesn't know.
	for (const ZVType *type = &get_zvtype(); type; type = type->get_super_type()) {
		if (ClassDB::class_exists(type->get_name()) && ClassDB::is_class_exposed(type->get_name())) {
			return type->get_name();
		}
	}
	return StringName("Object");
}

// ---------------------------------------------------------------------------
// Reference holders

void Object::_holders_referenced() {
	if (script_instance) {
		script_instance->refcount_incremented();
	}
	if (_extension && _extension->reference) {
		_extension->reference(_extension_instance);
	}
	if (_instance_bindings) {
		MutexLock<BinaryMutex> lock(instance_binding_lock);
		for (uint32_t i = 0; i < instance_binding_count; i++) {
			if (_instance_bindings[i].reference_callback) {
				(void)_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, true);
			}
		}
	}
}

bool Object::_holders_unreferenced(bool p_at_zero) {
	// Every holder is told, even once one has already refused.
	bool may_die = p_at_zero;
	if (script_instance && !script_instance->refcount_decremented()) {
		may_die = false;
	}
	if (_extension && _extension->unreference) {
		_extension->unreference(_extension_instance);
	}
	if (_instance_bindings) {
		MutexLock<BinaryMutex> lock(instance_binding_lock);
		for (uint32_t i = 0; i < instance_binding_count; i++) {
			if (_instance_bindings[i].reference_callback && !_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, false)) {
				may_die = false;
			}
		}
	}
	return may_die;
}

// ---------------------------------------------------------------------------
// Instance bindings

// Room for one more entry: the capacity doubles whenever the count reaches a power of two.
static void *_grow_bindings(void *p_bindings, uint32_t p_count, size_t p_entry_size) {
	if (p_bindings == nullptr) {
		return Memory::alloc_static(p_entry_size);
	}
	if (p_count > 0 && (p_count & (p_count - 1)) == 0) {
		return Memory::realloc_static(p_bindings, p_entry_size * p_count * 2);
	}
	return p_bindings;
}

void Object::set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks) {
	if (_instance_bindings == nullptr) {
		_instance_bindings = ::new (Memory::alloc_static(sizeof(InstanceBinding))) InstanceBinding;
		instance_binding_count = 1;
	} else {
		ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	}
	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].token = p_token;
	_instance_bindings[0].free_callback = p_callbacks ? p_callbacks->free_callback : nullptr;
	_instance_bindings[0].reference_callback = p_callbacks ? p_callbacks->reference_callback : nullptr;
}

void *Object::get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks) {
	MutexLock<BinaryMutex> lock(instance_binding_lock);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			if (_instance_bindings[i].binding != nullptr || p_callbacks == nullptr) {
				return _instance_bindings[i].binding;
			}
			break; // An emptied entry stays; a new one is made below.
		}
	}
	if (p_callbacks == nullptr) {
		return nullptr;
	}

	_instance_bindings = static_cast<InstanceBinding *>(_grow_bindings(_instance_bindings, instance_binding_count, sizeof(InstanceBinding)));
	InstanceBinding *entry = ::new (&_instance_bindings[instance_binding_count]) InstanceBinding;
	entry->token = p_token;
	entry->free_callback = p_callbacks->free_callback;
	entry->reference_callback = p_callbacks->reference_callback;
	// Made under the lock: the callback must not ask this object for bindings.
	entry->binding = p_callbacks->create_callback ? p_callbacks->create_callback(p_token, this) : nullptr;

	if (_extension == nullptr && _engine_is_extension_reloading_enabled()) {
		ZVExtensionManager *manager = ZVExtensionManager::get_singleton();
		if (manager) {
			manager->track_binding_instance(p_token, this);
		}
	}

	instance_binding_count++;
	return entry->binding;
}

bool Object::has_instance_binding(void *p_token) {
	MutexLock<BinaryMutex> lock(instance_binding_lock);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return true;
		}
	}
	return false;
}

void Object::free_instance_binding(void *p_token) {
	MutexLock<BinaryMutex> lock(instance_binding_lock);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token != p_token) {
			continue;
		}
		if (_instance_bindings[i].free_callback) {
			_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
		}
		for (uint32_t j = i + 1; j < instance_binding_count; j++) {
			_instance_bindings[j - 1] = _instance_bindings[j];
		}
		_instance_bindings[instance_binding_count - 1] = InstanceBinding();
		instance_binding_count--;
		return;
	}
}

// ---------------------------------------------------------------------------
// Built-in resource paths

void Object::clear_built_in_resource_paths() {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		clear_built_in_resource_paths_in_value(get(StringName(property.name)));
	}
}

void Object::clear_built_in_resource_paths_in_value(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			for (const KeyValue<Variant, Variant> &E : d) {
				clear_built_in_resource_paths_in_value(E.key);
				clear_built_in_resource_paths_in_value(E.value);
			}
		} break;
		case Variant::ARRAY: {
			const Array a = p_value;
			for (int i = 0; i < a.size(); i++) {
				clear_built_in_resource_paths_in_value(a[i]);
			}
		} break;
		case Variant::OBJECT: {
			const Ref<Resource> resource = p_value;
			// Built-in resources live inside another file: their paths are
			// empty, name a sub-resource ("::") or were never saved ("local://").
			if (resource.is_valid() && resource->is_built_in()) {
				resource->set_path(String());
				resource->clear_built_in_resource_paths();
			}
		} break;
		default:
			break;
	}
}

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!can_translate || server == nullptr) {
		return p_message;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate(p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!can_translate || server == nullptr) {
		if (p_n == 1) {
			return p_message;
		}
		return p_message_plural;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

String Object::get_effective_locale() const {
	TranslationServer *server = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(server, String());
	const StringName domain_name = get_translation_domain();
	// The empty name is the main domain, always known to the server.
	if (domain_name == StringName() || server->has_domain(domain_name)) {
		const String locale_override = server->get_or_add_domain(domain_name)->get_locale_override();
		if (!locale_override.is_empty()) {
			return locale_override;
		}
	}
	return server->get_locale();
}

static String _quoted(const String &p_text) {
	return String("\"") + p_text + "\"";
}

void Object::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	const String function = p_function;
	if (p_idx == 0) {
		if (function == "connect" || function == "is_connected" || function == "disconnect" || function == "emit_signal" || function == "has_signal") {
			List<MethodInfo> signals;
			get_signal_list(&signals);
			for (const MethodInfo &mi : signals) {
				r_options->push_back(_quoted(mi.name));
			}
		} else if (function == "call" || function == "call_deferred" || function == "callv" || function == "has_method") {
			List<MethodInfo> methods;
			get_method_list(&methods);
			for (const MethodInfo &mi : methods) {
				if (!mi.name.begins_with("_") || (mi.flags & METHOD_FLAG_VIRTUAL)) {
					r_options->push_back(_quoted(mi.name));
				}
			}
		} else if (function == "set" || function == "set_deferred" || function == "get") {
			List<PropertyInfo> properties;
			get_property_list(&properties);
			for (const PropertyInfo &pi : properties) {
				if ((pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR)) && !(pi.usage & PROPERTY_USAGE_INTERNAL)) {
					r_options->push_back(_quoted(pi.name));
				}
			}
		} else if (function == "set_meta" || function == "get_meta" || function == "has_meta" || function == "remove_meta") {
			for (const KeyValue<StringName, Variant> &E : metadata) {
				r_options->push_back(_quoted(E.key));
			}
		}
	} else if (p_idx == 2 && function == "connect") {
		List<StringName> constants;
		// Quiet when the flags are not bound, as completion runs on anything.
		if (ClassDB::has_enum(StringName("Object"), StringName("ConnectFlags"))) {
			ClassDB::get_enum_constants(StringName("Object"), StringName("ConnectFlags"), &constants);
		}
		for (const StringName &constant : constants) {
			r_options->push_back(constant);
		}
	}
}
