// Script instances answered by a library's callback table, reached through
// the interface table as a language binding reaches them: the three table
// generations and how older ones are widened, the defaults of missing
// callbacks, list conversion and release, attaching to and finding on
// objects, and the placeholder instances made for the editor.

#include "core/extension/zv_extension_script_instance.h"

#include "core/extension/zv_extension_interface.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/placeholder_script_instance.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/io/script_stub_fixture.h"
#include "tests/core/object/fake_script_language.h"
#include "tests/core/extension/test_zv_extension_interface_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A script that only exists to be handed around and asked for its category.
class SieScript : public StubScript {
	ZVCLASS(SieScript, StubScript);

public:
	bool can_instantiate() const override { return true; }
	StringName get_instance_base_type() const override { return StringName(); }
};

std::string u8(const String &p_text) {
	return p_text.utf8().get_data();
}

// What the fake library's instance keeps and what its callbacks saw.
struct SieData {
	std::vector<std::string> log;
	Object *owner = nullptr;
	Object *script = nullptr;
	ScriptLanguage *language = nullptr;
	Variant stored;
	// The property list the library hands out.
	StringName names[2] = { StringName("speed"), StringName("label") };
	StringName class_name;
	String hint_string = "0,10";
	ZVExtensionPropertyInfo properties[2];
	uint32_t property_count = 2;
	// A replacement name the validation callback points to.
	StringName renamed = StringName("renamed");
	String new_hint = "new hint";
	// One method with two arguments, both with defaults.
	StringName method_name = StringName("jump");
	ZVExtensionPropertyInfo method_arguments[2];
	Variant defaults[2] = { Variant(int64_t(3)), Variant(String("high")) };
	ZVExtensionVariantPtr default_pointers[2] = { &defaults[0], &defaults[1] };
	ZVExtensionMethodInfo method;
	StringName category_name = StringName("Library Category");

	SieData() {
		for (int i = 0; i < 2; i++) {
			properties[i] = ZVExtensionPropertyInfo();
			properties[i].type = i == 0 ? ZVEXTENSION_VARIANT_TYPE_INT : ZVEXTENSION_VARIANT_TYPE_STRING;
			properties[i].name = &names[i];
			properties[i].class_name = &class_name;
			properties[i].hint = i == 0 ? 1 : 0;
			properties[i].hint_string = &hint_string;
			properties[i].usage = 6;
			method_arguments[i] = properties[i];
		}
		method.name = &method_name;
		method.return_value = ZVExtensionPropertyInfo();
		method.return_value.type = ZVEXTENSION_VARIANT_TYPE_BOOL;
		method.flags = ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_CONST;
		method.id = 7;
		method.argument_count = 2;
		method.arguments = method_arguments;
		method.default_argument_count = 2;
		method.default_arguments = default_pointers;
	}
};

SieData *data_of(void *p_instance) {
	return static_cast<SieData *>(p_instance);
}
std::string name_of(ZVExtensionConstStringNamePtr p_name) {
	return u8(String(*static_cast<const StringName *>(p_name)));
}

