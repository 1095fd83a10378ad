#pragma once

// EngineDebugger: the hub through which a running program is debugged.
// Class-level registries of profilers and message captures live for the
// whole run, attached or not; at most one debugger instance (the singleton)
// exists, with its ScriptDebugger, between initialize and shutdown.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"
#include "core/variant/array.h"

class ScriptDebugger;

class EngineDebugger {
public:
	typedef void (*ProfilingToggle)(void *p_user, bool p_enable, const Array &p_opts);
	typedef void (*ProfilingTick)(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);
	typedef void (*ProfilingAdd)(void *p_user, const Array &p_arr);
	typedef Error (*CaptureFunc)(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured);
	typedef void (*FocusRequestFunc)();
	// Makes the debugger that serves "local://"; set by the module that provides it.
	typedef EngineDebugger *(*LocalDebuggerFactory)();

	struct ProfilerEntry {
		ProfilingToggle toggle = nullptr;
		ProfilingAdd add = nullptr;
		ProfilingTick tick = nullptr;
		void *data = nullptr;
		bool active = false;

		ProfilerEntry() = default;
		ProfilerEntry(void *p_data, ProfilingToggle p_toggle, ProfilingAdd p_add, ProfilingTick p_tick) :
				toggle(p_toggle), add(p_add), tick(p_tick), data(p_data) {}
	};

	struct CaptureEntry {
		CaptureFunc capture = nullptr;
		void *data = nullptr;

		CaptureEntry() = default;
		CaptureEntry(void *p_data, CaptureFunc p_capture) :
				capture(p_capture), data(p_data) {}
	};

private:
	double frame_time = 0.0;
	double process_time = 0.0;
	double physics_time = 0.0;
	double physics_frame_time = 0.0;
	uint32_t line_poll_counter = 0;

	static EngineDebugger *singleton;
	static ScriptDebugger *script_debugger;
	static HashMap<StringName, ProfilerEntry> profilers;
	static HashMap<StringName, CaptureEntry> captures;
	static FocusRequestFunc focus_request_fn;
	static LocalDebuggerFactory local_debugger_factory;

public:
	static EngineDebugger *get_singleton() { return singleton; }
	// True when a debugger and its script debugger exist.
	static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }
	static ScriptDebugger *get_script_debugger() { return script_debugger; }
	static FocusRequestFunc get_focus_request_fn() { return focus_request_fn; }
	static void set_local_debugger_factory(LocalDebuggerFactory p_factory) { local_debugger_factory = p_factory; }

	static void initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, FocusRequestFunc p_focus_request_fn = nullptr);
	static void shutdown();

	static void register_profiler(const StringName &p_name, const ProfilerEntry &p_profiler);
	static void unregister_profiler(const StringName &p_name);
	static bool is_profiling(const StringName &p_name);
	static bool has_profiler(const StringName &p_name);
	static void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());
	static void profiler_add_frame_data(const StringName &p_name, const Array &p_data);

	static void register_message_capture(const StringName &p_name, const CaptureEntry &p_capture);
	static void unregister_message_capture(const StringName &p_name);
	static bool has_capture(const StringName &p_name);
	static Error capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured);

	// Called once a frame by the main loop; ticks are microseconds.
	void frame_update(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time);
	// Called on every executed script line; polls on one line in 2048.
	void line_poll();

	double get_frame_time() const { return frame_time; }
	double get_process_time() const { return process_time; }
	double get_physics_time() const { return physics_time; }
	double get_physics_frame_time() const { return physics_frame_time; }

	virtual void poll_events(bool) {}
	virtual void send_message(const String &p_msg, const Array &p_data) = 0;
	virtual void report_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) = 0;
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	virtual ~EngineDebugger();
};
