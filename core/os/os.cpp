#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/os/midi_driver.h"
#include "core/string/print_string.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstdio>
#include <thread>

OS *OS::singleton = nullptr;

OS *OS::get_singleton() {
	return singleton;
}

Error OS::setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path) {
	return default_rfs.synchronize_with_server(p_server_host, p_port, p_password, r_project_path);
}

uint64_t OS::get_ticks_msec() const {
	return get_ticks_usec() / 1000ULL;
}

void OS::set_cmdline(const char *p_execpath, const Vector<String> &p_args, const Vector<String> &p_user_args) {
	_execpath = String::from_utf8(p_execpath);
	_cmdline = p_args;
	_user_args = p_user_args;
}

// Logging.

void OS::_logv_if_enabled(bool p_enabled, bool p_err, const char *p_format, va_list p_list) {
	if (p_enabled && _logger) {
		_logger->logv(p_format, p_list, p_err);
	}
}

void OS::print(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv_if_enabled(_stdout_enabled, false, p_format, argp);
	va_end(argp);
}

void OS::print_rich(const char *p_format, ...) {
	// The markup was already turned into escape sequences by the printer.
	va_list argp;
	va_start(argp, p_format);
	_logv_if_enabled(_stdout_enabled, false, p_format, argp);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv_if_enabled(_stderr_enabled, true, p_format, argp);
	va_end(argp);
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!_stderr_enabled || !_logger) {
		return;
	}
	_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
}

void OS::set_logger(CompositeLogger *p_logger) {
	if (_logger) {
		memdelete(_logger);
	}
	_logger = p_logger;
}

void OS::add_logger(Logger *p_logger) {
	if (!_logger) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		_logger = memnew(CompositeLogger(loggers));
	} else {
		_logger->add_logger(p_logger);
	}
}

// Plain accessors.

void OS::set_delta_smoothing(bool p_enabled) {
	_delta_smoothing_enabled = p_enabled;
}

bool OS::is_delta_smoothing_enabled() const {
	return _delta_smoothing_enabled;
}

bool OS::is_stdout_verbose() const {
	return _verbose_stdout;
}

bool OS::is_stdout_debug_enabled() const {
	return _debug_stdout;
}

void OS::set_stdout_enabled(bool p_enabled) {
	_stdout_enabled = p_enabled;
}

bool OS::is_stdout_enabled() const {
	return _stdout_enabled;
}

void OS::set_stderr_enabled(bool p_enabled) {
	_stderr_enabled = p_enabled;
}

bool OS::is_stderr_enabled() const {
	return _stderr_enabled;
}

void OS::set_use_benchmark(bool p_use_benchmark) {
	_use_benchmark = p_use_benchmark;
}

bool OS::is_use_benchmark_set() const {
	return _use_benchmark;
}

void OS::set_benchmark_file(const String &p_benchmark_file) {
	_benchmark_file = p_benchmark_file;
}

String OS::get_benchmark_file() const {
	return _benchmark_file;
}

void OS::set_has_server_feature_callback(HasServerFeatureCallback p_callback) {
	has_server_feature_callback = p_callback;
}

void OS::set_low_processor_usage_mode(bool p_enabled) {
	low_processor_usage_mode = p_enabled;
}

bool OS::is_in_low_processor_usage_mode() const {
	return low_processor_usage_mode;
}

void OS::set_low_processor_usage_mode_sleep_usec(int p_usec) {
	low_processor_usage_mode_sleep_usec = p_usec;
}

int OS::get_low_processor_usage_mode_sleep_usec() const {
	return low_processor_usage_mode_sleep_usec;
}

int OS::get_exit_code() const {
	return _exit_code;
}

void OS::set_exit_code(int p_code) {
	_exit_code = p_code;
}

void OS::enable_quiet_crash_exit() {
	_quiet_crash_exit = true;
}

bool OS::is_quiet_crash_exit_enabled() const {
	return _quiet_crash_exit;
}

