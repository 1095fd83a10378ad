#include "core/object/object.h"

#include "core/config/engine.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_manager.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/placeholder_script_instance.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::vector<std::string> si_log;
// Calls that reached a script instance.
int si_script_calls = 0;

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class SiTestInstance;

// A script whose answers each test sets up.
class SiTestScript : public Script {
	ZVCLASS(SiTestScript, Script);

public:
	bool instantiable = true;
	bool abstract = false;
	bool valid = true;
	bool static_method = false;
	HashSet<StringName> signals;
	// Method name to argument count.
	HashMap<StringName, int> methods;
	Ref<Script> base;
	int instances_created = 0;
	// The owner instance_create tries to free, to show it is locked.
	bool free_owner_on_create = false;
	Callable::CallError free_error;

	bool offers_placeholder = false;
	int placeholders_created = 0;
	StringName global_name;

	bool can_instantiate() const override { return instantiable; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return global_name; }
	StringName get_instance_base_type() const override { return StringName("Object"); }
	ScriptInstance *instance_create(Object *p_for_object) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_for_object) override {
		if (!offers_placeholder) {
			return nullptr;
		}
		placeholders_created++;
		if (free_owner_on_create) {
			p_for_object->callp("free", nullptr, 0, free_error);
		}
		return memnew(PlaceHolderScriptInstance(nullptr, Ref<Script>(this), p_for_object));
	}
	bool has_script_method(const StringName &p_method) const override { return methods.has(p_method); }
	bool has_static_method(const StringName &) const override { return static_method; }
	MethodInfo get_method_info(const StringName &p_method) const override {
		const int *count = methods.getptr(p_method);
		if (count == nullptr) {
			return MethodInfo();
		}
		MethodInfo info(p_method);
		for (int i = 0; i < *count; i++) {
			info.arguments.push_back(PropertyInfo(Variant::INT, "a"));
		}
		return info;
	}
	bool is_tool() const override { return false; }
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return abstract; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &p_signal) const override { return signals.has(p_signal); }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {
		for (const StringName &name : signals) {
			r_signals->push_back(MethodInfo(name));
		}
	}
	void get_script_method_list(List<MethodInfo> *r_methods) const override {
		for (const KeyValue<StringName, int> &E : methods) {
			r_methods->push_back(get_method_info(E.key));
		}
	}
	Variant get_rpc_config() const override { return Variant(int64_t(77)); }
};

// Logs what the object asks of it. Knows the property "speed" and the
// methods "shared" (no arguments), "script_only", "missing_here",
// "null_here" and "free_owner".
class SiTestInstance : public ScriptInstance {
public:
	Ref<Script> script;
	Object *owner = nullptr;
	Variant speed = int64_t(1);
	HashMap<StringName, Variant> fallback;
	bool text_valid = true;
	bool decrement_answer = true;
	int increments = 0;

	bool set(const StringName &p_name, const Variant &p_value) override {
		if (p_name == StringName("speed")) {
			speed = p_value;
			return true;
		}
		return false;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		if (p_name == StringName("speed")) {
			r_ret = speed;
			return true;
		}
		return false;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		p_properties->push_back(PropertyInfo(Variant::INT, "speed"));
		p_properties->push_back(PropertyInfo(Variant::INT, "scratch", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR));
	}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override {
		const bool known = p_name == StringName("speed");
		if (r_is_valid) {
			*r_is_valid = known;
		}
		return known ? Variant::INT : Variant::NIL;
	}
	void validate_property(PropertyInfo &p_property) const override {
		if (p_property.name == "level") {
			p_property.hint_string += "+script";
		}
	}
	bool property_can_revert(const StringName &p_name) const override { return p_name == StringName("speed"); }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		if (p_name == StringName("speed")) {
			r_ret = int64_t(1);
			return true;
		}
		return false;
	}
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *p_list) const override {
		p_list->push_back(MethodInfo("script_only"));
	}
	bool has_method(const StringName &p_method) const override { return p_method == StringName("script_only") || p_method == StringName("shared"); }
	Variant callp(const StringName &p_method, const Variant **, int p_argcount, Callable::CallError &r_error) override {
		si_script_calls++;
		r_error.error = Callable::CallError::CALL_OK;
		if (p_method == StringName("shared")) {
			if (p_argcount > 0) {
				r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
				r_error.expected = 0;
				return Variant();
			}
			return "script";
		}
		if (p_method == StringName("script_only")) {
			return "script only";
		}
		if (p_method == StringName("null_here")) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return Variant();
		}
		if (p_method == StringName("not_const_here")) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
			return Variant();
		}
		if (p_method == StringName("free_owner")) {
			Callable::CallError free_error;
			owner->callp("free", nullptr, 0, free_error);
			return int64_t(free_error.error);
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int p_notification, bool p_reversed) override {
		if (p_notification >= 1000 || p_notification == Object::NOTIFICATION_PREDELETE) {
			si_log.push_back("script " + std::to_string(p_notification) + (p_reversed ? " reversed" : ""));
		}
	}
	String to_string(bool *r_valid) override {
		if (r_valid) {
			*r_valid = text_valid;
		}
		return text_valid ? String("scripted text") : String("ignored");
	}
	void refcount_incremented() override { increments++; }
	bool refcount_decremented() override { return decrement_answer; }
	Ref<Script> get_script() const override { return script; }
	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) override {
		const bool taken = String(p_name).begins_with("dyn_");
		if (taken) {
			fallback[p_name] = p_value;
		}
		if (r_valid) {
			*r_valid = taken;
		}
	}
	Variant property_get_fallback(const StringName &p_name, bool *r_valid) override {
		const Variant *value = fallback.getptr(p_name);
		if (r_valid) {
			*r_valid = value != nullptr;
		}
		return value ? *value : Variant();
	}
	ScriptLanguage *get_language() override { return nullptr; }
	~SiTestInstance() override { si_log.push_back("instance destroyed"); }
};

