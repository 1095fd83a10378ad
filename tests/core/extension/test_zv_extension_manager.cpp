// The extension manager: loading by path and loader, the initialisation
// levels in load order, signals and main-loop callbacks, hot reload, the
// start-up list file, synchronisation with the configuration files of a
// project, icons, recovery mode, and the resource loader of ".zvextension"
// files built on it.

#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_compat_hashes.h"
#include "core/extension/zv_extension_manager.h"
#include "core/extension/zv_extension_resource_loader.h"
#include "core/io/file_access.h"
#include "core/object/callable_mp.h"
#include "core/object/message_queue.h"
#include "tests/core/extension/test_zv_extension_loader_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// Everything the test libraries and loaders did, in order.
std::vector<std::string> events;
// Per library: the name it reports under.
std::map<void *, std::string> library_names;
std::string next_name = "A";
ZVExtensionInitializationLevel next_minimum = ZVEXTENSION_INITIALIZATION_CORE;
bool next_registers_callbacks = false;

void on_initialize(void *p_userdata, ZVExtensionInitializationLevel p_level) {
	events.push_back(library_names[p_userdata] + " init " + std::to_string(int(p_level)));
}
void on_deinitialize(void *p_userdata, ZVExtensionInitializationLevel p_level) {
	events.push_back(library_names[p_userdata] + " deinit " + std::to_string(int(p_level)));
}
void on_startup() {
	events.push_back("startup");
}
void on_shutdown() {
	events.push_back("shutdown");
}
void on_frame() {
	events.push_back("frame");
}

// The entry function every test library shares.
ZVExtensionBool test_entry(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionClassLibraryPtr p_library, ZVExtensionInitialization *r_initialization) {
	library_names[p_library] = next_name;
	events.push_back(next_name + " entry");
	r_initialization->minimum_initialization_level = next_minimum;
	r_initialization->userdata = p_library;
	r_initialization->initialize = &on_initialize;
	r_initialization->deinitialize = &on_deinitialize;
	if (next_registers_callbacks) {
		const ZVExtensionInterfaceRegisterMainLoopCallbacks register_callbacks = reinterpret_cast<ZVExtensionInterfaceRegisterMainLoopCallbacks>(p_get_proc_address("register_main_loop_callbacks"));
		const ZVExtensionMainLoopCallbacks callbacks = { &on_startup, &on_shutdown, &on_frame };
		register_callbacks(p_library, &callbacks);
	}
	return 1;
}

void list_classes_used(ZVExtensionTypePtr p_packed_string_array) {
	PackedStringArray *classes = static_cast<PackedStringArray *>(p_packed_string_array);
	classes->push_back("Object");
	classes->push_back("NoSuchEngineClass");
	classes->push_back("RefCounted");
}

// An entry function that also tells which engine classes the library uses.
ZVExtensionBool classes_entry(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionClassLibraryPtr p_library, ZVExtensionInitialization *r_initialization) {
	const ZVExtensionInterfaceEditorRegisterGetClassesUsedCallback register_callback = reinterpret_cast<ZVExtensionInterfaceEditorRegisterGetClassesUsedCallback>(p_get_proc_address("editor_register_get_classes_used_callback"));
	register_callback(p_library, &list_classes_used);
	return test_entry(p_get_proc_address, p_library, r_initialization);
}

// A loader whose source and change state the test sets.
class TestLoader : public ZVExtensionLoader {
	ZVCLASS(TestLoader, ZVExtensionLoader);

	bool open = false;

public:
	bool reloadable = false;
	bool changed = false;
	bool source_exists = true;
	int open_count = 0;

	Error open_library(const String &) override {
		open = true;
		open_count++;
		return OK;
	}
	Error initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) override {
		p_extension->set_reloadable(reloadable);
		return test_entry(p_get_proc_address, p_extension.ptr(), r_initialization) ? OK : FAILED;
	}
	void close_library() override {
		open = false;
		events.push_back("close");
	}
	bool is_library_open() const override { return open; }
	bool is_library_changed() const override { return changed; }
	bool library_source_exists() const override { return source_exists; }
};

