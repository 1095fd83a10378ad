#include "core/variant/callable.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class CountingCustom : public CallableCustom {
public:
	static inline int destroyed = 0;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 1; }
	String get_text() const override { return String("counting"); }
	EqualFunction get_equal_function() const override { return _equal; }
	LessFunction get_less_function() const override { return _less; }
	ObjectID get_object_id() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	~CountingCustom() override { destroyed++; }
};

class CallableShellTest : public testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		CountingCustom::destroyed = 0;
	}
};

std::string captured_report(void (*p_action)()) {
	testing::internal::CaptureStderr();
	p_action();
	return testing::internal::GetCapturedStderr();
}

} // namespace

TEST_F(CallableShellTest, KindsAndAccessors) {
	Callable null_callable;
	EXPECT_TRUE(null_callable.is_null());
	EXPECT_FALSE(null_callable.is_custom());
	EXPECT_FALSE(null_callable.is_standard());

	Callable standard(ObjectID(uint64_t(42)), StringName("run"));
	EXPECT_TRUE(standard.is_standard());
	EXPECT_FALSE(standard.is_null());
	EXPECT_EQ(uint64_t(standard.get_object_id()), 42u);
	EXPECT_EQ(standard.get_method(), StringName("run"));

	// Id 0 is allowed: not null, but no object behind it.
	Callable on_nothing(ObjectID(), StringName("run"));
	EXPECT_FALSE(on_nothing.is_null());

	Object *object = memnew(Object);
	Callable on_object(object, StringName("free"));
	EXPECT_EQ(on_object.get_object_id(), object->get_instance_id());
	memdelete(object);
}

TEST_F(CallableShellTest, RefusedConstructionsStayNull) {
	const std::string empty_name = captured_report([] {
		Callable callable(ObjectID(uint64_t(5)), StringName());
		EXPECT_TRUE(callable.is_null());
	});
	EXPECT_NE(empty_name.find("Method argument to Callable constructor must be a non-empty string."), std::string::npos) << empty_name;

	const std::string null_object = captured_report([] {
		Callable callable(static_cast<const Object *>(nullptr), StringName("run"));
		EXPECT_TRUE(callable.is_null());
	});
	EXPECT_NE(null_object.find("Object argument to Callable constructor must be non-null."), std::string::npos) << null_object;

	const std::string null_signal = captured_report([] {
		Signal signal(static_cast<const Object *>(nullptr), StringName("changed"));
		EXPECT_TRUE(signal.is_null());
	});
	EXPECT_NE(null_signal.find("Object argument to Signal constructor must be non-null."), std::string::npos) << null_signal;

	const std::string not_custom = captured_report([] {
		EXPECT_EQ(Callable().get_custom(), nullptr);
	});
	EXPECT_NE(not_custom.find("Can't get custom on non-CallableCustom"), std::string::npos) << not_custom;
}

TEST_F(CallableShellTest, CustomLivesUntilTheLastCopy) {
	CountingCustom *custom = memnew(CountingCustom);
	{
		Callable first(custom);
		EXPECT_TRUE(first.is_custom());
		EXPECT_EQ(first.get_custom(), custom);
		Callable second(first);
		Callable third;
		third = second;
		third = first; // Same custom: nothing changes.
		Variant as_value(first);
		EXPECT_EQ(as_value.get_type(), Variant::CALLABLE);

		// Replacing a custom with a standard callable releases one reference.
		second = Callable(ObjectID(uint64_t(9)), StringName("other"));
		EXPECT_TRUE(second.is_standard());
		EXPECT_EQ(CountingCustom::destroyed, 0);
	}
	EXPECT_EQ(CountingCustom::destroyed, 1);
}

TEST_F(CallableShellTest, CustomIsAdoptedOnlyOnce) {
	CountingCustom *custom = memnew(CountingCustom);
	{
		Callable owner(custom);
		testing::internal::CaptureStderr();
		Callable second_owner(custom);
		const std::string report = testing::internal::GetCapturedStderr();
		EXPECT_NE(report.find("Callable custom is already referenced."), std::string::npos) << report;
		EXPECT_TRUE(second_owner.is_null());
	}
	EXPECT_EQ(CountingCustom::destroyed, 1);
}

