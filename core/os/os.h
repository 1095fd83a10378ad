#pragma once

// The abstract base of the operating-system layer. Exactly one object of a
// platform subclass exists per process; it is created first thing by the main
// routine and destroyed last, and everything else reaches it through
// OS::get_singleton(). The base holds the process-wide settings the start-up
// code fills in, the entry points of logging, feature tags, the user data
// folder rules and the start-up benchmarks; the platform supplies the rest.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/io/remote_filesystem_client.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdarg>

class CompositeLogger;
class ScriptBacktrace;
template <typename T>
class Ref;
class Dictionary;
class Logger;
class MainLoop;

class OS {
	static OS *singleton;

	// One measured phase: the (context, name) pair and its value. Kept in
	// insertion order, which the report follows.
	struct BenchmarkStart {
		String context;
		String name;
		uint64_t ticks_usec = 0;
	};
	struct BenchmarkResult {
		String context;
		String name;
		double seconds = 0.0;
	};

	int64_t _find_benchmark_start(const String &p_context, const String &p_name) const;
	int64_t _find_benchmark_result(const String &p_context, const String &p_name) const;

	void _dump_benchmarks_to_console();

protected:
	friend class Main;

	String _execpath;
	Vector<String> _cmdline;
	// Arguments meant for the project rather than the engine.
	Vector<String> _user_args;

	bool low_processor_usage_mode = false;
	int32_t low_processor_usage_mode_sleep_usec = 10000;
	bool _delta_smoothing_enabled = false;
	bool _verbose_stdout = false;
	bool _debug_stdout = false;
	int32_t _exit_code = 0;
	bool _allow_hidpi = false;
	bool _allow_layered = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;
	bool _writing_movie = false;
	bool _in_editor = false;
	bool _embedded_in_editor = false;
	// The next frame's deadline in microseconds, kept by frame pacing.
	uint64_t target_ticks = 0;

	CompositeLogger *_logger = nullptr;

	bool restart_on_exit = false;
	Vector<String> restart_commandline;

	// Rendering start-up state: stored for the start-up code and the renderers.
	String _current_rendering_driver_name;
	int32_t _current_rendering_driver_marker = 0;
	String _current_rendering_method;
	int32_t _current_rendering_method_flag = 0;
	bool _is_gles_over_gl = false;

	// Keeps the project's files when they are served over the network.
	RemoteFilesystemClient default_rfs;

	bool _use_benchmark = false;
	String _benchmark_file;
	Vector<BenchmarkStart> benchmark_marks_from;
	Vector<BenchmarkResult> benchmark_marks_final;

	typedef bool (*HasServerFeatureCallback)(const String &p_feature);
	HasServerFeatureCallback has_server_feature_callback = nullptr;

	bool _separate_thread_render = false;
	bool _quiet_crash_exit = false;

public:
	typedef int64_t ProcessID;

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	enum PlatformString {
		PLATFORM_STRING_OPEN_IN_FILE_MANAGER,
		PLATFORM_STRING_SHOW_IN_FILE_MANAGER,
	};

	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	// What get_datetime returns.
	struct DateTime {
		int64_t year = 0;
		uint32_t month = 0;
		uint8_t day = 0;
		uint8_t weekday = 0;
		uint8_t hour = 0;
		uint8_t minute = 0;
		uint8_t second = 0;
		bool dst = false;
	};

	// What get_time_zone_info returns: minutes added to UTC to get local
	// time (daylight saving included) and the zone's name.
	struct TimeZoneInfo {
		int32_t bias = 0;
		String name;
	};

	// Options of open_dynamic_library.
	struct DynamicLibraryOptions {
		bool also_set_library_path = false;
		String *r_resolved_path = nullptr;
		bool generate_temp_files = false;
		Vector<String> *library_dependencies = nullptr;
	};

	static OS *get_singleton();

	// Start-up and shutdown, driven by the main routine.
	virtual void initialize() = 0;
	virtual void initialize_input_devices() {}
	virtual void set_main_loop(MainLoop *p_main_loop) = 0;
	virtual void delete_main_loop() = 0;
	virtual void finalize() = 0;
	virtual void finalize_core() = 0;
	// Decodes the executable path from UTF-8 and keeps copies of both lists.
	virtual void set_cmdline(const char *p_execpath, const Vector<String> &p_args, const Vector<String> &p_user_args);

	// A platform-specific answer for has_feature.
	virtual bool check_internal_feature_support(const String &p_feature) = 0;
	virtual Vector<String> get_video_adapter_driver_info() const = 0;
	virtual bool query_gpu_preference() { return false; }