// Records the manager's signals and what the manager said at that moment.
class ManagerSignalProbe : public Object {
	ZVCLASS(ManagerSignalProbe, Object);

public:
	void on_loaded(Object *p_extension) {
		ZVExtension *extension = Object::cast_to<ZVExtension>(p_extension);
		events.push_back("signal loaded " + library_names[extension] + (ZVExtensionManager::get_singleton()->is_extension_loaded("libzorvo://" + String::from_utf8(library_names[extension].c_str())) ? " filed" : " unfiled") + " path '" + std::string(extension->get_path().utf8().get_data()) + "'");
	}
	void on_unloading(Object *p_extension) {
		events.push_back("signal unloading " + library_names[p_extension]);
	}
	void on_reloaded() {
		events.push_back("signal reloaded");
	}
};

} // namespace

class ExtensionManagerTest : public ExtensionLoaderTest {
protected:
	ZVExtensionManager *manager = nullptr;
	ManagerSignalProbe *probe = nullptr;
	MessageQueue *queue = nullptr;

	void SetUp() override {
		ExtensionLoaderTest::SetUp();
		zvextension_clear_interface_functions();
		ZVExtension::initialize_vedorodivazi();
		events.clear();
		library_names.clear();
		next_name = "A";
		next_minimum = ZVEXTENSION_INITIALIZATION_CORE;
		next_registers_callbacks = false;
		FileAccess::set_resource_root(path());
		os->symbols["test_entry"] = reinterpret_cast<void *>(&test_entry);
		queue = memnew(MessageQueue);
		manager = memnew(ZVExtensionManager);
		probe = memnew(ManagerSignalProbe);
		manager->connect("extension_loaded", callable_mp(probe, &ManagerSignalProbe::on_loaded));
		manager->connect("extension_unloading", callable_mp(probe, &ManagerSignalProbe::on_unloading));
		manager->connect("extensions_reloaded", callable_mp(probe, &ManagerSignalProbe::on_reloaded));
	}
	void TearDown() override {
		memdelete(manager);
		memdelete(probe);
		memdelete(queue);
		FileAccess::set_resource_root(String());
		ZVExtension::finalize_vedorodivazi();
		ExtensionLoaderTest::TearDown();
	}

	ZVExtensionManager::LoadStatus load_function(const std::string &p_name, ZVExtensionInitializationLevel p_minimum = ZVEXTENSION_INITIALIZATION_CORE, bool p_callbacks = false) {
		next_name = p_name;
		next_minimum = p_minimum;
		next_registers_callbacks = p_callbacks;
		return manager->load_extension_from_function(String::from_utf8(("libzorvo://" + p_name).c_str()), &test_entry);
	}

	Ref<TestLoader> load_with_test_loader(const std::string &p_name, ZVExtensionInitializationLevel p_minimum, bool p_reloadable) {
		Ref<TestLoader> loader;
		loader.instantiate();
		loader->reloadable = p_reloadable;
		next_name = p_name;
		next_minimum = p_minimum;
		EXPECT_EQ(manager->load_extension_with_loader(String::from_utf8(("libzorvo://" + p_name).c_str()), loader), ZVExtensionManager::LOAD_STATUS_OK);
		return loader;
	}

	void climb_to(int32_t p_level) {
		for (int32_t i = manager->get_initialization_level() + 1; i <= p_level; i++) {
			manager->initialize_extensions(ZVExtension::InitializationLevel(i));
		}
	}

	std::vector<std::string> take_events() {
		std::vector<std::string> taken = events;
		events.clear();
		return taken;
	}

	static std::vector<std::string> strings(const Vector<String> &p_list) {
		std::vector<std::string> out;
		for (const String &s : p_list) {
			out.push_back(s.utf8().get_data());
		}
		return out;
	}
};

