#include "core/extension/zv_extension_resource_loader.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_manager.h"
#include "core/object/class_db.h"

Error ZVExtensionResourceLoader::load_zvextension_resource(const String &p_path, Ref<ZVExtension> &p_extension) {
	ERR_FAIL_COND_V_MSG(p_extension.is_valid() && p_extension->is_library_open(), ERR_ALREADY_IN_USE, "Cannot load ZVExtension resource into already opened library.");

	ZVExtensionManager *manager = ZVExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, FAILED);
	const ZVExtensionManager::LoadStatus status = manager->load_extension(p_path);
	if (status != ZVExtensionManager::LOAD_STATUS_OK && status != ZVExtensionManager::LOAD_STATUS_ALREADY_LOADED) {
		// The manager and the loader have said why.
		return FAILED;
	}
	p_extension = manager->get_extension(p_path);
	return OK;
}

Ref<Resource> ZVExtensionResourceLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	ZVExtensionManager *manager = ZVExtensionManager::get_singleton();
	if (manager != nullptr && manager->is_extension_loaded(p_path)) {
		return manager->get_extension(p_path);
	}
	Ref<ZVExtension> extension;
	const Error err = load_zvextension_resource(p_path, extension);
	if (err != OK && r_error != nullptr) {
		*r_error = err;
	}
	return extension;
}

void ZVExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("zvextension");
}

bool ZVExtensionResourceLoader::handles_type(const String &p_type) const {
	return p_type == "ZVExtension";
}

String ZVExtensionResourceLoader::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "zvextension" ? String("ZVExtension") : String();
}

void ZVExtensionResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const Ref<ZVExtension> extension = ResourceLoader::load(p_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	if (extension.is_null()) {
		return;
	}
	for (const String &class_name : extension->get_classes_used()) {
		if (ClassDB::class_exists(class_name)) {
			r_classes->insert(class_name);
		}
	}
}
