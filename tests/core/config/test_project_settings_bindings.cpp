#include "core/config/project_settings.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string u8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

std::vector<std::string> texts(const List<String> &p_list) {
	std::vector<std::string> result;
	for (const String &text : p_list) {
		result.push_back(u8(text));
	}
	return result;
}

class ProjectSettingsBindingsTest : public ObjectModelTest {
protected:
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<ProjectSettings>();
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		ObjectModelTest::TearDown();
	}
};

TEST_F(ProjectSettingsBindingsTest, PublishedMethodsAndSignal) {
	struct Row {
		const char *name;
		std::vector<std::string> arguments;
		int defaults;
		bool is_const;
		bool returns;
	};
	const Row rows[] = {
		{ "has_setting", { "name" }, 0, true, true },
		{ "set_setting", { "name", "value" }, 0, false, false },
		{ "get_setting", { "name", "default_value" }, 1, true, true },
		{ "get_setting_with_override", { "name" }, 0, true, true },
		{ "get_global_class_list", {}, 0, false, true },
		{ "get_setting_with_override_and_custom_features", { "name", "features" }, 0, true, true },
		{ "set_order", { "name", "position" }, 0, false, false },
		{ "get_order", { "name" }, 0, true, true },
		{ "set_initial_value", { "name", "value" }, 0, false, false },
		{ "set_as_basic", { "name", "basic" }, 0, false, false },
		{ "set_as_internal", { "name", "internal" }, 0, false, false },
		{ "add_property_info", { "hint" }, 0, false, false },
		{ "set_restart_if_changed", { "name", "restart" }, 0, false, false },
		{ "clear", { "name" }, 0, false, false },
		{ "localize_path", { "path" }, 0, true, true },
		{ "globalize_path", { "path" }, 0, true, true },
		{ "save", {}, 0, false, true },
		{ "load_resource_pack", { "pack", "replace_files", "offset" }, 2, false, true },
		{ "save_custom", { "file" }, 0, false, true },
		{ "get_changed_settings", {}, 0, true, true },
		{ "check_changed_settings_in_group", { "setting_prefix" }, 0, true, true },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		MethodBind *method = ClassDB::get_method("ProjectSettings", row.name);
		ASSERT_NE(method, nullptr);
		ASSERT_EQ(method->get_argument_count(), int(row.arguments.size()));
		for (int i = 0; i < method->get_argument_count(); i++) {
			EXPECT_EQ(u8(method->get_argument_info(i).name), row.arguments[i]);
		}
		EXPECT_EQ(method->get_default_argument_count(), row.defaults);
		EXPECT_EQ(method->is_const(), row.is_const);
		EXPECT_EQ(method->has_return(), row.returns);
	}

	// The defaults: null for get_setting, true and 0 for load_resource_pack.
	EXPECT_EQ(ClassDB::get_method("ProjectSettings", "get_setting")->get_default_argument(1).get_type(), Variant::NIL);
	MethodBind *load_pack = ClassDB::get_method("ProjectSettings", "load_resource_pack");
	EXPECT_EQ(load_pack->get_default_argument(1), Variant(true));
	EXPECT_EQ(load_pack->get_default_argument(2), Variant(0));
	EXPECT_TRUE(ClassDB::has_signal("ProjectSettings", "settings_changed"));
}

TEST_F(ProjectSettingsBindingsTest, GetSettingDefaultsToNull) {
	settings->set_setting("a/b", 5);
	EXPECT_EQ(settings->call("get_setting", "missing/key").get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(settings->call("get_setting", "missing/key", 9)), 9);
	EXPECT_EQ(int64_t(settings->call("get_setting", "a/b", 9)), 5);
}

struct PackCall {
	static inline std::string path;
	static inline bool replace_files = false;
	static inline uint64_t offset = 99;
	static bool is_disabled() { return false; }
	static Error add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
		path = u8(p_path);
		replace_files = p_replace_files;
		offset = p_offset;
		return OK;
	}
	static void nothing() {}
};

TEST_F(ProjectSettingsBindingsTest, LoadResourcePackDefaults) {
	const ProjectSettings::PackFileSystem saved = ProjectSettings::pack_file_system;
	ProjectSettings::pack_file_system.is_disabled = &PackCall::is_disabled;
	ProjectSettings::pack_file_system.add_pack = &PackCall::add_pack;
	ProjectSettings::pack_file_system.add_directory_source = &PackCall::nothing;
	ProjectSettings::pack_file_system.make_pack_dir_access_default = &PackCall::nothing;

	EXPECT_TRUE(settings->call("load_resource_pack", "extra.pck").booleanize());
	EXPECT_EQ(PackCall::path, "extra.pck");
	EXPECT_TRUE(PackCall::replace_files);
	EXPECT_EQ(PackCall::offset, 0u);

	EXPECT_TRUE(settings->call("load_resource_pack", "more.pck", false, 12).booleanize());
	EXPECT_FALSE(PackCall::replace_files);
	EXPECT_EQ(PackCall::offset, 12u);
	ProjectSettings::pack_file_system = saved;
}

