#include "platform/host/os_host.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#ifndef _WIN32
#include <dlfcn.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

// Names must be non-empty and free of "=", which separates name and value.
static bool _is_valid_env_name(const String &p_var) {
	if (p_var.is_empty()) {
		return false;
	}
	for (int64_t i = 0; i < p_var.length(); i++) {
		if (p_var[i] == '=') {
			return false;
		}
	}
	return true;
}

OS_Host::OS_Host() :
		_start_time(std::chrono::steady_clock::now()) {
}

void OS_Host::initialize() {
}

void OS_Host::set_main_loop(MainLoop *p_main_loop) {
	main_loop = p_main_loop;
}

void OS_Host::delete_main_loop() {
	main_loop = nullptr;
}

void OS_Host::finalize() {
	main_loop = nullptr;
}

void OS_Host::finalize_core() {
}

bool OS_Host::check_internal_feature_support(const String &p_feature) {
	return p_feature == "pc";
}

Vector<String> OS_Host::get_video_adapter_driver_info() const {
	return Vector<String>();
}

String OS_Host::read_string_from_stdin(int64_t p_buffer_size) {
	if (p_buffer_size <= 0) {
		return String();
	}
	Vector<char> buffer;
	buffer.resize(p_buffer_size);
	if (!fgets(buffer.ptrw(), int(MIN<int64_t>(p_buffer_size, INT32_MAX)), stdin)) {
		return String();
	}
	return String::from_utf8(buffer.ptr());
}

Vector<uint8_t> OS_Host::read_buffer_from_stdin(int64_t p_buffer_size) {
	Vector<uint8_t> buffer;
	if (p_buffer_size <= 0) {
		return buffer;
	}
	buffer.resize(p_buffer_size);
	const size_t read = fread(buffer.ptrw(), 1, size_t(p_buffer_size), stdin);
	buffer.resize(int64_t(read));
	return buffer;
}

Error OS_Host::get_entropy(uint8_t *r_buffer, int p_bytes) {
	ERR_FAIL_NULL_V(r_buffer, FAILED);
	FILE *source = fopen("/dev/urandom", "rb");
	ERR_FAIL_NULL_V(source, FAILED);
	const size_t read = fread(r_buffer, 1, size_t(p_bytes), source);
	fclose(source);
	ERR_FAIL_COND_V(read != size_t(p_bytes), FAILED);
	return OK;
}

Error OS_Host::execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe, int *r_exitcode, bool read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	(void)p_path;
	(void)p_arguments;
	(void)r_pipe;
	(void)r_exitcode;
	(void)read_stderr;
	(void)p_pipe_mutex;
	(void)p_open_console;
	return ERR_UNAVAILABLE;
}

Error OS_Host::create_process(const String &p_path, const Vector<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	(void)p_path;
	(void)p_arguments;
	(void)r_child_id;
	(void)p_open_console;
	return ERR_UNAVAILABLE;
}

Error OS_Host::kill(const ProcessID &p_pid) {
	(void)p_pid;
	return ERR_UNAVAILABLE;
}

Error OS_Host::open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_data) {
#ifndef _WIN32
	String path = p_path;
	if (!FileAccess::exists(path)) {
		// Libraries may also ship beside the executable.
		path = get_executable_path().get_base_dir().path_join(p_path.get_file());
	}
	ERR_FAIL_COND_V(!FileAccess::exists(path), ERR_FILE_NOT_FOUND);

	// Dependencies go first, with their symbols visible to what follows, so
	// the library finds them already loaded whatever its own search path.
	// The folder of the library itself is searched through its run path.
	String missing;
	if (p_data != nullptr && p_data->library_dependencies != nullptr) {
		for (const String &dependency : *p_data->library_dependencies) {
			if (dlopen(dependency.utf8().get_data(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
				missing += missing.is_empty() ? dependency : ", " + dependency;
			}
		}
	}

	String load_path = path;
	if (p_data != nullptr && p_data->generate_temp_files) {
		// A copy leaves the original free to be rebuilt while it is loaded.
		load_path = path.get_base_dir().path_join("~" + path.get_file());
		DirAccess::remove_absolute(load_path);
		const Error copy_err = DirAccess::copy_absolute(path, load_path);
		ERR_FAIL_COND_V_MSG(copy_err != OK, ERR_CANT_CREATE, "Error copying library: " + path);
	}

	p_library_handle = dlopen(load_path.utf8().get_data(), RTLD_NOW);
	if (p_library_handle == nullptr) {
		const String error_text = String::from_utf8(dlerror());
		if (load_path != path) {
			DirAccess::remove_absolute(load_path);
		}
		if (!missing.is_empty()) {
			ERR_FAIL_V_MSG(ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Missing dependencies: %s. Error: %s.", p_path, missing, error_text));
		}
		ERR_FAIL_V_MSG(ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, error_text));
	}
	if (load_path != path) {
		library_temp_copies[p_library_handle] = load_path;
	}
	if (p_data != nullptr && p_data->r_resolved_path != nullptr) {
		*p_data->r_resolved_path = path;
	}
	return OK;
#else
	(void)p_path;
	(void)p_library_handle;
	(void)p_data;
	return ERR_UNAVAILABLE;
#endif
}

Error OS_Host::close_dynamic_library(void *p_library_handle) {
#ifndef _WIN32
	if (dlclose(p_library_handle) != 0) {
		return FAILED;
	}
	const String *copy = library_temp_copies.getptr(p_library_handle);
	if (copy != nullptr) {
		DirAccess::remove_absolute(*copy);
		library_temp_copies.erase(p_library_handle);
	}
	return OK;
#else
	(void)p_library_handle;
	return ERR_UNAVAILABLE;
#endif
}

Error OS_Host::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
#ifndef _WIN32
	dlerror();
	p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
	if (p_symbol_handle == nullptr) {
		const char *error_text = dlerror();
		if (p_optional) {
			return ERR_CANT_RESOLVE;
		}
		ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, vformat("Can't resolve symbol %s, error: \"%s\".", p_name, String::from_utf8(error_text != nullptr ? error_text : "")));
	}
	return OK;
#else
	(void)p_library_handle;
	(void)p_name;
	(void)p_symbol_handle;
	(void)p_optional;
	return ERR_UNAVAILABLE;
#endif
}

