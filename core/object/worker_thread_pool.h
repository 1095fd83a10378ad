#pragma once

// WorkerThreadPool: the engine's shared pool of worker threads. Subsystems
// hand their parallel work to it as tasks (one call) or group tasks (one
// function over many element indices); long-lived servers run as pump tasks
// that yield until a producer wakes them with notify_yield_over.
//
// A pool thread that waits (for a task, or in yield) keeps running queued
// work instead of sleeping, so a task may wait for tasks it created without
// starving the pool. To stay deadlock-free a task may only wait for tasks
// newer than itself; older ones give ERR_BUSY.
//
// One lock (task_lock) guards every field of the pool; the work itself
// always runs with it released. Records come from paged allocators, so
// adding work allocates nothing once a page exists.

#include "core/error/error_list.h"
#include "core/object/object.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"

#include <atomic>

// A lock held for a scope that can be released and retaken inside it, and
// knows whether it holds its mutex. The pool releases registered holds while
// their thread sleeps inside it (see the unlock allowance zones).
class ReleasableLock {
public:
	// Fatal when the hold is not held.
	virtual void release() = 0;
	// Fatal when the hold is already held.
	virtual void retake() = 0;
	virtual bool is_held() const = 0;
	virtual ~ReleasableLock() = default;
};

template <typename MutexT>
class ReleasableMutexLock : public ReleasableLock {
	const MutexT &mutex;
	bool held = true;

public:
	void release() override {
		CRASH_COND_MSG(!held, "Releasing a lock that is not held.");
		held = false;
		mutex.unlock();
	}
	void retake() override {
		CRASH_COND_MSG(held, "Taking a lock that is already held.");
		mutex.lock();
		held = true;
	}
	bool is_held() const override { return held; }

	explicit ReleasableMutexLock(const MutexT &p_mutex) :
			mutex(p_mutex) { mutex.lock(); }
	~ReleasableMutexLock() override {
		if (held) {
			mutex.unlock();
		}
	}
	ReleasableMutexLock(const ReleasableMutexLock &) = delete;
	ReleasableMutexLock &operator=(const ReleasableMutexLock &) = delete;
};

class WorkerThreadPool : public Object {
	ZVCLASS(WorkerThreadPool, Object);

public:
	typedef int64_t TaskID;
	typedef int64_t GroupID;

	static constexpr TaskID INVALID_TASK_ID = -1;

	enum Stage : int32_t {
		STAGE_RUNNING = 0,
		STAGE_DRAINING = 1,
		STAGE_DETACHING = 2,
		STAGE_EXITING = 3,
	};

	// Typed task data: binds a target, a member function and a value so
	// engine code can run a member function without a Callable.
	struct BaseTemplateUserdata {
		virtual void run() {}
		virtual void run_element(uint32_t p_index) { (void)p_index; }
		virtual ~BaseTemplateUserdata() = default;
	};

	// Calls target->method(value). A by-value parameter gets a copy of the
	// stored value, a reference parameter refers to it.
	template <typename C, typename M, typename U>
	struct TaskUserData : public BaseTemplateUserdata {
		C *target = nullptr;
		M method;
		U value;

		void run() override { (target->*method)(value); }

		TaskUserData(C *p_target, M p_method, const U &p_value) :
				target(p_target), method(p_method), value(p_value) {}
	};

	// Calls target->method(index, value) for one element of a group.
	template <typename C, typename M, typename U>
	struct GroupUserData : public BaseTemplateUserdata {
		C *target = nullptr;
		M method;
		U value;

		void run_element(uint32_t p_index) override { (target->*method)(p_index, value); }

		GroupUserData(C *p_target, M p_method, const U &p_value) :
				target(p_target), method(p_method), value(p_value) {}
	};

	typedef void (*NativeFunc)(void *p_userdata);
	typedef void (*NativeGroupFunc)(void *p_userdata, uint32_t p_index);

	// Entry and exit of the script languages for a thread. Null until the
	// script language registry installs them; the pool calls them when set.
	static void (*script_thread_enter_func)();
	static void (*script_thread_exit_func)();

private:
	struct Group;
	struct Task;
	struct ThreadRecord;

	// Intrusive FIFO of tasks; a task sits in at most one.
	struct TaskList {
		Task *first = nullptr;
		Task *last = nullptr;

		_FORCE_INLINE_ bool is_empty() const { return first == nullptr; }
		void add_last(Task *p_task);
		void remove(Task *p_task);
	};

