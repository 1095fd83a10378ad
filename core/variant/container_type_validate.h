#pragma once

// The element type of a typed container (or of one side of a typed
// dictionary). Containers create it untyped and set its restricting fields
// only through their set_typed; the label names the container in messages.

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

// The plain description of an element type that containers exchange with
// their users (serialisers, resource duplication, typed getters).
struct ContainerTypeInfo {
	Variant::Type type = Variant::NIL;
	StringName class_name; // Empty unless type is OBJECT.
	// A script object (an object carrying the script class tag); null for none.
	Ref<RefCounted> script;
};

struct ContainerTypeValidate {
	Variant::Type type = Variant::NIL; // NIL: no restriction.
	StringName class_name; // With OBJECT: the class every object must be or inherit.
	// With OBJECT: the script every object's script must be or inherit; null for any.
	Ref<RefCounted> script;
	const char *label = "container";

	// A value taken as a script: its object when that is a live script, else
	// null (Nil, other objects and freed objects give null silently).
	static Ref<RefCounted> script_from_variant(const Variant &p_script);

	// True when the value may enter the container, after converting it in
	// place where a strict conversion applies; otherwise prints the reason.
	// Pass a copy: a refused value is left as it was.
	_FORCE_INLINE_ bool validate(Variant &r_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		return _internal_validate(r_variant, p_operation);
	}

	// Only the object step of validate: live object, class and script.
	_FORCE_INLINE_ bool validate_object(const Variant &p_variant, const char *p_operation = "use") const {
		return _internal_validate_object(p_variant, p_operation);
	}

	// Same type, same interned class name, same script object; labels are ignored.
	_FORCE_INLINE_ bool operator==(const ContainerTypeValidate &p_other) const {
		return type == p_other.type && class_name == p_other.class_name && script == p_other.script;
	}
	_FORCE_INLINE_ bool operator!=(const ContainerTypeValidate &p_other) const {
		return !(*this == p_other);
	}

	// Whether every value the other validator accepts is accepted here too,
	// so a container typed by this one may share the other's elements unchecked.
	bool admits(const ContainerTypeValidate &p_other) const;

	// The value a fresh element or entry of this type starts with (for
	// OBJECT a null object).
	Variant default_value() const;

	ContainerTypeInfo get_info() const;

	// Builds a value of p_type from one argument through the constructor
	// table (the first constructor the argument converts into strictly);
	// r_error reports a failed construction.
	static void construct_converted(Variant::Type p_type, const Variant &p_from, Variant &r_to, Callable::CallError &r_error);

private:
	bool _internal_validate(Variant &r_variant, const char *p_operation) const;
	bool _internal_validate_object(const Variant &p_variant, const char *p_operation) const;
};
