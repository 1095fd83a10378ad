#include "core/extension/zv_extension.h"

#include "core/extension/zv_extension_method_bind.h"
#include "core/object/class_db.h"

#include "test_zv_extension_fake_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xc::ExtensionTest;
using xc::FakeLoader;
using xc::XcClass;
using xc::XcInstance;
using xc::log;
using xc::lookup;
using xc::reports_of;

// The library as built before and after the edit that the reload picks up:
// version 2 changes the argument type of "xc_change", drops "xc_drop" and
// no longer has the class XcGone.
int library_version = 1;
ZVExtensionClassLibraryPtr library_handle = nullptr;
XcClass live_class("XcLive");
XcClass gone_class("XcGone");

void ignore_call(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstVariantPtr *, ZVExtensionInt, ZVExtensionVariantPtr, ZVExtensionCallError *) {}
void ignore_ptrcall(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr) {}

void register_method(const char *p_name, Variant::Type p_argument_type) {
	const StringName class_name("XcLive");
	const StringName method_name(p_name);
	ZVExtensionPropertyInfo argument = { uint32_t(p_argument_type), nullptr, nullptr, 0, nullptr, uint32_t(PROPERTY_USAGE_DEFAULT) };
	int32_t metadata = 0;
	ZVExtensionClassMethodInfo info = {};
	info.name = &method_name;
	info.call_func = &ignore_call;
	info.ptrcall_func = &ignore_ptrcall;
	info.method_flags = ZVEXTENSION_METHOD_FLAGS_DEFAULT;
	info.argument_count = 1;
	info.arguments_info = &argument;
	info.arguments_metadata = &metadata;
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(library_handle, &class_name, &info);
}

void initialize_library(void *, ZVExtensionInitializationLevel p_level) {
	if (p_level != ZVEXTENSION_INITIALIZATION_CORE) {
		return;
	}
	auto register_class = lookup<ZVExtensionInterfaceClassdbRegisterExtensionClass6>("classdb_register_extension_class6");
	// Version 3 moves XcLive under another parent, which a reload cannot do.
	const StringName host(library_version == 3 ? "Object" : "XcHost");
	const StringName live("XcLive");
	const ZVExtensionClassCreationInfo6 live_info = xc::creation_info(&live_class);
	register_class(library_handle, &live, &host, &live_info);
	register_method("xc_keep", Variant::INT);
	register_method("xc_change", library_version == 1 ? Variant::INT : Variant::FLOAT);
	if (library_version == 1) {
		register_method("xc_drop", Variant::INT);
		const StringName gone("XcGone");
		const ZVExtensionClassCreationInfo6 gone_info = xc::creation_info(&gone_class);
		register_class(library_handle, &gone, &host, &gone_info);
	}
}

void deinitialize_library(void *, ZVExtensionInitializationLevel p_level) {
	if (p_level != ZVEXTENSION_INITIALIZATION_CORE) {
		return;
	}
	auto unregister_class = lookup<ZVExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class");
	const StringName live("XcLive");
	// Only what registered: a refused class is not unregistered.
	if (static_cast<ZVExtension *>(library_handle)->get_extension_class(live) != nullptr) {
		unregister_class(library_handle, &live);
	}
	if (library_version == 1) {
		const StringName gone("XcGone");
		unregister_class(library_handle, &gone);
	}
}

ZVExtensionBool entry(ZVExtensionInterfaceGetProcAddress, ZVExtensionClassLibraryPtr p_library, ZVExtensionInitialization *r_initialization) {
	library_handle = p_library;
	r_initialization->minimum_initialization_level = ZVEXTENSION_INITIALIZATION_CORE;
	r_initialization->initialize = &initialize_library;
	r_initialization->deinitialize = &deinitialize_library;
	return true;
}

void ignore_help_removal(const String &) {}

class ZVExtensionHotReloadTest : public ExtensionTest {
protected:
	Ref<FakeLoader> loader;

