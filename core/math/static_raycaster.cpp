#include "core/math/static_raycaster.h"

Ref<StaticRaycaster> StaticRaycaster::create() {
	if (create_function != nullptr) {
		return Ref<StaticRaycaster>(create_function());
	}
	return Ref<StaticRaycaster>();
}
