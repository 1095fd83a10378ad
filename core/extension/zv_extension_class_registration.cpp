// The class-registration interface functions: a library registers its
// classes (six generations of creation record, all widened to the newest),
// their methods, virtual methods, constants, properties and signals, and
// unregisters the classes again. While the library reloads, registering a
// class again reuses its record and its unchanged method binds.

#include "core/extension/zv_extension.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension_method_bind.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"

// What an older creation record holds that the current one has no place
// for; copied into the class database's record as the legacy fields.
struct ClassCreationDeprecatedInfo {
	bool legacy_unexposed_class = false;
	ZVExtensionClassNotification notification_func = nullptr;
	ZVExtensionClassFreePropertyList free_property_list_func = nullptr;
	ZVExtensionClassCreateInstance create_instance_func = nullptr;
	ZVExtensionClassCreateInstance2 create_instance2_func = nullptr;
	ZVExtensionClassGetRID get_rid_func = nullptr;
	ZVExtensionClassGetVirtual get_virtual_func = nullptr;
	ZVExtensionClassGetVirtualCallData get_virtual_call_data_func = nullptr;
};

// The fields every generation shares under the same names.
template <typename T>
static ZVExtensionClassCreationInfo6 _widen_common(const T *p_info) {
	ZVExtensionClassCreationInfo6 info = {};
	info.is_virtual = p_info->is_virtual;
	info.is_abstract = p_info->is_abstract;
	info.is_exposed = true;
	info.set_func = p_info->set_func;
	info.get_func = p_info->get_func;
	info.get_property_list_func = p_info->get_property_list_func;
	info.property_can_revert_func = p_info->property_can_revert_func;
	info.property_get_revert_func = p_info->property_get_revert_func;
	info.to_string_func = p_info->to_string_func;
	info.reference_func = p_info->reference_func;
	info.unreference_func = p_info->unreference_func;
	info.free_instance_func = p_info->free_instance_func;
	info.class_userdata = p_info->class_userdata;
	return info;
}

// Versions 2 and 3 share everything but the runtime flag and the form of
// the property-list release.
template <typename T>
static ZVExtensionClassCreationInfo6 _widen_2_3(const T *p_info, ClassCreationDeprecatedInfo &r_legacy) {
	ZVExtensionClassCreationInfo6 info = _widen_common(p_info);
	info.is_exposed = p_info->is_exposed;
	info.validate_property_func = p_info->validate_property_func;
	info.notification_func = p_info->notification_func;
	info.recreate_instance_func = p_info->recreate_instance_func;
	info.call_virtual_with_data_func = p_info->call_virtual_with_data_func;
	r_legacy.legacy_unexposed_class = !p_info->is_exposed;
	r_legacy.create_instance_func = p_info->create_instance_func;
	r_legacy.get_virtual_func = p_info->get_virtual_func;
	r_legacy.get_virtual_call_data_func = p_info->get_virtual_call_data_func;
	r_legacy.get_rid_func = p_info->get_rid_func;
	return info;
}

static ZVExtensionClassCreationInfo6 _widen_4_5(const ZVExtensionClassCreationInfo4 *p_info, ClassCreationDeprecatedInfo &r_legacy) {
	ZVExtensionClassCreationInfo6 info = _widen_common(p_info);
	info.is_exposed = p_info->is_exposed;
	info.is_runtime = p_info->is_runtime;
	info.icon_path = p_info->icon_path;
	info.free_property_list_func = p_info->free_property_list_func;
	info.validate_property_func = p_info->validate_property_func;
	info.notification_func = p_info->notification_func;
	info.recreate_instance_func = p_info->recreate_instance_func;
	info.get_virtual_func = p_info->get_virtual_func;
	info.get_virtual_call_data_func = p_info->get_virtual_call_data_func;
	info.call_virtual_with_data_func = p_info->call_virtual_with_data_func;
	r_legacy.create_instance2_func = p_info->create_instance_func;
	return info;
}