// The callbacks of the fake library, shared by all three generations where
// the signatures agree.
ZVExtensionBool sie_set(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value) {
	data_of(p_instance)->log.push_back("set " + name_of(p_name));
	data_of(p_instance)->stored = *static_cast<const Variant *>(p_value);
	return name_of(p_name) == "speed";
}
ZVExtensionBool sie_get(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret) {
	*static_cast<Variant *>(r_ret) = data_of(p_instance)->stored;
	return name_of(p_name) == "speed";
}
const ZVExtensionPropertyInfo *sie_get_property_list(ZVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count) {
	*r_count = data_of(p_instance)->property_count;
	return data_of(p_instance)->properties;
}
void sie_free_property_list2(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionPropertyInfo *p_list, uint32_t p_count) {
	EXPECT_EQ(p_list, data_of(p_instance)->properties);
	data_of(p_instance)->log.push_back("free properties " + std::to_string(p_count));
}
void sie_free_property_list(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionPropertyInfo *p_list) {
	EXPECT_EQ(p_list, data_of(p_instance)->properties);
	data_of(p_instance)->log.push_back("free properties (old)");
}
ZVExtensionBool sie_get_class_category(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionPropertyInfo *p_class_category) {
	data_of(p_instance)->log.push_back("category");
	p_class_category->name = &data_of(p_instance)->category_name;
	p_class_category->usage = PROPERTY_USAGE_CATEGORY;
	return true;
}
ZVExtensionBool sie_can_revert(ZVExtensionScriptInstanceDataPtr, ZVExtensionConstStringNamePtr p_name) {
	return name_of(p_name) == "speed";
}
ZVExtensionBool sie_get_revert(ZVExtensionScriptInstanceDataPtr, ZVExtensionConstStringNamePtr, ZVExtensionVariantPtr r_ret) {
	*static_cast<Variant *>(r_ret) = int64_t(42);
	return true;
}
ZVExtensionObjectPtr sie_get_owner(ZVExtensionScriptInstanceDataPtr p_instance) {
	return data_of(p_instance)->owner;
}
void sie_get_property_state(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionScriptInstancePropertyStateAdd p_add_func, void *p_userdata) {
	const Variant value = int64_t(5);
	p_add_func(&data_of(p_instance)->names[0], &value, p_userdata);
	const Variant text = String("x");
	p_add_func(&data_of(p_instance)->names[1], &text, p_userdata);
}
const ZVExtensionMethodInfo *sie_get_method_list(ZVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count) {
	*r_count = 1;
	return &data_of(p_instance)->method;
}
void sie_free_method_list2(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionMethodInfo *, uint32_t p_count) {
	data_of(p_instance)->log.push_back("free methods " + std::to_string(p_count));
}
void sie_free_method_list(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionMethodInfo *) {
	data_of(p_instance)->log.push_back("free methods (old)");
}
ZVExtensionVariantType sie_get_property_type(ZVExtensionScriptInstanceDataPtr, ZVExtensionConstStringNamePtr p_name, ZVExtensionBool *r_is_valid) {
	*r_is_valid = name_of(p_name) == "speed";
	return *r_is_valid ? ZVEXTENSION_VARIANT_TYPE_INT : ZVEXTENSION_VARIANT_TYPE_NIL;
}
ZVExtensionBool sie_validate_property(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionPropertyInfo *p_property) {
	data_of(p_instance)->log.push_back("validate " + name_of(p_property->name) + " hint '" + u8(*static_cast<const String *>(p_property->hint_string)) + "'");
	if (name_of(p_property->name) != "speed") {
		// Changes the record but says it did not: nothing may be copied back.
		p_property->usage = 0;
		return false;
	}
	p_property->name = &data_of(p_instance)->renamed;
	p_property->hint_string = &data_of(p_instance)->new_hint;
	p_property->type = ZVEXTENSION_VARIANT_TYPE_FLOAT;
	p_property->usage = PROPERTY_USAGE_EDITOR;
	return true;
}
ZVExtensionBool sie_has_method(ZVExtensionScriptInstanceDataPtr, ZVExtensionConstStringNamePtr p_name) {
	return name_of(p_name) == "jump";
}
ZVExtensionInt sie_get_method_argument_count(ZVExtensionScriptInstanceDataPtr, ZVExtensionConstStringNamePtr p_name, ZVExtensionBool *r_is_valid) {
	*r_is_valid = name_of(p_name) == "jump";
	return *r_is_valid ? 2 : 0;
}
void sie_call(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error) {
	data_of(p_instance)->log.push_back("call " + name_of(p_method) + " " + std::to_string(p_argument_count));
	if (p_argument_count < 2) {
		r_error->error = ZVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error->argument = 1;
		r_error->expected = 2;
		return;
	}
	const int64_t sum = int64_t(*static_cast<const Variant *>(p_args[0])) + int64_t(*static_cast<const Variant *>(p_args[1]));
	*static_cast<Variant *>(r_return) = sum;
}
void sie_notification2(ZVExtensionScriptInstanceDataPtr p_instance, int32_t p_what, ZVExtensionBool p_reversed) {
	data_of(p_instance)->log.push_back("notification " + std::to_string(p_what) + (p_reversed ? " reversed" : ""));
}
void sie_notification(ZVExtensionScriptInstanceDataPtr p_instance, int32_t p_what) {
	data_of(p_instance)->log.push_back("notification (old) " + std::to_string(p_what));
}
void sie_to_string(ZVExtensionScriptInstanceDataPtr, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr r_out) {
	*static_cast<String *>(r_out) = "fake instance";
	*r_is_valid = true;
}
void sie_refcount_incremented(ZVExtensionScriptInstanceDataPtr p_instance) {
	data_of(p_instance)->log.push_back("incremented");
}
ZVExtensionBool sie_refcount_decremented(ZVExtensionScriptInstanceDataPtr p_instance) {
	data_of(p_instance)->log.push_back("decremented");
	return true;
}
ZVExtensionObjectPtr sie_get_script(ZVExtensionScriptInstanceDataPtr p_instance) {
	return data_of(p_instance)->script;
}
ZVExtensionBool sie_is_placeholder(ZVExtensionScriptInstanceDataPtr) {
	return true;
}
ZVExtensionBool sie_set_fallback(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr) {
	data_of(p_instance)->log.push_back("set fallback " + name_of(p_name));
	return true;
}
ZVExtensionBool sie_get_fallback(ZVExtensionScriptInstanceDataPtr, ZVExtensionConstStringNamePtr, ZVExtensionVariantPtr r_ret) {
	*static_cast<Variant *>(r_ret) = String("fallback");
	return true;
}
ZVExtensionScriptLanguagePtr sie_get_language(ZVExtensionScriptInstanceDataPtr p_instance) {
	return static_cast<Object *>(data_of(p_instance)->language);
}
void sie_free(ZVExtensionScriptInstanceDataPtr p_instance) {
	data_of(p_instance)->log.push_back("free");
}

