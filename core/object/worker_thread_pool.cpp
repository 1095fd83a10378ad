#include "core/object/worker_thread_pool.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <thread>

WorkerThreadPool *WorkerThreadPool::singleton = nullptr;
void (*WorkerThreadPool::script_thread_enter_func)() = nullptr;
void (*WorkerThreadPool::script_thread_exit_func)() = nullptr;
thread_local WorkerThreadPool::ReleaseSlot WorkerThreadPool::release_slots[WorkerThreadPool::MAX_RELEASE_SLOTS];

namespace {

// Secondary pools, created on first use by name and deleted with the main pool.
HashMap<StringName, WorkerThreadPool *> pools_by_name;

// Never a task: what a yielding thread records as awaited.
alignas(8) char yield_marker_storage;

void _script_thread_enter() {
	if (WorkerThreadPool::script_thread_enter_func) {
		WorkerThreadPool::script_thread_enter_func();
	}
}

void _script_thread_exit() {
	if (WorkerThreadPool::script_thread_exit_func) {
		WorkerThreadPool::script_thread_exit_func();
	}
}

} // namespace

#define YIELD_MARKER (reinterpret_cast<Task *>(&yield_marker_storage))

// ---------------------------------------------------------------------------
// Task lists.

void WorkerThreadPool::TaskList::add_last(Task *p_task) {
	QueueLink &link = p_task->queue_link;
	link.root = this;
	link.next = nullptr;
	link.prev = last;
	if (last) {
		last->queue_link.next = p_task;
	} else {
		first = p_task;
	}
	last = p_task;
}

void WorkerThreadPool::TaskList::remove(Task *p_task) {
	QueueLink &link = p_task->queue_link;
	if (link.prev) {
		link.prev->queue_link.next = link.next;
	} else {
		first = link.next;
	}
	if (link.next) {
		link.next->queue_link.prev = link.prev;
	} else {
		last = link.prev;
	}
	link.root = nullptr;
	link.next = nullptr;
	link.prev = nullptr;
}

// ---------------------------------------------------------------------------
// Threads and stages.

void WorkerThreadPool::_worker_main(void *p_record) {
	ThreadRecord &record = *static_cast<ThreadRecord *>(p_record);
	WorkerThreadPool *pool = record.pool;
	Thread::set_name("WorkerThread " + String::num_int64(record.index));

	pool->task_lock.lock();
	while (true) {
		if (pool->_check_stage(record)) {
			break;
		}
		record.notified = false;
		if (pool->queue.is_empty()) {
			record.wake.wait(pool->task_lock);
			continue;
		}
		Task *task = pool->queue.first;
		pool->queue.remove(task);
		pool->task_lock.unlock();
		pool->_run_task(task);
		pool->task_lock.lock();
	}
	pool->task_lock.unlock();
}

void WorkerThreadPool::_start_thread(uint32_t p_index) {
	ThreadRecord &record = threads[p_index];
	record.index = p_index;
	record.pool = this;
	const Thread::ID id = record.thread.start(&WorkerThreadPool::_worker_main, &record, Thread::Settings());
	thread_index_by_id.insert(id, int32_t(p_index));
}

bool WorkerThreadPool::_check_stage(ThreadRecord &p_record) {
	switch (stage) {
		case STAGE_RUNNING:
			return false;
		case STAGE_DRAINING:
			if (!p_record.drained && queue.is_empty() && low_priority_queue.is_empty()) {
				p_record.drained = true;
				stage_count++;
				stage_changed.notify_all();
				// A thread that looked while work was still held back went to
				// sleep uncounted, and nothing else would wake it again.
				for (uint32_t i = 0; i < threads.size(); i++) {
					if (!threads[i].drained && &threads[i] != &p_record) {
						threads[i].notified = true;
						threads[i].wake.notify_one();
					}
				}
			}
			return false;
		case STAGE_DETACHING:
			if (!p_record.languages_detached) {
				task_lock.unlock();
				_script_thread_exit();
				task_lock.lock();
				p_record.languages_detached = true;
				stage_count++;
				stage_changed.notify_all();
			}
			return false;
		case STAGE_EXITING:
			return true;
	}
	return false;
}

