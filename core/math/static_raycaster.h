#pragma once

// StaticRaycaster: the interface for casting rays against static meshes.
// Its one implementation lives in the ray-casting module, which fills the
// create-function slot when it starts; core code asks through create() and
// needs no knowledge of the module.

#include "core/object/ref_counted.h"

class StaticRaycaster : public RefCounted {
	ZVCLASS(StaticRaycaster, RefCounted);

protected:
	// Filled once by the ray-casting module at start-up, never cleared; read
	// without a lock afterwards.
	static inline StaticRaycaster *(*create_function)() = nullptr;

public:
	// A new ray caster, or a null reference when no module provides one.
	static Ref<StaticRaycaster> create();
};
