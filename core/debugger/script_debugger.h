#pragma once

// ScriptDebugger: the state that script languages consult while a debugger
// is attached: breakpoints, the skip flags, the per-thread stepping counters,
// the language that raised the current break and the call stack of the error
// being reported.

#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"


class ScriptDebugger {
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;
	HashMap<int, HashSet<StringName>> breakpoints;

	// Each script thread steps, breaks and reports on its own.
	static thread_local int lines_left;
	static thread_local int depth;
	static thread_local ScriptLanguage *stopped_language;
	static thread_local Vector<ScriptLanguage::StackInfo> pending_error_stack;

public:
	void set_skip_breakpoints(bool p_skip_breakpoints) { skip_breakpoints = p_skip_breakpoints; }
	bool is_skipping_breakpoints() const { return skip_breakpoints; }
	void set_ignore_error_breaks(bool p_ignore) { ignore_error_breaks = p_ignore; }
	bool is_ignoring_error_breaks() const { return ignore_error_breaks; }

	// Lines to run before stopping; -1 when not stepping.
	void set_lines_left(int p_left);
	int get_lines_left() const;
	// Call depth at which a step stops; -1 for any depth.
	void set_depth(int p_depth);
	int get_depth() const;

	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	void clear_breakpoints();
	const HashMap<int, HashSet<StringName>> &get_breakpoints() const { return breakpoints; }

	// Enters a break of the active debugger on behalf of p_lang.
	void debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	ScriptLanguage *get_stopped_language() const;

	// Reports through the active debugger with p_stack_info as the pending call stack.
	void report_error(const String &p_function, const String &p_file, int p_line, const String &p_error, const String &p_descr, bool p_editor_notify, int p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info);
	Vector<ScriptLanguage::StackInfo> get_pending_error_stack() const;

	String resolve_breakpoint_source(const String &p_source) const { return p_source; }
};