void WorkerThreadPool::_enter_stage(Stage p_stage) {
	stage = p_stage;
	stage_count = 0;
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].notified = true;
		threads[i].wake.notify_one();
	}
	stage_changed.notify_all();
}

int32_t WorkerThreadPool::_get_thread_index_locked() const {
	const int32_t *index = thread_index_by_id.getptr(Thread::get_caller_id());
	return index ? *index : -1;
}

// ---------------------------------------------------------------------------
// Running.

WorkerThreadPool::Task *WorkerThreadPool::_alloc_task(const Callable &p_action, void *p_native_func_userdata, BaseTemplateUserdata *p_template_userdata, const String &p_description) {
	Task *task = task_pages.alloc();
	task->action = p_action;
	task->native_func_userdata = p_native_func_userdata;
	task->template_userdata = p_template_userdata;
	task->description = p_description;
	return task;
}

void WorkerThreadPool::_free_task(Task *p_task) {
	task_pages.free(p_task);
}

void WorkerThreadPool::_run_task(Task *p_task) {
	task_lock.lock();
	const int32_t thread_index = _get_thread_index_locked();
	task_lock.unlock();
	ThreadRecord *record = thread_index >= 0 ? &threads[thread_index] : nullptr;

	// Every task starts from the thread defaults and may change them freely.
	const bool saved_safe_for_nodes = is_current_thread_safe_for_nodes();
	CallQueue *saved_queue = MessageQueue::get_singleton();
	if (saved_queue == MessageQueue::get_main_singleton()) {
		saved_queue = nullptr;
	}
	set_current_thread_safe_for_nodes(false);
	MessageQueue::set_thread_singleton_override(nullptr);

	_script_thread_enter();

	Task *previous_task = nullptr;
	task_lock.lock();
	if (record) {
		p_task->thread_index = int32_t(record->index);
		previous_task = record->current_task;
		record->current_task = p_task;
		record->running_pump = p_task->pump;
		if (p_task->yield_over_pending) {
			record->yield_over = true;
		}
	}
	task_lock.unlock();

	const bool low_priority = p_task->low_priority;

	if (p_task->group) {
		_run_group_task(p_task);
	} else {
		if (p_task->native_func) {
			p_task->native_func(p_task->native_func_userdata);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run();
			memdelete(p_task->template_userdata);
			p_task->template_userdata = nullptr;
		} else {
			Variant ret;
			Callable::CallError ce;
			p_task->action.callp(nullptr, 0, ret, ce);
		}

		task_lock.lock();
		p_task->completed = true;
		p_task->thread_index = -1;
		if (p_task->other_waiters > 0) {
			p_task->done.post(p_task->other_waiters);
		}
		for (uint32_t i = 0; i < threads.size(); i++) {
			if (threads[i].awaited == p_task) {
				threads[i].notified = true;
				threads[i].wake.notify_one();
			}
		}
	}

	// task_lock is held here on both paths.
	if (record) {
		record->current_task = previous_task;
	}
	if (low_priority) {
		low_priority_running--;
		// A thread going back into a wait won't look at the queue itself.
		if (_promote_low_priority() && previous_task) {
			_wake_threads(record, 1, 0);
		}
	}
	task_lock.unlock();

	set_current_thread_safe_for_nodes(saved_safe_for_nodes);
	MessageQueue::set_thread_singleton_override(saved_queue);
}