void OS::set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments) {
	restart_on_exit = p_restart;
	restart_commandline.clear();
	restart_commandline = p_restart_arguments;
}

bool OS::is_restart_on_exit_set() const {
	return restart_on_exit;
}

Vector<String> OS::get_restart_on_exit_arguments() const {
	return restart_commandline;
}

// Fallbacks of the platform operations.

Vector<String> OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		return MIDIDriver::get_singleton()->get_connected_input_names();
	}
	Vector<String> list;
	ERR_FAIL_V_MSG(list, vformat("MIDI input isn't supported on %s.", get_name()));
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		// Whatever failed to open is the driver's to report.
		(void)MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
	}
}

void OS::alert(const String &p_alert, const String &p_title) {
	const CharString title = p_title.utf8();
	const CharString text = p_alert.utf8();
	fprintf(stderr, "%s: %s\n", title.get_data(), text.get_data());
}

Error OS::open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_data) {
	(void)p_path;
	(void)p_library_handle;
	(void)p_data;
	return ERR_UNAVAILABLE;
}

Error OS::close_dynamic_library(void *p_library_handle) {
	(void)p_library_handle;
	return ERR_UNAVAILABLE;
}

Error OS::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
	(void)p_library_handle;
	(void)p_name;
	(void)p_symbol_handle;
	(void)p_optional;
	return ERR_UNAVAILABLE;
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return String();
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_text;
	(void)p_locale;
	(void)p_script;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return Vector<String>();
}

String OS::get_executable_path() const {
	return _execpath;
}

Error OS::create_instance(const Vector<String> &p_arguments, ProcessID *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

Error OS::open_with_program(const String &p_program_path, const Vector<String> &p_paths) {
	return create_process(p_program_path, p_paths, nullptr, false);
}

Error OS::shell_open(const String &p_uri) {
	(void)p_uri;
	return ERR_UNAVAILABLE;
}

Error OS::set_cwd(const String &p_cwd) {
	(void)p_cwd;
	return ERR_CANT_OPEN;
}

String OS::get_identifier() const {
	return get_name().to_lower();
}

String OS::get_model_name() const {
	return "GenericDevice";
}

String OS::multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const {
	(void)p_encoding;
	(void)p_array;
	return String();
}

Vector<uint8_t> OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	(void)p_encoding;
	(void)p_string;
	return Vector<uint8_t>();
}

uint64_t OS::get_static_memory_usage() const {
	return Memory::get_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return Memory::get_peak_usage();
}

String OS::get_locale() const {
	return "en";
}

String OS::get_locale_language() const {
	return get_locale().left(3).remove_char('_');
}

String OS::get_engine_dir_name() const {
	return "zorvo";
}

String OS::get_data_dir() const {
	return ".";
}

String OS::get_config_dir() const {
	return ".";
}

String OS::get_cache_dir() const {
	return ".";
}

String OS::get_temp_dir() const {
	return ".";
}

String OS::get_bundle_dir() const {
	return ".";
}

String OS::resolve_user_data_dir(const String &p_user_dir) const {
	(void)p_user_dir;
	return ".";
}

String OS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	(void)p_dir;
	(void)p_shared_storage;
	return ".";
}

int OS::get_processor_count() const {
	// A function-local static is initialised exactly once, even when several
	// threads make the first call together.
	static const int processor_count = []() {
		const unsigned int count = std::thread::hardware_concurrency();
		return count > 0 ? int(count) : 1;
	}();
	return processor_count;
}

String OS::get_platform_string(PlatformString p_string) const {
	switch (p_string) {
		case PLATFORM_STRING_OPEN_IN_FILE_MANAGER:
			return "Open in File Manager";
		case PLATFORM_STRING_SHOW_IN_FILE_MANAGER:
			return "Show in File Manager";
	}
	_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: \"\"", "Couldn't find a string for platform string: " + String::num_int64(int64_t(p_string)) + ".");
	return String();
}