int OS_Host::get_process_id() const {
#ifndef _WIN32
	return int(getpid());
#else
	return -1;
#endif
}

bool OS_Host::is_process_running(const ProcessID &p_pid) const {
	(void)p_pid;
	return false;
}

int OS_Host::get_process_exit_code(const ProcessID &p_pid) const {
	(void)p_pid;
	return -1;
}

bool OS_Host::has_environment(const String &p_var) const {
	return getenv(p_var.utf8().get_data()) != nullptr;
}

String OS_Host::get_environment(const String &p_var) const {
	const char *value = getenv(p_var.utf8().get_data());
	return value ? String::from_utf8(value) : String();
}

void OS_Host::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(!_is_valid_env_name(p_var), "Invalid environment variable name '" + p_var + "', cannot be empty or include '='.");
#ifndef _WIN32
	setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), 1);
#else
	_putenv_s(p_var.utf8().get_data(), p_value.utf8().get_data());
#endif
}

void OS_Host::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(!_is_valid_env_name(p_var), "Invalid environment variable name '" + p_var + "', cannot be empty or include '='.");
#ifndef _WIN32
	unsetenv(p_var.utf8().get_data());
#else
	_putenv_s(p_var.utf8().get_data(), "");
#endif
}

String OS_Host::get_name() const {
#if defined(__linux__)
	return "Linux";
#elif defined(_WIN32)
	return "Windows";
#else
	return "Unix";
#endif
}

String OS_Host::get_distribution_name() const {
	return get_name();
}

String OS_Host::get_version() const {
#ifndef _WIN32
	struct utsname info;
	if (uname(&info) == 0) {
		return String::from_utf8(info.release);
	}
#endif
	return String();
}

MainLoop *OS_Host::get_main_loop() const {
	return main_loop;
}

OS::DateTime OS_Host::get_datetime(bool p_utc) const {
	const time_t now = time(nullptr);
	struct tm parts;
	memset(&parts, 0, sizeof(parts));
#ifndef _WIN32
	if (p_utc) {
		gmtime_r(&now, &parts);
	} else {
		localtime_r(&now, &parts);
	}
#else
	if (p_utc) {
		gmtime_s(&parts, &now);
	} else {
		localtime_s(&parts, &now);
	}
#endif

	DateTime date_time;
	date_time.year = int64_t(parts.tm_year) + 1900;
	date_time.month = uint32_t(parts.tm_mon + 1);
	date_time.day = uint8_t(parts.tm_mday);
	date_time.weekday = uint8_t(parts.tm_wday);
	date_time.hour = uint8_t(parts.tm_hour);
	date_time.minute = uint8_t(parts.tm_min);
	date_time.second = uint8_t(parts.tm_sec);
	date_time.dst = parts.tm_isdst > 0;
	return date_time;
}

OS::TimeZoneInfo OS_Host::get_time_zone_info() const {
	const time_t now = time(nullptr);
	struct tm local;
	memset(&local, 0, sizeof(local));
	TimeZoneInfo info;
#ifndef _WIN32
	localtime_r(&now, &local);
	// tm_gmtoff is seconds east of UTC, daylight saving included.
	info.bias = int32_t(local.tm_gmtoff / 60);
	info.name = String::from_utf8(local.tm_zone ? local.tm_zone : "");
#endif
	return info;
}

double OS_Host::get_unix_time() const {
	const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
	return std::chrono::duration<double>(since_epoch).count();
}

void OS_Host::delay_usec(uint32_t p_usec) const {
	std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
}

uint64_t OS_Host::get_ticks_usec() const {
	const auto elapsed = std::chrono::steady_clock::now() - _start_time;
	return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

String OS_Host::_get_absolute_env_path(const char *p_var) const {
	const String value = get_environment(p_var);
	if (value.is_empty() || !value.is_absolute_path()) {
		return String();
	}
	return value;
}

String OS_Host::_get_home_dir() const {
	return _get_absolute_env_path("HOME");
}

// Folders follow the XDG base directory rules: an absolute XDG variable wins,
// else the standard folder under the home folder.

String OS_Host::get_data_dir() const {
	const String xdg = _get_absolute_env_path("XDG_DATA_HOME");
	if (!xdg.is_empty()) {
		return xdg;
	}
	const String home = _get_home_dir();
	return home.is_empty() ? String(".") : home.path_join(".local/share");
}

String OS_Host::get_config_dir() const {
	const String xdg = _get_absolute_env_path("XDG_CONFIG_HOME");
	if (!xdg.is_empty()) {
		return xdg;
	}
	const String home = _get_home_dir();
	return home.is_empty() ? String(".") : home.path_join(".config");
}

String OS_Host::get_cache_dir() const {
	const String xdg = _get_absolute_env_path("XDG_CACHE_HOME");
	if (!xdg.is_empty()) {
		return xdg;
	}
	const String home = _get_home_dir();
	return home.is_empty() ? String(".") : home.path_join(".cache");
}

String OS_Host::get_temp_dir() const {
	const String tmp = _get_absolute_env_path("TMPDIR");
	return tmp.is_empty() ? String("/tmp") : tmp;
}

String OS_Host::resolve_user_data_dir(const String &p_user_dir) const {
	return get_data_dir().path_join(p_user_dir);
}
