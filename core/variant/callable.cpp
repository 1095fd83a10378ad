#include "core/variant/callable.h"

#include "core/error/error_macros.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

#include <functional>

namespace {

// The id 0 names no object: answered here so that a callable on nothing does
// not reach the object table (which reports lookups past its end).
Object *_resolve_object(ObjectID p_id) {
	if (p_id.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(p_id);
}

// Dispatch by name into an object.
bool _object_has_method(const Object *p_object, const StringName &p_method) {
	return p_object->has_method(p_method);
}

int _object_get_method_argument_count(const Object *p_object, const StringName &p_method, bool *r_is_valid) {
	return p_object->get_method_argument_count(p_method, r_is_valid);
}

Variant _object_callp(Object *p_object, const StringName &p_method, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) {
	return p_object->callp(p_method, p_arguments, p_argcount, r_call_error);
}

void _set_instance_is_null(Callable::CallError &r_call_error) {
	r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
}

// Interned names are ordered by the address of their shared entry.
bool _name_identity_less(const StringName &p_a, const StringName &p_b) {
	return std::less<const void *>()(p_a._get_data(), p_b._get_data());
}

// The object's class name with its script's part, for the text forms.
String _object_text_base(const Object *p_object, bool p_prefer_global_name) {
	return String(p_object->get_class_name()) + object_script_text(p_object, p_prefer_global_name);
}

} // namespace

void Callable::_release_custom(CallableCustom *p_custom) {
	if (p_custom->reference_count.unref()) {
		memdelete(p_custom);
	}
}

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_null()) {
		_set_instance_is_null(r_call_error);
		r_return_value = Variant();
	} else if (is_custom()) {
		if (!custom->is_valid()) {
			_set_instance_is_null(r_call_error);
			r_return_value = Variant();
			return;
		}
		custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
	} else {
		Object *target = _resolve_object(ObjectID(object));
		if (target == nullptr) {
			_set_instance_is_null(r_call_error);
			r_return_value = Variant();
			return;
		}
		r_return_value = _object_callp(target, method, p_arguments, p_argcount, r_call_error);
	}
}

Variant Callable::callv(const Array &p_arguments) const {
	const int argcount = p_arguments.size();
	const Variant **argptrs = nullptr;
	if (argcount > 0) {
		argptrs = static_cast<const Variant **>(__builtin_alloca(sizeof(const Variant *) * size_t(argcount)));
		for (int i = 0; i < argcount; i++) {
			argptrs[i] = &p_arguments[i];
		}
	}
	CallError call_error;
	Variant result;
	callp(argptrs, argcount, result, call_error);
	return result;
}

Error Callable::rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_custom()) {
		return custom->rpc(p_id, p_arguments, p_argcount, r_call_error);
	}

	Object *target = is_standard() ? _resolve_object(ObjectID(object)) : nullptr;
	static const StringName node_class("Node");
	if (target == nullptr || !target->is_class_ptr_in_list(node_class)) {
		_set_instance_is_null(r_call_error);
		return ERR_UNCONFIGURED;
	}

	const Variant **argptrs = static_cast<const Variant **>(__builtin_alloca(sizeof(const Variant *) * size_t(p_argcount + 2)));
	const Variant peer_id(p_id);
	const Variant method_name(method);
	argptrs[0] = &peer_id;
	argptrs[1] = &method_name;
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i + 2] = p_arguments[i];
	}

	static const StringName rpc_id_name("rpc_id");
	CallError rpc_error; // What went wrong inside "rpc_id" is its own business.
	const Variant result = _object_callp(target, rpc_id_name, argptrs, p_argcount + 2, rpc_error);
	r_call_error.error = CallError::CALL_OK;
	return Error(int64_t(result));
}

Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
	Vector<Variant> bound;
	if (p_argcount > 0) {
		bound.resize(p_argcount);
		Variant *write = bound.ptrw();
		for (int i = 0; i < p_argcount; i++) {
			write[i] = *p_arguments[i];
		}
	}
	return Callable(memnew(CallableCustomBind(*this, bound)));
}

Callable Callable::bindv(const Array &p_arguments) const {
	const int argcount = p_arguments.size();
	if (argcount == 0) {
		return *this;
	}
	const Variant **argptrs = static_cast<const Variant **>(__builtin_alloca(sizeof(const Variant *) * size_t(argcount)));
	for (int i = 0; i < argcount; i++) {
		argptrs[i] = &p_arguments[i];
	}
	return bindp(argptrs, argcount);
}

Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
	ERR_FAIL_COND_V_MSG(p_method.is_empty(), Callable(), "Method argument to Callable::create method must be a non-empty string.");
	switch (p_variant.get_type()) {
		case Variant::NIL:
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			return Callable(p_variant.operator ObjectID(), p_method);
		default:
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

Object *Callable::get_object() const {
	if (is_null()) {
		return nullptr;
	}
	if (is_custom()) {
		return _resolve_object(custom->get_object_id());
	}
	return _resolve_object(ObjectID(object));
}

ObjectID Callable::get_object_id() const {
	if (is_custom()) {
		return custom->get_object_id();
	}
	return ObjectID(object);
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return custom->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, String("Can't get custom on non-CallableCustom \"") + operator String() + "\".");
	return custom;
}

bool Callable::is_valid() const {
	if (is_custom()) {
		return custom->is_valid();
	}
	if (is_null()) {
		return false;
	}
	const Object *target = _resolve_object(ObjectID(object));
	return target != nullptr && _object_has_method(target, method);
}

