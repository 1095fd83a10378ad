#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

Callable::CallError make_error(Callable::CallError::Error p_error, int32_t p_argument = 0, int32_t p_expected = 0) {
	Callable::CallError error;
	error.error = p_error;
	error.argument = p_argument;
	error.expected = p_expected;
	return error;
}

// Fails every call with the error it was given, on a chosen object.
class FailingCustom : public CallableCustom {
public:
	Callable::CallError failure;
	ObjectID target;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 0; }
	String get_text() const override { return String("failing"); }
	EqualFunction get_equal_function() const override { return _equal; }
	LessFunction get_less_function() const override { return _less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("fail"); }
	ObjectID get_object_id() const override { return target; }
	void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override { r_call_error = failure; }
};

class VariantCallErrorTest : public ObjectModelTest {};

} // namespace

TEST_F(VariantCallErrorTest, TextOfEveryErrorKind) {
	const Variant number(int64_t(1));
	const Variant text("word");
	const Variant *args[] = { &number, &text };

	struct Case {
		Callable::CallError error;
		bool with_args;
		int argcount;
		const char *expected;
	};
	const Case cases[] = {
		{ make_error(Callable::CallError::CALL_OK), true, 2, "Call OK" },
		{ make_error(Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND), true, 2, "'run': Method not found" },
		// 1-based in this text.
		{ make_error(Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::OBJECT), true, 2, "'run': Cannot convert argument 1 from int to Object" },
		{ make_error(Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::FLOAT), true, 2, "'run': Cannot convert argument 2 from String to float" },
		{ make_error(Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 4, Variant::FLOAT), false, 0, "'run': Cannot convert argument 5 from [missing argptr, type unknown] to float" },
		{ make_error(Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1), true, 2, "'run': Method expected 1 argument(s), but called with 2" },
		{ make_error(Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 3), true, 2, "'run': Method expected 3 argument(s), but called with 2" },
		{ make_error(Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL), true, 2, "'run': Instance is null" },
		{ make_error(Callable::CallError::CALL_ERROR_METHOD_NOT_CONST), true, 2, "'run': Method not const in const instance" },
		{ make_error(Callable::CallError::Error(7)), true, 2, "'run': " },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(Variant::get_call_error_text(StringName("run"), c.with_args ? args : nullptr, c.argcount, c.error)), c.expected);
		EXPECT_EQ(text_of(Variant::get_call_error_text(nullptr, StringName("run"), c.with_args ? args : nullptr, c.argcount, c.error)), c.expected);
	}
}

TEST_F(VariantCallErrorTest, ObjectPrefixesItsClassName) {
	Object *object = memnew(Object);
	EXPECT_EQ(text_of(Variant::get_call_error_text(object, StringName("run"), nullptr, 0, make_error(Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND))), "'Object::run': Method not found");
	// No prefix at all for success, even with an object.
	EXPECT_EQ(text_of(Variant::get_call_error_text(object, StringName("run"), nullptr, 0, make_error(Callable::CallError::CALL_OK))), "Call OK");
	EXPECT_EQ(text_of(Variant::get_call_error_text(object, StringName("run"), nullptr, 0, make_error(Callable::CallError::Error(9)))), "'Object::run': ");
	memdelete(object);
}

TEST_F(VariantCallErrorTest, CallableTextSeesWhatTheTargetReceived) {
	const Variant number(int64_t(1));
	const Variant *args[] = { &number };
	const Variant bound_value("bound");
	const Variant *bound_args[] = { &bound_value };
	const Callable::CallError invalid_first = make_error(Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::OBJECT);
	const Callable::CallError invalid_second = make_error(Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::OBJECT);

	Object *object = memnew(Object);
	const Callable standard(object, StringName("run"));
	const Callable bound = standard.bindp(bound_args, 1);

	// The caller's argument, then the bound one at the caller's count.
	EXPECT_EQ(text_of(Variant::get_callable_error_text(bound, args, 1, invalid_first)), "'Object::run': Cannot convert argument 1 from int to Object");
	EXPECT_EQ(text_of(Variant::get_callable_error_text(bound, args, 1, invalid_second)), "'Object::run': Cannot convert argument 2 from String to Object");
	// The argument count shown is what the target received.
	EXPECT_EQ(text_of(Variant::get_callable_error_text(bound, args, 1, make_error(Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1))), "'Object::run': Method expected 1 argument(s), but called with 2");

	// Unbinds drop the caller's last arguments before the bound ones join.
	const Variant other(2.5);
	const Variant *two_args[] = { &number, &other };
	const Callable unbound_then_bound = standard.unbind(1).bindp(bound_args, 1);
	EXPECT_EQ(unbound_then_bound.get_unbound_arguments_count(), 0);
	const Callable bound_then_unbound = bound.unbind(1);
	EXPECT_EQ(text_of(Variant::get_callable_error_text(bound_then_unbound, two_args, 2, invalid_second)), "'Object::run': Cannot convert argument 2 from String to Object");

	memdelete(object);
	// Once the object is gone, no class name.
	EXPECT_EQ(text_of(Variant::get_callable_error_text(standard, args, 1, invalid_first)), "'run': Cannot convert argument 1 from int to Object");
}

TEST_F(VariantCallErrorTest, TooFewForTheUnbindsIgnoresTheRecord) {
	FailingCustom *failing = memnew(FailingCustom);
	const Callable unbound = Callable(failing).unbind(2);
	const Variant number(int64_t(1));
	const Variant *args[] = { &number };
	EXPECT_EQ(text_of(Variant::get_callable_error_text(unbound, args, 1, make_error(Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND))), "Callable unbinds 2 arguments, but called with 1");

	// With enough arguments the target's own name and no arguments remain.
	const Variant *three[] = { &number, &number, &number };
	EXPECT_EQ(text_of(Variant::get_callable_error_text(unbound, three, 3, make_error(Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 0))), "'fail': Method expected 0 argument(s), but called with 1");
}

TEST_F(VariantCallErrorTest, BuiltInMethodReports) {
	const Variant value(int64_t(3));
	struct Case {
		Callable::CallError error;
		const char *expected; // Empty: nothing printed.
	};
	const Case cases[] = {
		{ make_error(Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND), "Invalid method 'grow' for type 'int'." },
		// 0-based in this report.
		{ make_error(Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING), "Invalid type for argument #0, expected 'String'." },
		{ make_error(Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1), "Too many arguments for method 'grow'" },
		{ make_error(Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1), "" },
		{ make_error(Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL), "" },
		{ make_error(Callable::CallError::CALL_OK), "" },
	};
	for (const Case &c : cases) {
		Variant target = value;
		Callable::CallError error = c.error;
		testing::internal::CaptureStderr();
		target._variant_call_error(String("grow"), error);
		const std::string report = testing::internal::GetCapturedStderr();
		if (std::string(c.expected).empty()) {
			EXPECT_EQ(report, "");
		} else {
			EXPECT_NE(report.find(std::string("ERROR: ") + c.expected + "\n"), std::string::npos) << report;
			EXPECT_NE(report.find("_variant_call_error"), std::string::npos) << report;
		}
	}
}