void WorkerThreadPool::_run_group_task(Task *p_task) {
	Group *group = p_task->group;
	bool completes_group = false;
	while (true) {
		const uint32_t index = group->next_element.fetch_add(1);
		if (index >= group->elements) {
			break;
		}
		if (p_task->native_group_func) {
			p_task->native_group_func(p_task->native_func_userdata, index);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run_element(index);
		} else {
			Variant arg = int64_t(index);
			const Variant *args[1] = { &arg };
			Variant ret;
			Callable::CallError ce;
			p_task->action.callp(args, 1, ret, ce);
		}
		if (group->processed.fetch_add(1) + 1 == group->elements) {
			completes_group = true;
		}
	}

	if (completes_group) {
		// Every element's work has returned, so nobody uses the shared data any more.
		if (p_task->template_userdata) {
			memdelete(p_task->template_userdata);
		}
		group->done.post();
		group->completed.store(true);
	}

	_finish_group_user(group);

	task_lock.lock();
	_free_task(p_task);
}

void WorkerThreadPool::_finish_group_user(Group *p_group) {
	const uint32_t users = p_group->tasks_used + 1;
	if (p_group->finished_users.fetch_add(1) + 1 == users) {
		task_lock.lock();
		group_pages.free(p_group);
		task_lock.unlock();
	}
}

// ---------------------------------------------------------------------------
// Queueing and waking.

void WorkerThreadPool::_queue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, bool p_never_on_caller) {
	if (threads.is_empty() && !p_never_on_caller) {
		task_lock.unlock();
		for (uint32_t i = 0; i < p_count; i++) {
			_run_task(p_tasks[i]);
		}
		task_lock.lock();
		return;
	}

	// Nothing new starts while the threads leave the script languages.
	while (stage == STAGE_DETACHING) {
		stage_changed.wait(task_lock);
	}

	const int32_t caller_index = _get_thread_index_locked();
	ThreadRecord *caller = caller_index >= 0 ? &threads[caller_index] : nullptr;

	uint32_t to_process = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		task->low_priority = !p_high_priority;
		if (p_high_priority || low_priority_running < low_priority_limit) {
			queue.add_last(task);
			if (task->low_priority) {
				low_priority_running++;
			}
			to_process++;
		} else {
			low_priority_queue.add_last(task);
			to_promote++;
		}
	}
	_wake_threads(caller, to_process, to_promote);
}

void WorkerThreadPool::_wake_threads(ThreadRecord *p_caller, uint32_t p_to_process, uint32_t p_to_promote) {
	const uint32_t count = threads.size();
	if (count == 0) {
		return;
	}
	auto wake = [&](ThreadRecord &p_record) {
		if (&p_record != p_caller) {
			p_record.wake.notify_one();
		}
		p_record.notified = true;
	};

	// Idle threads first; a waiting thread that runs a low-priority task
	// can promote the held-back ones.
	for (uint32_t visited = 0; visited < count && (p_to_process > 0 || p_to_promote > 0); visited++) {
		ThreadRecord &record = threads[wake_cursor];
		wake_cursor = (wake_cursor + 1) % count;
		if (record.notified) {
			continue;
		}
		if (record.current_task) {
			if (p_to_promote > 0 && record.awaited && record.current_task->low_priority) {
				wake(record);
				p_to_promote--;
			}
		} else if (p_to_process > 0) {
			wake(record);
			p_to_process--;
		}
	}

	// Then threads asleep in a wait, which help while they wait.
	for (uint32_t visited = 0; visited < count && p_to_process > 0; visited++) {
		ThreadRecord &record = threads[wake_cursor];
		wake_cursor = (wake_cursor + 1) % count;
		if (record.notified) {
			continue;
		}
		if (record.awaited) {
			wake(record);
			p_to_process--;
		}
	}
}

bool WorkerThreadPool::_promote_low_priority() {
	if (low_priority_queue.is_empty()) {
		return false;
	}
	Task *task = low_priority_queue.first;
	low_priority_queue.remove(task);
	queue.add_last(task);
	low_priority_running++;
	return true;
}

