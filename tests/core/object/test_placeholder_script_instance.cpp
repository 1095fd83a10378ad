#include "core/object/placeholder_script_instance.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Never dereferenced: only handed through.
int language_token = 0;
ScriptLanguage *const test_language = reinterpret_cast<ScriptLanguage *>(&language_token);

// A script whose defaults, constants, methods and mode each test sets.
class PhScript : public Script {
	ZVCLASS(PhScript, Script);

public:
	HashMap<StringName, Variant> defaults;
	HashMap<StringName, Variant> script_constants;
	HashSet<StringName> methods;
	bool fallback = false;
	Ref<Script> base;
	std::vector<PlaceHolderScriptInstance *> erased;
	static inline int destroyed = 0;

	~PhScript() override { destroyed++; }

	void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override { erased.push_back(p_placeholder); }
	bool can_instantiate() const override { return false; }
	Ref<Script> get_base_script() const override { return base; }
	ScriptInstance *instance_create(Object *) override { return nullptr; }
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_for_object) override {
		return memnew(PlaceHolderScriptInstance(test_language, Ref<Script>(this), p_for_object));
	}
	bool has_script_method(const StringName &p_method) const override { return methods.has(p_method); }
	MethodInfo get_method_info(const StringName &p_method) const override {
		return methods.has(p_method) ? MethodInfo(p_method) : MethodInfo();
	}
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return test_language; }
	bool has_script_signal(const StringName &) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *) const override {}
	void get_script_method_list(List<MethodInfo> *r_methods) const override {
		for (const StringName &name : methods) {
			r_methods->push_back(MethodInfo(name));
		}
	}
	Variant get_rpc_config() const override { return Variant(int64_t(5)); }

	bool get_property_default_value(const StringName &p_property, Variant &r_value) override {
		const Variant *value = defaults.getptr(p_property);
		if (value) {
			r_value = *value;
		}
		return value != nullptr;
	}
	void get_constants(HashMap<StringName, Variant> *p_constants) override {
		for (const KeyValue<StringName, Variant> &E : script_constants) {
			p_constants->insert(E.key, E.value);
		}
	}
	bool is_placeholder_fallback_enabled() const override { return fallback; }
};

// Counts the property-list announcements of the object it is attached to.
class PhHost : public Object {
	ZVCLASS(PhHost, Object);

public:
	int list_changes = 0;
	void on_plc() { list_changes++; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("on_plc"), &PhHost::on_plc);
	}
};

// Stands in for a scene node: what marks a node is its class tag.
class PhNode : public Object {
	ZVCLASS(PhNode, Object);

public:
	PhNode() { _add_class_tags(CLASS_TAG_NODE); }
};

class PlaceholderScriptInstanceTest : public ObjectModelTest {
protected:
	Ref<PhScript> script;
	PlaceHolderScriptInstance *placeholder = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		script.instantiate();
		script->defaults.insert("speed", int64_t(1));
		script->defaults.insert("label", String("a"));
		placeholder = memnew(PlaceHolderScriptInstance(test_language, Ref<Script>(script), nullptr));
	}
	void TearDown() override {
		if (placeholder) {
			memdelete(placeholder);
		}
		script.unref();
		ObjectModelTest::TearDown();
	}

	// Whether the placeholder keeps a value of its own for the name (rather
	// than answering the script's default).
	bool stored(const char *p_name) const {
		bool valid = false;
		placeholder->get_property_type(p_name, &valid);
		return valid;
	}
	Variant get(const char *p_name) const {
		Variant value;
		EXPECT_TRUE(placeholder->get(p_name, value)) << p_name;
		return value;
	}
	static std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
		std::vector<std::string> names;
		for (const PropertyInfo &property : p_list) {
			names.push_back(std::string(String(property.name).utf8().get_data()));
		}
		return names;
	}
};

// ---------------------------------------------------------------------------
// Values

