#include "core/extension/zv_extension.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension_library_loader.h"
#include "core/extension/zv_extension_method_bind.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/zvtype.h"
#include "core/os/memory.h"

VARIANT_ENUM_CAST(ZVExtension::InitializationLevel);

// ---------------------------------------------------------------------------
// ObjectZVExtension

ObjectZVExtension::~ObjectZVExtension() {
	if (!is_placeholder && zvtype != nullptr) {
		memdelete(zvtype);
	}
	zvtype = nullptr;
}

void ObjectZVExtension::create_zvtype() {
	ERR_FAIL_COND(zvtype);
	const ZVType *parent_type = ClassDB::get_zvtype(parent_class_name);
	zvtype = memnew(ZVType(parent_type, class_name));
	zvtype->initialize();
}

void ObjectZVExtension::destroy_zvtype() {
	ERR_FAIL_COND(!zvtype);
	if (!is_placeholder) {
		memdelete(zvtype);
	}
	zvtype = nullptr;
}

// ---------------------------------------------------------------------------
// ZVExtension: library lifecycle

ZVExtension::ZVExtension() {}

ZVExtension::~ZVExtension() {
	if (is_library_open()) {
		close_library();
	}
	for (ZVExtensionMethodBind *bind : invalid_methods) {
		memdelete(bind);
	}
	invalid_methods.clear();
	for (KeyValue<StringName, Extension *> &E : extension_classes) {
		memdelete(E.value);
	}
	extension_classes.clear();
}

Error ZVExtension::open_library(const String &p_path, const Ref<ZVExtensionLoader> &p_loader) {
	ERR_FAIL_COND_V_MSG(p_loader.is_null(), FAILED, "Can't open ZVExtension without a loader.");
	loader = p_loader;

	Error err = loader->open_library(p_path);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_NOT_FOUND, err, vformat("ZVExtension dynamic library not found: '%s'.", p_path));
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Can't open ZVExtension dynamic library: '%s'.", p_path));

	err = loader->initialize(&zvextension_get_proc_address, Ref<ZVExtension>(this), &initialization);
	if (err != OK) {
		// The loader reported why.
		loader->close_library();
		return err;
	}

	level_initialized = -1;
	return OK;
}

void ZVExtension::close_library() {
	ERR_FAIL_COND(!is_library_open());
	loader->close_library();
	class_icon_paths.clear();
	instance_bindings.clear();
}

bool ZVExtension::is_library_open() const {
	return loader.is_valid() && loader->is_library_open();
}

ZVExtension::InitializationLevel ZVExtension::get_minimum_library_initialization_level() const {
	ERR_FAIL_COND_V(!is_library_open(), INITIALIZATION_LEVEL_CORE);
	return InitializationLevel(initialization.minimum_initialization_level);
}

void ZVExtension::initialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND_MSG(p_level <= int32_t(level_initialized), vformat("Level '%d' must be higher than the current level '%d'", int32_t(p_level), level_initialized));
	// Recorded before the call: the library registers classes from it and
	// registration reads the level (editor classes).
	level_initialized = int32_t(p_level);
	ERR_FAIL_NULL(initialization.initialize);
	initialization.initialize(initialization.userdata, ZVExtensionInitializationLevel(p_level));
}

void ZVExtension::deinitialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND(p_level > int32_t(level_initialized));
	level_initialized = int32_t(p_level) - 1;
	ERR_FAIL_NULL(initialization.deinitialize);
	initialization.deinitialize(initialization.userdata, ZVExtensionInitializationLevel(p_level));
}

bool ZVExtension::has_library_changed() const {
	return loader.is_valid() && loader->is_library_changed();
}

PackedStringArray ZVExtension::get_classes_used() const {
	PackedStringArray classes;
	if (get_classes_used_callback != nullptr) {
		get_classes_used_callback(&classes);
	}
	return classes;
}