void ZVExtension::zvextension_classdb_register_extension_class(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo *p_extension_funcs) {
	ClassCreationDeprecatedInfo legacy;
	ZVExtensionClassCreationInfo6 info = _widen_common(p_extension_funcs);
	legacy.free_property_list_func = p_extension_funcs->free_property_list_func;
	legacy.notification_func = p_extension_funcs->notification_func;
	legacy.create_instance_func = p_extension_funcs->create_instance_func;
	legacy.get_virtual_func = p_extension_funcs->get_virtual_func;
	legacy.get_rid_func = p_extension_funcs->get_rid_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &legacy);
}

void ZVExtension::zvextension_classdb_register_extension_class2(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo2 *p_extension_funcs) {
	ClassCreationDeprecatedInfo legacy;
	ZVExtensionClassCreationInfo6 info = _widen_2_3(p_extension_funcs, legacy);
	legacy.free_property_list_func = p_extension_funcs->free_property_list_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &legacy);
}

void ZVExtension::zvextension_classdb_register_extension_class3(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo3 *p_extension_funcs) {
	ClassCreationDeprecatedInfo legacy;
	ZVExtensionClassCreationInfo6 info = _widen_2_3(p_extension_funcs, legacy);
	info.is_runtime = p_extension_funcs->is_runtime;
	info.free_property_list_func = p_extension_funcs->free_property_list_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &legacy);
}

void ZVExtension::zvextension_classdb_register_extension_class4(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo4 *p_extension_funcs) {
	ClassCreationDeprecatedInfo legacy;
	ZVExtensionClassCreationInfo6 info = _widen_4_5(p_extension_funcs, legacy);
	legacy.legacy_unexposed_class = !p_extension_funcs->is_exposed;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &legacy);
}

void ZVExtension::zvextension_classdb_register_extension_class5(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo5 *p_extension_funcs) {
	ClassCreationDeprecatedInfo legacy;
	ZVExtensionClassCreationInfo6 info = _widen_4_5(p_extension_funcs, legacy);
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &legacy);
}

void ZVExtension::zvextension_classdb_register_extension_class6(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo6 *p_extension_funcs) {
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, p_extension_funcs, nullptr);
}

