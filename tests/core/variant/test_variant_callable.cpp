#include "core/variant/variant_callable.h"

#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CE = Callable::CallError;

class VariantCallableTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
};

std::string text(const String &p_text) {
	return p_text.utf8().get_data();
}

struct CallOutcome {
	Variant result;
	CE error;
};

CallOutcome call(const Callable &p_callable, std::vector<Variant> p_args) {
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	CallOutcome outcome;
	p_callable.callp(argptrs.data(), int(argptrs.size()), outcome.result, outcome.error);
	return outcome;
}

// The block step and the rotation of the hash, written out here so that the
// callable's hash is checked against the mixing rule rather than against the
// shared helper it uses.
uint32_t rotl(uint32_t p_x, int p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

uint32_t mix_block(uint32_t p_h, uint32_t p_k) {
	p_k *= 0xCC9E2D51u;
	p_k = rotl(p_k, 15);
	p_k *= 0x1B873593u;
	p_h ^= p_k;
	p_h = rotl(p_h, 13);
	return p_h * 5 + 0xE6546B64u;
}

uint32_t expected_hash(const Variant &p_value, const char *p_method) {
	const uint32_t method_hash = Variant::get_builtin_method_hash(p_value.get_type(), StringName(p_method));
	return mix_block(mix_block(p_value.hash(), method_hash), 0);
}

TEST_F(VariantCallableTest, CreateOverStringCallsToUpper) {
	const Callable callable = Callable::create(String("MixEd text"), StringName("to_upper"));
	EXPECT_TRUE(callable.is_custom());
	EXPECT_FALSE(callable.is_standard());
	EXPECT_FALSE(callable.is_null());
	EXPECT_TRUE(callable.is_valid());
	EXPECT_EQ(callable.get_method(), StringName("to_upper"));
	EXPECT_TRUE(callable.get_object_id().is_null());
	EXPECT_EQ(callable.get_object(), nullptr);
	EXPECT_EQ(text(String(callable)), "String::to_upper");
	EXPECT_EQ(callable.get_bound_arguments_count(), 0);
	EXPECT_EQ(callable.get_unbound_arguments_count(), 0);

	bool valid = false;
	EXPECT_EQ(callable.get_argument_count(&valid), 0);
	EXPECT_TRUE(valid);

	const CallOutcome outcome = call(callable, {});
	EXPECT_EQ(outcome.error.error, CE::CALL_OK);
	ASSERT_EQ(outcome.result.get_type(), Variant::STRING);
	EXPECT_EQ(text(String(outcome.result)), "MIXED TEXT");

	// Copies share the one custom object and call the same method.
	const Callable copy = callable;
	EXPECT_EQ(copy.get_custom(), callable.get_custom());
	EXPECT_EQ(text(String(call(copy, {}).result)), "MIXED TEXT");
}

TEST_F(VariantCallableTest, TextFormNamesTheValueTypeAndMethod) {
	EXPECT_EQ(text(String(Callable::create(Vector2(3, 4), StringName("normalized")))), "Vector2::normalized");
	EXPECT_EQ(text(String(Callable::create(Array(), StringName("size")))), "Array::size");
}

TEST_F(VariantCallableTest, HashMixesValueAndMethodHashesWithoutFinaliser) {
	const Variant values[] = { Variant(String("abc")), Variant(Vector2(3, 4)), Variant(Array()) };
	const char *methods[] = { "to_upper", "normalized", "size" };
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(methods[i]);
		const Callable callable = Callable::create(values[i], StringName(methods[i]));
		EXPECT_EQ(callable.hash(), expected_hash(values[i], methods[i]));
	}
}

