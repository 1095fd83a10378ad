#pragma once

// The one process-wide record of the running engine: the registry of named
// singletons that scripts and extensions reach by name, the frame state the
// main loop writes, the main loop's settings with the values derived from
// them, the hints of this run and the build information. Not an Object; the
// main routine creates it before the core types are registered.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <cstdint>

class Array;
class Dictionary;
class Object;

class Engine {
public:
	// One registry entry. The registry does not own the object.
	struct Singleton {
		StringName name;
		Object *ptr = nullptr;
		// The class the object is presented as, when it differs from its own.
		StringName class_name;
		// Registered by a script; only these may be unregistered by scripts.
		bool user_created = false;
		// Reachable only while the editor hint is set.
		bool editor_only = false;

		Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr, const StringName &p_class_name = StringName()) :
				name(p_name), ptr(p_ptr), class_name(p_class_name) {}
	};

private:
	friend class Main;

	uint64_t frames_drawn = 0;
	uint32_t frame_delay = 0;
	uint64_t frame_ticks = 0;
	double process_step = 0.0;
	int32_t physics_ticks_per_second = 60;
	int32_t effective_physics_ticks_per_second = 60;
	double physics_jitter_fix = 0.5;
	double frames_per_second = 1.0;
	int32_t max_fps = 0;
	int32_t audio_output_latency = 0;
	double effective_time_scale = 1.0;
	double time_scale = 1.0;
	double game_speed_scale = 1.0;
	uint64_t physics_frames = 0;
	int32_t max_physics_steps_per_frame = 8;
	int32_t effective_max_physics_steps_per_frame = 8;
	double physics_interpolation_fraction = 0.0;
	bool gpu_abort = false;
	bool gpu_validation = false;
	bool generate_spirv_debug_info = false;
	bool extra_gpu_memory_tracking = false;
	bool accurate_breadcrumbs = false;
	int32_t gpu_index = -1;
	uint64_t process_frames = 0;
	bool in_physics_frame = false;

	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	bool editor_hint = false;
	bool project_manager_hint = false;
	bool extension_reloading = false;
	bool embedded_in_editor = false;
	bool recovery_mode_hint = false;
	bool printing_header = true;

	String write_movie_path;
	String shader_cache_path;

	int32_t server_syncs = 0;
	bool frame_server_synced = false;
	bool time_suspended = false;

	static Engine *singleton;

	// Recomputes the effective time scale, physics rate and step cap.
	void _update_derived();

public:
	static Engine *get_singleton();

	virtual void set_physics_ticks_per_second(int p_ips);
	virtual int get_physics_ticks_per_second() const;
	virtual int get_effective_physics_ticks_per_second() const;
	virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
	virtual int get_max_physics_steps_per_frame() const;
	virtual int get_effective_max_physics_steps_per_frame() const;
	virtual void set_max_fps(int p_fps);
	virtual int get_max_fps() const;
	virtual void set_audio_output_latency(int p_msec);
	virtual int get_audio_output_latency() const;
	virtual double get_frames_per_second() const;
	virtual ~Engine();

	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;
	double get_physics_interpolation_fraction() const { return physics_interpolation_fraction; }

	void set_frame_delay(uint32_t p_msec);
	uint32_t get_frame_delay() const;

	void set_time_scale(double p_scale);
	double get_time_scale() const;
	void set_game_speed_scale(double p_scale);
	double get_effective_time_scale() const;
	void set_time_suspended(bool p_suspended);

	uint64_t get_frames_drawn();
	void increment_frames_drawn();
	// Called when the current frame synchronises with a server thread; true
	// once the frames before it synchronised too often in a row.
	bool notify_server_sync();
	uint64_t get_physics_frames() const { return physics_frames; }
	uint64_t get_process_frames() const { return process_frames; }
	bool is_in_physics_frame() const { return in_physics_frame; }
	uint64_t get_frame_ticks() const { return frame_ticks; }
	double get_process_step() const { return process_step; }

	void set_editor_hint(bool p_enabled) { editor_hint = p_enabled; }
	bool is_editor_hint() const { return editor_hint; }
	void set_project_manager_hint(bool p_enabled) { project_manager_hint = p_enabled; }
	bool is_project_manager_hint() const { return project_manager_hint; }
	void set_extension_reloading_enabled(bool p_enabled) { extension_reloading = p_enabled; }
	bool is_extension_reloading_enabled() const { return extension_reloading; }
	void set_embedded_in_editor(bool p_enabled) { embedded_in_editor = p_enabled; }
	bool is_embedded_in_editor() const { return embedded_in_editor; }
	void set_recovery_mode_hint(bool p_enabled) { recovery_mode_hint = p_enabled; }
	bool is_recovery_mode_hint() const { return recovery_mode_hint; }
	void set_print_header(bool p_enabled) { printing_header = p_enabled; }
	bool is_printing_header() const { return printing_header; }

	bool is_gpu_abort_enabled() const { return gpu_abort; }
	bool is_gpu_validation_enabled() const { return gpu_validation; }
	bool is_generate_spirv_debug_info_enabled() const { return generate_spirv_debug_info; }
	bool is_extra_gpu_memory_tracking_enabled() const { return extra_gpu_memory_tracking; }
	bool is_accurate_breadcrumbs_enabled() const { return accurate_breadcrumbs; }
	int32_t get_gpu_index() const { return gpu_index; }

	void set_write_movie_path(const String &p_path) { write_movie_path = p_path; }
	String get_write_movie_path() const { return write_movie_path; }
	void set_shader_cache_path(const String &p_path) { shader_cache_path = p_path; }
	String get_shader_cache_path() const { return shader_cache_path; }

	// Forward to the process-wide output switches of the printing layer.
	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;
	// Print one start-up header line unless the header is switched off.
	void print_header(const String &p_string) const;
	void print_header_rich(const String &p_string) const;

	void add_singleton(const Singleton &p_singleton);
	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	void remove_singleton(const StringName &p_name);
	bool is_singleton_user_created(const StringName &p_name) const;
	bool is_singleton_editor_only(const StringName &p_name) const;
	// Appends the entries visible in this run, in registration order.
	void get_singletons(List<Singleton> *p_singletons);

	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	Dictionary get_donor_info() const;
	Array get_copyright_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;

	Engine();
};
