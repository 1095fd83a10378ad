#include "core/variant/container_type_validate.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ValidateBase : public Object {
	ZVCLASS(ValidateBase, Object);
};

class ValidateDerived : public ValidateBase {
	ZVCLASS(ValidateDerived, ValidateBase);
};

class ValidateOther : public Object {
	ZVCLASS(ValidateOther, Object);
};

// Carries the script tag, so containers take it as a script.
class ValidateScript : public RefCounted {
	ZVCLASS(ValidateScript, RefCounted);

public:
	ValidateScript() { _add_class_tags(CLASS_TAG_SCRIPT); }
};

class ContainerTypeValidateTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		// Typed containers convert values through the constructor table.
		Variant::register_constructor_table();
	}
};

// Every report made while the action runs, one line each:
// "function: condition | message".
struct Reports {
	std::string text;

	static void record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		std::string &text = static_cast<Reports *>(p_userdata)->text;
		text += std::string(p_function) + ": " + p_error + " | " + p_message + "\n";
	}
};

template <typename F>
std::string captured(F p_action) {
	Reports reports;
	ErrorHandlerList handler;
	handler.errfunc = Reports::record;
	handler.userdata = &reports;
	const bool was_ready = os_printing_ready;
	os_printing_ready = true;
	add_error_handler(&handler);
	testing::internal::CaptureStderr();
	p_action();
	testing::internal::GetCapturedStderr();
	remove_error_handler(&handler);
	os_printing_ready = was_ready;
	return reports.text;
}

bool contains(const std::string &p_text, const char *p_part) {
	return p_text.find(p_part) != std::string::npos;
}

ContainerTypeValidate typed(Variant::Type p_type, const char *p_class = nullptr) {
	ContainerTypeValidate validate;
	validate.type = p_type;
	if (p_class) {
		validate.class_name = StringName(p_class);
	}
	validate.label = "TypedArray";
	return validate;
}

} // namespace

TEST_F(ContainerTypeValidateTest, UntypedAcceptsEverythingSilently) {
	ContainerTypeValidate untyped;
	EXPECT_STREQ(untyped.label, "container");
	const Variant values[] = { Variant(), Variant(1), Variant("text"), Variant(Vector2(1, 2)), Variant(Array()) };
	for (const Variant &value : values) {
		Variant copy = value;
		const std::string report = captured([&] { EXPECT_TRUE(untyped.validate(copy, "push_back")); });
		EXPECT_TRUE(report.empty()) << report;
		EXPECT_EQ(copy.get_type(), value.get_type());
	}
}

