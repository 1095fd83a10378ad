#include "core/extension/zv_extension.h"

#include "core/object/message_queue.h"

#include "test_zv_extension_fake_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xc::ExtensionTest;
using xc::FakeLoader;
using xc::log;
using xc::lookup;

// The entry function of the fake library: records its handle and fills the
// initialisation record with callbacks that log each level.
ZVExtensionClassLibraryPtr seen_library = nullptr;
ZVExtensionInterfaceGetProcAddress seen_lookup = nullptr;
bool null_callbacks = false;

void initialize_level(void *p_userdata, ZVExtensionInitializationLevel p_level) {
	log.push_back(std::string(static_cast<const char *>(p_userdata)) + " init " + std::to_string(int(p_level)));
}

void deinitialize_level(void *p_userdata, ZVExtensionInitializationLevel p_level) {
	log.push_back(std::string(static_cast<const char *>(p_userdata)) + " deinit " + std::to_string(int(p_level)));
}

char userdata_text[] = "lib";

ZVExtensionBool fake_entry(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionClassLibraryPtr p_library, ZVExtensionInitialization *r_initialization) {
	seen_library = p_library;
	seen_lookup = p_get_proc_address;
	r_initialization->minimum_initialization_level = ZVEXTENSION_INITIALIZATION_SCENE;
	r_initialization->userdata = userdata_text;
	r_initialization->initialize = null_callbacks ? nullptr : &initialize_level;
	r_initialization->deinitialize = null_callbacks ? nullptr : &deinitialize_level;
	return true;
}

class ZVExtensionLifecycleTest : public ExtensionTest {
protected:
	Ref<FakeLoader> loader;

	void SetUp() override {
		ExtensionTest::SetUp();
		seen_library = nullptr;
		seen_lookup = nullptr;
		null_callbacks = false;
		loader.instantiate();
		loader->entry = &fake_entry;
	}
	void TearDown() override {
		loader.unref();
		ExtensionTest::TearDown();
	}
};