// Feature tags.

bool OS::has_feature(const String &p_feature) {
	if (p_feature == get_identifier()) {
		return true;
	}

	if (p_feature == "movie") {
		return _writing_movie;
	}

	// This program is the editor build, with debugging enabled.
	if (p_feature == "debug" || p_feature == "editor") {
		return true;
	}

	if (p_feature == "editor_hint") {
		return _in_editor;
	}
	if (p_feature == "editor_runtime") {
		return !_in_editor;
	}
	if (p_feature == "embedded_in_editor") {
		return _embedded_in_editor;
	}

	// Single-precision reals on a 64-bit x86 build.
	if (p_feature == "single" || p_feature == "64" || p_feature == "x86_64" || p_feature == "x86") {
		return true;
	}

	if (p_feature == "threads") {
		return true;
	}
	if (p_feature == "nothreads") {
		return false;
	}

	if (check_internal_feature_support(p_feature)) {
		return true;
	}

	if (has_server_feature_callback && has_server_feature_callback(p_feature)) {
		return true;
	}

	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr && settings->has_custom_feature(p_feature);
}

// User data folder and safe folder names.

String OS::get_safe_dir_name(const String &p_dir_name, bool p_allow_paths) const {
	Vector<String> invalid_chars = String(": * ? \" < > |").split(" ");
	String safe_dir_name = p_dir_name;

	if (p_allow_paths) {
		// Dots alone would climb out of the folder.
		invalid_chars.push_back("..");
		safe_dir_name = safe_dir_name.replace("\\", "/").replace("//", "/").strip_edges();
	} else {
		invalid_chars.push_back("/");
		invalid_chars.push_back("\\");
		safe_dir_name = safe_dir_name.strip_edges();

		// These would name the folder itself or its parent.
		if (safe_dir_name == ".") {
			safe_dir_name = "dot";
		} else if (safe_dir_name == "..") {
			safe_dir_name = "twodots";
		}
	}

	for (int64_t i = 0; i < invalid_chars.size(); i++) {
		safe_dir_name = safe_dir_name.replace(invalid_chars[i], "-");
	}

	// Trailing dots are dropped silently by some file systems.
	return safe_dir_name.rstrip(".");
}

String OS::compose_user_data_dir(const String &p_app_name, bool p_use_custom_user_dir, const String &p_custom_user_dir_name) const {
	String appname = get_safe_dir_name(p_app_name);
	if (appname.is_empty()) {
		appname = "[unnamed project]";
	}

	if (p_use_custom_user_dir) {
		String custom_dir = get_safe_dir_name(p_custom_user_dir_name, true);
		if (custom_dir.is_empty()) {
			custom_dir = appname;
		}
		return resolve_user_data_dir(custom_dir);
	}

	return resolve_user_data_dir(get_engine_dir_name().path_join("app_userdata").path_join(appname));
}

// Start-up benchmarks.

int64_t OS::_find_benchmark_start(const String &p_context, const String &p_name) const {
	for (int64_t i = 0; i < benchmark_marks_from.size(); i++) {
		const BenchmarkStart &mark = benchmark_marks_from[i];
		if (mark.context == p_context && mark.name == p_name) {
			return i;
		}
	}
	return -1;
}

int64_t OS::_find_benchmark_result(const String &p_context, const String &p_name) const {
	for (int64_t i = 0; i < benchmark_marks_final.size(); i++) {
		const BenchmarkResult &result = benchmark_marks_final[i];
		if (result.context == p_context && result.name == p_name) {
			return i;
		}
	}
	return -1;
}

void OS::benchmark_begin_measure(const String &p_context, const String &p_what) {
	if (_find_benchmark_start(p_context, p_what) >= 0) {
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"benchmark_marks_from.has(mark_key)\" is true.", "Benchmark key '" + p_context + ":" + p_what + "' already exists.");
		return;
	}

	BenchmarkStart mark;
	mark.context = p_context;
	mark.name = p_what;
	mark.ticks_usec = get_ticks_usec();
	benchmark_marks_from.push_back(mark);
}

