#include "core/config/project_settings_builtin.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/input/input_event.h"
#include "core/io/compression.h"
#include "core/object/method_info.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

namespace {

// Which one of the definition flags a built-in setting carries; none carries
// more than one, and none ignores its value in the docs.
enum class Kind {
	PLAIN,
	BASIC,
	RESTART,
	INTERNAL,
};

void define(ProjectSettings *p_settings, const String &p_key, const Variant &p_default, Kind p_kind) {
	p_settings->define_setting(p_key, p_default, p_kind == Kind::RESTART, false, p_kind == Kind::BASIC, p_kind == Kind::INTERNAL);
}

// A definition with property information; the declared type is the
// default's unless p_type says otherwise.
void define_info(ProjectSettings *p_settings, const String &p_key, const Variant &p_default, Kind p_kind, PropertyHint p_hint, const String &p_hint_string = String(), Variant::Type p_type = Variant::VARIANT_MAX) {
	define(p_settings, p_key, p_default, p_kind);
	const Variant::Type type = p_type == Variant::VARIANT_MAX ? p_default.get_type() : p_type;
	p_settings->set_custom_property_info(PropertyInfo(type, p_key, p_hint, p_hint_string, PROPERTY_USAGE_DEFAULT));
}

// Property information for a key that has no value (yet).
void store_info(ProjectSettings *p_settings, Variant::Type p_type, const String &p_key, PropertyHint p_hint, const String &p_hint_string) {
	p_settings->store_custom_property_info(PropertyInfo(p_type, p_key, p_hint, p_hint_string, PROPERTY_USAGE_DEFAULT));
}

void add_custom_features_from_environment(ProjectSettings *p_settings) {
	const Engine *engine = Engine::get_singleton();
	if (engine != nullptr && engine->is_editor_hint()) {
		// The editor takes its custom features from its own settings.
		return;
	}
	const OS *os = OS::get_singleton();
	if (os == nullptr) {
		return;
	}
	const String features = os->get_environment("ZORVO_EDITOR_CUSTOM_FEATURES");
	if (features.is_empty()) {
		return;
	}
	// The store splits the list at "," keeping empty pieces.
	p_settings->set_setting("_custom_features", features);
}

Vector<String> define_builtin_input_actions(ProjectSettings *p_settings, const BuiltinInputActions *p_builtin_actions) {
	Vector<String> presets;
	if (p_builtin_actions == nullptr) {
		return presets;
	}
	const BuiltinInputActions actions = *p_builtin_actions;
	for (const KeyValue<String, List<Ref<InputEvent>>> &action : actions) {
		Array events;
		for (const Ref<InputEvent> &event : action.value) {
			events.push_back(Variant(event.ptr()));
		}
		Dictionary value;
		value["deadzone"] = 0.5;
		value["events"] = events;
		const String key = "input/" + action.key;
		define(p_settings, key, value, Kind::PLAIN);
		presets.push_back(key);
	}
	return presets;
}

} // namespace

