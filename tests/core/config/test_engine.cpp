#include "core/config/engine.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "../object/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

class EngineTest : public ObjectModelTest {
protected:
	Engine *engine = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		engine = memnew(Engine);
	}
	void TearDown() override {
		memdelete(engine);
		ObjectModelTest::TearDown();
	}
};

TEST_F(EngineTest, OnlyTheLatestInstanceIsTheSingleton) {
	EXPECT_EQ(Engine::get_singleton(), engine);
	Engine *second = memnew(Engine);
	EXPECT_EQ(Engine::get_singleton(), second);
	memdelete(second);
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	// Destroying an instance that is not the singleton leaves it alone.
	Engine *third = memnew(Engine);
	Engine *fourth = memnew(Engine);
	memdelete(third);
	EXPECT_EQ(Engine::get_singleton(), fourth);
	memdelete(fourth);
}

TEST_F(EngineTest, DerivedValuesFollowTheGameSpeed) {
	struct Case {
		double speed;
		int ticks;
		int steps;
	};
	const Case cases[] = {
		{ 1.0, 60, 8 },
		{ 0.5, 30, 8 },
		{ 4.0, 240, 32 },
		{ 1.0 / 16.0, 3, 8 },
		{ 0.001, 1, 8 },
		{ 1.1, 66, 8 },
	};
	for (const Case &c : cases) {
		engine->set_game_speed_scale(c.speed);
		EXPECT_EQ(engine->get_effective_physics_ticks_per_second(), c.ticks) << c.speed;
		EXPECT_EQ(engine->get_effective_max_physics_steps_per_frame(), c.steps) << c.speed;
	}

	engine->set_game_speed_scale(2.0);
	engine->set_time_scale(0.5);
	EXPECT_DOUBLE_EQ(engine->get_effective_time_scale(), 1.0);
	EXPECT_EQ(engine->get_effective_physics_ticks_per_second(), 120);

	engine->set_time_suspended(true);
	EXPECT_EQ(engine->get_time_scale(), 0.0);
	EXPECT_EQ(engine->get_effective_time_scale(), 0.0);
	engine->set_time_suspended(false);
	EXPECT_DOUBLE_EQ(engine->get_time_scale(), 0.5);
	EXPECT_DOUBLE_EQ(engine->get_effective_time_scale(), 1.0);
}

TEST_F(EngineTest, RejectedAndClampedSettings) {
	engine->set_game_speed_scale(2.0);
	const std::string zero_rate = capture_reports([&] { engine->set_physics_ticks_per_second(0); });
	EXPECT_NE(zero_rate.find("Condition \"p_ips <= 0\" is true. | Engine iterations per second must be greater than 0."), std::string::npos) << zero_rate;
	EXPECT_EQ(engine->get_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine->get_effective_physics_ticks_per_second(), 120);

	const std::string negative_steps = capture_reports([&] { engine->set_max_physics_steps_per_frame(-1); });
	EXPECT_NE(negative_steps.find("Condition \"p_max_physics_steps <= 0\" is true. | Maximum number of physics steps per frame must be greater than 0."), std::string::npos) << negative_steps;
	EXPECT_EQ(engine->get_max_physics_steps_per_frame(), 8);
	EXPECT_EQ(engine->get_effective_max_physics_steps_per_frame(), 16);

	engine->set_max_fps(-10);
	EXPECT_EQ(engine->get_max_fps(), 0);
	engine->set_audio_output_latency(0);
	EXPECT_EQ(engine->get_audio_output_latency(), 1);
	engine->set_audio_output_latency(-5);
	EXPECT_EQ(engine->get_audio_output_latency(), 1);
	engine->set_physics_jitter_fix(-0.1);
	EXPECT_EQ(engine->get_physics_jitter_fix(), 0.0);
	engine->set_physics_jitter_fix(std::numeric_limits<double>::quiet_NaN());
	EXPECT_TRUE(std::isnan(engine->get_physics_jitter_fix()));
}

TEST_F(EngineTest, SeventhSynchronisingFrameInARowWarns) {
	for (int frame = 1; frame <= 6; frame++) {
		EXPECT_FALSE(engine->notify_server_sync()) << frame;
		engine->increment_frames_drawn();
	}
	EXPECT_TRUE(engine->notify_server_sync());
	engine->increment_frames_drawn();
	// A frame without synchronisation resets the count.
	engine->increment_frames_drawn();
	EXPECT_FALSE(engine->notify_server_sync());
	EXPECT_EQ(engine->get_frames_drawn(), 8u);
}