ScriptInstance *SiTestScript::instance_create(Object *p_for_object) {
	instances_created++;
	if (free_owner_on_create) {
		p_for_object->callp("free", nullptr, 0, free_error);
	}
	SiTestInstance *instance = memnew(SiTestInstance);
	instance->script = Ref<Script>(this);
	instance->owner = p_for_object;
	return instance;
}

// The engine class the scripts attach to.
class SiHost : public Object {
	ZVCLASS(SiHost, Object);

public:
	int64_t level = 3;
	int shared_calls = 0;

	String shared(int64_t) {
		shared_calls++;
		return "class";
	}
	String host_only() { return "host"; }
	String missing_here() { return "class missing_here"; }
	String null_here() { return "class null_here"; }
	String not_const_here() const { return "class not_const_here"; }
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_level() const { return level; }
	void on_plc() { si_log.push_back("property_list_changed"); }
	void on_script_changed() { si_log.push_back("script_changed"); }

	void _notification(int p_what) {
		if (p_what >= 1000 || p_what == NOTIFICATION_PREDELETE) {
			si_log.push_back("class " + std::to_string(p_what));
		}
	}
	void _validate_property(PropertyInfo &p_property) const {
		if (p_property.name == "level") {
			p_property.hint_string += "class";
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("shared", "value"), &SiHost::shared);
		ClassDB::bind_method(D_METHOD("host_only"), &SiHost::host_only);
		ClassDB::bind_method(D_METHOD("missing_here"), &SiHost::missing_here);
		ClassDB::bind_method(D_METHOD("null_here"), &SiHost::null_here);
		ClassDB::bind_method(D_METHOD("not_const_here"), &SiHost::not_const_here);
		ClassDB::bind_method(D_METHOD("set_level", "level"), &SiHost::set_level);
		ClassDB::bind_method(D_METHOD("get_level"), &SiHost::get_level);
		ClassDB::bind_method(D_METHOD("on_plc"), &SiHost::on_plc);
		ClassDB::bind_method(D_METHOD("on_script_changed"), &SiHost::on_script_changed);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
		ADD_SIGNAL(MethodInfo("class_signal"));
	}
};

// Only a non-script object, to be refused as a script.
class SiNotAScript : public RefCounted {
	ZVCLASS(SiNotAScript, RefCounted);
};

class ObjectScriptInstanceTest : public ObjectModelTest {
protected:
	SiHost *host = nullptr;
	Ref<SiTestScript> script;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		si_log.clear();
		host = memnew(SiHost);
		script.instantiate();
		script->methods.insert("shared", 0);
		script->signals.insert("script_signal");
	}
	void TearDown() override {
		if (host) {
			memdelete(host);
		}
		script.unref();
		ObjectModelTest::TearDown();
	}

	SiTestInstance *attach() {
		host->set_script(Variant(static_cast<const Object *>(script.ptr())));
		return static_cast<SiTestInstance *>(host->get_script_instance());
	}

	void watch_script_signals() {
		ASSERT_EQ(host->connect("property_list_changed", Callable(host, "on_plc")), OK);
		ASSERT_EQ(host->connect("script_changed", Callable(host, "on_script_changed")), OK);
	}

	Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error, bool p_const = false) {
		const Variant *argptrs[8] = {};
		int i = 0;
		for (const Variant &arg : p_args) {
			argptrs[i++] = &arg;
		}
		return p_const ? p_object->callp_const(p_method, argptrs, i, r_error) : p_object->callp(p_method, argptrs, i, r_error);
	}
};

// ---------------------------------------------------------------------------
// Calls

struct CallCase {
	const char *method;
	int argcount;
	bool use_const;
	Callable::CallError::Error error;
	const char *result; // Empty: nil.
	bool script_asked;
};