const ZVExtension::Extension *ZVExtension::get_extension_class(const StringName &p_class) const {
	Extension *const *record = extension_classes.getptr(p_class);
	return record != nullptr ? *record : nullptr;
}

void ZVExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_library_open"), &ZVExtension::is_library_open);
	ClassDB::bind_method(D_METHOD("get_minimum_library_initialization_level"), &ZVExtension::get_minimum_library_initialization_level);
	ClassDB::bind_compatibility_method(D_METHOD("open_library", "path", "entry_symbol"), &ZVExtension::_open_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("close_library"), &ZVExtension::_close_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("initialize_library", "level"), &ZVExtension::_initialize_library_bind_compat);

	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_CORE);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_SERVERS);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_SCENE);
	BIND_ENUM_CONSTANT(INITIALIZATION_LEVEL_EDITOR);
}

// ---------------------------------------------------------------------------
// Library services of the interface

void ZVExtension::zvextension_get_library_path(ZVExtensionClassLibraryPtr p_library, ZVExtensionUninitializedStringPtr r_path) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	const ZVExtensionLibraryLoader *library_loader = Object::cast_to<ZVExtensionLibraryLoader>(self->loader.ptr());
	// Raw storage: built in place, nothing to destroy first.
	memnew_placement(r_path, String(library_loader != nullptr ? library_loader->get_library_path() : String()));
}

void ZVExtension::zvextension_editor_register_get_classes_used_callback(ZVExtensionClassLibraryPtr p_library, ZVExtensionEditorGetClassesUsedCallback p_callback) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	self->get_classes_used_callback = p_callback;
}

void ZVExtension::zvextension_register_main_loop_callbacks(ZVExtensionClassLibraryPtr p_library, const ZVExtensionMainLoopCallbacks *p_callbacks) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	self->main_loop_callbacks.startup_func = p_callbacks->startup_func;
	self->main_loop_callbacks.shutdown_func = p_callbacks->shutdown_func;
	self->main_loop_callbacks.frame_func = p_callbacks->frame_func;
}

// ---------------------------------------------------------------------------
// Editor registries

Vector<StringName> ZVExtensionEditorPlugins::pending_classes;
ZVExtensionEditorPlugins::EditorNodeAddPluginFunc ZVExtensionEditorPlugins::editor_node_add_plugin = nullptr;
ZVExtensionEditorPlugins::EditorNodeRemovePluginFunc ZVExtensionEditorPlugins::editor_node_remove_plugin = nullptr;

void ZVExtensionEditorPlugins::add_extension_class(const StringName &p_class_name) {
	if (editor_node_add_plugin != nullptr) {
		// Deferred: the library is still registering and the class may not be usable yet.
		const Variant class_name = p_class_name;
		const Variant *args[1] = { &class_name };
		callable_mp_static(editor_node_add_plugin).call_deferredp(args, 1);
	} else {
		pending_classes.push_back(p_class_name);
	}
}

void ZVExtensionEditorPlugins::remove_extension_class(const StringName &p_class_name) {
	if (editor_node_remove_plugin != nullptr) {
		editor_node_remove_plugin(p_class_name);
	} else {
		const int64_t index = pending_classes.find(p_class_name);
		if (index >= 0) {
			pending_classes.remove_at(index);
		}
	}
}

ZVExtensionEditorHelp::EditorHelpLoadXmlBufferFunc ZVExtensionEditorHelp::editor_help_load_xml_buffer = nullptr;
ZVExtensionEditorHelp::EditorHelpRemoveClassFunc ZVExtensionEditorHelp::editor_help_remove_class = nullptr;

void ZVExtensionEditorHelp::load_xml_buffer(const uint8_t *p_buffer, int32_t p_size) {
	ERR_FAIL_NULL(editor_help_load_xml_buffer);
	editor_help_load_xml_buffer(p_buffer, p_size);
}

void ZVExtensionEditorHelp::remove_class(const String &p_class) {
	ERR_FAIL_NULL(editor_help_remove_class);
	editor_help_remove_class(p_class);
}
