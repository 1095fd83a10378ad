#include "core/config/project_settings.h"

#include "core/object/method_info.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string u8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// Reaches the settings' own part of the property list, without the entries
// every object lists.
struct SettingsListAccess : ProjectSettings {
	static List<PropertyInfo> list(const ProjectSettings *p_settings) {
		void (ProjectSettings::*hook)(List<PropertyInfo> *) const = &SettingsListAccess::_get_property_list;
		List<PropertyInfo> result;
		(p_settings->*hook)(&result);
		return result;
	}
};

class ProjectSettingsPropertyListTest : public ObjectModelTest {
protected:
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		ObjectModelTest::TearDown();
	}

	void add(const char *p_name, const Variant &p_value, int p_order) {
		settings->set_setting(p_name, p_value);
		settings->set_order(p_name, p_order);
	}

	std::vector<std::string> names() const {
		std::vector<std::string> result;
		for (const PropertyInfo &info : SettingsListAccess::list(settings)) {
			result.push_back(u8(info.name));
		}
		return result;
	}

	PropertyInfo info_of(const char *p_name) const {
		for (const PropertyInfo &info : SettingsListAccess::list(settings)) {
			if (info.name == p_name) {
				return info;
			}
		}
		ADD_FAILURE() << p_name << " is not listed";
		return PropertyInfo();
	}
};

TEST_F(ProjectSettingsPropertyListTest, FreshStoreListsTheBuiltinsInBuiltinOrder) {
	// Built-in numbers are dense from 0 and feature-tagged built-ins are
	// defined right after their base, so the list position is the number.
	const List<PropertyInfo> listed = SettingsListAccess::list(settings);
	ASSERT_EQ(listed.size(), 119);
	int position = 0;
	for (const PropertyInfo &info : listed) {
		SCOPED_TRACE(u8(info.name));
		EXPECT_EQ(settings->get_order(info.name), position);
		position++;
	}
	EXPECT_EQ(u8(listed.front()->get().name), "application/config/name");
	EXPECT_EQ(u8(listed.back()->get().name), "navigation/3d/warnings/navmesh_cell_size_mismatch");

	// An object that is not the engine's store starts empty and lists nothing.
	ProjectSettings *free_standing = memnew(ProjectSettings(String()));
	EXPECT_TRUE(SettingsListAccess::list(free_standing).is_empty());
	memdelete(free_standing);
}

TEST_F(ProjectSettingsPropertyListTest, OrderNumbersNamesAndOverridePlacement) {
	// The built-in settings hold 0 to 118; "first" goes before them, the
	// other bases after them.
	const std::vector<std::string> builtins = names();
	add("late", 1, 1050);
	add("first", 1, -3);
	add("Zeta", 1, 1010);
	add("alpha", 1, 1010);
	add("x/y_2", 1, 1010);
	add("x/y", 1, 1010);
	// Overrides follow their base whatever their own order number, in the
	// order the store enumerates them.
	add("late.windows", 1, -100);
	add("late.linux", 1, -99);
	// An override of an override is not listed at all.
	add("late.windows.editor", 1, 0);
	// No base setting: listed on its own.
	add("orphan.tag", 1, 1020);
	add("orphan.tag.more", 1, -50);
	// The last dot lies in an earlier path segment.
	add("some", 1, 1030);
	add("some.dir/key", 1, -200);

	std::vector<std::string> expected = { "first" };
	expected.insert(expected.end(), builtins.begin(), builtins.end());
	expected.insert(expected.end(), { "Zeta", "alpha", "x/y", "x/y_2", "orphan.tag", "orphan.tag.more", "some", "some.dir/key", "late" });
	List<PropertyInfo> listed = SettingsListAccess::list(settings);
	std::vector<std::string> got;
	for (const PropertyInfo &info : listed) {
		got.push_back(u8(info.name));
	}
	ASSERT_EQ(got.size(), expected.size() + 2);
	EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + expected.size()), expected);
	// The overrides of "late" come last, in the store's enumeration order
	// rather than by their order numbers.
	std::vector<std::string> tail(got.begin() + expected.size(), got.end());
	EXPECT_TRUE((tail == std::vector<std::string>{ "late.linux", "late.windows" }) || (tail == std::vector<std::string>{ "late.windows", "late.linux" }));
}

