#pragma once

// A script language that does nothing but count its lifecycle and thread
// hooks and answer the debugger with a stack and variables the test sets.

#include "core/object/script_language.h"

class FakeScriptLanguage : public ScriptLanguage {
public:
	String name;
	String type;
	String extension;
	int init_calls = 0;
	int finish_calls = 0;
	int thread_enter_calls = 0;
	int thread_exit_calls = 0;
	Vector<StackInfo> stack;
	// Variables by stack level; the globals are one more list.
	Vector<Vector<std::pair<String, Variant>>> locals;
	Vector<Vector<std::pair<String, Variant>>> members;
	Vector<std::pair<String, Variant>> globals;

	FakeScriptLanguage(const String &p_name, const String &p_type, const String &p_extension) :
			name(p_name), type(p_type), extension(p_extension) {}

	String get_name() const override { return name; }
	void init() override { init_calls++; }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void finish() override { finish_calls++; }
	Vector<String> get_reserved_words() const override { return Vector<String>(); }
	bool is_control_flow_keyword(const String &) const override { return false; }
	Vector<String> get_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_doc_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_string_delimiters() const override { return Vector<String>(); }
	bool validate(const String &, const String &, List<String> *, List<ScriptError> *, List<Warning> *, HashSet<int> *) const override { return true; }
	bool supports_builtin_mode() const override { return false; }
	int find_function(const String &, const String &) const override { return -1; }
	String make_function(const String &, const String &, const Vector<String> &) const override { return String(); }
	void auto_indent_code(String &, int, int) const override {}
	void add_global_constant(const StringName &, const Variant &) override {}
	void thread_enter() override { thread_enter_calls++; }
	void thread_exit() override { thread_exit_calls++; }
	String debug_get_error() const override { return String(); }
	int debug_get_stack_level_count() const override { return stack.size(); }
	int debug_get_stack_level_line(int p_level) const override { return stack[p_level].line; }
	String debug_get_stack_level_function(int p_level) const override { return stack[p_level].func; }
	String debug_get_stack_level_source(int p_level) const override { return stack[p_level].file; }
	void debug_get_stack_level_locals(int p_level, List<String> *p_names, List<Variant> *p_values, int, int) override { _fill(locals, p_level, p_names, p_values); }
	void debug_get_stack_level_members(int p_level, List<String> *p_names, List<Variant> *p_values, int, int) override { _fill(members, p_level, p_names, p_values); }
	void debug_get_globals(List<String> *p_names, List<Variant> *p_values, int, int) override {
		for (const std::pair<String, Variant> &entry : globals) {
			p_names->push_back(entry.first);
			p_values->push_back(entry.second);
		}
	}
	String debug_parse_stack_level_expression(int, const String &, int, int) override { return String(); }
	Vector<StackInfo> debug_get_current_stack_info() override { return stack; }
	void reload_all_scripts() override {}
	void reload_scripts(const Array &, bool) override {}
	void reload_tool_script(const Ref<Script> &, bool) override {}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
	void get_public_functions(List<MethodInfo> *) const override {}
	void get_public_constants(List<PublicConstant> *) const override {}
	void get_public_annotations(List<MethodInfo> *) const override {}
	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool) override {}
	int profiling_get_accumulated_data(ProfilingInfo *, int) override { return 0; }
	int profiling_get_frame_data(ProfilingInfo *, int) override { return 0; }

private:
	static void _fill(const Vector<Vector<std::pair<String, Variant>>> &p_levels, int p_level, List<String> *p_names, List<Variant> *p_values) {
		if (p_level >= p_levels.size()) {
			return;
		}
		for (const std::pair<String, Variant> &entry : p_levels[p_level]) {
			p_names->push_back(entry.first);
			p_values->push_back(entry.second);
		}
	}
};
