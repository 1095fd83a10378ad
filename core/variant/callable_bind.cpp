#include "core/variant/callable_bind.h"

#include "core/string/ustring.h"
#include "core/typedefs.h"

namespace {

// The caller's arguments followed by the bound values, in stack storage
// sized by the caller (p_storage holds p_argcount + binds.size() entries).
const Variant **_append_binds(const Variant **p_storage, const Variant **p_arguments, int p_argcount, const Vector<Variant> &p_binds) {
	for (int i = 0; i < p_argcount; i++) {
		p_storage[i] = p_arguments[i];
	}
	const Variant *bound = p_binds.ptr();
	for (int i = 0; i < int(p_binds.size()); i++) {
		p_storage[p_argcount + i] = &bound[i];
	}
	return p_storage;
}

} // namespace

// Bound callables.

bool CallableCustomBind::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	if (a->callable != b->callable) {
		return false;
	}
	return a->binds.size() == b->binds.size();
}

bool CallableCustomBind::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	if (a->callable < b->callable) {
		return true;
	}
	if (b->callable < a->callable) {
		return false;
	}
	return a->binds.size() < b->binds.size();
}

uint32_t CallableCustomBind::hash() const {
	return callable.hash();
}

String CallableCustomBind::get_text() const {
	return String(callable);
}

CallableCustom::EqualFunction CallableCustomBind::get_equal_function() const {
	return compare_equal;
}

CallableCustom::LessFunction CallableCustomBind::get_less_function() const {
	return compare_less;
}

bool CallableCustomBind::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomBind::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomBind::get_object_id() const {
	return callable.get_object_id();
}

void CallableCustomBind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	const int total = p_argcount + int(binds.size());
	const Variant **argptrs = static_cast<const Variant **>(__builtin_alloca(sizeof(const Variant *) * size_t(total)));
	callable.callp(_append_binds(argptrs, p_arguments, p_argcount, binds), total, r_return_value, r_call_error);
}

Error CallableCustomBind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	const int total = p_argcount + int(binds.size());
	const Variant **argptrs = static_cast<const Variant **>(__builtin_alloca(sizeof(const Variant *) * size_t(total)));
	return callable.rpcp(p_peer_id, _append_binds(argptrs, p_arguments, p_argcount, binds), total, r_call_error);
}

const Callable *CallableCustomBind::get_comparison_base() const {
	return callable.get_comparison_base();
}

int CallableCustomBind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	if (r_is_valid) {
		return count - int(binds.size());
	}
	return 0;
}

int CallableCustomBind::get_bound_arguments_count() const {
	// The wrapped callable's unbinds consume the last values first; only
	// the values they leave reach the target.
	return callable.get_bound_arguments_count() + MAX(0, int(binds.size()) - callable.get_unbound_arguments_count());
}

void CallableCustomBind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	Vector<Variant> inner;
	callable.fill_bound_arguments(inner);
	const int inner_unbinds = callable.get_unbound_arguments_count();

	if (inner.is_empty() && inner_unbinds == 0) {
		r_arguments = binds;
		return;
	}

	const int surviving = MAX(0, int(binds.size()) - inner_unbinds);
	if (surviving == 0) {
		r_arguments = inner;
		return;
	}

	r_arguments.resize(surviving + inner.size());
	Variant *write = r_arguments.ptrw();
	for (int i = 0; i < surviving; i++) {
		write[i] = binds[i];
	}
	for (int i = 0; i < int(inner.size()); i++) {
		write[surviving + i] = inner[i];
	}
}

int CallableCustomBind::get_unbound_arguments_count() const {
	return MAX(0, callable.get_unbound_arguments_count() - int(binds.size()));
}

CallableCustomBind::CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds) :
		callable(p_callable),
		binds(p_binds) {
}

CallableCustomBind::~CallableCustomBind() {
}

// Unbound callables.

bool CallableCustomUnbind::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	if (a->callable != b->callable) {
		return false;
	}
	return a->argcount == b->argcount;
}

bool CallableCustomUnbind::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	if (a->callable < b->callable) {
		return true;
	}
	if (b->callable < a->callable) {
		return false;
	}
	return a->argcount < b->argcount;
}

uint32_t CallableCustomUnbind::hash() const {
	return callable.hash();
}

String CallableCustomUnbind::get_text() const {
	return String(callable);
}

CallableCustom::EqualFunction CallableCustomUnbind::get_equal_function() const {
	return compare_equal;
}

CallableCustom::LessFunction CallableCustomUnbind::get_less_function() const {
	return compare_less;
}

bool CallableCustomUnbind::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomUnbind::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomUnbind::get_object_id() const {
	return callable.get_object_id();
}

void CallableCustomUnbind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return;
	}
	callable.callp(p_arguments, p_argcount - argcount, r_return_value, r_call_error);
}

Error CallableCustomUnbind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return ERR_UNCONFIGURED;
	}
	return callable.rpcp(p_peer_id, p_arguments, p_argcount - argcount, r_call_error);
}

const Callable *CallableCustomUnbind::get_comparison_base() const {
	return callable.get_comparison_base();
}

int CallableCustomUnbind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	if (r_is_valid) {
		return count + argcount;
	}
	return 0;
}

int CallableCustomUnbind::get_bound_arguments_count() const {
	return callable.get_bound_arguments_count();
}

void CallableCustomUnbind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	callable.fill_bound_arguments(r_arguments);
}

int CallableCustomUnbind::get_unbound_arguments_count() const {
	return callable.get_unbound_arguments_count() + argcount;
}

CallableCustomUnbind::CallableCustomUnbind(const Callable &p_callable, int32_t p_argcount) :
		callable(p_callable),
		argcount(p_argcount) {
}

CallableCustomUnbind::~CallableCustomUnbind() {
}
