#pragma once

// RefCounted: an Object whose lifetime is shared through an intrusive count,
// and Ref<T>, the one-pointer smart reference that holds it. The last Ref to
// let go runs the pre-delete step and deletes the object.

#include "core/object/object.h"
#include "core/os/memory.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

class Variant;

class RefCounted : public Object {
	ZVCLASS(RefCounted, Object);
	ZVCLASS_TAG(RefCounted, CLASS_TAG_REF_COUNTED);

	std::atomic<uint32_t> reference_count{ 1 };
	// 1 until the first init_ref adopts the reference that construction implies.
	std::atomic<uint32_t> initial_reference_count{ 1 };
	// unreference calls currently running on this object.
	std::atomic<uint32_t> releases_in_progress{ 0 };

protected:
	static void _bind_methods();

public:
	RefCounted();
	~RefCounted() override {}

	// Takes a reference; the first call on a fresh object adopts the
	// construction reference. False when the object is already being released.
	bool init_ref();
	// Adds a reference; false (nothing changes) when the count is 0.
	bool reference();
	// Drops a reference; true when the caller must now delete the object.
	bool unreference();
	// Makes the one reference the caller holds the initial reference again,
	// so the next init_ref adopts it.
	void restore_init_ref();
	int32_t get_reference_count() const { return int32_t(reference_count.load(std::memory_order_acquire)); }
};

template <typename T>
class Ref {
	T *reference = nullptr;

	// Stores p_new (already the object to hold) and counts it, then releases
	// the previous object: the new one is held before the old one goes.
	void _hold(T *p_new, bool p_adopt) {
		if (p_new == reference) {
			return;
		}
		T *old = reference;
		reference = p_new;
		if (reference != nullptr && !(p_adopt ? reference->init_ref() : reference->reference())) {
			reference = nullptr;
		}
		_release(old);
	}

	static void _release(T *p_object) {
		if (p_object != nullptr && p_object->unreference()) {
			memdelete(p_object);
		}
	}

	template <typename U>
	friend class Ref;

public:
	Ref() = default;
	Ref(std::nullptr_t) {}
	Ref(T *p_object) { _hold(p_object, true); }
	Ref(const Ref &p_from) { _hold(p_from.reference, false); }
	Ref(Ref &&p_from) :
			reference(p_from.reference) { p_from.reference = nullptr; }
	template <typename U>
	Ref(const Ref<U> &p_from) { _hold(Object::cast_to<T>(p_from.reference), false); }
	// From a Variant: the object it holds when that is a live T, else empty.
	// A template so this header needs no complete Variant; it accepts Variant only.
	template <typename V>
		requires std::is_same_v<V, Variant>
	Ref(const V &p_variant) { _hold(Object::cast_to<T>(p_variant.get_validated_object()), false); }

	~Ref() { unref(); }

	void operator=(std::nullptr_t) { unref(); }
	void operator=(T *p_object) { _hold(p_object, true); }
	void operator=(const Ref &p_from) { _hold(p_from.reference, false); }
	void operator=(Ref &&p_from) {
		if (p_from.reference == reference) {
			p_from.unref();
			return;
		}
		T *old = reference;
		reference = p_from.reference;
		p_from.reference = nullptr;
		_release(old);
	}
	template <typename U>
	void operator=(const Ref<U> &p_from) { _hold(Object::cast_to<T>(p_from.reference), false); }
	template <typename V>
		requires std::is_same_v<V, Variant>
	void operator=(const V &p_variant) { _hold(Object::cast_to<T>(p_variant.get_validated_object()), false); }

	// Assigns from any object pointer: empty unless it is a T.
	template <typename U>
	void reference_ptr(U *p_object) { _hold(Object::cast_to<T>(p_object), true); }

	// Releases the held object and empties the reference; the pointer is
	// cleared after the object has been deleted.
	void unref() {
		if (reference != nullptr && reference->unreference()) {
			memdelete(reference);
		}
		reference = nullptr;
	}

	// Creates a new T and holds it; the previously held object is released after.
	template <typename... Args>
	void instantiate(Args &&...p_args) {
		T *obj = ::new ("") T(std::forward<Args>(p_args)...);
		obj->init_ref();
		// Post-initialise after the reference is taken, before storing it.
		_post_initialize(obj);
		T *old = reference;
		reference = obj;
		_release(old);
	}

	_FORCE_INLINE_ T *ptr() const { return reference; }
	_FORCE_INLINE_ T *operator->() const { return reference; }
	_FORCE_INLINE_ T &operator*() const { return *reference; }
	_FORCE_INLINE_ bool is_valid() const { return reference != nullptr; }
	_FORCE_INLINE_ bool is_null() const { return reference == nullptr; }

	_FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	_FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	template <typename U>
	_FORCE_INLINE_ bool operator==(const Ref<U> &p_r) const { return static_cast<const Object *>(reference) == static_cast<const Object *>(p_r.reference); }
	template <typename U>
	_FORCE_INLINE_ bool operator!=(const Ref<U> &p_r) const { return !(*this == p_r); }
	_FORCE_INLINE_ bool operator<(const Ref &p_r) const { return reference < p_r.reference; }
	explicit operator bool() const { return reference != nullptr; }
};

// Names an object by its ObjectID without keeping it alive.
class WeakRef : public RefCounted {
	ZVCLASS(WeakRef, RefCounted);

	ObjectID target_id;

public:
	// The target while it lives, else nil; an OBJECT value holding no object
	// when the target is caught in its final release.
	Variant get_ref() const;
	void set_target_object(const Object *p_object);
	void set_target_ref(const Ref<RefCounted> &p_reference);
};

