#include "core/object/callable_mp.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class CmpTarget : public Object {
	ZVCLASS(CmpTarget, Object);

public:
	int64_t total = 0;
	int calls = 0;

	void add(int64_t p_amount) {
		calls++;
		total += p_amount;
	}
	void other(int64_t p_amount) { total -= p_amount; }
	int64_t scaled(int64_t p_factor) const { return total * p_factor; }
};

int g_static_calls = 0;

int64_t doubled(int64_t p_value) {
	g_static_calls++;
	return p_value * 2;
}

class CallableMpTest : public ObjectModelTest {
protected:
	CmpTarget *target = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		target = memnew(CmpTarget);
	}
	void TearDown() override {
		if (target) {
			memdelete(target);
		}
		ObjectModelTest::TearDown();
	}
};

TEST_F(CallableMpTest, SameObjectAndMethodCompareEqual) {
	const Callable a = callable_mp(target, &CmpTarget::add);
	const Callable b = callable_mp(target, &CmpTarget::add);
	EXPECT_TRUE(a.is_custom());
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_FALSE(a == callable_mp(target, &CmpTarget::other));

	CmpTarget *second = memnew(CmpTarget);
	EXPECT_FALSE(a == callable_mp(second, &CmpTarget::add));
	memdelete(second);

	// Static records have fewer comparison words: never equal to, and ordered before, member records.
	const Callable s = callable_mp_static(&doubled);
	EXPECT_FALSE(s == a);
	EXPECT_TRUE(s < a);
	EXPECT_FALSE(a < s);

	EXPECT_EQ(text_of(a.get_custom()->get_text()), "CmpTarget::add");
	EXPECT_EQ(a.get_custom()->get_method(), StringName("CmpTarget::add"));
	EXPECT_EQ(text_of(s.get_custom()->get_text()), "doubled");
	EXPECT_EQ(text_of(create_static_function_callable("Plain::name", &doubled).get_custom()->get_text()), "Plain::name");
}

TEST_F(CallableMpTest, CallsCheckCountAndTypes) {
	const Callable add = callable_mp(target, &CmpTarget::add);
	bool valid = false;
	EXPECT_EQ(add.get_custom()->get_argument_count(valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(add.get_object_id(), target->get_instance_id());

	const Variant five(int64_t(5));
	const Variant *args[] = { &five, &five };
	Variant ret;
	Callable::CallError error;
	add.callp(args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->total, 5);

	add.callp(args, 2, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	add.callp(nullptr, 0, ret, error); // No defaults for these callables.
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(target->calls, 1);

	const Variant text("x");
	const Variant *bad[] = { &text };
	add.callp(bad, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.expected, int(Variant::INT));
	EXPECT_EQ(target->calls, 2); // Still called, with the converted value.

	const Callable scaled = callable_mp(target, &CmpTarget::scaled);
	const Variant three(int64_t(3));
	const Variant *sargs[] = { &three };
	scaled.callp(sargs, 1, ret, error);
	EXPECT_EQ(int64_t(ret), 15);

	const Callable s = callable_mp_static(&doubled);
	g_static_calls = 0;
	s.callp(sargs, 1, ret, error);
	EXPECT_EQ(int64_t(ret), 6);
	EXPECT_EQ(g_static_calls, 1);
	EXPECT_TRUE(s.is_valid());
	EXPECT_EQ(s.get_object_id(), ObjectID());
}

TEST_F(CallableMpTest, FreedObject) {
	const Callable add = callable_mp(target, &CmpTarget::add);
	const Callable copy = add;
	const uint64_t id = uint64_t(target->get_instance_id());
	memdelete(target);
	target = nullptr;

	EXPECT_FALSE(add.is_valid());
	EXPECT_EQ(add.get_object_id(), ObjectID());

	// Reached directly, the record reports the dead id and touches nothing.
	const Variant five(int64_t(5));
	const Variant *args[] = { &five };
	Variant ret(int64_t(9));
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	testing::internal::CaptureStderr();
	add.get_custom()->call(args, 1, ret, error);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Invalid Object id '" + std::to_string(id) + "', can't call method."), std::string::npos) << err;
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(int64_t(ret), 9);

	// Through the Callable: instance is null.
	add.callp(args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

} // namespace
