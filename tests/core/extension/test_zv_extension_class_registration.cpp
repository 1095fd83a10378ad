#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_method_bind.h"

#include "core/object/class_db.h"
#include "core/object/zvtype.h"

#include "test_zv_extension_fake_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xc::ExtensionTest;
using xc::XcClass;
using xc::lookup;
using xc::reports_of;

std::vector<std::string> removed_help;
void record_help_remove(const String &p_class) { removed_help.push_back(xc::text_of(p_class)); }

ZVExtensionObjectPtr legacy_create(void *) { return nullptr; }
void legacy_notification(ZVExtensionClassInstancePtr, int32_t) {}
void legacy_free_list(ZVExtensionClassInstancePtr, const ZVExtensionPropertyInfo *) {}
ZVExtensionClassCallVirtual legacy_get_virtual(void *, ZVExtensionConstStringNamePtr) { return nullptr; }
void *legacy_get_call_data(void *, ZVExtensionConstStringNamePtr) { return nullptr; }
uint64_t legacy_get_rid(ZVExtensionClassInstancePtr) { return 0; }

class ZVExtensionClassRegistrationTest : public ExtensionTest {
protected:
	XcClass base_class{ "XcBase" };
	XcClass child_class{ "XcChild" };
	std::vector<std::string> registered;

	void SetUp() override {
		ExtensionTest::SetUp();
		removed_help.clear();
		ZVExtensionEditorHelp::editor_help_remove_class = &record_help_remove;
	}
	void TearDown() override {
		// Children first, as a library unregisters them.
		for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
			if (library->get_extension_class(StringName(it->c_str())) != nullptr) {
				unregister_class(it->c_str());
			}
		}
		ZVExtensionEditorHelp::editor_help_remove_class = nullptr;
		ExtensionTest::TearDown();
	}

	void add6(const char *p_class, const char *p_parent, const ZVExtensionClassCreationInfo6 &p_info) {
		registered.push_back(p_class);
		register_class6(p_class, p_parent, p_info);
	}
	template <typename Info>
	void add_old(const char *p_function, const char *p_class, const char *p_parent, const Info &p_info) {
		registered.push_back(p_class);
		const StringName class_name(p_class);
		const StringName parent_name(p_parent);
		typedef void (*Register)(ZVExtensionClassLibraryPtr, ZVExtensionConstStringNamePtr, ZVExtensionConstStringNamePtr, const Info *);
		lookup<Register>(p_function)(library.ptr(), &class_name, &parent_name, &p_info);
	}
	const ObjectZVExtension *record_of(const char *p_class) {
		const ZVExtension::Extension *extension = library->get_extension_class(StringName(p_class));
		return extension != nullptr ? &extension->zvextension : nullptr;
	}
};

TEST_F(ZVExtensionClassRegistrationTest, ARegisteredClassEntersTheClassDatabase) {
	ZVExtensionClassCreationInfo6 info = xc::creation_info(&base_class);
	info.is_virtual = 7; // Any non-zero byte is true.
	add6("XcBase", "XcHost", info);

	ASSERT_TRUE(ClassDB::class_exists("XcBase"));
	EXPECT_EQ(ClassDB::get_api_type("XcBase"), ClassDB::API_EXTENSION);
	EXPECT_EQ(ClassDB::get_parent_class("XcBase"), StringName("XcHost"));
	const ObjectZVExtension *record = record_of("XcBase");
	ASSERT_NE(record, nullptr);
	EXPECT_EQ(record->library, library.ptr());
	EXPECT_EQ(record->class_name, StringName("XcBase"));
	EXPECT_TRUE(record->is_virtual);
	EXPECT_FALSE(record->is_abstract);
	EXPECT_TRUE(record->is_exposed);
	EXPECT_FALSE(record->editor_class);
	EXPECT_EQ(record->create_instance3, &xc::create_instance);
	EXPECT_EQ(record->recreate_instance, &xc::recreate_instance);
	EXPECT_EQ(record->notification2, &xc::notification);
	EXPECT_EQ(record->class_userdata, &base_class);
	ASSERT_NE(record->zvtype, nullptr);
	EXPECT_EQ(record->zvtype->get_name(), StringName("XcBase"));
	EXPECT_EQ(record->zvtype->get_super_type_name(), StringName("XcHost"));
	// Not reloadable: no tracking.
	EXPECT_EQ(record->track_instance, nullptr);

	// Objects made through the class database carry the extension instance.
	Object *object = ClassDB::instantiate("XcBase");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class_name(), StringName("XcBase"));
	object->set("xc_value", int64_t(12));
	EXPECT_EQ(object->get("xc_value"), Variant(int64_t(12)));
	memdelete(object);

	unregister_class("XcBase");
	EXPECT_FALSE(ClassDB::class_exists("XcBase"));
	EXPECT_EQ(library->get_extension_class("XcBase"), nullptr);
	EXPECT_EQ(removed_help, (std::vector<std::string>{ "XcBase" }));
}

