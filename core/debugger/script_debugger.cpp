#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"

thread_local int ScriptDebugger::lines_left = -1;
thread_local int ScriptDebugger::depth = -1;
thread_local ScriptLanguage *ScriptDebugger::stopped_language = nullptr;
thread_local Vector<ScriptLanguage::StackInfo> ScriptDebugger::pending_error_stack;

void ScriptDebugger::set_lines_left(int p_left) {
	lines_left = p_left;
}

int ScriptDebugger::get_lines_left() const {
	return lines_left;
}

void ScriptDebugger::set_depth(int p_depth) {
	depth = p_depth;
}

int ScriptDebugger::get_depth() const {
	return depth;
}

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	if (!breakpoints.has(p_line)) {
		breakpoints[p_line] = HashSet<StringName>();
	}
	breakpoints[p_line].insert(p_source);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (sources == nullptr) {
		return;
	}
	sources->erase(p_source);
	if (sources->is_empty()) {
		breakpoints.erase(p_line);
	}
}

bool ScriptDebugger::is_breakpoint(int p_line, const StringName &p_source) const {
	const HashSet<StringName> *sources = breakpoints.getptr(p_line);
	return sources != nullptr && sources->has(p_source);
}

void ScriptDebugger::clear_breakpoints() {
	breakpoints.clear();
}

void ScriptDebugger::debug(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint) {
	EngineDebugger *debugger = EngineDebugger::get_singleton();
	ERR_FAIL_NULL(debugger);
	// A break may nest inside another (an evaluation that hits a breakpoint),
	// so the outer break's language comes back afterwards.
	ScriptLanguage *previous = stopped_language;
	stopped_language = p_lang;
	debugger->debug(p_can_continue, p_is_error_breakpoint);
	stopped_language = previous;
}

ScriptLanguage *ScriptDebugger::get_stopped_language() const {
	return stopped_language;
}

void ScriptDebugger::report_error(const String &p_function, const String &p_file, int p_line, const String &p_error, const String &p_descr, bool p_editor_notify, int p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info) {
	EngineDebugger *debugger = EngineDebugger::get_singleton();
	ERR_FAIL_NULL(debugger);
	// The debugger reads the stack back while it builds its report.
	pending_error_stack = p_stack_info;
	debugger->report_error(p_function, p_file, p_line, p_error, p_descr, p_editor_notify, p_type);
	pending_error_stack.clear();
}

Vector<ScriptLanguage::StackInfo> ScriptDebugger::get_pending_error_stack() const {
	return pending_error_stack;
}