TEST_F(ZVExtensionLifecycleTest, OpenHandsTheEntryFunctionTheLookupAndTheHandle) {
	EXPECT_FALSE(library->is_library_open());
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	EXPECT_TRUE(library->is_library_open());
	EXPECT_EQ(seen_library, library.ptr());
	EXPECT_EQ(seen_lookup, &zvextension_get_proc_address);
	EXPECT_EQ(library->get_minimum_library_initialization_level(), ZVExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(library->get_initialized_level(), -1);
	EXPECT_EQ(library->get_loader(), Ref<ZVExtensionLoader>(loader));
}

TEST_F(ZVExtensionLifecycleTest, FailedOpenAndInitializeReportAndLeaveTheLibraryClosed) {
	struct Case {
		const char *label;
		bool with_loader;
		Error open_error;
		Error initialize_error;
		Error expected;
		int32_t initialize_calls;
		int32_t close_calls;
		const char *report;
	};
	const Case cases[] = {
		{ "no loader", false, OK, OK, FAILED, 0, 0, "Condition \"p_loader.is_null()\" is true. Returning: FAILED | Can't open ZVExtension without a loader.\n" },
		{ "missing file", true, ERR_FILE_NOT_FOUND, OK, ERR_FILE_NOT_FOUND, 0, 0, "Condition \"err == ERR_FILE_NOT_FOUND\" is true. Returning: err | ZVExtension dynamic library not found: 'res://xc.zvextension'.\n" },
		{ "cannot open", true, ERR_CANT_OPEN, OK, ERR_CANT_OPEN, 0, 0, "Condition \"err != OK\" is true. Returning: err | Can't open ZVExtension dynamic library: 'res://xc.zvextension'.\n" },
		// The loader reports a failed entry function itself; the library is closed again.
		{ "entry fails", true, OK, ERR_CANT_RESOLVE, ERR_CANT_RESOLVE, 1, 1, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		Ref<ZVExtension> extension;
		extension.instantiate();
		Ref<FakeLoader> fake;
		fake.instantiate();
		fake->open_error = c.open_error;
		fake->initialize_error = c.initialize_error;
		Error err = OK;
		const std::string reports = xc::reports_of([&]() { err = extension->open_library("res://xc.zvextension", c.with_loader ? fake : Ref<FakeLoader>()); });
		EXPECT_EQ(err, c.expected);
		EXPECT_EQ(reports, c.report);
		EXPECT_EQ(fake->initialize_calls, c.initialize_calls);
		EXPECT_EQ(fake->close_calls, c.close_calls);
		EXPECT_FALSE(extension->is_library_open());
	}
}

TEST_F(ZVExtensionLifecycleTest, LevelsClimbAndDescendThroughTheCallbacks) {
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	for (int32_t level = 0; level <= 3; level++) {
		library->initialize_library(ZVExtension::InitializationLevel(level));
		EXPECT_EQ(library->get_initialized_level(), level);
	}
	for (int32_t level = 3; level >= 0; level--) {
		library->deinitialize_library(ZVExtension::InitializationLevel(level));
		EXPECT_EQ(library->get_initialized_level(), level - 1);
	}
	EXPECT_EQ(log, (std::vector<std::string>{ "lib init 0", "lib init 1", "lib init 2", "lib init 3", "lib deinit 3", "lib deinit 2", "lib deinit 1", "lib deinit 0" }));
}

TEST_F(ZVExtensionLifecycleTest, LevelMisuseIsRefusedWithoutCallingTheLibrary) {
	std::string reports = xc::reports_of([&]() {
		library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
		library->deinitialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
		library->close_library();
		EXPECT_EQ(library->get_minimum_library_initialization_level(), ZVExtension::INITIALIZATION_LEVEL_CORE);
	});
	EXPECT_EQ(reports, "Condition \"!is_library_open()\" is true. | \n"
					   "Condition \"!is_library_open()\" is true. | \n"
					   "Condition \"!is_library_open()\" is true. | \n"
					   "Condition \"!is_library_open()\" is true. Returning: INITIALIZATION_LEVEL_CORE | \n");

	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
	log.clear();
	reports = xc::reports_of([&]() {
		library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
		library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
		library->deinitialize_library(ZVExtension::INITIALIZATION_LEVEL_SCENE);
	});
	EXPECT_EQ(reports, "Condition \"p_level <= int32_t(level_initialized)\" is true. | Level '1' must be higher than the current level '1'\n"
					   "Condition \"p_level <= int32_t(level_initialized)\" is true. | Level '0' must be higher than the current level '1'\n"
					   "Condition \"p_level > int32_t(level_initialized)\" is true. | \n");
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(library->get_initialized_level(), 1);
}

TEST_F(ZVExtensionLifecycleTest, NullCallbacksAreReportedButTheLevelIsRecorded) {
	null_callbacks = true;
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	std::string reports = xc::reports_of([&]() { library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE); });
	EXPECT_EQ(reports, "Parameter \"initialization.initialize\" is null. | \n");
	EXPECT_EQ(library->get_initialized_level(), 0);
	reports = xc::reports_of([&]() { library->deinitialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE); });
	EXPECT_EQ(reports, "Parameter \"initialization.deinitialize\" is null. | \n");
	EXPECT_EQ(library->get_initialized_level(), -1);
}

TEST_F(ZVExtensionLifecycleTest, CloseEmptiesIconsAndBindingsButKeepsTheLevel) {
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	library->initialize_library(ZVExtension::INITIALIZATION_LEVEL_CORE);
	library->set_class_icon_path("XcIcon", "res://icon.svg");
	Object *object = memnew(Object);
	library->track_instance_binding(object);
	library->close_library();
	EXPECT_FALSE(library->is_library_open());
	EXPECT_EQ(loader->close_calls, 1);
	EXPECT_TRUE(library->get_class_icon_paths().is_empty());
	EXPECT_EQ(library->get_tracked_instance_binding_count(), 0);
	EXPECT_EQ(library->get_initialized_level(), 0);
	memdelete(object);
	// Reopening starts the level count again.
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	EXPECT_EQ(library->get_initialized_level(), -1);
}

TEST_F(ZVExtensionLifecycleTest, DestroyingAnOpenLibraryClosesIt) {
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	library.unref();
	EXPECT_EQ(loader->close_calls, 1);
}

TEST_F(ZVExtensionLifecycleTest, HasLibraryChangedAsksTheLoader) {
	EXPECT_FALSE(library->has_library_changed());
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	EXPECT_FALSE(library->has_library_changed());
	loader->changed = true;
	EXPECT_TRUE(library->has_library_changed());
	EXPECT_FALSE(library->editor_can_reload_from_file());
}

