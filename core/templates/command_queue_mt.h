#pragma once

// CommandQueueMT carries method calls from any thread to the one thread that
// serves an object. A push records the target, the member function and copies
// of the arguments as a command; the serving thread runs the queued commands
// in push order when it flushes.
//
// Commands are built in place, back to back, in one byte block that only
// grows: each entry is a 64-bit size (rounded up to 8) followed by the
// command object. A flush copies each command's bytes to its own stack and
// runs it from there with the lock released, so a command may push into the
// queue (even growing the block) while it runs. That byte copy is why every
// argument type must survive having its bytes moved, as all engine value
// types do.
//
// A synchronous push must not come from a command running on a thread that
// flushes the same queue: nobody else would ever run it.
//
// An owner that serves the queue from a worker pool task (a pump task) sets
// its id with set_pump_task(); every push then wakes that task, which sleeps
// in the pool's yield() between flushes instead of polling.

#include "core/object/worker_thread_pool.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

#include <atomic>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

class CommandQueueMT {
	// The room a flush has on its stack for the command it runs.
	static constexpr uint32_t MAX_COMMAND_SIZE = 1024;
	static constexpr uint32_t COMMAND_ALIGNMENT = 8;
	static constexpr uint32_t INITIAL_BUFFER_CAPACITY = 65536;

	template <typename... P>
	struct _Params {};

	// Splits a member function pointer into its class and parameter list.
	template <typename M>
	struct _MethodTraits;
	template <typename C, typename R, typename... P>
	struct _MethodTraits<R (C::*)(P...)> {
		using Params = _Params<P...>;
	};
	template <typename C, typename R, typename... P>
	struct _MethodTraits<R (C::*)(P...) const> {
		using Params = _Params<P...>;
	};
	template <typename C, typename R, typename... P>
	struct _MethodTraits<R (C::*)(P...) noexcept> {
		using Params = _Params<P...>;
	};
	template <typename C, typename R, typename... P>
	struct _MethodTraits<R (C::*)(P...) const noexcept> {
		using Params = _Params<P...>;
	};

public:
	struct CommandBase {
		// Whether a caller waits for this command.
		bool synchronous = false;

		virtual void run() = 0;
		virtual ~CommandBase() = default;

		explicit CommandBase(bool p_synchronous) :
				synchronous(p_synchronous) {}
	};

	// A call whose return value, if any, is dropped. Arguments are stored as
	// the parameters' plain value types.
	template <typename T, typename M, bool NeedsSync, typename... Args>
	struct Command : public CommandBase {
		T *target = nullptr;
		M method;
		std::tuple<Args...> arguments;

		template <typename... A>
		Command(T *p_target, M p_method, A &&...p_args) :
				CommandBase(NeedsSync), target(p_target), method(p_method), arguments(std::forward<A>(p_args)...) {}

		void run() override { _call(std::index_sequence_for<Args...>()); }

	private:
		template <size_t... I>
		_FORCE_INLINE_ void _call(std::index_sequence<I...>) {
			// By-value parameters take the stored copy over; const references bind to it.
			(target->*method)(std::move(std::get<I>(arguments))...);
		}
	};

	// A synchronous call whose return value is move-assigned (converting if
	// need be) to the caller's variable.
	template <typename T, typename M, typename R, typename... Args>
	struct CommandRet : public CommandBase {
		T *target = nullptr;
		M method;
		R *result_slot = nullptr;
		std::tuple<Args...> arguments;

		template <typename... A>
		CommandRet(T *p_target, M p_method, R *p_result_slot, A &&...p_args) :
				CommandBase(true), target(p_target), method(p_method), result_slot(p_result_slot), arguments(std::forward<A>(p_args)...) {}

		void run() override { _call(std::index_sequence_for<Args...>()); }

	private:
		template <size_t... I>
		_FORCE_INLINE_ void _call(std::index_sequence<I...>) {
			*result_slot = (target->*method)(std::move(std::get<I>(arguments))...);
		}
	};

private:
	BinaryMutex lock;
	LocalVector<uint8_t> buffer;
	ConditionVariable sync_signal;
	uint32_t completed_syncs = 0;
	uint32_t issued_syncs = 0;
	uint32_t sync_waiters = 0;
	// The worker pool task that flushes this queue, woken by every push; -1 for none.
	int64_t pump_task = -1;
	// Position just past the size word of the command a flush is running; 0 when no flush runs.
	uint64_t read_position = 0;
	// Read without the lock by flush_when_pending().
	std::atomic<bool> has_pending = false;

	// Whether the calling thread is inside flush() of any queue.
	static thread_local bool thread_is_flushing;

