#include "core/variant/callable_bind.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A target that records the integer arguments of every call and reports a
// fixed argument count. Each instance is its own kind for equality.
class RecordingTarget : public CallableCustom {
public:
	static inline std::vector<std::vector<int64_t>> calls;
	static inline int destroyed = 0;

	int argument_count = 3;
	bool count_known = true;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 77; }
	String get_text() const override { return String("recording"); }
	EqualFunction get_equal_function() const override { return _equal; }
	LessFunction get_less_function() const override { return _less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("record"); }
	ObjectID get_object_id() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::vector<int64_t> received;
		for (int i = 0; i < p_argcount; i++) {
			received.push_back(int64_t(*p_arguments[i]));
		}
		calls.push_back(received);
		r_return_value = Variant(int64_t(p_argcount));
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = count_known;
		return count_known ? argument_count : 0;
	}
	~RecordingTarget() override { destroyed++; }
};

class CallableBindTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		RecordingTarget::calls.clear();
		RecordingTarget::destroyed = 0;
	}
};

Callable bind_ints(const Callable &p_callable, std::initializer_list<int64_t> p_values) {
	std::vector<Variant> values;
	for (int64_t value : p_values) {
		values.push_back(Variant(value));
	}
	std::vector<const Variant *> pointers;
	for (const Variant &value : values) {
		pointers.push_back(&value);
	}
	return p_callable.bindp(pointers.data(), int(pointers.size()));
}

Callable::CallError call_ints(const Callable &p_callable, std::initializer_list<int64_t> p_values, Variant &r_result) {
	std::vector<Variant> values;
	for (int64_t value : p_values) {
		values.push_back(Variant(value));
	}
	std::vector<const Variant *> pointers;
	for (const Variant &value : values) {
		pointers.push_back(&value);
	}
	Callable::CallError error;
	p_callable.callp(pointers.data(), int(pointers.size()), r_result, error);
	return error;
}

std::vector<int64_t> bound_ints(const Callable &p_callable) {
	Vector<Variant> bound;
	p_callable.fill_bound_arguments(bound);
	std::vector<int64_t> result;
	for (const Variant &value : bound) {
		result.push_back(int64_t(value));
	}
	return result;
}

} // namespace

