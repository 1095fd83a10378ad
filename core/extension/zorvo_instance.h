#pragma once

// ZorvoInstance: the handle a host program that embeds the engine holds to
// drive it from outside: it finishes start-up, runs one frame at a time and
// passes on the host's focus and pause events to the main loop. The host's
// own native code joins as an extension under "libzorvo://main", through
// zorvo_instance_load_host_extension.
//
// The main routine's stages are reached through ZorvoInstanceMainRoutine so
// the embedding layer does not depend on the start-up code itself; the
// start-up code installs them with ZorvoInstance::set_main_routine.

#include "core/error/error_list.h"
#include "core/extension/zv_extension_interface.h"
#include "core/object/object.h"

// The stages of the main routine an embedding host runs. 32 bytes.
struct ZorvoInstanceMainRoutine {
	// The second start-up stage; p_show_boot_splash is always true here.
	Error (*setup2)(bool p_show_boot_splash) = nullptr;
	// The start stage; 0 on success.
	int (*start)() = nullptr;
	// Lets the display server handle pending window events (flushing
	// buffered input).
	void (*process_events)() = nullptr;
	// One iteration of the main loop; true when it asks to quit.
	bool (*iteration)() = nullptr;
};

class ZorvoInstance : public Object {
	ZVCLASS(ZorvoInstance, Object);

	static ZorvoInstanceMainRoutine main_routine;

	// The start stage succeeded and the main loop is initialised.
	bool started = false;

	// Sends p_what to the main loop while started; dropped otherwise.
	void _notify_main_loop(int p_what);

protected:
	static void _bind_methods();

public:
	static void set_main_routine(const ZorvoInstanceMainRoutine &p_routine);
	static const ZorvoInstanceMainRoutine &get_main_routine() { return main_routine; }

	// Runs the rest of start-up; true when the engine started. A missing
	// stage counts as a failed one.
	bool start();
	bool is_started() const { return started; }
	// One frame; true when the main loop asks to quit (also when no main
	// routine is installed, since there is nothing to run).
	bool iteration();
	void focus_in();
	void focus_out();
	void pause();
	void resume();
	// Finalises the main loop when started; not exposed to scripts.
	void stop();

	ZorvoInstance() {}
	~ZorvoInstance() override {}
};

// Loads the host's own extension from its initialisation function under the
// path "libzorvo://main"; true when the extension manager loaded it.
bool zorvo_instance_load_host_extension(ZVExtensionInitializationFunction p_init_func);
