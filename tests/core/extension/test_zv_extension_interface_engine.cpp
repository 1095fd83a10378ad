// The engine-service interface functions, looked up by name and called
// through C function types as a library calls them: raw buffer writes and
// reads on a file, native tasks on a worker pool, and the editor's plug-in
// and class documentation hooks.

#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_interface.h"
#include "core/io/file_access.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "tests/core/extension/test_zv_extension_interface_fixture.h"
#include "tests/core/io/scratch_folder_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

typedef void (*StoreBuffer)(void *, const uint8_t *, uint64_t);
typedef uint64_t (*GetBuffer)(const void *, uint8_t *, uint64_t);
typedef int64_t (*AddNativeTask)(void *, void (*)(void *), void *, ZVExtensionBool, const void *);
typedef int64_t (*AddNativeGroupTask)(void *, void (*)(void *, uint32_t), void *, int32_t, int32_t, ZVExtensionBool, const void *);
typedef void (*PluginHook)(const void *);
typedef void (*HelpLoad)(const char *);
typedef void (*HelpLoadWithLength)(const char *, ZVExtensionInt);

std::string loaded_help;
int help_loads = 0;

void record_help(const uint8_t *p_buffer, int32_t p_size) {
	loaded_help.assign(reinterpret_cast<const char *>(p_buffer), size_t(p_size));
	help_loads++;
}

} // namespace

class ExtensionEngineTest : public ScratchFolderTest {
protected:
	ExtensionEngineTest() :
			ScratchFolderTest("zv_ext_engine_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		zvextension_clear_interface_functions();
		zvextension_setup_interface_engine();
		zvextension_setup_interface_editor();
	}
	void TearDown() override {
		zvextension_clear_interface_functions();
		ZVExtensionEditorHelp::editor_help_load_xml_buffer = nullptr;
		ZVExtensionEditorPlugins::pending_classes.clear();
		ScratchFolderTest::TearDown();
	}

	template <typename F>
	static F fn(const char *p_name) {
		return interface_function<F>(p_name);
	}
};

TEST_F(ExtensionEngineTest, TheEightFunctionsAreRegistered) {
	EXPECT_EQ(zvextension_get_interface_function_count(), 8);
	for (const char *name : { "file_access_store_buffer", "file_access_get_buffer", "worker_thread_pool_add_native_group_task",
				 "worker_thread_pool_add_native_task", "editor_add_plugin", "editor_remove_plugin",
				 "editor_help_load_xml_from_utf8_chars", "editor_help_load_xml_from_utf8_chars_and_len" }) {
		EXPECT_NE(zvextension_get_interface_function(StringName(name)), nullptr) << name;
	}
}

TEST_F(ExtensionEngineTest, FileBuffersGoThroughTheFileObject) {
	const uint8_t bytes[] = { 1, 2, 3, 250 };
	{
		Ref<FileAccess> file = FileAccess::open(path("raw.bin"), FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		fn<StoreBuffer>("file_access_store_buffer")(file.ptr(), bytes, sizeof(bytes));
	}
	Ref<FileAccess> file = FileAccess::open(path("raw.bin"), FileAccess::READ);
	ASSERT_TRUE(file.is_valid());
	uint8_t read[8] = {};
	// Asking for more than the file holds reads what there is.
	EXPECT_EQ(fn<GetBuffer>("file_access_get_buffer")(file.ptr(), read, sizeof(read)), sizeof(bytes));
	EXPECT_EQ(read[3], 250);
	EXPECT_EQ(read[4], 0);
	// At the end of the file nothing more comes.
	EXPECT_EQ(fn<GetBuffer>("file_access_get_buffer")(file.ptr(), read, sizeof(read)), 0u);
}

TEST_F(ExtensionEngineTest, NativeTasksRunOnThePool) {
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(2);
	const String description("extension task");

	std::atomic<int> single{ 0 };
	const int64_t task = fn<AddNativeTask>("worker_thread_pool_add_native_task")(
			pool, [](void *p_userdata) { static_cast<std::atomic<int> *>(p_userdata)->fetch_add(1); }, &single, 0, &description);
	EXPECT_GE(task, 0);
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_EQ(single.load(), 1);

	std::atomic<uint32_t> index_sum{ 0 };
	const int64_t group = fn<AddNativeGroupTask>("worker_thread_pool_add_native_group_task")(
			pool, [](void *p_userdata, uint32_t p_index) { static_cast<std::atomic<uint32_t> *>(p_userdata)->fetch_add(p_index + 1); }, &index_sum, 10, 3, 1, &description);
	EXPECT_GE(group, 0);
	pool->wait_for_group_task_completion(group);
	// Every element once: 1 + 2 + ... + 10.
	EXPECT_EQ(index_sum.load(), 55u);

	pool->detach_languages();
	memdelete(pool);
}

TEST_F(ExtensionEngineTest, PluginsWaitForTheEditorAndHelpTakesTheGivenLength) {
	const StringName plugin("ExtensionProbePlugin");
	fn<PluginHook>("editor_add_plugin")(&plugin);
	ASSERT_EQ(ZVExtensionEditorPlugins::pending_classes.size(), 1);
	EXPECT_EQ(ZVExtensionEditorPlugins::pending_classes[0], plugin);
	fn<PluginHook>("editor_remove_plugin")(&plugin);
	EXPECT_EQ(ZVExtensionEditorPlugins::pending_classes.size(), 0);

	ZVExtensionEditorHelp::editor_help_load_xml_buffer = &record_help;
	help_loads = 0;
	const char xml[] = "<class name=\"Probe\"></class>";
	fn<HelpLoad>("editor_help_load_xml_from_utf8_chars")(xml);
	EXPECT_EQ(loaded_help, xml);
	fn<HelpLoadWithLength>("editor_help_load_xml_from_utf8_chars_and_len")(xml, 6);
	EXPECT_EQ(loaded_help, "<class");
	EXPECT_EQ(help_loads, 2);
}
