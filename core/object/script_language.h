#pragma once

// Script: the resource that holds a script's code and creates the per-object
// script instances; ScriptLanguage: one scripting language, with its identity,
// editor services, debugger hooks and thread and frame hooks. Each language
// derives from both.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/method_info.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

class ScriptInstance;
class ScriptLanguage;
class PlaceHolderScriptInstance;

class Script : public Resource {
	ZVCLASS(Script, Resource);
	ZVCLASS_TAG(Script, CLASS_TAG_SCRIPT);

	TypedArray<Dictionary> _get_script_property_list();
	TypedArray<Dictionary> _get_script_method_list();
	TypedArray<Dictionary> _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);
	Variant _get_rpc_config_bind() const;
	bool _instance_has(const Object *p_object) const;

protected:
	static void _bind_methods();

public:
	Script() { _add_class_tags(CLASS_TAG_SCRIPT); }

	// Scripts reload through their language, never as plain resources.
	bool editor_can_reload_from_file() override { return false; }
	void reload_from_file() override;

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

	// Source access and recompilation. Scripts without source of their own
	// (stand-ins, extension scripts that keep it elsewhere) keep these defaults.
	virtual bool has_source_code() const { return false; }
	virtual String get_source_code() const { return String(); }
	virtual void set_source_code(const String &) {}
	virtual Error reload(bool p_keep_state = false) {
		(void)p_keep_state;
		return ERR_UNAVAILABLE;
	}
	virtual StringName get_doc_class_name() const { return StringName(); }
	virtual String get_class_icon_path() const { return String(); }
	// The inspector category under which the script's properties are listed.
	virtual PropertyInfo get_class_category() const;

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
	virtual void get_script_property_list(List<PropertyInfo> *) const {}
	// Refreshes exported properties and the placeholders that show them.
	virtual void update_exports() {}
	// Source line of a member; -1 when unknown.
	virtual int get_member_line(const StringName &) const { return -1; }
	virtual void get_members(HashSet<StringName> *) {}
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

