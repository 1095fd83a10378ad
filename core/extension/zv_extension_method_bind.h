#pragma once

// ZVExtensionMethodBind: the class database's binder of a method that a
// native library registered for one of its classes. The three call paths
// forward to the library's call and pointer-call functions with the object's
// extension instance; the argument descriptions come from the record the
// library gave, refreshed in place when a reload keeps the signature.

#include "core/extension/zv_extension_interface.h"
#include "core/object/method_bind.h"
#include "core/object/method_info.h"
#include "core/templates/vector.h"

#include <cstdint>

class ZVExtensionMethodBind : public MethodBind {
	ZVExtensionClassMethodCall call_func = nullptr;
	ZVExtensionClassMethodPtrCall ptrcall_func = nullptr;
	void *method_userdata = nullptr;
	bool vararg = false;
	uint32_t argument_count = 0;
	PropertyInfo return_value_info;
	int32_t return_value_metadata = ZVEXTENSION_METHOD_ARGUMENT_METADATA_NONE;
	Vector<PropertyInfo> arguments_info;
	Vector<int32_t> arguments_metadata;
	StringName name;
	bool is_reloading = false;
	bool valid = true;

	// The instance the library's functions receive: none for a static method.
	void *_instance_of(Object *p_object) const;

public:
	explicit ZVExtensionMethodBind(const ZVExtensionClassMethodInfo *p_method_info);
	~ZVExtensionMethodBind() override;

	// Refreshes every field from the record.
	void update(const ZVExtensionClassMethodInfo *p_method_info);

	Variant::Type query_argument_type(int p_arg) const override;
	PropertyInfo build_argument_info(int p_arg) const override;
	int32_t get_argument_meta(int p_arg) const override;
	bool is_valid() const override { return valid; }
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override;
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
	bool is_vararg() const override { return vararg; }

	// Whether a new record describes the same callable shape: static, vararg
	// and return flags, return type, and argument types (names, hints,
	// metadata and defaults are not compared).
	bool is_signature_unchanged(const ZVExtensionClassMethodInfo *p_method_info) const;

	bool is_reloading_bind() const { return is_reloading; }
	void set_reloading(bool p_reloading) { is_reloading = p_reloading; }
	// Retires the bind: every call path refuses from now on.
	void invalidate() { valid = false; }
};

// The engine property of an interface property record.
PropertyInfo zvextension_property_from_info(const ZVExtensionPropertyInfo &p_info);
