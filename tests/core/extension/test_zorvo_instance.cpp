// The embedding instance: start-up through the main routine's stages,
// frames, the focus and pause notifications that only a started engine
// passes on, stopping, the verbose trace of each operation, the script
// binding, and loading the host's own extension from its function.

#include "core/extension/zorvo_instance.h"

#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_manager.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_info.h"
#include "core/os/main_loop.h"
#include "core/string/print_string.h"
#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "tests/core/object/object_test_fixture.h"
#include "tests/core/os/headless_test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> events;
Error setup2_result = OK;
int start_result = 0;
bool iteration_result = false;

Error fake_setup2(bool p_show_boot_splash) {
	events.push_back(std::string("setup2") + (p_show_boot_splash ? " splash" : ""));
	return setup2_result;
}
int fake_start() {
	events.push_back("start");
	return start_result;
}
void fake_process_events() {
	events.push_back("events");
}
bool fake_iteration() {
	events.push_back("iteration");
	return iteration_result;
}

class EmbedLoop : public MainLoop {
	ZVCLASS(EmbedLoop, MainLoop);

public:
	void initialize() override { events.push_back("loop initialize"); }
	void finalize() override { events.push_back("loop finalize"); }

protected:
	void _notification(int p_what) { events.push_back("notification " + std::to_string(p_what)); }
};

ZVExtensionBool host_entry(ZVExtensionInterfaceGetProcAddress, ZVExtensionClassLibraryPtr, ZVExtensionInitialization *r_initialization) {
	events.push_back("host entry");
	r_initialization->minimum_initialization_level = ZVEXTENSION_INITIALIZATION_CORE;
	r_initialization->userdata = nullptr;
	r_initialization->initialize = nullptr;
	r_initialization->deinitialize = nullptr;
	return 1;
}

// The verbose switch is the OS layer's.
class VerboseOS : public TestOS {
public:
	void set_verbose(bool p_verbose) { _verbose_stdout = p_verbose; }
};

// Collects the printed lines.
void collect_line(void *p_userdata, const String &p_string, bool, bool) {
	static_cast<std::vector<std::string> *>(p_userdata)->push_back(p_string.utf8().get_data());
}

} // namespace

class ZorvoInstanceTest : public ObjectModelTest {
protected:
	VerboseOS *os = nullptr;
	Engine *engine = nullptr;
	EmbedLoop *loop = nullptr;
	ZorvoInstance *instance = nullptr;
	ZorvoInstanceMainRoutine saved_routine;
	bool saved_printing_ready = false;
	std::vector<std::string> lines;
	PrintHandlerList print_handler;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		os = memnew(VerboseOS);
		engine = memnew(Engine);
		ClassDB::register_class<MainLoop>();
		ClassDB::register_class<EmbedLoop>();
		ClassDB::register_abstract_class<ZorvoInstance>();
		events.clear();
		setup2_result = OK;
		start_result = 0;
		iteration_result = false;
		saved_routine = ZorvoInstance::get_main_routine();
		ZorvoInstanceMainRoutine routine;
		routine.setup2 = &fake_setup2;
		routine.start = &fake_start;
		routine.process_events = &fake_process_events;
		routine.iteration = &fake_iteration;
		ZorvoInstance::set_main_routine(routine);
		loop = memnew(EmbedLoop);
		os->set_main_loop(loop);
		instance = memnew(ZorvoInstance);
		// Creation notifications are not what the tests look at.
		events.clear();
		// Print handlers only hear lines once printing goes through the OS layer.
		saved_printing_ready = os_printing_ready;
		os_printing_ready = true;
		print_handler.printfunc = &collect_line;
		print_handler.userdata = &lines;
		add_print_handler(&print_handler);
	}
	void TearDown() override {
		remove_print_handler(&print_handler);
		os_printing_ready = saved_printing_ready;
		memdelete(instance);
		os->set_main_loop(nullptr);
		memdelete(loop);
		ZorvoInstance::set_main_routine(saved_routine);
		memdelete(engine);
		memdelete(os);
		ObjectModelTest::TearDown();
	}

	// Sends the four host events in a fixed order.
	void send_host_events() {
		instance->focus_in();
		instance->focus_out();
		instance->pause();
		instance->resume();
	}
};

TEST_F(ZorvoInstanceTest, StartRunsTheStagesAndInitialisesTheMainLoop) {
	EXPECT_FALSE(instance->is_started());
	EXPECT_TRUE(instance->start());
	EXPECT_TRUE(instance->is_started());
	const std::vector<std::string> expected = { "setup2 splash", "start", "loop initialize" };
	EXPECT_EQ(events, expected);
}

