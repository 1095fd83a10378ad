#include "core/extension/zv_extension.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/object/zvtype.h"
#include "core/os/memory.h"

ObjectZVExtension::~ObjectZVExtension() {
	if (!is_placeholder && zvtype != nullptr) {
		memdelete(zvtype);
	}
	zvtype = nullptr;
}

void ZVExtension::track_instance_binding(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	if (reloadable) {
		instance_bindings.insert(uint64_t(p_object->get_instance_id()));
	}
}

void ZVExtension::untrack_instance_binding(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	if (reloadable) {
		instance_bindings.erase(uint64_t(p_object->get_instance_id()));
	}
}

bool ZVExtension::is_tracking_instance_binding(const Object *p_object) const {
	return p_object != nullptr && instance_bindings.has(uint64_t(p_object->get_instance_id()));
}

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