TEST_F(CallableShellTest, DefaultCustomOperations) {
	CountingCustom *custom = memnew(CountingCustom);
	Callable owner(custom);
	bool valid = true;
	EXPECT_EQ(custom->get_argument_count(valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(custom->get_comparison_base(), nullptr);
	EXPECT_EQ(custom->get_bound_arguments_count(), 0);
	EXPECT_EQ(custom->get_unbound_arguments_count(), 0);
	Callable::CallError error;
	error.argument = 3;
	EXPECT_EQ(custom->rpc(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(error.argument, 0);

	testing::internal::CaptureStderr();
	EXPECT_EQ(custom->get_method(), StringName());
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Can't get method on CallableCustom \"counting\"."), std::string::npos) << report;
}

TEST_F(CallableShellTest, SignalHoldsNameAndId) {
	Signal null_signal;
	EXPECT_TRUE(null_signal.is_null());
	Signal signal(ObjectID(uint64_t(12)), StringName("changed"));
	EXPECT_FALSE(signal.is_null());
	EXPECT_EQ(uint64_t(signal.get_object_id()), 12u);
	EXPECT_EQ(signal.get_name(), StringName("changed"));
	Signal copy(signal);
	EXPECT_EQ(copy.get_name(), StringName("changed"));
	Variant as_value(signal);
	EXPECT_EQ(as_value.get_type(), Variant::SIGNAL);
}

namespace {

// A custom callable whose result and failure are chosen by the test.
class ScriptedCustom : public CallableCustom {
public:
	Variant result;
	Callable::CallError::Error error = Callable::CallError::CALL_OK;
	ObjectID target;
	bool validity_from_target = false;
	static inline int calls = 0;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 5; }
	String get_text() const override { return String("scripted"); }
	EqualFunction get_equal_function() const override { return _equal; }
	LessFunction get_less_function() const override { return _less; }
	bool is_valid() const override { return validity_from_target ? CallableCustom::is_valid() : true; }
	ObjectID get_object_id() const override { return target; }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		calls++;
		r_return_value = result;
		r_call_error.error = error;
		if (error == Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS) {
			r_call_error.expected = 1;
		}
	}
};

// Same behaviour as CountingCustom, but a kind of its own for comparisons.
class OtherKindCustom : public CountingCustom {
public:
	static bool _other_equal(const CallableCustom *, const CallableCustom *) { return true; }
	static bool _other_less(const CallableCustom *, const CallableCustom *) { return false; }
	EqualFunction get_equal_function() const override { return _other_equal; }
	LessFunction get_less_function() const override { return _other_less; }
};

class CallableTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		ScriptedCustom::calls = 0;
	}
};

} // namespace

TEST_F(CallableTest, EqualityOrderAndHashOfTheThreeKinds) {
	const Callable null_a;
	const Callable null_b;
	const Callable custom(memnew(CountingCustom));
	const Callable standard(ObjectID(uint64_t(8)), StringName("go"));

	EXPECT_TRUE(null_a == null_b);
	EXPECT_EQ(null_a.hash(), null_b.hash());
	EXPECT_FALSE(null_a < null_b);
	EXPECT_FALSE(null_b < null_a);

	// Null and standard order before custom; null (word 0) before id 8.
	EXPECT_TRUE(null_a < custom);
	EXPECT_FALSE(custom < null_a);
	EXPECT_TRUE(standard < custom);
	EXPECT_TRUE(null_a < standard);
	EXPECT_TRUE(null_a != standard);
	EXPECT_TRUE(null_a != custom);
	EXPECT_TRUE(standard != custom);

	// The id 0 with a name is not null, and differs from null in identity.
	const Callable on_nothing(ObjectID(), StringName("go"));
	EXPECT_TRUE(on_nothing != null_a);
	EXPECT_NE(on_nothing.hash(), null_a.hash());

	EXPECT_TRUE(standard == Callable(ObjectID(uint64_t(8)), StringName("go")));
	EXPECT_EQ(standard.hash(), Callable(ObjectID(uint64_t(8)), StringName("go")).hash());
	EXPECT_NE(standard.hash(), Callable(ObjectID(uint64_t(9)), StringName("go")).hash());
	EXPECT_TRUE(Callable(ObjectID(uint64_t(8)), StringName("zzz")) < Callable(ObjectID(uint64_t(9)), StringName("aaa")));

	// A custom callable's hash is its own.
	EXPECT_EQ(custom.hash(), 1u);
}

