#include "core/object/script_language_registry.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_backtrace.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "../io/script_stub_fixture.h"
#include "../os/headless_test_os.h"
#include "fake_script_language.h"
#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::vector<std::string> names_of(const List<StringName> &p_names) {
	std::vector<std::string> result;
	for (const StringName &name : p_names) {
		result.push_back(text_of(String(name)));
	}
	return result;
}

// The collected form of a failed condition's report.
std::string condition_report(const std::string &p_condition, const std::string &p_message, const std::string &p_returning = "") {
	const std::string returning = p_returning.empty() ? "" : " Returning: " + p_returning;
	return "Condition \"" + p_condition + "\" is true." + returning + " | " + p_message;
}

// Every test leaves the registry as it found it: no language, nothing
// initialized, no global class.
class ScriptLanguageRegistryTest : public ObjectModelTest {
protected:
	std::vector<FakeScriptLanguage *> made;

	FakeScriptLanguage *make(const String &p_name, const String &p_type, const String &p_extension) {
		FakeScriptLanguage *language = memnew(FakeScriptLanguage(p_name, p_type, p_extension));
		made.push_back(language);
		return language;
	}
	FakeScriptLanguage *make(int p_index) {
		const String suffix = int_to_string(p_index);
		return make("Lang" + suffix, "Script" + suffix, "ext" + suffix);
	}

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
	void TearDown() override {
		if (ScriptLanguageRegistry::thread_is_entered()) {
			ScriptLanguageRegistry::thread_exit();
		}
		if (ScriptLanguageRegistry::are_languages_initialized()) {
			ScriptLanguageRegistry::finish_languages();
		}
		for (FakeScriptLanguage *language : made) {
			ScriptLanguageRegistry::unregister_language(language);
			memdelete(language);
		}
		ScriptLanguageRegistry::global_classes_clear();
		ObjectModelTest::TearDown();
	}
};

TEST_F(ScriptLanguageRegistryTest, RegistersUpToTheLimit) {
	for (int i = 0; i < ScriptLanguageRegistry::MAX_LANGUAGES; i++) {
		ASSERT_EQ(ScriptLanguageRegistry::register_language(make(i)), OK);
	}
	FakeScriptLanguage *extra = make(99);
	Error result = OK;
	const std::string reports = capture_reports([&] { result = ScriptLanguageRegistry::register_language(extra); });
	EXPECT_EQ(result, ERR_UNAVAILABLE);
	EXPECT_NE(reports.find(condition_report("_language_count >= MAX_LANGUAGES", "Script languages limit has been reach, cannot register more.", "ERR_UNAVAILABLE")), std::string::npos) << reports;
	EXPECT_EQ(ScriptLanguageRegistry::get_language_count(), ScriptLanguageRegistry::MAX_LANGUAGES);
	EXPECT_EQ(ScriptLanguageRegistry::get_language_for_extension("ext99"), nullptr);
	EXPECT_EQ(ScriptLanguageRegistry::get_language(15), made[15]);
}

TEST_F(ScriptLanguageRegistryTest, RefusesNullAndDuplicates) {
	ASSERT_EQ(ScriptLanguageRegistry::register_language(make("Zed", "ZedScript", "zd")), OK);
	Error result = OK;
	std::string reports = capture_reports([&] { result = ScriptLanguageRegistry::register_language(nullptr); });
	EXPECT_EQ(result, ERR_INVALID_PARAMETER);
	EXPECT_NE(reports.find("Parameter \"p_language\" is null."), std::string::npos) << reports;

	struct Case {
		const char *name;
		const char *type;
		const char *extension;
		std::string report;
	};
	// Extension is compared first, then name, then type.
	const Case cases[] = {
		{ "Other", "OtherScript", "zd", condition_report("other_language->get_extension() == p_language->get_extension()", "A script language with extension 'zd' is already registered.", "ERR_ALREADY_EXISTS") },
		{ "Zed", "ZedScript", "zd", condition_report("other_language->get_extension() == p_language->get_extension()", "A script language with extension 'zd' is already registered.", "ERR_ALREADY_EXISTS") },
		{ "Zed", "OtherScript", "oz", condition_report("other_language->get_name() == p_language->get_name()", "A script language with name 'Zed' is already registered.", "ERR_ALREADY_EXISTS") },
		{ "Other", "ZedScript", "oz", condition_report("other_language->get_type() == p_language->get_type()", "A script language with type 'ZedScript' is already registered.", "ERR_ALREADY_EXISTS") },
	};
	for (const Case &c : cases) {
		FakeScriptLanguage *language = make(c.name, c.type, c.extension);
		reports = capture_reports([&] { result = ScriptLanguageRegistry::register_language(language); });
		EXPECT_EQ(result, ERR_ALREADY_EXISTS) << c.report;
		EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
	}
	reports = capture_reports([&] { result = ScriptLanguageRegistry::register_language(made[0]); });
	EXPECT_EQ(result, ERR_ALREADY_EXISTS);
	EXPECT_EQ(ScriptLanguageRegistry::get_language_count(), 1);
}

