#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"
#include "core/object/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the hub asks of its debugger instance.
class RecordingDebugger : public EngineDebugger {
public:
	static inline int polls_idle = 0;
	static inline int polls_busy = 0;
	static inline std::vector<std::string> events;

	void poll_events(bool p_is_idle) override {
		(p_is_idle ? polls_idle : polls_busy)++;
		events.push_back(p_is_idle ? "poll idle" : "poll busy");
	}
	void send_message(const String &p_msg, const Array &) override {
		events.push_back("send " + std::string(p_msg.utf8().get_data()));
	}
	void report_error(const String &p_func, const String &, int p_line, const String &, const String &, bool, int p_type) override {
		const Vector<ScriptLanguage::StackInfo> stack = EngineDebugger::get_script_debugger()->get_pending_error_stack();
		events.push_back("error " + std::string(p_func.utf8().get_data()) + " " + std::to_string(p_line) + " type " + std::to_string(p_type) + " stack " + std::to_string(stack.size()));
	}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		ScriptLanguage *lang = EngineDebugger::get_script_debugger()->get_stopped_language();
		events.push_back(std::string("debug ") + (p_can_continue ? "1" : "0") + (p_is_error_breakpoint ? "1" : "0") + (lang != nullptr ? " lang" : " nolang"));
	}

	static EngineDebugger *create() { return memnew(RecordingDebugger); }
	static void reset() {
		polls_idle = 0;
		polls_busy = 0;
		events.clear();
	}
};

// Profiler callbacks that log into a shared list, tagged by the user pointer.
struct ProfilerLog {
	std::string name;
	std::vector<std::string> *log = nullptr;

	static void toggle(void *p_user, bool p_enable, const Array &p_opts) {
		ProfilerLog *self = static_cast<ProfilerLog *>(p_user);
		self->log->push_back(self->name + " toggle " + (p_enable ? "on" : "off") + " " + std::to_string(p_opts.size()));
	}
	static void add(void *p_user, const Array &p_data) {
		ProfilerLog *self = static_cast<ProfilerLog *>(p_user);
		self->log->push_back(self->name + " add " + std::to_string(p_data.size()));
	}
	static void tick(void *p_user, double p_frame, double p_process, double p_physics, double p_physics_frame) {
		ProfilerLog *self = static_cast<ProfilerLog *>(p_user);
		self->log->push_back(self->name + " tick " + std::to_string(p_frame) + " " + std::to_string(p_process) + " " + std::to_string(p_physics) + " " + std::to_string(p_physics_frame));
	}
};

Error capture_take(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured) {
	*static_cast<String *>(p_user) = p_msg + ":" + String::num_int64(p_args.size());
	r_captured = true;
	return ERR_BUSY;
}

class EngineDebuggerTest : public ObjectModelTest {
protected:
	std::vector<std::string> log;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		RecordingDebugger::reset();
		EngineDebugger::set_local_debugger_factory(&RecordingDebugger::create);
	}
	void TearDown() override {
		EngineDebugger::shutdown();
		EngineDebugger::set_local_debugger_factory(nullptr);
		ObjectModelTest::TearDown();
	}
	EngineDebugger::ProfilerEntry entry(ProfilerLog &p_log) {
		p_log.log = &log;
		return EngineDebugger::ProfilerEntry(&p_log, &ProfilerLog::toggle, &ProfilerLog::add, &ProfilerLog::tick);
	}
};

TEST_F(EngineDebuggerTest, ProfilerRegistryReportsMisuseAndKeepsFirst) {
	ProfilerLog first{ "first" }, second{ "second" };
	EngineDebugger::register_profiler("prof", entry(first));
	EXPECT_TRUE(EngineDebugger::has_profiler("prof"));
	EXPECT_FALSE(EngineDebugger::is_profiling("prof"));

	const std::string dup = capture_reports([&] { EngineDebugger::register_profiler("prof", entry(second)); });
	EXPECT_NE(dup.find("Condition \"profilers.has(p_name)\" is true. | Profiler already registered: 'prof'."), std::string::npos) << dup;
	EngineDebugger::profiler_add_frame_data("prof", Array());
	EXPECT_EQ(log, (std::vector<std::string>{ "first add 0" }));

	struct Case {
		std::function<void()> action;
		const char *expected;
	};
	const Case cases[] = {
		{ [] { EngineDebugger::unregister_profiler("none"); }, "Condition \"!profilers.has(p_name)\" is true. | Profiler not registered: 'none'." },
		{ [] { EngineDebugger::profiler_enable("none", true); }, "Condition \"!profilers.has(p_name)\" is true. | Can't change profiler state, no profiler: 'none'." },
		{ [] { EngineDebugger::profiler_add_frame_data("none", Array()); }, "Condition \"!profilers.has(p_name)\" is true. | Can't add frame data, no profiler: 'none'." },
		{ [] { EngineDebugger::unregister_message_capture("none"); }, "Condition \"!captures.has(p_name)\" is true. | Capture not registered: 'none'." },
	};
	for (const Case &c : cases) {
		const std::string out = capture_reports(c.action);
		EXPECT_NE(out.find(c.expected), std::string::npos) << out;
	}
	EXPECT_FALSE(EngineDebugger::is_profiling("none"));
}