	struct QueueLink {
		TaskList *root = nullptr;
		Task *self = nullptr;
		Task *next = nullptr;
		Task *prev = nullptr;
	};

	struct Task {
		TaskID id = -1;
		Callable action;
		NativeFunc native_func = nullptr;
		NativeGroupFunc native_group_func = nullptr;
		void *native_func_userdata = nullptr;
		String description;
		// Threads that are no pool threads sleep on it.
		Semaphore done;
		bool completed : 1;
		// notify_yield_over arrived before the task started.
		bool yield_over_pending : 1;
		bool pump : 1;
		Group *group = nullptr;
		QueueLink queue_link;
		uint32_t pool_waiters = 0;
		uint32_t other_waiters = 0;
		bool low_priority = false;
		BaseTemplateUserdata *template_userdata = nullptr;
		int32_t thread_index = -1;

		Task() :
				completed(false), yield_over_pending(false), pump(false) {
			queue_link.self = this;
		}
	};

	struct Group {
		GroupID id = -1;
		std::atomic<uint32_t> next_element = 0;
		// Elements whose work has returned.
		std::atomic<uint32_t> processed = 0;
		uint32_t elements = 0;
		// Posted once, by the task that processes the last element.
		Semaphore done;
		// Set after done is posted.
		std::atomic<bool> completed = false;
		// The group's tasks and its one waiter, once each is done with it.
		std::atomic<uint32_t> finished_users = 0;
		uint32_t tasks_used = 0;
	};

	struct ThreadRecord {
		uint32_t index = 0;
		Thread thread;
		bool notified : 1;
		bool yield_over : 1;
		bool drained : 1;
		bool languages_detached : 1;
		bool running_pump : 1;
		// The innermost task this thread runs.
		Task *current_task = nullptr;
		// While asleep in a wait: the awaited task, or YIELD_MARKER.
		Task *awaited = nullptr;
		ConditionVariable wake;
		WorkerThreadPool *pool = nullptr;

		ThreadRecord() :
				notified(false), yield_over(false), drained(false), languages_detached(false), running_pump(false) {}
	};

	// The lock guard of one unlock allowance zone slot of a thread.
	struct ReleaseSlot {
		ReleasableLock *lock = nullptr;
		uint32_t count = 0;
	};
	static constexpr uint32_t MAX_RELEASE_SLOTS = 2;
	static thread_local ReleaseSlot release_slots[MAX_RELEASE_SLOTS];

	static WorkerThreadPool *singleton;

	template <typename K, typename V, uint32_t PAGE>
	using PagedMap = HashMap<K, V, HashMapHasherDefault, HashMapComparatorDefault<K>, PagedAllocator<HashMapElement<K, V>, false, PAGE>>;

	PagedAllocator<Task, false, 1024> task_pages;
	PagedAllocator<Group, false, 256> group_pages;
	TaskList low_priority_queue;
	TaskList queue;
	BinaryMutex task_lock;
	// Tight, so its storage moves only in init(), before any thread runs.
	LocalVector<ThreadRecord, true> threads;
	Stage stage = STAGE_RUNNING;
	uint32_t stage_count = 0;
	ConditionVariable stage_changed;
	HashMap<Thread::ID, int32_t> thread_index_by_id;
	PagedMap<TaskID, Task *, 1024> task_by_id;
	PagedMap<GroupID, Group *, 256> group_by_id;
	uint32_t low_priority_limit = 1;
	uint32_t low_priority_running = 0;
	uint32_t wake_cursor = 0;
	uint64_t next_id = 1;
	int32_t pump_count = 0;

	static void _worker_main(void *p_record);
	void _start_thread(uint32_t p_index);
	// With task_lock held; true when the thread must leave.
	bool _check_stage(ThreadRecord &p_record);
	void _enter_stage(Stage p_stage);
	// With task_lock held; -1 off the pool's threads.
	int32_t _get_thread_index_locked() const;
	void _run_task(Task *p_task);
	void _run_group_task(Task *p_task);
	void _finish_group_user(Group *p_group);
	void _queue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, bool p_never_on_caller);
	void _wake_threads(ThreadRecord *p_caller, uint32_t p_to_process, uint32_t p_to_promote);
	bool _promote_low_priority();
	void _wait_and_help(ThreadRecord &p_record, Task *p_awaited);
	// With task_lock held: a new task with the fields single and group tasks share.
	Task *_alloc_task(const Callable &p_action, void *p_native_func_userdata, BaseTemplateUserdata *p_template_userdata, const String &p_description);
	// With task_lock held.
	void _free_task(Task *p_task);
	static void _release_registered_locks();
	static void _retake_registered_locks();

	TaskID _add_task_bound(const Callable &p_action, bool p_high_priority, const String &p_description);

