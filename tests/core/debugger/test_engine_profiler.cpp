#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

#include "core/io/script_stub_fixture.h"
#include "core/math/bound_methods_fixture.h"
#include "core/object/object_test_fixture.h"
#include "core/object/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A profiler as engine classes write one: the virtual operations overridden directly.
class LoggingProfiler : public EngineProfiler {
	ZVCLASS(LoggingProfiler, EngineProfiler);

public:
	std::vector<std::string> *log = nullptr;

	void toggle(bool p_enable, const Array &p_opts) override {
		log->push_back(std::string("toggle ") + (p_enable ? "on " : "off ") + std::to_string(p_opts.size()));
	}
	void add(const Array &p_data) override { log->push_back("add " + std::to_string(p_data.size())); }
	void tick(double p_frame, double, double, double p_physics_frame) override {
		log->push_back("tick " + std::to_string(p_frame) + " " + std::to_string(p_physics_frame));
	}
};

// A script profiler that implements only _tick.
class TickScriptInstance : public StubScriptInstance {
public:
	std::vector<std::string> log;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (String(p_method) == "_tick" && p_argcount == 4) {
			log.push_back("_tick " + std::to_string(double(*p_args[0])) + " " + std::to_string(double(*p_args[3])));
			return Variant();
		}
		log.push_back("missing " + text_of(String(p_method)));
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
};

class EngineProfilerTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
	void TearDown() override {
		EngineDebugger::shutdown();
		ObjectModelTest::TearDown();
	}
};

TEST_F(EngineProfilerTest, RegistersOverridableMethods) {
	EngineProfiler::initialize_class();
	EXPECT_EQ(bound_virtuals_of("EngineProfiler"), (std::vector<std::string>{
															"_toggle(enable: bool, options: Array)",
															"_add_frame(data: Array)",
															"_tick(frame_time: float, process_time: float, physics_time: float, physics_frame_time: float)",
													}));
}

TEST_F(EngineProfilerTest, BindUnbindAndMisuse) {
	std::vector<std::string> log;
	Ref<LoggingProfiler> prof;
	prof.instantiate();
	prof->log = &log;
	EXPECT_FALSE(prof->is_bound());

	Error err = OK;
	std::string out = capture_reports([&] { err = prof->unbind(); });
	EXPECT_EQ(err, ERR_UNCONFIGURED);
	EXPECT_NE(out.find("Condition \"!is_bound()\" is true. Returning: ERR_UNCONFIGURED"), std::string::npos) << out;

	EXPECT_EQ(prof->bind("perf"), OK);
	EXPECT_TRUE(EngineDebugger::has_profiler("perf"));
	out = capture_reports([&] { err = prof->bind("other"); });
	EXPECT_EQ(err, ERR_ALREADY_IN_USE);
	EXPECT_NE(out.find("Condition \"is_bound()\" is true. Returning: ERR_ALREADY_IN_USE"), std::string::npos) << out;
	EXPECT_EQ(prof->get_registration(), String("perf"));
	EXPECT_FALSE(EngineDebugger::has_profiler("other"));

	// The registry drives the object's own operations.
	Array opts;
	opts.push_back(1);
	EngineDebugger::profiler_enable("perf", true, opts);
	EngineDebugger::profiler_add_frame_data("perf", Array());
	EXPECT_EQ(prof->unbind(), OK);
	EXPECT_FALSE(prof->is_bound());
	EXPECT_FALSE(EngineDebugger::has_profiler("perf"));
	EXPECT_EQ(log, (std::vector<std::string>{ "toggle on 1", "add 0", "toggle off 0" }));
}

TEST_F(EngineProfilerTest, FreeingBoundActiveProfilerTogglesOffAndUnregisters) {
	std::vector<std::string> log;
	{
		Ref<LoggingProfiler> prof;
		prof.instantiate();
		prof->log = &log;
		ASSERT_EQ(prof->bind("perf"), OK);
		EngineDebugger::profiler_enable("perf", true);
	}
	EXPECT_FALSE(EngineDebugger::has_profiler("perf"));
	EXPECT_EQ(log, (std::vector<std::string>{ "toggle on 0", "toggle off 0" }));
}

TEST_F(EngineProfilerTest, ScriptImplementingOnlyTickGetsTicks) {
	Ref<EngineProfiler> prof;
	prof.instantiate();
	TickScriptInstance *script = memnew(TickScriptInstance);
	script->owner = prof.ptr();
	prof->set_script_instance(script);
	ASSERT_EQ(prof->bind("script"), OK);

	EngineDebugger::profiler_enable("script", true);
	EngineDebugger::profiler_add_frame_data("script", Array());
	prof->tick(0.5, 0.25, 0.125, 0.0625);
	EXPECT_EQ(script->log, (std::vector<std::string>{ "missing _toggle", "missing _add_frame", "_tick 0.500000 0.062500" }));
	EXPECT_EQ(prof->unbind(), OK);
}

} // namespace
