#include "core/config/project_settings.h"

#include "core/object/callable_mp.h"
#include "core/object/message_queue.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "../object/report_capture.h"
#include "../os/headless_test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class SettingsListener : public Object {
	ZVCLASS(SettingsListener, Object);

public:
	ProjectSettings *settings = nullptr;
	std::vector<std::vector<std::string>> emissions;
	bool saw_group = false;

	void on_changed() {
		std::vector<std::string> names;
		for (const String &name : settings->get_changed_settings()) {
			names.push_back(text_of(name));
		}
		emissions.push_back(names);
		saw_group = settings->check_changed_settings_in_group("display/");
	}
};

class ProjectSettingsTest : public ObjectModelTest {
protected:
	// The store starts with the engine's built-in settings; each of them
	// was created by a set, so the project's own settings are numbered from
	// the custom base plus this count, and definitions made later continue
	// the built-in numbers from it.
	static constexpr int32_t BUILTIN_COUNT = 119;

	TestOS *os = nullptr;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		os = memnew(TestOS);
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(os);
		ObjectModelTest::TearDown();
	}
};

TEST_F(ProjectSettingsTest, SetGetAndRemove) {
	EXPECT_FALSE(settings->has_setting("my_game/title"));
	EXPECT_EQ(settings->get_setting("my_game/title", "fallback"), Variant("fallback"));
	const uint32_t start = settings->get_version();

	settings->set_setting("my_game/title", "Game");
	EXPECT_TRUE(settings->has_setting("my_game/title"));
	EXPECT_EQ(settings->get_setting("my_game/title"), Variant("Game"));
	EXPECT_EQ(settings->get_version(), start + 1);
	EXPECT_EQ(settings->get_order("my_game/title"), ProjectSettings::CUSTOM_ORDER_BASE + BUILTIN_COUNT);
	EXPECT_FALSE(settings->is_builtin_setting("my_game/title"));

	// An equal value changes nothing.
	settings->set_setting("my_game/title", "Game");
	EXPECT_EQ(settings->get_version(), start + 1);

	// Setting a built-in one keeps its built-in number.
	settings->set_setting("application/config/name", "Game");
	EXPECT_EQ(settings->get_version(), start + 2);
	EXPECT_EQ(settings->get_order("application/config/name"), 0);
	settings->set_setting("application/config/name", "");

	settings->set_setting("second", 2);
	EXPECT_EQ(settings->get_order("second"), ProjectSettings::CUSTOM_ORDER_BASE + BUILTIN_COUNT + 1);

	// Nil removes, and counts as a change even for an absent name.
	settings->set_setting("second", Variant());
	EXPECT_FALSE(settings->has_setting("second"));
	settings->set_setting("never_there", Variant());
	EXPECT_EQ(settings->get_version(), start + 6);

	// Custom features feed the feature tags and are not stored.
	settings->set_setting("_custom_features", "alpha,,beta gamma");
	EXPECT_FALSE(settings->has_setting("_custom_features"));
	EXPECT_TRUE(settings->has_custom_feature("alpha"));
	EXPECT_TRUE(settings->has_custom_feature(""));
	EXPECT_TRUE(settings->has_custom_feature("beta gamma"));
	EXPECT_TRUE(os->has_feature("alpha"));
	EXPECT_FALSE(os->has_feature("beta"));
}

TEST_F(ProjectSettingsTest, FeatureOverridesPickTheFirstPresentTag) {
	settings->set_setting("display/width", 1920);
	settings->set_setting("display/width.mobile", 720);
	settings->set_setting("display/width.pc", 1280);
	settings->set_setting("display/width.editor", 1600);
	// "pc" is the test OS's own feature and was recorded before "editor".
	EXPECT_EQ(settings->get_setting_with_override("display/width"), Variant(1280));
	// A removed override falls through to the next present one.
	settings->set_setting("display/width.pc", Variant());
	EXPECT_EQ(settings->get_setting_with_override("display/width"), Variant(1600));
	// The plain read ignores overrides.
	EXPECT_EQ(settings->get_setting("display/width"), Variant(1920));

	Vector<String> features;
	features.push_back("mobile");
	EXPECT_EQ(settings->get_setting_with_override_and_custom_features("display/width", features), Variant(720));

	// Several tags in one name each select it; a dot in a folder makes a
	// strange base but is recorded all the same.
	settings->set_setting("a/b.x.pc", 5);
	EXPECT_EQ(settings->get_setting_with_override("a/b"), Variant(5));
	settings->set_setting("some.dir/key", 1);
	EXPECT_TRUE(settings->has_setting("some.dir/key"));

	const std::string missing = capture_reports([&] { EXPECT_EQ(settings->get_setting_with_override("nope"), Variant()); });
	EXPECT_NE(missing.find("Property not found: 'nope'."), std::string::npos) << missing;
	const std::string missing_custom = capture_reports([&] { settings->get_setting_with_override_and_custom_features("nope", features); });
	EXPECT_NE(missing_custom.find("Property not found: nope"), std::string::npos) << missing_custom;
}

