#include "core/extension/zv_extension_interface.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_callable_custom.h"
#include "core/extension/zv_extension_script_instance.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

// One table for the process, filled once during core registration.
static HashMap<StringName, ZVExtensionInterfaceFunctionPtr> zvextension_interface_functions;

void ZVExtension::register_interface_function(const StringName &p_function_name, ZVExtensionInterfaceFunctionPtr p_function_pointer) {
	ERR_FAIL_COND_MSG(zvextension_interface_functions.has(p_function_name), vformat("Attempt to register interface function '%s', which appears to be already registered.", String(p_function_name)));
	zvextension_interface_functions.insert(p_function_name, p_function_pointer);
}

ZVExtensionInterfaceFunctionPtr ZVExtension::get_interface_function(const StringName &p_function_name) {
	ZVExtensionInterfaceFunctionPtr *function = zvextension_interface_functions.getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, vformat("Attempt to get non-existent interface function: '%s'.", String(p_function_name)));
	return *function;
}

void zvextension_register_interface_function(const StringName &p_function_name, ZVExtensionInterfaceFunctionPtr p_function_pointer) {
	ZVExtension::register_interface_function(p_function_name, p_function_pointer);
}

ZVExtensionInterfaceFunctionPtr zvextension_get_interface_function(const StringName &p_function_name) {
	return ZVExtension::get_interface_function(p_function_name);
}

int32_t zvextension_get_interface_function_count() {
	return int32_t(zvextension_interface_functions.size());
}

void zvextension_clear_interface_functions() {
	zvextension_interface_functions.clear();
}

ZVExtensionInterfaceFunctionPtr zvextension_get_proc_address(const char *p_name) {
	// Interned first, so how the library stored its text never matters.
	return ZVExtension::get_interface_function(StringName(p_name));
}

// The families in the table's order. Still missing: the XML parser and image
// functions, whose engine classes do not exist yet.
void zvextension_setup_interface() {
	zvextension_setup_interface_core();
	zvextension_setup_interface_variant();
	zvextension_setup_interface_strings();
	zvextension_setup_interface_engine();
	zvextension_setup_interface_containers();
	zvextension_setup_interface_objects();
	zvextension_setup_interface_script_instance();
	zvextension_setup_interface_callable_custom();
	zvextension_setup_interface_classdb();
	zvextension_setup_interface_editor();
}