void OS::benchmark_end_measure(const String &p_context, const String &p_what) {
	const int64_t start = _find_benchmark_start(p_context, p_what);
	if (start < 0) {
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!benchmark_marks_from.has(mark_key)\" is true.", "Benchmark key '" + p_context + ":" + p_what + "' doesn't exist.");
		return;
	}

	const uint64_t elapsed_usec = get_ticks_usec() - benchmark_marks_from[start].ticks_usec;
	const double seconds = double(elapsed_usec) / 1000000.0;

	// A result that exists keeps its place in the report.
	const int64_t existing = _find_benchmark_result(p_context, p_what);
	if (existing >= 0) {
		benchmark_marks_final.write[existing].seconds = seconds;
		return;
	}

	BenchmarkResult result;
	result.context = p_context;
	result.name = p_what;
	result.seconds = seconds;
	benchmark_marks_final.push_back(result);
}

void OS::benchmark_dump() {
	if (!_use_benchmark) {
		return;
	}
	if (!_benchmark_file.is_empty()) {
		Ref<FileAccess> file = FileAccess::open(_benchmark_file, FileAccess::WRITE);
		if (file.is_null()) {
			return;
		}
		Dictionary benchmark_marks;
		for (int64_t i = 0; i < benchmark_marks_final.size(); i++) {
			const BenchmarkResult &result = benchmark_marks_final[i];
			benchmark_marks[vformat("[%s] %s", result.context, result.name)] = result.seconds;
		}
		file->store_string(JSON::stringify(benchmark_marks, "\t", false, true));
		return;
	}
	_dump_benchmarks_to_console();
}

void OS::_dump_benchmarks_to_console() {
	// Context and its lines, in report order.
	struct ContextText {
		String context;
		String text;
	};
	Vector<ContextText> contexts;

	for (int64_t i = 0; i < benchmark_marks_final.size(); i++) {
		const BenchmarkResult &result = benchmark_marks_final[i];

		int64_t found = -1;
		for (int64_t j = 0; j < contexts.size(); j++) {
			if (contexts[j].context == result.context) {
				found = j;
				break;
			}
		}

		if (found < 0) {
			ContextText entry;
			entry.context = result.context;
			// Start-up phases always lead the report.
			if (result.context == "Startup") {
				contexts.insert(0, entry);
				found = 0;
			} else {
				contexts.push_back(entry);
				found = contexts.size() - 1;
			}
		}

		contexts.write[found].text += "\t\t- " + result.name + ": " + String::num(result.seconds * 1000, 3).pad_decimals(3) + " msec.\n";
	}

	__print_line("BENCHMARK:");
	for (int64_t i = 0; i < contexts.size(); i++) {
		__print_line("\t[" + contexts[i].context + "]\n" + contexts[i].text);
	}
}

// Lifecycle.

// The printer's way into the logger (see print_string.h).
static void _print_output(const char *p_format, const char *p_text) {
	if (OS *os = OS::get_singleton()) {
		os->print(p_format, p_text);
	}
}

static void _print_rich_output(const char *p_format, const char *p_text) {
	if (OS *os = OS::get_singleton()) {
		os->print_rich(p_format, p_text);
	}
}

static void _printerr_output(const char *p_format, const char *p_text) {
	if (OS *os = OS::get_singleton()) {
		os->printerr(p_format, p_text);
	}
}

OS::OS() {
	singleton = this;

	PrintOutputFunctions output;
	output.print = _print_output;
	output.print_rich = _print_rich_output;
	output.printerr = _printerr_output;
	set_print_output_functions(output);

	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	set_logger(memnew(CompositeLogger(loggers)));
}