// Nested binds and unbinds: what reaches the target, and what the counts and
// the effective bound list say about it. Values: a=10, b=11, c=12, x=20,
// y=21, p=30.
TEST_F(CallableBindTest, ArgumentArithmeticOfNestedAdapters) {
	struct Case {
		const char *name;
		Callable (*make)(const Callable &p_target);
		std::vector<int64_t> call_with;
		std::vector<int64_t> received;
		int bound_count;
		int unbound_count;
		std::vector<int64_t> bound;
	};
	const Case cases[] = {
		{ "bind 1,2", [](const Callable &t) { return bind_ints(t, { 1, 2 }); }, { 0 }, { 0, 1, 2 }, 2, 0, { 1, 2 } },
		{ "unbind 2", [](const Callable &t) { return t.unbind(2); }, { 10, 11, 12 }, { 10 }, 0, 2, {} },
		{ "bind x,y then unbind 1", [](const Callable &t) { return bind_ints(t, { 20, 21 }).unbind(1); }, { 10, 11 }, { 10, 20, 21 }, 2, 1, { 20, 21 } },
		{ "unbind 1 then bind x,y", [](const Callable &t) { return bind_ints(t.unbind(1), { 20, 21 }); }, { 10 }, { 10, 20 }, 1, 0, { 20 } },
		{ "unbind 3 then bind x", [](const Callable &t) { return bind_ints(t.unbind(3), { 20 }); }, { 10, 11, 12 }, { 10 }, 0, 2, {} },
		{ "bind p then bind x", [](const Callable &t) { return bind_ints(bind_ints(t, { 30 }), { 20 }); }, { 10 }, { 10, 20, 30 }, 2, 0, { 20, 30 } },
		{ "bind nothing", [](const Callable &t) { return t.bindp(nullptr, 0); }, { 10 }, { 10 }, 0, 0, {} },
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		RecordingTarget::calls.clear();
		const Callable target(memnew(RecordingTarget));
		const Callable adapted = c.make(target);
		ASSERT_TRUE(adapted.is_custom());

		std::vector<Variant> values;
		for (int64_t value : c.call_with) {
			values.push_back(Variant(value));
		}
		std::vector<const Variant *> pointers;
		for (const Variant &value : values) {
			pointers.push_back(&value);
		}
		Variant result;
		Callable::CallError error;
		adapted.callp(pointers.data(), int(pointers.size()), result, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(RecordingTarget::calls.size(), 1u);
		EXPECT_EQ(RecordingTarget::calls[0], c.received);

		EXPECT_EQ(adapted.get_bound_arguments_count(), c.bound_count);
		EXPECT_EQ(adapted.get_unbound_arguments_count(), c.unbound_count);
		EXPECT_EQ(bound_ints(adapted), c.bound);
		const Array as_array = adapted.get_bound_arguments();
		ASSERT_EQ(as_array.size(), int(c.bound.size()));
		for (int i = 0; i < as_array.size(); i++) {
			EXPECT_EQ(int64_t(as_array[i]), c.bound[size_t(i)]);
		}
	}
}

TEST_F(CallableBindTest, UnbindWithTooFewArgumentsDoesNotReachTheTarget) {
	const Callable unbound = Callable(memnew(RecordingTarget)).unbind(2);
	const Variant a(int64_t(10));
	const Variant *args[] = { &a };
	Variant result(int64_t(99));
	Callable::CallError error;
	error.argument = 7;
	unbound.callp(args, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	EXPECT_EQ(error.argument, 7); // Left as it was.
	EXPECT_EQ(int64_t(result), 99); // Left as it was.
	EXPECT_TRUE(RecordingTarget::calls.empty());

	Callable::CallError rpc_error;
	EXPECT_EQ(unbound.rpcp(1, args, 1, rpc_error), ERR_UNCONFIGURED);
	EXPECT_EQ(rpc_error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(rpc_error.expected, 2);

	// With enough arguments the remote call reaches the target's default,
	// which knows no remote calls.
	const Variant b(int64_t(11));
	const Variant c(int64_t(12));
	const Variant *three[] = { &a, &b, &c };
	EXPECT_EQ(unbound.rpcp(1, three, 3, rpc_error), ERR_UNCONFIGURED);
	EXPECT_EQ(rpc_error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
}

TEST_F(CallableBindTest, ArgumentCountFollowsTheAdapters) {
	RecordingTarget *recording = memnew(RecordingTarget);
	recording->argument_count = 3;
	const Callable target(recording);

	struct Case {
		Callable callable;
		int count;
		bool valid;
	};
	const Case cases[] = {
		{ bind_ints(target, { 1, 2 }), 1, true },
		{ bind_ints(target, { 1, 2, 3, 4 }), -1, true }, // More bound than taken: not clamped.
		{ target.unbind(2), 5, true },
		{ bind_ints(target.unbind(1), { 1 }), 3, true },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(c.callable.get_argument_count(&valid), c.count);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(c.callable.get_argument_count(), c.count); // The flag is optional.
	}

	recording->count_known = false;
	for (const Callable &callable : { bind_ints(target, { 1 }), target.unbind(1) }) {
		bool valid = true;
		EXPECT_EQ(callable.get_argument_count(&valid), 0);
		EXPECT_FALSE(valid);
	}
}

TEST_F(CallableBindTest, IdentityIsTheWrappedCallables) {
	Object *object = memnew(Object);
	const Callable standard(object, StringName("on_hit"));
	const Callable other_method(object, StringName("on_miss"));

	const Callable bound_a = bind_ints(standard, { 1, 2 });
	const Callable bound_b = bind_ints(standard, { 3, 4 });
	const Callable bound_short = bind_ints(standard, { 1 });

	// Same target and count: equal and hash alike although the values differ.
	EXPECT_TRUE(bound_a == bound_b);
	EXPECT_EQ(bound_a.hash(), bound_b.hash());
	EXPECT_EQ(bound_a.hash(), standard.hash());
	EXPECT_FALSE(bound_a < bound_b);
	EXPECT_FALSE(bound_b < bound_a);

	EXPECT_TRUE(bound_a != bound_short);
	EXPECT_TRUE(bound_short < bound_a); // Fewer values first.
	EXPECT_TRUE(bound_a != bind_ints(other_method, { 1, 2 }));

	// A custom never equals a standard callable, even over the same target.
	EXPECT_TRUE(bound_a != standard);
	EXPECT_TRUE(standard < bound_a);

	const Callable unbound_1 = standard.unbind(1);
	const Callable unbound_2 = standard.unbind(2);
	EXPECT_TRUE(unbound_1 == standard.unbind(1));
	EXPECT_TRUE(unbound_1 != unbound_2);
	EXPECT_TRUE(unbound_1 < unbound_2);
	EXPECT_FALSE(unbound_2 < unbound_1);

	// The two kinds never equal each other and order one way round.
	const Callable bound_1 = bind_ints(standard, { 1 });
	EXPECT_TRUE(bound_1 != unbound_1);
	EXPECT_NE(bound_1 < unbound_1, unbound_1 < bound_1);

	// Target identity comes from the wrapped callable, through any nesting.
	const Callable nested = bind_ints(standard.unbind(1), { 5 });
	EXPECT_EQ(nested.get_object_id(), object->get_instance_id());
	EXPECT_EQ(nested.get_object(), object);
	EXPECT_EQ(nested.get_method(), StringName("on_hit"));
	EXPECT_EQ(String(nested), String("Object::on_hit"));
	EXPECT_EQ(nested.hash(), standard.hash());
	const Callable *base = nested.get_comparison_base();
	ASSERT_NE(base, nullptr);
	EXPECT_TRUE(*base == standard);
	EXPECT_EQ(standard.get_comparison_base(), &standard);
	memdelete(object);
}

TEST_F(CallableBindTest, FreedTargetFailsAsInstanceIsNull) {
	Object *object = memnew(Object);
	const Callable standard(object, StringName("on_hit"));
	const Callable bound = bind_ints(standard, { 1 });
	const Callable unbound = standard.unbind(1);
	memdelete(object);

	for (const Callable &callable : { bound, unbound }) {
		EXPECT_FALSE(callable.is_valid());
		EXPECT_EQ(callable.get_object(), nullptr);
		Variant result(int64_t(5));
		const Callable::CallError error = call_ints(callable, { 1, 2 }, result);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
		EXPECT_EQ(error.argument, 0);
		EXPECT_EQ(error.expected, 0);
		EXPECT_EQ(result.get_type(), Variant::NIL);
		EXPECT_EQ(String(callable), String("null::on_hit"));
	}
}

TEST_F(CallableBindTest, WrappersReleaseWhatTheyWrap) {
	{
		const Callable target(memnew(RecordingTarget));
		Callable outer;
		{
			const Callable inner = bind_ints(target, { 1 });
			outer = bind_ints(inner.unbind(1), { 2 });
		}
		Variant result;
		EXPECT_EQ(call_ints(outer, { 10 }, result).error, Callable::CallError::CALL_OK);
		EXPECT_EQ(RecordingTarget::destroyed, 0);
	}
	EXPECT_EQ(RecordingTarget::destroyed, 1);

	// The bound values are held by the wrapper, not by the caller's vector.
	RecordingTarget::calls.clear();
	Callable bound;
	{
		const Variant number(int64_t(3));
		const Variant *args[] = { &number };
		bound = Callable(memnew(RecordingTarget)).bindp(args, 1);
	}
	Variant result;
	EXPECT_EQ(call_ints(bound, {}, result).error, Callable::CallError::CALL_OK);
	ASSERT_EQ(RecordingTarget::calls.size(), 1u);
	EXPECT_EQ(RecordingTarget::calls[0], std::vector<int64_t>({ 3 }));
}