Vector<String> register_builtin_project_settings(ProjectSettings *p_settings, const BuiltinInputActions *p_builtin_actions) {
	ERR_FAIL_NULL_V(p_settings, Vector<String>());
	ProjectSettings *settings = p_settings;

	add_custom_features_from_environment(settings);

	define(settings, "application/config/name", "", Kind::BASIC);
	define_info(settings, "application/config/name_localized", Dictionary(), Kind::PLAIN, PROPERTY_HINT_LOCALIZABLE_STRING);
	define_info(settings, "application/config/description", "", Kind::BASIC, PROPERTY_HINT_MULTILINE_TEXT);
	define(settings, "application/config/version", "", Kind::BASIC);
	// Stored as a list of tags, edited as one text.
	define_info(settings, "application/config/tags", PackedStringArray(), Kind::INTERNAL, PROPERTY_HINT_NONE, "", Variant::STRING);
	define_info(settings, "application/run/main_scene", "", Kind::BASIC, PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res");
	define(settings, "application/run/disable_stdout", false, Kind::PLAIN);
	define(settings, "application/run/disable_stderr", false, Kind::PLAIN);
	define(settings, "application/run/print_header", true, Kind::PLAIN);
	define(settings, "application/run/enable_alt_space_menu", false, Kind::PLAIN);
	define(settings, "application/config/use_hidden_project_data_directory", true, Kind::RESTART);
	define(settings, "application/config/use_custom_user_dir", false, Kind::PLAIN);
	define(settings, "application/config/custom_user_dir_name", "", Kind::PLAIN);
	define(settings, "application/config/project_settings_override", "", Kind::PLAIN);
	define(settings, "application/config/disable_project_settings_override", false, Kind::PLAIN);
	define(settings, "application/run/main_loop_type", "SceneTree", Kind::PLAIN);
	define(settings, "application/config/auto_accept_quit", true, Kind::PLAIN);
	define(settings, "application/config/quit_on_go_back", true, Kind::PLAIN);

	define_info(settings, "accessibility/general/accessibility_support", 0, Kind::BASIC, PROPERTY_HINT_ENUM, "Auto (When Screen Reader is Running),Always Active,Disabled");
	define_info(settings, "accessibility/general/updates_per_second", 60, Kind::BASIC, PROPERTY_HINT_RANGE, "1,100,1");
	define_info(settings, "accessibility/general/accessibility_driver", "accesskit", Kind::PLAIN, PROPERTY_HINT_ENUM, "accesskit,dummy");

	define_info(settings, "display/window/size/viewport_width", 1152, Kind::BASIC, PROPERTY_HINT_RANGE, "1,7680,1,or_greater");
	define_info(settings, "display/window/size/viewport_height", 648, Kind::BASIC, PROPERTY_HINT_RANGE, "1,4320,1,or_greater");
	define_info(settings, "display/window/size/mode", 0, Kind::BASIC, PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen");
	define_info(settings, "display/window/size/initial_position_type", 1, Kind::BASIC, PROPERTY_HINT_ENUM, "Absolute:0,Center of Primary Screen:1,Center of Other Screen:3,Center of Screen With Mouse Pointer:4,Center of Screen With Keyboard Focus:5");
	define_info(settings, "display/window/size/initial_position", Vector2i(), Kind::BASIC, PROPERTY_HINT_NONE);
	define_info(settings, "display/window/size/initial_screen", 0, Kind::BASIC, PROPERTY_HINT_RANGE, "0,64,1,or_greater");
	define(settings, "display/window/size/resizable", true, Kind::BASIC);
	define(settings, "display/window/size/borderless", false, Kind::BASIC);
	define(settings, "display/window/size/always_on_top", false, Kind::PLAIN);
	define(settings, "display/window/size/transparent", false, Kind::PLAIN);
	define(settings, "display/window/size/extend_to_title", false, Kind::PLAIN);
	define(settings, "display/window/size/no_focus", false, Kind::PLAIN);
	define(settings, "display/window/size/sharp_corners", false, Kind::PLAIN);
	define(settings, "display/window/size/minimize_disabled", false, Kind::PLAIN);
	define(settings, "display/window/size/maximize_disabled", false, Kind::PLAIN);
	define_info(settings, "display/window/size/window_width_override", 0, Kind::PLAIN, PROPERTY_HINT_RANGE, "0,7680,1,or_greater");
	define_info(settings, "display/window/size/window_height_override", 0, Kind::PLAIN, PROPERTY_HINT_RANGE, "0,4320,1,or_greater");
	define(settings, "display/window/hdr/request_hdr_output", false, Kind::BASIC);
	define(settings, "display/window/energy_saving/keep_screen_on", true, Kind::PLAIN);

	define(settings, "animation/warnings/check_invalid_skeleton_modifier_node_paths", true, Kind::PLAIN);
	define(settings, "animation/warnings/check_invalid_track_paths", true, Kind::PLAIN);
	define(settings, "animation/warnings/check_angle_interpolation_type_conflicting", true, Kind::PLAIN);
	define(settings, "animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", false, Kind::RESTART);

	define_info(settings, "audio/buses/default_bus_layout", "res://default_bus_layout.tres", Kind::BASIC, PROPERTY_HINT_FILE, "*.tres");
	define_info(settings, "audio/general/default_playback_type", 0, Kind::PLAIN, PROPERTY_HINT_ENUM, "Stream,Sample");
	define_info(settings, "audio/general/default_playback_type.web", 1, Kind::PLAIN, PROPERTY_HINT_ENUM, "Stream,Sample");
	define(settings, "audio/general/text_to_speech", false, Kind::RESTART);
	define_info(settings, "audio/general/2d_panning_strength", 0.5, Kind::RESTART, PROPERTY_HINT_RANGE, "0,2,0.01");
	define_info(settings, "audio/general/3d_panning_strength", 0.5, Kind::RESTART, PROPERTY_HINT_RANGE, "0,2,0.01");
	define_info(settings, "audio/general/ios/session_category", 0, Kind::PLAIN, PROPERTY_HINT_ENUM, "Ambient,Multi Route,Play and Record,Playback,Record,Solo Ambient");
	define(settings, "audio/general/ios/mix_with_others", false, Kind::PLAIN);

	const Vector<String> input_presets = define_builtin_input_actions(settings, p_builtin_actions);

	// The start-up sequence defines the handheld orientation, the vsync mode
	// and the thread model later; their editor information is known now.
	store_info(settings, Variant::INT, "display/window/handheld/orientation", PROPERTY_HINT_ENUM, "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor");
	define(settings, "display/window/subwindows/embed_subwindows", true, Kind::PLAIN);
	store_info(settings, Variant::INT, "display/window/vsync/vsync_mode", PROPERTY_HINT_ENUM, "Disabled,Enabled,Adaptive,Mailbox");
	define(settings, "display/window/frame_pacing/android/enable_frame_pacing", true, Kind::PLAIN);
	define_info(settings, "display/window/frame_pacing/android/swappy_mode", 2, Kind::PLAIN, PROPERTY_HINT_ENUM, "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline");
	store_info(settings, Variant::INT, "rendering/driver/threads/thread_model", PROPERTY_HINT_ENUM, "Unsafe (deprecated),Safe,Separate");

	define(settings, "physics/2d/run_on_separate_thread", false, Kind::PLAIN);
	define(settings, "physics/3d/run_on_separate_thread", false, Kind::PLAIN);

	define_info(settings, "display/window/stretch/mode", "disabled", Kind::BASIC, PROPERTY_HINT_ENUM, "disabled,canvas_items,viewport");
	define_info(settings, "display/window/stretch/aspect", "keep", Kind::BASIC, PROPERTY_HINT_ENUM, "ignore,keep,keep_width,keep_height,expand");
	define_info(settings, "display/window/stretch/scale", 1.0, Kind::BASIC, PROPERTY_HINT_RANGE, "0.5,8.0,0.01");
	define_info(settings, "display/window/stretch/scale_mode", "fractional", Kind::BASIC, PROPERTY_HINT_ENUM, "fractional,integer");

	define_info(settings, "debug/settings/profiler/max_functions", 16384, Kind::PLAIN, PROPERTY_HINT_RANGE, "128,65535,1");
	define_info(settings, "debug/settings/profiler/max_timestamp_query_elements", 256, Kind::RESTART, PROPERTY_HINT_RANGE, "256,65535,1");

	// The compression layer's current tuning becomes the default, so values
	// set before the store existed survive; loading the project writes the
	// project's values back into the layer.
	define_info(settings, "compression/formats/zstd/long_distance_matching", Compression::zstd_long_distance_matching, Kind::PLAIN, PROPERTY_HINT_NONE);
	define_info(settings, "compression/formats/zstd/compression_level", Compression::zstd_level, Kind::PLAIN, PROPERTY_HINT_RANGE, "1,22,1");
	define_info(settings, "compression/formats/zstd/window_log_size", Compression::zstd_window_log_size, Kind::PLAIN, PROPERTY_HINT_RANGE, "10,30,1");
	define_info(settings, "compression/formats/zlib/compression_level", Compression::zlib_level, Kind::PLAIN, PROPERTY_HINT_RANGE, "-1,9,1");
	define_info(settings, "compression/formats/gzip/compression_level", Compression::gzip_level, Kind::PLAIN, PROPERTY_HINT_RANGE, "-1,9,1");

	define(settings, "debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer.", Kind::PLAIN);
	define(settings, "debug/settings/crash_handler/message.editor", "Please include this when reporting the bug on: https://zorvo.example/issues", Kind::PLAIN);

	define_info(settings, "rendering/occlusion_culling/bvh_build_quality", 2, Kind::RESTART, PROPERTY_HINT_ENUM, "Low,Medium,High");
	define(settings, "rendering/occlusion_culling/jitter_projection", true, Kind::RESTART);

	define(settings, "internationalization/rendering/force_right_to_left_layout_direction", false, Kind::RESTART);
	define_info(settings, "internationalization/rendering/root_node_layout_direction", 0, Kind::BASIC, PROPERTY_HINT_ENUM, "Based on Application Locale,Left-to-Right,Right-to-Left,Based on System Locale");
	define(settings, "internationalization/rendering/root_node_auto_translate", true, Kind::BASIC);

	define_info(settings, "gui/timers/incremental_search_max_interval_msec", 2000, Kind::PLAIN, PROPERTY_HINT_RANGE, "0,10000,1,or_greater");
	define_info(settings, "gui/timers/tooltip_delay_sec", 0.5, Kind::PLAIN, PROPERTY_HINT_RANGE, "0,5,0.01,or_greater");
	define(settings, "gui/timers/tooltip_delay_sec.editor_hint", 0.5, Kind::PLAIN);
	define(settings, "gui/common/drag_threshold", 10, Kind::PLAIN);
	define(settings, "gui/common/snap_controls_to_pixels", true, Kind::BASIC);
	define_info(settings, "gui/common/show_focus_state_on_pointer_event", 1, Kind::PLAIN, PROPERTY_HINT_ENUM, "Never,Text Input Controls,Always");
	define(settings, "gui/fonts/dynamic_fonts/use_oversampling", true, Kind::BASIC);

	define_info(settings, "rendering/rendering_device/vsync/frame_queue_size", 2, Kind::RESTART, PROPERTY_HINT_RANGE, "2,3,1");
	define_info(settings, "rendering/rendering_device/vsync/swapchain_image_count", 3, Kind::RESTART, PROPERTY_HINT_RANGE, "2,4,1");
	define_info(settings, "rendering/rendering_device/staging_buffer/block_size_kb", 256, Kind::PLAIN, PROPERTY_HINT_RANGE, "4,2048,1,or_greater");
	define_info(settings, "rendering/rendering_device/staging_buffer/max_size_mb", 128, Kind::PLAIN, PROPERTY_HINT_RANGE, "1,1024,1,or_greater");
	define_info(settings, "rendering/rendering_device/staging_buffer/texture_upload_region_size_px", 64, Kind::PLAIN, PROPERTY_HINT_RANGE, "1,256,1,or_greater");
	define_info(settings, "rendering/rendering_device/staging_buffer/texture_download_region_size_px", 64, Kind::PLAIN, PROPERTY_HINT_RANGE, "1,256,1,or_greater");
	define_info(settings, "rendering/rendering_device/pipeline_cache/enable", true, Kind::RESTART, PROPERTY_HINT_NONE);
	define_info(settings, "rendering/rendering_device/pipeline_cache/save_chunk_size_mb", 3.0, Kind::PLAIN, PROPERTY_HINT_RANGE, "0.000001,64.0,0.001,or_greater");
	define_info(settings, "rendering/rendering_device/vulkan/max_descriptors_per_pool", 64, Kind::PLAIN, PROPERTY_HINT_RANGE, "1,256,1,or_greater");
	define(settings, "rendering/rendering_device/d3d12/max_resource_descriptors", 65536, Kind::RESTART);
	store_info(settings, Variant::INT, "rendering/rendering_device/d3d12/max_resource_descriptors", PROPERTY_HINT_RANGE, "512,1000000");
	define(settings, "rendering/rendering_device/d3d12/max_sampler_descriptors", 1024, Kind::RESTART);
	store_info(settings, Variant::INT, "rendering/rendering_device/d3d12/max_sampler_descriptors", PROPERTY_HINT_RANGE, "256,2048");
	define_info(settings, "rendering/rendering_device/d3d12/agility_sdk_version", 618, Kind::RESTART, PROPERTY_HINT_RANGE, "0,10000,1,or_greater,hide_control");
	define_info(settings, "rendering/textures/canvas_textures/default_texture_filter", 1, Kind::BASIC, PROPERTY_HINT_ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap");
	define_info(settings, "rendering/textures/canvas_textures/default_texture_repeat", 0, Kind::BASIC, PROPERTY_HINT_ENUM, "Disable,Enable,Mirror");

	define(settings, "collada/use_ambient", false, Kind::PLAIN);

	define(settings, "input_devices/pointing/android/enable_long_press_as_right_click", false, Kind::BASIC);
	define(settings, "input_devices/pointing/android/enable_pan_and_scale_gestures", false, Kind::BASIC);
	define_info(settings, "input_devices/pointing/android/rotary_input_scroll_axis", 1, Kind::BASIC, PROPERTY_HINT_ENUM, "Horizontal,Vertical");
	define(settings, "input_devices/pointing/android/override_volume_buttons", false, Kind::PLAIN);
	define(settings, "input_devices/pointing/android/disable_scroll_deadzone", false, Kind::BASIC);

	define(settings, "application/config/features", PackedStringArray(), Kind::INTERNAL);
	define(settings, "internationalization/locale/translation_remaps", PackedStringArray(), Kind::INTERNAL);
	define(settings, "internationalization/locale/translations", PackedStringArray(), Kind::INTERNAL);
	define(settings, "internationalization/locale/translations_pot_files", PackedStringArray(), Kind::INTERNAL);
	define(settings, "internationalization/locale/translation_add_builtin_strings_to_pot", false, Kind::INTERNAL);

	define(settings, "navigation/world/map_use_async_iterations", true, Kind::PLAIN);
	define(settings, "navigation/world/region_use_async_iterations", true, Kind::PLAIN);
	define(settings, "navigation/avoidance/thread_model/avoidance_use_multiple_threads", true, Kind::PLAIN);
	define(settings, "navigation/avoidance/thread_model/avoidance_use_high_priority_threads", true, Kind::PLAIN);
	define(settings, "navigation/pathfinding/max_threads", 4, Kind::PLAIN);
	define(settings, "navigation/baking/use_crash_prevention_checks", true, Kind::PLAIN);
	define(settings, "navigation/baking/thread_model/baking_use_multiple_threads", true, Kind::PLAIN);
	define(settings, "navigation/baking/thread_model/baking_use_high_priority_threads", true, Kind::PLAIN);
	define(settings, "navigation/2d/warnings/navmesh_edge_merge_errors", true, Kind::PLAIN);
	define(settings, "navigation/2d/warnings/navmesh_cell_size_mismatch", true, Kind::PLAIN);
	define(settings, "navigation/3d/warnings/navmesh_edge_merge_errors", true, Kind::PLAIN);
	define(settings, "navigation/3d/warnings/navmesh_cell_size_mismatch", true, Kind::PLAIN);

	settings->add_hidden_prefix("input/");

	return input_presets;
}
