#include "core/object/script_language.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include "../io/script_stub_fixture.h"
#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::vector<int64_t> values_of(const TypedArray<int> &p_array) {
	std::vector<int64_t> result;
	for (int64_t i = 0; i < p_array.size(); i++) {
		result.push_back(int64_t(p_array[i]));
	}
	return result;
}

// Knows one method, "move", with two arguments.
class MethodScript : public StubScript {
	ZVCLASS(MethodScript, StubScript);

public:
	MethodInfo get_method_info(const StringName &p_method) const override {
		if (p_method == StringName("move")) {
			return MethodInfo("move", PropertyInfo(Variant::INT, "x"), PropertyInfo(Variant::INT, "y"));
		}
		return MethodInfo();
	}
};

class ScriptLanguageTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<StubScript>();
		ClassDB::register_class<MethodScript>();
	}
};

TEST_F(ScriptLanguageTest, ClassCategoryNamesTheScript) {
	struct Case {
		const char *path;
		const char *name;
		const char *category;
	};
	const Case cases[] = {
		{ "res://folder/a.zv", "", "a.zv" },
		{ "res://folder/a.zv", "Foo", "Foo" },
		{ "res://scene.tscn::1", "", "Built-in script" },
		{ "res://scene.tscn::1", "Foo", "Foo (Built-in)" },
		{ "local://7", "", "Built-in script" },
		{ "", "", "Built-in script" },
	};
	for (const Case &c : cases) {
		Ref<StubScript> script;
		script.instantiate();
		script->set_path(c.path);
		script->set_name(c.name);
		const PropertyInfo category = script->get_class_category();
		EXPECT_EQ(text_of(category.name), c.category) << c.path << " " << c.name;
		EXPECT_EQ(text_of(category.hint_string), c.path);
		EXPECT_EQ(category.type, Variant::NIL);
		EXPECT_EQ(category.usage, uint32_t(PROPERTY_USAGE_CATEGORY));
		script->set_path("");
	}
}

TEST_F(ScriptLanguageTest, MethodArgumentCountAndWrappers) {
	Ref<MethodScript> script;
	script.instantiate();
	bool valid = false;
	EXPECT_EQ(script->get_script_method_argument_count("move", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->get_script_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);

	// The script-facing forms.
	EXPECT_EQ(script->call("get_property_default_value", "speed").get_type(), Variant::NIL);
	EXPECT_EQ(script->call("instance_has", Variant()), Variant(false));
	Object *plain = memnew(Object);
	EXPECT_EQ(script->call("instance_has", plain), Variant(false));
	memdelete(plain);
	EXPECT_TRUE(Dictionary(script->call("get_script_constant_map")).is_empty());
	EXPECT_EQ(script->call("get_instance_base_type"), Variant(StringName("RefCounted")));
	EXPECT_EQ(script->call("reload"), Variant(int64_t(ERR_UNAVAILABLE)));
	EXPECT_FALSE(script->editor_can_reload_from_file());
}

TEST_F(ScriptLanguageTest, CompletionCharacteristicsRankOptions) {
	ScriptLanguage::CodeCompletionOption option("Ab", ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION, ScriptLanguage::LOCATION_PARENT_MASK);
	EXPECT_EQ(text_of(option.insert_text), "Ab");
	EXPECT_EQ(values_of(option.get_option_characteristics("")), (std::vector<int64_t>{ 256 }));
	// Not recomputed until the matches change.
	option.matches.push_back({ 0, 2 });
	EXPECT_EQ(values_of(option.get_option_characteristics("ab")), (std::vector<int64_t>{ 256 }));

	option.matches_dirty = true;
	EXPECT_EQ(values_of(option.get_option_characteristics("ab")), (std::vector<int64_t>{ 1, 0, 1, 256, 0 }));

	// Base is consumed across the matches: "xAyb" matched at 1 and 3.
	ScriptLanguage::CodeCompletionOption split("xAyb", ScriptLanguage::CODE_COMPLETION_KIND_CLASS);
	split.matches.push_back({ 1, 1 });
	split.matches.push_back({ 3, 1 });
	EXPECT_EQ(values_of(split.get_option_characteristics("Ab")), (std::vector<int64_t>{ 2, 1, 0, 1024, 1 }));

	split.matches_dirty = true;
	const std::string reports = capture_reports([&] { EXPECT_EQ(split.get_option_cached_characteristics().size(), 5); });
	EXPECT_NE(reports.find("Characteristics are not up to date."), std::string::npos) << reports;
	split.clear_characteristics();
	EXPECT_TRUE(split.charac.is_empty());
}

TEST_F(ScriptLanguageTest, DefaultsOfTheOptionRecord) {
	const ScriptLanguage::CodeCompletionOption option;
	EXPECT_EQ(option.kind, ScriptLanguage::CODE_COMPLETION_KIND_PLAIN_TEXT);
	EXPECT_EQ(option.location, 1024);
	EXPECT_TRUE(option.matches_dirty);
	EXPECT_EQ(option.font_color, Color(0, 0, 0, 1));
	EXPECT_EQ(ScriptLanguage::LookupResult().location, -1);
	EXPECT_EQ(text_of(ScriptLanguage::ScriptTemplate().inherit), "Object");
}

} // namespace