// The entries every generation of the table has, under the same names and
// types; each generation then sets the ones that differ.
template <typename T>
T shared_table() {
	T info = {};
	info.set_func = &sie_set;
	info.get_func = &sie_get;
	info.get_property_list_func = &sie_get_property_list;
	info.property_can_revert_func = &sie_can_revert;
	info.property_get_revert_func = &sie_get_revert;
	info.get_owner_func = &sie_get_owner;
	info.get_property_state_func = &sie_get_property_state;
	info.get_method_list_func = &sie_get_method_list;
	info.get_property_type_func = &sie_get_property_type;
	info.has_method_func = &sie_has_method;
	info.call_func = &sie_call;
	info.to_string_func = &sie_to_string;
	info.refcount_incremented_func = &sie_refcount_incremented;
	info.refcount_decremented_func = &sie_refcount_decremented;
	info.get_script_func = &sie_get_script;
	info.is_placeholder_func = &sie_is_placeholder;
	info.set_fallback_func = &sie_set_fallback;
	info.get_fallback_func = &sie_get_fallback;
	info.get_language_func = &sie_get_language;
	info.free_func = &sie_free;
	return info;
}

ZVExtensionScriptInstanceInfo3 full_table3() {
	ZVExtensionScriptInstanceInfo3 info = shared_table<ZVExtensionScriptInstanceInfo3>();
	info.free_property_list_func = &sie_free_property_list2;
	info.get_class_category_func = &sie_get_class_category;
	info.free_method_list_func = &sie_free_method_list2;
	info.validate_property_func = &sie_validate_property;
	info.get_method_argument_count_func = &sie_get_method_argument_count;
	info.notification_func = &sie_notification2;
	return info;
}

ZVExtensionScriptInstanceInfo2 full_table2() {
	ZVExtensionScriptInstanceInfo2 info = shared_table<ZVExtensionScriptInstanceInfo2>();
	info.free_property_list_func = &sie_free_property_list;
	info.get_class_category_func = &sie_get_class_category;
	info.free_method_list_func = &sie_free_method_list;
	info.validate_property_func = &sie_validate_property;
	info.notification_func = &sie_notification2;
	return info;
}

ZVExtensionScriptInstanceInfo full_table1() {
	ZVExtensionScriptInstanceInfo info = shared_table<ZVExtensionScriptInstanceInfo>();
	info.free_property_list_func = &sie_free_property_list;
	info.free_method_list_func = &sie_free_method_list;
	info.notification_func = &sie_notification;
	return info;
}

} // namespace

class ExtensionScriptInstanceTest : public ExtensionInterfaceTest {
protected:
	// Made after the name table is ready: it holds names.
	SieData *data = nullptr;
	Ref<SieScript> script;
	FakeScriptLanguage *language = nullptr;
	FakeScriptLanguage *other_language = nullptr;

