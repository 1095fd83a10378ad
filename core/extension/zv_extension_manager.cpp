#include "core/extension/zv_extension_manager.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/extension/zv_extension_compat_hashes.h"
#include "core/extension/zv_extension_function_loader.h"
#include "core/extension/zv_extension_library_loader.h"
#include "core/extension/zv_extension_loader.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/object/script_language_registry.h"

ZVExtensionManager *ZVExtensionManager::singleton = nullptr;

// Recovery mode switches native extensions off.
static bool _in_recovery_mode() {
	const Engine *engine = Engine::get_singleton();
	return engine != nullptr && engine->is_recovery_mode_hint();
}

// The extension's three main-loop callbacks, replaced by an empty set.
static void _clear_main_loop_callbacks(const Ref<ZVExtension> &p_extension) {
	const ZVExtensionMainLoopCallbacks &callbacks = p_extension->get_main_loop_callbacks();
	if (callbacks.startup_func == nullptr && callbacks.shutdown_func == nullptr && callbacks.frame_func == nullptr) {
		return;
	}
	// The library's own registration function is the one way to set them.
	const ZVExtensionInterfaceRegisterMainLoopCallbacks register_callbacks = reinterpret_cast<ZVExtensionInterfaceRegisterMainLoopCallbacks>(
			ZVExtension::get_interface_function(StringName("register_main_loop_callbacks")));
	if (register_callbacks != nullptr) {
		const ZVExtensionMainLoopCallbacks empty = {};
		register_callbacks(p_extension.ptr(), &empty);
	}
}

// Calls one of the main-loop callbacks of every loaded extension that set it.
template <typename Callback>
static void _run_main_loop_callbacks(const HashMap<String, Ref<ZVExtension>> &p_extensions, Callback ZVExtensionMainLoopCallbacks::*p_callback) {
	for (const KeyValue<String, Ref<ZVExtension>> &E : p_extensions) {
		const Callback callback = E.value->get_main_loop_callbacks().*p_callback;
		if (callback != nullptr) {
			callback();
		}
	}
}

ZVExtensionManager::ZVExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	VEDorodivazIpecialCompatHashes::initialize();
}

ZVExtensionManager::~ZVExtensionManager() {
	if (singleton == this) {
		singleton = nullptr;
		// The table belongs to the one manager; a refused second one leaves it.
		VEDorodivazIpecialCompatHashes::finalize();
	}
	zvextension_map.clear();
	zvextension_class_icon_paths.clear();
}

String ZVExtensionManager::get_extension_list_config_file() {
	return "res://." + ProjectSettings::PROJECT_DATA_DIR_NAME_SUFFIX + "/extension_list.cfg";
}

// ---------------------------------------------------------------------------
// Loading and unloading

ZVExtensionManager::LoadStatus ZVExtensionManager::_load_extension_internal(const Ref<ZVExtension> &p_extension, bool p_first_load) {
	if (level >= 0) {
		int32_t start_level = 0;
		if (!p_first_load) {
			// A library that needs an early level cannot join a running engine.
			const int32_t minimum_level = p_extension->get_minimum_library_initialization_level();
			if (minimum_level < MIN(level, int32_t(ZVExtension::INITIALIZATION_LEVEL_SCENE))) {
				return LOAD_STATUS_NEEDS_RESTART;
			}
			start_level = minimum_level;
		}
		for (int32_t i = start_level; i <= level; i++) {
			p_extension->initialize_library(ZVExtension::InitializationLevel(i));
		}
	}
	for (const KeyValue<String, String> &E : p_extension->get_class_icon_paths()) {
		zvextension_class_icon_paths[E.key] = E.value;
	}
	return LOAD_STATUS_OK;
}

void ZVExtensionManager::_finish_load_extension(const Ref<ZVExtension> &p_extension) {
	emit_signal("extension_loaded", Variant(static_cast<Object *>(p_extension.ptr())));
	const ZVExtensionMainLoopStartupCallback startup = p_extension->get_main_loop_callbacks().startup_func;
	if (startup_callbacks_called && startup != nullptr) {
		startup();
	}
}

