// The built-in project settings that the settings store's constructor
// defines: defaults, value types and editor property information, built-in
// order numbers around the input actions, the input-action values, custom
// feature tags from the environment, the defaults taken from the compression
// layer, and the refusal of a second store.

#include "core/config/project_settings_builtin.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/io/compression.h"
#include "core/object/method_info.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "../object/report_capture.h"
#include "../os/headless_test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// An OS whose environment holds at most the custom features variable.
class EnvironmentOS : public TestOS {
public:
	bool has_features = false;
	String features;

	bool has_environment(const String &p_var) const override { return has_features && p_var == "ZORVO_EDITOR_CUSTOM_FEATURES"; }
	String get_environment(const String &p_var) const override { return has_environment(p_var) ? features : String(); }
};

class BuiltinSettingsTest : public ObjectModelTest {
protected:
	EnvironmentOS *os = nullptr;
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		os = memnew(EnvironmentOS);
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(engine);
		memdelete(os);
		ObjectModelTest::TearDown();
	}

	// A store that is not the registered one and holds nothing yet, for the
	// states the engine's own store can't be brought into after construction
	// (input actions, values present before the definitions).
	static ProjectSettings *make_blank_store() {
		return memnew(ProjectSettings(String()));
	}

	const PropertyInfo *info_of(const char *p_key) const {
		return info_in(settings, p_key);
	}
	static const PropertyInfo *info_in(const ProjectSettings *p_settings, const char *p_key) {
		const HashMap<StringName, PropertyInfo> &infos = p_settings->get_custom_property_info();
		const HashMap<StringName, PropertyInfo>::ConstIterator it = infos.find(StringName(p_key));
		return it ? &it->value : nullptr;
	}

	static Ref<InputEvent> action_event(const char *p_action) {
		Ref<InputEventAction> event;
		event.instantiate();
		event->set_action(StringName(p_action));
		return event;
	}
};

constexpr Variant::Type NO_INFO = Variant::VARIANT_MAX;

struct Row {
	const char *key;
	Variant value;
	// NO_INFO when the setting has no property information of its own.
	Variant::Type info_type;
	PropertyHint hint;
	const char *hint_string;
};