// Accepted values come back converted to the element type where a strict
// conversion exists; refused ones stay as they were.
TEST_F(ContainerTypeValidateTest, BuiltinTypesConvertStrictlyOrRefuse) {
	struct Case {
		Variant::Type element;
		Variant value;
		bool accepted;
		Variant::Type stored;
		const char *message;
	};
	const Case cases[] = {
		{ Variant::FLOAT, Variant(3), true, Variant::FLOAT, nullptr },
		{ Variant::FLOAT, Variant(true), true, Variant::FLOAT, nullptr },
		{ Variant::INT, Variant(2.75), true, Variant::INT, nullptr },
		{ Variant::STRING_NAME, Variant("name"), true, Variant::STRING_NAME, nullptr },
		{ Variant::STRING, Variant(StringName("name")), true, Variant::STRING, nullptr },
		{ Variant::VECTOR2I, Variant(Vector2(1.5f, -2.5f)), true, Variant::VECTOR2I, nullptr },
		{ Variant::INT, Variant(), false, Variant::NIL, "Attempted to push_back a variable of type 'Nil' into a TypedArray of type 'int'." },
		{ Variant::INT, Variant("3"), false, Variant::STRING, "Attempted to push_back a variable of type 'String' into a TypedArray of type 'int'." },
		{ Variant::OBJECT, Variant(1), false, Variant::INT, "Attempted to push_back a variable of type 'int' into a TypedArray of type 'Object'." },
		{ Variant::STRING_NAME, Variant(1), false, Variant::INT, "of type 'int' into a TypedArray of type 'StringName'." },
	};
	for (const Case &c : cases) {
		const ContainerTypeValidate validate = typed(c.element);
		Variant copy = c.value;
		bool result = false;
		const std::string report = captured([&] { result = validate.validate(copy, "push_back"); });
		EXPECT_EQ(result, c.accepted) << Variant::get_type_name(c.element).utf8().get_data();
		EXPECT_EQ(copy.get_type(), c.stored);
		if (c.message) {
			EXPECT_TRUE(contains(report, c.message)) << report;
			EXPECT_TRUE(contains(report, "_internal_validate")) << report;
		} else {
			EXPECT_TRUE(report.empty()) << report;
		}
	}

	Variant converted = Variant(3);
	ASSERT_TRUE(typed(Variant::FLOAT).validate(converted, "push_back"));
	EXPECT_EQ(double(converted), 3.0);
	Variant truncated = Variant(2.75);
	ASSERT_TRUE(typed(Variant::INT).validate(truncated, "push_back"));
	EXPECT_EQ(int64_t(truncated), 2);
	Variant name = Variant("name");
	ASSERT_TRUE(typed(Variant::STRING_NAME).validate(name, "push_back"));
	EXPECT_EQ(StringName(name), StringName("name"));
}

TEST_F(ContainerTypeValidateTest, ObjectsByLivenessAndClass) {
	ValidateDerived *derived = memnew(ValidateDerived);
	ValidateOther *other = memnew(ValidateOther);
	ValidateBase *doomed = memnew(ValidateBase);
	const Variant freed(doomed);
	memdelete(doomed);

	const ContainerTypeValidate any_object = typed(Variant::OBJECT);
	const ContainerTypeValidate of_base = typed(Variant::OBJECT, "ValidateBase");

	Variant nil;
	EXPECT_TRUE(of_base.validate(nil, "push_back"));
	EXPECT_EQ(nil.get_type(), Variant::NIL); // A null object stays Nil.
	Variant empty_object(static_cast<const Object *>(nullptr));
	EXPECT_TRUE(of_base.validate(empty_object, "push_back"));

	Variant derived_value(derived);
	EXPECT_TRUE(of_base.validate(derived_value, "push_back"));
	Variant other_for_any(other);
	EXPECT_TRUE(any_object.validate(other_for_any, "push_back"));

	Variant other_value(other);
	std::string report = captured([&] { EXPECT_FALSE(of_base.validate(other_value, "push_back")); });
	EXPECT_TRUE(contains(report, "Attempted to push_back an object of type 'ValidateOther' into a TypedArray, which does not inherit from 'ValidateBase'.")) << report;
	EXPECT_TRUE(contains(report, "_internal_validate_object")) << report;

	Variant freed_copy = freed;
	report = captured([&] { EXPECT_FALSE(of_base.validate(freed_copy, "push_back")); });
	EXPECT_TRUE(contains(report, "Attempted to push_back an invalid (previously freed?) object instance into a 'TypedArray'.")) << report;

	// The object step alone, as assignment runs it.
	report = captured([&] { EXPECT_FALSE(of_base.validate_object(other_value, "assign")); });
	EXPECT_TRUE(contains(report, "Attempted to assign an object of type 'ValidateOther'")) << report;

	memdelete(derived);
	memdelete(other);
}

TEST_F(ContainerTypeValidateTest, RequiredScriptRefusesObjectsWithoutIt) {
	Ref<ValidateScript> script;
	script.instantiate();
	ValidateDerived *derived = memnew(ValidateDerived);

	ContainerTypeValidate with_script = typed(Variant::OBJECT, "ValidateBase");
	with_script.script = ContainerTypeValidate::script_from_variant(Variant(script.ptr()));
	ASSERT_TRUE(with_script.script.is_valid());

	Variant value(derived);
	const std::string report = captured([&] { EXPECT_FALSE(with_script.validate(value, "push_back")); });
	EXPECT_TRUE(contains(report, "Attempted to push_back an object into a TypedArray, that does not inherit from 'ValidateScript'.")) << report;

	memdelete(derived);
}