	void SetUp() override {
		ExtensionTest::SetUp();
		ZVExtensionEditorHelp::editor_help_remove_class = &ignore_help_removal;
		library_version = 1;
		XcInstance::recreated_value = 42;
		loader.instantiate();
		loader->entry = &entry;
		library->set_reloadable(true);
		ASSERT_EQ(library->open_library("res://xc_live.zvextension", loader), OK);
		library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
	}
	void TearDown() override {
		if (library->is_library_open()) {
			library->deinitialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
		}
		loader.unref();
		ZVExtensionEditorHelp::editor_help_remove_class = nullptr;
		ExtensionTest::TearDown();
	}

	// The manager's side of a reload, step by step.
	void reload(int p_new_version = 2) {
		library->prepare_reload();
		library->deinitialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
		library->clear_instance_bindings();
		library->close_library();
		library_version = p_new_version;
		ASSERT_EQ(library->open_library("res://xc_live.zvextension", loader), OK);
		library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
		library->finish_reload();
	}
};

TEST_F(ZVExtensionHotReloadTest, ObjectsSurviveWithTheirStoredValues) {
	Object *changed = ClassDB::instantiate("XcLive");
	Object *untouched = ClassDB::instantiate("XcLive");
	ASSERT_NE(changed, nullptr);
	ASSERT_NE(untouched, nullptr);
	changed->set("xc_value", int64_t(5));
	// Equal to the class default: not saved, so the new instance's value stays.
	untouched->set("xc_value", int64_t(0));
	void *old_instance = changed->_get_extension_instance();
	log.clear();

	reload();

	EXPECT_NE(changed->_get_extension_instance(), nullptr);
	EXPECT_NE(changed->_get_extension_instance(), old_instance);
	EXPECT_EQ(changed->get("xc_value"), Variant(int64_t(5)));
	EXPECT_EQ(untouched->get("xc_value"), Variant(int64_t(42)));
	EXPECT_EQ(changed->get_class_name(), StringName("XcLive"));
	// Every value is back before any object hears of the reload.
	ASSERT_EQ(log.size(), 3u);
	EXPECT_EQ(log[0], "set 5");
	EXPECT_EQ(log[1].rfind("reloaded ", 0), 0u);
	EXPECT_EQ(log[2].rfind("reloaded ", 0), 0u);
	EXPECT_FALSE(library->is_reloading_library());
	EXPECT_TRUE(library->get_extension_class("XcLive")->instance_state.is_empty());

	memdelete(changed);
	memdelete(untouched);
}

TEST_F(ZVExtensionHotReloadTest, UnchangedBindsAreReusedOthersRetired) {
	MethodBind *keep = ClassDB::get_method("XcLive", "xc_keep");
	MethodBind *change = ClassDB::get_method("XcLive", "xc_change");
	MethodBind *drop = ClassDB::get_method("XcLive", "xc_drop");
	ASSERT_NE(keep, nullptr);
	ASSERT_NE(change, nullptr);
	ASSERT_NE(drop, nullptr);

	reload();

	EXPECT_EQ(ClassDB::get_method("XcLive", "xc_keep"), keep);
	EXPECT_TRUE(keep->is_valid());
	MethodBind *changed = ClassDB::get_method("XcLive", "xc_change");
	ASSERT_NE(changed, nullptr);
	EXPECT_NE(changed, change);
	EXPECT_EQ(changed->get_argument_type(0), Variant::FLOAT);
	EXPECT_FALSE(change->is_valid());
	EXPECT_FALSE(drop->is_valid());
	EXPECT_FALSE(ClassDB::has_method("XcLive", "xc_drop"));
	EXPECT_EQ(library->get_invalid_method_count(), 2);
	EXPECT_FALSE(library->get_extension_class("XcLive")->methods.has("xc_drop"));

	// A caller that cached the old bind is refused instead of calling into the old library.
	Callable::CallError error;
	const std::string reports = reports_of([&]() { change->call(nullptr, nullptr, 0, error); });
	EXPECT_EQ(reports, "Condition \"!valid\" is true. Returning: Variant() | Cannot call invalid ZVExtension method bind 'xc_change'. It's probably cached - you may need to restart Zorvo.\n");
}

