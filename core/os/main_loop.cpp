#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_virtual.h"

// The base class has no behaviour of its own: a plain main loop never asks
// to quit. Script and extension overrides of "_initialize",
// "_physics_process", "_process" and "_finalize" are reached from these
// bodies once objects carry script instances and extension classes.

void MainLoop::initialize() {
}

void MainLoop::before_physics_step() {
}

bool MainLoop::physics_process(double p_time) {
	(void)p_time;
	return false;
}

void MainLoop::after_physics_step() {
}

bool MainLoop::process(double p_time) {
	(void)p_time;
	return false;
}

void MainLoop::finalize() {
}

void MainLoop::_bind_methods() {
	BIND_CONSTANT(NOTIFICATION_OS_MEMORY_WARNING);
	BIND_CONSTANT(NOTIFICATION_TRANSLATION_CHANGED);
	BIND_CONSTANT(NOTIFICATION_WM_ABOUT);
	BIND_CONSTANT(NOTIFICATION_CRASH);
	BIND_CONSTANT(NOTIFICATION_OS_IME_UPDATE);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_RESUMED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_PAUSED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_IN);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_OUT);
	BIND_CONSTANT(NOTIFICATION_TEXT_SERVER_CHANGED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_PIP_MODE_ENTERED);
	BIND_CONSTANT(NOTIFICATION_APPLICATION_PIP_MODE_EXITED);

	ADD_SIGNAL(MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));

	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, make_virtual_method_info<void>("_initialize", VIRTUAL_FLAGS_NONE));
	ClassDB::add_virtual_method(cls, make_virtual_method_info<bool, double>("_physics_process", VIRTUAL_FLAGS_NONE), true, Vector<String>{ "delta" });
	ClassDB::add_virtual_method(cls, make_virtual_method_info<bool, double>("_process", VIRTUAL_FLAGS_NONE), true, Vector<String>{ "delta" });
	ClassDB::add_virtual_method(cls, make_virtual_method_info<void>("_finalize", VIRTUAL_FLAGS_NONE));
}