TEST_F(EngineDebuggerTest, EnableTogglesAndUnregisterTurnsActiveProfilerOff) {
	ProfilerLog p{ "p" };
	EngineDebugger::register_profiler("p", entry(p));
	Array opts;
	opts.push_back(1);
	opts.push_back(2);
	EngineDebugger::profiler_enable("p", true, opts);
	EXPECT_TRUE(EngineDebugger::is_profiling("p"));
	EngineDebugger::unregister_profiler("p");
	EXPECT_FALSE(EngineDebugger::has_profiler("p"));
	EXPECT_EQ(log, (std::vector<std::string>{ "p toggle on 2", "p toggle off 0" }));

	// An inactive profiler is removed without a toggle; null callbacks are skipped.
	log.clear();
	EngineDebugger::register_profiler("p", entry(p));
	EngineDebugger::unregister_profiler("p");
	EngineDebugger::register_profiler("bare", EngineDebugger::ProfilerEntry());
	EngineDebugger::profiler_enable("bare", true);
	EngineDebugger::profiler_add_frame_data("bare", Array());
	EXPECT_TRUE(EngineDebugger::is_profiling("bare"));
	EngineDebugger::unregister_profiler("bare");
	EXPECT_TRUE(log.empty());
}

TEST_F(EngineDebuggerTest, CaptureParse) {
	String seen;
	EngineDebugger::register_message_capture("scene", EngineDebugger::CaptureEntry(&seen, &capture_take));
	const std::string dup = capture_reports([&] { EngineDebugger::register_message_capture("scene", EngineDebugger::CaptureEntry(nullptr, nullptr)); });
	EXPECT_NE(dup.find("Condition \"captures.has(p_name)\" is true. | Capture already registered: 'scene'."), std::string::npos) << dup;

	bool captured = false;
	Array args;
	args.push_back(5);
	EXPECT_EQ(EngineDebugger::capture_parse("scene", "inspect", args, captured), ERR_BUSY);
	EXPECT_TRUE(captured);
	EXPECT_EQ(seen, String("inspect:1"));

	Error err = OK;
	const std::string out = capture_reports([&] { err = EngineDebugger::capture_parse("other", "x", Array(), captured); });
	EXPECT_EQ(err, ERR_UNCONFIGURED);
	EXPECT_FALSE(captured);
	EXPECT_NE(out.find("Condition \"!captures.has(p_name)\" is true. Returning: ERR_UNCONFIGURED | Capture not registered: 'other'."), std::string::npos) << out;

	EngineDebugger::unregister_message_capture("scene");
	EXPECT_FALSE(EngineDebugger::has_capture("scene"));
}

TEST_F(EngineDebuggerTest, UrisThatCreateNoDebugger) {
	struct Case {
		const char *uri;
		const char *report;
	};
	const Case cases[] = {
		{ "", nullptr },
		{ "localhost:6007", nullptr },
		{ "local://more", "Parameter \"create_fn\" is null. | Invalid protocol: local://." },
		{ "unix:///tmp/sock", "Invalid protocol: unix://." },
		{ "tcp://127.0.0.1:6007", "Invalid protocol: tcp://." },
	};
	for (const Case &c : cases) {
		const std::string out = capture_reports([&] { EngineDebugger::initialize(c.uri, false, false, Vector<String>()); });
		EXPECT_FALSE(EngineDebugger::is_active()) << c.uri;
		EXPECT_EQ(EngineDebugger::get_singleton(), nullptr) << c.uri;
		if (c.report == nullptr) {
			EXPECT_EQ(out, "") << c.uri;
		} else {
			EXPECT_NE(out.find(c.report), std::string::npos) << c.uri << "\n"
															 << out;
		}
	}
}