TEST_F(ContainerTypeValidateTest, ScriptFromVariantTakesOnlyLiveScripts) {
	Ref<ValidateScript> script;
	script.instantiate();
	Ref<RefCounted> plain;
	plain.instantiate();

	EXPECT_EQ(ContainerTypeValidate::script_from_variant(Variant(script.ptr())).ptr(), script.ptr());
	EXPECT_TRUE(ContainerTypeValidate::script_from_variant(Variant()).is_null());
	EXPECT_TRUE(ContainerTypeValidate::script_from_variant(Variant(plain.ptr())).is_null());
	EXPECT_TRUE(ContainerTypeValidate::script_from_variant(Variant(7)).is_null());
}

TEST_F(ContainerTypeValidateTest, EqualityIgnoresLabel) {
	ContainerTypeValidate a = typed(Variant::OBJECT, "ValidateBase");
	ContainerTypeValidate b = typed(Variant::OBJECT, "ValidateBase");
	b.label = "TypedDictionary.Key";
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	EXPECT_TRUE(typed(Variant::OBJECT, "ValidateBase") != typed(Variant::OBJECT, "ValidateDerived"));
	EXPECT_TRUE(typed(Variant::INT) != typed(Variant::FLOAT));

	Ref<ValidateScript> script;
	script.instantiate();
	b.script = ContainerTypeValidate::script_from_variant(Variant(script.ptr()));
	EXPECT_FALSE(a == b);

	const ContainerTypeInfo info = b.get_info();
	EXPECT_EQ(info.type, Variant::OBJECT);
	EXPECT_EQ(info.class_name, StringName("ValidateBase"));
	EXPECT_EQ(info.script.ptr(), script.ptr());
}

TEST_F(ContainerTypeValidateTest, Admits) {
	// Make sure both classes are known to the class database.
	memdelete(memnew(ValidateDerived));
	memdelete(memnew(ValidateOther));

	struct Case {
		ContainerTypeValidate self;
		ContainerTypeValidate other;
		bool admits;
	};
	const Case cases[] = {
		{ typed(Variant::INT), typed(Variant::INT), true },
		{ typed(Variant::INT), typed(Variant::FLOAT), false },
		{ typed(Variant::FLOAT), typed(Variant::INT), false },
		{ typed(Variant::OBJECT, "ValidateBase"), typed(Variant::OBJECT, "ValidateDerived"), true },
		{ typed(Variant::OBJECT, "ValidateDerived"), typed(Variant::OBJECT, "ValidateBase"), false },
		{ typed(Variant::OBJECT, "ValidateBase"), typed(Variant::OBJECT), false },
		{ typed(Variant::OBJECT, "ValidateBase"), typed(Variant::OBJECT, "ValidateOther"), false },
		{ typed(Variant::OBJECT), typed(Variant::OBJECT, "ValidateOther"), true },
		{ typed(Variant::OBJECT), typed(Variant::OBJECT), true },
		{ typed(Variant::OBJECT), typed(Variant::INT), false },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		EXPECT_EQ(cases[i].self.admits(cases[i].other), cases[i].admits) << "case " << i;
	}

	Ref<ValidateScript> script;
	script.instantiate();
	ContainerTypeValidate scripted = typed(Variant::OBJECT, "ValidateBase");
	scripted.script = ContainerTypeValidate::script_from_variant(Variant(script.ptr()));
	EXPECT_TRUE(scripted.admits(scripted));
	EXPECT_FALSE(scripted.admits(typed(Variant::OBJECT, "ValidateDerived")));
	EXPECT_TRUE(typed(Variant::OBJECT, "ValidateBase").admits(scripted));
}