protected:
	static void _bind_methods();

public:
	// The process's main pool, or null.
	static WorkerThreadPool *get_singleton() { return singleton; }
	// A secondary pool by name, created and started on first use.
	static WorkerThreadPool *get_pool_by_name(const StringName &p_name);

	// Starts the threads; a negative count means one per processor.
	void init(int32_t p_thread_count = -1, float p_low_priority_ratio = 0.3f);
	// Waits until every thread has been idle once, then until every thread
	// has left the script languages.
	void detach_languages();
	// Ends the threads; queued work is dropped.
	void shutdown();

	TaskID _add_task(const Callable &p_action, NativeFunc p_native_func, void *p_native_func_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump);
	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String(), bool p_pump = false);
	TaskID add_native_task(NativeFunc p_func, void *p_userdata, bool p_high_priority = false, const String &p_description = String());

	template <typename C, typename M, typename U>
	TaskID add_member_task(C *p_target, M p_method, U p_value, bool p_high_priority = false, const String &p_description = String()) {
		using Data = TaskUserData<C, M, U>;
		BaseTemplateUserdata *data = memnew(Data(p_target, p_method, p_value));
		return _add_task(Callable(), nullptr, nullptr, data, p_high_priority, p_description, false);
	}

	bool is_task_completed(TaskID p_task_id) const;
	// OK once the task has finished; ERR_BUSY when a pool thread waits for a
	// task not newer than its own; ERR_INVALID_PARAMETER for unknown ids.
	Error wait_for_task_completion(TaskID p_task_id);

	// Pool threads only: runs other queued work until notify_yield_over
	// names the calling task.
	void yield();
	void notify_yield_over(TaskID p_task_id);

	// The task the calling pool thread runs, or -1.
	TaskID get_caller_task_id() const;
	// The calling thread's record index in this pool, or -1.
	int32_t get_thread_index() const;
	// Thread records (for tests and diagnostics).
	uint32_t get_thread_count() const;
	uint32_t get_low_priority_limit() const;

	GroupID _add_group_task(const Callable &p_action, NativeGroupFunc p_native_group_func, void *p_native_func_userdata, BaseTemplateUserdata *p_template_userdata, int32_t p_elements, int32_t p_tasks_needed, bool p_high_priority, const String &p_description);
	GroupID add_group_task(const Callable &p_action, int32_t p_elements, int32_t p_tasks_needed = -1, bool p_high_priority = false, const String &p_description = String());
	GroupID add_native_group_task(NativeGroupFunc p_func, void *p_userdata, int32_t p_elements, int32_t p_tasks_needed = -1, bool p_high_priority = false, const String &p_description = String());

	template <typename C, typename M, typename U>
	GroupID add_member_group_task(C *p_target, M p_method, U p_value, int32_t p_elements, int32_t p_tasks_needed = -1, bool p_high_priority = false, const String &p_description = String()) {
		using Data = GroupUserData<C, M, U>;
		BaseTemplateUserdata *data = memnew(Data(p_target, p_method, p_value));
		return _add_group_task(Callable(), nullptr, nullptr, data, p_elements, p_tasks_needed, p_high_priority, p_description);
	}

	bool is_group_task_completed(GroupID p_group_id) const;
	uint32_t get_group_processed_element_count(GroupID p_group_id) const;
	// Only one thread may wait for a group, once.
	void wait_for_group_task_completion(GroupID p_group_id);
	// The group whose element the calling pool thread runs, or -1.
	GroupID get_caller_group_id() const;

	// Unlock allowance zones: while the calling thread sleeps inside the
	// main pool, its registered holds are released. Returns the slot, or
	// 0xFFFFFFFF when both slots hold other locks.
	static uint32_t _thread_enter_unlock_allowance_zone(ReleasableLock &p_lock);
	static void thread_leave_unlock_allowance_zone(uint32_t p_slot);

	explicit WorkerThreadPool(bool p_make_main = true);
	~WorkerThreadPool() override;
};
