#pragma once

// The project's settings: named values such as "application/config/name",
// each with a recorded default, an order number and a few flags. A setting
// named base.tag overrides base while the feature tag is present. Settings
// under "autoload/", "autoload_prepend/" and "global_group/" also feed the
// autoload and global group tables. Changes are counted (version) and
// announced once per message-queue flush through "settings_changed".

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"

#include <cstdint>

class ProjectSettings : public Object {
	ZVCLASS(ProjectSettings, Object);

public:
	// Orders at or above this are settings the project made; below it,
	// settings the engine defines.
	static constexpr int32_t CUSTOM_ORDER_BASE = 1 << 16;

	// Put in front of project-level values of the editor's own settings.
	static const String EDITOR_SETTING_OVERRIDE_PREFIX;
	// The base name of the project data folder (hidden with a leading dot
	// when the project asks for it).
	static const String PROJECT_DATA_DIR_NAME_SUFFIX;

	struct AutoloadInfo {
		StringName name;
		String path;
		bool is_singleton = false;
	};

private:
	struct SettingRecord {
		int32_t order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial_value;
		bool restart_if_changed = false;
		bool ignore_value_in_docs = false;
	};

	struct FeatureOverride {
		StringName feature;
		StringName setting;
	};

	static ProjectSettings *singleton;

	mutable Mutex settings_lock;
	bool emit_pending = false;
	uint32_t version = 1;
	HashSet<StringName> changed_names;
	int32_t next_custom_order = CUSTOM_ORDER_BASE;
	int32_t next_builtin_order = 0;
	RBMap<StringName, SettingRecord> props;
	HashMap<StringName, PropertyInfo> custom_property_infos;
	HashSet<String> custom_feature_tags;
	HashMap<StringName, LocalVector<FeatureOverride>> override_table;
	List<String> hidden_prefixes;

	HashMap<StringName, AutoloadInfo> autoloads;
	HashMap<StringName, String> global_groups;

	String resource_path;
	bool project_loaded = false;
	bool using_packs = false;

	void _record_feature_overrides(const StringName &p_name);
	template <typename HasFeature>
	Variant _get_with_overrides(const StringName &p_name, HasFeature p_has_feature, bool p_quote_missing) const;
	static AutoloadInfo _autoload_from_setting(const String &p_name, const Variant &p_value);

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	static void _bind_methods();

public:
	static ProjectSettings *get_singleton();

	bool has_setting(const String &p_var) const;
	void set_setting(const String &p_setting, const Variant &p_value);
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	Variant get_setting_with_override(const StringName &p_name) const;
	Variant get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const;
	uint32_t get_version() const { return version; }

	void set_order(const String &p_name, int p_order);
	int get_order(const String &p_name) const;
	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	bool get_ignore_value_in_docs(const String &p_name) const;
	void set_builtin_order(const String &p_name);
	bool is_builtin_setting(const String &p_name) const;
	void clear(const String &p_name);
	void set_custom_property_info(const PropertyInfo &p_info);
	const HashMap<StringName, PropertyInfo> &get_custom_property_info() const { return custom_property_infos; }
	// Records property information for a key without the existence check of
	// set_custom_property_info: the built-in settings describe some keys that
	// start-up defines later.
	void store_custom_property_info(const PropertyInfo &p_info);
	// Defines a setting on this store: the value if it has none, the initial
	// value, the next built-in order number and the four flags. Returns the
	// value with overrides. GLOBAL_DEF does this on the registered store.
	Variant define_setting(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
	void add_hidden_prefix(const String &p_prefix);
	const List<String> &get_hidden_prefixes() const { return hidden_prefixes; }
	bool has_custom_feature(const String &p_feature) const;

	// Names changed since the last "settings_changed", first noted first;
	// meant for its handlers.
	Vector<String> get_changed_settings() const;
	bool check_changed_settings_in_group(const String &p_setting_prefix) const;
	void _note_changed(const StringName &p_name);
	void _emit_changed();

	void set_editor_setting_override(const String &p_setting, const Variant &p_value);
	bool has_editor_setting_override(const String &p_setting) const;
	Variant get_editor_setting_override(const String &p_setting) const;

	String get_resource_path() const { return resource_path; }
	// Until the project is located and loaded, start-up and tests set the
	// resource folder directly.
	void set_resource_path(const String &p_path) { resource_path = p_path; }
	bool is_project_loaded() const { return project_loaded; }
	bool is_loaded_from_pack() const { return using_packs; }

	void add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert = false);
	void remove_autoload(const StringName &p_autoload);
	AutoloadInfo get_autoload(const StringName &p_name) const;
	bool has_autoload(const StringName &p_autoload) const { return autoloads.has(p_autoload); }
	const HashMap<StringName, AutoloadInfo> &get_autoloads() const { return autoloads; }

	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	bool has_global_group(const StringName &p_name) const { return global_groups.has(p_name); }
	const HashMap<StringName, String> &get_global_groups() const { return global_groups; }