TEST_F(PlaceholderScriptInstanceTest, SetKeepsOnlyValuesThatDifferFromTheDefault) {
	struct Step {
		const char *name;
		Variant value;
		bool handled;
		bool stored_after;
		Variant read_after; // Nil: the name is not readable.
	};
	const Step steps[] = {
		{ "speed", int64_t(1), true, false, int64_t(1) }, // The default: nothing kept.
		{ "speed", int64_t(5), true, true, int64_t(5) },
		{ "speed", int64_t(7), true, true, int64_t(7) }, // Replaced.
		{ "speed", int64_t(1), true, false, int64_t(1) }, // Back to the default: dropped.
		{ "label", String("b"), true, true, String("b") },
		{ "unknown", int64_t(3), false, false, Variant() }, // No property of the script.
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(std::string(step.name) + " = " + std::string(String(step.value).utf8().get_data()));
		EXPECT_EQ(placeholder->set(step.name, step.value), step.handled);
		EXPECT_EQ(stored(step.name), step.stored_after);
		Variant value;
		const bool readable = placeholder->get(step.name, value);
		EXPECT_EQ(readable, step.read_after.get_type() != Variant::NIL);
		EXPECT_EQ(value, step.read_after);
	}
}

TEST_F(PlaceholderScriptInstanceTest, ValuesUseTheirTypesEquality) {
	// 1.0 equals the integer default 1, so nothing is kept.
	EXPECT_TRUE(placeholder->set("speed", 1.0));
	EXPECT_FALSE(stored("speed"));
	// A StringName equal in text to the String default is not kept either.
	EXPECT_TRUE(placeholder->set("label", StringName("a")));
	EXPECT_FALSE(stored("label"));
	EXPECT_TRUE(placeholder->set("speed", 2.5));
	bool valid = false;
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::FLOAT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(placeholder->get_property_type("label", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
}

TEST_F(PlaceholderScriptInstanceTest, UpdateMergesValuesAndDropsStaleOnes) {
	script->defaults.insert("gone", int64_t(0));
	script->defaults.insert("Group", int64_t(0));
	script->defaults.insert("count", String("c"));
	script->defaults.insert("size", String("s"));
	ASSERT_TRUE(placeholder->set("speed", int64_t(5))); // Right type: stays.
	ASSERT_TRUE(placeholder->set("gone", int64_t(7))); // No longer listed: dropped.
	ASSERT_TRUE(placeholder->set("Group", int64_t(9))); // Under a group's name: dropped.
	ASSERT_TRUE(placeholder->set("count", String("x"))); // Mistyped, replaced.
	ASSERT_TRUE(placeholder->set("size", String("y"))); // Mistyped, no replacement: stays.
	ASSERT_TRUE(placeholder->set("label", String("old"))); // Now equal to the new default.

	script->defaults.erase("gone");
	script->defaults.erase("Group");
	script->defaults["label"] = String("old");
	script->defaults["count"] = int64_t(0);
	script->defaults["size"] = int64_t(0);
	script->defaults.insert("title", String("t"));
	script->defaults.insert("hint", String("h"));

	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::NIL, "Group", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_GROUP));
	list.push_back(PropertyInfo(Variant::INT, "speed"));
	list.push_back(PropertyInfo(Variant::STRING, "label"));
	list.push_back(PropertyInfo(Variant::INT, "count"));
	list.push_back(PropertyInfo(Variant::INT, "size"));
	list.push_back(PropertyInfo(Variant::STRING, "title"));
	list.push_back(PropertyInfo(Variant::STRING, "hint"));
	list.push_back(PropertyInfo(Variant::NIL, "Section", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_CATEGORY));
	HashMap<StringName, Variant> given;
	given.insert("Group", int64_t(1));
	given.insert("speed", int64_t(100));
	given.insert("count", int64_t(3));
	given.insert("title", String("new title"));
	given.insert("hint", String("h")); // Equal to its default: taken, then dropped.
	given.insert("Section", int64_t(2));
	given.insert("extra", int64_t(4)); // Not listed: ignored.
	placeholder->update(list, given);

	struct Expect {
		const char *name;
		bool stored;
		Variant value; // Nil: not readable.
	};
	const Expect expects[] = {
		{ "speed", true, int64_t(5) },
		{ "gone", false, Variant() },
		{ "Group", false, Variant() },
		{ "Section", false, Variant() },
		{ "count", true, int64_t(3) },
		{ "size", true, String("y") },
		{ "label", false, String("old") },
		{ "title", true, String("new title") },
		{ "hint", false, String("h") },
		{ "extra", false, Variant() },
	};
	for (const Expect &e : expects) {
		SCOPED_TRACE(e.name);
		EXPECT_EQ(stored(e.name), e.stored);
		Variant value;
		EXPECT_EQ(placeholder->get(e.name, value), e.value.get_type() != Variant::NIL);
		EXPECT_EQ(value, e.value);
	}

	// The list is kept whole, group and category entries included.
	List<PropertyInfo> reported;
	placeholder->get_property_list(&reported);
	EXPECT_EQ(names_of(reported), (std::vector<std::string>{ "Group", "speed", "label", "count", "size", "title", "hint", "Section" }));
	EXPECT_EQ(reported.front()->get().usage, uint32_t(PROPERTY_USAGE_GROUP));

	// The stored state follows the list (storage usage only) and the values.
	List<std::pair<StringName, Variant>> state;
	placeholder->get_property_state(state);
	std::vector<std::string> state_names;
	for (const std::pair<StringName, Variant> &entry : state) {
		state_names.push_back(std::string(String(entry.first).utf8().get_data()));
	}
	EXPECT_EQ(state_names, (std::vector<std::string>{ "speed", "label", "count", "size", "title", "hint" }));
}