TEST_F(ExtensionManagerTest, ExtensionsClimbTheLevelsTogetherInLoadOrder) {
	EXPECT_EQ(manager->get_initialization_level(), -1);
	ASSERT_EQ(load_function("A"), ZVExtensionManager::LOAD_STATUS_OK);
	ASSERT_EQ(load_function("B"), ZVExtensionManager::LOAD_STATUS_OK);
	take_events();
	climb_to(1);
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "A init 0", "B init 0", "A init 1", "B init 1" }));

	// Out of order, in either direction.
	std::string reports = capture_reports([&]() { manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_EDITOR); });
	EXPECT_NE(reports.find("Condition \"int32_t(p_level) - 1 != level\" is true."), std::string::npos) << reports;
	reports = capture_reports([&]() { manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE); });
	EXPECT_NE(reports.find("Condition \"int32_t(p_level) != level\" is true."), std::string::npos) << reports;
	EXPECT_TRUE(take_events().empty());
	EXPECT_EQ(manager->get_initialization_level(), 1);

	// One loaded while the engine runs catches up from core, whatever its minimum.
	climb_to(3);
	take_events();
	EXPECT_EQ(load_function("C", ZVEXTENSION_INITIALIZATION_CORE), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "C entry", "C init 0", "C init 1", "C init 2", "C init 3", "signal loaded C unfiled path ''" }));

	// Going down follows load order too, not its reverse.
	manager->deinitialize_extensions(ZVExtension::INITIALIZATION_LEVEL_EDITOR);
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "A deinit 3", "B deinit 3", "C deinit 3" }));
	EXPECT_EQ(manager->get_initialization_level(), 2);
	EXPECT_EQ(strings(manager->get_loaded_extensions()), (std::vector<std::string>{ "libzorvo://A", "libzorvo://B", "libzorvo://C" }));
}

TEST_F(ExtensionManagerTest, LoadingTwiceKeepsTheFirstAndGettingAnUnknownPathReports) {
	ASSERT_EQ(load_function("A"), ZVExtensionManager::LOAD_STATUS_OK);
	const Ref<ZVExtension> first = manager->get_extension("libzorvo://A");
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(u8(first->get_path()), "libzorvo://A");
	take_events();
	EXPECT_EQ(load_function("A"), ZVExtensionManager::LOAD_STATUS_ALREADY_LOADED);
	EXPECT_TRUE(take_events().empty());
	EXPECT_EQ(manager->get_extension("libzorvo://A"), first);

	Ref<ZVExtension> none;
	const std::string reports = capture_reports([&]() { none = manager->get_extension("libzorvo://B"); });
	EXPECT_TRUE(none.is_null());
	EXPECT_NE(reports.find("Condition \"!E\" is true. Returning: Ref<ZVExtension>()"), std::string::npos) << reports;
}

TEST_F(ExtensionManagerTest, UnloadShutsTheExtensionDownAndForgetsIt) {
	EXPECT_EQ(manager->unload_extension("libzorvo://A"), ZVExtensionManager::LOAD_STATUS_NOT_LOADED);
	EXPECT_TRUE(take_events().empty());

	climb_to(2);
	ASSERT_EQ(load_function("A", ZVEXTENSION_INITIALIZATION_CORE, true), ZVExtensionManager::LOAD_STATUS_OK);
	const Ref<ZVExtension> kept = manager->get_extension("libzorvo://A");
	take_events();
	EXPECT_EQ(manager->unload_extension("libzorvo://A"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "signal unloading A", "shutdown", "A deinit 2", "A deinit 1", "A deinit 0" }));
	EXPECT_FALSE(manager->is_extension_loaded("libzorvo://A"));
	EXPECT_EQ(manager->get_loaded_extension_count(), 0);
	// Whoever holds it still has a valid object, with its callbacks gone.
	ASSERT_TRUE(kept.is_valid());
	EXPECT_EQ(kept->get_main_loop_callbacks().frame_func, nullptr);
}