TEST_F(ScriptLanguageRegistryTest, UnregisterMovesTheLastLanguageIntoTheHole) {
	for (int i = 0; i < 3; i++) {
		ASSERT_EQ(ScriptLanguageRegistry::register_language(make(i)), OK);
	}
	EXPECT_EQ(ScriptLanguageRegistry::unregister_language(made[0]), OK);
	EXPECT_EQ(ScriptLanguageRegistry::get_language_count(), 2);
	EXPECT_EQ(ScriptLanguageRegistry::get_language(0), made[2]);
	EXPECT_EQ(ScriptLanguageRegistry::get_language(1), made[1]);
	EXPECT_EQ(ScriptLanguageRegistry::unregister_language(made[0]), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(ScriptLanguageRegistry::get_language_for_extension("ext1"), made[1]);
	EXPECT_EQ(ScriptLanguageRegistry::get_language_for_extension("ext0"), nullptr);
	// Extension lookup is exact.
	EXPECT_EQ(ScriptLanguageRegistry::get_language_for_extension("EXT1"), nullptr);

	ScriptLanguage *found = made[0];
	const std::string reports = capture_reports([&] { found = ScriptLanguageRegistry::get_language(2); });
	EXPECT_EQ(found, nullptr);
	EXPECT_NE(reports.find("Index p_idx = 2 is out of bounds (_language_count = 2)."), std::string::npos) << reports;
}

TEST_F(ScriptLanguageRegistryTest, LifecycleAndThreadHooks) {
	FakeScriptLanguage *first = make(0);
	FakeScriptLanguage *second = make(1);
	ScriptLanguageRegistry::register_language(first);
	ScriptLanguageRegistry::register_language(second);

	// Before initialisation nothing runs and the thread is not marked.
	ScriptLanguageRegistry::thread_enter();
	EXPECT_FALSE(ScriptLanguageRegistry::thread_is_entered());
	EXPECT_EQ(first->thread_enter_calls, 0);
	EXPECT_TRUE(ScriptLanguageRegistry::capture_script_backtraces(false).is_empty());

	ScriptLanguageRegistry::init_languages();
	EXPECT_TRUE(ScriptLanguageRegistry::are_languages_initialized());
	EXPECT_EQ(first->init_calls, 1);
	EXPECT_EQ(second->init_calls, 1);

	ScriptLanguageRegistry::thread_enter();
	ScriptLanguageRegistry::thread_enter();
	EXPECT_TRUE(ScriptLanguageRegistry::thread_is_entered());
	EXPECT_EQ(first->thread_enter_calls, 1);
	EXPECT_EQ(second->thread_enter_calls, 1);

	// A late language is initialized by its registration.
	FakeScriptLanguage *late = make(2);
	ScriptLanguageRegistry::register_language(late);
	EXPECT_EQ(late->init_calls, 1);

	ScriptLanguageRegistry::thread_exit();
	ScriptLanguageRegistry::thread_exit();
	EXPECT_FALSE(ScriptLanguageRegistry::thread_is_entered());
	EXPECT_EQ(first->thread_exit_calls, 1);
	EXPECT_EQ(late->thread_exit_calls, 1);

	ScriptLanguageRegistry::add_global_class("Foo", "Node", "Lang0", "res://foo.zv", false, false);
	ScriptLanguageRegistry::finish_languages();
	EXPECT_FALSE(ScriptLanguageRegistry::are_languages_initialized());
	EXPECT_EQ(first->finish_calls, 1);
	EXPECT_EQ(late->finish_calls, 1);
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("Foo"));
	EXPECT_EQ(first->init_calls, 1);
}

