#include "core/variant/callable.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

namespace {

class CallableDispatchTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
};

class Adder : public Object {
	ZVCLASS(Adder, Object);

public:
	int64_t total = 0;
	int64_t add(int64_t p_amount, int64_t p_times) {
		total += p_amount * p_times;
		return total;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "amount", "times"), &Adder::add, DEFVAL(1));
	}
};

// A standard callable reaches the object's bound method by name, with its
// defaults, and reports through the call error as the object does.
TEST_F(CallableDispatchTest, StandardCallableCallsBoundMethods) {
	Adder *adder = memnew(Adder);
	Callable add(adder, "add");
	EXPECT_TRUE(add.is_valid());
	EXPECT_EQ(add.get_argument_count(), 2);

	Variant five = int64_t(5);
	const Variant *one_argument[] = { &five };
	Variant result;
	Callable::CallError error;
	add.callp(one_argument, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(result), 5);

	// Bound arguments are appended after the caller's.
	Variant two = int64_t(2);
	const Variant *bound[] = { &two };
	Callable add_twice = add.bindp(bound, 1);
	error = Callable::CallError();
	add_twice.callp(one_argument, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(result), 15);

	Variant text = String("x");
	const Variant *wrong_type[] = { &text };
	error = Callable::CallError();
	add.callp(wrong_type, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, int(Variant::INT));

	Callable missing(adder, "subtract");
	EXPECT_FALSE(missing.is_valid());

	memdelete(adder);
	EXPECT_FALSE(add.is_valid());
	error = Callable::CallError();
	add.callp(one_argument, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

} // namespace
