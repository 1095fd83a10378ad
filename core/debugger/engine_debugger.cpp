#include "core/debugger/engine_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

EngineDebugger *EngineDebugger::singleton = nullptr;
ScriptDebugger *EngineDebugger::script_debugger = nullptr;
HashMap<StringName, EngineDebugger::ProfilerEntry> EngineDebugger::profilers;
HashMap<StringName, EngineDebugger::CaptureEntry> EngineDebugger::captures;
EngineDebugger::FocusRequestFunc EngineDebugger::focus_request_fn = nullptr;
EngineDebugger::LocalDebuggerFactory EngineDebugger::local_debugger_factory = nullptr;

void EngineDebugger::register_profiler(const StringName &p_name, const ProfilerEntry &p_profiler) {
	ERR_FAIL_COND_MSG(profilers.has(p_name), vformat("Profiler already registered: '%s'.", p_name));
	ProfilerEntry entry = p_profiler;
	entry.active = false;
	profilers.insert(p_name, entry);
}

void EngineDebugger::unregister_profiler(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Profiler not registered: '%s'.", p_name));
	ProfilerEntry &entry = profilers[p_name];
	if (entry.active && entry.toggle != nullptr) {
		entry.toggle(entry.data, false, Array());
		entry.active = false;
	}
	profilers.erase(p_name);
}

bool EngineDebugger::is_profiling(const StringName &p_name) {
	const ProfilerEntry *entry = profilers.getptr(p_name);
	return entry != nullptr && entry->active;
}

bool EngineDebugger::has_profiler(const StringName &p_name) {
	return profilers.has(p_name);
}

void EngineDebugger::profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't change profiler state, no profiler: '%s'.", p_name));
	ProfilerEntry &entry = profilers[p_name];
	if (entry.toggle != nullptr) {
		entry.toggle(entry.data, p_enabled, p_opts);
	}
	entry.active = p_enabled;
}

void EngineDebugger::profiler_add_frame_data(const StringName &p_name, const Array &p_data) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't add frame data, no profiler: '%s'.", p_name));
	const ProfilerEntry &entry = profilers[p_name];
	if (entry.add != nullptr) {
		entry.add(entry.data, p_data);
	}
}

void EngineDebugger::register_message_capture(const StringName &p_name, const CaptureEntry &p_capture) {
	ERR_FAIL_COND_MSG(captures.has(p_name), vformat("Capture already registered: '%s'.", p_name));
	captures.insert(p_name, p_capture);
}

void EngineDebugger::unregister_message_capture(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!captures.has(p_name), vformat("Capture not registered: '%s'.", p_name));
	captures.erase(p_name);
}

bool EngineDebugger::has_capture(const StringName &p_name) {
	return captures.has(p_name);
}

Error EngineDebugger::capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured) {
	r_captured = false;
	ERR_FAIL_COND_V_MSG(!captures.has(p_name), ERR_UNCONFIGURED, vformat("Capture not registered: '%s'.", p_name));
	const CaptureEntry &cap = captures[p_name];
	return cap.capture(cap.data, p_msg, p_args, r_captured);
}

void EngineDebugger::frame_update(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time) {
	frame_time = double(p_frame_ticks) / 1000000.0;
	process_time = double(p_process_ticks) / 1000000.0;
	physics_time = double(p_physics_ticks) / 1000000.0;
	physics_frame_time = p_physics_frame_time;
	for (KeyValue<StringName, ProfilerEntry> &kv : profilers) {
		ProfilerEntry &entry = kv.value;
		if (entry.active && entry.tick != nullptr) {
			entry.tick(entry.data, frame_time, process_time, physics_time, physics_frame_time);
		}
	}
	poll_events(true);
}

void EngineDebugger::line_poll() {
	// A busy script must still hear the debugger, but polling costs too much
	// to do on every line.
	if ((line_poll_counter & 2047) == 0) {
		poll_events(false);
	}
	++line_poll_counter;
}

void EngineDebugger::initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, FocusRequestFunc p_focus_request_fn) {
	if (p_uri.is_empty()) {
		return;
	}
	if (p_uri == "local://") {
		ERR_FAIL_NULL_MSG(local_debugger_factory, "No local debugger available.");
		singleton = local_debugger_factory();
		ERR_FAIL_NULL(singleton);
		script_debugger = memnew(ScriptDebugger);
		if (OS::get_singleton() != nullptr) {
			OS::get_singleton()->initialize_debugging();
		}
	} else if (p_uri.find("://") != -1) {
		// No remote peer factory is available in this build, so every
		// protocol other than the local one is refused.
		const String proto = p_uri.substr(0, p_uri.find("://") + 3);
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"create_fn\" is null.", vformat("Invalid protocol: %s.", proto));
		return;
	} else {
		return;
	}

	script_debugger->set_skip_breakpoints(p_skip_breakpoints);
	script_debugger->set_ignore_error_breaks(p_ignore_error_breaks);
	for (int i = 0; i < p_breakpoints.size(); i++) {
		const String &bp = p_breakpoints[i];
		const int sp = bp.rfind_char(':');
		ERR_CONTINUE_MSG(sp == -1, vformat("Invalid breakpoint: '%s', expected file:line format.", bp));
		script_debugger->insert_breakpoint(int(bp.substr(sp + 1).to_int()), StringName(bp.substr(0, sp)));
	}
	focus_request_fn = p_focus_request_fn;
}

void EngineDebugger::shutdown() {
	if (singleton != nullptr) {
		for (KeyValue<StringName, ProfilerEntry> &kv : profilers) {
			if (kv.value.active) {
				profiler_enable(kv.key, false);
			}
		}
		singleton->poll_events(false);
		// The destructor takes the script debugger and both pointers with it.
		memdelete(singleton);
		singleton = nullptr;
		script_debugger = nullptr;
	}
	profilers.clear();
	captures.clear();
}

EngineDebugger::~EngineDebugger() {
	if (script_debugger != nullptr) {
		memdelete(script_debugger);
	}
	script_debugger = nullptr;
	singleton = nullptr;
}