void ZVExtensionManager::_unload_extension_internal(const Ref<ZVExtension> &p_extension) {
	emit_signal("extension_unloading", Variant(static_cast<Object *>(p_extension.ptr())));
	const ZVExtensionMainLoopShutdownCallback shutdown = p_extension->get_main_loop_callbacks().shutdown_func;
	if (!shutdown_callbacks_called && shutdown != nullptr) {
		shutdown();
	}
	for (int32_t i = level; i >= 0; i--) {
		p_extension->deinitialize_library(ZVExtension::InitializationLevel(i));
	}
	for (const KeyValue<String, String> &E : p_extension->get_class_icon_paths()) {
		zvextension_class_icon_paths.erase(E.key);
	}
	_clear_main_loop_callbacks(p_extension);
}

ZVExtensionManager::LoadStatus ZVExtensionManager::load_extension(const String &p_path) {
	if (_in_recovery_mode()) {
		return LOAD_STATUS_FAILED;
	}
	Ref<ZVExtensionLibraryLoader> loader;
	loader.instantiate();
	return load_extension_with_loader(p_path, loader);
}

ZVExtensionManager::LoadStatus ZVExtensionManager::load_extension_from_function(const String &p_path, ZVExtensionInitializationFunction p_init_func) {
	Ref<ZVExtensionFunctionLoader> loader;
	loader.instantiate();
	loader->set_initialization_function(p_init_func);
	return load_extension_with_loader(p_path, loader);
}

ZVExtensionManager::LoadStatus ZVExtensionManager::load_extension_with_loader(const String &p_path, const Ref<ZVExtensionLoader> &p_loader) {
	if (zvextension_map.has(p_path)) {
		return LOAD_STATUS_ALREADY_LOADED;
	}
	Ref<ZVExtension> extension;
	extension.instantiate();
	if (extension->open_library(p_path, p_loader) != OK) {
		return LOAD_STATUS_FAILED;
	}
	if (_load_extension_internal(extension, true) != LOAD_STATUS_OK) {
		return LOAD_STATUS_NEEDS_RESTART;
	}
	// Handlers of the signal see the extension before it is filed.
	_finish_load_extension(extension);
	extension->set_path(p_path);
	zvextension_map.insert(p_path, extension);
	return LOAD_STATUS_OK;
}

ZVExtensionManager::LoadStatus ZVExtensionManager::reload_extension(const String &p_path) {
	const Engine *engine = Engine::get_singleton();
	if (engine == nullptr || !engine->is_extension_reloading_enabled()) {
		// Without an engine object reloading is off as well.
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!Engine::get_singleton()->is_extension_reloading_enabled()\" is true. Returning: LOAD_STATUS_FAILED", "ZVExtension reloading is disabled.");
		return LOAD_STATUS_FAILED;
	}
	if (_in_recovery_mode()) {
		return LOAD_STATUS_FAILED;
	}
	const Ref<ZVExtension> *E = zvextension_map.getptr(p_path);
	if (E == nullptr) {
		return LOAD_STATUS_NOT_LOADED;
	}
	const Ref<ZVExtension> extension = *E;
	ERR_FAIL_COND_V_MSG(!extension->is_reloadable(), LOAD_STATUS_FAILED, vformat("This ZVExtension is not marked as 'reloadable' or doesn't support reloading: %s.", p_path));

	extension->prepare_reload();
	if (extension->is_library_open()) {
		_unload_extension_internal(extension);
		extension->clear_instance_bindings();
		extension->close_library();
	}

	// The same loader reads the configuration file again.
	if (extension->open_library(p_path, extension->get_loader()) != OK) {
		return LOAD_STATUS_FAILED;
	}
	if (_load_extension_internal(extension, false) != LOAD_STATUS_OK) {
		return LOAD_STATUS_NEEDS_RESTART;
	}
	extension->finish_reload();
	_finish_load_extension(extension);
	return LOAD_STATUS_OK;
}

ZVExtensionManager::LoadStatus ZVExtensionManager::unload_extension(const String &p_path) {
	if (_in_recovery_mode()) {
		return LOAD_STATUS_FAILED;
	}
	const Ref<ZVExtension> *E = zvextension_map.getptr(p_path);
	if (E == nullptr) {
		return LOAD_STATUS_NOT_LOADED;
	}
	// Others may still hold the extension; it lives on with them.
	const Ref<ZVExtension> extension = *E;
	_unload_extension_internal(extension);
	zvextension_map.erase(p_path);
	return LOAD_STATUS_OK;
}

bool ZVExtensionManager::is_extension_loaded(const String &p_path) const {
	return zvextension_map.has(p_path);
}

Vector<String> ZVExtensionManager::get_loaded_extensions() const {
	Vector<String> paths;
	for (const KeyValue<String, Ref<ZVExtension>> &E : zvextension_map) {
		paths.push_back(E.key);
	}
	return paths;
}

