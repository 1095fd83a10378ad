// The OS operations that read the running project's settings and the
// engine's frame settings.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/file_access_os.h"
#include "core/io/json.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "headless_test_os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A clock that moves only when the OS sleeps or the test says so.
class PacingOS : public TestOS {
public:
	mutable std::vector<uint32_t> delays;
	mutable uint64_t clock = 0;

	void delay_usec(uint32_t p_usec) const override {
		delays.push_back(p_usec);
		clock += p_usec;
	}
	uint64_t get_ticks_usec() const override { return clock; }

	// User data folders live under a real folder of the test's.
	String data_root;
	String resolve_user_data_dir(const String &p_user_dir) const override { return data_root.path_join(p_user_dir); }
};

class OSProjectTest : public ObjectModelTest {
protected:
	PacingOS *os = nullptr;
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		os = memnew(PacingOS);
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(engine);
		memdelete(os);
		ObjectModelTest::TearDown();
	}
};

TEST_F(OSProjectTest, UserDataAndResourceFoldersComeFromTheSettings) {
	os->data_root = "base";
	settings->set_setting("application/config/name", "My Game...");
	settings->set_setting("application/config/use_custom_user_dir", false);
	settings->set_setting("application/config/custom_user_dir_name", "");
	EXPECT_EQ(text_of(os->get_user_data_dir()), "base/" + text_of(os->get_engine_dir_name()) + "/app_userdata/My Game");

	settings->set_setting("application/config/use_custom_user_dir", true);
	settings->set_setting("application/config/custom_user_dir_name", "Studio/Game");
	EXPECT_EQ(text_of(os->get_user_data_dir()), "base/Studio/Game");
	// A custom name that cleans down to nothing falls back to the project's.
	settings->set_setting("application/config/custom_user_dir_name", "   ");
	EXPECT_EQ(text_of(os->get_user_data_dir()), "base/My Game");

	settings->set_resource_path("C:/projects/game");
	EXPECT_EQ(text_of(os->get_resource_dir()), "C:/projects/game");
}

TEST_F(OSProjectTest, MemoryInfoIsUnknownInTheBase) {
	const Dictionary info = os->get_memory_info();
	const char *keys[] = { "physical", "free", "available", "stack" };
	ASSERT_EQ(info.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(text_of(String(info.keys()[i])), keys[i]);
		EXPECT_EQ(int64_t(info[keys[i]]), -1);
	}
	EXPECT_TRUE(os->execute_with_pipe("prog", Vector<String>()).is_empty());
}

TEST_F(OSProjectTest, FramePacingHoldsTheMaximumRate) {
	// Without a cap only the fixed delay applies.
	engine->set_frame_delay(3);
	os->add_frame_delay(true, false);
	EXPECT_EQ(os->delays, (std::vector<uint32_t>{ 3000 }));
	EXPECT_EQ(os->get_frame_delay(true), 3000u);

	engine->set_frame_delay(0);
	engine->set_max_fps(100);
	os->delays.clear();
	os->clock = 0;
	os->add_frame_delay(true, false);
	EXPECT_EQ(os->delays, (std::vector<uint32_t>{ 10000 }));
	EXPECT_EQ(os->get_frame_delay(true), 10000u);

	// A late frame: no sleep, and the deadline moves up to one step behind.
	os->delays.clear();
	os->clock += 50000;
	os->add_frame_delay(true, false);
	EXPECT_TRUE(os->delays.empty());
	os->add_frame_delay(true, false);
	EXPECT_TRUE(os->delays.empty());
	os->add_frame_delay(true, false);
	EXPECT_EQ(os->delays, (std::vector<uint32_t>{ 10000 }));

	// The editor is never capped; low-processor mode sleeps at least its pace.
	engine->set_editor_hint(true);
	os->delays.clear();
	os->add_frame_delay(true, false);
	EXPECT_TRUE(os->delays.empty());
	os->set_low_processor_usage_mode(true);
	os->set_low_processor_usage_mode_sleep_usec(6944);
	EXPECT_EQ(os->get_frame_delay(true), 6944u);
	engine->set_editor_hint(false);
	EXPECT_EQ(os->get_frame_delay(true), 10000u);
	os->add_frame_delay(true, false);
	ASSERT_EQ(os->delays.size(), 1u);
	EXPECT_EQ(os->delays[0], 10000u);
}

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempFolder {
	fs::path root;
	TempFolder() {
		const std::string unique = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
		root = fs::temp_directory_path() / ("zorvo_os_" + unique);
		fs::create_directories(root);
	}
	~TempFolder() {
		std::error_code ec;
		fs::remove_all(root, ec);
	}
	String path() const { return FileAccessOS::from_native(root); }
};

TEST_F(OSProjectTest, UserDataFolderAndRecoveryLock) {
	TempFolder temp;
	os->data_root = temp.path();
	settings->set_setting("application/config/name", "Lock Test");
	settings->set_setting("application/config/use_custom_user_dir", true);
	settings->set_setting("application/config/custom_user_dir_name", "nested/data");
	const String dir = os->get_user_data_dir();
	EXPECT_FALSE(fs::exists(temp.root / "nested" / "data"));
	os->ensure_user_data_dir();
	EXPECT_TRUE(fs::is_directory(temp.root / "nested" / "data"));
	// A second call finds the folder and does nothing.
	os->ensure_user_data_dir();

	const fs::path lock = temp.root / "nested" / "data" / ".recovery_mode_lock";
	os->create_recovery_mode_lock();
	ASSERT_TRUE(fs::exists(lock));
	EXPECT_EQ(fs::file_size(lock), 0u);
	os->remove_recovery_mode_lock();
	EXPECT_FALSE(fs::exists(lock));
	// Recovery mode makes no lock; removing a missing lock is quiet.
	engine->set_recovery_mode_hint(true);
	os->create_recovery_mode_lock();
	EXPECT_FALSE(fs::exists(lock));
	os->remove_recovery_mode_lock();
}

TEST_F(OSProjectTest, BenchmarkReportGoesToTheFileAsJson) {
	TempFolder temp;
	const String file = temp.path().path_join("bench.json");
	os->benchmark_begin_measure("Startup", "Core");
	os->clock += 1500;
	os->benchmark_end_measure("Startup", "Core");
	os->set_benchmark_file(file);
	// Without the switch nothing is written.
	os->benchmark_dump();
	EXPECT_FALSE(FileAccess::exists(file));

	os->set_use_benchmark(true);
	os->benchmark_dump();
	const String text = FileAccess::get_file_as_string(file);
	const Variant parsed = JSON::parse_string(text);
	ASSERT_EQ(parsed.get_type(), Variant::DICTIONARY);
	const Dictionary marks = parsed;
	ASSERT_TRUE(marks.has("[Startup] Core"));
	EXPECT_DOUBLE_EQ(double(marks["[Startup] Core"]), 0.0015);
	EXPECT_NE(text.find("\t"), -1); // Indented with tabs.
}

} // namespace