TEST_F(CallableTest, SameObjectOrdersByNameIdentity) {
	const StringName first("alpha_method");
	const StringName second("beta_method");
	const Callable a(ObjectID(uint64_t(3)), first);
	const Callable b(ObjectID(uint64_t(3)), second);
	// The order is that of the shared entries, whatever the texts say.
	const bool entry_order = std::less<const void *>()(first._get_data(), second._get_data());
	EXPECT_EQ(a < b, entry_order);
	EXPECT_EQ(b < a, !entry_order);
}

TEST_F(CallableTest, CustomsOfDifferentKindsNeverCompareEqual) {
	const Callable counting(memnew(CountingCustom));
	const Callable counting_2(memnew(CountingCustom));
	const Callable other(memnew(OtherKindCustom));
	const Callable other_2(memnew(OtherKindCustom));

	EXPECT_TRUE(counting != counting_2); // Its function compares identities.
	EXPECT_TRUE(other == other_2); // Its function says "equal" to its own kind.
	EXPECT_TRUE(counting != other);
	EXPECT_TRUE(other != counting);
	// Kinds order by their less functions, one way round.
	EXPECT_NE(counting < other, other < counting);
	EXPECT_FALSE(counting < counting);
}

TEST_F(CallableTest, CallsOnNothingFailAsInstanceIsNull) {
	Object *object = memnew(Object);
	const Callable freed(object, StringName("on_hit"));
	EXPECT_EQ(freed.get_object(), object);
	EXPECT_EQ(String(freed), String("Object::on_hit"));
	memdelete(object);

	ScriptedCustom *scripted = memnew(ScriptedCustom);
	scripted->validity_from_target = true;
	Object *custom_target = memnew(Object);
	scripted->target = custom_target->get_instance_id();
	const Callable custom_on_freed(scripted);
	EXPECT_TRUE(custom_on_freed.is_valid());
	memdelete(custom_target);

	struct Case {
		const char *name;
		Callable callable;
		const char *text;
	};
	const Case cases[] = {
		{ "null", Callable(), "null::null" },
		{ "freed object", freed, "null::on_hit" },
		{ "object id 0", Callable(ObjectID(), StringName("on_hit")), "null::on_hit" },
		{ "custom on freed object", custom_on_freed, "scripted" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.callable.get_object(), nullptr);
		EXPECT_FALSE(c.callable.is_valid());
		EXPECT_EQ(String(c.callable), String(c.text));

		Variant result(int64_t(4));
		Callable::CallError error;
		error.argument = 3;
		error.expected = 2;
		c.callable.callp(nullptr, 0, result, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
		EXPECT_EQ(error.argument, 0);
		EXPECT_EQ(error.expected, 0);
		EXPECT_EQ(result.get_type(), Variant::NIL);

		bool valid = true;
		EXPECT_EQ(c.callable.get_argument_count(&valid), 0);
		EXPECT_FALSE(valid);
	}
	EXPECT_EQ(ScriptedCustom::calls, 0); // The invalid custom is never called.
}

TEST_F(CallableTest, CallvReturnsTheResultOrNilSilently) {
	ScriptedCustom *scripted = memnew(ScriptedCustom);
	scripted->result = Variant(int64_t(42));
	const Callable working(scripted);
	EXPECT_EQ(int64_t(working.callv(Array({ Variant(int64_t(1)), Variant("two") }))), 42);

	ScriptedCustom *failing_custom = memnew(ScriptedCustom);
	failing_custom->result = Variant(int64_t(42));
	failing_custom->error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	const Callable failing(failing_custom);
	testing::internal::CaptureStderr();
	const Variant from_failing = failing.callv(Array({ Variant(int64_t(1)) }));
	const Variant from_null = Callable().callv(Array());
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	// The callee's return value is passed on even when it failed; only a
	// callable with nothing behind it forces NIL.
	EXPECT_EQ(int64_t(from_failing), 42);
	EXPECT_EQ(from_null.get_type(), Variant::NIL);
}

TEST_F(CallableTest, RemoteCallsNeedANode) {
	Object *object = memnew(Object);
	const Callable on_object(object, StringName("sync"));
	Callable::CallError error;
	EXPECT_EQ(on_object.rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	memdelete(object);

	Callable::CallError null_error;
	EXPECT_EQ(Callable().rpcp(1, nullptr, 0, null_error), ERR_UNCONFIGURED);
	EXPECT_EQ(null_error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	Callable::CallError custom_error;
	EXPECT_EQ(Callable(memnew(CountingCustom)).rpcp(1, nullptr, 0, custom_error), ERR_UNCONFIGURED);
	EXPECT_EQ(custom_error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
}

TEST_F(CallableTest, DerivedCallablesFromTheEdges) {
	const Callable standard(ObjectID(uint64_t(21)), StringName("go"));

	testing::internal::CaptureStderr();
	const Callable zero = standard.unbind(0);
	const Callable negative = standard.unbind(-3);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Amount of unbind() arguments must be 1 or greater."), std::string::npos) << report;
	EXPECT_TRUE(zero == standard);
	EXPECT_TRUE(negative == standard);

	EXPECT_TRUE(standard.bindv(Array()) == standard);
	EXPECT_TRUE(standard.bindv(Array()).is_standard());

	const Callable bound_nothing = standard.bindp(nullptr, 0);
	EXPECT_TRUE(bound_nothing.is_custom());
	EXPECT_TRUE(bound_nothing != standard);

	const Callable bound_array = standard.bindv(Array({ Variant(int64_t(1)), Variant(int64_t(2)) }));
	EXPECT_EQ(bound_array.get_bound_arguments_count(), 2);
	EXPECT_EQ(int64_t(bound_array.get_bound_arguments()[1]), 2);

	// Standard and null callables have no bound arguments.
	EXPECT_EQ(standard.get_bound_arguments().size(), 0);
	EXPECT_EQ(Callable().get_bound_arguments_count(), 0);
	EXPECT_EQ(Callable().get_unbound_arguments_count(), 0);
}

TEST_F(CallableTest, GetCustomReportsTheTextForm) {
	testing::internal::CaptureStderr();
	EXPECT_EQ(Callable(ObjectID(), StringName("go")).get_custom(), nullptr);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Can't get custom on non-CallableCustom \"null::go\"."), std::string::npos) << report;
}

TEST_F(CallableTest, SortComparatorUsesTheTruthOfTheResult) {
	struct Case {
		Variant result;
		bool expected;
	};
	const Case cases[] = {
		{ Variant(true), true },
		{ Variant(false), false },
		{ Variant(int64_t(2)), true },
		{ Variant(int64_t(0)), false },
		{ Variant("text"), true },
		{ Variant(), false },
	};
	for (const Case &c : cases) {
		ScriptedCustom *scripted = memnew(ScriptedCustom);
		scripted->result = c.result;
		const Callable func(scripted);
		const CallableSortComparator compare{ func };
		EXPECT_EQ(compare(Variant(int64_t(1)), Variant(int64_t(2))), c.expected) << std::string(String(c.result).utf8().get_data());
	}

	ScriptedCustom *failing_custom = memnew(ScriptedCustom);
	failing_custom->result = Variant(true);
	failing_custom->error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	const Callable failing(failing_custom);
	const CallableSortComparator compare{ failing };
	testing::internal::CaptureStderr();
	EXPECT_FALSE(compare(Variant(int64_t(1)), Variant(int64_t(2))));
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Error calling compare method: "), std::string::npos) << report;
	EXPECT_NE(report.find("Method expected 1 argument(s), but called with 2"), std::string::npos) << report;
}
