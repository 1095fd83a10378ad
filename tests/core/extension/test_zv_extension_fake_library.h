#pragma once

// A library as the extension tests play it: a loader that "opens" without a
// file and calls an entry function from the test, a native host class, and
// instance callbacks that keep one integer per object ("xc_value"). Classes
// are registered through the interface functions, looked up by name as a
// real library would.

#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_interface.h"
#include "core/extension/zv_extension_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "../object/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace xc {

inline std::vector<std::string> log;

inline std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// The native class every test extension class extends.
class XcHost : public Object {
	ZVCLASS(XcHost, Object);

protected:
	static void _bind_methods() {}
};

// The reports an action made, one line each as "<condition> | <message>";
// what they printed is swallowed.
inline std::string reports_of(const std::function<void()> &p_action) {
	std::string reports = capture_reports(p_action);
	std::string handled;
	size_t start = 0;
	while (start < reports.size()) {
		size_t end = reports.find('\n', start);
		if (end == std::string::npos) {
			end = reports.size();
		}
		const std::string line = reports.substr(start, end - start);
		if (line.find(" | ") != std::string::npos) {
			handled += line + "\n";
		}
		start = end + 1;
	}
	return handled;
}

// A loader whose outcome the test chooses.
class FakeLoader : public ZVExtensionLoader {
	ZVCLASS(FakeLoader, ZVExtensionLoader);

public:
	Error open_error = OK;
	Error initialize_error = OK;
	ZVExtensionInitializationFunction entry = nullptr;
	bool open = false;
	bool changed = false;
	int32_t open_calls = 0;
	int32_t initialize_calls = 0;
	int32_t close_calls = 0;

	Error open_library(const String &) override {
		open_calls++;
		if (open_error == OK) {
			open = true;
		}
		return open_error;
	}
	Error initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) override {
		initialize_calls++;
		if (initialize_error != OK) {
			return initialize_error;
		}
		if (entry != nullptr && !entry(p_get_proc_address, p_extension.ptr(), r_initialization)) {
			return ERR_CANT_CREATE;
		}
		return OK;
	}
	void close_library() override {
		close_calls++;
		open = false;
	}
	bool is_library_open() const override { return open; }
	bool is_library_changed() const override { return changed; }
	bool library_source_exists() const override { return true; }
};

// The data a test extension keeps per object.
struct XcInstance {
	Object *owner = nullptr;
	int64_t value = 0;
	// Starting value of the objects that recreate_instance makes.
	static inline int64_t recreated_value = -1;
};

// The class userdata: the class name the callbacks attach instances for.
// (Text, not a StringName: fixtures are built before the name table is.)
struct XcClass {
	const char *name;
	explicit XcClass(const char *p_name) :
			name(p_name) {}
};

inline ZVExtensionObjectPtr create_instance(void *p_class_userdata, ZVExtensionBool) {
	XcClass *xc_class = static_cast<XcClass *>(p_class_userdata);
	XcHost *object = memnew(XcHost);
	XcInstance *instance = memnew(XcInstance);
	instance->owner = object;
	ClassDB::set_object_extension_instance(object, StringName(xc_class->name), instance);
	return object;
}

inline void free_instance(void *, ZVExtensionClassInstancePtr p_instance) {
	memdelete(static_cast<XcInstance *>(p_instance));
}

inline ZVExtensionClassInstancePtr recreate_instance(void *, ZVExtensionObjectPtr p_object) {
	XcInstance *instance = memnew(XcInstance);
	instance->owner = static_cast<Object *>(p_object);
	instance->value = XcInstance::recreated_value;
	return instance;
}

inline ZVExtensionBool set_value(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value) {
	if (*static_cast<const StringName *>(p_name) != StringName("xc_value")) {
		return false;
	}
	static_cast<XcInstance *>(p_instance)->value = static_cast<const Variant *>(p_value)->operator int64_t();
	log.push_back("set " + std::to_string(static_cast<XcInstance *>(p_instance)->value));
	return true;
}

inline ZVExtensionBool get_value(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret) {
	if (*static_cast<const StringName *>(p_name) != StringName("xc_value")) {
		return false;
	}
	*static_cast<Variant *>(r_ret) = static_cast<XcInstance *>(p_instance)->value;
	return true;
}

inline const StringName &value_name() {
	static const StringName name("xc_value");
	return name;
}

inline const ZVExtensionPropertyInfo *get_property_list(ZVExtensionClassInstancePtr, uint32_t *r_count) {
	static const ZVExtensionPropertyInfo list[1] = { { uint32_t(Variant::INT), &value_name(), nullptr, 0, nullptr, uint32_t(PROPERTY_USAGE_DEFAULT) } };
	*r_count = 1;
	return list;
}

inline void free_property_list(ZVExtensionClassInstancePtr, const ZVExtensionPropertyInfo *, uint32_t) {}

inline void notification(ZVExtensionClassInstancePtr p_instance, int32_t p_what, ZVExtensionBool) {
	if (p_what == Object::NOTIFICATION_EXTENSION_RELOADED) {
		log.push_back("reloaded " + std::to_string(static_cast<XcInstance *>(p_instance)->value));
	}
}

// A current creation record for a class built on these callbacks.
inline ZVExtensionClassCreationInfo6 creation_info(XcClass *p_class, bool p_recreate = true) {
	ZVExtensionClassCreationInfo6 info = {};
	info.is_exposed = true;
	info.set_func = &set_value;
	info.get_func = &get_value;
	info.get_property_list_func = &get_property_list;
	info.free_property_list_func = &free_property_list;
	info.notification_func = &notification;
	info.create_instance_func = &create_instance;
	info.free_instance_func = &free_instance;
	info.recreate_instance_func = p_recreate ? &recreate_instance : nullptr;
	info.class_userdata = p_class;
	return info;
}

// The interface function registered under p_name, cast to its type.
template <typename F>
F lookup(const char *p_name) {
	return reinterpret_cast<F>(zvextension_get_proc_address(p_name));
}

// Fills the interface table for the test and empties it afterwards; the
// test thread is the main thread and the variant tables exist.
class ExtensionTest : public ObjectModelTest {
protected:
	Ref<ZVExtension> library;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		static bool host_registered = false;
		if (!host_registered) {
			ClassDB::register_class<XcHost>();
			host_registered = true;
		}
		log.clear();
		zvextension_clear_interface_functions();
		ZVExtension::initialize_vedorodivazi();
		library.instantiate();
	}
	void TearDown() override {
		library.unref();
		ZVExtension::finalize_vedorodivazi();
		ObjectModelTest::TearDown();
	}

	void register_class6(const char *p_class, const char *p_parent, const ZVExtensionClassCreationInfo6 &p_info) {
		const StringName class_name(p_class);
		const StringName parent_name(p_parent);
		lookup<ZVExtensionInterfaceClassdbRegisterExtensionClass6>("classdb_register_extension_class6")(library.ptr(), &class_name, &parent_name, &p_info);
	}
	void unregister_class(const char *p_class) {
		const StringName class_name(p_class);
		lookup<ZVExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class")(library.ptr(), &class_name);
	}
};

} // namespace xc
