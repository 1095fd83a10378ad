#include "core/os/main_loop.h"

#include "core/os/memory.h"
#include "core/string/ustring.h"

#include "core/extension/zv_extension.h"
#include "core/io/script_stub_fixture.h"
#include "core/math/bound_methods_fixture.h"
#include "core/object/zvtype.h"
#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A main loop as the scene tree is one: it overrides the hooks natively,
// logs every call and asks to quit on a chosen frame or step.
class LoggingMainLoop : public MainLoop {
	ZVCLASS(LoggingMainLoop, MainLoop);

public:
	std::vector<std::string> log;
	int quit_on_process = -1;
	int quit_on_physics = -1;
	int processes = 0;
	int physics_steps = 0;

	void initialize() override { log.push_back("initialize"); }
	void before_physics_step() override { log.push_back("before"); }
	bool physics_process(double p_time) override {
		log.push_back("physics " + std::to_string(p_time));
		return physics_steps++ == quit_on_physics;
	}
	void after_physics_step() override { log.push_back("after"); }
	bool process(double p_time) override {
		log.push_back("process " + std::to_string(p_time));
		return processes++ == quit_on_process;
	}
	void finalize() override { log.push_back("finalize"); }

protected:
	void _notification(int p_what) { log.push_back("notification " + std::to_string(p_what)); }
};

// Drives a main loop as the main routine does: initialise, then frames of
// p_steps fixed steps and one process each, until a true result; then finalise.
void drive(MainLoop *p_loop, int p_steps, int p_max_frames) {
	p_loop->initialize();
	bool quit = false;
	for (int frame = 0; frame < p_max_frames && !quit; frame++) {
		for (int step = 0; step < p_steps && !quit; step++) {
			p_loop->before_physics_step();
			quit = p_loop->physics_process(0.5);
			p_loop->after_physics_step();
		}
		if (!quit) {
			quit = p_loop->process(0.25);
		}
	}
	p_loop->finalize();
}

class MainLoopTest : public ObjectModelTest {};

TEST_F(MainLoopTest, PlainMainLoopNeverAsksToQuit) {
	MainLoop *loop = memnew(MainLoop);
	EXPECT_EQ(text_of(loop->get_class()), "MainLoop");
	EXPECT_TRUE(loop->is_class("Object"));

	loop->initialize();
	for (double delta : { 0.0, 1.0 / 60.0, -1.0, 1e9 }) {
		loop->before_physics_step();
		EXPECT_FALSE(loop->physics_process(delta));
		loop->after_physics_step();
		EXPECT_FALSE(loop->process(delta));
	}
	loop->finalize();
	memdelete(loop);
}

TEST_F(MainLoopTest, OverridesAreReachedThroughTheBaseAndEndTheLoop) {
	LoggingMainLoop *loop = memnew(LoggingMainLoop);
	loop->log.clear(); // Construction's own notification.
	loop->quit_on_process = 1;
	drive(loop, 2, 10);
	const std::vector<std::string> expected = {
		"initialize",
		"before", "physics 0.500000", "after", "before", "physics 0.500000", "after", "process 0.250000",
		"before", "physics 0.500000", "after", "before", "physics 0.500000", "after", "process 0.250000",
		"finalize"
	};
	EXPECT_EQ(loop->log, expected);

	// A true physics result ends the loop before the frame's process.
	loop->log.clear();
	loop->quit_on_process = -1;
	loop->physics_steps = 0;
	loop->quit_on_physics = 0;
	drive(loop, 3, 10);
	EXPECT_EQ(loop->log, (std::vector<std::string>{ "initialize", "before", "physics 0.500000", "after", "finalize" }));
	memdelete(loop);
}

TEST_F(MainLoopTest, ApplicationNotificationsReachTheMainLoop) {
	struct Case {
		int value;
		int expected;
	};
	// The platform layer sends these numbers; they must not move.
	const Case cases[] = {
		{ MainLoop::NOTIFICATION_OS_MEMORY_WARNING, 2009 },
		{ MainLoop::NOTIFICATION_TRANSLATION_CHANGED, 2010 },
		{ MainLoop::NOTIFICATION_WM_ABOUT, 2011 },
		{ MainLoop::NOTIFICATION_CRASH, 2012 },
		{ MainLoop::NOTIFICATION_OS_IME_UPDATE, 2013 },
		{ MainLoop::NOTIFICATION_APPLICATION_RESUMED, 2014 },
		{ MainLoop::NOTIFICATION_APPLICATION_PAUSED, 2015 },
		{ MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN, 2016 },
		{ MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT, 2017 },
		{ MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED, 2018 },
		{ MainLoop::NOTIFICATION_APPLICATION_PIP_MODE_ENTERED, 2019 },
		{ MainLoop::NOTIFICATION_APPLICATION_PIP_MODE_EXITED, 2020 },
	};
	LoggingMainLoop *loop = memnew(LoggingMainLoop);
	loop->log.clear();
	for (const Case &c : cases) {
		EXPECT_EQ(c.value, c.expected);
		loop->notification(c.value);
	}
	ASSERT_EQ(loop->log.size(), std::size(cases));
	EXPECT_EQ(loop->log.front(), "notification 2009");
	EXPECT_EQ(loop->log.back(), "notification 2020");
	memdelete(loop);
}