TEST_F(ObjectScriptInstanceTest, CallsAskTheScriptFirstAndFallBackOnlyForMissingMethods) {
	ASSERT_NE(attach(), nullptr);
	const CallCase cases[] = {
		// Defined by both: the script's answer wins, the class is not called.
		{ "shared", 0, false, Callable::CallError::CALL_OK, "script", true },
		// A script argument error is final even though the class could take the argument.
		{ "shared", 1, false, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, "", true },
		{ "script_only", 0, false, Callable::CallError::CALL_OK, "script only", true },
		// Missing in the script, or its instance null: the class answers.
		{ "missing_here", 0, false, Callable::CallError::CALL_OK, "class missing_here", true },
		{ "null_here", 0, false, Callable::CallError::CALL_OK, "class null_here", true },
		{ "nowhere", 0, false, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, "", true },
		// Const calls go through the script's const path too.
		{ "shared", 0, true, Callable::CallError::CALL_OK, "script", true },
		// A non-const script method lets a const class method answer.
		{ "not_const_here", 0, true, Callable::CallError::CALL_OK, "class not_const_here", true },
		// ...but a non-const class method is refused.
		{ "missing_here", 0, true, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST, "", true },
		// "free" never reaches the script.
		{ "free", 1, false, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, "", false },
	};
	for (const CallCase &c : cases) {
		SCOPED_TRACE(std::string(c.method) + (c.use_const ? " const" : "") + " args " + std::to_string(c.argcount));
		si_script_calls = 0;
		Callable::CallError error;
		const Variant ret = c.argcount ? call(host, c.method, { int64_t(5) }, error, c.use_const) : call(host, c.method, {}, error, c.use_const);
		EXPECT_EQ(error.error, c.error);
		if (c.result[0]) {
			EXPECT_EQ(text_of(ret), c.result);
		} else {
			EXPECT_EQ(ret.get_type(), Variant::NIL);
		}
		EXPECT_EQ(si_script_calls, c.script_asked ? 1 : 0);
	}
	EXPECT_EQ(host->shared_calls, 0);
}

TEST_F(ObjectScriptInstanceTest, ObjectIsLockedWhileItsScriptRuns) {
	ASSERT_NE(attach(), nullptr);
	Callable::CallError error;
	std::string reports;
	Variant ret;
	reports = capture_reports([&]() { ret = call(host, "free_owner", {}, error); });
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(ret), int64_t(Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND));
	EXPECT_NE(reports.find("Object is locked and can't be freed."), std::string::npos) << reports;
	EXPECT_EQ(host->get_lock_count(), 1u);
}