TEST_F(ExtensionManagerTest, MainLoopCallbacksRunInLoadOrderAndOnlyOnce) {
	ASSERT_EQ(load_function("A", ZVEXTENSION_INITIALIZATION_CORE, true), ZVExtensionManager::LOAD_STATUS_OK);
	ASSERT_EQ(load_function("B"), ZVExtensionManager::LOAD_STATUS_OK);
	take_events();
	manager->run_startup_callbacks();
	manager->run_frame_callbacks();
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "startup", "frame" }));

	// Loaded after start-up: its start-up callback runs at once, after the signal.
	ASSERT_EQ(load_function("C", ZVEXTENSION_INITIALIZATION_CORE, true), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "C entry", "signal loaded C unfiled path ''", "startup" }));
	manager->run_frame_callbacks();
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "frame", "frame" }));

	manager->run_shutdown_callbacks();
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "shutdown", "shutdown" }));
	// Unloading after shut-down does not run the shut-down callback again.
	EXPECT_EQ(manager->unload_extension("libzorvo://C"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "signal unloading C" }));
}

TEST_F(ExtensionManagerTest, ReloadIsRefusedUnlessEnabledLoadedAndReloadable) {
	load_with_test_loader("A", ZVEXTENSION_INITIALIZATION_SCENE, false);
	std::string reports = capture_reports([&]() { EXPECT_EQ(manager->reload_extension("libzorvo://A"), ZVExtensionManager::LOAD_STATUS_FAILED); });
	EXPECT_NE(reports.find("Condition \"!Engine::get_singleton()->is_extension_reloading_enabled()\" is true. Returning: LOAD_STATUS_FAILED | ZVExtension reloading is disabled."), std::string::npos) << reports;

	engine->set_extension_reloading_enabled(true);
	EXPECT_EQ(manager->reload_extension("libzorvo://B"), ZVExtensionManager::LOAD_STATUS_NOT_LOADED);
	reports = capture_reports([&]() { EXPECT_EQ(manager->reload_extension("libzorvo://A"), ZVExtensionManager::LOAD_STATUS_FAILED); });
	EXPECT_NE(reports.find("Condition \"!extension->is_reloadable()\" is true. Returning: LOAD_STATUS_FAILED | This ZVExtension is not marked as 'reloadable' or doesn't support reloading: libzorvo://A."), std::string::npos) << reports;
}

