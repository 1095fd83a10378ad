#include "core/extension/zorvo_instance.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension_manager.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

ZorvoInstanceMainRoutine ZorvoInstance::main_routine;

static MainLoop *_current_main_loop() {
	OS *os = OS::get_singleton();
	return os != nullptr ? os->get_main_loop() : nullptr;
}

void ZorvoInstance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start"), &ZorvoInstance::start);
	ClassDB::bind_method(D_METHOD("is_started"), &ZorvoInstance::is_started);
	ClassDB::bind_method(D_METHOD("iteration"), &ZorvoInstance::iteration);
	ClassDB::bind_method(D_METHOD("focus_in"), &ZorvoInstance::focus_in);
	ClassDB::bind_method(D_METHOD("focus_out"), &ZorvoInstance::focus_out);
	ClassDB::bind_method(D_METHOD("pause"), &ZorvoInstance::pause);
	ClassDB::bind_method(D_METHOD("resume"), &ZorvoInstance::resume);
}

void ZorvoInstance::set_main_routine(const ZorvoInstanceMainRoutine &p_routine) {
	main_routine = p_routine;
}

bool ZorvoInstance::start() {
	print_verbose("ZorvoInstance::start()");
	if (main_routine.setup2 == nullptr || main_routine.setup2(true) != OK) {
		return false;
	}
	started = main_routine.start != nullptr && main_routine.start() == 0;
	if (!started) {
		return false;
	}
	if (MainLoop *main_loop = _current_main_loop()) {
		main_loop->initialize();
	}
	return started;
}

bool ZorvoInstance::iteration() {
	if (main_routine.process_events != nullptr) {
		main_routine.process_events();
	}
	if (main_routine.iteration == nullptr) {
		return true;
	}
	return main_routine.iteration();
}

void ZorvoInstance::stop() {
	print_verbose("ZorvoInstance::stop()");
	if (started) {
		if (MainLoop *main_loop = _current_main_loop()) {
			main_loop->finalize();
		}
	}
	started = false;
}

void ZorvoInstance::_notify_main_loop(int p_what) {
	if (!started) {
		return;
	}
	if (MainLoop *main_loop = _current_main_loop()) {
		main_loop->notification(p_what);
	}
}

void ZorvoInstance::focus_in() {
	print_verbose("ZorvoInstance::focus_in()");
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN);
}

void ZorvoInstance::focus_out() {
	print_verbose("ZorvoInstance::focus_out()");
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT);
}

void ZorvoInstance::pause() {
	print_verbose("ZorvoInstance::pause()");
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_PAUSED);
}

void ZorvoInstance::resume() {
	print_verbose("ZorvoInstance::resume()");
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_RESUMED);
}

bool zorvo_instance_load_host_extension(ZVExtensionInitializationFunction p_init_func) {
	print_verbose("Zorvo Instance initialization");
	ZVExtensionManager *manager = ZVExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, false);
	return manager->load_extension_from_function("libzorvo://main", p_init_func) == ZVExtensionManager::LOAD_STATUS_OK;
}