TEST_F(PlaceholderScriptInstanceTest, UpdateReplacesTheConstants) {
	script->script_constants.insert("MAX", int64_t(10));
	script->script_constants.insert("NAME", String("n"));
	placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	EXPECT_EQ(get("MAX"), Variant(int64_t(10)));
	bool valid = false;
	EXPECT_EQ(placeholder->get_property_type("NAME", &valid), Variant::STRING);
	EXPECT_TRUE(valid);
	// A constant is read but never set.
	EXPECT_FALSE(placeholder->set("MAX", int64_t(11)));

	script->script_constants.clear();
	script->script_constants.insert("MIN", int64_t(-1));
	placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	Variant value;
	EXPECT_FALSE(placeholder->get("MAX", value));
	EXPECT_EQ(get("MIN"), Variant(int64_t(-1)));
}

// ---------------------------------------------------------------------------
// Methods

TEST_F(PlaceholderScriptInstanceTest, MethodQueriesAnswerFromTheScriptChain) {
	Ref<PhScript> base_script;
	base_script.instantiate();
	base_script->methods.insert("from_base");
	script->methods.insert("own");
	script->base = base_script;

	EXPECT_TRUE(placeholder->has_method("own"));
	EXPECT_TRUE(placeholder->has_method("from_base"));
	EXPECT_FALSE(placeholder->has_method("nowhere"));
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(methods.front()->get().name, "own");
	// Known method or not, the placeholder gives no argument count.
	bool valid = true;
	EXPECT_EQ(placeholder->get_method_argument_count("own", &valid), 0);
	EXPECT_FALSE(valid);
	script->base.unref();
}