TEST_F(ZVExtensionLifecycleTest, ScriptsSeeTheLevelQueriesAndOldFormsThatDoNothing) {
	if (!ClassDB::class_exists("ZVExtension")) {
		ClassDB::register_class<ZVExtension>();
	}
	EXPECT_TRUE(ClassDB::has_method("ZVExtension", "is_library_open", true));
	EXPECT_TRUE(ClassDB::has_method("ZVExtension", "get_minimum_library_initialization_level", true));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ZVExtension", "INITIALIZATION_LEVEL_EDITOR", &valid), 3);
	EXPECT_TRUE(valid);

	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	EXPECT_EQ(library->call("is_library_open"), Variant(true));
	EXPECT_EQ(library->call("get_minimum_library_initialization_level"), Variant(int64_t(2)));

	MethodBind *open_compat = nullptr;
	{
		ClassDB::Lock lock(ClassDB::Lock::STATE_READ);
		const ClassDB::ClassRecord *record = ClassDB::_get_class_record("ZVExtension");
		ASSERT_NE(record, nullptr);
		const LocalVector<MethodBind *> *binds = record->compatibility_methods.getptr("open_library");
		ASSERT_NE(binds, nullptr);
		ASSERT_EQ(binds->size(), 1u);
		open_compat = (*binds)[0];
		EXPECT_NE(record->compatibility_methods.getptr("close_library"), nullptr);
		EXPECT_NE(record->compatibility_methods.getptr("initialize_library"), nullptr);
	}
	const Variant path = String("res://other.zvextension");
	const Variant symbol = String("entry");
	const Variant *args[2] = { &path, &symbol };
	Callable::CallError error;
	EXPECT_EQ(open_compat->call(library.ptr(), args, 2, error), Variant(int64_t(ERR_UNAVAILABLE)));
	EXPECT_EQ(loader->open_calls, 1);
}

// ---------------------------------------------------------------------------
// Library services of the interface

int startup_calls = 0;
int frame_calls = 0;
void count_startup() { startup_calls++; }
void count_frame() { frame_calls++; }

void list_classes(ZVExtensionTypePtr p_array) {
	static_cast<PackedStringArray *>(p_array)->push_back("Node");
	static_cast<PackedStringArray *>(p_array)->push_back("Resource");
}

TEST_F(ZVExtensionLifecycleTest, MainLoopCallbacksAreCopiedFromTheLibrarysRecord) {
	EXPECT_EQ(library->get_main_loop_callbacks().startup_func, nullptr);
	{
		// The library may free its record once the call returns.
		ZVExtensionMainLoopCallbacks callbacks = { &count_startup, nullptr, &count_frame };
		lookup<ZVExtensionInterfaceRegisterMainLoopCallbacks>("register_main_loop_callbacks")(library.ptr(), &callbacks);
		callbacks = { nullptr, nullptr, nullptr };
	}
	EXPECT_EQ(library->get_main_loop_callbacks().startup_func, &count_startup);
	EXPECT_EQ(library->get_main_loop_callbacks().shutdown_func, nullptr);
	EXPECT_EQ(library->get_main_loop_callbacks().frame_func, &count_frame);

	ZVExtensionMainLoopCallbacks replacement = { nullptr, &count_startup, nullptr };
	lookup<ZVExtensionInterfaceRegisterMainLoopCallbacks>("register_main_loop_callbacks")(library.ptr(), &replacement);
	EXPECT_EQ(library->get_main_loop_callbacks().startup_func, nullptr);
	EXPECT_EQ(library->get_main_loop_callbacks().shutdown_func, &count_startup);
}

TEST_F(ZVExtensionLifecycleTest, ClassesUsedComeFromTheRegisteredCallback) {
	EXPECT_TRUE(library->get_classes_used().is_empty());
	lookup<ZVExtensionInterfaceEditorRegisterGetClassesUsedCallback>("editor_register_get_classes_used_callback")(library.ptr(), &list_classes);
	const PackedStringArray classes = library->get_classes_used();
	ASSERT_EQ(classes.size(), 2);
	EXPECT_EQ(xc::text_of(classes[0]), "Node");
	EXPECT_EQ(xc::text_of(classes[1]), "Resource");
}