void WorkerThreadPool::_wait_and_help(ThreadRecord &p_record, Task *p_awaited) {
	const bool yielding = p_awaited == YIELD_MARKER;
	const bool main_pool = this == singleton;
	while (true) {
		task_lock.lock();
		const bool was_notified = p_record.notified;
		p_record.notified = false;

		if (_check_stage(p_record)) {
			task_lock.unlock();
			return;
		}

		bool over = false;
		if (yielding) {
			if (p_record.yield_over) {
				p_record.yield_over = false;
				over = true;
			}
		} else {
			over = p_awaited->completed;
		}
		const bool running_low_priority = p_record.current_task && p_record.current_task->low_priority;

		if (over) {
			if (was_notified) {
				// This thread was chosen for work it won't do now: pass it on.
				const uint32_t to_process = queue.is_empty() ? 0 : 1;
				const uint32_t to_promote = (running_low_priority && !low_priority_queue.is_empty()) ? 1 : 0;
				if (to_process || to_promote) {
					p_record.notified = true;
					_wake_threads(&p_record, to_process, to_promote);
				}
			}
			task_lock.unlock();
			return;
		}

		// A waiting low-priority task lets one more in.
		if (running_low_priority && !low_priority_queue.is_empty()) {
			if (_promote_low_priority()) {
				_wake_threads(&p_record, 1, 0);
			}
		}

		Task *task = nullptr;
		if (!queue.is_empty()) {
			Task *first = queue.first;
			if ((yielding || p_record.running_pump) && first->pump) {
				// A pump task never starts on a thread that yields or pumps:
				// it would never return to the one beneath it.
				_wake_threads(&p_record, 1, 0);
			} else {
				queue.remove(first);
				task = first;
			}
		}

		if (task) {
			task_lock.unlock();
			_run_task(task);
			continue;
		}

		p_record.awaited = p_awaited;
		if (main_pool) {
			_release_registered_locks();
		}
		p_record.wake.wait(task_lock);
		p_record.awaited = nullptr;
		task_lock.unlock();
		if (main_pool) {
			_retake_registered_locks();
		}
	}
}

// ---------------------------------------------------------------------------
// Set-up and shut-down.

WorkerThreadPool *WorkerThreadPool::get_pool_by_name(const StringName &p_name) {
	WorkerThreadPool **found = pools_by_name.getptr(p_name);
	if (found) {
		return *found;
	}
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(-1, 0.3f);
	pools_by_name.insert(p_name, pool);
	return pool;
}

void WorkerThreadPool::init(int32_t p_thread_count, float p_low_priority_ratio) {
	ERR_FAIL_COND(threads.size() > 0);
	stage = STAGE_RUNNING;

	if (p_thread_count < 0) {
		const OS *os = OS::get_singleton();
		p_thread_count = os ? os->get_processor_count() : int32_t(std::thread::hardware_concurrency());
		if (p_thread_count < 1) {
			p_thread_count = 1;
		}
	}

	const float x = float(p_thread_count) * p_low_priority_ratio;
	if (x < 1.0f) {
		low_priority_limit = 1;
	} else {
		const float smaller = MIN(float(p_thread_count - 1), x);
		low_priority_limit = MAX(uint32_t(smaller), uint32_t(1));
	}

	print_verbose("WorkerThreadPool: " + String::num_int64(p_thread_count) + " threads, " + String::num_int64(low_priority_limit) + " max low-priority.");

	// Spare capacity lets pump tasks add threads later without moving the array.
	task_lock.lock();
	threads.reserve(5);
	threads.resize(uint32_t(p_thread_count));
	for (uint32_t i = 0; i < threads.size(); i++) {
		_start_thread(i);
	}
	task_lock.unlock();
}

void WorkerThreadPool::detach_languages() {
	if (threads.is_empty()) {
		return;
	}
	task_lock.lock();
	if (stage != STAGE_RUNNING) {
		// Threads count once per stage: a second detach would wait forever.
		task_lock.unlock();
		return;
	}
	_enter_stage(STAGE_DRAINING);
	while (stage_count < threads.size()) {
		stage_changed.wait(task_lock);
	}
	_enter_stage(STAGE_DETACHING);
	while (stage_count < threads.size()) {
		stage_changed.wait(task_lock);
	}
	task_lock.unlock();
}