TEST_F(ObjectScriptInstanceTest, MethodQueriesIncludeTheScript) {
	EXPECT_FALSE(host->has_method("script_only"));
	ASSERT_NE(attach(), nullptr);
	EXPECT_TRUE(host->has_method("script_only"));
	EXPECT_TRUE(host->has_method("host_only"));
	EXPECT_FALSE(host->has_method("nowhere"));

	// The script's count wins over the class's for a method both have.
	bool valid = false;
	EXPECT_EQ(host->get_method_argument_count("shared", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->get_method_argument_count("host_only", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->get_method_argument_count("nowhere", &valid), 0);
	EXPECT_FALSE(valid);

	List<MethodInfo> methods;
	host->get_method_list(&methods);
	ASSERT_FALSE(methods.is_empty());
	EXPECT_EQ(text_of(methods.back()->get().name), "script_only");
}

TEST_F(ObjectScriptInstanceTest, ScriptObjectsAnswerForTheirStaticAndBaseScriptMethods) {
	Ref<SiTestScript> base;
	base.instantiate();
	base->methods.insert("from_base", 2);
	script->base = base;
	script->methods.insert("own", 1);

	bool valid = false;
	EXPECT_EQ(script->get_method_argument_count("own", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->get_method_argument_count("from_base", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->get_method_argument_count("unknown", &valid), 0);
	EXPECT_FALSE(valid);

	EXPECT_FALSE(script->has_method("own_static"));
	script->static_method = true;
	EXPECT_TRUE(script->has_method("own_static"));
}

// ---------------------------------------------------------------------------
// Notifications and text

TEST_F(ObjectScriptInstanceTest, NotificationsReachTheScriptLastForwardsAndFirstBackwards) {
	ASSERT_NE(attach(), nullptr);
	si_log.clear();
	host->notification(1000);
	host->notification(1001, true);
	const std::vector<std::string> expected = { "class 1000", "script 1000", "script 1001 reversed", "class 1001" };
	EXPECT_EQ(si_log, expected);
}

TEST_F(ObjectScriptInstanceTest, DeletionTellsTheScriptThenDestroysItsInstance) {
	ASSERT_NE(attach(), nullptr);
	si_log.clear();
	memdelete(host);
	host = nullptr;
	const std::vector<std::string> expected = { "script 1 reversed", "class 1", "instance destroyed" };
	EXPECT_EQ(si_log, expected);
}

TEST_F(ObjectScriptInstanceTest, ToStringPrefersAValidScriptText) {
	const std::string plain = text_of(host->to_string());
	EXPECT_EQ(plain.rfind("<SiHost#", 0), 0u) << plain;
	SiTestInstance *instance = attach();
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(text_of(host->to_string()), "scripted text");
	instance->text_valid = false;
	EXPECT_EQ(text_of(host->to_string()), plain);
}

// ---------------------------------------------------------------------------
// Attaching scripts

TEST_F(ObjectScriptInstanceTest, SetScriptAttachesAnInstanceAndAnnouncesIt) {
	watch_script_signals();
	const Variant script_value(static_cast<const Object *>(script.ptr()));
	host->set_script(script_value);
	ASSERT_NE(host->get_script_instance(), nullptr);
	EXPECT_EQ(host->get_script_instance()->get_owner(), host);
	EXPECT_EQ(host->get_script().get_validated_object(), script.ptr());
	EXPECT_EQ(host->get("script").get_validated_object(), script.ptr());
	EXPECT_EQ(si_log, (std::vector<std::string>{ "property_list_changed", "script_changed" }));

	// The same script again changes nothing.
	si_log.clear();
	host->set_script(script_value);
	EXPECT_EQ(script->instances_created, 1);
	EXPECT_TRUE(si_log.empty());

	// Nil removes it.
	host->set_script(Variant());
	EXPECT_EQ(host->get_script_instance(), nullptr);
	EXPECT_EQ(host->get_script().get_type(), Variant::NIL);
	EXPECT_EQ(si_log, (std::vector<std::string>{ "instance destroyed", "property_list_changed", "script_changed" }));

	// Nil on an object without a script: nothing at all.
	si_log.clear();
	host->set_script(Variant());
	EXPECT_TRUE(si_log.empty());
}

TEST_F(ObjectScriptInstanceTest, SetScriptWithANonObjectValueRemovesTheScript) {
	ASSERT_NE(attach(), nullptr);
	watch_script_signals();
	si_log.clear();
	host->set_script(int64_t(5));
	EXPECT_EQ(host->get_script_instance(), nullptr);
	EXPECT_EQ(si_log, (std::vector<std::string>{ "instance destroyed", "property_list_changed", "script_changed" }));
}

TEST_F(ObjectScriptInstanceTest, SetScriptRefusesNonScriptsAndAbstractScripts) {
	SiTestInstance *instance = attach();
	ASSERT_NE(instance, nullptr);
	watch_script_signals();
	si_log.clear();

	Ref<SiNotAScript> not_a_script;
	not_a_script.instantiate();
	std::string reports = capture_reports([&]() { host->set_script(Variant(static_cast<const Object *>(not_a_script.ptr()))); });
	EXPECT_NE(reports.find("Condition \"s.is_null()\" is true. | Cannot set object script. Parameter should be null or a reference to a valid script."), std::string::npos) << reports;

	Ref<SiTestScript> abstract;
	abstract.instantiate();
	abstract->abstract = true;
	abstract->set_path("res://shapes/abstract_shape.zs");
	reports = capture_reports([&]() { host->set_script(Variant(static_cast<const Object *>(abstract.ptr()))); });
	EXPECT_NE(reports.find("Condition \"s->is_abstract()\" is true. | Cannot set object script. Script 'res://shapes/abstract_shape.zs' should not be abstract."), std::string::npos) << reports;

	// The old instance stays and nothing was announced.
	EXPECT_EQ(host->get_script_instance(), instance);
	EXPECT_EQ(abstract->instances_created, 0);
	EXPECT_TRUE(si_log.empty());
}

TEST_F(ObjectScriptInstanceTest, ScriptThatCannotInstantiateLeavesNoInstanceButIsAnnounced) {
	watch_script_signals();
	script->instantiable = false;
	host->set_script(Variant(static_cast<const Object *>(script.ptr())));
	EXPECT_EQ(host->get_script_instance(), nullptr);
	EXPECT_EQ(host->get_script().get_type(), Variant::NIL);
	EXPECT_EQ(script->instances_created, 0);
	EXPECT_EQ(si_log, (std::vector<std::string>{ "property_list_changed", "script_changed" }));
}

// ---------------------------------------------------------------------------
// Engine hints

// The run's hints live in the Engine; no Engine means no hint.
struct HintCase {
	bool make_engine;
	bool hint;
};
const HintCase hint_cases[] = { { false, false }, { true, false }, { true, true } };

TEST_F(ObjectScriptInstanceTest, ScriptsThatCannotRunGetAPlaceholderOnlyInTheEditor) {
	struct Case {
		bool make_engine;
		bool editor;
		bool instantiable;
		bool offers_placeholder;
		const char *expected; // "real", "placeholder" or "none".
	};
	const Case cases[] = {
		{ false, false, false, true, "none" },
		{ true, false, false, true, "none" },
		{ true, true, false, true, "placeholder" },
		{ true, true, false, false, "none" }, // The script offers no placeholder.
		{ true, true, true, true, "real" }, // A script that can run runs.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.expected) + (c.make_engine ? " engine" : "") + (c.editor ? " editor" : ""));
		Engine *engine = c.make_engine ? memnew(Engine) : nullptr;
		if (engine) {
			engine->set_editor_hint(c.editor);
		}
		Ref<SiTestScript> s;
		s.instantiate();
		s->instantiable = c.instantiable;
		s->offers_placeholder = c.offers_placeholder;
		host->set_script(Variant(static_cast<const Object *>(s.ptr())));

		ScriptInstance *instance = host->get_script_instance();
		const std::string kind = instance == nullptr ? "none" : (instance->is_placeholder() ? "placeholder" : "real");
		EXPECT_EQ(kind, c.expected);
		EXPECT_EQ(s->placeholders_created, kind == "placeholder" ? 1 : 0);
		EXPECT_EQ(s->instances_created, kind == "real" ? 1 : 0);
		if (instance) {
			EXPECT_EQ(instance->get_owner(), host);
			EXPECT_EQ(host->get_script(), Variant(static_cast<const Object *>(s.ptr())));
		}
		host->set_script(Variant());
		if (engine) {
			memdelete(engine);
		}
	}
}

TEST_F(ObjectScriptInstanceTest, ObjectIsLockedWhileItsPlaceholderIsCreated) {
	Engine engine;
	engine.set_editor_hint(true);
	script->instantiable = false;
	script->offers_placeholder = true;
	script->free_owner_on_create = true;
	const std::string reports = capture_reports([&]() { host->set_script(Variant(static_cast<const Object *>(script.ptr()))); });
	EXPECT_NE(reports.find("Object is locked and can't be freed."), std::string::npos) << reports;
	ASSERT_NE(host->get_script_instance(), nullptr);
	EXPECT_TRUE(host->get_script_instance()->is_placeholder());
	EXPECT_EQ(host->get_lock_count(), 1u);
}

TEST_F(ObjectScriptInstanceTest, PersistentOneShotConnectionsSurviveEmissionInTheEditor) {
	for (const HintCase &c : hint_cases) {
		SCOPED_TRACE(std::string(c.make_engine ? "engine" : "no engine") + (c.hint ? " editor" : ""));
		Engine *engine = c.make_engine ? memnew(Engine) : nullptr;
		if (engine) {
			engine->set_editor_hint(c.hint);
		}
		const Callable plain(host, "host_only");
		const Callable saved(host, "get_level");
		ASSERT_EQ(host->connect("class_signal", plain, Object::CONNECT_ONE_SHOT), OK);
		ASSERT_EQ(host->connect("class_signal", saved, Object::CONNECT_ONE_SHOT | Object::CONNECT_PERSIST), OK);
		host->emit_signal("class_signal");
		EXPECT_FALSE(host->is_connected("class_signal", plain));
		EXPECT_EQ(host->is_connected("class_signal", saved), c.hint);
		if (host->is_connected("class_signal", saved)) {
			host->disconnect("class_signal", saved);
		}
		if (engine) {
			memdelete(engine);
		}
	}
}

TEST_F(ObjectScriptInstanceTest, SavedConnectionsToPlaceholderScriptsFailQuietlyInTheEditor) {
	script->instantiable = false;
	script->offers_placeholder = true;
	SiHost *target = memnew(SiHost);
	for (const HintCase &c : hint_cases) {
		SCOPED_TRACE(std::string(c.make_engine ? "engine" : "no engine") + (c.hint ? " editor" : ""));
		Engine *engine = c.make_engine ? memnew(Engine) : nullptr;
		if (engine) {
			engine->set_editor_hint(c.hint);
		}
		// Outside the editor the script stays detached; the call fails either way.
		target->set_script(Variant(static_cast<const Object *>(script.ptr())));
		// "shared" wants an argument the signal doesn't give.
		const Callable handler(target, "shared");
		ASSERT_EQ(host->connect("class_signal", handler, Object::CONNECT_PERSIST), OK);
		const std::string reports = capture_reports([&]() { host->emit_signal("class_signal"); });
		EXPECT_EQ(reports.empty(), c.hint) << reports;
		host->disconnect("class_signal", handler);
		target->set_script(Variant());
		if (engine) {
			memdelete(engine);
		}
	}
	memdelete(target);
}

TEST_F(ObjectScriptInstanceTest, BindingsAreTrackedForReloadingOnlyWhenTheEngineAllowsIt) {
	ZVExtensionManager manager;
	ASSERT_EQ(ZVExtensionManager::get_singleton(), &manager);
	Ref<ZVExtension> library;
	library.instantiate();
	library->set_reloadable(true);
	manager.add_loaded_extension(library.ptr());
	InstanceBindingCallbacks callbacks;
	callbacks.create_callback = [](void *, void *) -> void * { return nullptr; };

	for (const HintCase &c : hint_cases) {
		SCOPED_TRACE(std::string(c.make_engine ? "engine" : "no engine") + (c.hint ? " reloading" : ""));
		Engine *engine = c.make_engine ? memnew(Engine) : nullptr;
		if (engine) {
			engine->set_extension_reloading_enabled(c.hint);
		}
		Object *object = memnew(Object);
		object->get_instance_binding(library->get_token(), &callbacks);
		EXPECT_EQ(library->is_tracking_instance_binding(object), c.hint);
		memdelete(object);
		// Freed objects are forgotten again.
		EXPECT_EQ(library->get_tracked_instance_binding_count(), 0);
		if (engine) {
			memdelete(engine);
		}
	}
	manager.remove_loaded_extension(library.ptr());
}

TEST_F(ObjectScriptInstanceTest, ObjectIsLockedWhileItsScriptInstanceIsCreated) {
	script->free_owner_on_create = true;
	const std::string reports = capture_reports([&]() { attach(); });
	EXPECT_EQ(script->free_error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_NE(reports.find("Object is locked and can't be freed."), std::string::npos) << reports;
	EXPECT_NE(host->get_script_instance(), nullptr);
	EXPECT_EQ(host->get_lock_count(), 1u);
}

TEST_F(ObjectScriptInstanceTest, SetScriptInstanceReplacesAndDestroysTheOldOne) {
	SiTestInstance *first = attach();
	ASSERT_NE(first, nullptr);
	si_log.clear();
	host->set_script_instance(first);
	EXPECT_TRUE(si_log.empty());
	SiTestInstance *second = memnew(SiTestInstance);
	second->owner = host;
	host->set_script_instance(second);
	EXPECT_EQ(si_log, (std::vector<std::string>{ "instance destroyed" }));
	EXPECT_EQ(host->get_script_instance(), second);
}

// ---------------------------------------------------------------------------
// Properties

TEST_F(ObjectScriptInstanceTest, PropertyAccessAsksTheScriptFirstAndItsFallbackLate) {
	SiTestInstance *instance = attach();
	ASSERT_NE(instance, nullptr);

	bool valid = false;
	host->set("speed", int64_t(9), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(instance->speed), 9);
	EXPECT_EQ(int64_t(host->get("speed", &valid)), 9);
	EXPECT_TRUE(valid);

	// Declared class properties still work when the script declines.
	host->set("level", int64_t(4), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->level, 4);

	// The fallback comes after metadata: a "metadata/" name never reaches it.
	host->set("metadata/tag", int64_t(2), &valid);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(instance->fallback.has("metadata/tag"));

	host->set("dyn_extra", "x", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(text_of(host->get("dyn_extra", &valid)), "x");
	EXPECT_TRUE(valid);

	// Declined by the fallback too: invalid, nil.
	host->set("unknown", int64_t(1), &valid);
	EXPECT_FALSE(valid);
	const Variant missing = host->get("unknown", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing.get_type(), Variant::NIL);

	EXPECT_EQ(host->get_declared_property_type("speed", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->get_declared_property_type("unknown", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
}

static std::vector<std::string> names_after_category(const List<PropertyInfo> &p_list) {
	std::vector<std::string> names;
	for (const PropertyInfo &pi : p_list) {
		if (!(pi.usage & PROPERTY_USAGE_CATEGORY)) {
			names.push_back(text_of(pi.name));
		}
	}
	return names;
}

TEST_F(ObjectScriptInstanceTest, PropertyListPlacesScriptPropertiesByDirection) {
	ASSERT_NE(attach(), nullptr);
	host->set_meta("tag", int64_t(1));

	List<PropertyInfo> forward;
	host->get_property_list(&forward);
	EXPECT_EQ(names_after_category(forward), (std::vector<std::string>{ "level", "script", "speed", "scratch", "metadata/tag" }));

	List<PropertyInfo> reversed;
	host->get_property_list(&reversed, true);
	EXPECT_EQ(names_after_category(reversed), (std::vector<std::string>{ "speed", "scratch", "level", "script", "metadata/tag" }));
}

TEST_F(ObjectScriptInstanceTest, ValidationAndRevertConsultTheScript) {
	PropertyInfo level(Variant::INT, "level");
	host->validate_property(level);
	EXPECT_EQ(text_of(level.hint_string), "class");

	ASSERT_NE(attach(), nullptr);
	PropertyInfo again(Variant::INT, "level");
	host->validate_property(again);
	// The script runs last, on what the class left.
	EXPECT_EQ(text_of(again.hint_string), "class+script");

	EXPECT_TRUE(host->property_can_revert("speed"));
	EXPECT_FALSE(host->property_can_revert("level"));
	EXPECT_EQ(int64_t(host->property_get_revert("speed")), 1);
	EXPECT_EQ(host->property_get_revert("level").get_type(), Variant::NIL);
}

// ---------------------------------------------------------------------------
// Signals

TEST_F(ObjectScriptInstanceTest, ScriptSignalsAreKnownToTheObject) {
	EXPECT_FALSE(host->has_signal("script_signal"));
	ASSERT_NE(attach(), nullptr);
	EXPECT_TRUE(host->has_signal("script_signal"));
	EXPECT_TRUE(host->has_signal("class_signal"));

	List<MethodInfo> signals;
	host->get_signal_list(&signals);
	ASSERT_FALSE(signals.is_empty());
	EXPECT_EQ(text_of(signals.front()->get().name), "script_signal");

	EXPECT_EQ(host->connect("script_signal", Callable(host, "on_plc")), OK);
	si_log.clear();
	EXPECT_EQ(host->emit_signal("script_signal"), OK);
	EXPECT_EQ(si_log, (std::vector<std::string>{ "property_list_changed" }));
	host->disconnect("script_signal", Callable(host, "on_plc"));
	// Unconnected script signal: quiet.
	std::string reports = capture_reports([&]() { EXPECT_FALSE(host->is_connected("script_signal", Callable(host, "on_plc"))); });
	EXPECT_TRUE(reports.empty()) << reports;
}

TEST_F(ObjectScriptInstanceTest, UndeclaredSignalsAreRefusedUnlessTheScriptIsBroken) {
	ASSERT_NE(attach(), nullptr);
	Error err = OK;
	std::string reports = capture_reports([&]() { err = host->connect("undeclared", Callable(host, "on_plc")); });
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_NE(reports.find("Attempt to connect nonexistent signal 'undeclared'"), std::string::npos) << reports;

	reports = capture_reports([&]() { err = host->emit_signal("undeclared"); });
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	EXPECT_NE(reports.find("Can't emit non-existing signal \"undeclared\"."), std::string::npos) << reports;

	// A script that failed to compile can't say which signals it has: any name goes.
	script->valid = false;
	EXPECT_EQ(host->connect("undeclared", Callable(host, "on_plc")), OK);
}

// ---------------------------------------------------------------------------
// The script instance interface's own defaults

// Implements only what the interface leaves abstract.
class SiBareInstance : public SiTestInstance {
public:
	String to_string(bool *r_valid) override { return ScriptInstance::to_string(r_valid); }
	bool refcount_decremented() override { return ScriptInstance::refcount_decremented(); }
	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) override { ScriptInstance::property_set_fallback(p_name, p_value, r_valid); }
	Variant property_get_fallback(const StringName &p_name, bool *r_valid) override { return ScriptInstance::property_get_fallback(p_name, r_valid); }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		return "from callp";
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		// "scratch" has no storage usage; "speed" is stored but unreadable here.
		if (p_name == StringName("scratch")) {
			r_ret = int64_t(8);
			return true;
		}
		return false;
	}
};

TEST_F(ObjectScriptInstanceTest, InterfaceDefaults) {
	SiBareInstance bare;
	bool valid = true;
	EXPECT_TRUE(bare.to_string(&valid).is_empty());
	EXPECT_FALSE(valid);
	EXPECT_TRUE(bare.refcount_decremented());
	EXPECT_FALSE(bare.is_placeholder());
	valid = true;
	bare.property_set_fallback("x", int64_t(1), &valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(bare.property_get_fallback("x", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// call_const forwards to callp.
	Callable::CallError error;
	EXPECT_EQ(text_of(bare.call_const("m", nullptr, 0, error)), "from callp");
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// Only stored properties whose value can be read.
	List<std::pair<StringName, Variant>> state;
	bare.get_property_state(state);
	EXPECT_TRUE(state.is_empty());

	// Argument counts and the remote-call configuration come from the scripts.
	EXPECT_EQ(bare.get_rpc_config().get_type(), Variant::NIL);
	EXPECT_EQ(bare.get_method_argument_count("shared", &valid), 0);
	EXPECT_FALSE(valid);
	Ref<SiTestScript> base;
	base.instantiate();
	base->methods.insert("inherited", 3);
	script->base = base;
	bare.script = script;
	EXPECT_EQ(int64_t(bare.get_rpc_config()), 77);
	EXPECT_EQ(bare.get_method_argument_count("shared", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(bare.get_method_argument_count("inherited", &valid), 3);
	EXPECT_TRUE(valid);
	bare.script = Ref<Script>();
	script->base = Ref<Script>();
}

TEST_F(ObjectScriptInstanceTest, PropertyStateKeepsStoredReadableProperties) {
	SiTestInstance instance;
	instance.speed = int64_t(12);
	List<std::pair<StringName, Variant>> state;
	instance.get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(text_of(state.front()->get().first), "speed");
	EXPECT_EQ(int64_t(state.front()->get().second), 12);
}

// ---------------------------------------------------------------------------
// Built-in resource paths

class SiResource : public Resource {
	ZVCLASS(SiResource, Resource);
};

TEST_F(ObjectScriptInstanceTest, BuiltInResourcePathsAreClearedThroughContainers) {
	auto make = [](const char *p_path) {
		Ref<SiResource> r;
		r.instantiate();
		r->set_path(p_path);
		return r;
	};
	Ref<SiResource> local = make("local://12");
	Ref<SiResource> sub = make("res://scene.tscn::Mesh_1");
	Ref<SiResource> in_key = make("res://level.tres::3");
	Ref<SiResource> external = make("res://textures/wall.png");
	// A built-in resource's own properties are walked too.
	Ref<SiResource> nested = make("res://inner.tres::7");
	local->set_meta("inner", Variant(static_cast<const Object *>(nested.ptr())));

	Array array;
	array.push_back(Variant(static_cast<const Object *>(sub.ptr())));
	array.push_back(Variant(static_cast<const Object *>(external.ptr())));
	Dictionary dict;
	dict[Variant(static_cast<const Object *>(in_key.ptr()))] = int64_t(1);
	host->set_meta("single", Variant(static_cast<const Object *>(local.ptr())));
	host->set_meta("list", array);
	host->set_meta("map", dict);

	host->clear_built_in_resource_paths();
	EXPECT_TRUE(local->get_path().is_empty());
	EXPECT_TRUE(sub->get_path().is_empty());
	EXPECT_TRUE(in_key->get_path().is_empty());
	EXPECT_TRUE(nested->get_path().is_empty());
	EXPECT_EQ(text_of(external->get_path()), "res://textures/wall.png");

	host->set_meta("single", Variant());
	host->set_meta("list", Variant());
	host->set_meta("map", Variant());
}

// ---------------------------------------------------------------------------
// Leak report

// The object table is process-wide: skipped when other objects are alive.
class ObjectLeakReportPaths : public ObjectModelTest {
protected:
	bool saved_verbose = false;
	void SetUp() override {
		ObjectModelTest::SetUp();
		saved_verbose = _print_verbose_enabled;
		if (ObjectDB::get_object_count() != 0) {
			GTEST_SKIP() << "objects outside this test are alive";
		}
	}
	void TearDown() override {
		_print_verbose_enabled = saved_verbose;
		ObjectModelTest::TearDown();
	}
};

TEST_F(ObjectLeakReportPaths, LeakedResourceLineCarriesItsPathBeforeItsCount) {
	SiResource *leaked = memnew(SiResource);
	leaked->set_path("res://leaked/thing.tres");
	const std::string id = std::to_string(uint64_t(leaked->get_instance_id()));

	_print_verbose_enabled = true;
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	ObjectDB::cleanup();
	const std::string out = testing::internal::GetCapturedStdout();
	(void)testing::internal::GetCapturedStderr();
	const std::string expected = "Leaked instance: SiResource:" + id + " - Resource path: res://leaked/thing.tres - Reference count: 1\n";
	EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
	leaked->set_path(String());
	memdelete(leaked);
}

// ---------------------------------------------------------------------------
// The script in messages and typed containers

TEST_F(ObjectScriptInstanceTest, TextsNameTheScriptFile) {
	ASSERT_NE(attach(), nullptr);
	const String class_name = host->get_class_name();
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;

	// A script without a resource file adds nothing.
	EXPECT_EQ(text_of(String(Callable(host, "m"))), text_of(class_name) + "::m");
	script->set_path("res://player.zv");
	EXPECT_EQ(text_of(String(Callable(host, "m"))), text_of(class_name) + "(player.zv)::m");
	EXPECT_EQ(text_of(String(Signal(host, "s"))), text_of(class_name) + "(player.zv)::[signal]s");
	EXPECT_EQ(text_of(Variant::get_call_error_text(host, "m", nullptr, 0, error)), "'" + text_of(class_name) + "(player.zv)::m': Instance is null");

	// Callables prefer the global class name; signals and call errors don't.
	script->global_name = "Player";
	EXPECT_EQ(text_of(String(Callable(host, "m"))), text_of(class_name) + "(Player)::m");
	EXPECT_EQ(text_of(String(Signal(host, "s"))), text_of(class_name) + "(player.zv)::[signal]s");
	script->set_path("user://player.zv");
	EXPECT_EQ(text_of(String(Signal(host, "s"))), text_of(class_name) + "::[signal]s");
}

TEST_F(ObjectScriptInstanceTest, ScriptTypedArraysTakeObjectsOfTheScriptOrItsHeirs) {
	Ref<SiTestScript> derived;
	derived.instantiate();
	derived->base = script;
	Ref<SiTestScript> unrelated;
	unrelated.instantiate();

	Array typed;
	typed.set_typed(Variant::OBJECT, StringName("Object"), Variant(static_cast<const Object *>(script.ptr())));

	SiHost *same = memnew(SiHost);
	same->set_script(Variant(static_cast<const Object *>(script.ptr())));
	SiHost *heir = memnew(SiHost);
	heir->set_script(Variant(static_cast<const Object *>(derived.ptr())));
	SiHost *other = memnew(SiHost);
	other->set_script(Variant(static_cast<const Object *>(unrelated.ptr())));

	typed.push_back(Variant(same));
	typed.push_back(Variant(heir));
	EXPECT_EQ(typed.size(), 2);
	testing::internal::CaptureStderr();
	typed.push_back(Variant(other));
	typed.push_back(Variant(host)); // No script at all.
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_EQ(typed.size(), 2);
	EXPECT_NE(report.find("that does not inherit from"), std::string::npos) << report;

	memdelete(same);
	memdelete(heir);
	memdelete(other);
}

} // namespace