TEST_F(VariantCallableTest, EqualValuesAndMethodMakeEqualCallables) {
	const Callable a = Callable::create(String("abc"), StringName("to_upper"));
	const Callable b = Callable::create(String("abc"), StringName("to_upper"));
	EXPECT_NE(a.get_custom(), b.get_custom());
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	EXPECT_FALSE(a < b);
	EXPECT_FALSE(b < a);

	const Callable other_method = Callable::create(String("abc"), StringName("length"));
	const Callable other_value = Callable::create(String("abd"), StringName("to_upper"));
	for (const Callable *different : { &other_method, &other_value }) {
		EXPECT_NE(a.hash(), different->hash());
		EXPECT_FALSE(a == *different);
		// Exactly one of the two orders holds between different hashes.
		EXPECT_NE(a < *different, *different < a);
		EXPECT_EQ(a < *different, a.hash() < different->hash());
	}

	// The method hash covers the signature, not the name: two methods of the
	// same shape hash alike over one value, but they are different callables.
	const Callable same_shape = Callable::create(String("abc"), StringName("to_lower"));
	EXPECT_EQ(a.hash(), same_shape.hash());
	EXPECT_FALSE(a == same_shape);
	EXPECT_NE(a < same_shape, same_shape < a);
	// Same hash and method over a different value of equal hash is not met
	// in practice; equal values and method are the same callable.
	EXPECT_TRUE(a == Callable::create(String("abc"), StringName("to_upper")));

	// A standard callable never equals a custom one and orders before it.
	const Callable standard(ObjectID(), StringName("to_upper"));
	EXPECT_FALSE(a == standard);
	EXPECT_TRUE(standard < a);
}

// A stand-in custom callable with a chosen hash, to reach the order with
// hashes that differ in the top bit (different hashes never look further).
class FixedHashCallable : public CallableCustom {
	uint32_t fixed;

public:
	uint32_t hash() const override { return fixed; }
	String get_text() const override { return String("fixed"); }
	EqualFunction get_equal_function() const override { return VariantCallable::compare_equal; }
	LessFunction get_less_function() const override { return VariantCallable::compare_less; }
	ObjectID get_object_id() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &) const override {}
	explicit FixedHashCallable(uint32_t p_hash) :
			fixed(p_hash) {}
};

TEST_F(VariantCallableTest, ComparatorsOrderHashesUnsigned) {
	// Compared as signed numbers the top-bit hash would come first.
	FixedHashCallable low(1u);
	FixedHashCallable high(0x80000000u);
	EXPECT_FALSE(VariantCallable::compare_equal(&low, &high));
	EXPECT_TRUE(VariantCallable::compare_less(&low, &high));
	EXPECT_FALSE(VariantCallable::compare_less(&high, &low));
}

