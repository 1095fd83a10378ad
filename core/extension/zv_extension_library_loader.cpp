#include "core/extension/zv_extension_library_loader.h"

#include "core/config/engine.h"
#include "core/config/engine_build_info.h"
#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

namespace {

// A path written in the configuration file, relative to the file's folder
// unless it is absolute or res://.
String _resolve_config_relative(const String &p_config_path, const String &p_path) {
	if (p_path.is_relative_path()) {
		return p_config_path.get_base_dir().path_join(p_path);
	}
	return p_path;
}

// Every tag, stripped of surrounding white space, passes the test.
bool _tags_fit(const Vector<String> &p_tags, const ZVExtensionLibraryLoader::FeatureTest &p_has_feature) {
	for (const String &tag : p_tags) {
		if (!p_has_feature(tag.strip_edges())) {
			return false;
		}
	}
	return true;
}

// Up to three numbers joined by "."; empty parts read as 0, and a negative
// or missing part keeps its default.
struct EngineVersion {
	int32_t parts[3];

	EngineVersion(const String &p_text, int32_t p_default) {
		parts[0] = parts[1] = parts[2] = p_default;
		const Vector<String> split = p_text.split(".");
		for (int64_t i = 0; i < split.size() && i < 3; i++) {
			const int64_t value = split[i].to_int();
			if (value >= 0) {
				parts[i] = int32_t(value);
			}
		}
	}
	EngineVersion(int32_t p_major, int32_t p_minor, int32_t p_patch) {
		parts[0] = p_major;
		parts[1] = p_minor;
		parts[2] = p_patch;
	}

	bool operator<(const EngineVersion &p_other) const {
		for (int32_t i = 0; i < 3; i++) {
			if (parts[i] != p_other.parts[i]) {
				return parts[i] < p_other.parts[i];
			}
		}
		return false;
	}
};

} // namespace

Error ZVExtensionLibraryLoader::_check_compatibility(const Ref<ConfigFile> &p_config, const String &p_path) {
	const EngineVersion engine(ZORVO_VERSION_MAJOR, ZORVO_VERSION_MINOR, ZORVO_VERSION_PATCH);

	const EngineVersion minimum(String(p_config->get_value("configuration", "compatibility_minimum")), 0);
	if (minimum.parts[0] < 4 || (minimum.parts[0] == 4 && minimum.parts[1] == 0)) {
		ERR_PRINT(vformat("ZVExtension's compatibility_minimum (%d.%d.%d) must be at least 4.1.0: %s", minimum.parts[0], minimum.parts[1], minimum.parts[2], p_path));
		return ERR_INVALID_DATA;
	}
	if (engine < minimum) {
		ERR_PRINT(vformat("ZVExtension only compatible with Zorvo version %d.%d.%d or later: %s, but your Zorvo version is %d.%d.%d",
				minimum.parts[0], minimum.parts[1], minimum.parts[2], p_path, ZORVO_VERSION_MAJOR, ZORVO_VERSION_MINOR, ZORVO_VERSION_PATCH));
		return ERR_INVALID_DATA;
	}

	if (p_config->has_section_key("configuration", "compatibility_maximum")) {
		// Parts left out allow every later release of the ones given.
		const String written = p_config->get_value("configuration", "compatibility_maximum");
		const EngineVersion maximum(written, 9999);
		if (maximum < engine) {
			ERR_PRINT(vformat("ZVExtension only compatible with Zorvo version %s or earlier: %s, but your Zorvo version is %d.%d.%d",
					written, p_path, ZORVO_VERSION_MAJOR, ZORVO_VERSION_MINOR, ZORVO_VERSION_PATCH));
			return ERR_INVALID_DATA;
		}
	}
	return OK;
}