// One scripting language. Registered languages are owned by whoever registers
// them; the registry only calls the lifecycle and thread hooks.
class ScriptLanguage : public Object {
	ZVCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	enum ScriptNameCasing {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
		SCRIPT_NAME_CASING_CAMEL_CASE,
	};

	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_KEYWORD,
		CODE_COMPLETION_KIND_MAX
	};

	// Lower is nearer to the code being edited.
	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8,
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
	};

	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX
	};

	// One proposal of code completion; the code editor ranks proposals by
	// comparing their characteristics arrays.
	struct CodeCompletionOption {
		CodeCompletionKind kind = CODE_COMPLETION_KIND_PLAIN_TEXT;
		String display;
		String insert_text;
		String extra_text;
		int32_t extra_value[4] = { -1, 0, 0, 0 };
		Color font_color;
		Ref<Resource> icon;
		Variant default_value;
		Vector<std::pair<int, int>> matches;
		bool matches_dirty = true;
		int location = LOCATION_OTHER;
		String theme_text;
		TypedArray<int> charac;

		CodeCompletionOption() {}
		CodeCompletionOption(const String &p_text, CodeCompletionKind p_kind, int p_location = LOCATION_OTHER, const String &p_theme_text = String()) :
				kind(p_kind), display(p_text), insert_text(p_text), location(p_location), theme_text(p_theme_text) {}

		TypedArray<int> get_option_characteristics(const String &p_base);
		void clear_characteristics();
		TypedArray<int> get_option_cached_characteristics() const;
	};

	struct LookupResult {
		LookupResultType type;
		String class_name;
		String class_member;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String doc_type;
		String enumeration;
		bool is_bitfield = false;
		String value;
		Ref<Script> script;
		String script_path;
		int location = -1;
	};

	struct ScriptTemplate {
		String inherit = "Object";
		String name;
		String description;
		String content;
		int id = 0;
		int origin = 0;
	};

	struct ScriptError {
		String path;
		int line = -1;
		int column = -1;
		String message;
	};

	struct Warning {
		int start_line = -1;
		int end_line = -1;
		int code = 0;
		String string_code;
		String message;
	};

	struct StackInfo {
		String file;
		String func;
		int line = 0;
	};

	// Laid out like the extension form's profiling record, which is copied
	// into it as it is.
	struct ProfilingInfo {
		StringName signature;
		uint64_t call_count = 0;
		uint64_t total_time = 0;
		uint64_t self_time = 0;
	};

	struct PublicConstant {
		String name;
		Variant value;
	};

	virtual String get_name() const = 0;
	virtual void init() = 0;
	virtual String get_type() const = 0;
	virtual String get_extension() const = 0;
	virtual void finish() = 0;

	// Editor services.
	virtual Vector<String> get_reserved_words() const = 0;
	virtual bool is_control_flow_keyword(const String &p_keyword) const = 0;
	virtual Vector<String> get_comment_delimiters() const = 0;
	virtual Vector<String> get_doc_comment_delimiters() const = 0;
	virtual Vector<String> get_string_delimiters() const = 0;
	virtual Ref<Script> make_template(const String &, const String &, const String &) const { return Ref<Script>(); }
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &) { return Vector<ScriptTemplate>(); }
	virtual bool is_using_templates() { return false; }
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const = 0;
	// An error text for a script path; empty when the path is fine.
	virtual String validate_path(const String &) const { return String(); }
	virtual bool supports_builtin_mode() const = 0;
	virtual bool supports_documentation() const { return false; }
	virtual bool can_inherit_from_file() const { return false; }
	virtual int find_function(const String &p_function, const String &p_code) const = 0;
	virtual String make_function(const String &p_class, const String &p_name, const Vector<String> &p_args) const = 0;
	virtual bool can_make_function() const { return true; }
	virtual Error open_in_external_editor(const Ref<Script> &, int, int) { return ERR_UNAVAILABLE; }
	virtual bool overrides_external_editor() { return false; }
	virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }
	virtual Error complete_code(const String &, const String &, Object *, List<CodeCompletionOption> *, bool &, String &) { return ERR_UNAVAILABLE; }
	virtual Error lookup_code(const String &, const String &, const String &, Object *, LookupResult &) { return ERR_UNAVAILABLE; }
	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const = 0;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) = 0;
	virtual void add_named_global_constant(const StringName &, const Variant &) {}
	virtual void remove_named_global_constant(const StringName &) {}

	// The calling thread starts or stops using the language.
	virtual void thread_enter() {}
	virtual void thread_exit() {}

	// Debugger.
	virtual String debug_get_error() const = 0;
	virtual int debug_get_stack_level_count() const = 0;
	virtual int debug_get_stack_level_line(int p_level) const = 0;
	virtual String debug_get_stack_level_function(int p_level) const = 0;
	virtual String debug_get_stack_level_source(int p_level) const = 0;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual ScriptInstance *debug_get_stack_level_instance(int) { return nullptr; }
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	// The current stack, most recent call first; empty without debugging support.
	virtual Vector<StackInfo> debug_get_current_stack_info() { return Vector<StackInfo>(); }

	// Reloading.
	virtual void reload_all_scripts() = 0;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) = 0;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) = 0;

	// Public API queries.
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const = 0;
	virtual void get_public_constants(List<PublicConstant> *p_constants) const = 0;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const = 0;

	// Profiler.
	virtual void profiling_start() = 0;
	virtual void profiling_stop() = 0;
	virtual void profiling_set_save_native_calls(bool p_enable) = 0;
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;

	// Called once per frame by the main loop.
	virtual void frame() {}

	virtual bool handles_global_class_type(const String &) const { return false; }
	// The global class a script file declares; empty when none.
	virtual String get_global_class_name(const String &, String * = nullptr, String * = nullptr, bool * = nullptr, bool * = nullptr) const { return String(); }

	// Names of the built-in value types scripts may use as type words.
	void get_core_type_words(List<String> *p_core_type_words) const;

	virtual ~ScriptLanguage() {}
};