TEST_F(ZVExtensionLifecycleTest, LibraryPathIsEmptyForOtherLoaders) {
	ASSERT_EQ(library->open_library("res://xc.zvextension", loader), OK);
	alignas(String) unsigned char storage[sizeof(String)];
	// Raw storage, as the interface promises: whatever is there is not destroyed.
	memset(storage, 0xCD, sizeof(storage));
	lookup<ZVExtensionInterfaceGetLibraryPath>("get_library_path")(library.ptr(), storage);
	String *path = reinterpret_cast<String *>(storage);
	EXPECT_TRUE(path->is_empty());
	path->~String();
}

// ---------------------------------------------------------------------------
// Editor registries

StringName added_plugin;
StringName removed_plugin;
void record_add(const StringName &p_class) { added_plugin = p_class; }
void record_remove(const StringName &p_class) { removed_plugin = p_class; }

class ZVExtensionEditorRegistryTest : public ExtensionTest {
protected:
	void TearDown() override {
		ZVExtensionEditorPlugins::pending_classes.clear();
		ZVExtensionEditorPlugins::editor_node_add_plugin = nullptr;
		ZVExtensionEditorPlugins::editor_node_remove_plugin = nullptr;
		ZVExtensionEditorHelp::editor_help_load_xml_buffer = nullptr;
		ZVExtensionEditorHelp::editor_help_remove_class = nullptr;
		added_plugin = StringName();
		removed_plugin = StringName();
		ExtensionTest::TearDown();
	}
};

TEST_F(ZVExtensionEditorRegistryTest, PluginsWaitForTheEditorThenGoThroughItsHooks) {
	ZVExtensionEditorPlugins::add_extension_class("XcPluginA");
	ZVExtensionEditorPlugins::add_extension_class("XcPluginB");
	ZVExtensionEditorPlugins::add_extension_class("XcPluginA");
	// Only the first occurrence goes; an absent name changes nothing.
	ZVExtensionEditorPlugins::remove_extension_class("XcPluginA");
	ZVExtensionEditorPlugins::remove_extension_class("XcPluginMissing");
	ASSERT_EQ(ZVExtensionEditorPlugins::pending_classes.size(), 2);
	EXPECT_EQ(ZVExtensionEditorPlugins::pending_classes[0], StringName("XcPluginB"));
	EXPECT_EQ(ZVExtensionEditorPlugins::pending_classes[1], StringName("XcPluginA"));

	MessageQueue queue;
	ZVExtensionEditorPlugins::editor_node_add_plugin = &record_add;
	ZVExtensionEditorPlugins::editor_node_remove_plugin = &record_remove;
	ZVExtensionEditorPlugins::add_extension_class("XcPluginC");
	// Deferred to the next flush; nothing is added to the pending list.
	EXPECT_EQ(added_plugin, StringName());
	EXPECT_EQ(ZVExtensionEditorPlugins::pending_classes.size(), 2);
	queue.flush();
	EXPECT_EQ(added_plugin, StringName("XcPluginC"));

	ZVExtensionEditorPlugins::remove_extension_class("XcPluginB");
	EXPECT_EQ(removed_plugin, StringName("XcPluginB"));
	EXPECT_EQ(ZVExtensionEditorPlugins::pending_classes.size(), 2);
}

String removed_help;
int32_t loaded_size = 0;
void record_help_remove(const String &p_class) { removed_help = p_class; }
void record_help_load(const uint8_t *, int32_t p_size) { loaded_size = p_size; }

TEST_F(ZVExtensionEditorRegistryTest, HelpHooksAreCalledOrTheirAbsenceReported) {
	const uint8_t xml[] = "<class/>";
	const std::string reports = xc::reports_of([&]() {
		ZVExtensionEditorHelp::load_xml_buffer(xml, 8);
		ZVExtensionEditorHelp::remove_class("XcDoc");
	});
	EXPECT_EQ(reports, "Parameter \"editor_help_load_xml_buffer\" is null. | \nParameter \"editor_help_remove_class\" is null. | \n");

	ZVExtensionEditorHelp::editor_help_load_xml_buffer = &record_help_load;
	ZVExtensionEditorHelp::editor_help_remove_class = &record_help_remove;
	ZVExtensionEditorHelp::load_xml_buffer(xml, 8);
	ZVExtensionEditorHelp::remove_class("XcDoc");
	EXPECT_EQ(loaded_size, 8);
	EXPECT_EQ(xc::text_of(removed_help), "XcDoc");
}

} // namespace
