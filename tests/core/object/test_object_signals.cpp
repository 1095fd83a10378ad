#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_info.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include "object_test_fixture.h"
#include "report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sig_log;

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class SigEmitter : public Object {
	ZVCLASS(SigEmitter, Object);

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("changed"));
		ADD_SIGNAL(MethodInfo("valued", PropertyInfo(Variant::INT, "value")));
	}
};

class SigCountedEmitter : public RefCounted {
	ZVCLASS(SigCountedEmitter, RefCounted);

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("changed"));
	}
};

// Records its calls and, on "act", does what the test set up.
class SigReceiver : public Object {
	ZVCLASS(SigReceiver, Object);

public:
	std::string name;
	Object *source = nullptr;
	int reemit_depth = 0;
	Callable to_disconnect;
	Callable to_connect;
	Object *to_free = nullptr;
	Ref<RefCounted> to_release;
	bool saw_emitting = false;

	void on_changed() { sig_log.push_back(name); }
	void on_value(int64_t p_value) { sig_log.push_back(name + " " + std::to_string(p_value)); }
	void on_source(Object *p_source) { sig_log.push_back(name + " from " + (p_source ? text_of(p_source->get_class()) : std::string("null"))); }
	void on_value_source(int64_t p_value, Object *p_source) {
		sig_log.push_back(name + " " + std::to_string(p_value) + " from " + (p_source ? text_of(p_source->get_class()) : std::string("null")));
	}
	// Disconnects every other handler of "valued" on the source.
	void disconnect_all() {
		sig_log.push_back(name);
		List<Object::Connection> connections;
		source->get_signal_connection_list("valued", &connections);
		for (const Object::Connection &c : connections) {
			if (c.callable.get_object() != this) {
				source->disconnect("valued", c.callable);
			}
		}
	}
	void act() {
		sig_log.push_back(name);
		if (source) {
			saw_emitting = source->is_emitting();
		}
		if (reemit_depth > 0) {
			reemit_depth--;
			(void)source->emit_signal("changed");
		}
		if (!to_disconnect.is_null()) {
			source->disconnect("changed", to_disconnect);
			to_disconnect = Callable();
		}
		if (!to_connect.is_null()) {
			(void)source->connect("changed", to_connect);
			to_connect = Callable();
		}
		if (to_free) {
			Object *doomed = to_free;
			to_free = nullptr;
			memdelete(doomed);
		}
		to_release.unref();
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("on_changed"), &SigReceiver::on_changed);
		ClassDB::bind_method(D_METHOD("on_value", "value"), &SigReceiver::on_value);
		ClassDB::bind_method(D_METHOD("on_source", "source"), &SigReceiver::on_source);
		ClassDB::bind_method(D_METHOD("on_value_source", "value", "source"), &SigReceiver::on_value_source);
		ClassDB::bind_method(D_METHOD("act"), &SigReceiver::act);
		ClassDB::bind_method(D_METHOD("disconnect_all"), &SigReceiver::disconnect_all);
	}
};

class ObjectSignalsTest : public ObjectModelTest {
protected:
	SigEmitter *emitter = nullptr;
	SigReceiver *a = nullptr;
	SigReceiver *b = nullptr;
	MessageQueue *queue = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		sig_log.clear();
		queue = memnew(MessageQueue);
		emitter = memnew(SigEmitter);
		a = make_receiver("a");
		b = make_receiver("b");
	}
	void TearDown() override {
		if (emitter) {
			memdelete(emitter);
		}
		if (a) {
			memdelete(a);
		}
		if (b) {
			memdelete(b);
		}
		memdelete(queue);
		ObjectModelTest::TearDown();
	}

	SigReceiver *make_receiver(const char *p_name) {
		SigReceiver *receiver = memnew(SigReceiver);
		receiver->name = p_name;
		receiver->source = emitter;
		return receiver;
	}

	static std::string capture_errors(const std::function<void()> &p_action) { return capture_reports(p_action); }
};