TEST_F(BuiltinSettingsTest, DefaultsAndPropertyInformation) {
	PackedStringArray no_strings;
	const Row rows[] = {
		{ "application/config/name", "", NO_INFO, PROPERTY_HINT_NONE, "" },
		{ "application/config/name_localized", Dictionary(), Variant::DICTIONARY, PROPERTY_HINT_LOCALIZABLE_STRING, "" },
		{ "application/config/description", "", Variant::STRING, PROPERTY_HINT_MULTILINE_TEXT, "" },
		// A list of tags, edited as one text.
		{ "application/config/tags", no_strings, Variant::STRING, PROPERTY_HINT_NONE, "" },
		{ "application/run/main_scene", "", Variant::STRING, PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res" },
		{ "application/run/main_loop_type", "SceneTree", NO_INFO, PROPERTY_HINT_NONE, "" },
		{ "application/config/use_hidden_project_data_directory", true, NO_INFO, PROPERTY_HINT_NONE, "" },
		{ "accessibility/general/accessibility_driver", "accesskit", Variant::STRING, PROPERTY_HINT_ENUM, "accesskit,dummy" },
		{ "display/window/size/viewport_width", 1152, Variant::INT, PROPERTY_HINT_RANGE, "1,7680,1,or_greater" },
		{ "display/window/size/viewport_height", 648, Variant::INT, PROPERTY_HINT_RANGE, "1,4320,1,or_greater" },
		// There is no position type 2.
		{ "display/window/size/initial_position_type", 1, Variant::INT, PROPERTY_HINT_ENUM, "Absolute:0,Center of Primary Screen:1,Center of Other Screen:3,Center of Screen With Mouse Pointer:4,Center of Screen With Keyboard Focus:5" },
		{ "display/window/size/initial_position", Vector2i(), Variant::VECTOR2I, PROPERTY_HINT_NONE, "" },
		{ "audio/buses/default_bus_layout", "res://default_bus_layout.tres", Variant::STRING, PROPERTY_HINT_FILE, "*.tres" },
		// Feature-tagged keys are settings of their own.
		{ "audio/general/default_playback_type", 0, Variant::INT, PROPERTY_HINT_ENUM, "Stream,Sample" },
		{ "audio/general/default_playback_type.web", 1, Variant::INT, PROPERTY_HINT_ENUM, "Stream,Sample" },
		{ "audio/general/2d_panning_strength", 0.5, Variant::FLOAT, PROPERTY_HINT_RANGE, "0,2,0.01" },
		{ "display/window/frame_pacing/android/swappy_mode", 2, Variant::INT, PROPERTY_HINT_ENUM, "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline" },
		{ "display/window/stretch/scale", 1.0, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.5,8.0,0.01" },
		{ "debug/settings/profiler/max_functions", 16384, Variant::INT, PROPERTY_HINT_RANGE, "128,65535,1" },
		{ "debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer.", NO_INFO, PROPERTY_HINT_NONE, "" },
		{ "gui/timers/tooltip_delay_sec", 0.5, Variant::FLOAT, PROPERTY_HINT_RANGE, "0,5,0.01,or_greater" },
		{ "gui/timers/tooltip_delay_sec.editor_hint", 0.5, NO_INFO, PROPERTY_HINT_NONE, "" },
		{ "gui/common/drag_threshold", 10, NO_INFO, PROPERTY_HINT_NONE, "" },
		{ "rendering/rendering_device/pipeline_cache/enable", true, Variant::BOOL, PROPERTY_HINT_NONE, "" },
		{ "rendering/rendering_device/pipeline_cache/save_chunk_size_mb", 3.0, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.000001,64.0,0.001,or_greater" },
		// Range information without a step.
		{ "rendering/rendering_device/d3d12/max_resource_descriptors", 65536, Variant::INT, PROPERTY_HINT_RANGE, "512,1000000" },
		{ "rendering/rendering_device/d3d12/max_sampler_descriptors", 1024, Variant::INT, PROPERTY_HINT_RANGE, "256,2048" },
		{ "rendering/rendering_device/d3d12/agility_sdk_version", 618, Variant::INT, PROPERTY_HINT_RANGE, "0,10000,1,or_greater,hide_control" },
		{ "rendering/textures/canvas_textures/default_texture_repeat", 0, Variant::INT, PROPERTY_HINT_ENUM, "Disable,Enable,Mirror" },
		{ "input_devices/pointing/android/rotary_input_scroll_axis", 1, Variant::INT, PROPERTY_HINT_ENUM, "Horizontal,Vertical" },
		{ "internationalization/locale/translations", no_strings, NO_INFO, PROPERTY_HINT_NONE, "" },
		{ "navigation/pathfinding/max_threads", 4, NO_INFO, PROPERTY_HINT_NONE, "" },
		{ "navigation/3d/warnings/navmesh_cell_size_mismatch", true, NO_INFO, PROPERTY_HINT_NONE, "" },
	};

	for (const Row &row : rows) {
		SCOPED_TRACE(row.key);
		ASSERT_TRUE(settings->has_setting(row.key));
		const Variant value = settings->get_setting(row.key);
		EXPECT_EQ(value.get_type(), row.value.get_type());
		EXPECT_EQ(value, row.value);
		// The default is also the value a reset goes back to.
		EXPECT_EQ(settings->property_get_revert(StringName(row.key)), row.value);
		EXPECT_TRUE(settings->is_builtin_setting(row.key));
		EXPECT_FALSE(settings->get_ignore_value_in_docs(row.key));

		const PropertyInfo *info = info_of(row.key);
		if (row.info_type == NO_INFO) {
			EXPECT_EQ(info, nullptr);
			continue;
		}
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->type, row.info_type);
		EXPECT_EQ(text_of(info->name), row.key);
		EXPECT_EQ(info->hint, row.hint);
		EXPECT_EQ(text_of(info->hint_string), row.hint_string);
		EXPECT_EQ(info->usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_EQ(info->class_name, StringName());
	}

	// The crash message for the editor points at the public issue tracker.
	EXPECT_TRUE(String(settings->get_setting("debug/settings/crash_handler/message.editor")).begins_with("Please include this when reporting the bug on: http"));
}

TEST_F(BuiltinSettingsTest, FlagsShowInTheListedUsage) {
	ProjectSettings *store = make_blank_store();
	BuiltinInputActions actions;
	actions["ui_accept"];
	register_builtin_project_settings(store, &actions);

	constexpr uint32_t PLAIN = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
	constexpr uint32_t BASIC = PLAIN | PROPERTY_USAGE_EDITOR_BASIC_SETTING;
	constexpr uint32_t RESTART = PLAIN | PROPERTY_USAGE_RESTART_IF_CHANGED;
	constexpr uint32_t INTERNAL = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
	const struct {
		const char *key;
		uint32_t usage;
	} rows[] = {
		{ "application/config/name", BASIC },
		{ "application/config/name_localized", PLAIN },
		{ "application/config/tags", INTERNAL },
		{ "application/config/use_hidden_project_data_directory", RESTART },
		{ "accessibility/general/accessibility_support", BASIC },
		{ "display/window/size/always_on_top", PLAIN },
		{ "display/window/hdr/request_hdr_output", BASIC },
		{ "animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", RESTART },
		{ "audio/general/2d_panning_strength", RESTART },
		{ "audio/general/default_playback_type.web", PLAIN },
		// Input actions are kept but not shown among the settings.
		{ "input/ui_accept", PROPERTY_USAGE_STORAGE },
		{ "debug/settings/profiler/max_timestamp_query_elements", RESTART },
		{ "rendering/rendering_device/d3d12/max_resource_descriptors", RESTART },
		{ "rendering/rendering_device/pipeline_cache/enable", RESTART },
		{ "internationalization/rendering/root_node_auto_translate", BASIC },
		{ "input_devices/pointing/android/override_volume_buttons", PLAIN },
		{ "input_devices/pointing/android/disable_scroll_deadzone", BASIC },
		{ "internationalization/locale/translation_add_builtin_strings_to_pot", INTERNAL },
		{ "navigation/3d/warnings/navmesh_cell_size_mismatch", PLAIN },
	};

	List<PropertyInfo> list;
	store->get_property_list(&list);
	memdelete(store);
	HashMap<String, uint32_t> usage_of;
	int listed_settings = 0;
	for (const PropertyInfo &info : list) {
		if (info.name.find("/") != -1) {
			usage_of[info.name] = info.usage;
			listed_settings++;
		}
	}
	// The 119 built-in settings and the one action; no value for the three
	// names that only have information.
	EXPECT_EQ(listed_settings, 120);
	EXPECT_FALSE(usage_of.has("display/window/vsync/vsync_mode"));

	for (const auto &row : rows) {
		SCOPED_TRACE(row.key);
		ASSERT_TRUE(usage_of.has(row.key));
		EXPECT_EQ(usage_of[row.key], row.usage);
	}
}

TEST_F(BuiltinSettingsTest, LaterDefinedSettingsHaveInformationButNoValue) {
	const Row rows[] = {
		{ "display/window/handheld/orientation", Variant(), Variant::INT, PROPERTY_HINT_ENUM, "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor" },
		{ "display/window/vsync/vsync_mode", Variant(), Variant::INT, PROPERTY_HINT_ENUM, "Disabled,Enabled,Adaptive,Mailbox" },
		{ "rendering/driver/threads/thread_model", Variant(), Variant::INT, PROPERTY_HINT_ENUM, "Unsafe (deprecated),Safe,Separate" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.key);
		EXPECT_FALSE(settings->has_setting(row.key));
		const PropertyInfo *info = info_of(row.key);
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->type, row.info_type);
		EXPECT_EQ(info->hint, row.hint);
		EXPECT_EQ(text_of(info->hint_string), row.hint_string);
		EXPECT_EQ(info->usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	}

	// Defining one later keeps the information and continues the numbering.
	GLOBAL_DEF("display/window/vsync/vsync_mode", 1);
	EXPECT_EQ(settings->get_order("display/window/vsync/vsync_mode"), 119);
	ASSERT_NE(info_of("display/window/vsync/vsync_mode"), nullptr);
	EXPECT_EQ(info_of("display/window/vsync/vsync_mode")->hint, PROPERTY_HINT_ENUM);
}

TEST_F(BuiltinSettingsTest, WithoutInputMapNoActionsAndOrdersCloseUp) {
	// The constructor runs before any input map exists.
	EXPECT_TRUE(settings->get_input_presets().is_empty());
	EXPECT_EQ(settings->get_order("application/config/name"), 0);
	EXPECT_EQ(settings->get_order("audio/general/ios/mix_with_others"), 51);
	EXPECT_EQ(settings->get_order("display/window/subwindows/embed_subwindows"), 52);
	EXPECT_EQ(settings->get_order("navigation/3d/warnings/navmesh_cell_size_mismatch"), 118);

	// The prefix of the actions is hidden even when there are none.
	const List<String> &prefixes = settings->get_hidden_prefixes();
	ASSERT_EQ(prefixes.size(), 1);
	EXPECT_EQ(text_of(prefixes.front()->get()), "input/");
	EXPECT_FALSE(settings->has_setting("input/ui_accept"));
}

TEST_F(BuiltinSettingsTest, InputActionsBecomeSettingsInMapOrder) {
	Ref<InputEvent> first = action_event("first");
	Ref<InputEvent> second = action_event("second");
	BuiltinInputActions actions;
	actions["ui_accept"].push_back(first);
	actions["ui_accept"].push_back(second);
	actions["ui_close_dialog.macos"].push_back(first);
	actions["ui_none"];

	ProjectSettings *store = make_blank_store();
	const Vector<String> presets = register_builtin_project_settings(store, &actions);

	ASSERT_EQ(presets.size(), 3);
	EXPECT_EQ(text_of(presets[0]), "input/ui_accept");
	EXPECT_EQ(text_of(presets[1]), "input/ui_close_dialog.macos");
	EXPECT_EQ(text_of(presets[2]), "input/ui_none");

	// The actions sit between the audio settings and the rest.
	EXPECT_EQ(store->get_order("audio/general/ios/mix_with_others"), 51);
	EXPECT_EQ(store->get_order("input/ui_accept"), 52);
	EXPECT_EQ(store->get_order("input/ui_close_dialog.macos"), 53);
	EXPECT_EQ(store->get_order("input/ui_none"), 54);
	EXPECT_EQ(store->get_order("display/window/subwindows/embed_subwindows"), 55);
	EXPECT_EQ(store->get_order("navigation/3d/warnings/navmesh_cell_size_mismatch"), 121);

	const Dictionary accept = store->get_setting("input/ui_accept");
	const Array keys = accept.keys();
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(keys[0], Variant("deadzone"));
	EXPECT_EQ(keys[1], Variant("events"));
	EXPECT_EQ(accept["deadzone"].get_type(), Variant::FLOAT);
	EXPECT_EQ(accept["deadzone"], Variant(0.5));
	const Array events = accept["events"];
	ASSERT_EQ(events.size(), 2);
	EXPECT_EQ(events[0], Variant(first.ptr()));
	EXPECT_EQ(events[1], Variant(second.ptr()));
	EXPECT_EQ(info_in(store, "input/ui_accept"), nullptr);

	const Dictionary none = store->get_setting("input/ui_none");
	EXPECT_EQ(none["deadzone"], Variant(0.5));
	EXPECT_EQ(Array(none["events"]).size(), 0);

	// The reset value is the definition's own copy.
	const Dictionary revert = store->property_get_revert(StringName("input/ui_close_dialog.macos"));
	EXPECT_EQ(Array(revert["events"]).size(), 1);

	// The registered store was not touched.
	EXPECT_FALSE(settings->has_setting("input/ui_accept"));
	EXPECT_EQ(settings->get_order("display/window/subwindows/embed_subwindows"), 52);
	memdelete(store);
}

TEST_F(BuiltinSettingsTest, CustomFeaturesFromTheEnvironment) {
	struct Case {
		bool editor;
		bool has_variable;
		const char *value;
		std::vector<const char *> present;
		std::vector<const char *> absent;
	};
	const Case cases[] = {
		// An empty piece between commas is a tag of its own.
		{ false, true, "mobile,,fast", { "mobile", "", "fast" }, { "mobile,,fast" } },
		{ false, true, "one", { "one" }, { "" } },
		{ false, true, "", {}, { "" } },
		{ false, false, "", {}, { "" } },
		{ true, true, "mobile", {}, { "mobile" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		// A fresh store per case; the engine remembers the mode.
		memdelete(settings);
		engine->set_editor_hint(c.editor);
		os->has_features = c.has_variable;
		os->features = c.value;
		settings = memnew(ProjectSettings);

		for (const char *tag : c.present) {
			EXPECT_TRUE(settings->has_custom_feature(tag)) << tag;
		}
		for (const char *tag : c.absent) {
			EXPECT_FALSE(settings->has_custom_feature(tag)) << tag;
		}
		// The tags are no setting of their own and don't shift the numbering.
		EXPECT_FALSE(settings->has_setting("_custom_features"));
		EXPECT_EQ(settings->get_order("application/config/name"), 0);
	}
	engine->set_editor_hint(false);
}

TEST_F(BuiltinSettingsTest, CompressionDefaultsFollowTheCompressionLayer) {
	const bool ldm = Compression::zstd_long_distance_matching;
	const int zstd = Compression::zstd_level;
	const int window = Compression::zstd_window_log_size;
	const int zlib = Compression::zlib_level;
	const int gzip = Compression::gzip_level;
	Compression::zstd_long_distance_matching = true;
	Compression::zstd_level = 19;
	Compression::zstd_window_log_size = 24;
	Compression::zlib_level = 6;
	Compression::gzip_level = 9;

	// The values at the moment of construction count.
	memdelete(settings);
	settings = memnew(ProjectSettings);

	Compression::zstd_long_distance_matching = ldm;
	Compression::zstd_level = zstd;
	Compression::zstd_window_log_size = window;
	Compression::zlib_level = zlib;
	Compression::gzip_level = gzip;

	const struct {
		const char *key;
		Variant value;
	} rows[] = {
		{ "compression/formats/zstd/long_distance_matching", true },
		{ "compression/formats/zstd/compression_level", 19 },
		{ "compression/formats/zstd/window_log_size", 24 },
		{ "compression/formats/zlib/compression_level", 6 },
		{ "compression/formats/gzip/compression_level", 9 },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.key);
		EXPECT_EQ(settings->get_setting(row.key), row.value);
		EXPECT_EQ(settings->property_get_revert(StringName(row.key)), row.value);
	}
	ASSERT_NE(info_of("compression/formats/zstd/long_distance_matching"), nullptr);
	EXPECT_EQ(info_of("compression/formats/zstd/long_distance_matching")->type, Variant::BOOL);
	EXPECT_EQ(text_of(info_of("compression/formats/zlib/compression_level")->hint_string), "-1,9,1");
}

TEST_F(BuiltinSettingsTest, ProjectValuesSetBeforehandAreKept) {
	// A value already in the store stays; the definition still records the
	// default and the built-in order.
	ProjectSettings *store = make_blank_store();
	store->set_setting("gui/common/drag_threshold", 25);
	EXPECT_FALSE(store->is_builtin_setting("gui/common/drag_threshold"));
	register_builtin_project_settings(store, nullptr);

	EXPECT_EQ(store->get_setting("gui/common/drag_threshold"), Variant(25));
	EXPECT_EQ(store->property_get_revert(StringName("gui/common/drag_threshold")), Variant(10));
	EXPECT_TRUE(store->is_builtin_setting("gui/common/drag_threshold"));
	EXPECT_EQ(store->get_order("gui/common/drag_threshold"), settings->get_order("gui/common/drag_threshold"));
	memdelete(store);
}

TEST_F(BuiltinSettingsTest, ConstructionRegistersAFilledStore) {
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);

	// The 119 built-in settings, no more; the three names with information
	// only have no value.
	List<PropertyInfo> list;
	settings->get_property_list(&list);
	int listed_settings = 0;
	for (const PropertyInfo &info : list) {
		if (info.name.find("/") != -1) {
			listed_settings++;
		}
	}
	EXPECT_EQ(listed_settings, 119);
	EXPECT_TRUE(settings->has_setting("application/config/name"));
	EXPECT_TRUE(settings->has_setting("navigation/3d/warnings/navmesh_cell_size_mismatch"));
	EXPECT_FALSE(settings->has_setting("display/window/vsync/vsync_mode"));

	// "input/" is the one hidden prefix.
	const List<String> &prefixes = settings->get_hidden_prefixes();
	ASSERT_EQ(prefixes.size(), 1);
	EXPECT_EQ(text_of(prefixes.front()->get()), "input/");

	// Every definition is a set of a new name: each advanced the version,
	// was noted for the first announcement in definition order, and used up
	// a custom number before taking its built-in one.
	EXPECT_EQ(settings->get_version(), 1u + 119u);
	const Vector<String> changed = settings->get_changed_settings();
	ASSERT_EQ(changed.size(), 119);
	EXPECT_EQ(text_of(changed[0]), "application/config/name");
	EXPECT_EQ(text_of(changed[118]), "navigation/3d/warnings/navmesh_cell_size_mismatch");
	settings->set_setting("my/own", 1);
	EXPECT_EQ(settings->get_order("my/own"), ProjectSettings::CUSTOM_ORDER_BASE + 119);
}

TEST_F(BuiltinSettingsTest, SecondStoreIsRefusedAndLeavesTheFirstAlone) {
	settings->set_setting("gui/common/drag_threshold", 25);
	settings->set_setting("my/own", 1);
	const uint32_t version = settings->get_version();

	ProjectSettings *second = nullptr;
	const std::string reports = capture_reports([&] { second = memnew(ProjectSettings); });
	EXPECT_NE(reports.find("Instantiating a new ProjectSettings singleton is not supported."), std::string::npos) << reports;

	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	EXPECT_EQ(settings->get_version(), version);
	EXPECT_EQ(settings->get_setting("gui/common/drag_threshold"), Variant(25));
	EXPECT_EQ(settings->get_order("my/own"), ProjectSettings::CUSTOM_ORDER_BASE + 119);
	EXPECT_EQ(settings->get_hidden_prefixes().size(), 1);
	// The refused object defines nothing.
	EXPECT_FALSE(second->has_setting("application/config/name"));
	EXPECT_TRUE(second->get_hidden_prefixes().is_empty());

	// Dropping it leaves the registered store registered.
	memdelete(second);
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	EXPECT_EQ(settings->get_setting("my/own"), Variant(1));
	settings->set_setting("my/next", 1);
	EXPECT_EQ(settings->get_order("my/next"), ProjectSettings::CUSTOM_ORDER_BASE + 120);
}

} // namespace
