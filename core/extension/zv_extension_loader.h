#pragma once

// ZVExtensionLoader: how a ZVExtension reaches its native library without
// knowing where it comes from (a configuration file and a library on disk,
// or an initialisation function handed over by a host program). The
// extension calls open_library, then initialize only when that succeeded,
// and close_library when it is closed or before a hot reload opens the same
// source again through the same loader.

#include "core/error/error_list.h"
#include "core/extension/zv_extension_interface.h"
#include "core/object/ref_counted.h"

class String;
class ZVExtension;

class ZVExtensionLoader : public RefCounted {
	ZVCLASS(ZVExtensionLoader, RefCounted);

public:
	// Makes the library named by the path ready to be initialised.
	virtual Error open_library(const String &p_path) = 0;
	// Finds and calls the library's entry function, which fills r_initialization.
	virtual Error initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) = 0;
	virtual void close_library() = 0;
	virtual bool is_library_open() const = 0;
	// The configuration or library changed since it was read.
	virtual bool is_library_changed() const = 0;
	// The source the extension was loaded from still exists.
	virtual bool library_source_exists() const = 0;
};
