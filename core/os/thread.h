#pragma once

// Threads of the engine. For now this holds the process-wide recursive lock
// that guards short critical sections of unrelated subsystems (the error- and
// print-handler lists among them).

#include "core/typedefs.h"

class Thread {
public:
	static void global_lock();
	static void global_unlock();
};

_FORCE_INLINE_ void lock_global_mutex() { Thread::global_lock(); }
_FORCE_INLINE_ void unlock_global_mutex() { Thread::global_unlock(); }