TEST_F(ScriptLanguageRegistryTest, CapturesOneBacktracePerLanguageInSlotOrder) {
	FakeScriptLanguage *first = make(0);
	FakeScriptLanguage *second = make(1);
	second->stack.push_back({ "res://b.zv", "run", 7 });
	ScriptLanguageRegistry::register_language(first);
	ScriptLanguageRegistry::register_language(second);
	ScriptLanguageRegistry::init_languages();

	const Vector<Ref<ScriptBacktrace>> traces = ScriptLanguageRegistry::capture_script_backtraces(false);
	ASSERT_EQ(traces.size(), 2);
	EXPECT_EQ(traces[0]->get_language_name(), "Lang0");
	EXPECT_TRUE(traces[0]->is_empty());
	EXPECT_EQ(traces[1]->get_language_name(), "Lang1");
	EXPECT_EQ(traces[1]->get_frame_line(0), 7);

	ScriptLanguageRegistry::program_exiting = true;
	EXPECT_TRUE(ScriptLanguageRegistry::capture_script_backtraces(true).is_empty());
	ScriptLanguageRegistry::program_exiting = false;
}

TEST_F(ScriptLanguageRegistryTest, SwitchesAreStored) {
	EXPECT_TRUE(ScriptLanguageRegistry::is_scripting_enabled());
	ScriptLanguageRegistry::set_scripting_enabled(false);
	EXPECT_FALSE(ScriptLanguageRegistry::is_scripting_enabled());
	ScriptLanguageRegistry::set_scripting_enabled(true);
	ScriptLanguageRegistry::set_reload_scripts_on_save(true);
	EXPECT_TRUE(ScriptLanguageRegistry::is_reload_scripts_on_save_enabled());
	ScriptLanguageRegistry::set_reload_scripts_on_save(false);
}

TEST_F(ScriptLanguageRegistryTest, GlobalClassRecordsAndMissingNames) {
	ScriptLanguageRegistry::add_global_class("Enemy", "Node", "Zed", "res://enemy.zv", true, false);
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Enemy"));
	EXPECT_EQ(ScriptLanguageRegistry::get_global_class_language("Enemy"), StringName("Zed"));
	EXPECT_EQ(ScriptLanguageRegistry::get_global_class_path("Enemy"), "res://enemy.zv");
	EXPECT_EQ(ScriptLanguageRegistry::get_global_class_base("Enemy"), StringName("Node"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_abstract("Enemy"));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_tool("Enemy"));

	// Same base, path and language: the flags are not taken.
	ScriptLanguageRegistry::add_global_class("Enemy", "Node", "Zed", "res://enemy.zv", false, true);
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_abstract("Enemy"));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_tool("Enemy"));
	// A new path takes everything.
	ScriptLanguageRegistry::add_global_class("Enemy", "Node", "Zed", "res://enemy2.zv", false, true);
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_abstract("Enemy"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_tool("Enemy"));

	const std::string reports = capture_reports([] {
		EXPECT_EQ(ScriptLanguageRegistry::get_global_class_language("Nope"), StringName());
		EXPECT_EQ(ScriptLanguageRegistry::get_global_class_path("Nope"), String());
		EXPECT_EQ(ScriptLanguageRegistry::get_global_class_base("Nope"), StringName());
		EXPECT_EQ(ScriptLanguageRegistry::get_global_class_native_base("Nope"), StringName());
		EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_abstract("Nope"));
		EXPECT_FALSE(ScriptLanguageRegistry::is_global_class_tool("Nope"));
	});
	EXPECT_EQ(reports.substr(0, reports.find("ERROR")),
			"Condition \"!global_classes.has(p_class)\" is true. Returning: StringName() | \n"
			"Condition \"!global_classes.has(p_class)\" is true. Returning: String() | \n"
			"Condition \"!global_classes.has(p_class)\" is true. Returning: String() | \n"
			"Condition \"!global_classes.has(p_class)\" is true. Returning: String() | \n"
			"Condition \"!global_classes.has(p_class)\" is true. Returning: false | \n"
			"Condition \"!global_classes.has(p_class)\" is true. Returning: false | \n");

	ScriptLanguageRegistry::add_global_class("Other", "Node", "Zed", "res://enemy2.zv", false, false);
	ScriptLanguageRegistry::remove_global_class_by_path("res://enemy2.zv");
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("Enemy"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Other"));
	ScriptLanguageRegistry::remove_global_class_by_path("res://none.zv");
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Other"));
}

