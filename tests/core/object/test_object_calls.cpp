#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class OcBase : public Object {
	ZVCLASS(OcBase, Object);

public:
	int64_t total = 0;
	uint32_t lock_seen = 0;
	Variant free_result;
	Callable::CallError free_error;

	void add(int64_t p_amount, int64_t p_times) { total += p_amount * p_times; }
	int64_t get_total() const { return total; }
	String label(const String &p_prefix) const { return p_prefix + String::num_int64(total); }
	// Tries to free the object while a call on it runs.
	void try_free_during_call() {
		lock_seen = get_lock_count();
		free_result = callp("free", nullptr, 0, free_error);
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "amount", "times"), &OcBase::add, DEFVAL(int64_t(1)));
		ClassDB::bind_method(D_METHOD("get_total"), &OcBase::get_total);
		ClassDB::bind_method(D_METHOD("label", "prefix"), &OcBase::label);
		ClassDB::bind_method(D_METHOD("try_free_during_call"), &OcBase::try_free_during_call);
	}
};

class OcDerived : public OcBase {
	ZVCLASS(OcDerived, OcBase);
};

class OcCounted : public RefCounted {
	ZVCLASS(OcCounted, RefCounted);
};

class ObjectCallsTest : public ObjectModelTest {
protected:
	OcDerived *object = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		object = memnew(OcDerived);
	}
	void TearDown() override {
		if (object) {
			memdelete(object);
		}
		ObjectModelTest::TearDown();
	}

	Variant callp(const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		const Variant *argptrs[8] = {};
		int i = 0;
		for (const Variant &arg : p_args) {
			argptrs[i++] = &arg;
		}
		return object->callp(p_method, argptrs, i, r_error);
	}
};

TEST_F(ObjectCallsTest, CallsABoundMethodOfTheParentByName) {
	Callable::CallError error;
	callp("add", { Variant(int64_t(5)), Variant(int64_t(3)) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(object->total, 15);

	callp("add", { Variant(int64_t(2)) }, error); // The default supplies the second argument.
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(object->total, 17);

	const Variant ret = callp("label", { Variant("n=") }, error);
	EXPECT_EQ(text_of(String(ret)), "n=17");
	EXPECT_EQ(int64_t(object->call("get_total")), 17);
	EXPECT_EQ(object->get_lock_count(), 1u);
}

TEST_F(ObjectCallsTest, CallErrorsByName) {
	struct Case {
		const char *method;
		std::initializer_list<Variant> args;
		int error;
		int argument;
		int expected;
		int64_t total_after;
	};
	const Case cases[] = {
		{ "add", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, -1, 2, 0 },
		{ "add", { Variant(1), Variant(2), Variant(3) }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, -1, 2, 0 },
		// The bad argument is reported; the method still runs with the converted value (0).
		{ "add", { Variant("x"), Variant(int64_t(4)) }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT, 0 },
		{ "nothing_here", {}, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, -1, -1, 0 },
		{ "free", { Variant(1) }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, -1, 0, 0 },
	};
	for (const Case &c : cases) {
		object->total = 0;
		Callable::CallError error;
		error.argument = -1;
		error.expected = -1;
		const Variant ret = callp(c.method, c.args, error);
		EXPECT_EQ(ret.get_type(), Variant::NIL) << c.method;
		EXPECT_EQ(int(error.error), c.error) << c.method;
		EXPECT_EQ(error.argument, c.argument) << c.method;
		EXPECT_EQ(error.expected, c.expected) << c.method;
		EXPECT_EQ(object->total, c.total_after) << c.method;
	}
}

TEST_F(ObjectCallsTest, ConstCalls) {
	object->total = 9;
	Callable::CallError error;
	const Object *const_object = object;
	EXPECT_EQ(int64_t(const_object->callp_const("get_total", nullptr, 0, error)), 9);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	const Variant amount(int64_t(1));
	const Variant *args[] = { &amount };
	const_object->callp_const("add", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(object->total, 9);

	const_object->callp_const("free", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
}

TEST_F(ObjectCallsTest, MethodQueries) {
	EXPECT_TRUE(object->has_method("free"));
	EXPECT_TRUE(object->has_method("add"));
	EXPECT_FALSE(object->has_method("nothing_here"));

	bool valid = false;
	EXPECT_EQ(object->get_method_argument_count("free", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_method_argument_count("add", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_method_argument_count("nothing_here", &valid), 0);
	EXPECT_FALSE(valid);

	List<MethodInfo> methods;
	object->get_method_list(&methods);
	List<MethodInfo> object_methods;
	ClassDB::get_method_list("Object", &object_methods, true);
	ASSERT_EQ(methods.size(), 4 + object_methods.size());
	EXPECT_EQ(text_of(methods.front()->get().name), "add");
}

TEST_F(ObjectCallsTest, FreeByName) {
	const int before = ObjectDB::get_object_count();
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	object->callp("free", nullptr, 0, error);
	object = nullptr;
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_object_count(), before - 1);

	Ref<OcCounted> counted;
	counted.instantiate();
	testing::internal::CaptureStderr();
	counted->callp("free", nullptr, 0, error);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_NE(err.find("Can't free a RefCounted object."), std::string::npos) << err;
}

TEST_F(ObjectCallsTest, ObjectIsLockedDuringACall) {
	Callable::CallError error;
	testing::internal::CaptureStderr();
	object->callp("try_free_during_call", nullptr, 0, error);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(object->lock_seen, 2u);
	EXPECT_EQ(object->free_error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(object->free_error.argument, 0);
	EXPECT_NE(err.find("Object is locked and can't be freed."), std::string::npos) << err;
	EXPECT_EQ(object->get_lock_count(), 1u);
}

TEST_F(ObjectCallsTest, CallvAndScriptFacingCall) {
	Array args;
	args.push_back(Variant(int64_t(4)));
	args.push_back(Variant(int64_t(2)));
	object->callv("add", args);
	EXPECT_EQ(object->total, 8);

	testing::internal::CaptureStderr();
	const Variant failed = object->callv("nothing_here", Array());
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(failed.get_type(), Variant::NIL);
	EXPECT_NE(err.find("Error calling method from 'callv': "), std::string::npos) << err;
	EXPECT_NE(err.find("OcDerived::nothing_here"), std::string::npos) << err;

	Callable::CallError error;
	object->_call_bind(nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);

	const Variant not_a_name(int64_t(3));
	const Variant *bad[] = { &not_a_name };
	object->_call_bind(bad, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, int(Variant::STRING_NAME));

	const Variant name("get_total");
	const Variant *good[] = { &name };
	EXPECT_EQ(int64_t(object->_call_bind(good, 1, error)), 8);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

} // namespace