TEST_F(ObjectSignalsTest, EmitsToConnectionsInConnectOrder) {
	ASSERT_EQ(emitter->connect("valued", Callable(b, "on_value")), OK);
	ASSERT_EQ(emitter->connect("valued", Callable(a, "on_value")), OK);
	EXPECT_TRUE(emitter->is_connected("valued", Callable(a, "on_value")));
	EXPECT_TRUE(emitter->has_connections("valued"));
	EXPECT_FALSE(emitter->has_connections("changed"));

	EXPECT_EQ(emitter->emit_signal("valued", int64_t(7)), OK);
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "b 7", "a 7" }));

	List<Object::Connection> connections;
	emitter->get_signal_connection_list("valued", &connections);
	ASSERT_EQ(connections.size(), 2);
	EXPECT_EQ(connections.front()->get().callable, Callable(b, "on_value"));
	EXPECT_EQ(connections.front()->get().signal, Signal(emitter, "valued"));

	List<Object::Connection> incoming;
	a->get_signals_connected_to_this(&incoming);
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_EQ(incoming.front()->get().signal, Signal(emitter, "valued"));
}

TEST_F(ObjectSignalsTest, ManyConnectionsAreCopiedInOrder) {
	// More connections than the emission keeps on its stack.
	std::vector<SigReceiver *> receivers;
	std::vector<std::string> expected;
	for (int i = 0; i < 7; i++) {
		receivers.push_back(make_receiver(std::to_string(i).c_str()));
		ASSERT_EQ(emitter->connect("valued", Callable(receivers.back(), "on_value")), OK);
		expected.push_back(std::to_string(i) + " 2");
	}
	// A handler that disconnects every other one: they are still called this time.
	ASSERT_EQ(emitter->connect("valued", Callable(a, "disconnect_all").unbind(1)), OK);
	expected.insert(expected.begin(), "a");
	std::rotate(expected.begin(), expected.begin() + 1, expected.end());
	EXPECT_EQ(emitter->emit_signal("valued", int64_t(2)), OK);
	EXPECT_EQ(sig_log, expected);
	sig_log.clear();
	EXPECT_EQ(emitter->emit_signal("valued", int64_t(2)), OK);
	EXPECT_EQ(sig_log, std::vector<std::string>{ "a" });
	for (SigReceiver *receiver : receivers) {
		memdelete(receiver);
	}
}