TEST_F(PlaceholderScriptInstanceTest, CallsFailWithTheReasonAsResult) {
	script->methods.insert("own");
	struct Case {
		bool make_engine;
		bool editor;
		const char *message;
	};
	const Case cases[] = {
		{ false, false, "Attempt to call a method on a placeholder instance. Probably a bug, please report." },
		{ true, false, "Attempt to call a method on a placeholder instance. Probably a bug, please report." },
		{ true, true, "Attempt to call a method on a placeholder instance. Check if the script is in tool mode." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Engine *engine = c.make_engine ? memnew(Engine) : nullptr;
		if (engine) {
			engine->set_editor_hint(c.editor);
		}
		const Variant arg = int64_t(1);
		const Variant *args[] = { &arg };
		for (const bool use_const : { false, true }) {
			Callable::CallError error;
			const Variant result = use_const ? placeholder->call_const("own", args, 1, error) : placeholder->callp("own", args, 1, error);
			EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
			EXPECT_EQ(result.get_type(), Variant::STRING);
			EXPECT_EQ(result, Variant(String(c.message)));
		}
		if (engine) {
			memdelete(engine);
		}
	}
}

TEST_F(PlaceholderScriptInstanceTest, InterfaceAnswers) {
	EXPECT_TRUE(placeholder->is_placeholder());
	EXPECT_EQ(placeholder->get_language(), test_language);
	EXPECT_EQ(placeholder->get_script(), script);
	EXPECT_EQ(placeholder->get_owner(), nullptr);
	// The script's remote-call configuration is not passed on.
	EXPECT_EQ(placeholder->get_rpc_config().get_type(), Variant::NIL);
	EXPECT_FALSE(placeholder->property_can_revert("speed"));
	Variant revert;
	EXPECT_FALSE(placeholder->property_get_revert("speed", revert));
	bool valid = true;
	EXPECT_EQ(placeholder->to_string(&valid), String());
	EXPECT_FALSE(valid);
}

// ---------------------------------------------------------------------------
// Fallback mode

TEST_F(PlaceholderScriptInstanceTest, FallbackModeTakesWhatTheObjectReceives) {
	script->script_constants.insert("MAX", int64_t(10));
	script->methods.insert("own");
	placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	ASSERT_TRUE(placeholder->set("speed", int64_t(5)));
	script->fallback = true;

	// The script is asked nothing: no defaults, no methods, no setting.
	EXPECT_FALSE(placeholder->set("speed", int64_t(6)));
	EXPECT_FALSE(placeholder->has_method("own"));
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());
	Variant value;
	EXPECT_FALSE(placeholder->get("label", value)); // Has only a default.
	EXPECT_EQ(get("speed"), Variant(int64_t(5)));
	EXPECT_EQ(get("MAX"), Variant(int64_t(10)));

	PhNode *node = memnew(PhNode);
	Object *plain = memnew(Object);
	struct Case {
		const char *name;
		Variant value;
		Variant::Type type;
		PropertyHint hint;
	};
	const Case cases[] = {
		{ "target", Variant(static_cast<const Object *>(node)), Variant::OBJECT, PROPERTY_HINT_NODE_TYPE },
		{ "other", Variant(static_cast<const Object *>(plain)), Variant::OBJECT, PROPERTY_HINT_NONE },
		{ "amount", int64_t(4), Variant::INT, PROPERTY_HINT_NONE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (int round = 0; round < 2; round++) { // A second store adds no second entry.
			bool valid = true;
			placeholder->property_set_fallback(c.name, c.value, &valid);
			EXPECT_FALSE(valid);
		}
		bool valid = false;
		EXPECT_EQ(placeholder->property_get_fallback(c.name, &valid), c.value);
		EXPECT_TRUE(valid);
	}
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 3);
	int i = 0;
	for (const PropertyInfo &property : list) {
		SCOPED_TRACE(cases[i].name);
		EXPECT_EQ(property.name, StringName(cases[i].name));
		EXPECT_EQ(property.type, cases[i].type);
		EXPECT_EQ(property.hint, cases[i].hint);
		EXPECT_EQ(property.hint_string, String());
		EXPECT_EQ(property.class_name, StringName());
		EXPECT_EQ(property.usage, 4098u);
		i++;
	}

	// A stored name already listed by an update is replaced, not listed again.
	placeholder->property_set_fallback("amount", int64_t(8), nullptr);
	list.clear();
	placeholder->get_property_list(&list);
	EXPECT_EQ(list.size(), 3);
	EXPECT_EQ(placeholder->property_get_fallback("amount", nullptr), Variant(int64_t(8)));

	bool valid = true;
	EXPECT_EQ(placeholder->property_get_fallback("MAX", &valid), Variant(int64_t(10)));
	EXPECT_TRUE(valid);
	EXPECT_EQ(placeholder->property_get_fallback("missing", &valid), Variant());
	EXPECT_FALSE(valid);

	memdelete(node);
	memdelete(plain);
}