String ZVExtensionLibraryLoader::_autodetect_library(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature, Vector<String> *r_tags) {
	if (!p_config->has_section_key("configuration", "autodetect_library_prefix")) {
		return String();
	}
	const String written = p_config->get_value("configuration", "autodetect_library_prefix");
	if (written.is_empty()) {
		return String();
	}
	const String prefix = _resolve_config_relative(p_path, written);

	String folder;
	String file_prefix;
	if (DirAccess::dir_exists_absolute(prefix)) {
		folder = prefix;
	} else if (DirAccess::dir_exists_absolute(prefix.get_base_dir())) {
		folder = prefix.get_base_dir();
		file_prefix = prefix.get_file();
	} else {
		ERR_FAIL_V_MSG(String(), vformat("Error in extension: %s. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, written));
	}

	Ref<DirAccess> dir = DirAccess::open(folder);
	ERR_FAIL_COND_V_MSG(dir.is_null(), String(), vformat("Error in extension: %s. Could not open folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, written));

	String best_file;
	Vector<String> best_tags;
	(void)dir->list_dir_begin();
	for (String file_name = dir->get_next(); !file_name.is_empty(); file_name = dir->get_next()) {
		if (dir->current_is_dir() || !file_name.begins_with(file_prefix)) {
			continue;
		}
		// "libfoo.windows.x86_64.dll" under the prefix "libfoo" has the tags
		// windows and x86_64: the file extension is not a tag.
		String rest = file_name.substr(file_prefix.length());
		const int dot = rest.rfind(".");
		if (dot >= 0) {
			rest = rest.substr(0, dot + 1);
		}
		const Vector<String> tags = rest.split(".", false);
		if (tags.is_empty() || !_tags_fit(tags, p_has_feature)) {
			continue;
		}
		if (tags.size() > best_tags.size()) {
			best_tags = tags;
			best_file = file_name;
		}
	}
	dir->list_dir_end();

	if (best_file.is_empty()) {
		return String();
	}
	if (r_tags != nullptr) {
		r_tags->append_array(best_tags);
	}
	return folder.path_join(best_file);
}

String ZVExtensionLibraryLoader::find_extension_library(const String &p_path, Ref<ConfigFile> p_config, const FeatureTest &p_has_feature, Vector<String> *r_tags) {
	if (p_config->has_section("libraries")) {
		String best_key;
		Vector<String> best_tags;
		for (const String &key : p_config->get_section_keys("libraries")) {
			const Vector<String> tags = key.split(".");
			// Among equally specific keys the first in the file wins.
			if (tags.size() > best_tags.size() && _tags_fit(tags, p_has_feature)) {
				best_tags = tags;
				best_key = key;
			}
		}
		if (!best_tags.is_empty()) {
			const String library = p_config->get_value("libraries", best_key);
			if (!library.is_empty()) {
				if (r_tags != nullptr) {
					r_tags->append_array(best_tags);
				}
				return _resolve_config_relative(p_path, library);
			}
		}
	}
	return _autodetect_library(p_path, p_config, p_has_feature, r_tags);
}

Vector<ZVExtensionLibraryLoader::SharedObject> ZVExtensionLibraryLoader::find_extension_dependencies(const String &p_path, Ref<ConfigFile> p_config, const FeatureTest &p_has_feature) {
	Vector<SharedObject> dependencies;
	if (!p_config->has_section("dependencies")) {
		return dependencies;
	}
	for (const String &key : p_config->get_section_keys("dependencies")) {
		const Vector<String> tags = key.split(".");
		if (!_tags_fit(tags, p_has_feature)) {
			continue;
		}
		// Only the first fitting key counts, however specific later ones are.
		const Variant value = p_config->get_value("dependencies", key);
		const Dictionary entries = value.get_type() == Variant::DICTIONARY ? Dictionary(value) : Dictionary();
		const Array keys = entries.keys();
		for (int64_t i = 0; i < keys.size(); i++) {
			const String dependency_path = keys[i];
			dependencies.push_back(SharedObject(_resolve_config_relative(p_path, dependency_path), tags, String(entries[keys[i]])));
		}
		break;
	}
	return dependencies;
}

Error ZVExtensionLibraryLoader::parse_zvextension_file(const String &p_path) {
	resource_path = p_path;

	Ref<ConfigFile> config;
	config.instantiate();
	const Error err = config->load(p_path);
	if (err != OK) {
		ERR_PRINT(vformat("Error loading ZVExtension configuration file: '%s'.", p_path));
		return err;
	}

	if (!config->has_section_key("configuration", "entry_symbol")) {
		ERR_PRINT(vformat("ZVExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'.", p_path));
		return ERR_INVALID_DATA;
	}
	entry_symbol = config->get_value("configuration", "entry_symbol");

	if (!config->has_section_key("configuration", "compatibility_minimum")) {
		ERR_PRINT(vformat("ZVExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'.", p_path));
		return ERR_INVALID_DATA;
	}
	if (_check_compatibility(config, p_path) != OK) {
		return ERR_INVALID_DATA;
	}

	OS *os = OS::get_singleton();
	const FeatureTest has_feature = [os](const String &p_tag) { return os != nullptr && os->has_feature(p_tag); };
	const String library = find_extension_library(p_path, config, has_feature);
	if (library.is_empty()) {
		const String os_name = os != nullptr ? os->get_name().to_lower() : String();
		const String architecture = Engine::get_singleton() != nullptr ? Engine::get_singleton()->get_architecture_name() : String("x86_64");
		ERR_PRINT(vformat("No ZVExtension library found for current OS and architecture (%s) in configuration file: %s", os_name + "." + architecture, p_path));
		return ERR_FILE_NOT_FOUND;
	}
	library_path = _resolve_config_relative(p_path, library);

	reloadable = config->get_value("configuration", "reloadable", false).booleanize();

	library_last_modified_time = FileAccess::get_modified_time(library_path);
	resource_last_modified_time = FileAccess::get_modified_time(p_path);

	library_dependencies = find_extension_dependencies(p_path, config, has_feature);

	if (config->has_section("icons")) {
		for (const String &class_name : config->get_section_keys("icons")) {
			const String icon_path = config->get_value("icons", class_name);
			class_icon_paths[class_name] = _resolve_config_relative(p_path, icon_path);
		}
	}
	return OK;
}

Error ZVExtensionLibraryLoader::open_library(const String &p_path) {
	const Error err = parse_zvextension_file(p_path);
	if (err != OK) {
		return err;
	}
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, ERR_UNAVAILABLE);

	const String absolute_path = FileAccess::globalize_path(library_path);
	Vector<String> absolute_dependencies;
	for (const SharedObject &dependency : library_dependencies) {
		absolute_dependencies.push_back(FileAccess::globalize_path(dependency.path));
	}

	OS::DynamicLibraryOptions options;
	options.also_set_library_path = true;
	// The OS layer stores the path under which it found the library.
	options.r_resolved_path = &library_path;
	// The editor loads a copy, so the library can be rebuilt while loaded.
	options.generate_temp_files = Engine::get_singleton() != nullptr && Engine::get_singleton()->is_editor_hint();
	options.library_dependencies = &absolute_dependencies;
	return os->open_dynamic_library(absolute_path, library, &options);
}

Error ZVExtensionLibraryLoader::initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) {
	const Engine *engine = Engine::get_singleton();
	p_extension->set_reloadable(reloadable && engine != nullptr && engine->is_extension_reloading_enabled());
	for (const KeyValue<String, String> &E : class_icon_paths) {
		p_extension->set_class_icon_path(E.key, E.value);
	}

	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, ERR_UNAVAILABLE);
	void *entry_function = nullptr;
	const Error err = os->get_dynamic_library_symbol_handle(library, entry_symbol, entry_function, false);
	if (err != OK) {
		ERR_PRINT(vformat("ZVExtension entry point '%s' not found in library %s.", entry_symbol, library_path));
		return err;
	}

	const ZVExtensionInitializationFunction initialization_function = reinterpret_cast<ZVExtensionInitializationFunction>(entry_function);
	// The library handle is the extension's own address.
	if (initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization)) {
		return OK;
	}
	ERR_PRINT(vformat("ZVExtension initialization function '%s' returned an error.", entry_symbol));
	return FAILED;
}

void ZVExtensionLibraryLoader::close_library() {
	OS *os = OS::get_singleton();
	if (os != nullptr && library != nullptr) {
		(void)os->close_dynamic_library(library);
	}
	library = nullptr;
}

bool ZVExtensionLibraryLoader::is_library_open() const {
	return library != nullptr;
}

bool ZVExtensionLibraryLoader::is_library_changed() const {
	return FileAccess::get_modified_time(resource_path) != resource_last_modified_time ||
			FileAccess::get_modified_time(library_path) != library_last_modified_time;
}

bool ZVExtensionLibraryLoader::library_source_exists() const {
	return FileAccess::exists(resource_path);
}
