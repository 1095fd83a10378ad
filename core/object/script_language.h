#pragma once

// Script: the resource that holds a script's code and creates the per-object
// script instances. Only the operations the object model relies on are
// declared here; each language's script class implements them.

#include "core/io/resource.h"
#include "core/object/method_info.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class ScriptInstance;
class ScriptLanguage;
class PlaceHolderScriptInstance;

class Script : public Resource {
	ZVCLASS(Script, Resource);
	ZVCLASS_TAG(Script, CLASS_TAG_SCRIPT);

protected:
	static void _bind_methods() {}

public:
	Script() { _add_class_tags(CLASS_TAG_SCRIPT); }

	// A placeholder instance of this script is being destroyed.
	virtual void placeholder_erased(PlaceHolderScriptInstance *) {}
	// Whether instances can be created now (real ones, not placeholders).
	virtual bool can_instantiate() const = 0;
	// The script this one extends; null when it extends an engine class directly.
	virtual Ref<Script> get_base_script() const = 0;
	// Whether this script is p_script or extends it, directly or further up.
	virtual bool inherits_script(const Ref<Script> &p_script) const {
		// The chain is held by its references while it is walked; this script
		// itself is not taken by a reference, so a script that nothing holds
		// yet is not freed by asking.
		Ref<Script> base;
		for (const Script *current = this; current != nullptr; current = base.ptr()) {
			if (current == p_script.ptr()) {
				return true;
			}
			base = current->get_base_script();
		}
		return false;
	}
	// The engine class that instances of this script extend.
	virtual StringName get_instance_base_type() const { return StringName(); }
	// The script's global class name; empty when it has none.
	virtual StringName get_global_name() const { return StringName(); }
	// Creates the instance that attaches this script to p_for_object.
	virtual ScriptInstance *instance_create(Object *p_for_object) = 0;
	// Creates a stand-in instance that keeps property values without running code.
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *) { return nullptr; }

	virtual bool has_script_method(const StringName &p_method) const = 0;
	virtual bool has_static_method(const StringName &) const { return false; }
	// Number of arguments the script's own method takes; r_is_valid false when unknown.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const {
		const MethodInfo info = get_method_info(p_method);
		const bool known = !(info == MethodInfo());
		if (r_is_valid) {
			*r_is_valid = known;
		}
		return known ? int(info.arguments.size()) : 0;
	}
	virtual MethodInfo get_method_info(const StringName &p_method) const = 0;

	// Runs in the editor.
	virtual bool is_tool() const = 0;
	// Compiled without errors.
	virtual bool is_valid() const = 0;
	virtual bool is_abstract() const = 0;
	virtual ScriptLanguage *get_language() const = 0;

	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;
	virtual void get_script_method_list(List<MethodInfo> *r_methods) const = 0;
	// Remote-call configuration of the script's methods.
	virtual Variant get_rpc_config() const = 0;

	// The exported default of a property; false when it has none.
	virtual bool get_property_default_value(const StringName &, Variant &) { return false; }
	// Adds the script's constants.
	virtual void get_constants(HashMap<StringName, Variant> *) {}
	// Placeholders of this script answer from their stored values only,
	// taking whatever properties the object receives.
	virtual bool is_placeholder_fallback_enabled() const { return false; }
};

// The script part of an object's text in messages: "(" + the script's file
// name + ")" when the object has a script saved in a resource file, with
// p_prefer_global_name its global class name first; empty otherwise.
inline String object_script_text(const Object *p_object, bool p_prefer_global_name) {
	const Ref<Script> script = p_object->get_script();
	if (script.is_null()) {
		return String();
	}
	if (p_prefer_global_name) {
		const StringName global_name = script->get_global_name();
		if (global_name != StringName()) {
			return "(" + String(global_name) + ")";
		}
	}
	const String path = script->get_path_copy();
	if (path.is_resource_file()) {
		return "(" + path.get_file() + ")";
	}
	return String();
}