TEST_F(MainLoopTest, RegistersConstantsSignalAndOverridableMethods) {
	MainLoop::initialize_class();
	EXPECT_EQ(bound_virtuals_of("MainLoop"), (std::vector<std::string>{
													 "_initialize()",
													 "_physics_process(delta: float) -> bool",
													 "_process(delta: float) -> bool",
													 "_finalize()",
											 }));
	EXPECT_TRUE(bound_methods_of("MainLoop").empty());

	List<String> constants;
	ClassDB::get_integer_constant_list("MainLoop", &constants, true);
	std::vector<std::string> names;
	for (const String &name : constants) {
		names.push_back(text_of(name));
	}
	ASSERT_EQ(names.size(), 12u);
	EXPECT_EQ(names.front(), "NOTIFICATION_OS_MEMORY_WARNING");
	EXPECT_EQ(names.back(), "NOTIFICATION_APPLICATION_PIP_MODE_EXITED");
	EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_CRASH"), 2012);
	EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_APPLICATION_PIP_MODE_EXITED"), 2020);

	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("MainLoop", "on_request_permissions_result", &signal));
	ASSERT_EQ(signal.arguments.size(), 2);
	EXPECT_EQ(text_of(signal.arguments[0].name), "permission");
	EXPECT_EQ(signal.arguments[0].type, Variant::STRING);
	EXPECT_EQ(text_of(signal.arguments[1].name), "granted");
	EXPECT_EQ(signal.arguments[1].type, Variant::BOOL);
}

// A script main loop that defines "_initialize" and "_process" (quitting on
// the second frame) but not the physics or finalize hooks.
class ProcessScriptInstance : public StubScriptInstance {
public:
	std::vector<std::string> log;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string name = text_of(String(p_method));
		if (name == "_initialize") {
			log.push_back("_initialize");
			return Variant();
		}
		if (name == "_process" && p_argcount == 1) {
			log.push_back("_process " + std::to_string(double(*p_args[0])));
			return Variant(int64_t(log.size() >= 3 ? 1 : 0));
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
};

std::vector<std::string> ext_loop_log;
char loop_instance[] = "loop";

void ext_physics(ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	ext_loop_log.push_back("ext _physics_process " + std::to_string(*static_cast<const double *>(p_args[0])));
	*static_cast<uint8_t *>(r_ret) = 0;
}

void ext_finalize(ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr r_ret) {
	EXPECT_EQ(r_ret, nullptr);
	ext_loop_log.push_back("ext _finalize");
}

ZVExtensionClassCallVirtual ext_loop_virtual(void *, ZVExtensionConstStringNamePtr p_name, uint32_t) {
	const std::string name = text_of(String(*static_cast<const StringName *>(p_name)));
	if (name == "_physics_process") {
		return &ext_physics;
	}
	if (name == "_finalize") {
		return &ext_finalize;
	}
	return nullptr;
}

ZVExtensionClassInstancePtr ext_loop_recreate(void *, ZVExtensionObjectPtr) {
	return loop_instance;
}

void ext_loop_free(void *, ZVExtensionClassInstancePtr) {}

TEST_F(MainLoopTest, ScriptAndExtensionOverridesDriveTheLoop) {
	Variant::register_types();
	ext_loop_log.clear();
	ObjectZVExtension *record = memnew(ObjectZVExtension);
	record->class_name = "FakeLoop";
	record->zvtype = memnew(ZVType(MainLoop::get_zvtype_static(), StringName("FakeLoop")));
	record->zvtype->initialize();
	record->recreate_instance = &ext_loop_recreate;
	record->free_instance = &ext_loop_free;
	record->get_virtual_func = &ext_loop_virtual;

	MainLoop *loop = memnew(MainLoop);
	ProcessScriptInstance *script = memnew(ProcessScriptInstance);
	script->owner = loop;
	loop->set_script_instance(script);
	loop->reset_internal_extension(record);

	// The script answers _initialize and _process; the hooks it lacks reach
	// the extension; _process returning true ends the loop after that frame.
	drive(loop, 1, 10);
	EXPECT_EQ(script->log, (std::vector<std::string>{ "_initialize", "_process 0.250000", "_process 0.250000" }));
	EXPECT_EQ(ext_loop_log, (std::vector<std::string>{ "ext _physics_process 0.500000", "ext _physics_process 0.500000", "ext _finalize" }));

	loop->clear_internal_extension();
	memdelete(loop);
	memdelete(record);
}

} // namespace