	void SetUp() override {
		ExtensionInterfaceTest::SetUp();
		Variant::register_types();
		zvextension_setup_interface_script_instance();
		data = memnew(SieData);
		script.instantiate();
		language = memnew(FakeScriptLanguage("Fake", "FakeScript", "fake"));
		other_language = memnew(FakeScriptLanguage("Other", "OtherScript", "other"));
		data->script = script.ptr();
		data->language = language;
	}
	void TearDown() override {
		memdelete(language);
		memdelete(other_language);
		script.unref();
		memdelete(data);
		ExtensionInterfaceTest::TearDown();
	}

	template <typename F>
	static F fn(const char *p_name) {
		return proc_address_function<F>(p_name);
	}

	ScriptInstance *create3(const ZVExtensionScriptInstanceInfo3 *p_info) {
		return static_cast<ScriptInstance *>(fn<ZVExtensionInterfaceScriptInstanceCreate3>("script_instance_create3")(p_info, data));
	}
	ScriptInstance *create2(const ZVExtensionScriptInstanceInfo2 *p_info) {
		return static_cast<ScriptInstance *>(fn<ZVExtensionInterfaceScriptInstanceCreate2>("script_instance_create2")(p_info, data));
	}
	ScriptInstance *create1(const ZVExtensionScriptInstanceInfo *p_info) {
		return static_cast<ScriptInstance *>(fn<ZVExtensionInterfaceScriptInstanceCreate>("script_instance_create")(p_info, data));
	}

	static std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
		std::vector<std::string> names;
		for (const PropertyInfo &info : p_list) {
			names.push_back(u8(info.name));
		}
		return names;
	}
};

TEST_F(ExtensionScriptInstanceTest, TheSevenFunctionsAreRegistered) {
	EXPECT_EQ(zvextension_get_interface_function_count(), 7);
	for (const char *name : { "script_instance_create", "script_instance_create2", "script_instance_create3", "placeholder_script_instance_create",
				 "placeholder_script_instance_update", "object_get_script_instance", "object_set_script_instance" }) {
		EXPECT_NE(zvextension_get_proc_address(name), nullptr) << name;
	}
}

TEST_F(ExtensionScriptInstanceTest, EachOperationReachesItsCallback) {
	const ZVExtensionScriptInstanceInfo3 info = full_table3();
	Object *owner = memnew(Object);
	data->owner = owner;
	ScriptInstance *instance = create3(&info);
	ASSERT_NE(instance, nullptr);

	EXPECT_TRUE(instance->set("speed", int64_t(9)));
	EXPECT_FALSE(instance->set("other", int64_t(1)));
	Variant value;
	EXPECT_TRUE(instance->get("speed", value));
	EXPECT_EQ(int64_t(value), 1);

	bool valid = false;
	EXPECT_EQ(instance->get_property_type("speed", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_property_type("nothing", &valid), Variant::NIL);
	EXPECT_FALSE(valid);

	EXPECT_TRUE(instance->property_can_revert("speed"));
	EXPECT_FALSE(instance->property_can_revert("label"));
	Variant revert;
	EXPECT_TRUE(instance->property_get_revert("speed", revert));
	EXPECT_EQ(int64_t(revert), 42);

	EXPECT_EQ(instance->get_owner(), owner);
	EXPECT_TRUE(instance->has_method("jump"));
	EXPECT_FALSE(instance->has_method("run"));
	EXPECT_EQ(instance->get_method_argument_count("jump", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_method_argument_count("run", &valid), 0);
	EXPECT_FALSE(valid);

	EXPECT_EQ(u8(instance->to_string(&valid)), "fake instance");
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_script().ptr(), script.ptr());
	EXPECT_TRUE(instance->is_placeholder());
	EXPECT_EQ(instance->get_language(), language);

	instance->property_set_fallback("loose", int64_t(1), &valid);
	EXPECT_TRUE(valid);
	valid = false;
	EXPECT_EQ(u8(String(instance->property_get_fallback("loose", &valid))), "fallback");
	EXPECT_TRUE(valid);

	instance->notification(13, true);
	instance->refcount_incremented();
	EXPECT_TRUE(instance->refcount_decremented());

	List<std::pair<StringName, Variant>> state;
	instance->get_property_state(state);
	ASSERT_EQ(state.size(), 2);
	EXPECT_EQ(u8(String(state.front()->get().first)), "speed");
	EXPECT_EQ(int64_t(state.front()->get().second), 5);
	EXPECT_EQ(u8(String(state.back()->get().second)), "x");

	memdelete(instance);
	memdelete(owner);
	const std::vector<std::string> expected = { "set speed", "set other", "set fallback loose", "notification 13 reversed", "incremented", "decremented", "free" };
	EXPECT_EQ(data->log, expected);
}

TEST_F(ExtensionScriptInstanceTest, CallPassesArgumentsAndCopiesTheCallError) {
	const ZVExtensionScriptInstanceInfo3 info = full_table3();
	ScriptInstance *instance = create3(&info);

	const Variant a = int64_t(2), b = int64_t(40);
	const Variant *args[] = { &a, &b };
	Callable::CallError error;
	EXPECT_EQ(int64_t(instance->callp("add", args, 2, error)), 42);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	// The error record starts clean for every call and comes back field by field.
	error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	const Variant result = instance->callp("add", args, 1, error);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, 2);

	// The const call goes the same way.
	error = Callable::CallError();
	EXPECT_EQ(int64_t(instance->call_const("add", args, 2, error)), 42);
	memdelete(instance);
}