TEST_F(ProjectSettingsPropertyListTest, UsageFlags) {
	// The store hides "input/" from the start.
	struct Case {
		const char *name;
		bool internal;
		bool basic;
		bool restart;
		uint32_t usage;
	};
	const Case cases[] = {
		{ "plain/value", false, false, false, PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR },
		{ "input/internal", true, false, false, PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL },
		{ "input/basic", false, true, false, 134217730u },
		{ "plain/basic_restart", false, true, true, 6u | 2048u | 134217728u },
		{ "plain/internal_restart", true, false, true, PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_RESTART_IF_CHANGED },
		// A hidden prefix is a plain text prefix, not a path segment.
		{ "input/x.tag", false, false, false, PROPERTY_USAGE_STORAGE },
	};
	for (const Case &c : cases) {
		settings->set_setting(c.name, 1);
		settings->set_as_internal(c.name, c.internal);
		settings->set_as_basic(c.name, c.basic);
		settings->set_restart_if_changed(c.name, c.restart);
	}
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(info_of(c.name).usage, c.usage);
	}
}

TEST_F(ProjectSettingsPropertyListTest, CustomInformationAndOverridesInheritingIt) {
	add("gfx/mode", 3, 1);
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, "gfx/mode", PROPERTY_HINT_ENUM, "A,B,C", PROPERTY_USAGE_NO_EDITOR, "Node"));
	settings->set_as_basic("gfx/mode", true);
	add("gfx/mode.mobile", 1.5, 2);
	settings->set_as_internal("gfx/mode.mobile", true);
	add("gfx/mode.web", 7, 3);
	settings->set_custom_property_info(PropertyInfo(Variant::INT, "gfx/mode.web", PROPERTY_HINT_RANGE, "0,9"));
	add("gfx/plain.tag", 1, 4);

	// The custom type and hint win over the value's type; usage is computed.
	const PropertyInfo base = info_of("gfx/mode");
	EXPECT_EQ(base.type, Variant::STRING);
	EXPECT_EQ(base.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(u8(base.hint_string), "A,B,C");
	EXPECT_EQ(base.class_name, StringName("Node"));
	EXPECT_EQ(base.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_EDITOR_BASIC_SETTING));

	// An override without information of its own takes its base's.
	const PropertyInfo mobile = info_of("gfx/mode.mobile");
	EXPECT_EQ(mobile.type, Variant::STRING);
	EXPECT_EQ(mobile.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(u8(mobile.hint_string), "A,B,C");
	EXPECT_EQ(mobile.class_name, StringName("Node"));
	EXPECT_EQ(mobile.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));

	const PropertyInfo web = info_of("gfx/mode.web");
	EXPECT_EQ(web.type, Variant::INT);
	EXPECT_EQ(web.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(u8(web.hint_string), "0,9");

	// Neither has information: the plain form with the value's type.
	const PropertyInfo plain = info_of("gfx/plain.tag");
	EXPECT_EQ(plain.type, Variant::INT);
	EXPECT_EQ(plain.hint, PROPERTY_HINT_NONE);
	EXPECT_TRUE(plain.hint_string.is_empty());
	EXPECT_EQ(plain.class_name, StringName());
}

TEST_F(ProjectSettingsPropertyListTest, EditorOverridesTakeTheEditorSettingsHints) {
	const String name = ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX + "text/font_size";
	settings->set_setting(name, 14);
	settings->set_as_basic(name, true);

	// A running game has no editor settings: the plain form.
	PropertyInfo info = info_of(u8(name).c_str());
	EXPECT_EQ(info.type, Variant::INT);
	EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_EDITOR_BASIC_SETTING));

	HashMap<String, PropertyInfo> editor_infos;
	editor_infos["text/font_size"] = PropertyInfo(Variant::FLOAT, "text/font_size", PROPERTY_HINT_RANGE, "8,64,1", PROPERTY_USAGE_EDITOR, "Font");
	settings->set_editor_setting_infos(editor_infos);
	info = info_of(u8(name).c_str());
	EXPECT_EQ(info.type, Variant::INT);
	EXPECT_EQ(info.class_name, StringName());
	EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(u8(info.hint_string), "8,64,1");
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_EDITOR));
}

TEST_F(ProjectSettingsPropertyListTest, ObjectPropertyListEndsWithTheSettings) {
	add("b/two", 2, 2002);
	add("a/one", 1, 2001);
	List<PropertyInfo> all;
	settings->get_property_list(&all);
	std::vector<std::string> got;
	for (const PropertyInfo &info : all) {
		got.push_back(u8(info.name));
	}
	// All the settings, built-in ones first, come as one run after whatever
	// the class lists first.
	const std::vector<std::string> expected = names();
	ASSERT_EQ(expected.size(), 121u);
	EXPECT_EQ(std::vector<std::string>(expected.end() - 2, expected.end()), (std::vector<std::string>{ "a/one", "b/two" }));
	const auto at = std::search(got.begin(), got.end(), expected.begin(), expected.end());
	ASSERT_NE(at, got.end());
	EXPECT_NE(at, got.begin());
}

} // namespace
