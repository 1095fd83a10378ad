#include "core/extension/zv_extension_function_loader.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"

Error ZVExtensionFunctionLoader::open_library(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!p_path.begins_with("libzorvo://"), ERR_FILE_NOT_FOUND, "Function based VEDorodivazi should have a path starting with libzorvo://");
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based VEDorodivazi.");
	path = p_path;
	return OK;
}

Error ZVExtensionFunctionLoader::initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) {
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based VEDorodivazi.");
	// The library handle is the extension's own address.
	const ZVExtensionBool ret = initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization);
	if (ret) {
		return OK;
	}
	ERR_FAIL_V_MSG(FAILED, "ZVExtension initialization function for '" + path + "' returned an error.");
}

void ZVExtensionFunctionLoader::close_library() {
	initialization_function = nullptr;
	path = String();
}

bool ZVExtensionFunctionLoader::is_library_open() const {
	return !path.is_empty();
}
