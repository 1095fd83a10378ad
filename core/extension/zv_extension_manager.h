#pragma once

#include "core/extension/zv_extension.h"
#include "core/templates/local_vector.h"

class Object;

// The loaded extension libraries of the process.
class ZVExtensionManager {
	static ZVExtensionManager *singleton;

	// Initialisation level reached by the loaded libraries; -1 before any.
	int32_t level = -1;
	LocalVector<Ref<ZVExtension>> loaded_extensions;

public:
	// Null until a manager is made.
	static ZVExtensionManager *get_singleton() { return singleton; }

	// Adds a loaded library; the manager keeps a reference to it.
	void add_loaded_extension(ZVExtension *p_extension);
	void remove_loaded_extension(ZVExtension *p_extension);
	int32_t get_loaded_extension_count() const { return int32_t(loaded_extensions.size()); }
	int32_t get_initialization_level() const { return level; }

	// The loaded library whose token is p_token records (or forgets) the
	// object when it is reloadable; no effect otherwise.
	void track_binding_instance(void *p_token, Object *p_object);
	void untrack_binding_instance(void *p_token, Object *p_object);

	// The first manager made becomes the process-wide one.
	ZVExtensionManager();
	~ZVExtensionManager();

	ZVExtensionManager(const ZVExtensionManager &) = delete;
	ZVExtensionManager &operator=(const ZVExtensionManager &) = delete;
};