TEST_F(ExtensionScriptInstanceTest, MissingCallbacksGiveTheirDefaults) {
	const ZVExtensionScriptInstanceInfo3 info = {};
	ScriptInstance *instance = create3(&info);

	EXPECT_FALSE(instance->set("speed", int64_t(1)));
	Variant value = int64_t(7);
	EXPECT_FALSE(instance->get("speed", value));
	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	EXPECT_TRUE(properties.is_empty());
	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());

	// Flags the caller set stay as they were where the callback is missing.
	bool valid = true;
	EXPECT_EQ(instance->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_TRUE(valid);
	EXPECT_EQ(u8(instance->to_string(&valid)), "");
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->property_get_fallback("x", &valid).get_type(), Variant::NIL);
	EXPECT_TRUE(valid);
	instance->property_set_fallback("x", int64_t(1), &valid);
	EXPECT_TRUE(valid);

	// Without a call callback the caller's error record is left alone.
	Callable::CallError error;
	error.error = Callable::CallError::CALL_OK;
	EXPECT_EQ(instance->callp("jump", nullptr, 0, error).get_type(), Variant::NIL);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	EXPECT_FALSE(instance->property_can_revert("speed"));
	EXPECT_FALSE(instance->has_method("jump"));
	EXPECT_EQ(instance->get_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(instance->get_owner(), nullptr);
	EXPECT_TRUE(instance->get_script().is_null());
	EXPECT_FALSE(instance->is_placeholder());
	EXPECT_FALSE(instance->refcount_decremented());
	EXPECT_EQ(instance->get_language(), nullptr);
	instance->notification(1, false);

	PropertyInfo property(Variant::INT, "speed");
	instance->validate_property(property);
	EXPECT_EQ(u8(property.name), "speed");
	memdelete(instance);
	EXPECT_TRUE(data->log.empty());
}

