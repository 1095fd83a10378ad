#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/os/mutex.h"

#include <atomic>
#include <new>

namespace {

// A flag that is taken and given back atomically; each operation says
// whether it changed anything.
struct AtomicFlag {
	std::atomic<bool> flag{ false };

	bool set_if_clear() { return !flag.exchange(true, std::memory_order_acq_rel); }
	bool clear_if_set() { return flag.exchange(false, std::memory_order_acq_rel); }
};

// Starts at 1 so that the first id handed out is 2: 1 is the main thread's.
constinit std::atomic<Thread::ID> id_counter{ Thread::MAIN_ID };
constinit AtomicFlag is_main_thread_assigned;
constinit Thread::PlatformFunctions platform_functions;

thread_local bool current_thread_safe_for_nodes = false;

} // namespace

thread_local Thread::ID Thread::caller_id = Thread::UNASSIGNED_ID;

Thread::ID Thread::_assign_id() {
	return id_counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Thread::_thread_entry(ID p_caller_id, Settings p_settings, Callback p_callback, void *p_userdata) {
	caller_id = p_caller_id;
	if (platform_functions.set_priority) {
		platform_functions.set_priority(p_settings.priority);
	}
	if (platform_functions.init) {
		platform_functions.init();
	}
	if (platform_functions.wrapper) {
		platform_functions.wrapper(p_callback, p_userdata);
	} else {
		p_callback(p_userdata);
	}
	if (platform_functions.term) {
		platform_functions.term();
	}
}

Thread::ID Thread::start(Callback p_callback, void *p_user, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	id = _assign_id();
	thread = std::thread(&Thread::_thread_entry, id, p_settings, p_callback, p_user);
	return id;
}

Thread::ID Thread::start(Callback p_callback, void *p_user) {
	return start(p_callback, p_user, Settings());
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	thread.join();
	id = UNASSIGNED_ID;
}

void Thread::make_main_thread() {
	// A thread without an id draws one first, like any other use of its id.
	if (get_caller_id() == MAIN_ID) {
		return;
	}
	CRASH_COND_MSG(!is_main_thread_assigned.set_if_clear(), "A second thread attempted to become the main thread.");
	caller_id = MAIN_ID;
}

void Thread::release_main_thread() {
	(void)get_caller_id(); // A thread without an id draws one, so it is reported as not main.
	CRASH_COND_MSG(caller_id != MAIN_ID, "Trying to release main thread from a thread that isn't main.");
	CRASH_COND(!is_main_thread_assigned.clear_if_set());
	// A fresh id, so that another thread may become the main thread afterwards.
	caller_id = _assign_id();
}

Error Thread::set_name(const String &p_name) {
	if (platform_functions.set_name) {
		return platform_functions.set_name(p_name);
	}
	return ERR_UNAVAILABLE;
}

void Thread::set_platform_functions(const PlatformFunctions &p_functions) {
	platform_functions = p_functions;
}

Thread::~Thread() {
	if (id != UNASSIGNED_ID) {
		WARN_PRINT("A Thread object is being destroyed without its completion having been realized.\nPlease call wait_to_finish() on it to ensure correct cleanup.");
		// The thread keeps running and frees its own resources when it ends.
		thread.detach();
	}
}

bool is_current_thread_safe_for_nodes() {
	return current_thread_safe_for_nodes;
}

void set_current_thread_safe_for_nodes(bool p_safe) {
	current_thread_safe_for_nodes = p_safe;
}

// The global lock must work from the first static initialiser that reports an
// error to the last report at exit, so it is built on first use and never
// destroyed.
static Mutex &_global_mutex() {
	alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
	static Mutex *mutex = ::new (storage) Mutex;
	return *mutex;
}

// Built by this file's start-up code at the latest, on the thread that starts
// the program, so it exists (unlocked) when main runs even if nothing took it
// before.
[[maybe_unused]] static Mutex &_global_mutex_at_startup = _global_mutex();

void Thread::global_lock() {
	_global_mutex().lock();
}

void Thread::global_unlock() {
	_global_mutex().unlock();
}