Ref<ZVExtension> ZVExtensionManager::get_extension(const String &p_path) {
	const Ref<ZVExtension> *E = zvextension_map.getptr(p_path);
	ERR_FAIL_COND_V(!E, Ref<ZVExtension>());
	return *E;
}

bool ZVExtensionManager::has_class_icon_path(const String &p_class) const {
	return zvextension_class_icon_paths.has(p_class);
}

String ZVExtensionManager::get_class_icon_path(const String &p_class) const {
	const String *path = zvextension_class_icon_paths.getptr(p_class);
	return path != nullptr ? *path : String();
}

// ---------------------------------------------------------------------------
// Levels

void ZVExtensionManager::initialize_extensions(ZVExtension::InitializationLevel p_level) {
	if (_in_recovery_mode()) {
		return;
	}
	ERR_FAIL_COND(int32_t(p_level) - 1 != level);
	for (const KeyValue<String, Ref<ZVExtension>> &E : zvextension_map) {
		E.value->initialize_library(p_level);
		// Classes that only the editor level registers bring their icons then.
		if (p_level == ZVExtension::INITIALIZATION_LEVEL_EDITOR) {
			for (const KeyValue<String, String> &icon : E.value->get_class_icon_paths()) {
				zvextension_class_icon_paths[icon.key] = icon.value;
			}
		}
	}
	level = p_level;
}

void ZVExtensionManager::deinitialize_extensions(ZVExtension::InitializationLevel p_level) {
	if (_in_recovery_mode()) {
		return;
	}
	ERR_FAIL_COND(int32_t(p_level) != level);
	for (const KeyValue<String, Ref<ZVExtension>> &E : zvextension_map) {
		E.value->deinitialize_library(p_level);
	}
	level = int32_t(p_level) - 1;
}

// ---------------------------------------------------------------------------
// Start-up list, hot reload and synchronisation

void ZVExtensionManager::load_extensions() {
	if (_in_recovery_mode()) {
		return;
	}
	const String list_path = get_extension_list_config_file();
	Ref<FileAccess> file = FileAccess::exists(list_path) ? FileAccess::open(list_path, FileAccess::READ) : Ref<FileAccess>();
	while (file.is_valid() && !file->eof_reached()) {
		const String line = file->get_line().strip_edges();
		if (line.is_empty()) {
			continue;
		}
		const LoadStatus err = load_extension(line);
		ERR_CONTINUE_MSG(err == LOAD_STATUS_FAILED, vformat("Error loading extension: '%s'.", line));
	}
}

void ZVExtensionManager::_reload_all_scripts() {
	for (int i = 0; i < ScriptLanguageRegistry::get_language_count(); i++) {
		ScriptLanguageRegistry::get_language(i)->reload_all_scripts();
	}
}

void ZVExtensionManager::_announce_reload() {
	emit_signal("extensions_reloaded");
	// Scripts may use the classes that changed; they reload once the
	// current frame's work is done.
	callable_mp_static(&ZVExtensionManager::_reload_all_scripts).call_deferredp(nullptr, 0);
}

void ZVExtensionManager::reload_extensions() {
	if (_in_recovery_mode()) {
		return;
	}
	Vector<String> changed;
	for (const KeyValue<String, Ref<ZVExtension>> &E : zvextension_map) {
		if (E.value->is_reloadable() && E.value->get_loader().is_valid() && E.value->get_loader()->is_library_changed()) {
			changed.push_back(E.value->get_path());
		}
	}
	for (const String &path : changed) {
		reload_extension(path);
	}
	if (!changed.is_empty()) {
		_announce_reload();
	}
}