	virtual String read_string_from_stdin(int64_t p_buffer_size = 1024) = 0;
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024) = 0;
	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }

	// Fills the bytes from the system's cryptographic random source.
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) = 0;
	virtual String get_system_ca_certificates() { return String(); }

	// MIDI input goes to the MIDI driver; without one, each reports that
	// MIDI input isn't supported here.
	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	// Writes "<title>: <text>" to standard error.
	virtual void alert(const String &p_alert, const String &p_title = "Alert!");

	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_data = nullptr);
	virtual Error close_dynamic_library(void *p_library_handle);
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false);

	virtual void set_low_processor_usage_mode(bool p_enabled);
	virtual bool is_in_low_processor_usage_mode() const;
	virtual void set_low_processor_usage_mode_sleep_usec(int p_usec);
	virtual int get_low_processor_usage_mode_sleep_usec() const;

	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	virtual String get_executable_path() const;

	// Processes. Arguments are passed in order, one string each.
	virtual Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) = 0;
	virtual Error create_process(const String &p_path, const Vector<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) = 0;
	// Starts a process with pipes to it; the base has none and returns an
	// empty dictionary.
	virtual Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true);
	// Starts this program again with the given arguments.
	virtual Error create_instance(const Vector<String> &p_arguments, ProcessID *r_child_id = nullptr);
	virtual Error open_with_program(const String &p_program_path, const Vector<String> &p_paths);
	virtual Error kill(const ProcessID &p_pid) = 0;
	virtual int get_process_id() const { return -1; }
	virtual bool is_process_running(const ProcessID &p_pid) const = 0;
	virtual int get_process_exit_code(const ProcessID &p_pid) const = 0;
	virtual void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0f) {
		(void)p_duration_ms;
		(void)p_amplitude;
	}

	virtual Error shell_open(const String &p_uri);
	virtual Error set_cwd(const String &p_cwd);
	virtual String get_cwd() const { return "."; }

	virtual bool has_environment(const String &p_var) const = 0;
	virtual String get_environment(const String &p_var) const = 0;
	virtual void set_environment(const String &p_var, const String &p_value) const = 0;
	virtual void unset_environment(const String &p_var) const = 0;
	virtual void load_shell_environment() const {}

	virtual String get_name() const = 0;
	// The name in lower case: the platform's feature tag.
	virtual String get_identifier() const;
	virtual String get_distribution_name() const = 0;
	virtual String get_version() const = 0;
	virtual String get_version_alias() const { return get_version(); }
	virtual Vector<String> get_cmdline_args() const { return _cmdline; }
	virtual Vector<String> get_cmdline_user_args() const { return _user_args; }
	// Empty: the start-up code then builds the list from the process arguments.
	virtual Vector<String> get_cmdline_platform_args() const { return Vector<String>(); }
	virtual String get_model_name() const;

	virtual MainLoop *get_main_loop() const = 0;
	virtual void on_registration_step() {}

	virtual DateTime get_datetime(bool p_utc = false) const = 0;
	virtual TimeZoneInfo get_time_zone_info() const = 0;
	virtual double get_unix_time() const { return 0.0; }

	virtual void delay_usec(uint32_t p_usec) const = 0;
	// Microseconds since start-up, monotonic.
	virtual uint64_t get_ticks_usec() const = 0;
	// Sleeps out the rest of this frame: the engine's fixed frame delay, then
	// whatever keeps frames at the maximum rate (or the low-processor pace).
	virtual void add_frame_delay(bool p_can_draw, bool p_wake_for_events);
	// How long the next frame may wait, in microseconds.
	uint64_t get_frame_delay(bool p_can_draw) const;
	// "physical", "free", "available" and "stack", -1 where unknown.
	virtual Dictionary get_memory_info() const;
	uint64_t get_ticks_msec() const;

	virtual bool is_userfs_persistent() const { return true; }

	virtual void enable_quiet_crash_exit();
	// When set, the crash handler ends the process with exit code 0 at once.
	virtual bool is_quiet_crash_exit_enabled() const;

	virtual String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const;
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const;

	virtual void disable_crash_handler() {}
	virtual bool is_crash_handler_disabled() const { return false; }
	virtual void initialize_debugging() {}

	virtual uint64_t get_static_memory_usage() const;
	virtual uint64_t get_static_memory_peak_usage() const;

	virtual String get_locale() const;
	// The language part of the locale: its first three characters without "_".
	String get_locale_language() const;

	virtual uint64_t get_embedded_pack_offset() const { return 0; }

	// The engine's folder name inside the platform's data folders.
	virtual String get_engine_dir_name() const;
	virtual String get_data_dir() const;
	virtual String get_config_dir() const;
	virtual String get_cache_dir() const;
	virtual String get_temp_dir() const;
	virtual String get_bundle_dir() const;
	virtual String get_native_icon_path() const { return String(); }
	virtual String get_native_icon_name() const { return String(); }
	// The platform's absolute folder for a user data folder relative to it.
	virtual String resolve_user_data_dir(const String &p_user_dir) const;
	virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const;
	virtual String expand_home_path(const String &p_path) const { return p_path; }
	virtual Error move_to_trash(const String &p_path) {
		(void)p_path;
		return FAILED;
	}

	// The user data folder for a project with these settings
	// ("application/config/name", "application/config/use_custom_user_dir",
	// "application/config/custom_user_dir_name").
	String compose_user_data_dir(const String &p_app_name, bool p_use_custom_user_dir, const String &p_custom_user_dir_name) const;
	// The user data folder of the running project, from its settings.
	virtual String get_user_data_dir() const;
	// The project's resource folder.
	virtual String get_resource_dir() const;
	// Creates the user data folder when it is missing.
	void ensure_user_data_dir();
	// The lock file in the user data folder that marks an editor run that
	// has not ended cleanly; not made in recovery mode.
	void create_recovery_mode_lock();
	void remove_recovery_mode_lock();
	// A name that is valid as a folder name on every file system. With
	// p_allow_paths, "/" separates nested folders.
	String get_safe_dir_name(const String &p_dir_name, bool p_allow_paths = false) const;

	virtual int get_exit_code() const;
	virtual void set_exit_code(int p_code);

	// Read from the system once, on the first call from any thread.
	virtual int get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	virtual int get_default_thread_pool_size() const { return get_processor_count(); }

	virtual String get_unique_id() const { return String(); }
	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String &p_name) {
		(void)p_name;
		return true;
	}
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}

	// Brings the local copy of a project served over the network up to date
	// and gives the folder it can be read from.
	virtual Error setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path);

	// Start-up benchmarks: a measure is identified by its (context, name)
	// pair and can be begun once per run.
	virtual void benchmark_begin_measure(const String &p_context, const String &p_what);
	// Stores the time since the pair's start mark; a later end replaces it.
	virtual void benchmark_end_measure(const String &p_context, const String &p_what);
	// Writes the report when benchmarking was asked for.
	virtual void benchmark_dump();

	virtual int get_preferred_texture_format() const { return 0; }
	virtual void on_extensions_loaded() {}
	// "Open in File Manager" / "Show in File Manager" and the platform's variants.
	virtual String get_platform_string(PlatformString p_string) const;

	virtual bool probe_opengl_context() { return true; }
	virtual bool probe_rendering_device() { return true; }

	// Whether the Command key stands in for Control on this platform.
	bool prefer_meta_over_ctrl() const { return false; }