	// --- Project paths, settings files and saving (project_settings_paths.cpp, project_settings_files.cpp) ---
private:
	String project_data_dir_name;
	// Modification time of the project file as of the last text read or save.
	int64_t last_saved_time = 0;

public:
	// The text settings file format this build writes; newer ones are refused.
	static constexpr int32_t CONFIG_VERSION = 5;

	String get_project_data_dir_name() const { return project_data_dir_name; }
	// Project loading decides the name (".zorvo" or "zorvo"); tests set it directly.
	void set_project_data_dir_name(const String &p_name) { project_data_dir_name = p_name; }
	String get_project_data_path() const;
	String get_imported_files_path() const;
	String get_global_class_list_path() const;
	String get_scene_groups_cache_path() const;
	// "res://", "uid://" and "user://" paths to absolute ones; others unchanged.
	String globalize_path(const String &p_path) const;
	// An absolute or relative path to "res://" form; paths outside the project come back simplified.
	String localize_path(const String &p_path) const;

	int64_t get_last_saved_time() const { return last_saved_time; }
	// ERR_FILE_NOT_FOUND (silent) when the file can't be opened.
	Error _load_settings_text(const String &p_path);
	Error _save_settings_text(const String &p_path, const RBMap<String, List<String>> &p_sections, const HashMap<String, Variant> &p_custom, const String &p_custom_features);
	void _upgrade_settings(int32_t p_from_version);
	// The open error (silent) when the file can't be opened; ERR_FILE_CORRUPT for a wrong magic.
	Error _load_settings_binary(const String &p_path);
	Error _save_settings_binary(const String &p_path, const RBMap<String, List<String>> &p_sections, const HashMap<String, Variant> &p_custom, const String &p_custom_features);

