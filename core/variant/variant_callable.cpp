#include "core/variant/variant_callable.h"

#include "core/string/ustring.h"
#include "core/templates/hashfuncs.h"

// The comparators only ever meet two VariantCallables (Callable compares
// custom callables through them only when both hand out the same function).
// The method hash covers a method's signature, not its name, so methods of
// one shape on one value hash alike: equality also asks for the same method
// and an equal value, and the order breaks hash ties the same way.
bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	if (p_a->hash() != p_b->hash()) {
		return false;
	}
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	return a->method == b->method && a->variant.hash_compare(b->variant);
}

bool VariantCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	if (p_a->hash() != p_b->hash()) {
		return p_a->hash() < p_b->hash();
	}
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	if (a->method != b->method) {
		return StringName::AlphCompare::compare(a->method, b->method);
	}
	return a->variant < b->variant;
}

uint32_t VariantCallable::hash() const {
	return hash_value;
}

String VariantCallable::get_text() const {
	return Variant::get_type_name(variant.get_type()) + "::" + String(method);
}

CallableCustom::EqualFunction VariantCallable::get_equal_function() const {
	return compare_equal;
}

CallableCustom::LessFunction VariantCallable::get_less_function() const {
	return compare_less;
}

bool VariantCallable::is_valid() const {
	return Variant::has_builtin_method(variant.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object_id() const {
	return ObjectID();
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// Methods that change their value change this copy; the stored value
	// only sees it where the copy shares its storage.
	Variant copy = variant;
	copy.callp(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!Variant::has_builtin_method(variant.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return Variant::get_builtin_method_argument_count(variant.get_type(), method);
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method) {
	variant = p_variant;
	method = p_method;
	// The method hash goes in as a 64-bit block whose upper half is zero,
	// with no finaliser.
	hash_value = hash_murmur3_one_64(uint64_t(Variant::get_builtin_method_hash(variant.get_type(), method)), variant.hash());
}
