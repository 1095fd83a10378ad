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
