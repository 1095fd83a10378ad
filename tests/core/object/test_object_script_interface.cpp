#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

void expect_bool(const Variant &p_value, bool p_expected) {
	ASSERT_EQ(p_value.get_type(), Variant::BOOL);
	EXPECT_EQ(p_value.booleanize(), p_expected);
}

class SiListener : public Object {
	ZVCLASS(SiListener, Object);

public:
	int pings = 0;
	std::vector<int> notifications;

	void on_ping() { pings++; }

	void _notification(int p_what) {
		if (p_what >= 1000) {
			notifications.push_back(p_what);
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("on_ping"), &SiListener::on_ping);
	}
};

// Overrides a virtual the script interface is bound to.
class SiMetaOverride : public Object {
	ZVCLASS(SiMetaOverride, Object);

public:
	bool has_meta(const StringName &p_name) const override { return p_name == StringName("always"); }
};

class ObjectScriptInterfaceTest : public ObjectModelTest {
protected:
	SiListener *object = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		// get_meta tells a passed default from none through the operator table.
		static bool operators_registered = false;
		if (!operators_registered) {
			Variant::register_operator_table();
			operators_registered = true;
		}
		object = memnew(SiListener);
	}
	void TearDown() override {
		memdelete(object);
		ObjectModelTest::TearDown();
	}

	Variant call_by_name(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		const Variant *argptrs[8] = {};
		int i = 0;
		for (const Variant &arg : p_args) {
			argptrs[i++] = &arg;
		}
		return p_object->callp(p_method, argptrs, i, r_error);
	}
	Variant call_ok(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args) {
		Callable::CallError error;
		const Variant ret = call_by_name(p_object, p_method, p_args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

struct BoundMethodCase {
	const char *name;
	std::vector<const char *> args;
	int defaults;
	bool is_const;
};

TEST_F(ObjectScriptInterfaceTest, BoundMethodsInOrderWithArgumentNamesDefaultsAndConstness) {
	const std::vector<BoundMethodCase> expected = {
		{ "get_class", {}, 0, true },
		{ "is_class", { "class" }, 0, true },
		{ "set", { "property", "value" }, 0, false },
		{ "get", { "property" }, 0, true },
		{ "set_indexed", { "property_path", "value" }, 0, false },
		{ "get_indexed", { "property_path" }, 0, true },
		{ "get_property_list", {}, 0, true },
		{ "get_method_list", {}, 0, true },
		{ "property_can_revert", { "property" }, 0, true },
		{ "property_get_revert", { "property" }, 0, true },
		{ "notification", { "what", "reversed" }, 1, false },
		{ "to_string", {}, 0, false },
		{ "get_instance_id", {}, 0, true },
		{ "set_script", { "script" }, 0, false },
		{ "get_script", {}, 0, true },
		{ "set_meta", { "name", "value" }, 0, false },
		{ "remove_meta", { "name" }, 0, false },
		{ "get_meta", { "name", "default" }, 1, true },
		{ "has_meta", { "name" }, 0, true },
		{ "get_meta_list", {}, 0, true },
		{ "add_user_signal", { "signal", "arguments" }, 1, false },
		{ "has_user_signal", { "signal" }, 0, true },
		{ "remove_user_signal", { "signal" }, 0, false },
		{ "emit_signal", { "signal" }, 0, false },
		{ "call", { "method" }, 0, false },
		{ "call_deferred", { "method" }, 0, false },
		{ "set_deferred", { "property", "value" }, 0, false },
		{ "callv", { "method", "arg_array" }, 0, false },
		{ "has_method", { "method" }, 0, true },
		{ "get_method_argument_count", { "method" }, 0, true },
		{ "has_signal", { "signal" }, 0, true },
		{ "get_signal_list", {}, 0, true },
		{ "get_signal_connection_list", { "signal" }, 0, true },
		{ "get_incoming_connections", {}, 0, true },
		{ "connect", { "signal", "callable", "flags" }, 1, false },
		{ "disconnect", { "signal", "callable" }, 0, false },
		{ "is_connected", { "signal", "callable" }, 0, true },
		{ "has_connections", { "signal" }, 0, true },
		{ "set_block_signals", { "enable" }, 0, false },
		{ "is_blocking_signals", {}, 0, true },
		{ "notify_property_list_changed", {}, 0, false },
		{ "set_message_translation", { "enable" }, 0, false },
		{ "can_translate_messages", {}, 0, true },
		{ "tr", { "message", "context" }, 1, true },
		{ "tr_n", { "message", "plural_message", "n", "context" }, 1, true },
		{ "get_translation_domain", {}, 0, true },
		{ "set_translation_domain", { "domain" }, 0, false },
		{ "is_queued_for_deletion", {}, 0, true },
		{ "cancel_free", {}, 0, false },
	};

	List<MethodInfo> listed;
	ClassDB::get_method_list(Object::get_class_static(), &listed, true);
	std::vector<MethodInfo> bound;
	for (const MethodInfo &mi : listed) {
		if (ClassDB::get_method(Object::get_class_static(), StringName(mi.name))) {
			bound.push_back(mi);
		}
	}
	ASSERT_EQ(bound.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		const BoundMethodCase &c = expected[i];
		const MethodInfo &mi = bound[i];
		SCOPED_TRACE(c.name);
		EXPECT_EQ(text_of(mi.name), c.name);
		ASSERT_EQ(size_t(mi.arguments.size()), c.args.size());
		for (size_t a = 0; a < c.args.size(); a++) {
			EXPECT_EQ(text_of(mi.arguments[int(a)].name), c.args[a]);
		}
		EXPECT_EQ(mi.default_args.size(), c.defaults);
		EXPECT_EQ((mi.flags & METHOD_FLAG_CONST) != 0, c.is_const);
		EXPECT_EQ(mi.flags & METHOD_FLAG_VIRTUAL, 0u);
	}
}

TEST_F(ObjectScriptInterfaceTest, DefaultValuesAreTheDocumentedOnes) {
	const StringName cls = Object::get_class_static();
	const auto defaults_of = [&](const char *p_name) {
		MethodBind *bind = ClassDB::get_method(cls, StringName(p_name));
		EXPECT_NE(bind, nullptr) << p_name;
		return bind ? bind->get_default_arguments() : Vector<Variant>();
	};
	expect_bool(defaults_of("notification")[0], false);
	EXPECT_EQ(defaults_of("get_meta")[0].get_type(), Variant::NIL);
	EXPECT_EQ(defaults_of("add_user_signal")[0].get_type(), Variant::ARRAY);
	EXPECT_EQ(defaults_of("add_user_signal")[0].operator Array().size(), 0);
	EXPECT_EQ(defaults_of("connect")[0], Variant(0));
	EXPECT_EQ(defaults_of("tr")[0], Variant(StringName()));
	EXPECT_EQ(defaults_of("tr_n")[0], Variant(StringName()));
}

TEST_F(ObjectScriptInterfaceTest, VariadicMethodsDescribeTheirResults) {
	const StringName cls = Object::get_class_static();
	MethodBind *emit = ClassDB::get_method(cls, StringName("emit_signal"));
	MethodBind *call = ClassDB::get_method(cls, StringName("call"));
	MethodBind *deferred = ClassDB::get_method(cls, StringName("call_deferred"));
	ASSERT_TRUE(emit && call && deferred);
	EXPECT_TRUE(emit->is_vararg() && call->is_vararg() && deferred->is_vararg());

	const MethodInfo emit_info = ClassDB::method_info_from_bind(emit);
	const MethodInfo call_info = ClassDB::method_info_from_bind(call);
	EXPECT_EQ(emit_info.return_value.type, Variant::INT);
	EXPECT_EQ(emit_info.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT, 0u);
	EXPECT_EQ(call_info.return_value.type, Variant::NIL);
	EXPECT_NE(call_info.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT, 0u);
	EXPECT_EQ(call_info.arguments[0].type, Variant::STRING_NAME);
}

TEST_F(ObjectScriptInterfaceTest, FreeIsDescribedButHasNoBind) {
	const StringName cls = Object::get_class_static();
	EXPECT_EQ(ClassDB::get_method(cls, StringName("free")), nullptr);
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods(cls, &virtuals, true);
	ASSERT_FALSE(virtuals.is_empty());
	const MethodInfo &free_info = virtuals.front()->get();
	EXPECT_EQ(text_of(free_info.name), "free");
	EXPECT_EQ(free_info.flags, uint32_t(METHOD_FLAGS_DEFAULT));
	EXPECT_TRUE(object->has_method("free"));
}

TEST_F(ObjectScriptInterfaceTest, VirtualsInOrderWithTheirDescriptions) {
	const std::vector<const char *> names = { "_init", "_to_string", "_notification", "_set", "_get", "_get_property_list", "_validate_property", "_property_can_revert", "_property_get_revert", "_iter_init", "_iter_next", "_iter_get" };
	List<MethodInfo> listed;
	ClassDB::get_virtual_methods(Object::get_class_static(), &listed, true);
	std::vector<MethodInfo> virtuals;
	for (const MethodInfo &mi : listed) {
		if (mi.name != "free") {
			virtuals.push_back(mi);
		}
	}
	ASSERT_EQ(virtuals.size(), names.size());
	for (size_t i = 0; i < names.size(); i++) {
		EXPECT_EQ(text_of(virtuals[i].name), names[i]);
		EXPECT_EQ(virtuals[i].flags, uint32_t(METHOD_FLAGS_DEFAULT | METHOD_FLAG_VIRTUAL | METHOD_FLAG_OBJECT_CORE)) << names[i];
	}
	const uint32_t any_value = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;
	EXPECT_EQ(any_value, 131078u);
	EXPECT_EQ(virtuals[2].get_argument_meta(0), int32_t(META_INT32));
	EXPECT_EQ(virtuals[3].return_value.type, Variant::BOOL);
	EXPECT_EQ(virtuals[3].arguments[1].usage, any_value);
	EXPECT_NE(virtuals[4].return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT, 0u);
	EXPECT_EQ(virtuals[5].return_value.type, Variant::ARRAY);
	EXPECT_EQ(virtuals[5].return_value.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(text_of(virtuals[5].return_value.hint_string), "Dictionary");
	EXPECT_NE(virtuals[8].return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT, 0u);
	EXPECT_EQ(virtuals[11].arguments[0].usage, any_value);
	EXPECT_NE(virtuals[11].return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT, 0u);
	// A result of none stays a plain nil.
	EXPECT_EQ(virtuals[0].return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT, 0u);
}

TEST_F(ObjectScriptInterfaceTest, SignalsAndConstants) {
	const StringName cls = Object::get_class_static();
	List<MethodInfo> signals;
	ClassDB::get_signal_list(cls, &signals, true);
	std::vector<std::string> signal_names;
	for (const MethodInfo &mi : signals) {
		signal_names.push_back(text_of(mi.name));
		EXPECT_TRUE(mi.arguments.is_empty());
	}
	EXPECT_EQ(signal_names, (std::vector<std::string>{ "script_changed", "property_list_changed" }));

	struct ConstantCase {
		const char *name;
		int64_t value;
		const char *enum_name;
	};
	const ConstantCase constants[] = {
		{ "NOTIFICATION_POSTINITIALIZE", 0, "" },
		{ "NOTIFICATION_PREDELETE", 1, "" },
		{ "NOTIFICATION_EXTENSION_RELOADED", 2, "" },
		{ "CONNECT_DEFERRED", 1, "ConnectFlags" },
		{ "CONNECT_PERSIST", 2, "ConnectFlags" },
		{ "CONNECT_ONE_SHOT", 4, "ConnectFlags" },
		{ "CONNECT_REFERENCE_COUNTED", 8, "ConnectFlags" },
		{ "CONNECT_APPEND_SOURCE_OBJECT", 16, "ConnectFlags" },
	};
	List<String> listed;
	ClassDB::get_integer_constant_list(cls, &listed, true);
	std::vector<std::string> listed_names;
	for (const String &name : listed) {
		listed_names.push_back(text_of(name));
	}
	ASSERT_EQ(listed_names.size(), std::size(constants));
	for (size_t i = 0; i < std::size(constants); i++) {
		const ConstantCase &c = constants[i];
		SCOPED_TRACE(c.name);
		EXPECT_EQ(listed_names[i], c.name);
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant(cls, StringName(c.name), &ok), c.value);
		EXPECT_TRUE(ok);
		EXPECT_EQ(text_of(ClassDB::get_integer_constant_enum(cls, StringName(c.name), true)), c.enum_name);
	}
	EXPECT_TRUE(ClassDB::is_enum_bitfield(cls, StringName("ConnectFlags"), true));
	List<StringName> enum_constants;
	ClassDB::get_enum_constants(cls, StringName("ConnectFlags"), &enum_constants, true);
	EXPECT_EQ(enum_constants.size(), 5);
}

TEST_F(ObjectScriptInterfaceTest, IsClassTakesAStringNameAndKeepsTheStringFormForHashLookups) {
	const StringName cls = Object::get_class_static();
	MethodBind *current = ClassDB::get_method(cls, StringName("is_class"));
	ASSERT_NE(current, nullptr);
	EXPECT_EQ(current->get_argument_type(0), Variant::STRING_NAME);

	MethodInfo old_form(Variant::BOOL, "is_class", PropertyInfo(Variant::STRING, "class"));
	old_form.flags |= METHOD_FLAG_CONST;
	bool exists = false;
	bool compatibility = false;
	MethodBind *found = ClassDB::find_method_by_hash(cls, StringName("is_class"), old_form.get_compatibility_hash(), &exists, &compatibility);
	ASSERT_NE(found, nullptr);
	EXPECT_NE(found, current);
	EXPECT_TRUE(compatibility);
	EXPECT_EQ(found->get_argument_type(0), Variant::STRING);

	expect_bool(call_ok(object, "is_class", { Variant(StringName("Object")) }), true);
	expect_bool(call_ok(object, "is_class", { Variant(StringName("SiListener")) }), true);
	expect_bool(call_ok(object, "is_class", { Variant(StringName("RefCounted")) }), false);
}

TEST_F(ObjectScriptInterfaceTest, CallsByNameReachTheOperations) {
	EXPECT_EQ(call_ok(object, "get_class", {}), Variant(String("SiListener")));
	expect_bool(call_ok(object, "has_method", { Variant(StringName("on_ping")) }), true);
	expect_bool(call_ok(object, "has_method", { Variant(StringName("nope")) }), false);
	EXPECT_EQ(call_ok(object, "get_instance_id", {}), Variant(object->get_instance_id()));

	// Through "call" and "callv", the inner method's result comes back.
	EXPECT_EQ(call_ok(object, "call", { Variant(StringName("get_class")) }), Variant(String("SiListener")));
	Array args;
	args.push_back(StringName("on_ping"));
	expect_bool(call_ok(object, "callv", { Variant(StringName("has_method")), Variant(args) }), true);

	Callable::CallError error;
	call_by_name(object, "call", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	call_ok(object, "set", { Variant(StringName("metadata/answer")), Variant(42) });
	EXPECT_EQ(call_ok(object, "get", { Variant(StringName("metadata/answer")) }), Variant(42));
	EXPECT_EQ(object->get_meta("answer"), Variant(42));
}

TEST_F(ObjectScriptInterfaceTest, GetMetaDefaultDecidesBetweenReportAndSilence) {
	call_ok(object, "set_meta", { Variant(StringName("k")), Variant(5) });
	EXPECT_EQ(call_ok(object, "get_meta", { Variant(StringName("k")) }), Variant(5));
	EXPECT_EQ(call_ok(object, "get_meta_list", {}).operator Array().size(), 1);

	Variant missing;
	const std::string loud = capture_reports([&] { missing = call_ok(object, "get_meta", { Variant(StringName("missing")) }); });
	EXPECT_NE(loud.find("The object does not have any 'meta' values with the key 'missing'"), std::string::npos) << loud;
	EXPECT_EQ(missing.get_type(), Variant::NIL);

	Variant fallback;
	const std::string quiet = capture_reports([&] { fallback = call_ok(object, "get_meta", { Variant(StringName("missing")), Variant(7) }); });
	EXPECT_EQ(quiet, "");
	EXPECT_EQ(fallback, Variant(7));
}

TEST_F(ObjectScriptInterfaceTest, VirtualBindsReachTheOverride) {
	SiMetaOverride *other = memnew(SiMetaOverride);
	expect_bool(call_ok(other, "has_meta", { Variant(StringName("always")) }), true);
	expect_bool(call_ok(other, "has_meta", { Variant(StringName("never")) }), false);
	memdelete(other);
}

TEST_F(ObjectScriptInterfaceTest, UserSignalConnectAndEmitByName) {
	SiListener *listener = memnew(SiListener);
	const Callable target(listener, StringName("on_ping"));

	// One argument: a signal without arguments.
	call_ok(object, "add_user_signal", { Variant(String("pinged")) });
	expect_bool(call_ok(object, "has_user_signal", { Variant(StringName("pinged")) }), true);

	// Two arguments: flags 0, so the call is made during the emission.
	EXPECT_EQ(call_ok(object, "connect", { Variant(StringName("pinged")), Variant(target) }), Variant(int64_t(OK)));
	EXPECT_EQ(object->get_signal_connection_flags(StringName("pinged"), target), 0u);
	expect_bool(call_ok(object, "is_connected", { Variant(StringName("pinged")), Variant(target) }), true);

	EXPECT_EQ(call_ok(object, "emit_signal", { Variant(StringName("pinged")) }), Variant(int64_t(OK)));
	EXPECT_EQ(listener->pings, 1);

	call_ok(object, "disconnect", { Variant(StringName("pinged")), Variant(target) });
	call_ok(object, "emit_signal", { Variant(StringName("pinged")) });
	EXPECT_EQ(listener->pings, 1);
	call_ok(object, "remove_user_signal", { Variant(StringName("pinged")) });
	expect_bool(call_ok(object, "has_signal", { Variant(StringName("pinged")) }), false);
	memdelete(listener);
}

TEST_F(ObjectScriptInterfaceTest, NotificationAndTranslationDefaults) {
	call_ok(object, "notification", { Variant(1001) });
	EXPECT_EQ(object->notifications, std::vector<int>{ 1001 });

	EXPECT_EQ(call_ok(object, "tr", { Variant(StringName("hello")) }), Variant(String("hello")));
	EXPECT_EQ(call_ok(object, "tr_n", { Variant(StringName("apple")), Variant(StringName("apples")), Variant(2) }), Variant(String("apples")));

	call_ok(object, "set_message_translation", { Variant(false) });
	expect_bool(call_ok(object, "can_translate_messages", {}), false);
	call_ok(object, "set_block_signals", { Variant(true) });
	expect_bool(call_ok(object, "is_blocking_signals", {}), true);
}

} // namespace