ZVExtensionBool empty_entry(ZVExtensionInterfaceGetProcAddress, ZVExtensionClassLibraryPtr, ZVExtensionInitialization *) {
	return true;
}

TEST_F(ZVExtensionClassRegistrationTest, ClassesRegisteredAtTheEditorLevelAreEditorClasses) {
	Ref<xc::FakeLoader> loader;
	loader.instantiate();
	loader->entry = &empty_entry;
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	// The callbacks are null: each level is reported but recorded.
	reports_of([&]() {
		for (int32_t level = 0; level < 3; level++) {
			library->initialize_library(ZVExtension::InitializationLevel(level));
		}
	});
	add6("XcBase", "XcHost", xc::creation_info(&base_class));
	reports_of([&]() { library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_EDITOR); });
	add6("XcChild", "XcHost", xc::creation_info(&child_class));
	EXPECT_FALSE(record_of("XcBase")->editor_class);
	EXPECT_TRUE(record_of("XcChild")->editor_class);
	EXPECT_EQ(ClassDB::get_api_type("XcBase"), ClassDB::API_EXTENSION);
	EXPECT_EQ(ClassDB::get_api_type("XcChild"), ClassDB::API_EDITOR_EXTENSION);
}

TEST_F(ZVExtensionClassRegistrationTest, BadNamesAndUnknownParentsAreRefused) {
	struct Case {
		const char *class_name;
		const char *parent;
		const char *report;
	};
	const Case cases[] = {
		{ "1Xc", "XcHost", "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true. | Attempt to register extension class '1Xc', which is not a valid class identifier.\n" },
		{ "Xc Space", "XcHost", "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true. | Attempt to register extension class 'Xc Space', which is not a valid class identifier.\n" },
		{ "XcHost", "Object", "Condition \"ClassDB::class_exists(class_name)\" is true. | Attempt to register extension class 'XcHost', which appears to be already registered.\n" },
		{ "XcOrphan", "XcNowhere", "Method/function failed. | Attempt to register an extension class 'XcOrphan' using non-existing parent class 'XcNowhere'.\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		const std::string reports = reports_of([&]() { register_class6(c.class_name, c.parent, xc::creation_info(&base_class)); });
		EXPECT_EQ(reports, c.report);
		EXPECT_EQ(library->get_extension_class(StringName(c.class_name)), nullptr);
		EXPECT_EQ(library->get_extension_class_count(), 0);
	}
}

TEST_F(ZVExtensionClassRegistrationTest, ParentsOfTheSameLibraryAreLinkedAndOutliveTheirChildren) {
	// The parent must come first.
	std::string reports = reports_of([&]() { register_class6("XcChild", "XcBase", xc::creation_info(&child_class)); });
	EXPECT_EQ(reports, "Method/function failed. | Attempt to register an extension class 'XcChild' using non-existing parent class 'XcBase'.\n");

	add6("XcBase", "XcHost", xc::creation_info(&base_class));
	add6("XcChild", "XcBase", xc::creation_info(&child_class));
	const ObjectZVExtension *base = record_of("XcBase");
	const ObjectZVExtension *child = record_of("XcChild");
	ASSERT_NE(base, nullptr);
	ASSERT_NE(child, nullptr);
	EXPECT_EQ(child->parent, base);
	ASSERT_EQ(base->children.size(), 1);
	EXPECT_EQ(base->children.front()->get(), child);
	EXPECT_TRUE(ClassDB::is_parent_class("XcChild", "XcHost"));

	reports = reports_of([&]() { unregister_class("XcBase"); });
	EXPECT_EQ(reports, "Condition \"ext->zvextension.children.size()\" is true. | Attempt to unregister class 'XcBase' while other extension classes inherit from it.\n");
	EXPECT_TRUE(ClassDB::class_exists("XcBase"));

	unregister_class("XcChild");
	EXPECT_TRUE(base->children.is_empty());
	unregister_class("XcBase");
	EXPECT_FALSE(ClassDB::class_exists("XcBase"));
}

TEST_F(ZVExtensionClassRegistrationTest, AParentFromAnotherLibraryIsAcceptedUnlinked) {
	Ref<ZVExtension> other;
	other.instantiate();
	const StringName base_name("XcForeignBase");
	const StringName host_name("XcHost");
	ZVExtensionClassCreationInfo6 base_info = xc::creation_info(&base_class);
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClass6>("classdb_register_extension_class6")(other.ptr(), &base_name, &host_name, &base_info);

	const std::string reports = reports_of([&]() { add6("XcChild", "XcForeignBase", xc::creation_info(&child_class)); });
	EXPECT_EQ(reports, " | Unimplemented yet\n");
	ASSERT_NE(record_of("XcChild"), nullptr);
	EXPECT_EQ(record_of("XcChild")->parent, nullptr);
	EXPECT_TRUE(ClassDB::class_exists("XcChild"));

	unregister_class("XcChild");
	lookup<ZVExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class")(other.ptr(), &base_name);
}

TEST_F(ZVExtensionClassRegistrationTest, OlderRecordsAreWidenedWithTheirLegacyCallbacks) {
	ZVExtensionClassCreationInfo v1 = {};
	v1.free_property_list_func = &legacy_free_list;
	v1.notification_func = &legacy_notification;
	v1.create_instance_func = &legacy_create;
	v1.get_virtual_func = &legacy_get_virtual;
	v1.get_rid_func = &legacy_get_rid;
	v1.get_func = &xc::get_value;
	v1.class_userdata = &base_class;
	add_old("classdb_register_extension_class", "XcV1", "XcHost", v1);
	const ObjectZVExtension *r1 = record_of("XcV1");
	ASSERT_NE(r1, nullptr);
	EXPECT_TRUE(r1->is_exposed);
	EXPECT_FALSE(r1->is_runtime);
	EXPECT_FALSE(r1->unexposed_instantiable);
	EXPECT_EQ(r1->free_property_list, &legacy_free_list);
	EXPECT_EQ(r1->free_property_list2, nullptr);
	EXPECT_EQ(r1->notification, &legacy_notification);
	EXPECT_EQ(r1->notification2, nullptr);
	EXPECT_EQ(r1->create_instance, &legacy_create);
	EXPECT_EQ(r1->create_instance3, nullptr);
	EXPECT_EQ(r1->get_virtual, &legacy_get_virtual);
	EXPECT_EQ(r1->get_virtual_func, nullptr);
	EXPECT_EQ(r1->get_rid, &legacy_get_rid);
	EXPECT_EQ(r1->get, &xc::get_value);
	EXPECT_EQ(r1->class_userdata, &base_class);

	ZVExtensionClassCreationInfo3 v3 = {};
	v3.is_exposed = false;
	v3.is_runtime = true;
	v3.free_property_list_func = &xc::free_property_list;
	v3.notification_func = &xc::notification;
	v3.create_instance_func = &legacy_create;
	v3.recreate_instance_func = &xc::recreate_instance;
	v3.get_virtual_call_data_func = &legacy_get_call_data;
	v3.get_rid_func = &legacy_get_rid;
	add_old("classdb_register_extension_class3", "XcV3", "XcHost", v3);
	const ObjectZVExtension *r3 = record_of("XcV3");
	ASSERT_NE(r3, nullptr);
	EXPECT_FALSE(r3->is_exposed);
	EXPECT_TRUE(r3->is_runtime);
	EXPECT_TRUE(r3->unexposed_instantiable);
	EXPECT_EQ(r3->free_property_list2, &xc::free_property_list);
	EXPECT_EQ(r3->notification2, &xc::notification);
	EXPECT_EQ(r3->create_instance, &legacy_create);
	EXPECT_EQ(r3->recreate_instance, &xc::recreate_instance);
	EXPECT_EQ(r3->get_virtual_call_data, &legacy_get_call_data);
	EXPECT_EQ(r3->get_rid, &legacy_get_rid);

	// Versions 4 and 5 share a layout; only 4 marks an unexposed class as legacy.
	ZVExtensionClassCreationInfo4 v4 = {};
	v4.is_exposed = false;
	v4.create_instance_func = &xc::create_instance;
	v4.class_userdata = &base_class;
	add_old("classdb_register_extension_class4", "XcV4", "XcHost", v4);
	add_old("classdb_register_extension_class5", "XcV5", "XcHost", v4);
	for (const char *name : { "XcV4", "XcV5" }) {
		SCOPED_TRACE(name);
		const ObjectZVExtension *record = record_of(name);
		ASSERT_NE(record, nullptr);
		EXPECT_EQ(record->create_instance2, &xc::create_instance);
		EXPECT_EQ(record->create_instance3, nullptr);
		EXPECT_FALSE(record->is_exposed);
		EXPECT_EQ(record->unexposed_instantiable, std::string(name) == "XcV4");
	}
}

TEST_F(ZVExtensionClassRegistrationTest, IconPathsAreKeptOnlyWhenNotEmpty) {
	const String empty;
	const String icon = "res://icons/xc.svg";
	ZVExtensionClassCreationInfo6 with_empty = xc::creation_info(&base_class);
	with_empty.icon_path = &empty;
	add6("XcBase", "XcHost", with_empty);
	ZVExtensionClassCreationInfo6 with_icon = xc::creation_info(&child_class);
	with_icon.icon_path = &icon;
	add6("XcChild", "XcHost", with_icon);

	const HashMap<String, String> &paths = library->get_class_icon_paths();
	EXPECT_EQ(paths.size(), 1u);
	ASSERT_TRUE(paths.has("XcChild"));
	EXPECT_EQ(xc::text_of(paths["XcChild"]), "res://icons/xc.svg");
}

TEST_F(ZVExtensionClassRegistrationTest, AClassThatCannotBeRecreatedTurnsReloadingOff) {
	library->set_reloadable(true);
	add6("XcBase", "XcHost", xc::creation_info(&base_class, true));
	XcClass third("XcThird");
	const std::string reports = reports_of([&]() { add6("XcChild", "XcHost", xc::creation_info(&child_class, false)); });
	EXPECT_EQ(reports, " | Extension marked as reloadable, but attempted to register class 'XcChild' which doesn't support reloading. Perhaps your language binding don't support it? Reloading disabled for this extension.\n");
	add6("XcThird", "XcHost", xc::creation_info(&third, true));
	EXPECT_FALSE(library->is_reloadable());

	// Registered before: keeps its tracking; after: none.
	EXPECT_TRUE(record_of("XcBase")->reloadable);
	EXPECT_NE(record_of("XcBase")->track_instance, nullptr);
	EXPECT_FALSE(record_of("XcChild")->reloadable);
	EXPECT_EQ(record_of("XcThird")->track_instance, nullptr);
	EXPECT_EQ(record_of("XcThird")->tracking_userdata, nullptr);

	// Tracked classes record their live objects.
	Object *object = ClassDB::instantiate("XcBase");
	ASSERT_NE(object, nullptr);
	const ZVExtension::Extension *base = library->get_extension_class("XcBase");
	EXPECT_TRUE(base->instances.has(object->get_instance_id()));
	const ObjectID id = object->get_instance_id();
	memdelete(object);
	EXPECT_FALSE(base->instances.has(id));
}

TEST_F(ZVExtensionClassRegistrationTest, MembersReachTheClassDatabase) {
	add6("XcBase", "XcHost", xc::creation_info(&base_class));
	const StringName class_name("XcBase");

	// Accessor methods for the property.
	const StringName setter("set_xc"), getter("get_xc"), arg_name("value");
	ZVExtensionPropertyInfo int_property = { uint32_t(Variant::INT), &arg_name, nullptr, 0, nullptr, uint32_t(PROPERTY_USAGE_DEFAULT) };
	int32_t metadata = 0;
	ZVExtensionClassMethodInfo set_info = {};
	set_info.name = &setter;
	set_info.method_flags = ZVEXTENSION_METHOD_FLAGS_DEFAULT;
	set_info.argument_count = 1;
	set_info.arguments_info = &int_property;
	set_info.arguments_metadata = &metadata;
	ZVExtensionClassMethodInfo get_info = {};
	get_info.name = &getter;
	get_info.method_flags = ZVEXTENSION_METHOD_FLAGS_DEFAULT;
	get_info.has_return_value = true;
	get_info.return_value_info = &int_property;
	auto register_method = lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method");
	register_method(library.ptr(), &class_name, &set_info);
	register_method(library.ptr(), &class_name, &get_info);
	EXPECT_TRUE(ClassDB::has_method("XcBase", "set_xc", true));
	EXPECT_EQ(library->get_extension_class("XcBase")->methods.size(), 2u);

	// Registering a method twice is refused by the class database; the first bind stays.
	MethodBind *first = ClassDB::get_method("XcBase", "set_xc");
	const std::string duplicate = reports_of([&]() { register_method(library.ptr(), &class_name, &set_info); });
	EXPECT_NE(duplicate.find("Method already bound"), std::string::npos) << duplicate;
	EXPECT_EQ(ClassDB::get_method("XcBase", "set_xc"), first);
	EXPECT_EQ(static_cast<MethodBind *>(library->get_extension_class("XcBase")->methods["set_xc"]), first);

	const StringName property_name("xc_level");
	ZVExtensionPropertyInfo property = { uint32_t(Variant::INT), &property_name, nullptr, 0, nullptr, uint32_t(PROPERTY_USAGE_DEFAULT) };
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property")(library.ptr(), &class_name, &property, &setter, &getter);
	EXPECT_EQ(ClassDB::get_property_setter("XcBase", "xc_level"), StringName("set_xc"));
	EXPECT_EQ(ClassDB::get_property_index("XcBase", "xc_level"), -1);

	const String group("Looks"), prefix("looks_");
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup>("classdb_register_extension_class_property_group")(library.ptr(), &class_name, &group, &prefix);
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup>("classdb_register_extension_class_property_subgroup")(library.ptr(), &class_name, &group, &prefix);

	const StringName enum_name("Mode"), constant("MODE_FAST");
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant>("classdb_register_extension_class_integer_constant")(library.ptr(), &class_name, &enum_name, &constant, 3, 0);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("XcBase", "MODE_FAST", &valid), 3);
	EXPECT_TRUE(valid);

	const StringName signal("xc_changed"), empty_signal("xc_pinged");
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal")(library.ptr(), &class_name, &signal, &int_property, 1);
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal")(library.ptr(), &class_name, &empty_signal, nullptr, 0);
	MethodInfo signal_info;
	ASSERT_TRUE(ClassDB::get_signal("XcBase", "xc_changed", &signal_info));
	ASSERT_EQ(signal_info.arguments.size(), 1);
	EXPECT_EQ(xc::text_of(signal_info.arguments[0].name), "value");
	ASSERT_TRUE(ClassDB::get_signal("XcBase", "xc_pinged", &signal_info));
	EXPECT_TRUE(signal_info.arguments.is_empty());

	const StringName virtual_name("_xc_think");
	ZVExtensionClassVirtualMethodInfo virtual_info = {};
	virtual_info.name = &virtual_name;
	virtual_info.method_flags = ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_VIRTUAL;
	virtual_info.argument_count = 1;
	virtual_info.arguments = &int_property;
	lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassVirtualMethod>("classdb_register_extension_class_virtual_method")(library.ptr(), &class_name, &virtual_info);
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("XcBase", &virtuals, true);
	ASSERT_EQ(virtuals.size(), 1);
	EXPECT_EQ(xc::text_of(virtuals.front()->get().name), "_xc_think");
	EXPECT_TRUE(virtuals.front()->get().flags & METHOD_FLAG_VIRTUAL);
	ASSERT_EQ(virtuals.front()->get().arguments.size(), 1);
	EXPECT_EQ(xc::text_of(virtuals.front()->get().arguments[0].name), "value");
}

