#pragma once

// ScriptInstance: the state of one script attached to one object. The object
// forwards property access, method calls and notifications to it before its
// own class answers. Each language supplies its own instance class; the
// object that holds an instance owns it and deletes it.

#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <utility>

class Object;
class Script;
class ScriptLanguage;
class StringName;
struct MethodInfo;
struct PropertyInfo;

class ScriptInstance {
public:
	// Stores a script property; true when the script took it.
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	// Reads a script property; true when the script knows it.
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	// Appends the instance's properties.
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const = 0;
	// Adjusts a property description before it is shown.
	virtual void validate_property(PropertyInfo &p_property) const = 0;
	virtual bool property_can_revert(const StringName &p_name) const = 0;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const = 0;

	// The object the instance is attached to.
	virtual Object *get_owner() = 0;
	// Appends (name, value) for every stored property whose value can be read.
	virtual void get_property_state(List<std::pair<StringName, Variant>> &r_state);

	virtual void get_method_list(List<MethodInfo> *p_list) const = 0;
	virtual bool has_method(const StringName &p_method) const = 0;
	// Asks the instance's script and then its base scripts, first valid answer wins.
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;
	// The call made on behalf of a const caller; forwards to callp unless overridden.
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	// The object's text form when the script gives one; *r_valid false otherwise.
	virtual String to_string(bool *r_valid);

	// A reference to the owner was taken.
	virtual void refcount_incremented() {}
	// A reference was dropped; false keeps the owner alive.
	virtual bool refcount_decremented() { return true; }

	virtual Ref<Script> get_script() const = 0;
	virtual bool is_placeholder() const { return false; }

	// Store attempt for a property nobody else took; reports invalid unless overridden.
	virtual void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid);
	// Read attempt for a property nobody else knew; reports invalid and nil unless overridden.
	virtual Variant property_get_fallback(const StringName &p_name, bool *r_valid);

	// Remote-call configuration: the script's, nil without a script.
	virtual Variant get_rpc_config() const;

	virtual ScriptLanguage *get_language() = 0;

	ScriptInstance() = default;
	ScriptInstance(const ScriptInstance &) = delete;
	ScriptInstance &operator=(const ScriptInstance &) = delete;
	virtual ~ScriptInstance();
};
