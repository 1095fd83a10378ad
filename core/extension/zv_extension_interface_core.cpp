// The smallest family of interface functions: version, the engine allocator,
// error reporting and native structure sizes.

#include "core/extension/zv_extension_interface.h"

#include "core/config/engine_build_info.h"
#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"

#define ZVEXTENSION_VERSION_TEXT "Zorvo Engine v" _MKSTR(ZORVO_VERSION_MAJOR) "." _MKSTR(ZORVO_VERSION_MINOR) "." _MKSTR(ZORVO_VERSION_PATCH) "." ZORVO_VERSION_STATUS "." ZORVO_VERSION_BUILD

static void zvextension_get_zorvo_version(ZVExtensionZorvoVersion *r_zorvo_version) {
	r_zorvo_version->major = ZORVO_VERSION_MAJOR;
	r_zorvo_version->minor = ZORVO_VERSION_MINOR;
	r_zorvo_version->patch = ZORVO_VERSION_PATCH;
	r_zorvo_version->string = ZVEXTENSION_VERSION_TEXT;
}

static void zvextension_get_zorvo_version2(ZVExtensionZorvoVersion2 *r_zorvo_version) {
	r_zorvo_version->major = ZORVO_VERSION_MAJOR;
	r_zorvo_version->minor = ZORVO_VERSION_MINOR;
	r_zorvo_version->patch = ZORVO_VERSION_PATCH;
	r_zorvo_version->hex = ZORVO_VERSION_HEX;
	r_zorvo_version->status = ZORVO_VERSION_STATUS;
	r_zorvo_version->build = ZORVO_VERSION_BUILD;
	r_zorvo_version->hash = zorvo_build_hash();
	r_zorvo_version->timestamp = uint64_t(zorvo_build_timestamp());
	r_zorvo_version->string = ZVEXTENSION_VERSION_TEXT;
}

// Every block carries the allocator's size header whatever the pad flag
// says, so blocks from any of these functions may be resized or freed by
// any other.
static void *zvextension_mem_alloc(size_t p_bytes) {
	return Memory::alloc_static(p_bytes, false);
}

static void *zvextension_mem_realloc(void *p_ptr, size_t p_bytes) {
	return Memory::realloc_static(p_ptr, p_bytes, false);
}

static void zvextension_mem_free(void *p_ptr) {
	Memory::free_static(p_ptr, false);
}

static void *zvextension_mem_alloc2(size_t p_bytes, ZVExtensionBool p_pad_align) {
	return Memory::alloc_static(p_bytes, p_pad_align != 0);
}

static void *zvextension_mem_realloc2(void *p_ptr, size_t p_bytes, ZVExtensionBool p_pad_align) {
	return Memory::realloc_static(p_ptr, p_bytes, p_pad_align != 0);
}

static void zvextension_mem_free2(void *p_ptr, ZVExtensionBool p_pad_align) {
	Memory::free_static(p_ptr, p_pad_align != 0);
}

static void zvextension_print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, ERR_HANDLER_ERROR);
}

static void zvextension_print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERR_HANDLER_ERROR);
}

static void zvextension_print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, ERR_HANDLER_WARNING);
}

static void zvextension_print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERR_HANDLER_WARNING);
}

static void zvextension_print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, "", p_editor_notify != 0, ERR_HANDLER_SCRIPT);
}

static void zvextension_print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, ERR_HANDLER_SCRIPT);
}

static uint64_t zvextension_get_native_struct_size(ZVExtensionConstStringNamePtr p_name) {
	const StringName name = *static_cast<const StringName *>(p_name);
	return ClassDB::get_native_struct_size(name);
}

void zvextension_setup_interface_core() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_zorvo_version);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_zorvo_version2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_alloc);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_realloc);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_free);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_alloc2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_realloc2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(mem_free2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_error);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_error_with_message);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_warning);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_warning_with_message);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_script_error);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(print_script_error_with_message);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_native_struct_size);
}