void ZVExtension::_register_extension_class_internal(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo6 *p_extension_funcs, const ClassCreationDeprecatedInfo *p_deprecated_funcs) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);

	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	const StringName parent_class_name = *static_cast<const StringName *>(p_parent_class_name);
	ERR_FAIL_COND_MSG(!String(class_name).is_valid_unicode_identifier(), vformat("Attempt to register extension class '%s', which is not a valid class identifier.", String(class_name)));
	ERR_FAIL_COND_MSG(ClassDB::class_exists(class_name), vformat("Attempt to register extension class '%s', which appears to be already registered.", String(class_name)));

	Extension *parent_extension = nullptr;
	if (self->extension_classes.has(parent_class_name)) {
		parent_extension = self->extension_classes[parent_class_name];
	} else if (ClassDB::class_exists(parent_class_name)) {
		const ClassDB::APIType parent_api = ClassDB::get_api_type(parent_class_name);
		if (parent_api == ClassDB::API_EXTENSION || parent_api == ClassDB::API_EDITOR_EXTENSION) {
			ERR_PRINT("Unimplemented yet");
		}
	} else {
		ERR_FAIL_MSG(vformat("Attempt to register an extension class '%s' using non-existing parent class '%s'.", String(class_name), String(parent_class_name)));
	}

	bool is_runtime = p_extension_funcs->is_runtime != 0;

	Extension *extension = nullptr;
	Extension **existing = self->extension_classes.getptr(class_name);
	if (self->is_reloading && existing != nullptr) {
		extension = *existing;
		// The class database already took the old parent as given; a reload cannot move the class.
		if (parent_extension == nullptr && parent_class_name != extension->zvextension.parent_class_name) {
			ERR_FAIL_MSG(vformat("ZVExtension class '%s' cannot change parent type from '%s' to '%s' on hot reload. Restart Zorvo for this change to take effect.", String(class_name), String(extension->zvextension.parent_class_name), String(parent_class_name)));
		}
		if (extension->zvextension.is_runtime != is_runtime) {
			ERR_PRINT(vformat("ZVExtension class '%s' cannot change to/from runtime class on hot reload. Restart Zorvo for this change to take effect.", String(class_name)));
			is_runtime = extension->zvextension.is_runtime;
		}
		extension->is_reloading = false;
	} else {
		if (existing != nullptr) {
			memdelete(*existing);
		}
		extension = memnew(Extension);
		self->extension_classes[class_name] = extension;
	}

	if (parent_extension != nullptr) {
		extension->zvextension.parent = &parent_extension->zvextension;
		parent_extension->zvextension.children.push_back(&extension->zvextension);
	}

	const bool can_construct = p_extension_funcs->create_instance_func != nullptr || (p_deprecated_funcs != nullptr && p_deprecated_funcs->create_instance_func != nullptr);
	if (self->reloadable && p_extension_funcs->recreate_instance_func == nullptr && can_construct) {
		ERR_PRINT(vformat("Extension marked as reloadable, but attempted to register class '%s' which doesn't support reloading. Perhaps your language binding don't support it? Reloading disabled for this extension.", String(class_name)));
		self->reloadable = false;
	}

	ObjectZVExtension &record = extension->zvextension;
	record.library = self;
	record.parent_class_name = parent_class_name;
	record.class_name = class_name;
	record.editor_class = self->level_initialized == INITIALIZATION_LEVEL_EDITOR;
	record.is_virtual = p_extension_funcs->is_virtual != 0;
	record.is_abstract = p_extension_funcs->is_abstract != 0;
	record.is_exposed = p_extension_funcs->is_exposed != 0;
	record.is_runtime = is_runtime;
	record.set = p_extension_funcs->set_func;
	record.get = p_extension_funcs->get_func;
	record.get_property_list = p_extension_funcs->get_property_list_func;
	record.free_property_list2 = p_extension_funcs->free_property_list_func;
	record.property_can_revert = p_extension_funcs->property_can_revert_func;
	record.property_get_revert = p_extension_funcs->property_get_revert_func;
	record.validate_property = p_extension_funcs->validate_property_func;
	if (p_deprecated_funcs != nullptr) {
		record.unexposed_instantiable = p_deprecated_funcs->legacy_unexposed_class;
		record.notification = p_deprecated_funcs->notification_func;
		record.free_property_list = p_deprecated_funcs->free_property_list_func;
		record.create_instance = p_deprecated_funcs->create_instance_func;
		record.create_instance2 = p_deprecated_funcs->create_instance2_func;
		record.get_rid = p_deprecated_funcs->get_rid_func;
		record.get_virtual = p_deprecated_funcs->get_virtual_func;
		record.get_virtual_call_data = p_deprecated_funcs->get_virtual_call_data_func;
	}
	record.notification2 = p_extension_funcs->notification_func;
	record.to_string = p_extension_funcs->to_string_func;
	record.reference = p_extension_funcs->reference_func;
	record.unreference = p_extension_funcs->unreference_func;
	record.class_userdata = p_extension_funcs->class_userdata;
	record.create_instance3 = p_extension_funcs->create_instance_func;
	record.free_instance = p_extension_funcs->free_instance_func;
	record.get_virtual_func = p_extension_funcs->get_virtual_func;
	record.get_virtual_call_data_func = p_extension_funcs->get_virtual_call_data_func;
	record.call_virtual_with_data_func = p_extension_funcs->call_virtual_with_data_func;
	record.recreate_instance = p_extension_funcs->recreate_instance_func;
	record.reloadable = self->reloadable;
	if (record.reloadable) {
		record.tracking_userdata = extension;
		record.track_instance = &ZVExtension::_track_instance;
		record.untrack_instance = &ZVExtension::_untrack_instance;
	} else {
		record.tracking_userdata = nullptr;
		record.track_instance = nullptr;
		record.untrack_instance = nullptr;
	}

	record.create_zvtype();
	ClassDB::register_extension_class(&record);

	if (p_extension_funcs->icon_path != nullptr) {
		const String &icon_path = *static_cast<const String *>(p_extension_funcs->icon_path);
		if (!icon_path.is_empty()) {
			self->class_icon_paths[String(class_name)] = icon_path;
		}
	}
}