void WorkerThreadPool::shutdown() {
	if (threads.is_empty()) {
		return;
	}
	task_lock.lock();
	for (Task *task = low_priority_queue.first; task; task = task->queue_link.next) {
		print_error("Task waiting was never re-claimed: " + task->description);
	}
	_enter_stage(STAGE_EXITING);
	task_lock.unlock();

	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].thread.wait_to_finish();
	}

	task_lock.lock();
	for (KeyValue<TaskID, Task *> &E : task_by_id) {
		_free_task(E.value);
	}
	// The freed records must never be found again.
	task_by_id.clear();
	queue = TaskList();
	low_priority_queue = TaskList();
	task_lock.unlock();

	threads.clear();
	thread_index_by_id.clear();
}

WorkerThreadPool::WorkerThreadPool(bool p_make_main) {
	if (p_make_main) {
		singleton = this;
	}
}

WorkerThreadPool::~WorkerThreadPool() {
	if (!threads.is_empty()) {
		shutdown();
	}
	if (singleton == this) {
		singleton = nullptr;
		for (KeyValue<StringName, WorkerThreadPool *> &E : pools_by_name) {
			E.value->shutdown();
			memdelete(E.value);
		}
		pools_by_name.clear();
	}
}

// ---------------------------------------------------------------------------
// Single tasks.

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_action, NativeFunc p_native_func, void *p_native_func_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump) {
	task_lock.lock();
	Task *task = _alloc_task(p_action, p_native_func_userdata, p_template_userdata, p_description);
	const TaskID id = TaskID(next_id++);
	task->id = id;
	task->native_func = p_native_func;
	task->pump = p_pump;
	task_by_id.insert(id, task);

	if (p_pump) {
		pump_count++;
		const int thread_count = int(threads.size());
		// Always more threads than pump tasks, or pumps could take every thread.
		if (pump_count >= thread_count) {
			print_verbose("A greater number of dedicated threads were requested (" + String::num_int64(pump_count + 1) + ") than threads available (" + String::num_int64(thread_count) + "). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.");
			CRASH_COND_MSG(thread_count + 1 > (int)threads.get_capacity(), "Reserve trick for worker thread pool failed. Crashing.");
			threads.resize(uint32_t(thread_count + 1));
			_start_thread(uint32_t(thread_count));
		}
	}

	_queue_tasks(&task, 1, p_high_priority, p_pump);
	task_lock.unlock();
	return id;
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority, const String &p_description, bool p_pump) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, p_pump);
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task_bound(const Callable &p_action, bool p_high_priority, const String &p_description) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, false);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_native_task(NativeFunc p_func, void *p_userdata, bool p_high_priority, const String &p_description) {
	return _add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority, p_description, false);
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	task_lock.lock();
	Task *const *task = task_by_id.getptr(p_task_id);
	const bool completed = task && (*task)->completed;
	task_lock.unlock();
	if (!task) {
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return completed;
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	task_lock.lock();
	Task **found = task_by_id.getptr(p_task_id);
	if (!found) {
		task_lock.unlock();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *found;

	if (!task->completed) {
		const int32_t caller_index = _get_thread_index_locked();
		if (caller_index >= 0) {
			ThreadRecord &record = threads[caller_index];
			// Waiting for an older task could wait for one that waits for us.
			if (record.current_task && p_task_id <= record.current_task->id) {
				task_lock.unlock();
				return ERR_BUSY;
			}
			task->pool_waiters++;
			task_lock.unlock();
			_wait_and_help(record, task);
			task_lock.lock();
			task->pool_waiters--;
		} else {
			task->other_waiters++;
			task_lock.unlock();
			task->done.wait();
			task_lock.lock();
			task->other_waiters--;
		}
	}

	// The last waiter frees it; a wait cut short by the shutdown leaves it to shutdown().
	if (task->completed && task->pool_waiters == 0 && task->other_waiters == 0) {
		task_by_id.erase(p_task_id);
		_free_task(task);
	}
	task_lock.unlock();
	return OK;
}

void WorkerThreadPool::yield() {
	const int32_t th_index = get_thread_index();
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");

	_wait_and_help(threads[th_index], YIELD_MARKER);

	task_lock.lock();
	const bool languages_up = stage < STAGE_DETACHING;
	task_lock.unlock();
	if (languages_up) {
		// A long-lived task that started before the languages existed enters them here.
		_script_thread_enter();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	task_lock.lock();
	Task **found = task_by_id.getptr(p_task_id);
	if (!found) {
		task_lock.unlock();
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *found;
	if (task->thread_index == -1) {
		if (!task->completed) {
			task->yield_over_pending = true;
		}
	} else {
		ThreadRecord &record = threads[task->thread_index];
		record.yield_over = true;
		record.notified = true;
		record.wake.notify_one();
	}
	task_lock.unlock();
}

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
	task_lock.lock();
	const int32_t index = _get_thread_index_locked();
	TaskID id = INVALID_TASK_ID;
	if (index >= 0 && threads[index].current_task) {
		id = threads[index].current_task->id;
	}
	task_lock.unlock();
	return id;
}

int32_t WorkerThreadPool::get_thread_index() const {
	task_lock.lock();
	const int32_t index = _get_thread_index_locked();
	task_lock.unlock();
	return index;
}

uint32_t WorkerThreadPool::get_thread_count() const {
	task_lock.lock();
	const uint32_t count = threads.size();
	task_lock.unlock();
	return count;
}

uint32_t WorkerThreadPool::get_low_priority_limit() const {
	task_lock.lock();
	const uint32_t limit = low_priority_limit;
	task_lock.unlock();
	return limit;
}

// ---------------------------------------------------------------------------
// Group tasks.

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_action, NativeGroupFunc p_native_group_func, void *p_native_func_userdata, BaseTemplateUserdata *p_template_userdata, int32_t p_elements, int32_t p_tasks_needed, bool p_high_priority, const String &p_description) {
	if (unlikely(p_elements < 0)) {
		// The pool owns typed data from the moment it is handed over, run or not.
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);
	}

	task_lock.lock();
	if (p_tasks_needed < 0) {
		p_tasks_needed = threads.is_empty() ? 1 : int32_t(threads.size());
	} else if (p_tasks_needed == 0 && p_elements > 0) {
		// Without a task nothing would ever process the elements and the wait would hang.
		p_tasks_needed = 1;
	}

	Group *group = group_pages.alloc();
	const GroupID id = GroupID(next_id++);
	group->id = id;
	group->elements = uint32_t(p_elements);

	LocalVector<Task *> tasks;
	if (p_elements == 0) {
		group->completed.store(true);
		group->done.post();
		group->tasks_used = 0;
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
	} else {
		group->tasks_used = uint32_t(p_tasks_needed);
		tasks.resize(uint32_t(p_tasks_needed));
		for (uint32_t i = 0; i < tasks.size(); i++) {
			Task *task = _alloc_task(p_action, p_native_func_userdata, p_template_userdata, p_description);
			task->native_group_func = p_native_group_func;
			task->group = group;
			tasks[i] = task;
		}
	}
	group_by_id.insert(id, group);

	if (!tasks.is_empty()) {
		_queue_tasks(tasks.ptr(), tasks.size(), p_high_priority, false);
	}
	task_lock.unlock();
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::add_group_task(const Callable &p_action, int32_t p_elements, int32_t p_tasks_needed, bool p_high_priority, const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks_needed, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::add_native_group_task(NativeGroupFunc p_func, void *p_userdata, int32_t p_elements, int32_t p_tasks_needed, bool p_high_priority, const String &p_description) {
	return _add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks_needed, p_high_priority, p_description);
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group_id) const {
	task_lock.lock();
	Group *const *group = group_by_id.getptr(p_group_id);
	const bool completed = group && (*group)->completed.load();
	task_lock.unlock();
	if (!group) {
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return completed;
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group_id) const {
	task_lock.lock();
	Group *const *group = group_by_id.getptr(p_group_id);
	const uint32_t processed = group ? (*group)->processed.load() : 0;
	task_lock.unlock();
	if (!group) {
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return processed;
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group_id) {
	task_lock.lock();
	Group **found = group_by_id.getptr(p_group_id);
	Group *group = found ? *found : nullptr;
	task_lock.unlock();
	if (!group) {
		ERR_FAIL_MSG("Invalid Group ID.");
	}

	const bool main_pool = this == singleton;
	if (main_pool) {
		_release_registered_locks();
	}
	group->done.wait();
	if (main_pool) {
		_retake_registered_locks();
	}

	// Unregistered before the record can go, so no query finds a freed group.
	task_lock.lock();
	group_by_id.erase(p_group_id);
	task_lock.unlock();
	_finish_group_user(group);
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
	task_lock.lock();
	const int32_t index = _get_thread_index_locked();
	GroupID id = INVALID_TASK_ID;
	if (index >= 0 && threads[index].current_task && threads[index].current_task->group) {
		id = threads[index].current_task->group->id;
	}
	task_lock.unlock();
	return id;
}

// ---------------------------------------------------------------------------
// Unlock allowance zones.

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(ReleasableLock &p_lock) {
	for (uint32_t i = 0; i < MAX_RELEASE_SLOTS; i++) {
		if (release_slots[i].lock == &p_lock) {
			release_slots[i].count++;
			return i;
		}
	}
	for (uint32_t i = 0; i < MAX_RELEASE_SLOTS; i++) {
		if (release_slots[i].lock == nullptr) {
			release_slots[i].lock = &p_lock;
			release_slots[i].count = 1;
			return i;
		}
	}
	ERR_FAIL_V_MSG(0xffffffffU, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::thread_leave_unlock_allowance_zone(uint32_t p_slot) {
	ERR_FAIL_UNSIGNED_INDEX(p_slot, MAX_RELEASE_SLOTS);
	ReleaseSlot &slot = release_slots[p_slot];
	ERR_FAIL_COND(slot.count == 0);
	slot.count--;
	if (slot.count == 0) {
		slot.lock = nullptr;
	}
}

void WorkerThreadPool::_release_registered_locks() {
	for (ReleaseSlot &slot : release_slots) {
		if (slot.lock) {
			slot.lock->release();
		}
	}
}

void WorkerThreadPool::_retake_registered_locks() {
	for (ReleaseSlot &slot : release_slots) {
		if (slot.lock) {
			slot.lock->retake();
		}
	}
}

// ---------------------------------------------------------------------------

void WorkerThreadPool::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_task", "action", "high_priority", "description"), &WorkerThreadPool::_add_task_bound, DEFVAL(false), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("is_task_completed", "task_id"), &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method(D_METHOD("wait_for_task_completion", "task_id"), &WorkerThreadPool::wait_for_task_completion);
	ClassDB::bind_method(D_METHOD("get_caller_task_id"), &WorkerThreadPool::get_caller_task_id);

	ClassDB::bind_method(D_METHOD("add_group_task", "action", "elements", "tasks_needed", "high_priority", "description"), &WorkerThreadPool::add_group_task, DEFVAL(-1), DEFVAL(false), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("is_group_task_completed", "group_id"), &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method(D_METHOD("get_group_processed_element_count", "group_id"), &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method(D_METHOD("wait_for_group_task_completion", "group_id"), &WorkerThreadPool::wait_for_group_task_completion);
	ClassDB::bind_method(D_METHOD("get_caller_group_id"), &WorkerThreadPool::get_caller_group_id);
}
