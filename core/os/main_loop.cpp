#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_virtual.h"

// The base class has no behaviour of its own: each operation runs the
// script's or extension's override, and a plain main loop never asks to quit.

void MainLoop::initialize() {
	_zvvirtual__initialize_call();
}

void MainLoop::before_physics_step() {
}

bool MainLoop::physics_process(double p_time) {
	bool quit = false;
	_zvvirtual__physics_process_call(p_time, quit);
	return quit;
}

void MainLoop::after_physics_step() {
}

bool MainLoop::process(double p_time) {
	bool quit = false;
	_zvvirtual__process_call(p_time, quit);
	return quit;
}

void MainLoop::finalize() {
	_zvvirtual__finalize_call();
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
	ClassDB::add_virtual_method(cls, _zvvirtual__initialize_describe());
	ClassDB::add_virtual_method(cls, _zvvirtual__physics_process_describe(), true, Vector<String>{ "delta" });
	ClassDB::add_virtual_method(cls, _zvvirtual__process_describe(), true, Vector<String>{ "delta" });
	ClassDB::add_virtual_method(cls, _zvvirtual__finalize_describe());
}
