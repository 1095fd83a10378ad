// Interface functions that forward straight to one engine service each: raw
// buffer reads and writes on a FileAccess (no copy through Variant), native
// tasks on the worker thread pool, and the editor's plug-in and class
// documentation hooks. Object arguments are not checked for their class.

#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_interface.h"
#include "core/io/file_access.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"

#include <cstring>

typedef void (*WorkerThreadPoolGroupTaskFunc)(void *p_userdata, uint32_t p_index);
typedef void (*WorkerThreadPoolTaskFunc)(void *p_userdata);

static void zvextension_file_access_store_buffer(ZVExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length) {
	(void)static_cast<FileAccess *>(p_instance)->store_buffer(p_src, p_length);
}

static uint64_t zvextension_file_access_get_buffer(ZVExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length) {
	return static_cast<const FileAccess *>(p_instance)->get_buffer(p_dst, p_length);
}

static int64_t zvextension_worker_thread_pool_add_native_group_task(ZVExtensionObjectPtr p_instance, WorkerThreadPoolGroupTaskFunc p_func, void *p_userdata, int32_t p_elements, int32_t p_tasks, ZVExtensionBool p_high_priority, ZVExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = static_cast<WorkerThreadPool *>(p_instance);
	return pool->add_native_group_task(p_func, p_userdata, p_elements, p_tasks, p_high_priority != 0, *static_cast<const String *>(p_description));
}

static int64_t zvextension_worker_thread_pool_add_native_task(ZVExtensionObjectPtr p_instance, WorkerThreadPoolTaskFunc p_func, void *p_userdata, ZVExtensionBool p_high_priority, ZVExtensionConstStringPtr p_description) {
	WorkerThreadPool *pool = static_cast<WorkerThreadPool *>(p_instance);
	return pool->add_native_task(p_func, p_userdata, p_high_priority != 0, *static_cast<const String *>(p_description));
}

static void zvextension_editor_add_plugin(ZVExtensionConstStringNamePtr p_class_name) {
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	ZVExtensionEditorPlugins::add_extension_class(class_name);
}

static void zvextension_editor_remove_plugin(ZVExtensionConstStringNamePtr p_class_name) {
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	ZVExtensionEditorPlugins::remove_extension_class(class_name);
}

// The hook consumes the text before returning, so the library may free it then.
static void zvextension_editor_help_load_xml_from_utf8_chars_and_len(const char *p_data, ZVExtensionInt p_size) {
	ZVExtensionEditorHelp::load_xml_buffer(reinterpret_cast<const uint8_t *>(p_data), int32_t(p_size));
}

static void zvextension_editor_help_load_xml_from_utf8_chars(const char *p_data) {
	zvextension_editor_help_load_xml_from_utf8_chars_and_len(p_data, ZVExtensionInt(strlen(p_data)));
}

void zvextension_setup_interface_engine() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(file_access_store_buffer);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(file_access_get_buffer);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(worker_thread_pool_add_native_group_task);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(worker_thread_pool_add_native_task);
}

void zvextension_setup_interface_editor() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_add_plugin);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_remove_plugin);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_help_load_xml_from_utf8_chars);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_help_load_xml_from_utf8_chars_and_len);
}
