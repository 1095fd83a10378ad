#include "core/debugger/debugger_marshalls.h"
#include "core/object/object.h"
#include "core/variant/variant.h"

#include "core/io/script_stub_fixture.h"
#include "core/object/object_test_fixture.h"
#include "core/object/report_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DebuggerMarshallsTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
};

Array array_of(std::initializer_list<Variant> p_values) {
	Array arr;
	for (const Variant &v : p_values) {
		arr.push_back(v);
	}
	return arr;
}

ScriptLanguage::StackInfo frame(const char *p_file, const char *p_func, int p_line) {
	ScriptLanguage::StackInfo info;
	info.file = p_file;
	info.func = p_func;
	info.line = p_line;
	return info;
}

TEST_F(DebuggerMarshallsTest, StackVariableRoundTripAndSizeLimit) {
	DebuggerMarshalls::ScriptStackVariable var;
	var.name = "speed";
	var.type = 1;
	var.value = 2.5;
	var.class_name = "";
	Array arr = var.serialize();
	ASSERT_EQ(arr.size(), 5);
	EXPECT_EQ(arr[0], Variant("speed"));
	EXPECT_EQ(arr[1], Variant(1));
	EXPECT_EQ(arr[2].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(arr[2]), int64_t(Variant::FLOAT));

	DebuggerMarshalls::ScriptStackVariable back;
	ASSERT_TRUE(back.deserialize(arr));
	EXPECT_EQ(back.name, String("speed"));
	EXPECT_EQ(back.type, 1);
	EXPECT_EQ(back.var_type, int(Variant::FLOAT));
	EXPECT_EQ(back.value, Variant(2.5));

	// A string encodes as 4 bytes of type, 4 of length and its bytes padded to 4.
	struct Case {
		int chars;
		bool kept;
	};
	const Case cases[] = { { 1048568, true }, { 1048569, false } };
	for (const Case &c : cases) {
		DebuggerMarshalls::ScriptStackVariable big;
		big.name = "big";
		big.value = String("x").repeat(c.chars);
		const Array out = big.serialize(1048576);
		EXPECT_EQ(int64_t(out[2]), int64_t(Variant::STRING)) << c.chars;
		EXPECT_EQ(out[3].get_type(), c.kept ? Variant::STRING : Variant::NIL) << c.chars;
	}
}

TEST_F(DebuggerMarshallsTest, FreedObjectTravelsAsNilWithObjectTag) {
	Object *obj = memnew(Object);
	DebuggerMarshalls::ScriptStackVariable var;
	var.value = Variant(obj);
	EXPECT_EQ(DebuggerMarshalls::value_type_name(var.value), String("Object"));
	memdelete(obj);
	const Array arr = var.serialize();
	EXPECT_EQ(int64_t(arr[2]), int64_t(Variant::OBJECT));
	EXPECT_EQ(arr[3].get_type(), Variant::NIL);
	EXPECT_EQ(DebuggerMarshalls::value_type_name(var.value), String());
	EXPECT_EQ(DebuggerMarshalls::value_type_name(Variant(3)), String());
}

class NamedStubScript : public StubScript {
	ZVCLASS(NamedStubScript, StubScript);

public:
	StringName global_name;
	StringName get_global_name() const override { return global_name; }
};

TEST_F(DebuggerMarshallsTest, ValueTypeNamePrefersScriptGlobalName) {
	struct Case {
		const char *global_name;
		const char *expected;
	};
	const Case cases[] = { { "Player", "Player" }, { "", "RefCounted" } };
	for (const Case &c : cases) {
		Ref<NamedStubScript> script;
		script.instantiate();
		script->global_name = StringName(c.global_name);
		Ref<RefCounted> obj;
		obj.instantiate();
		StubScriptInstance *instance = memnew(StubScriptInstance);
		instance->script = script;
		instance->owner = obj.ptr();
		obj->set_script_instance(instance);
		EXPECT_EQ(DebuggerMarshalls::value_type_name(Variant(obj.ptr())), String(c.expected)) << c.global_name;
	}
}

TEST_F(DebuggerMarshallsTest, StackDumpWireOrderIsFileLineFunc) {
	DebuggerMarshalls::ScriptStackDump dump;
	dump.frames.push_back(frame("res://a.zvs", "f", 4));
	dump.frames.push_back(frame("res://b.zvs", "g", 9));
	const Array arr = dump.serialize();
	EXPECT_EQ(arr, array_of({ 6, "res://a.zvs", 4, "f", "res://b.zvs", 9, "g" }));

	DebuggerMarshalls::ScriptStackDump back;
	back.frames.push_back(frame("kept", "k", 1));
	ASSERT_TRUE(back.deserialize(arr));
	ASSERT_EQ(back.frames.size(), 3);
	EXPECT_EQ(back.frames[2].file, String("res://b.zvs"));
	EXPECT_EQ(back.frames[2].func, String("g"));
	EXPECT_EQ(back.frames[2].line, 9);
}