TEST_F(ObjectSignalsTest, ConnectFailuresAreReported) {
	std::string report = capture_errors([&]() { EXPECT_EQ(emitter->connect("changed", Callable()), ERR_INVALID_PARAMETER); });
	EXPECT_NE(report.find("Condition \"p_callable.is_null()\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << report;
	EXPECT_NE(report.find("Cannot connect to 'changed': the provided callable is null."), std::string::npos) << report;

	report = capture_errors([&]() { EXPECT_EQ(emitter->connect("nope", Callable(a, "on_changed")), ERR_INVALID_PARAMETER); });
	EXPECT_NE(report.find("Condition \"!signal_is_valid\" is true. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << report;
	EXPECT_NE(report.find("In Object of type 'SigEmitter': Attempt to connect nonexistent signal 'nope' to callable 'SigReceiver::on_changed'."), std::string::npos) << report;

	SigReceiver *gone = make_receiver("gone");
	const Callable dangling(gone, "on_changed");
	memdelete(gone);
	report = capture_errors([&]() { EXPECT_EQ(emitter->connect("changed", dangling), ERR_INVALID_PARAMETER); });
	EXPECT_NE(report.find("Parameter \"target_object\" is null."), std::string::npos) << report;
	EXPECT_NE(report.find("the callable object is null."), std::string::npos) << report;

	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed")), OK);
	report = capture_errors([&]() { EXPECT_EQ(emitter->connect("changed", Callable(a, "on_changed")), ERR_INVALID_PARAMETER); });
	EXPECT_NE(report.find("Method/function failed. Returning: ERR_INVALID_PARAMETER"), std::string::npos) << report;
	EXPECT_NE(report.find("Signal 'changed' is already connected to given callable 'SigReceiver::on_changed' in that object."), std::string::npos) << report;

	// Nothing was added by the refusals.
	EXPECT_EQ(emitter->emit_signal("changed"), OK);
	EXPECT_EQ(sig_log, std::vector<std::string>{ "a" });
}

TEST_F(ObjectSignalsTest, DisconnectFailuresAreReported) {
	const std::string self = text_of(emitter->to_string());
	std::string report = capture_errors([&]() { EXPECT_FALSE(emitter->_disconnect("changed", Callable(a, "on_changed"))); });
	EXPECT_NE(report.find("Condition \"signal_is_valid\" is true. Returning: false"), std::string::npos) << report;
	EXPECT_NE(report.find("Attempt to disconnect a nonexistent connection from '" + self + "'. Signal: 'changed', callable: 'SigReceiver::on_changed'."), std::string::npos) << report;

	report = capture_errors([&]() { EXPECT_FALSE(emitter->_disconnect("nope", Callable(a, "on_changed"))); });
	EXPECT_NE(report.find("Parameter \"s\" is null."), std::string::npos) << report;
	EXPECT_NE(report.find("Disconnecting nonexistent signal 'nope' in '" + self + "'."), std::string::npos) << report;

	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed")), OK);
	report = capture_errors([&]() { EXPECT_FALSE(emitter->_disconnect("changed", Callable(b, "on_changed"))); });
	EXPECT_NE(report.find("Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false"), std::string::npos) << report;

	report = capture_errors([&]() { EXPECT_FALSE(emitter->_disconnect("changed", Callable())); });
	EXPECT_NE(report.find("Cannot disconnect from 'changed': the provided callable is null."), std::string::npos) << report;

	report = capture_errors([&]() { EXPECT_FALSE(emitter->is_connected("nope", Callable(a, "on_changed"))); });
	EXPECT_NE(report.find("Nonexistent signal: 'nope'."), std::string::npos) << report;
	report = capture_errors([&]() { EXPECT_FALSE(emitter->has_connections("nope")); });
	EXPECT_NE(report.find("Nonexistent signal: 'nope'."), std::string::npos) << report;
	EXPECT_TRUE(emitter->is_connected("changed", Callable(a, "on_changed")));
}

TEST_F(ObjectSignalsTest, LastDisconnectErasesAClassSignalsEntrySilently) {
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed")), OK);
	EXPECT_TRUE(emitter->_disconnect("changed", Callable(a, "on_changed")));
	const std::string report = capture_errors([&]() {
		EXPECT_FALSE(emitter->has_connections("changed"));
		EXPECT_FALSE(emitter->is_connected("changed", Callable(a, "on_changed")));
		EXPECT_EQ(emitter->emit_signal("changed"), ERR_UNAVAILABLE);
	});
	EXPECT_EQ(report, "");
	List<Object::Connection> incoming;
	a->get_signals_connected_to_this(&incoming);
	EXPECT_TRUE(incoming.is_empty());
}

TEST_F(ObjectSignalsTest, ReferenceCountedConnectionsCountDisconnects) {
	struct Case {
		uint32_t first_flags;
		uint32_t second_flags;
		int disconnects_to_remove;
	};
	const Case cases[] = {
		{ Object::CONNECT_REFERENCE_COUNTED, Object::CONNECT_REFERENCE_COUNTED, 2 },
		// Count 0 + 1 = 1: the first disconnect removes it.
		{ 0, Object::CONNECT_REFERENCE_COUNTED, 1 },
	};
	for (const Case &c : cases) {
		ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed"), c.first_flags), OK);
		ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed"), c.second_flags), OK);
		// Still one connection: one call per emission, the first connect's flags.
		EXPECT_EQ(emitter->get_signal_connection_flags("changed", Callable(a, "on_changed")), c.first_flags);
		sig_log.clear();
		EXPECT_EQ(emitter->emit_signal("changed"), OK);
		EXPECT_EQ(sig_log.size(), 1u);
		for (int i = 1; i < c.disconnects_to_remove; i++) {
			EXPECT_FALSE(emitter->_disconnect("changed", Callable(a, "on_changed")));
			EXPECT_TRUE(emitter->is_connected("changed", Callable(a, "on_changed")));
		}
		EXPECT_TRUE(emitter->_disconnect("changed", Callable(a, "on_changed")));
		EXPECT_FALSE(emitter->has_connections("changed"));
	}

	// A forced disconnect ignores the count.
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed"), Object::CONNECT_REFERENCE_COUNTED), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed"), Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_TRUE(emitter->_disconnect("changed", Callable(a, "on_changed"), true));
	EXPECT_FALSE(emitter->has_connections("changed"));
}

TEST_F(ObjectSignalsTest, OneShotConnectionsAreRemovedBeforeTheCalls) {
	// A one-shot handler that emits again is not reached a second time.
	a->reemit_depth = 1;
	ASSERT_EQ(emitter->connect("changed", Callable(a, "act"), Object::CONNECT_ONE_SHOT), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(b, "on_changed")), OK);
	EXPECT_EQ(emitter->emit_signal("changed"), OK);
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "a", "b", "b" }));
	EXPECT_FALSE(emitter->is_connected("changed", Callable(a, "act")));

	// Connected twice with reference counting, it survives its first emission.
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed"), Object::CONNECT_ONE_SHOT | Object::CONNECT_REFERENCE_COUNTED), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed"), Object::CONNECT_ONE_SHOT | Object::CONNECT_REFERENCE_COUNTED), OK);
	sig_log.clear();
	EXPECT_EQ(emitter->emit_signal("changed"), OK);
	EXPECT_TRUE(emitter->is_connected("changed", Callable(a, "on_changed")));
	EXPECT_EQ(emitter->emit_signal("changed"), OK);
	EXPECT_FALSE(emitter->is_connected("changed", Callable(a, "on_changed")));
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "b", "a", "b", "a" }));
}

