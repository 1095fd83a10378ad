#pragma once

// Threads of the engine. A Thread starts one native thread running a plain
// callback with one user pointer and joins it. Every thread of the process
// has a caller id: the main thread's is MAIN_ID, other threads take a fresh
// one from a process-wide counter the first time they need it, so ids are
// never reused. The platform hooks into every started thread through a table
// of optional functions. Beside it live the process-wide recursive lock that
// guards short critical sections of unrelated subsystems, and the per-thread
// flag that says whether the calling thread may touch scene nodes.

#include "core/error/error_list.h"
#include "core/typedefs.h"

#include <thread>

class String;

class Thread {
public:
	typedef void (*Callback)(void *p_userdata);
	typedef uint64_t ID;

	static constexpr ID UNASSIGNED_ID = 0;
	static constexpr ID MAIN_ID = 1;

	enum Priority : int32_t {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
	};

	struct Settings {
		Priority priority = PRIORITY_NORMAL;
	};

	// Installed once by the platform before any thread starts; null entries are skipped.
	struct PlatformFunctions {
		Error (*set_name)(const String &p_name) = nullptr;
		void (*set_priority)(Priority p_priority) = nullptr;
		// Run first and last on every started thread.
		void (*init)() = nullptr;
		// Must call p_callback(p_userdata).
		void (*wrapper)(Callback p_callback, void *p_userdata) = nullptr;
		void (*term)() = nullptr;
	};

private:
	// The calling thread's id; UNASSIGNED_ID until it first asks for one.
	static thread_local ID caller_id;

	ID id = UNASSIGNED_ID;
	std::thread thread;

	// The next id from the process-wide counter.
	static ID _assign_id();
	// Entry point of every started thread.
	static void _thread_entry(ID p_caller_id, Settings p_settings, Callback p_callback, void *p_userdata);

public:
	// Starts the thread and returns its new id; UNASSIGNED_ID (with a report)
	// when this object is still running an earlier thread.
	ID start(Callback p_callback, void *p_user, const Settings &p_settings);
	ID start(Callback p_callback, void *p_user);
	// Joins the thread; the object can be started again afterwards.
	void wait_to_finish();

	_FORCE_INLINE_ bool is_started() const { return id != UNASSIGNED_ID; }
	_FORCE_INLINE_ ID get_id() const { return id; }

	static _FORCE_INLINE_ ID get_caller_id() {
		if (unlikely(caller_id == UNASSIGNED_ID)) {
			caller_id = _assign_id();
		}
		return caller_id;
	}
	static _FORCE_INLINE_ ID get_main_id() { return MAIN_ID; }
	static _FORCE_INLINE_ bool is_main_thread() { return get_caller_id() == MAIN_ID; }

	// Makes the calling thread the main thread. Fatal when another thread holds that role.
	static void make_main_thread();
	// Gives up the main role (fatal off the main thread); the caller takes a fresh id.
	static void release_main_thread();

	// Names the calling thread through the platform; ERR_UNAVAILABLE without a platform function.
	static Error set_name(const String &p_name);
	static void set_platform_functions(const PlatformFunctions &p_functions);

	// The process-wide recursive lock.
	static void global_lock();
	static void global_unlock();

	Thread() = default;
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
	// A running thread is detached with a warning.
	~Thread();
};

// Whether the calling thread may touch scene nodes. False on every thread
// until start-up (or a pool or loader around its work) says otherwise.
bool is_current_thread_safe_for_nodes();
void set_current_thread_safe_for_nodes(bool p_safe);

_FORCE_INLINE_ void lock_global_mutex() { Thread::global_lock(); }
_FORCE_INLINE_ void unlock_global_mutex() { Thread::global_unlock(); }
