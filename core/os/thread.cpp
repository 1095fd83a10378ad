#include "core/os/thread.h"

#include "core/os/mutex.h"

#include <new>

// The global lock must work from the first static initialiser that reports an
// error to the last report at exit, so it is built on first use and never
// destroyed.
static Mutex &_global_mutex() {
	alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
	static Mutex *mutex = ::new (storage) Mutex;
	return *mutex;
}

void Thread::global_lock() {
	_global_mutex().lock();
}

void Thread::global_unlock() {
	_global_mutex().unlock();
}
