#pragma once

// PlaceHolderScriptInstance: stands in for a real script instance when the
// script must not run (chiefly in the editor, for scripts that are not tool
// scripts). It keeps the values of the script's exported properties so they
// can be shown, edited and saved, answers questions about the script from its
// descriptions, and refuses every method call.

#include "core/object/method_info.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

class Object;
class Script;
class ScriptLanguage;

class PlaceHolderScriptInstance : public ScriptInstance {
	Object *owner = nullptr;
	// As last given by update, plus the ones the fallback added, in order.
	List<PropertyInfo> properties;
	// Insertion ordered; a value equal to the script's default is not kept.
	HashMap<StringName, Variant> values;
	HashMap<StringName, Variant> constants;
	ScriptLanguage *language = nullptr;
	Ref<Script> script;

	// Asked anew on every operation: the script may switch modes at any time.
	bool _is_fallback() const;

public:
	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }

	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;

	// Always fails with CALL_ERROR_INVALID_METHOD; the result is the reason,
	// for the caller to report.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int, bool) override {}

	Ref<Script> get_script() const override;
	bool is_placeholder() const override { return true; }

	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
	Variant property_get_fallback(const StringName &p_name, bool *r_valid = nullptr) override;

	Variant get_rpc_config() const override { return Variant(); }
	ScriptLanguage *get_language() override { return language; }

	// Called by the script whenever its exported properties or their defaults change.
	void update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values);

	PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner);
	~PlaceHolderScriptInstance() override;
};