TEST_F(ZVExtensionClassRegistrationTest, MembersOfUnknownClassesAreRefused) {
	const StringName class_name("XcUnknown");
	const StringName name("xc_member");
	const String text("xc_member");
	ZVExtensionPropertyInfo property = { uint32_t(Variant::INT), &name, nullptr, 0, nullptr, uint32_t(PROPERTY_USAGE_DEFAULT) };
	ZVExtensionClassMethodInfo method = {};
	method.name = &name;
	const std::string condition = "Condition \"!self->extension_classes.has(class_name)\" is true. | ";
	struct Case {
		const char *label;
		std::function<void()> action;
		std::string message;
	};
	const Case cases[] = {
		{ "method", [&]() { lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(library.ptr(), &class_name, &method); }, "Attempt to register extension method 'xc_member' for unexisting class 'XcUnknown'." },
		{ "constant", [&]() { lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant>("classdb_register_extension_class_integer_constant")(library.ptr(), &class_name, &name, &name, 1, 0); }, "Attempt to register extension constant 'xc_member' for unexisting class 'XcUnknown'." },
		{ "property", [&]() { lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property")(library.ptr(), &class_name, &property, &name, &name); }, "Attempt to register extension class property 'xc_member' for unexisting class 'XcUnknown'." },
		{ "group", [&]() { lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup>("classdb_register_extension_class_property_group")(library.ptr(), &class_name, &text, &text); }, "Attempt to register extension class property group 'xc_member' for unexisting class 'XcUnknown'." },
		{ "subgroup", [&]() { lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup>("classdb_register_extension_class_property_subgroup")(library.ptr(), &class_name, &text, &text); }, "Attempt to register extension class property subgroup 'xc_member' for unexisting class 'XcUnknown'." },
		{ "signal", [&]() { lookup<ZVExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal")(library.ptr(), &class_name, &name, nullptr, 0); }, "Attempt to register extension class signal 'xc_member' for unexisting class 'XcUnknown'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(reports_of(c.action), condition + c.message + "\n");
	}
	EXPECT_EQ(reports_of([&]() { unregister_class("XcUnknown"); }), "Condition \"!self->extension_classes.has(class_name)\" is true. | Attempt to unregister unexisting extension class 'XcUnknown'.\n");
}

} // namespace