TEST_F(ScriptLanguageRegistryTest, CyclicInheritanceIsRefused) {
	const std::string cyclic = condition_report("p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)", "Cyclic inheritance in script class.");
	std::string reports = capture_reports([] { ScriptLanguageRegistry::add_global_class("Self", "Self", "Zed", "res://self.zv", false, false); });
	EXPECT_NE(reports.find(cyclic), std::string::npos) << reports;
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("Self"));

	// A's chain ends at B, so B cannot extend A.
	ScriptLanguageRegistry::add_global_class("A", "B", "Zed", "res://a.zv", false, false);
	reports = capture_reports([] { ScriptLanguageRegistry::add_global_class("B", "A", "Zed", "res://b.zv", false, false); });
	EXPECT_NE(reports.find(cyclic), std::string::npos) << reports;
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("B"));

	ScriptLanguageRegistry::add_global_class("B", "Node", "Zed", "res://b.zv", false, false);
	EXPECT_EQ(ScriptLanguageRegistry::get_global_class_native_base("A"), StringName("Node"));

	// Re-pointing B at its own child passes the check; the queries still end.
	ScriptLanguageRegistry::add_global_class("B", "A", "Zed", "res://b2.zv", false, false);
	ScriptLanguageRegistry::get_global_class_native_base("A");
	List<StringName> below;
	ScriptLanguageRegistry::get_indirect_inheritor_list("A", &below);
	EXPECT_EQ(names_of(below), (std::vector<std::string>{ "B", "A" }));
}

TEST_F(ScriptLanguageRegistryTest, InheritorListsAreSortedAndFollowChanges) {
	ScriptLanguageRegistry::add_global_class("C", "Root", "Zed", "res://c.zv", false, false);
	ScriptLanguageRegistry::add_global_class("D", "B", "Zed", "res://d.zv", false, false);
	ScriptLanguageRegistry::add_global_class("B", "Root", "Zed", "res://b.zv", false, false);

	List<StringName> direct;
	direct.push_back("kept");
	ScriptLanguageRegistry::get_inheritor_list("Root", &direct);
	EXPECT_EQ(names_of(direct), (std::vector<std::string>{ "kept", "B", "C" }));

	List<StringName> none;
	ScriptLanguageRegistry::get_inheritor_list("Nothing", &none);
	EXPECT_TRUE(none.is_empty());

	List<StringName> all;
	ScriptLanguageRegistry::get_indirect_inheritor_list("Root", &all);
	EXPECT_EQ(names_of(all), (std::vector<std::string>{ "B", "D", "C" }));

	ScriptLanguageRegistry::add_global_class("A", "Root", "Zed", "res://a.zv", false, false);
	ScriptLanguageRegistry::remove_global_class("C");
	List<StringName> changed;
	ScriptLanguageRegistry::get_inheritor_list("Root", &changed);
	EXPECT_EQ(names_of(changed), (std::vector<std::string>{ "A", "B" }));

	LocalVector<StringName> listed;
	listed.push_back("zzz");
	ScriptLanguageRegistry::get_global_class_list(listed);
	ASSERT_EQ(listed.size(), 4u);
	EXPECT_EQ(listed[0], StringName("zzz"));
	EXPECT_EQ(listed[1], StringName("A"));
	EXPECT_EQ(listed[2], StringName("B"));
	EXPECT_EQ(listed[3], StringName("D"));
}

