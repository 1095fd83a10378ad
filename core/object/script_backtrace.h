#pragma once

// ScriptBacktrace: a snapshot of one script language's call stack, optionally
// with the global, local and member variables of the moment. It holds plain
// copies only, so it can be kept and printed after the stack is gone.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class ScriptLanguage;

class ScriptBacktrace : public RefCounted {
	ZVCLASS(ScriptBacktrace, RefCounted);

	struct BacktraceVariable {
		String name;
		Variant value;
	};

	struct BacktraceFrame {
		LocalVector<BacktraceVariable> local_variables;
		LocalVector<BacktraceVariable> member_variables;
		String function;
		String file;
		int32_t line = 0;
	};

	LocalVector<BacktraceFrame> stack_frames;
	LocalVector<BacktraceVariable> global_variables;
	String language_name;

	static void collect_variables(const List<String> &p_names, const List<Variant> &p_values, LocalVector<BacktraceVariable> &r_variables);

protected:
	static void _bind_methods();

public:
	ScriptBacktrace() {}
	ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables);

	String get_language_name() const { return language_name; }
	bool is_empty() const { return stack_frames.is_empty(); }
	int get_frame_count() const { return int(stack_frames.size()); }
	String get_frame_function(int p_index) const;
	String get_frame_file(int p_index) const;
	int get_frame_line(int p_index) const;

	int get_global_variable_count() const { return int(global_variables.size()); }
	String get_global_variable_name(int p_variable_index) const;
	Variant get_global_variable_value(int p_variable_index) const;

	int get_local_variable_count(int p_frame_index) const;
	String get_local_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_local_variable_value(int p_frame_index, int p_variable_index) const;

	int get_member_variable_count(int p_frame_index) const;
	String get_member_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_member_variable_value(int p_frame_index, int p_variable_index) const;

	String format(int p_indent_all = 0, int p_indent_frames = 4) const;
	String _to_string() override { return format(0, 4); }
};
