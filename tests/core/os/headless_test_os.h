#pragma once

// A headless OS object for tests: a hand-driven clock, a chosen name and
// locale, and a user data root that shows the relative folder it was given.

#include "core/os/os.h"

class TestOS : public OS {
public:
	uint64_t ticks_usec = 0;
	String locale = "en";
	MainLoop *main_loop = nullptr;

	void set_in_editor(bool p_in_editor) { _in_editor = p_in_editor; }
	void set_writing_movie(bool p_writing) { _writing_movie = p_writing; }
	void set_embedded_in_editor(bool p_embedded) { _embedded_in_editor = p_embedded; }

	void initialize() override {}
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	void delete_main_loop() override { main_loop = nullptr; }
	void finalize() override {}
	void finalize_core() override {}
	bool check_internal_feature_support(const String &p_feature) override { return p_feature == "pc"; }
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	String read_string_from_stdin(int64_t) override { return String(); }
	Vector<uint8_t> read_buffer_from_stdin(int64_t) override { return Vector<uint8_t>(); }
	Error get_entropy(uint8_t *, int) override { return FAILED; }
	Error execute(const String &, const Vector<String> &, String *, int *, bool, Mutex *, bool) override { return ERR_UNAVAILABLE; }
	Error create_process(const String &p_path, const Vector<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) override {
		last_process_path = p_path;
		last_process_arguments = p_arguments;
		last_process_console = p_open_console;
		if (r_child_id) {
			*r_child_id = 42;
		}
		return OK;
	}
	Error kill(const ProcessID &) override { return ERR_UNAVAILABLE; }
	bool is_process_running(const ProcessID &) const override { return false; }
	int get_process_exit_code(const ProcessID &) const override { return -1; }
	bool has_environment(const String &) const override { return false; }
	String get_environment(const String &) const override { return String(); }
	void set_environment(const String &, const String &) const override {}
	void unset_environment(const String &) const override {}
	String get_name() const override {
#ifdef _WIN32
		return "Windows";
#else
		return "Linux";
#endif
	}
	String get_distribution_name() const override { return get_name(); }
	String get_version() const override { return String(); }
	MainLoop *get_main_loop() const override { return main_loop; }
	DateTime get_datetime(bool) const override { return DateTime(); }
	TimeZoneInfo get_time_zone_info() const override { return TimeZoneInfo(); }
	void delay_usec(uint32_t p_usec) const override { (void)p_usec; }
	uint64_t get_ticks_usec() const override { return ticks_usec; }
	String get_locale() const override { return locale; }
	String resolve_user_data_dir(const String &p_user_dir) const override { return "ROOT:" + p_user_dir; }

	String last_process_path;
	Vector<String> last_process_arguments;
	bool last_process_console = true;
};
