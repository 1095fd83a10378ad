#pragma once

// The loader of an extension whose code a host program links into itself:
// instead of a configuration file and a library, the host hands over the
// initialisation function, and the extension is known by a "libzorvo://"
// path. Such an extension never reloads and has no icons.

#include "core/extension/zv_extension_loader.h"
#include "core/string/ustring.h"

class ZVExtensionFunctionLoader : public ZVExtensionLoader {
	ZVCLASS(ZVExtensionFunctionLoader, ZVExtensionLoader);

	// Empty while closed.
	String path;
	ZVExtensionInitializationFunction initialization_function = nullptr;

public:
	void set_initialization_function(ZVExtensionInitializationFunction p_initialization_function) { initialization_function = p_initialization_function; }

	Error open_library(const String &p_path) override;
	Error initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) override;
	// Forgets the function too: opening again needs a new one.
	void close_library() override;
	bool is_library_open() const override;
	bool is_library_changed() const override { return false; }
	bool library_source_exists() const override { return true; }
};