TEST_F(ExtensionScriptInstanceTest, PropertyListIsConvertedAfterTheCategoryAndReleased) {
	const ZVExtensionScriptInstanceInfo3 info = full_table3();
	ScriptInstance *instance = create3(&info);

	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	const std::vector<std::string> expected_names = { "Library Category", "speed", "label" };
	EXPECT_EQ(names_of(properties), expected_names);
	EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	const PropertyInfo &speed = properties.front()->next()->get();
	EXPECT_EQ(speed.type, Variant::INT);
	EXPECT_EQ(speed.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(u8(speed.hint_string), "0,10");
	EXPECT_EQ(speed.usage, 6u);

	// An empty list adds nothing, not even a category, but is still released.
	data->property_count = 0;
	properties.clear();
	instance->get_property_list(&properties);
	EXPECT_TRUE(properties.is_empty());

	const std::vector<std::string> expected_log = { "category", "free properties 2", "free properties 0" };
	EXPECT_EQ(data->log, expected_log);
	memdelete(instance);
}

TEST_F(ExtensionScriptInstanceTest, WithoutACategoryCallbackTheScriptGivesTheCategory) {
	ZVExtensionScriptInstanceInfo3 info = full_table3();
	info.get_class_category_func = nullptr;
	ScriptInstance *instance = create3(&info);
	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	ASSERT_EQ(properties.size(), 3);
	EXPECT_EQ(properties.front()->get(), script->get_class_category());

	// No script, no category.
	data->script = nullptr;
	properties.clear();
	instance->get_property_list(&properties);
	const std::vector<std::string> expected = { "speed", "label" };
	EXPECT_EQ(names_of(properties), expected);
	memdelete(instance);
}

TEST_F(ExtensionScriptInstanceTest, ValidationCopiesBackOnlyWhenTheCallbackAccepts) {
	const ZVExtensionScriptInstanceInfo3 info = full_table3();
	ScriptInstance *instance = create3(&info);

	PropertyInfo speed(Variant::INT, "speed", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_DEFAULT);
	instance->validate_property(speed);
	EXPECT_EQ(u8(speed.name), "renamed");
	EXPECT_EQ(u8(speed.hint_string), "new hint");
	EXPECT_EQ(speed.type, Variant::FLOAT);
	EXPECT_EQ(speed.usage, uint32_t(PROPERTY_USAGE_EDITOR));

	PropertyInfo label(Variant::STRING, "label", PROPERTY_HINT_NONE, "old", PROPERTY_USAGE_DEFAULT);
	instance->validate_property(label);
	EXPECT_EQ(u8(label.name), "label");
	EXPECT_EQ(label.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	const std::vector<std::string> expected = { "validate speed hint '0,10'", "validate label hint 'old'" };
	EXPECT_EQ(data->log, expected);
	memdelete(instance);
}

TEST_F(ExtensionScriptInstanceTest, MethodListReadsDefaultsThroughTheirPointers) {
	const ZVExtensionScriptInstanceInfo3 info = full_table3();
	ScriptInstance *instance = create3(&info);
	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	const MethodInfo &jump = methods.front()->get();
	EXPECT_EQ(u8(jump.name), "jump");
	EXPECT_EQ(jump.return_value.type, Variant::BOOL);
	EXPECT_EQ(jump.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(jump.id, 7);
	ASSERT_EQ(jump.arguments.size(), 2);
	EXPECT_EQ(u8(jump.arguments[1].name), "label");
	ASSERT_EQ(jump.default_args.size(), 2);
	EXPECT_EQ(int64_t(jump.default_args[0]), 3);
	EXPECT_EQ(u8(String(jump.default_args[1])), "high");
	const std::vector<std::string> expected = { "free methods 1" };
	EXPECT_EQ(data->log, expected);
	memdelete(instance);
}

TEST_F(ExtensionScriptInstanceTest, SecondGenerationTableIsWidenedWithoutCategoryOrValidation) {
	// The library may free its table as soon as the instance exists.
	ZVExtensionScriptInstanceInfo2 *info = memnew(ZVExtensionScriptInstanceInfo2(full_table2()));
	ScriptInstance *instance = create2(info);
	memdelete(info);

	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	ASSERT_EQ(properties.size(), 3);
	EXPECT_EQ(properties.front()->get(), script->get_class_category());

	PropertyInfo speed(Variant::INT, "speed");
	instance->validate_property(speed);
	EXPECT_EQ(u8(speed.name), "speed");

	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	instance->notification(4, true);
	bool valid = true;
	// This generation has no argument count callback: the script answers.
	EXPECT_EQ(instance->get_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);
	memdelete(instance);

	const std::vector<std::string> expected = { "free properties (old)", "free methods (old)", "notification 4 reversed", "free" };
	EXPECT_EQ(data->log, expected);
}

TEST_F(ExtensionScriptInstanceTest, FirstGenerationNotificationGetsOnlyTheNumber) {
	const ZVExtensionScriptInstanceInfo info = full_table1();
	ScriptInstance *instance = create1(&info);
	instance->notification(21, true);
	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	EXPECT_EQ(properties.size(), 3);
	EXPECT_TRUE(instance->set("speed", int64_t(4)));
	memdelete(instance);
	const std::vector<std::string> expected = { "notification (old) 21", "free properties (old)", "set speed", "free" };
	EXPECT_EQ(data->log, expected);
}

TEST_F(ExtensionScriptInstanceTest, ObjectsOwnTheInstancesAttachedToThem) {
	using SetFn = ZVExtensionInterfaceObjectSetScriptInstance;
	using GetFn = ZVExtensionInterfaceObjectGetScriptInstance;
	const ZVExtensionScriptInstanceInfo3 info = full_table3();
	Object *object = memnew(Object);

	EXPECT_EQ(fn<GetFn>("object_get_script_instance")(object, static_cast<Object *>(language)), nullptr);
	ScriptInstance *first = create3(&info);
	fn<SetFn>("object_set_script_instance")(object, first);
	EXPECT_EQ(object->get_script_instance(), first);
	EXPECT_EQ(fn<GetFn>("object_get_script_instance")(object, static_cast<Object *>(language)), data);
	EXPECT_EQ(fn<GetFn>("object_get_script_instance")(object, static_cast<Object *>(other_language)), nullptr);
	EXPECT_EQ(fn<GetFn>("object_get_script_instance")(nullptr, static_cast<Object *>(language)), nullptr);
	EXPECT_EQ(fn<GetFn>("object_get_script_instance")(object, nullptr), nullptr);

	// A second instance replaces the first, which the object deletes.
	ScriptInstance *second = create3(&info);
	fn<SetFn>("object_set_script_instance")(object, second);
	EXPECT_EQ(object->get_script_instance(), second);
	EXPECT_EQ(data->log, std::vector<std::string>{ "free" });

	const std::string reports = capture_reports([&]() { fn<SetFn>("object_set_script_instance")(nullptr, second); });
	EXPECT_NE(reports.find("Parameter \"p_object\" is null."), std::string::npos) << reports;

	// The object deletes the one it holds (after telling it of its end).
	memdelete(object);
	EXPECT_EQ(std::count(data->log.begin(), data->log.end(), "free"), 2);
	EXPECT_EQ(data->log.back(), "free");
}

TEST_F(ExtensionScriptInstanceTest, PlaceholdersAreMadeAndUpdatedFromArrays) {
	Object *owner = memnew(Object);
	ScriptInstance *instance = static_cast<ScriptInstance *>(fn<ZVExtensionInterfacePlaceHolderScriptInstanceCreate>("placeholder_script_instance_create")(static_cast<Object *>(language), script.ptr(), owner));
	ASSERT_NE(instance, nullptr);
	EXPECT_TRUE(instance->is_placeholder());
	EXPECT_EQ(instance->get_language(), language);
	EXPECT_EQ(instance->get_owner(), owner);
	EXPECT_EQ(instance->get_script().ptr(), script.ptr());
	// The placeholder holds the script; the temporary reference is gone.
	EXPECT_EQ(script->get_reference_count(), 2);

	Array properties;
	properties.push_back(PropertyInfo(Variant::INT, "speed").to_dictionary());
	properties.push_back(PropertyInfo(Variant::STRING, "label").to_dictionary());
	Dictionary values;
	values[String("speed")] = int64_t(12);
	values[StringName("label")] = String("tall");
	fn<ZVExtensionInterfacePlaceHolderScriptInstanceUpdate>("placeholder_script_instance_update")(instance, &properties, &values);

	Variant value;
	EXPECT_TRUE(instance->get("speed", value));
	EXPECT_EQ(int64_t(value), 12);
	EXPECT_TRUE(instance->get("label", value));
	EXPECT_EQ(u8(String(value)), "tall");
	List<PropertyInfo> list;
	instance->get_property_list(&list);
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "speed", "label" }));

	memdelete(instance);
	memdelete(owner);
	EXPECT_EQ(script->get_reference_count(), 1);
}

