#pragma once

// The engine singleton that owns every loaded native extension: it loads
// them by the path of their configuration file (or of a host function),
// keeps them by that path in load order, climbs them through the
// initialisation levels with the engine and back down at clean-up, runs
// their main-loop callbacks, gathers their editor icon paths, and performs
// hot reload. Every iteration follows load order; none runs in reverse.
// The manager has no lock: its callers run on the main thread.

#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_interface.h"
#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

class ZVExtensionLoader;
template <typename E>
struct EnumQualifiedName;

class ZVExtensionManager : public Object {
	ZVCLASS(ZVExtensionManager, Object);

public:
	enum LoadStatus : int32_t {
		LOAD_STATUS_OK,
		LOAD_STATUS_FAILED,
		LOAD_STATUS_ALREADY_LOADED,
		LOAD_STATUS_NOT_LOADED,
		LOAD_STATUS_NEEDS_RESTART,
	};

private:
	static ZVExtensionManager *singleton;

	// Highest initialisation level all loaded extensions reached together; -1 before any.
	int32_t level = -1;
	// By configuration (or libzorvo://) path, in load order.
	HashMap<String, Ref<ZVExtension>> zvextension_map;
	// Class name -> editor icon path, gathered from the loaded extensions.
	HashMap<String, String> zvextension_class_icon_paths;
	bool startup_callbacks_called = false;
	bool shutdown_callbacks_called = false;

	// Initialises the extension from core (first load) or from its minimum
	// level (reload) up to the current level.
	LoadStatus _load_extension_internal(const Ref<ZVExtension> &p_extension, bool p_first_load);
	// Emits "extension_loaded" and, once the start-up callbacks ran, the
	// extension's own start-up callback.
	void _finish_load_extension(const Ref<ZVExtension> &p_extension);
	// Emits "extension_unloading", runs the shut-down callback unless those
	// ran already, deinitialises every level and forgets the icons.
	void _unload_extension_internal(const Ref<ZVExtension> &p_extension);
	// The loaded extension whose address is p_token, or null.
	ZVExtension *_find_by_token(void *p_token) const;
	// Emits "extensions_reloaded" and queues the script reload.
	void _announce_reload();

	static void _reload_all_scripts();

protected:
	static void _bind_methods();

public:
	// Null until a manager is made.
	static ZVExtensionManager *get_singleton() { return singleton; }
	// Where the editor lists the extensions a project loads at start-up.
	static String get_extension_list_config_file();

	LoadStatus load_extension(const String &p_path);
	LoadStatus load_extension_from_function(const String &p_path, ZVExtensionInitializationFunction p_init_func);
	LoadStatus load_extension_with_loader(const String &p_path, const Ref<ZVExtensionLoader> &p_loader);
	LoadStatus reload_extension(const String &p_path);
	LoadStatus unload_extension(const String &p_path);
	bool is_extension_loaded(const String &p_path) const;
	// The loaded paths in load order.
	Vector<String> get_loaded_extensions() const;
	// Reports and returns null when nothing is loaded under the path.
	Ref<ZVExtension> get_extension(const String &p_path);

	bool has_class_icon_path(const String &p_class) const;
	// "" when the class has none.
	String get_class_icon_path(const String &p_class) const;

	// Climb one level up (or down) with every loaded extension.
	void initialize_extensions(ZVExtension::InitializationLevel p_level);
	void deinitialize_extensions(ZVExtension::InitializationLevel p_level);
	int32_t get_initialization_level() const { return level; }

	// Loads every extension of the project's start-up list.
	void load_extensions();
	// Reloads every reloadable extension whose files changed.
	void reload_extensions();
	// Brings the loaded set in line with the configuration files the
	// project holds; true when a restart is needed.
	bool synchronize_extensions(const HashSet<String> &p_extensions);

	void run_startup_callbacks();
	void run_shutdown_callbacks();
	void run_frame_callbacks();

	// Passed on to the extension whose address is p_token when it is loaded
	// and reloadable; nothing happens otherwise.
	void track_instance_binding(void *p_token, Object *p_object);
	void untrack_instance_binding(void *p_token, Object *p_object);
	// Older spellings of the two above.
	void track_binding_instance(void *p_token, Object *p_object) { track_instance_binding(p_token, p_object); }
	void untrack_binding_instance(void *p_token, Object *p_object) { untrack_instance_binding(p_token, p_object); }

	// Files an extension opened elsewhere under its resource path, as a load
	// would (no signal, no levels); for engine code and tests that make
	// their own ZVExtension.
	void add_loaded_extension(ZVExtension *p_extension);
	void remove_loaded_extension(ZVExtension *p_extension);
	int32_t get_loaded_extension_count() const { return int32_t(zvextension_map.size()); }

	// The first manager made becomes the process-wide one and fills the
	// method compatibility hashes.
	ZVExtensionManager();
	~ZVExtensionManager() override;
};

template <>
struct EnumQualifiedName<ZVExtensionManager::LoadStatus> {
	static constexpr const char *name = "ZVExtensionManager::LoadStatus";
};
