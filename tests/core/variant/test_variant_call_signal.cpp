#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class VariantCallSignalTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
};

class Listener : public Object {
	ZVCLASS(Listener, Object);

public:
	int64_t received = 0;
	int calls = 0;
	void on_value(int64_t p_value) {
		received += p_value;
		calls++;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("on_value", "value"), &Listener::on_value);
	}
};

Variant call_by_name(Variant &p_base, const char *p_method, const Variant **p_args, int p_count, Callable::CallError &r_error) {
	Variant result;
	p_base.callp(StringName(p_method), p_args, p_count, result, r_error);
	return result;
}

// The signal methods reached by name: connect, emit, query and disconnect a
// user signal of a live object.
TEST_F(VariantCallSignalTest, ConnectEmitAndDisconnectByName) {
	Object *emitter = memnew(Object);
	emitter->add_user_signal(MethodInfo("changed"));
	Listener *listener = memnew(Listener);
	Variant signal = Signal(emitter, "changed");
	Variant target = Callable(listener, "on_value");

	Callable::CallError error;
	const Variant *connect_args[] = { &target };
	const Variant connected = call_by_name(signal, "connect", connect_args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(connected), 0);

	error = Callable::CallError();
	EXPECT_TRUE(call_by_name(signal, "is_connected", connect_args, 1, error).booleanize());
	EXPECT_TRUE(call_by_name(signal, "has_connections", nullptr, 0, error).booleanize());
	EXPECT_EQ(call_by_name(signal, "get_connections", nullptr, 0, error).operator Array().size(), 1);

	// emit hands its values straight to the signal and leaves the result alone.
	Variant seven = int64_t(7);
	const Variant *emit_args[] = { &seven };
	Variant result = String("kept");
	error = Callable::CallError();
	signal.callp(StringName("emit"), emit_args, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(result), String("kept"));
	EXPECT_EQ(listener->received, 7);

	// A const call refuses the methods that change connections.
	error = Callable::CallError();
	Variant const_result;
	signal.call_const(StringName("disconnect"), connect_args, 1, const_result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);

	error = Callable::CallError();
	call_by_name(signal, "disconnect", connect_args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_FALSE(emitter->has_connections("changed"));

	memdelete(listener);
	memdelete(emitter);

	// The emitter is gone: connect reports and answers ERR_UNCONFIGURED.
	testing::internal::CaptureStderr();
	error = Callable::CallError();
	const Variant refused = call_by_name(signal, "connect", connect_args, 1, error);
	const std::string reports = testing::internal::GetCapturedStderr();
	EXPECT_EQ(int64_t(refused), int64_t(ERR_UNCONFIGURED));
	EXPECT_NE(reports.find("Parameter \"obj\" is null."), std::string::npos) << reports;
}

TEST_F(VariantCallSignalTest, CallDeferredQueuesTheCall) {
	MessageQueue queue;
	Listener *listener = memnew(Listener);
	Variant callable = Callable(listener, "on_value");
	Variant five = int64_t(5);
	const Variant *args[] = { &five };
	Variant result = String("kept");
	Callable::CallError error;
	callable.callp(StringName("call_deferred"), args, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(result), String("kept"));
	EXPECT_EQ(listener->calls, 0);
	queue.flush();
	EXPECT_EQ(listener->calls, 1);
	EXPECT_EQ(listener->received, 5);
	memdelete(listener);
}

} // namespace