TEST_F(ZorvoInstanceTest, AFailedStageLeavesTheEngineStoppedAndTheLoopUntouched) {
	struct Case {
		Error setup2;
		int start;
		std::vector<std::string> expected;
	} cases[] = {
		{ ERR_CANT_CREATE, 0, { "setup2 splash" } },
		{ OK, 1, { "setup2 splash", "start" } },
	};
	for (const Case &c : cases) {
		events.clear();
		setup2_result = c.setup2;
		start_result = c.start;
		EXPECT_FALSE(instance->start());
		EXPECT_FALSE(instance->is_started());
		EXPECT_EQ(events, c.expected);
	}
	// Nothing installed counts as a failure, not a crash.
	ZorvoInstance::set_main_routine(ZorvoInstanceMainRoutine());
	EXPECT_FALSE(instance->start());
}

TEST_F(ZorvoInstanceTest, HostEventsReachTheMainLoopOnlyWhileStarted) {
	send_host_events();
	EXPECT_TRUE(events.empty());

	ASSERT_TRUE(instance->start());
	events.clear();
	send_host_events();
	const std::vector<std::string> expected = { "notification 2016", "notification 2017", "notification 2015", "notification 2014" };
	EXPECT_EQ(events, expected);

	// Without a main loop they are dropped.
	os->set_main_loop(nullptr);
	events.clear();
	send_host_events();
	EXPECT_TRUE(events.empty());
}

TEST_F(ZorvoInstanceTest, StopFinalisesOnlyAStartedEngine) {
	instance->stop();
	EXPECT_TRUE(events.empty());
	ASSERT_TRUE(instance->start());
	events.clear();
	instance->stop();
	EXPECT_FALSE(instance->is_started());
	instance->stop();
	EXPECT_EQ(events, std::vector<std::string>{ "loop finalize" });
	send_host_events();
	EXPECT_EQ(events.size(), 1u);
}

TEST_F(ZorvoInstanceTest, IterationPumpsEventsThenRunsOneFrameStartedOrNot) {
	EXPECT_FALSE(instance->iteration());
	iteration_result = true;
	EXPECT_TRUE(instance->iteration());
	const std::vector<std::string> expected = { "events", "iteration", "events", "iteration" };
	EXPECT_EQ(events, expected);
}

TEST_F(ZorvoInstanceTest, EachOperationTracesItsNameInVerboseModeOnly) {
	os->set_verbose(false);
	ASSERT_TRUE(instance->start());
	send_host_events();
	EXPECT_TRUE(lines.empty());

	os->set_verbose(true);
	instance->start();
	send_host_events();
	instance->is_started();
	instance->iteration();
	instance->stop();
	const std::vector<std::string> expected = { "ZorvoInstance::start()", "ZorvoInstance::focus_in()", "ZorvoInstance::focus_out()", "ZorvoInstance::pause()", "ZorvoInstance::resume()", "ZorvoInstance::stop()" };
	EXPECT_EQ(lines, expected);
}

TEST_F(ZorvoInstanceTest, ScriptsSeeTheSevenMethodsButCannotCreateOrStop) {
	EXPECT_FALSE(ClassDB::can_instantiate("ZorvoInstance"));
	List<MethodInfo> methods;
	ClassDB::get_method_list("ZorvoInstance", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(method.name.utf8().get_data());
	}
	const std::vector<std::string> expected = { "start", "is_started", "iteration", "focus_in", "focus_out", "pause", "resume" };
	EXPECT_EQ(names, expected);
	EXPECT_FALSE(ClassDB::has_method("ZorvoInstance", "stop"));

	Callable::CallError error;
	EXPECT_TRUE(instance->callp("start", nullptr, 0, error).booleanize());
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(instance->callp("is_started", nullptr, 0, error).booleanize());
}

TEST_F(ZorvoInstanceTest, TheHostExtensionLoadsOnceUnderTheMainPath) {
	zvextension_clear_interface_functions();
	ZVExtension::initialize_vedorodivazi();
	MessageQueue *queue = memnew(MessageQueue);
	ZVExtensionManager *manager = memnew(ZVExtensionManager);
	os->set_verbose(true);

	EXPECT_TRUE(zorvo_instance_load_host_extension(&host_entry));
	EXPECT_TRUE(manager->is_extension_loaded("libzorvo://main"));
	EXPECT_EQ(events, std::vector<std::string>{ "host entry" });
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.front(), "Zorvo Instance initialization");

	// A second load is refused by the manager as already loaded.
	EXPECT_EQ(manager->load_extension_from_function("libzorvo://main", &host_entry), ZVExtensionManager::LOAD_STATUS_ALREADY_LOADED);
	EXPECT_FALSE(zorvo_instance_load_host_extension(&host_entry));
	EXPECT_EQ(events.size(), 1u);

	memdelete(manager);
	memdelete(queue);
	ZVExtension::finalize_vedorodivazi();
}
