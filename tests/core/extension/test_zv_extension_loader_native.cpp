// A real native extension, built beside the tests, loaded through the host
// OS layer: the whole road from configuration file to entry function and
// initialisation levels, and the host layer's own library handling.

#ifdef ZORVO_TEST_EXTENSION_LIBRARY

#include "core/config/engine.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_interface.h"
#include "core/extension/zv_extension_manager.h"
#include "core/os/memory.h"
#include "platform/host/os_host.h"
#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct LibraryEvent {
	std::string name;
	int32_t value;
	void *library;
};
std::vector<LibraryEvent> library_events;

void record_library_event(const char *p_event, int32_t p_value, void *p_library) {
	library_events.push_back({ p_event, p_value, p_library });
}

} // namespace

class NativeExtensionTest : public ScratchFolderTest {
protected:
	OS_Host *os = nullptr;
	Engine *engine = nullptr;
	ZVExtensionManager *manager = nullptr;
	const std::filesystem::path built_library = ZORVO_TEST_EXTENSION_LIBRARY;

	NativeExtensionTest() :
			ScratchFolderTest("zorvo_native_extension_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
		os = memnew(OS_Host);
		engine = memnew(Engine);
		zvextension_clear_interface_functions();
		ZVExtension::initialize_vedorodivazi();
		zvextension_register_interface_function(StringName("test_extension_event"), reinterpret_cast<ZVExtensionInterfaceFunctionPtr>(&record_library_event));
		library_events.clear();
		manager = memnew(ZVExtensionManager);
	}
	void TearDown() override {
		memdelete(manager);
		ZVExtension::finalize_vedorodivazi();
		memdelete(engine);
		memdelete(os);
		ScratchFolderTest::TearDown();
	}

	void write_config(const std::string &p_name, const std::string &p_entry) {
		write_file(p_name, "[configuration]\nentry_symbol=\"" + p_entry + "\"\ncompatibility_minimum=\"4.1\"\n[libraries]\nlinux.x86_64=\"" + built_library.string() + "\"\n");
	}
};

TEST_F(NativeExtensionTest, LibraryIsOpenedInitialisedAndShutDown) {
	write_config("real.zvextension", "zorvo_test_extension_init");
	ASSERT_EQ(manager->load_extension(path("real.zvextension")), ZVExtensionManager::LOAD_STATUS_OK);
	const Ref<ZVExtension> extension = manager->get_extension(path("real.zvextension"));
	ASSERT_TRUE(extension.is_valid());
	ASSERT_EQ(library_events.size(), 1u);
	EXPECT_EQ(library_events[0].name, "entry");
	EXPECT_EQ(library_events[0].library, extension.ptr());
	EXPECT_EQ(extension->get_minimum_library_initialization_level(), ZVExtension::INITIALIZATION_LEVEL_SCENE);

	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_CORE);
	manager->initialize_extensions(ZVExtension::INITIALIZATION_LEVEL_SERVERS);
	ASSERT_EQ(library_events.size(), 3u);
	EXPECT_EQ(library_events[2].name, "initialize");
	EXPECT_EQ(library_events[2].value, 1);

	EXPECT_EQ(manager->unload_extension(path("real.zvextension")), ZVExtensionManager::LOAD_STATUS_OK);
	ASSERT_EQ(library_events.size(), 5u);
	EXPECT_EQ(library_events[3].name, "deinitialize");
	EXPECT_EQ(library_events[3].value, 1);
	EXPECT_EQ(library_events[4].value, 0);
}

TEST_F(NativeExtensionTest, MissingOrFailingEntryFunctionsLoadNothing) {
	struct Case {
		const char *entry;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ "no_such_entry", { "Can't resolve symbol no_such_entry, error: \"", "ZVExtension entry point 'no_such_entry' not found in library " } },
		{ "zorvo_test_extension_init_fails", { "ZVExtension initialization function 'zorvo_test_extension_init_fails' returned an error." } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.entry);
		write_config("bad.zvextension", c.entry);
		ZVExtensionManager::LoadStatus status = ZVExtensionManager::LOAD_STATUS_OK;
		const std::string reports = capture_reports([&]() { status = manager->load_extension(path("bad.zvextension")); });
		EXPECT_EQ(status, ZVExtensionManager::LOAD_STATUS_FAILED);
		for (const std::string &report : c.reports) {
			EXPECT_NE(reports.find(report), std::string::npos) << reports;
		}
		EXPECT_FALSE(manager->is_extension_loaded(path("bad.zvextension")));
	}
}

TEST_F(NativeExtensionTest, HostLayerOpensACopyWhenAskedAndRemovesItAtClose) {
	std::filesystem::copy_file(built_library, root / "libcopy.so");
	String resolved;
	OS::DynamicLibraryOptions options;
	options.generate_temp_files = true;
	options.r_resolved_path = &resolved;
	void *handle = nullptr;
	ASSERT_EQ(os->open_dynamic_library(path("libcopy.so"), handle, &options), OK);
	EXPECT_NE(handle, nullptr);
	EXPECT_TRUE(std::filesystem::exists(root / "~libcopy.so"));
	// The path used is the original, not the copy.
	EXPECT_EQ(u8(resolved), u8(path("libcopy.so")));

	void *symbol = nullptr;
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "zorvo_test_extension_init", symbol), OK);
	EXPECT_NE(symbol, nullptr);
	// An optional symbol that is missing is not reported.
	std::string reports = capture_reports([&]() { EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "absent", symbol, true), ERR_CANT_RESOLVE); });
	EXPECT_TRUE(reports.empty()) << reports;

	EXPECT_EQ(os->close_dynamic_library(handle), OK);
	EXPECT_FALSE(std::filesystem::exists(root / "~libcopy.so"));

	reports = capture_reports([&]() { EXPECT_EQ(os->open_dynamic_library(path("nothing.so"), handle, nullptr), ERR_FILE_NOT_FOUND); });
	EXPECT_NE(reports.find("Condition \"!FileAccess::exists(path)\" is true. Returning: ERR_FILE_NOT_FOUND"), std::string::npos) << reports;

	write_file("not_a_library.so", "text");
	reports = capture_reports([&]() { EXPECT_EQ(os->open_dynamic_library(path("not_a_library.so"), handle, nullptr), ERR_CANT_OPEN); });
	EXPECT_NE(reports.find("Can't open dynamic library: " + u8(path("not_a_library.so")) + ". Error: "), std::string::npos) << reports;
}

#endif // ZORVO_TEST_EXTENSION_LIBRARY
