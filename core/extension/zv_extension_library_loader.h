#pragma once

// The loader of an extension described by a ".zvextension" configuration
// file: it reads the file, picks the dynamic library (and its dependencies)
// that fit the running platform's feature tags, checks the engine versions
// the library supports, opens it through the OS layer and calls its entry
// function. It also tells whether the file or the library changed on disk,
// which drives hot reload.

#include "core/extension/zv_extension_loader.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

#include <functional>

class ConfigFile;

class ZVExtensionLibraryLoader : public ZVExtensionLoader {
	ZVCLASS(ZVExtensionLibraryLoader, ZVExtensionLoader);

public:
	// One dependency library chosen for a platform.
	struct SharedObject {
		// Absolute or res:// once chosen.
		String path;
		// The feature tags of the configuration key that chose it.
		Vector<String> tags;
		// The value written for it in the file; kept for exporting.
		String target;

		SharedObject() {}
		SharedObject(const String &p_path, const Vector<String> &p_tags, const String &p_target) :
				path(p_path), tags(p_tags), target(p_target) {}
	};

	// Answers whether the platform has a feature tag.
	typedef std::function<bool(const String &)> FeatureTest;

private:
	String resource_path;
	void *library = nullptr;
	String library_path;
	String entry_symbol;
	bool reloadable = false;
	Vector<SharedObject> library_dependencies;
	HashMap<String, String> class_icon_paths;
	uint64_t resource_last_modified_time = 0;
	uint64_t library_last_modified_time = 0;

	// Checks compatibility_minimum and, when present, compatibility_maximum.
	static Error _check_compatibility(const Ref<ConfigFile> &p_config, const String &p_path);
	// The library found through configuration/autodetect_library_prefix.
	static String _autodetect_library(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature, Vector<String> *r_tags);

public:
	Error open_library(const String &p_path) override;
	Error initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) override;
	// Releases the library but keeps what was read from the file.
	void close_library() override;
	bool is_library_open() const override;
	bool is_library_changed() const override;
	// Whether the configuration file (not the library) still exists.
	bool library_source_exists() const override;

	// Reads the configuration file into the loader; part of open_library.
	Error parse_zvextension_file(const String &p_path);

	// The library of the "libraries" section (or found by automatic
	// detection) that fits the feature test best; "" when none does. The
	// winner's tags are appended to r_tags when given.
	static String find_extension_library(const String &p_path, Ref<ConfigFile> p_config, const FeatureTest &p_has_feature, Vector<String> *r_tags = nullptr);
	// The dependencies listed under the first "dependencies" key that fits.
	static Vector<SharedObject> find_extension_dependencies(const String &p_path, Ref<ConfigFile> p_config, const FeatureTest &p_has_feature);

	const String &get_resource_path() const { return resource_path; }
	const String &get_library_path() const { return library_path; }
	const String &get_entry_symbol() const { return entry_symbol; }
	bool is_reloadable() const { return reloadable; }
	const Vector<SharedObject> &get_library_dependencies() const { return library_dependencies; }
	const HashMap<String, String> &get_class_icon_paths() const { return class_icon_paths; }
};
