// The ZVExtension side of exchanging a library while the program runs: the
// objects of the library's classes and instance bindings are tracked, their
// stored properties saved before the old library goes, and afterwards they
// get new instances, their properties back and a reload notification.

#include "core/extension/zv_extension.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension_method_bind.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"

void ZVExtension::_track_instance(void *p_user_data, void *p_instance) {
	Extension *extension = static_cast<Extension *>(p_user_data);
	Object *object = static_cast<Object *>(p_instance);
	extension->instances.insert(object->get_instance_id());
}

void ZVExtension::_untrack_instance(void *p_user_data, void *p_instance) {
	Extension *extension = static_cast<Extension *>(p_user_data);
	Object *object = static_cast<Object *>(p_instance);
	extension->instances.erase(object->get_instance_id());
}

void ZVExtension::track_instance_binding(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	instance_bindings.push_back(p_object->get_instance_id());
}

void ZVExtension::untrack_instance_binding(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	const int64_t index = instance_bindings.find(p_object->get_instance_id());
	if (index >= 0) {
		instance_bindings.remove_at(index);
	}
}

bool ZVExtension::is_tracking_instance_binding(const Object *p_object) const {
	return p_object != nullptr && instance_bindings.has(p_object->get_instance_id());
}

void ZVExtension::clear_instance_bindings() {
	// A copy: freeing a binding reports back and edits the list.
	const Vector<ObjectID> bindings = instance_bindings;
	for (const ObjectID &id : bindings) {
		Object *object = ObjectDB::get_instance(id);
		if (object != nullptr) {
			object->free_instance_binding(this);
		}
	}
	instance_bindings.clear();
}

void ZVExtension::prepare_reload() {
	is_reloading = true;

	for (KeyValue<StringName, Extension *> &E : extension_classes) {
		Extension *extension = E.value;
		extension->is_reloading = true;
		for (KeyValue<StringName, ZVExtensionMethodBind *> &M : extension->methods) {
			M.value->set_reloading(true);
		}

		// A copy: reading a class default makes (and frees) an object of the
		// class, which the tracking adds to and removes from the live set.
		LocalVector<ObjectID> instances;
		for (const ObjectID &id : extension->instances) {
			instances.push_back(id);
		}
		for (const ObjectID &id : instances) {
			Object *object = ObjectDB::get_instance(id);
			if (object == nullptr) {
				continue;
			}
			List<PropertyInfo> property_list;
			object->get_property_list(&property_list);

			InstanceState state;
			for (const PropertyInfo &property : property_list) {
				if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const StringName property_name = property.name;
				const Variant value = object->get(property_name);
				// A value equal to the default is left to the new instance.
				const Variant default_value = ClassDB::class_get_default_property_value(object->get_class_name(), property_name);
				if (default_value.get_type() != Variant::NIL) {
					Variant equal;
					bool valid = false;
					Variant::evaluate(Variant::OP_EQUAL, value, default_value, equal, valid);
					if (valid && equal.booleanize()) {
						continue;
					}
				}
				if (property.type == Variant::OBJECT && value.get_object_ptr() == nullptr && !(property.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
					continue;
				}
				state.properties.push_back({ property.name, value });
			}
			const ObjectZVExtension *object_extension = object->_get_extension();
			state.is_placeholder = object_extension != nullptr && object_extension->is_placeholder;
			extension->instance_state.insert(id, state);
		}
	}
}

void ZVExtension::finish_reload() {
	is_reloading = false;

	LocalVector<StringName> classes_to_remove;
	for (KeyValue<StringName, Extension *> &E : extension_classes) {
		Extension *extension = E.value;
		if (extension->is_reloading) {
			// The new library did not register it again.
			extension->is_reloading = false;
			classes_to_remove.push_back(E.key);
		}

		LocalVector<StringName> methods_to_remove;
		for (KeyValue<StringName, ZVExtensionMethodBind *> &M : extension->methods) {
			if (M.value->is_reloading_bind()) {
				M.value->invalidate();
				M.value->set_reloading(false);
				invalid_methods.push_back(M.value);
				methods_to_remove.push_back(M.key);
			}
		}
		for (const StringName &method_name : methods_to_remove) {
			extension->methods.erase(method_name);
		}
	}

	for (const StringName &class_name : classes_to_remove) {
		Extension **extension = extension_classes.getptr(class_name);
		memdelete(*extension);
		extension_classes.erase(class_name);
	}

	// Three passes: every object has its instance back before any property
	// is restored, and every property is back before any notification.
	for (KeyValue<StringName, Extension *> &E : extension_classes) {
		for (KeyValue<ObjectID, InstanceState> &S : E.value->instance_state) {
			Object *object = ObjectDB::get_instance(S.key);
			if (object == nullptr) {
				continue;
			}
			if (S.value.is_placeholder) {
				object->reset_internal_extension(ClassDB::get_placeholder_extension(E.value->zvextension.class_name));
			} else {
				object->reset_internal_extension(&E.value->zvextension);
			}
		}
	}

	for (KeyValue<StringName, Extension *> &E : extension_classes) {
		for (KeyValue<ObjectID, InstanceState> &S : E.value->instance_state) {
			Object *object = ObjectDB::get_instance(S.key);
			if (object == nullptr) {
				continue;
			}
			for (const SavedProperty &property : S.value.properties) {
				object->set(StringName(property.name), property.value);
			}
		}
	}

	for (KeyValue<StringName, Extension *> &E : extension_classes) {
		for (KeyValue<ObjectID, InstanceState> &S : E.value->instance_state) {
			Object *object = ObjectDB::get_instance(S.key);
			if (object == nullptr) {
				continue;
			}
			object->notification(Object::NOTIFICATION_EXTENSION_RELOADED);
		}
		E.value->instance_state.clear();
	}
}