TEST_F(ProjectSettingsBindingsTest, AddPropertyInfo) {
	settings->set_setting("gfx/mode", 1);
	settings->set_setting("5", 1);
	// What an earlier call recorded, to be kept by every refused one.
	settings->set_custom_property_info(PropertyInfo(Variant::INT, "gfx/mode", PROPERTY_HINT_RANGE, "0,3"));

	struct Case {
		const char *label;
		Dictionary info;
		const char *report; // Expected in the reports; null for none.
		const char *recorded_name; // Null when nothing new is recorded.
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
	};
	auto dict = [](std::initializer_list<std::pair<const char *, Variant>> p_entries) {
		Dictionary d;
		for (const std::pair<const char *, Variant> &entry : p_entries) {
			d[entry.first] = entry.second;
		}
		return d;
	};
	const Case cases[] = {
		{ "no name", dict({ { "type", 4 } }), "Condition \"!p_info.has(\"name\")\" is true. | Property info is missing \"name\" field.", nullptr, Variant::NIL, PROPERTY_HINT_NONE, "" },
		{ "no type", dict({ { "name", "gfx/mode" } }), "Condition \"!p_info.has(\"type\")\" is true. | Property info is missing \"type\" field.", nullptr, Variant::NIL, PROPERTY_HINT_NONE, "" },
		{ "not a setting", dict({ { "name", "gfx/none" }, { "type", 4 } }), "Condition \"!props.has(pinfo.name)\" is true.", nullptr, Variant::NIL, PROPERTY_HINT_NONE, "" },
		{ "type too large", dict({ { "name", "gfx/mode" }, { "type", 39 } }), "Index pinfo.type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", nullptr, Variant::NIL, PROPERTY_HINT_NONE, "" },
		{ "negative type", dict({ { "name", "gfx/mode" }, { "type", -1 } }), "Index pinfo.type = -1 is out of bounds (Variant::VARIANT_MAX = 39).", nullptr, Variant::NIL, PROPERTY_HINT_NONE, "" },
		{ "last type", dict({ { "name", "gfx/mode" }, { "type", 38 } }), nullptr, "gfx/mode", Variant::Type(38), PROPERTY_HINT_NONE, "" },
		{ "usage refused", dict({ { "name", "gfx/mode" }, { "type", 4 }, { "usage", 0 }, { "hint", int64_t(PROPERTY_HINT_ENUM) }, { "hint_string", "A,B" } }), "\"usage\" is not supported in add_property_info().", "gfx/mode", Variant::STRING, PROPERTY_HINT_ENUM, "A,B" },
		{ "name given as a number", dict({ { "name", 5 }, { "type", 2 }, { "hint_string", 7 } }), nullptr, "5", Variant::INT, PROPERTY_HINT_NONE, "7" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		settings->set_custom_property_info(PropertyInfo(Variant::INT, "gfx/mode", PROPERTY_HINT_RANGE, "0,3"));
		const std::string reports = capture_reports([&]() { settings->call("add_property_info", c.info); });
		if (c.report != nullptr) {
			EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
		} else {
			EXPECT_EQ(reports, "");
		}
		const HashMap<StringName, PropertyInfo> &infos = settings->get_custom_property_info();
		if (c.recorded_name == nullptr) {
			ASSERT_TRUE(infos.has("gfx/mode"));
			EXPECT_EQ(infos["gfx/mode"], PropertyInfo(Variant::INT, "gfx/mode", PROPERTY_HINT_RANGE, "0,3"));
			EXPECT_FALSE(infos.has("gfx/none"));
			continue;
		}
		ASSERT_TRUE(infos.has(c.recorded_name));
		const PropertyInfo &info = infos[c.recorded_name];
		EXPECT_EQ(u8(info.name), c.recorded_name);
		EXPECT_EQ(info.type, c.type);
		EXPECT_EQ(info.hint, c.hint);
		EXPECT_EQ(u8(info.hint_string), c.hint_string);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	}
}

TEST_F(ProjectSettingsBindingsTest, CompletesSettingNamesForTheFirstArgument) {
	// The built-in settings are offered like any other.
	std::vector<std::string> builtins;
	{
		List<String> options;
		List<String> from_object;
		settings->get_argument_options("has_setting", 0, &options);
		settings->Object::get_argument_options("has_setting", 0, &from_object);
		builtins = texts(options);
		ASSERT_GE(builtins.size(), size_t(from_object.size()));
		builtins.resize(builtins.size() - from_object.size());
	}
	ASSERT_EQ(builtins.size(), 119u);
	EXPECT_NE(std::find(builtins.begin(), builtins.end(), "\"application/config/name\""), builtins.end());
	std::vector<std::string> expected = builtins;
	// Hidden and internal settings are offered too ("input/" is hidden).
	expected.insert(expected.end(), { "\"input/ui_accept\"", "\"plain\"", "\"secret/key\"" });
	std::sort(expected.begin(), expected.end());

	settings->set_setting("input/ui_accept", 1);
	settings->set_setting("secret/key", 1);
	settings->set_as_internal("secret/key", true);
	settings->set_setting("plain", 1);

	struct Case {
		const char *function;
		int index;
		bool names_offered;
	};
	const Case cases[] = {
		{ "get_setting", 0, true },
		{ "clear", 0, true },
		{ "set_restart_if_changed", 0, true },
		{ "get_setting", 1, false },
		{ "get_setting_with_override_and_custom_features", 0, false },
		{ "check_changed_settings_in_group", 0, false },
		{ "connect", 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.index));
		List<String> options;
		settings->get_argument_options(c.function, c.index, &options);
		List<String> from_object;
		settings->Object::get_argument_options(c.function, c.index, &from_object);

		std::vector<std::string> got = texts(options);
		const std::vector<std::string> base = texts(from_object);
		ASSERT_GE(got.size(), base.size());
		// Whatever the object adds comes after the setting names.
		EXPECT_EQ(std::vector<std::string>(got.end() - base.size(), got.end()), base);
		got.resize(got.size() - base.size());
		if (c.names_offered) {
			std::sort(got.begin(), got.end());
			EXPECT_EQ(got, expected);
		} else {
			EXPECT_TRUE(got.empty());
		}
	}
}

} // namespace
