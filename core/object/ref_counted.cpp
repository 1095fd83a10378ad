#include "core/object/ref_counted.h"

#include "core/variant/variant.h"

RefCounted::RefCounted() :
		Object(true) {
	_add_class_tags(CLASS_TAG_REF_COUNTED);
	reference_count.store(1, std::memory_order_relaxed);
	initial_reference_count.store(1, std::memory_order_relaxed);
	releases_in_progress.store(0, std::memory_order_relaxed);
}

void RefCounted::_bind_methods() {
	// The script-facing binds (init_ref, reference, unreference,
	// get_reference_count) are added with the method binder.
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// Of two racing first adoptions only the one whose decrement reaches 0
	// gives back the construction reference.
	if (initial_reference_count.load(std::memory_order_relaxed) == 1 && initial_reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		unreference();
	}
	return true;
}

bool RefCounted::reference() {
	uint32_t count = reference_count.load(std::memory_order_acquire);
	do {
		if (count == 0) {
			return false; // Being released: a count of 0 is never revived.
		}
	} while (!reference_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire));

	if (count > 1) {
		return count + 1 != 0;
	}
	// Only the step from 1 to 2 is announced to the other holders (script
	// instance, extension, instance bindings), so busy counts stay lock-free.
	_holders_referenced();
	return true;
}

bool RefCounted::unreference() {
	releases_in_progress.fetch_add(1, std::memory_order_acq_rel);
	const uint32_t remaining = reference_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
	if (remaining > 1) {
		releases_in_progress.fetch_sub(1, std::memory_order_acq_rel);
		return false;
	}
	// The holders are told on the step to 1 and to 0, all of them even once
	// one has refused; a holder that refuses at 0 keeps the object alive
	// with no count.
	const bool die = _holders_unreferenced(remaining == 0);
	releases_in_progress.fetch_sub(1, std::memory_order_acq_rel);
	if (die) {
		// Don't hand the object to the deleter while another unreference is
		// still inside this function.
		while (releases_in_progress.load(std::memory_order_acquire) != 0) {
		}
	}
	return die;
}

void RefCounted::restore_init_ref() {
	uint32_t count = initial_reference_count.load(std::memory_order_acquire);
	while (count != 0) {
		if (initial_reference_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			if (count + 1 != 0) {
				return;
			}
			break; // Wrapped to 0.
		}
	}
	initial_reference_count.store(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// WeakRef

Variant WeakRef::get_ref() const {
	if (target_id.is_null()) {
		return Variant();
	}
	Object *obj = ObjectDB::get_instance(target_id);
	if (obj == nullptr) {
		return Variant();
	}
	RefCounted *counted = Object::cast_to<RefCounted>(obj);
	if (counted == nullptr) {
		return Variant(obj);
	}
	// The lookup released the table's lock before this reference is taken; an
	// object whose final release started in between refuses it.
	if (!counted->init_ref()) {
		return Variant(static_cast<const Object *>(nullptr));
	}
	Variant result(obj);
	if (counted->unreference()) {
		memdelete(counted);
	}
	return result;
}

void WeakRef::set_target_object(const Object *p_object) {
	target_id = p_object ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_target_ref(const Ref<RefCounted> &p_reference) {
	target_id = p_reference.is_valid() ? p_reference->get_instance_id() : ObjectID();
}