void ZVExtension::zvextension_classdb_register_extension_class_method(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassMethodInfo *p_method_info) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	const StringName method_name = *static_cast<const StringName *>(p_method_info->name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension method '%s' for unexisting class '%s'.", String(method_name), String(class_name)));

	Extension *extension = self->extension_classes[class_name];
	if (extension->is_reloading) {
		return;
	}

	ZVExtensionMethodBind *method = nullptr;
	ZVExtensionMethodBind **existing = extension->methods.getptr(method_name);
	if (self->is_reloading && existing != nullptr && (*existing)->is_reloading_bind()) {
		method = *existing;
		if (method->is_signature_unchanged(p_method_info)) {
			method->update(p_method_info);
			method->set_reloading(false);
		} else {
			// Scripts may have cached the old bind: it stays alive, refusing calls.
			method->invalidate();
			method->set_reloading(false);
			self->invalid_methods.push_back(method);
			extension->methods.erase(method_name);
			method = nullptr;
		}
	}

	if (method == nullptr) {
		method = memnew(ZVExtensionMethodBind(p_method_info));
		method->set_instance_class(class_name);
		if (ClassDB::has_method(class_name, method_name, true)) {
			// The class database refuses and frees the new bind; the bound one stays recorded.
			ClassDB::_bind_method_custom(class_name, method, false);
			return;
		}
		extension->methods[method_name] = method;
	}

	ClassDB::_bind_method_custom(class_name, method, false);
}

void ZVExtension::zvextension_classdb_register_extension_class_virtual_method(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassVirtualMethodInfo *p_method_info) {
	(void)p_library;
	const StringName class_name = *static_cast<const StringName *>(p_class_name);

	MethodInfo method;
	method.name = String(*static_cast<const StringName *>(p_method_info->name));
	method.flags = p_method_info->method_flags;
	method.return_value = zvextension_property_from_info(p_method_info->return_value);
	method.return_value_metadata = p_method_info->return_value_metadata;
	Vector<String> argument_names;
	for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
		const PropertyInfo argument = zvextension_property_from_info(p_method_info->arguments[i]);
		method.arguments.push_back(argument);
		method.argument_metadata.push_back(p_method_info->arguments_metadata != nullptr ? p_method_info->arguments_metadata[i] : int32_t(ZVEXTENSION_METHOD_ARGUMENT_METADATA_NONE));
		argument_names.push_back(argument.name);
	}
	ClassDB::add_virtual_method(class_name, method, true, argument_names);
}

void ZVExtension::zvextension_classdb_register_extension_class_integer_constant(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_enum_name, ZVExtensionConstStringNamePtr p_constant_name, ZVExtensionInt p_constant_value, ZVExtensionBool p_is_bitfield) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	const StringName enum_name = *static_cast<const StringName *>(p_enum_name);
	const StringName constant_name = *static_cast<const StringName *>(p_constant_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension constant '%s' for unexisting class '%s'.", String(constant_name), String(class_name)));
	if (self->extension_classes[class_name]->is_reloading) {
		return;
	}
	ClassDB::bind_integer_constant(class_name, enum_name, constant_name, p_constant_value, p_is_bitfield != 0);
}

void ZVExtension::zvextension_classdb_register_extension_class_property(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter) {
	zvextension_classdb_register_extension_class_property_indexed(p_library, p_class_name, p_info, p_setter, p_getter, -1);
}

void ZVExtension::zvextension_classdb_register_extension_class_property_indexed(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter, ZVExtensionInt p_index) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	const StringName setter = *static_cast<const StringName *>(p_setter);
	const StringName getter = *static_cast<const StringName *>(p_getter);
	const PropertyInfo property = zvextension_property_from_info(*p_info);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property '%s' for unexisting class '%s'.", property.name, String(class_name)));
	if (self->extension_classes[class_name]->is_reloading) {
		return;
	}
	ClassDB::add_property(class_name, property, setter, getter, int(p_index));
}

