#include "core/os/main_loop.h"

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