TEST_F(EngineTest, SingletonRegistry) {
	Object *first = memnew(Object);
	Object *second = memnew(Object);

	engine->add_singleton(Engine::Singleton("Alpha", first));
	const std::string twice = capture_reports([&] { engine->add_singleton(Engine::Singleton("Alpha", second)); });
	EXPECT_NE(twice.find("Condition \"singleton_ptrs.has(p_singleton.name)\" is true. | Can't register singleton 'Alpha' because it already exists."), std::string::npos) << twice;
	EXPECT_EQ(engine->get_singleton_object("Alpha"), first);

	// A null object is a valid entry.
	engine->add_singleton(Engine::Singleton("Empty", nullptr));
	EXPECT_TRUE(engine->has_singleton("Empty"));
	EXPECT_EQ(capture_reports([&] { EXPECT_EQ(engine->get_singleton_object("Empty"), nullptr); }), "");

	Engine::Singleton editor_entry("EditorOnly", second);
	editor_entry.editor_only = true;
	engine->add_singleton(editor_entry);
	EXPECT_TRUE(engine->has_singleton("EditorOnly"));
	const std::string outside = capture_reports([&] { EXPECT_EQ(engine->get_singleton_object("EditorOnly"), nullptr); });
	EXPECT_NE(outside.find("Method/function failed. Returning: nullptr | Can't retrieve singleton 'EditorOnly' outside of editor."), std::string::npos) << outside;
	List<Engine::Singleton> visible;
	engine->get_singletons(&visible);
	EXPECT_EQ(visible.size(), 2);
	engine->set_editor_hint(true);
	EXPECT_EQ(engine->get_singleton_object("EditorOnly"), second);
	visible.clear();
	engine->get_singletons(&visible);
	EXPECT_EQ(visible.size(), 3);
	engine->set_editor_hint(false);

	const std::string missing = capture_reports([&] { EXPECT_EQ(engine->get_singleton_object("Nope"), nullptr); });
	EXPECT_NE(missing.find("Condition \"!E\" is true. Returning: nullptr | Failed to retrieve non-existent singleton 'Nope'."), std::string::npos) << missing;
	const std::string missing_flag = capture_reports([&] { EXPECT_FALSE(engine->is_singleton_user_created("Nope")); });
	EXPECT_NE(missing_flag.find("Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false"), std::string::npos) << missing_flag;
	const std::string missing_remove = capture_reports([&] { engine->remove_singleton("Nope"); });
	EXPECT_NE(missing_remove.find("Condition \"!singleton_ptrs.has(p_name)\" is true."), std::string::npos) << missing_remove;

	// A removed name may be registered again and then comes last.
	engine->remove_singleton("Alpha");
	EXPECT_FALSE(engine->has_singleton("Alpha"));
	Engine::Singleton again("Alpha", second);
	again.user_created = true;
	engine->add_singleton(again);
	EXPECT_TRUE(engine->is_singleton_user_created("Alpha"));
	EXPECT_TRUE(engine->is_singleton_editor_only("EditorOnly"));
	visible.clear();
	engine->get_singletons(&visible);
	ASSERT_EQ(visible.size(), 2);
	EXPECT_EQ(visible.back()->get().name, StringName("Alpha"));
	EXPECT_EQ(visible.back()->get().ptr, second);

	// A counted singleton is registered with a warning.
	Ref<RefCounted> counted;
	counted.instantiate();
	const std::string counted_report = capture_reports([&] { engine->add_singleton(Engine::Singleton("Counted", counted.ptr())); });
	EXPECT_NE(counted_report.find("RefCounted singleton 'Counted' will be disallowed soon"), std::string::npos) << counted_report;
	EXPECT_TRUE(engine->has_singleton("Counted"));

	memdelete(first);
	memdelete(second);
}

TEST_F(EngineTest, BuildInformation) {
	const Dictionary version = engine->get_version_info();
	const Array keys = version.keys();
	const char *expected_keys[] = { "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" };
	ASSERT_EQ(keys.size(), 9);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(String(keys[i]), String(expected_keys[i]));
	}
	EXPECT_EQ(int64_t(version["hex"]), 0x040702);
	EXPECT_EQ(String(version["string"]), String("4.7.2-stable (kilna)"));
	const String hash = version["hash"];
	EXPECT_TRUE(hash == "unknown" || hash.length() == 40) << hash.utf8().get_data();
	EXPECT_EQ(engine->get_architecture_name(), String("x86_64"));

	const Array donor_keys = engine->get_donor_info().keys();
	ASSERT_EQ(donor_keys.size(), 8);
	EXPECT_EQ(String(donor_keys[0]), String("patrons"));
	EXPECT_EQ(String(donor_keys[7]), String("gold_members"));
	EXPECT_EQ(engine->get_author_info().keys().size(), 4);

	const Array copyright = engine->get_copyright_info();
	ASSERT_FALSE(copyright.is_empty());
	EXPECT_EQ(copyright.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	const Dictionary first = copyright[0];
	const Array parts = first["parts"];
	ASSERT_FALSE(parts.is_empty());
	const Dictionary part = parts[0];
	const Array part_keys = part.keys();
	ASSERT_EQ(part_keys.size(), 3);
	EXPECT_EQ(String(part_keys[0]), String("files"));
	EXPECT_EQ(String(part_keys[2]), String("license"));
	// Every licence a component names has its text.
	const Dictionary licenses = engine->get_license_info();
	for (int i = 0; i < copyright.size(); i++) {
		const Dictionary component = copyright[i];
		const Array component_parts = component["parts"];
		for (int j = 0; j < component_parts.size(); j++) {
			const Dictionary component_part = component_parts[j];
			EXPECT_TRUE(licenses.has(component_part["license"])) << String(component_part["license"]).utf8().get_data();
		}
	}
	EXPECT_FALSE(engine->get_license_text().is_empty());
}

} // namespace