TEST_F(PlaceholderScriptInstanceTest, FallbackOperationsDoNothingOutsideFallbackMode) {
	ASSERT_TRUE(placeholder->set("speed", int64_t(5)));
	bool valid = true;
	placeholder->property_set_fallback("loose", int64_t(3), &valid);
	EXPECT_FALSE(valid);
	Variant value;
	EXPECT_FALSE(placeholder->get("loose", value));
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	EXPECT_TRUE(list.is_empty());
	valid = true;
	EXPECT_EQ(placeholder->property_get_fallback("speed", &valid), Variant());
	EXPECT_FALSE(valid);
}

// ---------------------------------------------------------------------------
// Lifetime and the owner

TEST_F(PlaceholderScriptInstanceTest, DestructionTellsTheScriptOnceAndReleasesIt) {
	const int32_t held = script->get_reference_count();
	PlaceHolderScriptInstance *other = memnew(PlaceHolderScriptInstance(test_language, Ref<Script>(script), nullptr));
	EXPECT_EQ(script->get_reference_count(), held + 1);
	memdelete(other);
	ASSERT_EQ(script->erased.size(), 1u);
	EXPECT_EQ(script->erased[0], other);
	EXPECT_EQ(script->get_reference_count(), held);

	// The placeholder's reference alone keeps the script alive until it goes.
	PhScript::destroyed = 0;
	script.unref();
	EXPECT_EQ(PhScript::destroyed, 0);
	memdelete(placeholder);
	placeholder = nullptr;
	EXPECT_EQ(PhScript::destroyed, 1);
}

TEST_F(PlaceholderScriptInstanceTest, UpdateAnnouncesTheListOnlyToTheOwnerItServes) {
	Engine *engine = memnew(Engine);
	engine->set_editor_hint(true);
	PhHost *host = memnew(PhHost);
	ASSERT_EQ(host->connect("property_list_changed", Callable(host, "on_plc")), OK);
	host->set_script(Variant(static_cast<const Object *>(script.ptr())));
	ScriptInstance *attached = host->get_script_instance();
	ASSERT_NE(attached, nullptr);
	ASSERT_TRUE(attached->is_placeholder());
	PlaceHolderScriptInstance *served = static_cast<PlaceHolderScriptInstance *>(attached);
	EXPECT_EQ(served->get_owner(), host);

	const int before = host->list_changes;
	served->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	EXPECT_EQ(host->list_changes, before + 1);

	// Same owner, but not its script instance: stays quiet.
	PlaceHolderScriptInstance *stray = memnew(PlaceHolderScriptInstance(test_language, Ref<Script>(script), host));
	stray->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	EXPECT_EQ(host->list_changes, before + 1);
	memdelete(stray);

	// Through the object: the script's property values land in the placeholder.
	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::INT, "speed"));
	served->update(list, HashMap<StringName, Variant>());
	bool valid = false;
	host->set("speed", int64_t(9), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->get("speed"), Variant(int64_t(9)));

	memdelete(host);
	EXPECT_EQ(script->erased.size(), 2u); // The stray and the attached one.
	memdelete(engine);
}

} // namespace
