#pragma once

// MainLoop: the object the main routine drives once the engine is set up.
// It is initialised once, gets one physics_process per fixed step (between
// before_physics_step and after_physics_step) and one process per drawn
// frame, and is finalised once at shutdown; a true result from either process
// call asks the main routine to end the loop. It also owns the numbers of
// the application-level notifications the platform layer sends.

#include "core/object/object.h"
#include "core/object/zvvirtual.h"
#include "core/typedefs.h"

class MainLoop : public Object {
	ZVCLASS(MainLoop, Object);

protected:
	static void _bind_methods();

	// What scripts and extension classes override; the operations below run them.
	ZVVIRTUAL0(_initialize)
	ZVVIRTUAL1R(bool, _physics_process, double)
	ZVVIRTUAL1R(bool, _process, double)
	ZVVIRTUAL0(_finalize)

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
		NOTIFICATION_APPLICATION_PIP_MODE_ENTERED = 2019,
		NOTIFICATION_APPLICATION_PIP_MODE_EXITED = 2020,
	};

	// Once, after the main loop is handed to the OS.
	virtual void initialize();
	virtual void before_physics_step();
	// One fixed step of p_time seconds; true asks to quit.
	virtual bool physics_process(double p_time);
	virtual void after_physics_step();
	// One frame of p_time seconds; true asks to quit.
	virtual bool process(double p_time);
	// Once, before the OS deletes the main loop.
	virtual void finalize();

	MainLoop() {}
	~MainLoop() override {}
};