TEST_F(ObjectSignalsTest, DeferredConnectionsRunOnFlush) {
	ASSERT_EQ(emitter->connect("valued", Callable(a, "on_value"), Object::CONNECT_DEFERRED), OK);
	ASSERT_EQ(emitter->connect("valued", Callable(b, "on_value")), OK);
	EXPECT_EQ(emitter->emit_signal("valued", int64_t(3)), OK);
	EXPECT_EQ(sig_log, std::vector<std::string>{ "b 3" });
	EXPECT_EQ(queue->flush(), OK);
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "b 3", "a 3" }));

	// A deferred call with the wrong arguments is reported at flush time, not by the emission.
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_value"), Object::CONNECT_DEFERRED), OK);
	std::string report = capture_errors([&]() { EXPECT_EQ(emitter->emit_signal("changed"), OK); });
	EXPECT_EQ(report, "");
	report = capture_errors([&]() { EXPECT_EQ(queue->flush(), OK); });
	EXPECT_NE(report.find("Error calling deferred method: "), std::string::npos) << report;
}

TEST_F(ObjectSignalsTest, HandlersSeeOnlyTheConnectionsCopiedAtEmission) {
	SigReceiver *c = make_receiver("c");
	SigReceiver *d = make_receiver("d");
	a->to_disconnect = Callable(b, "on_changed");
	a->to_connect = Callable(c, "on_changed");
	ASSERT_EQ(emitter->connect("changed", Callable(a, "act")), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(b, "on_changed")), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(d, "act")), OK);
	// d frees the next target on the way: its call is skipped silently.
	SigReceiver *e = make_receiver("e");
	d->to_free = e;
	ASSERT_EQ(emitter->connect("changed", Callable(e, "on_changed")), OK);

	std::string report = capture_errors([&]() { EXPECT_EQ(emitter->emit_signal("changed"), OK); });
	EXPECT_EQ(report, "");
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "a", "b", "d" }));
	EXPECT_TRUE(a->saw_emitting);

	sig_log.clear();
	EXPECT_EQ(emitter->emit_signal("changed"), OK);
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "a", "d", "c" }));
	memdelete(c);
	memdelete(d);
}

TEST_F(ObjectSignalsTest, RecursiveEmissionCallsEveryConnectionAtEachLevel) {
	a->reemit_depth = 2;
	ASSERT_EQ(emitter->connect("changed", Callable(a, "act")), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(b, "on_changed")), OK);
	EXPECT_EQ(emitter->emit_signal("changed"), OK);
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "a", "a", "a", "b", "b", "b" }));
	EXPECT_FALSE(emitter->is_emitting());
	EXPECT_EQ(emitter->get_lock_count(), 1u);
}

TEST_F(ObjectSignalsTest, FreeingEitherEndDropsTheConnections) {
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed")), OK);
	ASSERT_EQ(emitter->connect("valued", Callable(a, "on_value")), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(b, "on_changed")), OK);

	memdelete(a);
	a = nullptr;
	std::string report = capture_errors([&]() {
		EXPECT_FALSE(emitter->has_connections("valued"));
		EXPECT_EQ(emitter->emit_signal("changed"), OK);
	});
	EXPECT_EQ(report, "");
	EXPECT_EQ(sig_log, std::vector<std::string>{ "b" });
	List<Object::Connection> all;
	emitter->get_all_signal_connections(&all);
	EXPECT_EQ(all.size(), 1);

	memdelete(emitter);
	emitter = nullptr;
	List<Object::Connection> incoming;
	b->get_signals_connected_to_this(&incoming);
	EXPECT_TRUE(incoming.is_empty());
	EXPECT_EQ(sig_log, std::vector<std::string>{ "b" });
}