TEST_F(ProjectSettingsTest, DefinitionsRecordDefaultsAndBuiltinOrder) {
	// A value from the project file stays; the default is recorded beside it.
	settings->set_setting("rendering/quality", 3);
	EXPECT_EQ(_GLOBAL_DEF("rendering/quality", 1, true, false, true, false), Variant(3));
	EXPECT_EQ(settings->get_order("rendering/quality"), BUILTIN_COUNT);
	EXPECT_TRUE(settings->is_builtin_setting("rendering/quality"));
	EXPECT_EQ(settings->property_get_revert("rendering/quality"), Variant(1));

	EXPECT_EQ(GLOBAL_DEF("physics/ticks", 60), Variant(60));
	EXPECT_EQ(settings->get_order("physics/ticks"), BUILTIN_COUNT + 1);
	// A second definition keeps the first number.
	GLOBAL_DEF("rendering/quality", 1);
	EXPECT_EQ(settings->get_order("rendering/quality"), BUILTIN_COUNT);

	// The recorded default is a copy of the container passed in.
	Array list;
	list.push_back(1);
	GLOBAL_DEF("list/setting", list);
	list.push_back(2);
	EXPECT_TRUE(settings->property_can_revert("list/setting"));
	EXPECT_EQ(Array(settings->property_get_revert("list/setting")).size(), 1);
	settings->set_setting(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX + "x", 1);
	EXPECT_FALSE(settings->property_can_revert(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX + "x"));
	EXPECT_EQ(text_of(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX), "editor_overrides/");
	EXPECT_TRUE(settings->has_editor_setting_override("x"));

	PropertyInfo info(Variant::INT, "info/setting", PROPERTY_HINT_RANGE, "0,10");
	EXPECT_EQ(GLOBAL_DEF_INFO(info, 4), Variant(4));
	ASSERT_TRUE(settings->get_custom_property_info().has(StringName("info/setting")));
	EXPECT_EQ(settings->get_custom_property_info()[StringName("info/setting")].hint, PROPERTY_HINT_RANGE);

	const std::string unknown = capture_reports([&] {
		settings->set_order("ghost", 3);
		EXPECT_EQ(settings->get_order("ghost"), -1);
		EXPECT_TRUE(settings->is_builtin_setting("ghost"));
		settings->set_custom_property_info(PropertyInfo(Variant::INT, "ghost"));
	});
	EXPECT_NE(unknown.find("Condition \"!props.has(p_name)\" is true. | Request for nonexistent project setting: 'ghost'."), std::string::npos) << unknown;
	EXPECT_NE(unknown.find("Condition \"!props.has(p_name)\" is true. Returning: -1 | Request for nonexistent project setting: 'ghost'."), std::string::npos) << unknown;
	EXPECT_NE(unknown.find("Condition \"!props.has(prop_name)\" is true."), std::string::npos) << unknown;

	settings->add_hidden_prefix("internal/");
	const std::string twice = capture_reports([&] { settings->add_hidden_prefix("internal/"); });
	EXPECT_NE(twice.find("Hidden prefix 'internal/' already exists."), std::string::npos) << twice;
}