int Callable::get_argument_count(bool *r_is_valid) const {
	if (is_custom()) {
		bool valid = false;
		return custom->get_argument_count(r_is_valid ? *r_is_valid : valid);
	}
	if (is_valid()) {
		return _object_get_method_argument_count(_resolve_object(ObjectID(object)), method, r_is_valid);
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

int Callable::get_bound_arguments_count() const {
	return is_custom() ? custom->get_bound_arguments_count() : 0;
}

int Callable::get_unbound_arguments_count() const {
	return is_custom() ? custom->get_unbound_arguments_count() : 0;
}

void Callable::fill_bound_arguments(Vector<Variant> &r_arguments) const {
	if (is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

Array Callable::get_bound_arguments() const {
	Vector<Variant> values;
	fill_bound_arguments(values);
	Array result;
	result.resize(int(values.size()));
	for (int i = 0; i < int(values.size()); i++) {
		result[i] = values[i];
	}
	return result;
}

const Callable *Callable::get_comparison_base() const {
	if (is_custom()) {
		const Callable *base = custom->get_comparison_base();
		if (base != nullptr) {
			return base;
		}
	}
	return this;
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	// The empty name carries the empty text's hash, as the null callable needs.
	const uint32_t h = hash_murmur3_one_64(object, method.hash());
	return hash_fmix32(h);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return false;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return true;
		}
		const CallableCustom::EqualFunction equal_a = custom->get_equal_function();
		const CallableCustom::EqualFunction equal_b = p_callable.custom->get_equal_function();
		if (equal_a != equal_b) {
			return false;
		}
		return equal_a(custom, p_callable.custom);
	}
	return object == p_callable.object && method == p_callable.method;
}

bool Callable::operator!=(const Callable &p_callable) const {
	return !(*this == p_callable);
}

bool Callable::operator<(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return !custom_a;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return false;
		}
		const CallableCustom::LessFunction less_a = custom->get_less_function();
		const CallableCustom::LessFunction less_b = p_callable.custom->get_less_function();
		if (less_a != less_b) {
			// Different kinds order by their functions' addresses.
			return reinterpret_cast<uintptr_t>(less_a) < reinterpret_cast<uintptr_t>(less_b);
		}
		return less_a(custom, p_callable.custom);
	}
	if (object != p_callable.object) {
		return object < p_callable.object;
	}
	return _name_identity_less(method, p_callable.method);
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_text();
	}
	if (is_null()) {
		return String("null::null");
	}
	const Object *target = _resolve_object(ObjectID(object));
	if (target == nullptr) {
		return String("null::") + String(method);
	}
	return _object_text_base(target, true) + "::" + String(method);
}

void Callable::operator=(const Callable &p_callable) {
	CallableCustom *detached = nullptr;
	if (is_custom()) {
		if (p_callable.is_custom() && custom == p_callable.custom) {
			return;
		}
		detached = custom;
		object = 0;
	}

	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		if (p_callable.custom->reference_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}

	if (detached) {
		_release_custom(detached);
	}
}

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (p_method == StringName()) {
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (p_object == nullptr) {
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}
	object = uint64_t(p_object->get_instance_id());
	method = p_method;
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (p_method == StringName()) {
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	object = uint64_t(p_object);
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	if (p_custom->referenced) {
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	p_custom->referenced = true;
	custom = p_custom; // Its initial reference now belongs to this callable.
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		if (p_callable.custom->reference_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable::~Callable() {
	if (is_custom()) {
		CallableCustom *own = custom;
		object = 0;
		_release_custom(own);
	}
}

void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	(void)queue->push_callablep(*this, p_arguments, p_argcount, true);
}

CallableCustom::CallableCustom() {
	reference_count.init();
}

bool CallableCustom::is_valid() const {
	return _resolve_object(get_object_id()) != nullptr;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), String("Can't get method on CallableCustom \"") + get_text() + "\".");
}

Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	(void)p_peer_id;
	(void)p_arguments;
	(void)p_argcount;
	r_call_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

const Callable *CallableCustom::get_comparison_base() const {
	return nullptr;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

int CallableCustom::get_bound_arguments_count() const {
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

int CallableCustom::get_unbound_arguments_count() const {
	return 0;
}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = get_object();
	if (obj == nullptr) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(name, p_arguments, p_argcount);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->disconnect(name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(name, p_callable);
}

bool Signal::has_connections() const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(name);
}

Array Signal::get_connections() const {
	Array arr;
	Object *obj = get_object();
	if (obj == nullptr) {
		return arr;
	}
	List<Object::Connection> connections;
	obj->get_signal_connection_list(name, &connections);
	for (const Object::Connection &c : connections) {
		arr.push_back(c);
	}
	return arr;
}

Object *Signal::get_object() const {
	return _resolve_object(object);
}

bool Signal::operator==(const Signal &p_signal) const {
	return object == p_signal.object && name == p_signal.name;
}

bool Signal::operator!=(const Signal &p_signal) const {
	return !(*this == p_signal);
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object != p_signal.object) {
		return uint64_t(object) < uint64_t(p_signal.object);
	}
	return _name_identity_less(name, p_signal.name);
}

Signal::operator String() const {
	const Object *target = get_object();
	if (target == nullptr) {
		return String("null::[signal]") + String(name);
	}
	return _object_text_base(target, false) + "::[signal]" + String(name);
}

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Signal::Signal(ObjectID p_object, const StringName &p_name) :
		name(p_name),
		object(p_object) {
}

bool CallableSortComparator::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *args[2] = { &p_l, &p_r };
	Callable::CallError call_error;
	Variant result;
	func.callp(args, 2, result, call_error);
	ERR_FAIL_COND_V_MSG(call_error.error != Callable::CallError::CALL_OK, false, String("Error calling compare method: ") + Variant::get_callable_error_text(func, args, 2, call_error));
	return result.booleanize();
}