private:
	void _logv_if_enabled(bool p_enabled, bool p_err, const char *p_format, va_list p_list);

public:
	// Output through the logger, gated by the output switches. Formats are
	// printf formats whose text arguments are UTF-8.
	void print(const char *p_format, ...);
	void print_rich(const char *p_format, ...);
	void printerr(const char *p_format, ...);
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});

	// Takes ownership of the composite, destroying the current one.
	void set_logger(CompositeLogger *p_logger);
	// Appends the logger to the composite (creating one if there is none); the composite owns it.
	void add_logger(Logger *p_logger);

	void set_delta_smoothing(bool p_enabled);
	bool is_delta_smoothing_enabled() const;
	bool is_stdout_verbose() const;
	bool is_stdout_debug_enabled() const;
	void set_stdout_enabled(bool p_enabled);
	bool is_stdout_enabled() const;
	void set_stderr_enabled(bool p_enabled);
	bool is_stderr_enabled() const;
	void set_use_benchmark(bool p_use_benchmark);
	bool is_use_benchmark_set() const;
	void set_benchmark_file(const String &p_benchmark_file);
	String get_benchmark_file() const;
	void set_has_server_feature_callback(HasServerFeatureCallback p_callback);

	// Whether the program has the feature tag: the platform, the build, the
	// run state, then the platform's and the servers' own tags.
	bool has_feature(const String &p_feature);

	// The main routine's clean-up starts a new instance with these arguments when set.
	void set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const;
	Vector<String> get_restart_on_exit_arguments() const;

	// Rendering start-up state, written by the start-up code.
	String get_current_rendering_driver_name() const { return _current_rendering_driver_name; }
	String get_current_rendering_method() const { return _current_rendering_method; }
	bool get_is_gles_over_gl() const { return _is_gles_over_gl; }
	void set_current_rendering_driver_name(const String &p_driver_name, int32_t p_marker = 0) {
		_current_rendering_driver_name = p_driver_name;
		_current_rendering_driver_marker = p_marker;
	}
	void set_current_rendering_method(const String &p_name, int32_t p_flag = 0) {
		_current_rendering_method = p_name;
		_current_rendering_method_flag = p_flag;
	}
	void set_gles_over_gl(bool p_enabled) { _is_gles_over_gl = p_enabled; }
	bool is_separate_thread_rendering_enabled() const { return _separate_thread_render; }

	OS();
	virtual ~OS();
};