TEST_F(ProjectSettingsTest, CachedReadsReloadAfterAnyChange) {
	settings->set_setting("cached/value", 7);
	auto read = [] { return GLOBAL_GET_CACHED(int, "cached/value"); };
	EXPECT_EQ(read(), 7);
	// A metadata change leaves the cache alone; a set reloads it.
	settings->set_setting("cached/value", 9);
	EXPECT_EQ(read(), 9);
}

TEST_F(ProjectSettingsTest, AutoloadsAndGlobalGroupsFollowTheirSettings) {
	settings->set_setting("autoload/A", "*res://a.tscn");
	settings->set_setting("autoload/B", "res://b/../b.zv");
	settings->set_setting("autoload/C", "res://c.tscn");
	std::vector<std::string> names;
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : settings->get_autoloads()) {
		names.push_back(text_of(E.key));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "A", "B", "C" }));
	EXPECT_TRUE(settings->get_autoload("A").is_singleton);
	EXPECT_EQ(text_of(settings->get_autoload("A").path), "res://a.tscn");
	EXPECT_EQ(text_of(settings->get_autoload("B").path), "res://b.zv");

	settings->set_setting("autoload_prepend/B", "res://b2.zv");
	names.clear();
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : settings->get_autoloads()) {
		names.push_back(text_of(E.key));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "B", "A", "C" }));

	settings->set_setting("autoload/A", Variant());
	EXPECT_FALSE(settings->has_autoload("A"));
	const std::string missing = capture_reports([&] {
		settings->remove_autoload("A");
		EXPECT_TRUE(settings->get_autoload("A").path.is_empty());
		settings->add_autoload(ProjectSettings::AutoloadInfo());
	});
	EXPECT_NE(missing.find("Trying to remove non-existent autoload."), std::string::npos) << missing;
	EXPECT_NE(missing.find("Trying to get non-existent autoload."), std::string::npos) << missing;
	EXPECT_NE(missing.find("Trying to add autoload with no name."), std::string::npos) << missing;

	settings->set_setting("global_group/enemies", "Things that bite");
	EXPECT_TRUE(settings->has_global_group("enemies"));
	EXPECT_EQ(text_of(settings->get_global_groups()[StringName("enemies")]), "Things that bite");
	// Removing a group that was never routed prints nothing.
	EXPECT_EQ(capture_reports([&] { settings->set_setting("global_group/ghosts", Variant()); }), "");
}

TEST_F(ProjectSettingsTest, ChangesAreAnnouncedOncePerFlush) {
	MessageQueue *queue = memnew(MessageQueue);
	SettingsListener *listener = memnew(SettingsListener);
	listener->settings = settings;
	settings->connect("settings_changed", callable_mp(listener, &SettingsListener::on_changed));

	// The built-in definitions were noted while no queue existed; they wait
	// for the first emission, ahead of later names.
	std::vector<std::string> expected;
	for (const String &name : settings->get_changed_settings()) {
		expected.push_back(text_of(name));
	}
	ASSERT_EQ(expected.size(), size_t(BUILTIN_COUNT));

	// Before the queue's first message nothing can be scheduled; the name
	// waits for the next emission.
	settings->set_setting("early", 1);
	queue->push_callablep(callable_mp(listener, &SettingsListener::on_changed), nullptr, 0);
	queue->flush();
	ASSERT_EQ(listener->emissions.size(), 1u);
	listener->emissions.clear();

	settings->set_setting("display/a", 1);
	settings->set_setting("other/b", 2);
	settings->set_setting("display/a", 3);
	queue->flush();
	ASSERT_EQ(listener->emissions.size(), 1u);
	expected.insert(expected.end(), { "early", "display/a", "other/b" });
	EXPECT_EQ(listener->emissions[0], expected);
	EXPECT_TRUE(listener->saw_group);
	EXPECT_TRUE(settings->get_changed_settings().is_empty());

	queue->flush();
	EXPECT_EQ(listener->emissions.size(), 1u);

	// A round without "display/" names is not in that group.
	settings->set_setting("other/b", 5);
	settings->set_setting("display/a", 3);
	queue->flush();
	ASSERT_EQ(listener->emissions.size(), 2u);
	EXPECT_EQ(listener->emissions[1], (std::vector<std::string>{ "other/b" }));
	EXPECT_FALSE(listener->saw_group);

	memdelete(listener);
	memdelete(queue);
}

} // namespace
