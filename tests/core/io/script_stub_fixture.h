#pragma once

// A script and a script instance that do nothing, for tests that only need
// one attached, or a script's identity and resource path. Tests derive from
// them and override what they watch.

#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"

// Answers every query with "nothing here"; its owner and script are what the
// test sets, null by default.
class StubScriptInstance : public ScriptInstance {
public:
	Ref<Script> script;
	Object *owner = nullptr;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
};

// A valid script with no members whose instances extend RefCounted; it
// cannot make instances unless a test says how.
class StubScript : public Script {
	ZVCLASS(StubScript, Script);

public:
	bool can_instantiate() const override { return false; }
	Ref<Script> get_base_script() const override { return Ref<Script>(); }
	StringName get_instance_base_type() const override { return StringName("RefCounted"); }
	ScriptInstance *instance_create(Object *) override { return nullptr; }
	bool has_script_method(const StringName &) const override { return false; }
	MethodInfo get_method_info(const StringName &) const override { return MethodInfo(); }
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *) const override {}
	void get_script_method_list(List<MethodInfo> *) const override {}
	Variant get_rpc_config() const override { return Variant(); }
};