class ScriptLanguageRegistrySettingsTest : public ScriptLanguageRegistryTest {
protected:
	TestOS *os = nullptr;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		ScriptLanguageRegistryTest::SetUp();
		os = memnew(TestOS);
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		ScriptLanguageRegistryTest::TearDown();
		memdelete(settings);
		memdelete(os);
	}
};

Dictionary class_entry(const String &p_class, const String &p_base, bool p_with_tool) {
	Dictionary entry;
	entry["class"] = p_class;
	entry["language"] = "Zed";
	entry["path"] = "res://" + p_class + ".zv";
	entry["base"] = p_base;
	entry["is_abstract"] = true;
	if (p_with_tool) {
		entry["is_tool"] = true;
	}
	return entry;
}

TEST_F(ScriptLanguageRegistrySettingsTest, InitReadsTheOlderSettingOnceAndDropsIt) {
	Array list;
	list.push_back(class_entry("Kept", "Node", true));
	list.push_back(class_entry("Skipped", "Node", false));
	settings->set_setting("_global_script_classes", list);

	ScriptLanguageRegistry::init_languages();
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class("Kept"));
	EXPECT_EQ(ScriptLanguageRegistry::get_global_class_path("Kept"), "res://Kept.zv");
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_abstract("Kept"));
	EXPECT_TRUE(ScriptLanguageRegistry::is_global_class_tool("Kept"));
	EXPECT_FALSE(ScriptLanguageRegistry::is_global_class("Skipped"));
	EXPECT_FALSE(settings->has_setting("_global_script_classes"));
}

// A script whose validity and abstractness the test sets.
class GlobalClassScript : public StubScript {
	ZVCLASS(GlobalClassScript, StubScript);

public:
	bool valid = true;
	bool abstract = false;
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return abstract; }
};

// The class database answers for an unregistered name through the script the
// registry knows for it, loaded from its path (here, from the resource cache).
TEST_F(ScriptLanguageRegistryTest, ClassDatabaseAnswersForGlobalScriptClasses) {
	Ref<GlobalClassScript> script;
	script.instantiate();
	script->set_path("res://registry_test_global.zd");
	ScriptLanguageRegistry::add_global_class("RegistryTestGlobal", "RefCounted", "Zed", "res://registry_test_global.zd", false, false);
	// A global class whose path holds no script.
	ScriptLanguageRegistry::add_global_class("RegistryTestNoScript", "RefCounted", "Zed", "res://registry_test_missing.zd", false, false);

	struct Case {
		bool valid;
		bool abstract;
		bool can_instantiate;
		bool is_abstract;
	};
	const Case cases[] = {
		{ true, false, true, false },
		{ true, true, false, true },
		{ false, false, false, false },
		{ false, true, false, false },
	};
	for (const Case &c : cases) {
		script->valid = c.valid;
		script->abstract = c.abstract;
		EXPECT_EQ(ClassDB::can_instantiate("RegistryTestGlobal"), c.can_instantiate) << c.valid << c.abstract;
		EXPECT_EQ(ClassDB::is_abstract("RegistryTestGlobal"), c.is_abstract) << c.valid << c.abstract;
		EXPECT_EQ(ClassDB::is_virtual("RegistryTestGlobal"), c.is_abstract) << c.valid << c.abstract;
	}

	capture_reports([] {
		EXPECT_FALSE(ClassDB::can_instantiate("RegistryTestNoScript"));
		EXPECT_FALSE(ClassDB::is_abstract("RegistryTestNoScript"));
	});
	bool answer = true;
	const std::string reports = capture_reports([&] { answer = ClassDB::can_instantiate("RegistryTestUnknown"); });
	EXPECT_FALSE(answer);
	EXPECT_NE(reports.find("Cannot get class 'RegistryTestUnknown'."), std::string::npos) << reports;
}

} // namespace
