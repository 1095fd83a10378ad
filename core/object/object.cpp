#include "core/object/object.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"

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
// Object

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
	if (instance_id.is_valid()) {
		ObjectDB::remove_instance(this);
		instance_id = ObjectID();
	}
	predelete_ok = true;
	if (signal_lock) {
		memdelete(signal_lock);
		signal_lock = nullptr;
	}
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
	return true;
}

void Object::notification(int p_what, bool p_reversed) {
	if (p_reversed) {
		_notification_backward_chain(p_what);
	} else {
		_notification_forward_chain(p_what);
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
	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method) {
		ret = method->call(this, p_args, p_argcount, r_error);
	} else {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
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
	return ClassDB::has_method(get_class_name(), p_method);
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (_is_free_method(p_method)) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return 0;
	}
	bool valid = false;
	const int count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
	if (r_is_valid) {
		*r_is_valid = valid;
	}
	return valid ? count : 0;
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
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

void ObjectDB::cleanup() {
	spin_lock.lock();
	if (slot_count > 0) {
		WARN_PRINT(_leak_count_message(slot_count));
		if (is_print_verbose_enabled()) {
			// The path binds of Node and Resource are looked up here once method binds exist.
			for (uint32_t i = 0, seen = 0; i < slot_max && seen < slot_count; i++) {
				if (object_slots[i].get_validator() == 0) {
					continue;
				}
				seen++;
				Object *obj = object_slots[i].object;
				String extra_info;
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