OS::~OS() {
	set_print_output_functions(PrintOutputFunctions());
	if (_logger) {
		memdelete(_logger);
		_logger = nullptr;
	}
	singleton = nullptr;
}

// Project-dependent folders.

String OS::get_user_data_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, String());
	const String app_name = settings->get_setting_with_override("application/config/name");
	const bool use_custom = settings->get_setting_with_override("application/config/use_custom_user_dir").booleanize();
	const String custom_name = settings->get_setting_with_override("application/config/custom_user_dir_name");
	return compose_user_data_dir(app_name, use_custom, custom_name);
}

void OS::ensure_user_data_dir() {
	const String dir = get_user_data_dir();
	if (DirAccess::exists(dir)) {
		return;
	}
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND(da.is_null());
	const Error err = da->make_dir_recursive(dir);
	ERR_FAIL_COND_MSG(err != OK, vformat("Error attempting to create data dir: %s.", dir));
}

void OS::create_recovery_mode_lock() {
	const Engine *engine = Engine::get_singleton();
	if (engine != nullptr && engine->is_recovery_mode_hint()) {
		return;
	}
	// An empty file whose presence marks an editor run that did not end cleanly.
	Ref<FileAccess> lock = FileAccess::open(get_user_data_dir().path_join(".recovery_mode_lock"), FileAccess::WRITE);
	if (lock.is_valid()) {
		lock->close();
	}
}

void OS::remove_recovery_mode_lock() {
	(void)DirAccess::remove_absolute(get_user_data_dir().path_join(".recovery_mode_lock"));
}

String OS::get_resource_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, String());
	return settings->get_resource_path();
}

// Processes.

Dictionary OS::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	(void)p_path;
	(void)p_arguments;
	(void)p_blocking;
	return Dictionary();
}

Dictionary OS::get_memory_info() const {
	Dictionary info;
	info["physical"] = -1;
	info["free"] = -1;
	info["available"] = -1;
	info["stack"] = -1;
	return info;
}

// Frame pacing.

void OS::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	(void)p_wake_for_events;
	const Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL(engine);
	const uint32_t frame_delay = engine->get_frame_delay();
	if (frame_delay != 0) {
		delay_usec(frame_delay * 1000);
	}

	const int max_fps = engine->get_max_fps();
	const bool fps_capped = max_fps > 0 && !engine->is_editor_hint();
	uint64_t step = 0;
	if (!is_in_low_processor_usage_mode() && p_can_draw) {
		if (!fps_capped) {
			return;
		}
		step = uint64_t(1000000 / max_fps);
	} else {
		step = uint64_t(get_low_processor_usage_mode_sleep_usec());
		if (fps_capped) {
			step = MAX(step, uint64_t(1000000 / max_fps));
		}
	}
	if (step == 0) {
		return;
	}

	target_ticks += step;
	uint64_t now = get_ticks_usec();
	if (now < target_ticks) {
		delay_usec(uint32_t(target_ticks - now));
	}
	// Keep the deadline within one step of now: a late frame causes no
	// burst of catch-up frames, an early one banks no more than one step.
	now = get_ticks_usec();
	const uint64_t earliest = now > step ? now - step : 0;
	target_ticks = MAX(target_ticks, earliest);
	target_ticks = MIN(target_ticks, now + step);
}

uint64_t OS::get_frame_delay(bool p_can_draw) const {
	const Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL_V(engine, 0);
	uint64_t dynamic_delay = 0;
	if (is_in_low_processor_usage_mode() || !p_can_draw) {
		dynamic_delay = uint64_t(get_low_processor_usage_mode_sleep_usec());
	}
	const int max_fps = engine->get_max_fps();
	if (max_fps > 0 && !engine->is_editor_hint()) {
		dynamic_delay = MAX(dynamic_delay, uint64_t(1000000 / max_fps));
	}
	return uint64_t(engine->get_frame_delay()) * 1000 + dynamic_delay;
}