TEST_F(ExtensionScriptInstanceTest, UpdatingAnythingButAPlaceholderIsRefused) {
	// A library instance that calls itself a placeholder is still not one.
	const ZVExtensionScriptInstanceInfo3 info = full_table3();
	ScriptInstance *instance = create3(&info);
	const Array properties;
	const Dictionary values;
	for (ScriptInstance *target : { instance, static_cast<ScriptInstance *>(nullptr) }) {
		const std::string reports = capture_reports([&]() { fn<ZVExtensionInterfacePlaceHolderScriptInstanceUpdate>("placeholder_script_instance_update")(target, &properties, &values); });
		EXPECT_NE(reports.find("Parameter \"placeholder\" is null. | Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type."), std::string::npos) << reports;
	}
	memdelete(instance);
}

TEST_F(ExtensionScriptInstanceTest, DestroyingACurrentGenerationInstanceLeavesTheTable) {
	// The table lives in the library's own (here: engine-allocated) memory;
	// freeing it from the instance would be caught as a double free.
	ZVExtensionScriptInstanceInfo3 *info = memnew(ZVExtensionScriptInstanceInfo3(full_table3()));
	ScriptInstance *instance = create3(info);
	memdelete(instance);
	EXPECT_EQ(data->log, std::vector<std::string>{ "free" });
	EXPECT_EQ(info->free_func, &sie_free);
	memdelete(info);
}
