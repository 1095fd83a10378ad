#pragma once

// A small headless OS layer for native builds on Unix-like hosts: clock,
// sleeping, environment, standard input, date and time, random bytes and the
// XDG folders, and dynamic libraries. Process control is not offered here.

#include "core/os/os.h"

#include "core/templates/hash_map.h"

#include <chrono>

class OS_Host : public OS {
	std::chrono::steady_clock::time_point _start_time;
	MainLoop *main_loop = nullptr;
	// Temporary copies of opened libraries, deleted when the library is closed.
	HashMap<void *, String> library_temp_copies;

	// An environment variable's value when it is set to an absolute path, else "".
	String _get_absolute_env_path(const char *p_var) const;
	String _get_home_dir() const;

public:
	void initialize() override;
	void set_main_loop(MainLoop *p_main_loop) override;
	// The main loop belongs to whoever created it; the layer only forgets it.
	void delete_main_loop() override;
	void finalize() override;
	void finalize_core() override;

	bool check_internal_feature_support(const String &p_feature) override;
	Vector<String> get_video_adapter_driver_info() const override;

	String read_string_from_stdin(int64_t p_buffer_size = 1024) override;
	Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024) override;

	Error get_entropy(uint8_t *r_buffer, int p_bytes) override;

	Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	Error create_process(const String &p_path, const Vector<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) override;
	Error kill(const ProcessID &p_pid) override;
	int get_process_id() const override;
	bool is_process_running(const ProcessID &p_pid) const override;
	int get_process_exit_code(const ProcessID &p_pid) const override;

	// Opens a library (and first its dependencies, each visible to the
	// libraries opened after it). A path that does not exist is tried in
	// the executable's folder.
	Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_data = nullptr) override;
	Error close_dynamic_library(void *p_library_handle) override;
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false) override;

	bool has_environment(const String &p_var) const override;
	String get_environment(const String &p_var) const override;
	void set_environment(const String &p_var, const String &p_value) const override;
	void unset_environment(const String &p_var) const override;

	String get_name() const override;
	String get_distribution_name() const override;
	String get_version() const override;

	MainLoop *get_main_loop() const override;

	DateTime get_datetime(bool p_utc = false) const override;
	TimeZoneInfo get_time_zone_info() const override;
	double get_unix_time() const override;

	void delay_usec(uint32_t p_usec) const override;
	uint64_t get_ticks_usec() const override;

	String get_data_dir() const override;
	String get_config_dir() const override;
	String get_cache_dir() const override;
	String get_temp_dir() const override;
	// The data folder joined with the relative folder.
	String resolve_user_data_dir(const String &p_user_dir) const override;

	OS_Host();
};