	template <typename CommandT>
	static constexpr uint32_t _entry_size() {
		static_assert(sizeof(CommandT) <= MAX_COMMAND_SIZE, "Command too large for the flush area; pass big arguments through a shared value.");
		static_assert(alignof(CommandT) <= COMMAND_ALIGNMENT, "Command needs more alignment than the queue gives.");
		return uint32_t((sizeof(CommandT) + COMMAND_ALIGNMENT - 1) & ~size_t(COMMAND_ALIGNMENT - 1));
	}

	// With the lock held: reserves one entry, writes its size word and
	// returns where the command is to be built.
	template <typename CommandT>
	void *_allocate_entry() {
		constexpr uint32_t size = _entry_size<CommandT>();
		const uint32_t position = buffer.size();
		// 32-bit arithmetic on purpose: a block past 4 GiB wraps the count and
		// the indexing below stops the program.
		buffer.resize(position + uint32_t(sizeof(uint64_t)) + size);
		uint8_t *entry = &buffer[position];
		const uint64_t stored_size = size;
		memcpy(entry, &stored_size, sizeof(uint64_t));
		return entry + sizeof(uint64_t);
	}

	// With the lock held, after a command went into the block.
	_FORCE_INLINE_ void _mark_pending() {
		has_pending.store(true);
		if (pump_task != -1) {
			// Still under the lock, so a push never wakes a pump task that
			// set_pump_task() has already replaced.
			WorkerThreadPool::get_singleton()->notify_yield_over(pump_task);
		}
	}

	// With the lock held: waits until the synchronous command just queued has run.
	void _wait_for_sync();

	template <bool NeedsSync, typename T, typename M, typename... P, typename... A>
	void _push(T *p_target, M p_method, _Params<P...>, A &&...p_args) {
		static_assert(sizeof...(P) == sizeof...(A), "Wrong number of arguments for the method.");
		using CommandT = Command<T, M, NeedsSync, std::remove_cvref_t<P>...>;
		lock.lock();
		::new (static_cast<void *>(_allocate_entry<CommandT>())) CommandT(p_target, p_method, std::forward<A>(p_args)...);
		_mark_pending();
		if constexpr (NeedsSync) {
			_wait_for_sync();
		}
		lock.unlock();
	}

	template <typename T, typename M, typename R, typename... P, typename... A>
	void _push_with_result(T *p_target, M p_method, R *p_result, _Params<P...>, A &&...p_args) {
		static_assert(sizeof...(P) == sizeof...(A), "Wrong number of arguments for the method.");
		using CommandT = CommandRet<T, M, R, std::remove_cvref_t<P>...>;
		lock.lock();
		::new (static_cast<void *>(_allocate_entry<CommandT>())) CommandT(p_target, p_method, p_result, std::forward<A>(p_args)...);
		_mark_pending();
		_wait_for_sync();
		lock.unlock();
	}

	// Target of barrier().
	void nop() {}

public:
	// Queues the call and returns at once.
	template <typename T, typename M, typename... A>
	void push(T *p_target, M p_method, A &&...p_args) {
		_push<false>(p_target, p_method, typename _MethodTraits<M>::Params(), std::forward<A>(p_args)...);
	}

	// Queues the call and returns once it has run.
	template <typename T, typename M, typename... A>
	void push_and_sync(T *p_target, M p_method, A &&...p_args) {
		_push<true>(p_target, p_method, typename _MethodTraits<M>::Params(), std::forward<A>(p_args)...);
	}

	// Queues the call and returns once it has run and its result sits in *p_result.
	template <typename T, typename M, typename R, typename... A>
	void push_with_result(T *p_target, M p_method, R *p_result, A &&...p_args) {
		_push_with_result(p_target, p_method, p_result, typename _MethodTraits<M>::Params(), std::forward<A>(p_args)...);
	}

	// Runs every queued command in order, including those pushed meanwhile.
	// Does nothing on a thread that is already flushing any queue; on a
	// second thread while another flushes, waits until the other flusher has
	// run everything queued before the call.
	void flush();

	// flush() only when something was pushed since the last flush; a push
	// racing with this check is picked up by the next flush.
	_FORCE_INLINE_ void flush_when_pending() {
		if (has_pending.load()) {
			flush();
		}
	}

	// The pool task that serves this queue; every later push wakes it. -1 for none.
	void set_pump_task(int64_t p_task_id) {
		lock.lock();
		pump_task = p_task_id;
		lock.unlock();
	}

	// Returns once every command queued before it has run.
	void barrier() {
		push_and_sync(this, &CommandQueueMT::nop);
	}

	CommandQueueMT();
	CommandQueueMT(const CommandQueueMT &) = delete;
	CommandQueueMT &operator=(const CommandQueueMT &) = delete;
	// Frees the block only: commands still queued are neither run nor destroyed.
	~CommandQueueMT() = default;
};
