#include "core/variant/callable.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"
#include "core/object/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class SignalTest : public ObjectModelTest {};

class SvSource : public Object {
	ZVCLASS(SvSource, Object);

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("pinged", PropertyInfo(Variant::INT, "value")));
	}
};

class SvSink : public Object {
	ZVCLASS(SvSink, Object);

public:
	int64_t received = 0;
	void on_ping(int64_t p_value) { received += p_value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("on_ping", "value"), &SvSink::on_ping);
	}
};

} // namespace

TEST_F(SignalTest, TextFollowsTheObjectsLife) {
	Object *object = memnew(Object);
	const Signal signal(object, StringName("changed"));
	EXPECT_EQ(signal.get_object(), object);
	EXPECT_EQ(String(signal), String("Object::[signal]changed"));
	memdelete(object);

	EXPECT_EQ(signal.get_object(), nullptr);
	EXPECT_EQ(String(signal), String("null::[signal]changed"));
	EXPECT_EQ(String(Signal(ObjectID(), StringName("changed"))), String("null::[signal]changed"));

	testing::internal::CaptureStderr();
	const Signal from_null(static_cast<const Object *>(nullptr), StringName("changed"));
	testing::internal::GetCapturedStderr();
	EXPECT_TRUE(from_null.is_null());
	EXPECT_EQ(String(from_null), String("null::[signal]"));
}

TEST_F(SignalTest, EmptyNameOnAnObjectIsNotNull) {
	Object *object = memnew(Object);
	const Signal signal(object, StringName());
	EXPECT_FALSE(signal.is_null());
	EXPECT_EQ(signal.get_object_id(), object->get_instance_id());
	memdelete(object);
}

TEST_F(SignalTest, ComparisonsUseIdThenNameIdentity) {
	const StringName first("first_signal");
	const StringName second("second_signal");
	const Signal a(ObjectID(uint64_t(5)), first);
	const Signal b(ObjectID(uint64_t(5)), second);

	EXPECT_TRUE(a == Signal(ObjectID(uint64_t(5)), StringName("first_signal")));
	EXPECT_FALSE(a != Signal(ObjectID(uint64_t(5)), StringName("first_signal")));
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a != Signal(ObjectID(uint64_t(6)), first));
	EXPECT_TRUE(Signal() == Signal());
	EXPECT_FALSE(Signal() < Signal());

	// Same object: by the order of the names' shared entries, not their texts.
	const bool entry_order = std::less<const void *>()(first._get_data(), second._get_data());
	EXPECT_EQ(a < b, entry_order);
	EXPECT_EQ(b < a, !entry_order);

	// Different objects: by id, whatever the names.
	EXPECT_TRUE(Signal(ObjectID(uint64_t(4)), StringName("zzz")) < Signal(ObjectID(uint64_t(5)), StringName("aaa")));
	EXPECT_FALSE(Signal(ObjectID(uint64_t(5)), StringName("aaa")) < Signal(ObjectID(uint64_t(4)), StringName("zzz")));
	// Ids compare unsigned: the reference-counted bit makes an id large.
	EXPECT_TRUE(Signal(ObjectID(uint64_t(1)), first) < Signal(ObjectID(uint64_t(1) << 63), first));
}

TEST_F(SignalTest, OperationsForwardToTheObject) {
	SvSource *source = memnew(SvSource);
	SvSink *sink = memnew(SvSink);
	Signal signal(source, StringName("pinged"));
	const Callable handler(sink, StringName("on_ping"));

	EXPECT_FALSE(signal.has_connections());
	ASSERT_EQ(signal.connect(handler, Object::CONNECT_PERSIST), OK);
	EXPECT_TRUE(signal.is_connected(handler));
	EXPECT_TRUE(source->is_connected(StringName("pinged"), handler));
	EXPECT_TRUE(signal.has_connections());

	const Variant value(int64_t(6));
	const Variant *args[1] = { &value };
	EXPECT_EQ(signal.emit(args, 1), OK);
	EXPECT_EQ(sink->received, 6);

	const Array connections = signal.get_connections();
	ASSERT_EQ(connections.size(), 1);
	const Dictionary entry = connections[0];
	ASSERT_EQ(entry.size(), 3);
	EXPECT_EQ(Signal(entry["signal"]), signal);
	EXPECT_EQ(Callable(entry["callable"]), handler);
	EXPECT_EQ(int64_t(entry["flags"]), int64_t(Object::CONNECT_PERSIST));
	EXPECT_EQ(String(entry.keys()[0]), String("signal"));
	EXPECT_EQ(String(entry.keys()[2]), String("flags"));

	// Failures inside the object come back unchanged.
	const std::string report = capture_reports([&]() { EXPECT_EQ(signal.connect(handler), ERR_INVALID_PARAMETER); });
	EXPECT_NE(report.find("is already connected"), std::string::npos) << report;

	signal.disconnect(handler);
	EXPECT_FALSE(signal.is_connected(handler));
	EXPECT_TRUE(signal.get_connections().is_empty());

	memdelete(sink);
	memdelete(source);
}

TEST_F(SignalTest, OperationsOnAVanishedObject) {
	SvSource *source = memnew(SvSource);
	SvSink *sink = memnew(SvSink);
	Signal signal(source, StringName("pinged"));
	const Callable handler(sink, StringName("on_ping"));
	memdelete(source);

	// Emission and the connection list stay silent.
	std::string report = capture_reports([&]() {
		EXPECT_EQ(signal.emit(nullptr, 0), ERR_INVALID_DATA);
		EXPECT_EQ(Signal().emit(nullptr, 0), ERR_INVALID_DATA);
		EXPECT_TRUE(signal.get_connections().is_empty());
	});
	EXPECT_EQ(report, "");

	struct Case {
		const char *name;
		std::function<void()> action;
	};
	const Case cases[] = {
		{ "connect", [&]() { EXPECT_EQ(signal.connect(handler), ERR_UNCONFIGURED); } },
		{ "disconnect", [&]() { signal.disconnect(handler); } },
		{ "is_connected", [&]() { EXPECT_FALSE(signal.is_connected(handler)); } },
		{ "has_connections", [&]() { EXPECT_FALSE(signal.has_connections()); } },
	};
	for (const Case &c : cases) {
		report = capture_reports(c.action);
		EXPECT_NE(report.find("Parameter \"obj\" is null. | "), std::string::npos) << c.name << ": " << report;
	}
	memdelete(sink);
}