TEST_F(VariantCallableTest, ArgumentsAreCheckedByTheBuiltinMethod) {
	const Callable callable = Callable::create(String("hello"), StringName("begins_with"));
	bool valid = false;
	EXPECT_EQ(callable.get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);

	const CallOutcome yes = call(callable, { String("he") });
	EXPECT_EQ(yes.error.error, CE::CALL_OK);
	EXPECT_TRUE(yes.result.booleanize());
	EXPECT_FALSE(call(callable, { String("lo") }).result.booleanize());

	struct Case {
		const char *label;
		std::vector<Variant> args;
		CE::Error error;
		int32_t argument;
		int32_t expected;
	};
	const Case cases[] = {
		{ "none", {}, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ "two", { String("he"), String("x") }, CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1 },
		{ "wrong type", { Array() }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		const CallOutcome outcome = call(callable, c.args);
		EXPECT_EQ(outcome.error.error, c.error);
		EXPECT_EQ(outcome.error.expected, c.expected);
		if (c.error == CE::CALL_ERROR_INVALID_ARGUMENT) {
			EXPECT_EQ(outcome.error.argument, c.argument);
		}
	}
}

TEST_F(VariantCallableTest, MethodTheTypeLacksIsInvalidWithoutAnObject) {
	testing::internal::CaptureStderr(); // The method-hash query reports the missing method.
	const Callable callable = Callable::create(int64_t(5), StringName("to_upper"));
	(void)testing::internal::GetCapturedStderr();

	EXPECT_TRUE(callable.is_custom());
	EXPECT_FALSE(callable.is_valid());
	EXPECT_TRUE(callable.get_object_id().is_null());
	EXPECT_EQ(callable.get_method(), StringName("to_upper"));
	EXPECT_EQ(text(String(callable)), "int::to_upper");

	bool valid = true;
	EXPECT_EQ(callable.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	// The custom call itself finds no such method; through the Callable
	// the failed validity check answers first.
	testing::internal::CaptureStderr();
	Variant result;
	CE direct;
	callable.get_custom()->call(nullptr, 0, result, direct);
	const CallOutcome wrapped = call(callable, {});
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(direct.error, CE::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(wrapped.error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(wrapped.result.get_type(), Variant::NIL);
}

TEST_F(VariantCallableTest, CallWorksOnACopyOfTheValue) {
	// The copy of an array shares its storage, so a change in place reaches
	// the stored value and shows in the next call.
	Array items;
	items.push_back(1);
	const Callable push = Callable::create(items, StringName("push_back"));
	const Callable size = Callable::create(items, StringName("size"));
	EXPECT_EQ(call(push, { 2 }).error.error, CE::CALL_OK);
	EXPECT_EQ(items.size(), 2);
	EXPECT_EQ(int64_t(call(size, {}).result), 2);

	// A value with storage of its own is the same after a call.
	const Vector2 original(3, 4);
	const Callable normalized = Callable::create(original, StringName("normalized"));
	const uint32_t hash_before = normalized.hash();
	const CallOutcome first = call(normalized, {});
	const CallOutcome second = call(normalized, {});
	EXPECT_EQ(Vector2(first.result), Vector2(0.6f, 0.8f));
	EXPECT_EQ(Vector2(second.result), Vector2(first.result));
	EXPECT_EQ(normalized.hash(), hash_before);
}

TEST_F(VariantCallableTest, NilValueGivesAStandardCallableWithoutObject) {
	const Callable callable = Callable::create(Variant(), StringName("run"));
	EXPECT_TRUE(callable.is_standard());
	EXPECT_FALSE(callable.is_custom());
	EXPECT_FALSE(callable.is_null());
	EXPECT_FALSE(callable.is_valid());
	EXPECT_TRUE(callable.get_object_id().is_null());
	EXPECT_EQ(text(String(callable)), "null::run");
	EXPECT_EQ(callable, Callable(ObjectID(), StringName("run")));
	EXPECT_EQ(call(callable, {}).error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(VariantCallableTest, ObjectValueGivesAStandardCallableOnItsId) {
	Object *object = memnew(Object);
	const ObjectID id = object->get_instance_id();
	const Callable callable = Callable::create(Variant(object), StringName("anything"));
	EXPECT_TRUE(callable.is_standard());
	EXPECT_EQ(callable.get_object_id(), id);
	EXPECT_EQ(callable.get_object(), object);
	EXPECT_EQ(callable, Callable(id, StringName("anything")));
	memdelete(object);
	// The id outlives the object; nothing was checked at creation.
	EXPECT_EQ(callable.get_object(), nullptr);
	EXPECT_EQ(callable.get_object_id(), id);
}

TEST_F(VariantCallableTest, EmptyMethodNameIsRefused) {
	const Variant values[] = { Variant(String("abc")), Variant(), Variant(Vector2(1, 2)) };
	for (const Variant &value : values) {
		SCOPED_TRACE(text(Variant::get_type_name(value.get_type())));
		testing::internal::CaptureStderr();
		const Callable callable = Callable::create(value, StringName());
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(callable.is_null());
		EXPECT_NE(err.find("Method argument to Callable::create method must be a non-empty string."), std::string::npos) << err;
	}
}

TEST_F(VariantCallableTest, ScriptsReachCreateAsAStaticMethod) {
	const Variant value = String("abc");
	const Variant method = StringName("to_upper");
	const Variant *args[] = { &value, &method };
	Variant result;
	CE error;
	Variant::call_static(Variant::CALLABLE, StringName("create"), args, 2, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	ASSERT_EQ(result.get_type(), Variant::CALLABLE);
	const Callable made = result;
	EXPECT_TRUE(made.is_custom());
	EXPECT_EQ(text(String(call(made, {}).result)), "ABC");

	// The method must be a name; a number is not converted to one.
	const Variant number = 12;
	const Variant *bad_args[] = { &value, &number };
	Variant bad_result;
	CE bad_error;
	Variant::call_static(Variant::CALLABLE, StringName("create"), bad_args, 2, bad_result, bad_error);
	EXPECT_EQ(bad_error.error, CE::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(bad_error.argument, 1);
	EXPECT_EQ(bad_error.expected, Variant::STRING_NAME);
}

} // namespace
