#include "core/extension/zv_extension_manager.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"

ZVExtensionManager *ZVExtensionManager::singleton = nullptr;

ZVExtensionManager::ZVExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ZVExtensionManager::~ZVExtensionManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void ZVExtensionManager::add_loaded_extension(ZVExtension *p_extension) {
	ERR_FAIL_NULL(p_extension);
	for (const Ref<ZVExtension> &extension : loaded_extensions) {
		if (extension.ptr() == p_extension) {
			return;
		}
	}
	loaded_extensions.push_back(Ref<ZVExtension>(p_extension));
}

void ZVExtensionManager::remove_loaded_extension(ZVExtension *p_extension) {
	for (uint32_t i = 0; i < loaded_extensions.size(); i++) {
		if (loaded_extensions[i].ptr() == p_extension) {
			loaded_extensions.remove_at(i);
			return;
		}
	}
}

// The loaded library that p_token names, when it tracks its objects;
// null for an unknown token or a library that is not reloadable.
static ZVExtension *_tracking_extension(const LocalVector<Ref<ZVExtension>> &p_extensions, void *p_token) {
	for (const Ref<ZVExtension> &extension : p_extensions) {
		if (extension->get_token() == p_token) {
			return extension->is_reloadable() ? extension.ptr() : nullptr;
		}
	}
	return nullptr;
}

void ZVExtensionManager::track_binding_instance(void *p_token, Object *p_object) {
	ZVExtension *extension = _tracking_extension(loaded_extensions, p_token);
	if (extension != nullptr) {
		extension->track_instance_binding(p_object);
	}
}

void ZVExtensionManager::untrack_binding_instance(void *p_token, Object *p_object) {
	ZVExtension *extension = _tracking_extension(loaded_extensions, p_token);
	if (extension != nullptr) {
		extension->untrack_instance_binding(p_object);
	}
}