void ZVExtension::zvextension_classdb_register_extension_class_property_group(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_group_name, ZVExtensionConstStringPtr p_prefix) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	const String group_name = *static_cast<const String *>(p_group_name);
	const String prefix = *static_cast<const String *>(p_prefix);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property group '%s' for unexisting class '%s'.", group_name, String(class_name)));
	if (self->extension_classes[class_name]->is_reloading) {
		return;
	}
	ClassDB::add_property_group(class_name, group_name, prefix, 0);
}

void ZVExtension::zvextension_classdb_register_extension_class_property_subgroup(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_subgroup_name, ZVExtensionConstStringPtr p_prefix) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	const String subgroup_name = *static_cast<const String *>(p_subgroup_name);
	const String prefix = *static_cast<const String *>(p_prefix);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class property subgroup '%s' for unexisting class '%s'.", subgroup_name, String(class_name)));
	if (self->extension_classes[class_name]->is_reloading) {
		return;
	}
	ClassDB::add_property_subgroup(class_name, subgroup_name, prefix, 0);
}

void ZVExtension::zvextension_classdb_register_extension_class_signal(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_signal_name, const ZVExtensionPropertyInfo *p_argument_info, ZVExtensionInt p_argument_count) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	const StringName signal_name = *static_cast<const StringName *>(p_signal_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension class signal '%s' for unexisting class '%s'.", String(signal_name), String(class_name)));
	if (self->extension_classes[class_name]->is_reloading) {
		return;
	}
	MethodInfo signal;
	signal.name = String(signal_name);
	for (ZVExtensionInt i = 0; i < p_argument_count; i++) {
		signal.arguments.push_back(zvextension_property_from_info(p_argument_info[i]));
	}
	ClassDB::add_signal(class_name, signal);
}

void ZVExtension::zvextension_classdb_unregister_extension_class(ZVExtensionClassLibraryPtr p_library, ZVExtensionConstStringNamePtr p_class_name) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to unregister unexisting extension class '%s'.", String(class_name)));

	Extension *ext = self->extension_classes[class_name];
	if (ext->is_reloading) {
		// Detached for the exchange: the objects fall back to their native
		// base until the reload gives them new instances.
		ext->zvextension.parent = nullptr;
		ext->zvextension.children.clear();
		LocalVector<ObjectID> instances;
		for (const ObjectID &id : ext->instances) {
			instances.push_back(id);
		}
		for (const ObjectID &id : instances) {
			Object *object = ObjectDB::get_instance(id);
			if (object != nullptr) {
				object->clear_internal_extension();
			}
		}
		ext->zvextension.destroy_zvtype();
	}

	ERR_FAIL_COND_MSG(ext->zvextension.children.size(), vformat("Attempt to unregister class '%s' while other extension classes inherit from it.", String(class_name)));

	const bool keep_record = ext->is_reloading;
	ClassDB::unregister_extension_class(class_name, !keep_record);

	if (ext->zvextension.parent != nullptr) {
		ext->zvextension.parent->children.erase(&ext->zvextension);
	}

	if (!keep_record) {
		self->extension_classes.erase(class_name);
		memdelete(ext);
	}

	ZVExtensionEditorHelp::remove_class(String(class_name));
}

// ---------------------------------------------------------------------------
// Start-up and clean-up of the interface table

void ZVExtension::initialize_vedorodivazi() {
	zvextension_setup_interface();

	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class2);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class3);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class4);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class5);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class6);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class_method);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class_virtual_method);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class_integer_constant);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class_property);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class_property_indexed);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class_property_group);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class_property_subgroup);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_register_extension_class_signal);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(classdb_unregister_extension_class);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_library_path);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(editor_register_get_classes_used_callback);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(register_main_loop_callbacks);
}

void ZVExtension::finalize_vedorodivazi() {
	zvextension_clear_interface_functions();
}
