#pragma once

// The engine's locks: `Mutex` is recursive (the thread holding it may lock it
// again), `BinaryMutex` is not. `MutexLock` holds either for a scope.

#include "core/typedefs.h"

#include <mutex>

template <typename StdMutexT>
class MutexImpl {
	mutable StdMutexT mutex;

public:
	_ALWAYS_INLINE_ void lock() const { mutex.lock(); }
	_ALWAYS_INLINE_ void unlock() const { mutex.unlock(); }
	_ALWAYS_INLINE_ bool try_lock() const { return mutex.try_lock(); }

	StdMutexT &_get_native() const { return mutex; }
};

using Mutex = MutexImpl<std::recursive_mutex>;
using BinaryMutex = MutexImpl<std::mutex>;

template <typename MutexT>
class MutexLock {
	const MutexT &mutex;

public:
	_ALWAYS_INLINE_ explicit MutexLock(const MutexT &p_mutex) :
			mutex(p_mutex) { mutex.lock(); }
	_ALWAYS_INLINE_ ~MutexLock() { mutex.unlock(); }

	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};