TEST_F(EngineDebuggerTest, LocalUriCreatesDebuggerWithBreakpoints) {
	Vector<String> bps;
	bps.push_back("res://main.zvs:12");
	bps.push_back("nocolon");
	bps.push_back("a.zvs:3");
	const std::string out = capture_reports([&] { EngineDebugger::initialize("local://", true, true, bps); });
	EXPECT_NE(out.find("Condition \"sp == -1\" is true. Continuing. | Invalid breakpoint: 'nocolon', expected file:line format."), std::string::npos) << out;
	ASSERT_TRUE(EngineDebugger::is_active());
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_TRUE(sd->is_ignoring_error_breaks());
	EXPECT_TRUE(sd->is_breakpoint(12, "res://main.zvs"));
	EXPECT_TRUE(sd->is_breakpoint(3, "a.zvs"));
	EXPECT_EQ(sd->get_breakpoints().size(), 2u);
}

TEST_F(EngineDebuggerTest, FrameUpdateTicksActiveProfilersInOrderThenPolls) {
	EngineDebugger::initialize("local://", false, false, Vector<String>());
	ASSERT_TRUE(EngineDebugger::is_active());
	ProfilerLog a{ "a" }, b{ "b" }, c{ "c" };
	EngineDebugger::register_profiler("b", entry(b));
	EngineDebugger::register_profiler("a", entry(a));
	EngineDebugger::register_profiler("c", entry(c));
	EngineDebugger::profiler_enable("a", true);
	EngineDebugger::profiler_enable("b", true);
	log.clear();

	EngineDebugger::get_singleton()->frame_update(16000, 2500, 1000000, 0.25);
	const std::string times = std::to_string(0.016) + " " + std::to_string(0.0025) + " " + std::to_string(1.0) + " " + std::to_string(0.25);
	EXPECT_EQ(log, (std::vector<std::string>{ "b tick " + times, "a tick " + times }));
	EXPECT_EQ(RecordingDebugger::polls_idle, 1);
	EXPECT_DOUBLE_EQ(EngineDebugger::get_singleton()->get_process_time(), 0.0025);

	// Shutdown turns active profilers off in order, flushes, then empties the tables.
	log.clear();
	RecordingDebugger::events.clear();
	EngineDebugger::shutdown();
	EXPECT_EQ(log, (std::vector<std::string>{ "b toggle off 0", "a toggle off 0" }));
	EXPECT_EQ(RecordingDebugger::events, (std::vector<std::string>{ "poll busy" }));
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("c"));
}

TEST_F(EngineDebuggerTest, LinePollPollsOnOneLineIn2048) {
	EngineDebugger::initialize("local://", false, false, Vector<String>());
	ASSERT_TRUE(EngineDebugger::is_active());
	std::vector<int> polled_at;
	for (int call = 1; call <= 4097; call++) {
		const int before = RecordingDebugger::polls_busy;
		EngineDebugger::get_singleton()->line_poll();
		if (RecordingDebugger::polls_busy != before) {
			polled_at.push_back(call);
		}
	}
	EXPECT_EQ(polled_at, (std::vector<int>{ 1, 2049, 4097 }));
}

TEST_F(EngineDebuggerTest, ScriptDebuggerForwardsBreaksAndErrors) {
	EngineDebugger::initialize("local://", false, false, Vector<String>());
	ASSERT_TRUE(EngineDebugger::is_active());
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	ScriptLanguage *lang = reinterpret_cast<ScriptLanguage *>(&log); // only compared, never used
	RecordingDebugger::events.clear();
	sd->debug(lang, false, true);
	EXPECT_EQ(sd->get_stopped_language(), nullptr);

	Vector<ScriptLanguage::StackInfo> stack;
	stack.push_back(ScriptLanguage::StackInfo{ "res://a.zvs", "f", 4 });
	stack.push_back(ScriptLanguage::StackInfo{ "res://a.zvs", "g", 9 });
	sd->report_error("fn", "file", 7, "err", "descr", false, ERR_HANDLER_WARNING, stack);
	EXPECT_TRUE(sd->get_pending_error_stack().is_empty());
	EXPECT_EQ(RecordingDebugger::events, (std::vector<std::string>{ "debug 01 lang", "error fn 7 type 1 stack 2" }));
}

} // namespace