TEST_F(DebuggerMarshallsTest, OutputErrorRoundTripWithFileFuncLineFrames) {
	DebuggerMarshalls::OutputError err;
	EXPECT_EQ(err.hr, -1);
	EXPECT_EQ(err.source_line, -1);
	err.hr = 1;
	err.min = 2;
	err.sec = 3;
	err.msec = 4;
	err.source_file = "core/x.cpp";
	err.source_func = "run";
	err.source_line = 42;
	err.error = "Condition \"a\" is true.";
	err.error_descr = "why";
	err.warning = true;
	err.callstack.push_back(frame("res://a.zvs", "f", 4));
	const Array arr = err.serialize();
	EXPECT_EQ(arr, array_of({ 1, 2, 3, 4, "core/x.cpp", "run", 42, "Condition \"a\" is true.", "why", true, 3, "res://a.zvs", "f", 4 }));

	DebuggerMarshalls::OutputError back;
	ASSERT_TRUE(back.deserialize(arr));
	EXPECT_EQ(back.msec, 4);
	EXPECT_EQ(back.source_line, 42);
	EXPECT_EQ(back.error_descr, String("why"));
	EXPECT_TRUE(back.warning);
	ASSERT_EQ(back.callstack.size(), 1);
	EXPECT_EQ(back.callstack[0].func, String("f"));
	EXPECT_EQ(back.callstack[0].line, 4);

	DebuggerMarshalls::OutputError empty;
	EXPECT_TRUE(empty.deserialize(array_of({ 0, 0, 0, 0, "", "", 0, "", "", false, 0 })));
	EXPECT_TRUE(empty.callstack.is_empty());
}

TEST_F(DebuggerMarshallsTest, MalformedArraysAreRefused) {
	struct Case {
		const char *record;
		Array arr;
		const char *report;
	};
	const Case cases[] = {
		{ "variable", array_of({ "a", 0, 0, 1 }), "Condition \"(uint32_t)p_arr.size() < (uint32_t)(5)\" is true. Returning: false | Malformed ScriptStackVariable message from script debugger, message too short. Expected size: 5, actual size: 4" },
		{ "variable", array_of({ "a", 0, 0, 1, "", 7 }), "Condition \"(uint32_t)p_arr.size() > (uint32_t)5\" is true. Returning: false | Malformed ScriptStackVariable message from script debugger, message too long. Expected size: 5, actual size: 6" },
		{ "dump", Array(), "Condition \"(uint32_t)p_arr.size() < (uint32_t)(1)\" is true. Returning: false | Malformed ScriptStackDump message from script debugger, message too short. Expected size: 1, actual size: 0" },
		{ "dump", array_of({ 3, "f", 1 }), "Malformed ScriptStackDump message from script debugger, message too short. Expected size: 4, actual size: 3" },
		{ "dump", array_of({ 3, "f", 1, "g", "extra" }), "Condition \"(uint32_t)p_arr.size() > (uint32_t)idx\" is true. Returning: false | Malformed ScriptStackDump message from script debugger, message too long. Expected size: 4, actual size: 5" },
		{ "error", array_of({ 0, 0, 0 }), "Condition \"(uint32_t)p_arr.size() < (uint32_t)(11)\" is true. Returning: false | Malformed OutputError message from script debugger, message too short. Expected size: 11, actual size: 3" },
		{ "error", array_of({ 0, 0, 0, 0, "", "", 0, "", "", false, 0, "x" }), "Condition \"(uint32_t)p_arr.size() > (uint32_t)idx\" is true. Returning: false | Malformed OutputError message from script debugger, message too long. Expected size: 11, actual size: 12" },
		{ "error", array_of({ 0, 0, 0, 0, "", "", 0, "", "", false, 6, "f", "g", 1 }), "Malformed OutputError message from script debugger, message too short. Expected size: 17, actual size: 14" },
	};
	for (const Case &c : cases) {
		bool ok = true;
		const std::string record = c.record;
		const std::string out = capture_reports([&] {
			if (record == "variable") {
				DebuggerMarshalls::ScriptStackVariable v;
				ok = v.deserialize(c.arr);
			} else if (record == "dump") {
				DebuggerMarshalls::ScriptStackDump d;
				ok = d.deserialize(c.arr);
			} else {
				DebuggerMarshalls::OutputError e;
				ok = e.deserialize(c.arr);
			}
		});
		EXPECT_FALSE(ok) << c.report;
		EXPECT_NE(out.find(c.report), std::string::npos) << out;
	}
}

} // namespace