bool ZVExtensionManager::synchronize_extensions(const HashSet<String> &p_extensions) {
	Vector<String> added;
	for (const String &path : p_extensions) {
		if (!is_extension_loaded(path)) {
			added.push_back(path);
		}
	}
	// An extension stays while its configuration file (or its host) is there.
	Vector<String> removed;
	for (const String &path : get_loaded_extensions()) {
		if (p_extensions.has(path)) {
			continue;
		}
		const Ref<ZVExtensionLoader> &loader = zvextension_map[path]->get_loader();
		if (loader.is_valid() && !loader->library_source_exists()) {
			removed.push_back(path);
		}
	}

	const String list_path = get_extension_list_config_file();
	const bool changed = !added.is_empty() || !removed.is_empty();
	if (!p_extensions.is_empty() && changed) {
		Ref<FileAccess> file = FileAccess::open(list_path, FileAccess::WRITE);
		if (file.is_valid()) {
			for (const String &path : p_extensions) {
				file->store_line(path);
			}
		}
	} else if (p_extensions.is_empty() && (!zvextension_map.is_empty() || FileAccess::exists(list_path))) {
		if (FileAccess::exists(list_path)) {
			Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_RESOURCES);
			if (dir.is_valid()) {
				(void)dir->remove(list_path);
			}
		}
	}

	bool needs_restart = false;
	for (const String &path : added) {
		if (load_extension(path) == LOAD_STATUS_NEEDS_RESTART) {
			needs_restart = true;
		}
	}
	for (const String &path : removed) {
		unload_extension(path);
	}
	if (changed) {
		_announce_reload();
	}
	return needs_restart;
}

// ---------------------------------------------------------------------------
// Main-loop callbacks

void ZVExtensionManager::run_startup_callbacks() {
	startup_callbacks_called = true;
	_run_main_loop_callbacks(zvextension_map, &ZVExtensionMainLoopCallbacks::startup_func);
}

void ZVExtensionManager::run_shutdown_callbacks() {
	shutdown_callbacks_called = true;
	_run_main_loop_callbacks(zvextension_map, &ZVExtensionMainLoopCallbacks::shutdown_func);
}

void ZVExtensionManager::run_frame_callbacks() {
	_run_main_loop_callbacks(zvextension_map, &ZVExtensionMainLoopCallbacks::frame_func);
}

// ---------------------------------------------------------------------------
// Instance bindings of reloadable extensions

ZVExtension *ZVExtensionManager::_find_by_token(void *p_token) const {
	for (const KeyValue<String, Ref<ZVExtension>> &E : zvextension_map) {
		if (E.value.ptr() == p_token) {
			return E.value->is_reloadable() ? E.value.ptr() : nullptr;
		}
	}
	return nullptr;
}

void ZVExtensionManager::track_instance_binding(void *p_token, Object *p_object) {
	ZVExtension *extension = _find_by_token(p_token);
	if (extension != nullptr) {
		extension->track_instance_binding(p_object);
	}
}

void ZVExtensionManager::untrack_instance_binding(void *p_token, Object *p_object) {
	ZVExtension *extension = _find_by_token(p_token);
	if (extension != nullptr) {
		extension->untrack_instance_binding(p_object);
	}
}

void ZVExtensionManager::add_loaded_extension(ZVExtension *p_extension) {
	ERR_FAIL_NULL(p_extension);
	const String path = p_extension->get_path();
	if (!zvextension_map.has(path)) {
		zvextension_map.insert(path, Ref<ZVExtension>(p_extension));
	}
}

void ZVExtensionManager::remove_loaded_extension(ZVExtension *p_extension) {
	for (const KeyValue<String, Ref<ZVExtension>> &E : zvextension_map) {
		if (E.value.ptr() == p_extension) {
			zvextension_map.erase(E.key);
			return;
		}
	}
}

// ---------------------------------------------------------------------------

void ZVExtensionManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("load_extension", "path"), &ZVExtensionManager::load_extension);
	ClassDB::bind_method(D_METHOD("reload_extension", "path"), &ZVExtensionManager::reload_extension);
	ClassDB::bind_method(D_METHOD("unload_extension", "path"), &ZVExtensionManager::unload_extension);
	ClassDB::bind_method(D_METHOD("is_extension_loaded", "path"), &ZVExtensionManager::is_extension_loaded);
	ClassDB::bind_method(D_METHOD("get_loaded_extensions"), &ZVExtensionManager::get_loaded_extensions);
	ClassDB::bind_method(D_METHOD("get_extension", "path"), &ZVExtensionManager::get_extension);

	BIND_ENUM_CONSTANT(LOAD_STATUS_OK);
	BIND_ENUM_CONSTANT(LOAD_STATUS_FAILED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_ALREADY_LOADED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_NOT_LOADED);
	BIND_ENUM_CONSTANT(LOAD_STATUS_NEEDS_RESTART);

	ADD_SIGNAL(MethodInfo("extensions_reloaded"));
	ADD_SIGNAL(MethodInfo("extension_loaded", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "ZVExtension")));
	ADD_SIGNAL(MethodInfo("extension_unloading", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "ZVExtension")));
}