TEST_F(ExtensionManagerTest, ReloadInPlaceOrAskForARestartByMinimumLevel) {
	engine->set_extension_reloading_enabled(true);
	climb_to(3);
	const Ref<TestLoader> scene_loader = load_with_test_loader("S", ZVEXTENSION_INITIALIZATION_SCENE, true);
	const Ref<TestLoader> core_loader = load_with_test_loader("C", ZVEXTENSION_INITIALIZATION_SERVERS, true);
	const Ref<ZVExtension> scene_extension = manager->get_extension("libzorvo://S");
	take_events();

	next_name = "S";
	next_minimum = ZVEXTENSION_INITIALIZATION_SCENE;
	EXPECT_EQ(manager->reload_extension("libzorvo://S"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(take_events(), (std::vector<std::string>{ "signal unloading S", "S deinit 3", "S deinit 2", "S deinit 1", "S deinit 0", "close",
									 "S entry", "S init 2", "S init 3", "signal loaded S filed path 'libzorvo://S'" }));
	EXPECT_EQ(scene_loader->open_count, 2);
	EXPECT_EQ(manager->get_extension("libzorvo://S"), scene_extension);

	next_name = "C";
	next_minimum = ZVEXTENSION_INITIALIZATION_SERVERS;
	EXPECT_EQ(manager->reload_extension("libzorvo://C"), ZVExtensionManager::LOAD_STATUS_NEEDS_RESTART);
	// Opened again but not initialised; still filed.
	EXPECT_TRUE(manager->is_extension_loaded("libzorvo://C"));
	EXPECT_TRUE(manager->get_extension("libzorvo://C")->is_library_open());
	EXPECT_EQ(manager->get_extension("libzorvo://C")->get_initialized_level(), -1);
}

TEST_F(ExtensionManagerTest, ReloadExtensionsTakesOnlyChangedReloadableOnes) {
	engine->set_extension_reloading_enabled(true);
	const Ref<TestLoader> changed = load_with_test_loader("A", ZVEXTENSION_INITIALIZATION_SCENE, true);
	const Ref<TestLoader> unchanged = load_with_test_loader("B", ZVEXTENSION_INITIALIZATION_SCENE, true);
	const Ref<TestLoader> fixed = load_with_test_loader("C", ZVEXTENSION_INITIALIZATION_SCENE, false);
	fixed->changed = true;
	take_events();
	manager->reload_extensions();
	EXPECT_TRUE(take_events().empty());

	changed->changed = true;
	next_name = "A";
	manager->reload_extensions();
	EXPECT_EQ(changed->open_count, 2);
	EXPECT_EQ(unchanged->open_count, 1);
	EXPECT_EQ(fixed->open_count, 1);
	const std::vector<std::string> seen = take_events();
	ASSERT_FALSE(seen.empty());
	EXPECT_EQ(seen.back(), "signal reloaded");
	MessageQueue::get_singleton()->flush();
}

TEST_F(ExtensionManagerTest, StartupListLoadsEachNamedExtensionOnceAndReportsFailures) {
	write_file("lib.bin", "");
	std::filesystem::create_directories(root / ".zorvo");
	write_config("a.zvextension", "lib.bin");
	write_config("b.zvextension", "lib.bin");
	write_file(".zorvo/extension_list.cfg", "res://a.zvextension\n\n   res://b.zvextension  \nres://missing.zvextension\nres://a.zvextension\n");
	EXPECT_EQ(u8(ZVExtensionManager::get_extension_list_config_file()), "res://.zorvo/extension_list.cfg");

	const std::string reports = capture_reports([&]() { manager->load_extensions(); });
	EXPECT_EQ(strings(manager->get_loaded_extensions()), (std::vector<std::string>{ "res://a.zvextension", "res://b.zvextension" }));
	EXPECT_NE(reports.find("Condition \"err == LOAD_STATUS_FAILED\" is true. Continuing. | Error loading extension: 'res://missing.zvextension'."), std::string::npos) << reports;
	EXPECT_EQ(reports.find("Error loading extension: 'res://a.zvextension'"), std::string::npos) << reports;
}

TEST_F(ExtensionManagerTest, RecoveryModeSwitchesLibraryExtensionsOff) {
	write_file("lib.bin", "");
	std::filesystem::create_directories(root / ".zorvo");
	write_config("a.zvextension", "lib.bin");
	write_file(".zorvo/extension_list.cfg", "res://a.zvextension\n");
	ASSERT_EQ(load_function("F"), ZVExtensionManager::LOAD_STATUS_OK);
	engine->set_recovery_mode_hint(true);
	manager->load_extensions();
	EXPECT_FALSE(manager->is_extension_loaded("res://a.zvextension"));
	EXPECT_EQ(manager->load_extension("res://a.zvextension"), ZVExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_EQ(manager->unload_extension("libzorvo://F"), ZVExtensionManager::LOAD_STATUS_FAILED);
	take_events();
	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(manager->get_initialization_level(), -1);
	EXPECT_TRUE(take_events().empty());
	// Host-provided extensions are not affected.
	EXPECT_EQ(load_function("G"), ZVExtensionManager::LOAD_STATUS_OK);

	// The resource loader gets a null resource and FAILED.
	Ref<ZVExtensionResourceLoader> resource_loader;
	resource_loader.instantiate();
	Error err = OK;
	EXPECT_TRUE(resource_loader->load("res://a.zvextension", "", &err).is_null());
	EXPECT_EQ(err, FAILED);
	engine->set_recovery_mode_hint(false);
}

TEST_F(ExtensionManagerTest, SynchronizeLoadsAddedUnloadsDeletedAndKeepsTheListFile) {
	write_file("lib.bin", "");
	std::filesystem::create_directories(root / ".zorvo");
	write_config("a.zvextension", "lib.bin");
	write_config("b.zvextension", "lib.bin");
	ASSERT_EQ(load_function("F"), ZVExtensionManager::LOAD_STATUS_OK);
	take_events();

	HashSet<String> present;
	present.insert("res://a.zvextension");
	present.insert("res://b.zvextension");
	EXPECT_FALSE(manager->synchronize_extensions(present));
	EXPECT_EQ(strings(manager->get_loaded_extensions()), (std::vector<std::string>{ "libzorvo://F", "res://a.zvextension", "res://b.zvextension" }));
	EXPECT_EQ(read_file(".zorvo/extension_list.cfg"), "res://a.zvextension\nres://b.zvextension\n");
	EXPECT_EQ(take_events().back(), "signal reloaded");
	MessageQueue::get_singleton()->flush();

	// Nothing changed: the list stays as it is, no signal.
	write_file(".zorvo/extension_list.cfg", "untouched\n");
	EXPECT_FALSE(manager->synchronize_extensions(present));
	EXPECT_EQ(read_file(".zorvo/extension_list.cfg"), "untouched\n");
	EXPECT_TRUE(take_events().empty());

	// An empty set deletes the list; only extensions whose file is gone go.
	std::filesystem::remove(root / "b.zvextension");
	EXPECT_FALSE(manager->synchronize_extensions(HashSet<String>()));
	EXPECT_FALSE(std::filesystem::exists(root / ".zorvo" / "extension_list.cfg"));
	EXPECT_EQ(strings(manager->get_loaded_extensions()), (std::vector<std::string>{ "libzorvo://F", "res://a.zvextension" }));
	MessageQueue::get_singleton()->flush();
}

TEST_F(ExtensionManagerTest, IconPathsComeAndGoWithTheirExtension) {
	write_file("lib.bin", "");
	write_config("icons.zvextension", "lib.bin", "", "[icons]\nMyNode=\"my_node.svg\"\n");
	EXPECT_FALSE(manager->has_class_icon_path("MyNode"));
	ASSERT_EQ(manager->load_extension("res://icons.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(manager->has_class_icon_path("MyNode"));
	EXPECT_EQ(u8(manager->get_class_icon_path("MyNode")), "res://my_node.svg");
	EXPECT_EQ(u8(manager->get_class_icon_path("Other")), "");
	ASSERT_EQ(manager->unload_extension("res://icons.zvextension"), ZVExtensionManager::LOAD_STATUS_OK);
	EXPECT_FALSE(manager->has_class_icon_path("MyNode"));
}

TEST_F(ExtensionManagerTest, ResourceLoaderGivesTheManagersExtension) {
	write_file("lib.bin", "");
	write_config("r.zvextension", "lib.bin");
	Ref<ZVExtensionResourceLoader> resource_loader;
	resource_loader.instantiate();
	Error err = OK;
	const Ref<Resource> first = resource_loader->load("res://r.zvextension", "", &err);
	const Ref<Resource> second = resource_loader->load("res://r.zvextension", "", &err);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(first, second);
	EXPECT_EQ(os->open_count, 1);
	EXPECT_EQ(Ref<Resource>(manager->get_extension("res://r.zvextension")), first);

	// Loading into an extension that is open already is refused.
	Ref<ZVExtension> open_extension = manager->get_extension("res://r.zvextension");
	std::string reports = capture_reports([&]() { EXPECT_EQ(ZVExtensionResourceLoader::load_zvextension_resource("res://r.zvextension", open_extension), ERR_ALREADY_IN_USE); });
	EXPECT_NE(reports.find("Cannot load ZVExtension resource into already opened library."), std::string::npos) << reports;

	// A file that fails to load gives null and FAILED.
	reports = capture_reports([&]() { EXPECT_TRUE(resource_loader->load("res://none.zvextension", "", &err).is_null()); });
	EXPECT_EQ(err, FAILED);

	List<String> extensions;
	resource_loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(u8(extensions.front()->get()), "zvextension");
	EXPECT_TRUE(resource_loader->handles_type("ZVExtension"));
	EXPECT_FALSE(resource_loader->handles_type("Resource"));
	EXPECT_EQ(u8(resource_loader->get_resource_type("res://X.ZVEXTENSION")), "ZVExtension");
	EXPECT_EQ(u8(resource_loader->get_resource_type("res://x.tres")), "");
}

TEST_F(ExtensionManagerTest, OnlyTheFirstManagerIsTheSingletonAndOwnsTheHashTable) {
	EXPECT_EQ(ZVExtensionManager::get_singleton(), manager);
	uint32_t current = 0;
	EXPECT_TRUE(VEDorodivazIpecialCompatHashes::get_current_hash("OS", "alert", 233059325u, &current));
	ZVExtensionManager *second = nullptr;
	const std::string reports = capture_reports([&]() { second = memnew(ZVExtensionManager); });
	EXPECT_NE(reports.find("Condition \"singleton != nullptr\" is true."), std::string::npos) << reports;
	EXPECT_EQ(ZVExtensionManager::get_singleton(), manager);
	memdelete(second);
	EXPECT_TRUE(VEDorodivazIpecialCompatHashes::get_current_hash("OS", "alert", 233059325u, &current));

	memdelete(manager);
	manager = nullptr;
	EXPECT_EQ(ZVExtensionManager::get_singleton(), nullptr);
	EXPECT_FALSE(VEDorodivazIpecialCompatHashes::get_current_hash("OS", "alert", 233059325u, &current));
	manager = memnew(ZVExtensionManager);
}

TEST_F(ExtensionManagerTest, BindingsAreTrackedOnlyForLoadedReloadableExtensions) {
	const Ref<TestLoader> reloadable = load_with_test_loader("R", ZVEXTENSION_INITIALIZATION_SCENE, true);
	const Ref<TestLoader> fixed = load_with_test_loader("N", ZVEXTENSION_INITIALIZATION_SCENE, false);
	const Ref<ZVExtension> r = manager->get_extension("libzorvo://R");
	const Ref<ZVExtension> n = manager->get_extension("libzorvo://N");
	Object *object = memnew(Object);
	manager->track_instance_binding(r.ptr(), object);
	manager->track_instance_binding(n.ptr(), object);
	int unknown_token = 0;
	manager->track_instance_binding(&unknown_token, object);
	EXPECT_TRUE(r->is_tracking_instance_binding(object));
	EXPECT_FALSE(n->is_tracking_instance_binding(object));
	manager->untrack_instance_binding(r.ptr(), object);
	EXPECT_FALSE(r->is_tracking_instance_binding(object));
	memdelete(object);
}

TEST_F(ExtensionManagerTest, ClassesUsedAreThoseTheClassDatabaseKnows) {
	write_file("lib.bin", "");
	write_config("plain.zvextension", "lib.bin");
	write_file("classes.zvextension", "[configuration]\nentry_symbol=\"classes_entry\"\ncompatibility_minimum=\"4.1\"\n[libraries]\n" + os_tag() + "=\"lib.bin\"\n");
	os->symbols["classes_entry"] = reinterpret_cast<void *>(&classes_entry);
	RefCounted::initialize_class();
	Ref<ZVExtensionResourceLoader> resource_loader;
	resource_loader.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader);

	HashSet<StringName> classes;
	resource_loader->get_classes_used("res://classes.zvextension", &classes);
	EXPECT_EQ(classes.size(), 2u);
	EXPECT_TRUE(classes.has("Object"));
	EXPECT_TRUE(classes.has("RefCounted"));

	HashSet<StringName> none;
	resource_loader->get_classes_used("res://plain.zvextension", &none);
	EXPECT_TRUE(none.is_empty());
	ResourceLoader::remove_resource_format_loader(resource_loader);
}