TEST_F(ObjectSignalsTest, BlockedAndUnknownSignals) {
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed")), OK);
	emitter->set_block_signals(true);
	EXPECT_EQ(emitter->emit_signal("changed"), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_TRUE(sig_log.empty());
	emitter->set_block_signals(false);
	EXPECT_EQ(emitter->emit_signal("changed"), OK);
	EXPECT_EQ(sig_log, std::vector<std::string>{ "a" });

	const std::string report = capture_errors([&]() {
		EXPECT_EQ(emitter->emit_signal("valued", int64_t(1)), ERR_UNAVAILABLE);
		EXPECT_EQ(emitter->emit_signal("nobody_declares_this"), ERR_UNAVAILABLE);
	});
	EXPECT_EQ(report, "");

	emitter->add_user_signal(MethodInfo("custom"));
	EXPECT_EQ(emitter->emit_signal("custom"), OK);
}

TEST_F(ObjectSignalsTest, FailedImmediateCallIsReportedAndEmissionGoesOn) {
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_value")), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(b, "on_changed")), OK);
	const std::string report = capture_errors([&]() { EXPECT_EQ(emitter->emit_signal("changed"), ERR_METHOD_NOT_FOUND); });
	EXPECT_NE(report.find("Error calling from signal 'changed' to callable: "), std::string::npos) << report;
	EXPECT_NE(report.find("SigReceiver::on_value"), std::string::npos) << report;
	EXPECT_EQ(sig_log, std::vector<std::string>{ "b" });
}

TEST_F(ObjectSignalsTest, AppendSourceObjectPlacesTheSourceBeforeUnboundArguments) {
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_source"), Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	ASSERT_EQ(emitter->connect("valued", Callable(a, "on_value_source"), Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	// Unbinds one argument: the source must arrive before the dropped one.
	ASSERT_EQ(emitter->connect("valued", Callable(b, "on_source").unbind(1), Object::CONNECT_APPEND_SOURCE_OBJECT), OK);

	EXPECT_EQ(emitter->emit_signal("changed"), OK);
	EXPECT_EQ(emitter->emit_signal("valued", int64_t(4)), OK);
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "a from SigEmitter", "a 4 from SigEmitter", "b from SigEmitter" }));
}

TEST_F(ObjectSignalsTest, UserSignals) {
	std::string report = capture_errors([&]() { emitter->add_user_signal(MethodInfo("")); });
	EXPECT_NE(report.find("Signal name cannot be empty."), std::string::npos) << report;
	report = capture_errors([&]() { emitter->add_user_signal(MethodInfo("changed")); });
	EXPECT_NE(report.find("Condition \"get_zvtype().get_signal_map(false).has(p_signal.name)\" is true."), std::string::npos) << report;
	EXPECT_NE(report.find("User signal's name conflicts with a built-in signal of 'SigEmitter'."), std::string::npos) << report;

	emitter->add_user_signal(MethodInfo("engine_side"));
	EXPECT_TRUE(emitter->has_user_signal("engine_side"));
	EXPECT_TRUE(emitter->has_signal("engine_side"));
	EXPECT_FALSE(emitter->has_user_signal("changed"));
	report = capture_errors([&]() { emitter->add_user_signal(MethodInfo("engine_side")); });
	EXPECT_NE(report.find("Trying to add already existing signal 'engine_side'."), std::string::npos) << report;
	report = capture_errors([&]() { emitter->_remove_user_signal("engine_side"); });
	EXPECT_NE(report.find("Signal is not removable (not added with add_user_signal)."), std::string::npos) << report;
	report = capture_errors([&]() { emitter->_remove_user_signal("never_added"); });
	EXPECT_NE(report.find("Provided signal does not exist."), std::string::npos) << report;

	// The script-facing form makes a removable signal with described arguments.
	Dictionary arg;
	arg["name"] = "amount";
	arg["type"] = int64_t(Variant::INT);
	Array args;
	args.push_back(arg);
	emitter->_add_user_signal("scripted", args);
	List<MethodInfo> signals;
	emitter->get_signal_list(&signals);
	bool found = false;
	for (const MethodInfo &mi : signals) {
		if (mi.name == "scripted") {
			found = true;
			ASSERT_EQ(mi.arguments.size(), 1);
			EXPECT_EQ(mi.arguments[0].name, String("amount"));
			EXPECT_EQ(mi.arguments[0].type, Variant::INT);
		}
	}
	EXPECT_TRUE(found);

	ASSERT_EQ(emitter->connect("scripted", Callable(a, "on_value")), OK);
	// The last disconnect keeps a user signal's entry.
	EXPECT_TRUE(emitter->_disconnect("scripted", Callable(a, "on_value")));
	EXPECT_TRUE(emitter->has_user_signal("scripted"));
	ASSERT_EQ(emitter->connect("scripted", Callable(a, "on_value")), OK);
	emitter->_remove_user_signal("scripted");
	EXPECT_FALSE(emitter->has_user_signal("scripted"));
	List<Object::Connection> incoming;
	a->get_signals_connected_to_this(&incoming);
	EXPECT_TRUE(incoming.is_empty());
}