	// Writes the settings that differ from their defaults, plus p_custom, to a
	// ".zorvo", "override.cfg" or ".binary" file.
	Error save_custom(const String &p_path, const HashMap<String, Variant> &p_custom = HashMap<String, Variant>(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);
	// Saves project.zorvo in the resource path.
	Error save();
	Vector<String> get_required_features();
	Vector<String> list_supported_features();
	Vector<String> _filter_project_features(const Vector<String> &p_features);
	Vector<String> list_unsupported_features(const Vector<String> &p_features);
	// --- end of paths, files and saving ---

	// --- Locating and loading the project, the property list, script access ---
public:
	// One listed or saved setting; ordered by order number, then by name.
	struct SettingSortEntry {
		String name;
		Variant::Type type = Variant::NIL;
		int32_t order = 0;
		uint32_t usage = 0;

		bool operator<(const SettingSortEntry &p_other) const {
			return order == p_other.order ? name < p_other.name : order < p_other.order;
		}
	};

	// Pack file system entry points the loader needs. Unset entries mean the
	// pack file system is not available, which counts as disabled.
	struct PackFileSystem {
		bool (*is_disabled)() = nullptr;
		// Mounts a pack; OK when it was added.
		Error (*add_pack)(const String &p_path, bool p_replace_files, uint64_t p_offset) = nullptr;
		// Registers the source that mounts a folder as a pack, so that the
		// project folder itself can be added as the pack "res://".
		void (*add_directory_source)() = nullptr;
		// Makes pack directory access serve the resources kind.
		void (*make_pack_dir_access_default)() = nullptr;
	};
	static PackFileSystem pack_file_system;

private:
	HashMap<String, PropertyInfo> editor_setting_infos;
	// The global class list and scene groups caches; always present.
	class ProjectCaches *caches = nullptr;
	// Keys of the settings of the built-in input actions, in definition order.
	Vector<String> input_presets;

	Error _setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	void _load_user_data_override();
	void _read_override(const String &p_path);
	void _set_resource_path_for_load(const String &p_path);
	bool _override_disabled() const;
	uint32_t _usage_of(const String &p_name, const SettingRecord &p_record) const;
	void _add_property_info_bind(const Dictionary &p_info);
	Vector<String> _get_changed_settings_bind() const { return get_changed_settings(); }
	Error _save_custom_bind(const String &p_file) { return save_custom(p_file); }
	bool _load_resource_pack_bind(const String &p_pack, bool p_replace_files, int p_offset) { return load_resource_pack(p_pack, p_replace_files, p_offset, false); }

protected:
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	// Finds the project, reads its settings and the override files, then
	// derives the engine-wide values that depend on them.
	Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);
	// Binary when the path ends with ".binary", else text.
	Error load_settings_file(const String &p_path);
	bool load_resource_pack(const String &p_pack, bool p_replace_files = true, int p_offset = 0, bool p_main_pack = false);
	// Autoload paths given as "uid://" texts become the registered paths.
	void resolve_autoload_paths();
	// Property information of the editor's own settings, by name; the editor
	// refreshes it as a whole.
	void set_editor_setting_infos(const HashMap<String, PropertyInfo> &p_infos) { editor_setting_infos = p_infos; }
	void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const override;
	ProjectCaches *get_caches() const { return caches; }
	TypedArray<Dictionary> get_global_class_list();

	// A free-standing object holding only the settings of one file.
	explicit ProjectSettings(const String &p_path);
	// --- end of loading, property list and script access ---

	ProjectSettings();

	// The keys of the built-in input actions' settings.
	const Vector<String> &get_input_presets() const { return input_presets; }
	~ProjectSettings() override;
};

// --- Project paths (project_settings_paths.cpp) ---
// Whether the folder itself (not its sub-folders) holds a ".csproj" file.
bool _csproj_exists(const String &p_root_dir);

// Defines a setting with its default (kept when the setting exists already)
// and returns its current value with feature overrides.
Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

#define GLOBAL_DEF(m_var, m_value) _GLOBAL_DEF(m_var, m_value)
#define GLOBAL_DEF_RST(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true)
#define GLOBAL_DEF_NOVAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, true)
#define GLOBAL_DEF_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, true)
#define GLOBAL_DEF_RST_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true, false, true)
#define GLOBAL_DEF_INTERNAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, false, true)
#define GLOBAL_DEF_INFO(m_info, m_value) _GLOBAL_DEF(m_info, m_value)
#define GLOBAL_GET(m_var) ProjectSettings::get_singleton()->get_setting_with_override(m_var)

// A setting read that reloads only after some setting changed. Each use keeps
// its own cached copy, guarded by its own spin lock.
#define GLOBAL_GET_CACHED(m_type, m_setting_name) ([]() -> m_type {                                     \
	static_assert(std::is_trivially_destructible<m_type>::value, "GLOBAL_GET_CACHED must use a trivial type that allows static lifetime."); \
	static m_type local_var;                                                                             \
	static uint32_t local_version = 0;                                                                   \
	static SpinLock local_spin_lock;                                                                     \
	const uint32_t new_version = ProjectSettings::get_singleton()->get_version();                        \
	if (local_version != new_version) {                                                                  \
		local_spin_lock.lock();                                                                          \
		local_version = new_version;                                                                     \
		local_var = ProjectSettings::get_singleton()->get_setting_with_override(m_setting_name);          \
		m_type ret = local_var;                                                                          \
		local_spin_lock.unlock();                                                                        \
		return ret;                                                                                      \
	}                                                                                                    \
	local_spin_lock.lock();                                                                              \
	m_type ret = local_var;                                                                              \
	local_spin_lock.unlock();                                                                            \
	return ret;                                                                                          \
})()