TEST_F(ZVExtensionHotReloadTest, PlaceholdersComeBackAsPlaceholders) {
	Object *object = memnew(xc::XcHost);
	ObjectZVExtension *placeholder = ClassDB::get_placeholder_extension("XcLive");
	ASSERT_NE(placeholder, nullptr);
	object->reset_internal_extension(placeholder);
	ASSERT_NE(placeholder->track_instance, nullptr);
	placeholder->track_instance(placeholder->tracking_userdata, object);

	reload();

	EXPECT_TRUE(object->is_extension_placeholder());
	EXPECT_NE(object->_get_extension(), &library->get_extension_class("XcLive")->zvextension);
	EXPECT_EQ(object->_get_extension(), ClassDB::get_placeholder_extension("XcLive"));
	memdelete(object);
}

TEST_F(ZVExtensionHotReloadTest, ClassesTheNewLibraryDropsAreRemoved) {
	Object *gone = ClassDB::instantiate("XcGone");
	ASSERT_NE(gone, nullptr);
	gone->set("xc_value", int64_t(9));

	reload();

	EXPECT_EQ(library->get_extension_class("XcGone"), nullptr);
	EXPECT_FALSE(ClassDB::class_exists("XcGone"));
	// The object lives on as its native base.
	EXPECT_EQ(gone->_get_extension(), nullptr);
	EXPECT_EQ(gone->get_class_name(), StringName("XcHost"));
	memdelete(gone);
}

TEST_F(ZVExtensionHotReloadTest, AClassRefusedDuringTheReloadTakesNoMembersAndIsRemoved) {
	Object *object = ClassDB::instantiate("XcLive");
	ASSERT_NE(object, nullptr);
	object->set("xc_value", int64_t(5));
	MethodBind *keep = ClassDB::get_method("XcLive", "xc_keep");

	std::string reports = reports_of([&]() { reload(3); });
	EXPECT_EQ(reports, "Method/function failed. | ZVExtension class 'XcLive' cannot change parent type from 'XcHost' to 'Object' on hot reload. Restart Zorvo for this change to take effect.\n");
	EXPECT_EQ(library->get_extension_class("XcLive"), nullptr);
	EXPECT_FALSE(ClassDB::class_exists("XcLive"));
	// Its method registrations were ignored and its binds retired.
	EXPECT_FALSE(keep->is_valid());
	EXPECT_EQ(library->get_invalid_method_count(), 3);
	EXPECT_EQ(object->_get_extension(), nullptr);
	memdelete(object);
	library_version = 2;
}

TEST_F(ZVExtensionHotReloadTest, InstanceBindingsAreListedAndFreed) {
	Object *object = memnew(Object);
	library->track_instance_binding(object);
	library->track_instance_binding(object);
	EXPECT_EQ(library->get_tracked_instance_binding_count(), 2);
	library->untrack_instance_binding(object);
	EXPECT_EQ(library->get_tracked_instance_binding_count(), 1);
	EXPECT_TRUE(library->is_tracking_instance_binding(object));

	static int freed = 0;
	freed = 0;
	InstanceBindingCallbacks callbacks;
	callbacks.create_callback = [](void *, void *) -> void * { return reinterpret_cast<void *>(uintptr_t(1)); };
	callbacks.free_callback = [](void *, void *, void *) { freed++; };
	object->get_instance_binding(library->get_token(), &callbacks);
	library->clear_instance_bindings();
	EXPECT_EQ(freed, 1);
	EXPECT_EQ(library->get_tracked_instance_binding_count(), 0);
	memdelete(object);
}

} // namespace