TEST_F(ObjectSignalsTest, ScriptFacingEmitChecksItsFirstArgument) {
	ASSERT_EQ(emitter->connect("valued", Callable(a, "on_value")), OK);
	Callable::CallError ce;
	std::string report = capture_errors([&]() { EXPECT_EQ(emitter->_emit_signal(nullptr, 0, ce), ERR_INVALID_PARAMETER); });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_NE(report.find("Method/function failed. Returning: Error::ERR_INVALID_PARAMETER"), std::string::npos) << report;

	const Variant number(int64_t(5));
	const Variant *bad[1] = { &number };
	capture_errors([&]() { EXPECT_EQ(emitter->_emit_signal(bad, 1, ce), ERR_INVALID_PARAMETER); });
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::STRING_NAME));

	const Variant name(String("valued"));
	const Variant *good[2] = { &name, &number };
	EXPECT_EQ(emitter->_emit_signal(good, 2, ce), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(sig_log, std::vector<std::string>{ "a 5" });
}

TEST_F(ObjectSignalsTest, ConnectionDictionaryForm) {
	ASSERT_EQ(emitter->connect("changed", Callable(a, "on_changed"), Object::CONNECT_PERSIST), OK);
	EXPECT_EQ(emitter->get_persistent_signal_connection_count(), 1);
	const TypedArray<Dictionary> list = emitter->_get_signal_connection_list("changed");
	ASSERT_EQ(list.size(), 1);
	const Object::Connection back(list[0]);
	EXPECT_EQ(back.signal, Signal(emitter, "changed"));
	EXPECT_EQ(back.callable, Callable(a, "on_changed"));
	EXPECT_EQ(back.flags, uint32_t(Object::CONNECT_PERSIST));
	EXPECT_EQ(a->_get_incoming_connections().size(), 1);

	const Object::Connection from_int(Variant(int64_t(3)));
	EXPECT_TRUE(from_int.signal.is_null());
	EXPECT_TRUE(from_int.callable.is_null());
	EXPECT_EQ(from_int.flags, 0u);
}

class CountedEmitterTest : public ObjectSignalsTest {};

TEST_F(CountedEmitterTest, EmitterReleasedByAHandlerLivesUntilTheEmissionEnds) {
	Ref<SigCountedEmitter> counted;
	counted.instantiate();
	const ObjectID id = counted->get_instance_id();
	a->to_release = counted;
	ASSERT_EQ(counted->connect("changed", Callable(a, "act")), OK);
	ASSERT_EQ(counted->connect("changed", Callable(b, "on_changed")), OK);
	SigCountedEmitter *raw = counted.ptr();
	counted.unref();
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);

	EXPECT_EQ(raw->emit_signal("changed"), OK);
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "a", "b" }));
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	List<Object::Connection> incoming;
	b->get_signals_connected_to_this(&incoming);
	EXPECT_TRUE(incoming.is_empty());
}

TEST_F(ObjectSignalsTest, EmitterFreedByItsOwnHandlerIsReported) {
	a->to_free = emitter;
	a->source = nullptr;
	ASSERT_EQ(emitter->connect("changed", Callable(a, "act")), OK);
	ASSERT_EQ(emitter->connect("changed", Callable(b, "on_changed")), OK);
	SigEmitter *doomed = emitter;
	emitter = nullptr;
	b->source = nullptr;
	const std::string report = capture_errors([&]() { EXPECT_EQ(doomed->emit_signal("changed"), OK); });
	EXPECT_NE(report.find("was freed or unreferenced while a signal is being emitted from it."), std::string::npos) << report;
	// The copied connection still runs; its target is alive.
	EXPECT_EQ(sig_log, (std::vector<std::string>{ "a", "b" }));
}

} // namespace
