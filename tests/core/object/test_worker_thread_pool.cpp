#include "core/object/worker_thread_pool.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "core/math/bound_methods_fixture.h"
#include "core/object/object_test_fixture.h"
#include "tests/core/variant/function_callable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {


Callable make_callable(std::function<void(const Variant **, int)> p_function) {
	return make_function_callable([p_function](const Variant **p_args, int p_argcount, Callable::CallError &) {
		p_function(p_args, p_argcount);
		return Variant();
	});
}

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

struct Report {
	std::string error, message;
	bool operator==(const Report &p_other) const { return error == p_other.error && message == p_other.message; }
};

void PrintTo(const Report &p_report, std::ostream *p_os) {
	*p_os << "{\"" << p_report.error << "\", \"" << p_report.message << "\"}";
}

// Counts how often each slot was hit; the slot index is the user pointer.
struct HitCounter {
	std::vector<std::atomic<uint32_t>> hits;
	explicit HitCounter(size_t p_size) :
			hits(p_size) {}
	static void count_element(void *p_self, uint32_t p_index) {
		static_cast<HitCounter *>(p_self)->hits[p_index].fetch_add(1);
	}
	bool each_exactly_once() const {
		for (const std::atomic<uint32_t> &h : hits) {
			if (h.load() != 1) {
				return false;
			}
		}
		return true;
	}
};

// A pool per test; error reports (from any thread) and error lines are recorded.
class WorkerThreadPoolTest : public ObjectModelTest {
	ErrorHandlerList error_handler;
	PrintHandlerList print_handler;
	bool saved_printing_ready = false;

	static void _record_error(void *p_self, const char *, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		WorkerThreadPoolTest *self = static_cast<WorkerThreadPoolTest *>(p_self);
		std::lock_guard<std::mutex> guard(self->report_mutex);
		self->reports.push_back({ p_error, p_message });
	}
	static void _record_print(void *p_self, const String &p_string, bool p_error, bool) {
		WorkerThreadPoolTest *self = static_cast<WorkerThreadPoolTest *>(p_self);
		if (!p_error) {
			return;
		}
		std::function<void()> hook;
		{
			std::lock_guard<std::mutex> guard(self->report_mutex);
			self->error_lines.push_back(text_of(p_string));
			hook = self->on_error_line;
		}
		if (hook) {
			hook();
		}
	}

protected:
	WorkerThreadPool *pool = nullptr;
	std::mutex report_mutex;
	std::vector<Report> reports;
	std::vector<std::string> error_lines;
	std::function<void()> on_error_line;

	void make_pool(int32_t p_threads, float p_ratio = 0.3f, bool p_main = false) {
		pool = memnew(WorkerThreadPool(p_main));
		pool->init(p_threads, p_ratio);
	}

	// A group's spare tasks may still sit in the queue after its wait, and a
	// shutdown drops queued group tasks: let every thread run dry first.
	void drain_and_delete_pool() {
		pool->detach_languages();
		memdelete(pool);
		pool = nullptr;
	}

	std::vector<Report> take_reports() {
		std::lock_guard<std::mutex> guard(report_mutex);
		std::vector<Report> out;
		out.swap(reports);
		return out;
	}

	void SetUp() override {
		ObjectModelTest::SetUp();
		saved_printing_ready = os_printing_ready;
		os_printing_ready = true;
		error_handler.errfunc = _record_error;
		error_handler.userdata = this;
		add_error_handler(&error_handler);
		print_handler.printfunc = _record_print;
		print_handler.userdata = this;
		add_print_handler(&print_handler);
	}
	void TearDown() override {
		if (pool) {
			drain_and_delete_pool();
		}
		remove_print_handler(&print_handler);
		remove_error_handler(&error_handler);
		os_printing_ready = saved_printing_ready;
		WorkerThreadPool::script_thread_enter_func = nullptr;
		WorkerThreadPool::script_thread_exit_func = nullptr;
		ObjectModelTest::TearDown();
	}
};

TEST_F(WorkerThreadPoolTest, LowPriorityLimitFollowsThreadCountAndRatio) {
	struct Case {
		int32_t threads;
		float ratio;
		uint32_t limit;
	};
	const Case cases[] = {
		{ 0, 0.3f, 1 },
		{ 1, 0.3f, 1 },
		{ 4, 0.3f, 1 },
		{ 8, 0.3f, 2 },
		{ 16, 0.3f, 4 },
		{ 2, 0.75f, 1 },
		{ 4, 0.75f, 3 },
		{ 8, 0.75f, 6 },
		{ 1, 1.0f, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.threads) + " threads, ratio " + std::to_string(c.ratio));
		make_pool(c.threads, c.ratio);
		EXPECT_EQ(pool->get_thread_count(), uint32_t(c.threads));
		EXPECT_EQ(pool->get_low_priority_limit(), c.limit);
		memdelete(pool);
		pool = nullptr;
	}
}

TEST_F(WorkerThreadPoolTest, SecondInitReportsAndChangesNothing) {
	make_pool(2, 0.75f);
	pool->init(6, 0.3f);
	EXPECT_EQ(take_reports(), (std::vector<Report>{ { "Condition \"threads.size() > 0\" is true.", "" } }));
	EXPECT_EQ(pool->get_thread_count(), 2u);
	EXPECT_EQ(pool->get_low_priority_limit(), 1u);
}

// Many small tasks from the main thread: each runs exactly once, on a pool
// thread, and every wait returns OK and forgets the task.
TEST_F(WorkerThreadPoolTest, TasksRunOnceAndAreForgottenAfterTheWait) {
	make_pool(4);
	constexpr int COUNT = 200;
	struct Slot {
		std::atomic<uint32_t> runs = 0;
		std::atomic<int32_t> thread_index = -2;
		WorkerThreadPool *pool = nullptr;
	};
	std::vector<Slot> slots(COUNT);
	std::vector<WorkerThreadPool::TaskID> ids;
	for (Slot &slot : slots) {
		slot.pool = pool;
		ids.push_back(pool->add_native_task([](void *p_slot) {
			Slot *s = static_cast<Slot *>(p_slot);
			s->runs.fetch_add(1);
			s->thread_index.store(s->pool->get_thread_index());
		},
				&slot, (&slot - slots.data()) % 2 == 0, "small"));
	}
	for (int i = 1; i < COUNT; i++) {
		EXPECT_EQ(ids[i], ids[i - 1] + 1); // One counter, taken once per task.
	}
	for (WorkerThreadPool::TaskID id : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	for (const Slot &slot : slots) {
		EXPECT_EQ(slot.runs.load(), 1u);
		EXPECT_GE(slot.thread_index.load(), 0);
		EXPECT_LT(slot.thread_index.load(), 4);
	}
	EXPECT_TRUE(take_reports().empty());

	EXPECT_EQ(pool->wait_for_task_completion(ids[0]), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(pool->is_task_completed(ids[0]));
	EXPECT_EQ(take_reports(), (std::vector<Report>{
									  { "Method/function failed. Returning: ERR_INVALID_PARAMETER", "Invalid Task ID" },
									  { "Method/function failed. Returning: false", "Invalid Task ID" },
							  }));
	EXPECT_EQ(pool->get_thread_index(), -1);
	EXPECT_EQ(pool->get_caller_task_id(), WorkerThreadPool::INVALID_TASK_ID);
}

TEST_F(WorkerThreadPoolTest, UnknownIdsReportAndReturnTheirDefaults) {
	make_pool(1);
	const int64_t unknown = 4242;
	pool->notify_yield_over(unknown);
	EXPECT_FALSE(pool->is_task_completed(unknown));
	EXPECT_EQ(pool->wait_for_task_completion(unknown), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(pool->is_group_task_completed(unknown));
	EXPECT_EQ(pool->get_group_processed_element_count(unknown), 0u);
	pool->wait_for_group_task_completion(unknown);
	EXPECT_EQ(pool->add_native_group_task(HitCounter::count_element, nullptr, -1), WorkerThreadPool::INVALID_TASK_ID);
	pool->yield();
	EXPECT_EQ(take_reports(), (std::vector<Report>{
									  { "Method/function failed.", "Invalid Task ID." },
									  { "Method/function failed. Returning: false", "Invalid Task ID" },
									  { "Method/function failed. Returning: ERR_INVALID_PARAMETER", "Invalid Task ID" },
									  { "Method/function failed. Returning: false", "Invalid Group ID" },
									  { "Method/function failed. Returning: 0", "Invalid Group ID" },
									  { "Method/function failed.", "Invalid Group ID." },
									  { "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID", "" },
									  { "Condition \"th_index == -1\" is true.", "This function can only be called from a worker thread." },
							  }));
}

// Without threads every task and group runs inside the adder, on the calling
// thread, and is complete when its id comes back.
TEST_F(WorkerThreadPoolTest, PoolWithoutThreadsRunsWorkOnTheCaller) {
	make_pool(0);
	const Thread::ID caller = Thread::get_caller_id();
	Thread::ID ran_on = 0;
	WorkerThreadPool::TaskID seen_id = 99;
	const WorkerThreadPool::TaskID id = pool->add_task(make_callable([&](const Variant **, int) {
		ran_on = Thread::get_caller_id();
		seen_id = pool->get_caller_task_id();
	}));
	EXPECT_EQ(ran_on, caller);
	EXPECT_EQ(seen_id, WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_TRUE(pool->is_task_completed(id));
	// Completed already: notifying does nothing and reports nothing.
	pool->notify_yield_over(id);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);

	HitCounter counter(50);
	const WorkerThreadPool::GroupID group = pool->add_native_group_task(HitCounter::count_element, &counter, 50);
	EXPECT_TRUE(counter.each_exactly_once());
	EXPECT_TRUE(pool->is_group_task_completed(group));
	EXPECT_EQ(pool->get_group_processed_element_count(group), 50u);
	pool->wait_for_group_task_completion(group);
	EXPECT_TRUE(take_reports().empty());
}

// A task starts without node access whatever its thread had, and what it
// changes is undone when it returns (here on the adding thread itself).
TEST_F(WorkerThreadPoolTest, TaskStartsWithoutNodeAccessAndRestoresIt) {
	make_pool(0);
	const bool saved = is_current_thread_safe_for_nodes();
	set_current_thread_safe_for_nodes(true);
	bool seen = true;
	const WorkerThreadPool::TaskID id = pool->add_task(make_callable([&](const Variant **, int) {
		seen = is_current_thread_safe_for_nodes();
		set_current_thread_safe_for_nodes(true);
	}));
	EXPECT_FALSE(seen);
	EXPECT_TRUE(is_current_thread_safe_for_nodes());
	set_current_thread_safe_for_nodes(false);
	pool->add_task(make_callable([](const Variant **, int) { set_current_thread_safe_for_nodes(true); }));
	EXPECT_FALSE(is_current_thread_safe_for_nodes());
	set_current_thread_safe_for_nodes(saved);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(pool->wait_for_task_completion(id + 1), OK);
}

// One thread: a task that waits for tasks it added must run them itself
// while it waits. A wait for itself, or from a newer task for an older one
// that has not finished, is refused with ERR_BUSY; the caller's task id
// follows the nesting.
TEST_F(WorkerThreadPoolTest, TaskWaitingOnTheOnlyThreadRunsTheAwaitedWork) {
	make_pool(1);
	struct Outcome {
		WorkerThreadPool::TaskID own_id = 0, inner_seen = 0, own_after = 0;
		Error self_wait = OK, older_wait = OK;
		std::vector<Error> inner_waits;
		std::atomic<int> inner_runs = 0;
		int32_t inner_thread = -2;
	};
	Outcome out;
	const WorkerThreadPool::TaskID outer = pool->add_task(make_callable([&](const Variant **, int) {
		out.own_id = pool->get_caller_task_id();
		out.self_wait = pool->wait_for_task_completion(out.own_id);
		std::vector<WorkerThreadPool::TaskID> inner;
		for (int i = 0; i < 3; i++) {
			inner.push_back(pool->add_task(make_callable([&, i](const Variant **, int) {
				if (i == 0) {
					// The outer task is still running: waiting for it would never end.
					out.older_wait = pool->wait_for_task_completion(out.own_id);
				}
				out.inner_runs.fetch_add(1);
				out.inner_seen = pool->get_caller_task_id();
				out.inner_thread = pool->get_thread_index();
			})));
		}
		for (WorkerThreadPool::TaskID id : inner) {
			out.inner_waits.push_back(pool->wait_for_task_completion(id));
		}
		out.own_after = pool->get_caller_task_id();
	}));
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);

	EXPECT_EQ(out.own_id, outer);
	EXPECT_EQ(out.self_wait, ERR_BUSY);
	EXPECT_EQ(out.older_wait, ERR_BUSY);
	EXPECT_EQ(out.inner_waits, (std::vector<Error>{ OK, OK, OK }));
	EXPECT_EQ(out.inner_runs.load(), 3);
	EXPECT_EQ(out.inner_seen, outer + 3); // The last inner task ran nested on the same thread.
	EXPECT_EQ(out.inner_thread, 0);
	EXPECT_EQ(out.own_after, outer);
	EXPECT_TRUE(take_reports().empty());
}

// Groups: every index processed exactly once, whatever the split; the wait
// frees the group, after which every query reports.
TEST_F(WorkerThreadPoolTest, GroupsProcessEveryElementExactlyOnce) {
	struct Case {
		int32_t threads, elements, tasks_needed;
	};
	const Case cases[] = {
		{ 4, 100000, -1 },
		{ 4, 3, 8 },
		{ 3, 1, 1 },
		{ 2, 0, -1 },
		{ 0, 20, -1 },
		{ 2, 10, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.elements) + " elements, " + std::to_string(c.tasks_needed) + " tasks");
		make_pool(c.threads);
		HitCounter counter(size_t(c.elements));
		const WorkerThreadPool::GroupID id = pool->add_native_group_task(HitCounter::count_element, &counter, c.elements, c.tasks_needed, true, "count");
		ASSERT_NE(id, WorkerThreadPool::INVALID_TASK_ID);
		const uint32_t seen = pool->get_group_processed_element_count(id);
		EXPECT_LE(seen, uint32_t(c.elements));
		pool->wait_for_group_task_completion(id);
		EXPECT_TRUE(counter.each_exactly_once());
		EXPECT_TRUE(take_reports().empty());

		EXPECT_FALSE(pool->is_group_task_completed(id));
		pool->wait_for_group_task_completion(id);
		EXPECT_EQ(take_reports(), (std::vector<Report>{
										  { "Method/function failed. Returning: false", "Invalid Group ID" },
										  { "Method/function failed.", "Invalid Group ID." },
								  }));
		drain_and_delete_pool();
		EXPECT_TRUE(take_reports().empty());
	}
}

TEST_F(WorkerThreadPoolTest, EmptyGroupIsCompletedWhenAdded) {
	make_pool(2);
	const WorkerThreadPool::GroupID id = pool->add_native_group_task(HitCounter::count_element, nullptr, 0);
	EXPECT_TRUE(pool->is_group_task_completed(id));
	EXPECT_EQ(pool->get_group_processed_element_count(id), 0u);
	pool->wait_for_group_task_completion(id);
	EXPECT_TRUE(take_reports().empty());
}

// A callable group receives each index as an integer; inside, the caller's
// group id is the group and its task id is none.
TEST_F(WorkerThreadPoolTest, CallableGroupSeesIndexAndGroupId) {
	make_pool(3);
	constexpr int32_t ELEMENTS = 64;
	std::vector<std::atomic<int>> hits(ELEMENTS);
	std::atomic<int64_t> wrong_group = 0, wrong_task = 0, wrong_type = 0;
	std::atomic<int64_t> group_id = -2;
	Semaphore id_known;
	const WorkerThreadPool::GroupID id = pool->add_group_task(make_callable([&](const Variant **p_args, int p_count) {
		if (p_count != 1 || p_args[0]->get_type() != Variant::INT) {
			wrong_type.fetch_add(1);
			return;
		}
		hits[int64_t(*p_args[0])].fetch_add(1);
		if (pool->get_caller_task_id() != WorkerThreadPool::INVALID_TASK_ID) {
			wrong_task.fetch_add(1);
		}
		const int64_t mine = pool->get_caller_group_id();
		id_known.wait();
		if (mine != group_id.load()) {
			wrong_group.fetch_add(1);
		}
		id_known.post();
	}),
			ELEMENTS);
	group_id.store(id);
	id_known.post();
	pool->wait_for_group_task_completion(id);
	for (const std::atomic<int> &h : hits) {
		EXPECT_EQ(h.load(), 1);
	}
	EXPECT_EQ(wrong_type.load(), 0);
	EXPECT_EQ(wrong_task.load(), 0);
	EXPECT_EQ(wrong_group.load(), 0);
	EXPECT_EQ(pool->get_caller_group_id(), WorkerThreadPool::INVALID_TASK_ID);
}

// Typed task data: by-value parameters get a copy, reference parameters the
// stored value; the pool deletes the data once (after run, or after the last
// element of a group).
struct Tracked {
	static std::atomic<int> alive;
	std::string text;
	Tracked(const char *p_text) :
			text(p_text) { alive.fetch_add(1); }
	Tracked(const Tracked &p_other) :
			text(p_other.text) { alive.fetch_add(1); }
	~Tracked() { alive.fetch_sub(1); }
};
std::atomic<int> Tracked::alive = 0;

struct MemberTarget {
	std::string by_value_seen;
	const Tracked *by_reference_seen = nullptr;
	std::vector<std::atomic<int>> elements = std::vector<std::atomic<int>>(32);
	std::atomic<int> const_calls = 0;

	void take_copy(Tracked p_value) { by_value_seen = p_value.text + "!"; }
	void take_reference(Tracked &p_value) { by_reference_seen = &p_value; }
	void element(uint32_t p_index, const Tracked &p_value) {
		if (p_value.text == "group") {
			elements[p_index].fetch_add(1);
		}
	}
	void const_element(int p_index, void *p_null) const {
		if (p_null == nullptr && p_index >= 0) {
			const_cast<MemberTarget *>(this)->const_calls.fetch_add(1);
		}
	}
};

TEST_F(WorkerThreadPoolTest, MemberTasksCallTheTargetAndFreeTheirData) {
	make_pool(2);
	MemberTarget target;
	const int alive_before = Tracked::alive.load();
	const WorkerThreadPool::TaskID by_value = pool->add_member_task(&target, &MemberTarget::take_copy, Tracked("copy"));
	const WorkerThreadPool::TaskID by_reference = pool->add_member_task(&target, &MemberTarget::take_reference, Tracked("ref"), true, "reference");
	EXPECT_EQ(pool->wait_for_task_completion(by_value), OK);
	EXPECT_EQ(pool->wait_for_task_completion(by_reference), OK);
	EXPECT_EQ(target.by_value_seen, "copy!");
	EXPECT_NE(target.by_reference_seen, nullptr);

	const WorkerThreadPool::GroupID group = pool->add_member_group_task(&target, &MemberTarget::element, Tracked("group"), 32);
	const MemberTarget &const_target = target;
	const WorkerThreadPool::GroupID const_group = pool->add_member_group_task(&const_target, &MemberTarget::const_element, nullptr, 5, 2);
	pool->wait_for_group_task_completion(group);
	pool->wait_for_group_task_completion(const_group);
	for (const std::atomic<int> &e : target.elements) {
		EXPECT_EQ(e.load(), 1);
	}
	EXPECT_EQ(target.const_calls.load(), 5);
	EXPECT_EQ(Tracked::alive.load(), alive_before);

	// A group of no elements frees its data at once, and so does a refused one.
	const WorkerThreadPool::GroupID empty = pool->add_member_group_task(&target, &MemberTarget::element, Tracked("unused"), 0);
	EXPECT_EQ(Tracked::alive.load(), alive_before);
	pool->wait_for_group_task_completion(empty);
	EXPECT_EQ(pool->add_member_group_task(&target, &MemberTarget::element, Tracked("refused"), -3), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(Tracked::alive.load(), alive_before);
	EXPECT_EQ(take_reports(), (std::vector<Report>{ { "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID", "" } }));
}

// With 2 threads and ratio 0.3 one low-priority task runs at a time: while
// the first one blocks, the next ones stay held back even though a thread is
// idle, and high-priority work still runs. Finishing promotes them in order.
TEST_F(WorkerThreadPoolTest, LowPriorityTasksAreHeldBackByTheLimit) {
	make_pool(2, 0.3f);
	ASSERT_EQ(pool->get_low_priority_limit(), 1u);
	Semaphore started, gate;
	std::mutex order_mutex;
	std::vector<int> order;
	std::atomic<int> running = 0, max_running = 0;
	auto low_task = [&](int p_tag, bool p_block) {
		return make_callable([&, p_tag, p_block](const Variant **, int) {
			const int now = running.fetch_add(1) + 1;
			int seen = max_running.load();
			while (now > seen && !max_running.compare_exchange_weak(seen, now)) {
			}
			{
				std::lock_guard<std::mutex> guard(order_mutex);
				order.push_back(p_tag);
			}
			if (p_block) {
				started.post();
				gate.wait();
			}
			running.fetch_sub(1);
		});
	};
	const WorkerThreadPool::TaskID first = pool->add_task(low_task(1, true));
	started.wait();
	const WorkerThreadPool::TaskID second = pool->add_task(low_task(2, false));
	const WorkerThreadPool::TaskID third = pool->add_task(low_task(3, false));
	const WorkerThreadPool::TaskID high = pool->add_task(make_callable([](const Variant **, int) {}), true);
	EXPECT_EQ(pool->wait_for_task_completion(high), OK);
	EXPECT_FALSE(pool->is_task_completed(second));
	EXPECT_FALSE(pool->is_task_completed(third));

	gate.post();
	EXPECT_EQ(pool->wait_for_task_completion(first), OK);
	EXPECT_EQ(pool->wait_for_task_completion(second), OK);
	EXPECT_EQ(pool->wait_for_task_completion(third), OK);
	EXPECT_EQ(order, (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(max_running.load(), 1);
}

// A low-priority task that waits for a held-back low-priority task lets it
// in; otherwise the two would wait for each other forever.
TEST_F(WorkerThreadPoolTest, WaitingLowPriorityTaskPromotesTheNextOne) {
	make_pool(2, 0.3f);
	std::atomic<bool> inner_ran = false;
	Error inner_wait = FAILED;
	const WorkerThreadPool::TaskID outer = pool->add_task(make_callable([&](const Variant **, int) {
		const WorkerThreadPool::TaskID inner = pool->add_task(make_callable([&](const Variant **, int) { inner_ran.store(true); }));
		inner_wait = pool->wait_for_task_completion(inner);
	}));
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
	EXPECT_EQ(inner_wait, OK);
	EXPECT_TRUE(inner_ran.load());
}

// A yielding task returns from each yield once notified, and a notification
// that arrives before the task starts is kept for its first yield.
TEST_F(WorkerThreadPoolTest, YieldReturnsAfterEachNotification) {
	make_pool(1);
	Semaphore blocker_gate, round_done;
	std::atomic<int> rounds = 0;
	const WorkerThreadPool::TaskID blocker = pool->add_task(make_callable([&](const Variant **, int) { blocker_gate.wait(); }));
	const WorkerThreadPool::TaskID yielder = pool->add_task(make_callable([&](const Variant **, int) {
		for (int i = 0; i < 3; i++) {
			pool->yield();
			rounds.fetch_add(1);
			round_done.post();
		}
	}));
	// The only thread is busy: this notice waits on the task until it starts.
	pool->notify_yield_over(yielder);
	blocker_gate.post();
	round_done.wait();
	EXPECT_EQ(rounds.load(), 1);
	for (int i = 2; i <= 3; i++) {
		pool->notify_yield_over(yielder);
		round_done.wait();
		EXPECT_EQ(rounds.load(), i);
	}
	EXPECT_EQ(pool->wait_for_task_completion(yielder), OK);
	EXPECT_EQ(pool->wait_for_task_completion(blocker), OK);
	EXPECT_TRUE(take_reports().empty());
}

// A pool without threads gets one for its pump task, and that thread runs
// ordinary tasks while the pump task yields.
TEST_F(WorkerThreadPoolTest, PumpTaskThreadRunsOtherWorkWhileItYields) {
	make_pool(0);
	std::atomic<bool> stop = false;
	std::atomic<int32_t> pump_thread = -2, work_thread = -2;
	const WorkerThreadPool::TaskID pump = pool->add_task(make_callable([&](const Variant **, int) {
		pump_thread.store(pool->get_thread_index());
		while (!stop.load()) {
			pool->yield();
		}
	}),
			false, "test pump", true);
	EXPECT_EQ(pool->get_thread_count(), 1u);
	const WorkerThreadPool::TaskID work = pool->add_task(make_callable([&](const Variant **, int) {
		work_thread.store(pool->get_thread_index());
	}));
	EXPECT_EQ(pool->wait_for_task_completion(work), OK);
	EXPECT_EQ(work_thread.load(), 0);
	stop.store(true);
	pool->notify_yield_over(pump);
	EXPECT_EQ(pool->wait_for_task_completion(pump), OK);
	EXPECT_EQ(pump_thread.load(), 0);
}

// Every pump task beyond the thread count adds a thread, so pump tasks never
// take every thread; a yielding pump thread leaves new pump tasks to others.
TEST_F(WorkerThreadPoolTest, PumpTasksGrowThePoolAndNeverNest) {
	make_pool(2);
	constexpr int PUMPS = 4;
	std::atomic<bool> stop = false;
	Semaphore started;
	std::vector<std::atomic<int32_t>> thread_of(PUMPS);
	std::vector<WorkerThreadPool::TaskID> pumps;
	std::vector<uint32_t> counts;
	for (int i = 0; i < PUMPS; i++) {
		thread_of[i].store(-1);
		pumps.push_back(pool->add_task(make_callable([&, i](const Variant **, int) {
			thread_of[i].store(pool->get_thread_index());
			started.post();
			while (!stop.load()) {
				pool->yield();
			}
		}),
				false, "pump", true));
		counts.push_back(pool->get_thread_count());
	}
	EXPECT_EQ(counts, (std::vector<uint32_t>{ 2, 3, 4, 5 }));
	// All running at once, so each must have a thread of its own.
	for (int i = 0; i < PUMPS; i++) {
		started.wait();
	}

	stop.store(true);
	for (WorkerThreadPool::TaskID id : pumps) {
		pool->notify_yield_over(id);
	}
	for (WorkerThreadPool::TaskID id : pumps) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	std::vector<int32_t> seen;
	for (const std::atomic<int32_t> &t : thread_of) {
		EXPECT_GE(t.load(), 0);
		for (int32_t other : seen) {
			EXPECT_NE(t.load(), other);
		}
		seen.push_back(t.load());
	}
}

TEST_F(WorkerThreadPoolTest, PumpTaskBeyondTheReservedThreadsIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
			{
				WorkerThreadPool *doomed = memnew(WorkerThreadPool(false));
				doomed->init(5);
				for (int i = 0; i < 5; i++) {
					doomed->add_task(make_callable([](const Variant **, int) {}), false, "pump", true);
				}
			},
			"Reserve trick for worker thread pool failed. Crashing.");
}

// The shutdown names every low-priority task that never started, in queue
// order, and drops them.
TEST_F(WorkerThreadPoolTest, ShutdownReportsHeldBackTasks) {
	make_pool(2, 0.3f);
	Semaphore started, gate;
	std::atomic<int> later_runs = 0;
	const WorkerThreadPool::TaskID blocking = pool->add_task(make_callable([&](const Variant **, int) {
		started.post();
		gate.wait();
	}));
	started.wait();
	pool->add_task(make_callable([&](const Variant **, int) { later_runs.fetch_add(1); }), false, "second");
	pool->add_task(make_callable([&](const Variant **, int) { later_runs.fetch_add(1); }), false, "third");
	(void)blocking;

	// The blocking task may only end once both lines are out, or it would
	// promote the held-back ones first.
	on_error_line = [&]() {
		if (error_lines.size() == 2) {
			gate.post();
		}
	};
	pool->shutdown();
	on_error_line = nullptr;
	EXPECT_EQ(error_lines, (std::vector<std::string>{ "Task waiting was never re-claimed: second", "Task waiting was never re-claimed: third" }));
	EXPECT_EQ(later_runs.load(), 0);
	EXPECT_EQ(pool->get_thread_count(), 0u);
}

std::atomic<int> languages_entered = 0;
std::atomic<int> languages_left = 0;

// Detaching waits until every thread has been idle once and has left the
// script languages; threads enter them around their tasks.
TEST_F(WorkerThreadPoolTest, DetachLanguagesLetsEveryThreadLeave) {
	languages_entered.store(0);
	languages_left.store(0);
	WorkerThreadPool::script_thread_enter_func = []() { languages_entered.fetch_add(1); };
	WorkerThreadPool::script_thread_exit_func = []() { languages_left.fetch_add(1); };
	make_pool(3);
	const WorkerThreadPool::TaskID id = pool->add_task(make_callable([](const Variant **, int) {}));
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_GE(languages_entered.load(), 1);
	pool->detach_languages();
	EXPECT_EQ(languages_left.load(), 3);
	// Detaching happens once per pool: delete it here instead of draining it again.
	memdelete(pool);
	pool = nullptr;
}

TEST_F(WorkerThreadPoolTest, UnlockAllowanceZoneSlots) {
	BinaryMutex a, b, c;
	ReleasableMutexLock<BinaryMutex> hold_a(a);
	ReleasableMutexLock<BinaryMutex> hold_b(b);
	ReleasableMutexLock<BinaryMutex> hold_c(c);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(hold_a), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(hold_a), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(hold_b), 1u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(hold_c), 0xFFFFFFFFu);
	EXPECT_EQ(take_reports(), (std::vector<Report>{ { "Method/function failed. Returning: 0xffffffffU", "No more unlockable lock slots available. Engine bug." } }));
	WorkerThreadPool::thread_leave_unlock_allowance_zone(0);
	// Still registered once: c must not get slot 0 yet.
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(hold_c), 0xFFFFFFFFu);
	take_reports();
	WorkerThreadPool::thread_leave_unlock_allowance_zone(0);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(hold_c), 0u);
	WorkerThreadPool::thread_leave_unlock_allowance_zone(0);
	WorkerThreadPool::thread_leave_unlock_allowance_zone(1);
	EXPECT_TRUE(take_reports().empty());
}

// A thread that holds a lock in a zone and waits for a group in the main
// pool lets the group's work take that lock meanwhile.
TEST_F(WorkerThreadPoolTest, MainPoolReleasesZoneLocksDuringAGroupWait) {
	make_pool(2, 0.3f, true);
	ASSERT_EQ(WorkerThreadPool::get_singleton(), pool);
	BinaryMutex shared;
	std::atomic<int> locked_runs = 0;
	struct Data {
		BinaryMutex *mutex;
		std::atomic<int> *runs;
	} data = { &shared, &locked_runs };
	{
		ReleasableMutexLock<BinaryMutex> hold(shared);
		const uint32_t slot = WorkerThreadPool::_thread_enter_unlock_allowance_zone(hold);
		ASSERT_EQ(slot, 0u);
		const WorkerThreadPool::GroupID id = pool->add_native_group_task([](void *p_data, uint32_t) {
			Data *d = static_cast<Data *>(p_data);
			MutexLock<BinaryMutex> guard(*d->mutex);
			d->runs->fetch_add(1);
		},
				&data, 8);
		pool->wait_for_group_task_completion(id);
		EXPECT_TRUE(hold.is_held());
		WorkerThreadPool::thread_leave_unlock_allowance_zone(slot);
	}
	EXPECT_EQ(locked_runs.load(), 8);
}

TEST_F(WorkerThreadPoolTest, NamedPoolsAreCreatedOnceAndNotMain) {
	make_pool(1, 0.3f, true);
	WorkerThreadPool *named = WorkerThreadPool::get_pool_by_name("wtp_test_pool");
	ASSERT_NE(named, nullptr);
	EXPECT_NE(named, pool);
	EXPECT_EQ(WorkerThreadPool::get_pool_by_name("wtp_test_pool"), named);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), pool);
	EXPECT_GE(named->get_thread_count(), 1u);
	const WorkerThreadPool::TaskID id = named->add_task(make_callable([](const Variant **, int) {}));
	EXPECT_EQ(named->wait_for_task_completion(id), OK);
	// Deleting the main pool deletes the named ones with it.
	memdelete(pool);
	pool = nullptr;
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
}

TEST_F(WorkerThreadPoolTest, ScriptFacingMethods) {
	make_pool(0);
	const std::vector<std::string> expected = {
		"add_task(action: Callable, high_priority: bool = false, description: String = ) -> int",
		"is_task_completed(task_id: int) -> bool const",
		"wait_for_task_completion(task_id: int) -> int",
		"get_caller_task_id() -> int const",
		"add_group_task(action: Callable, elements: int, tasks_needed: int = -1, high_priority: bool = false, description: String = ) -> int",
		"is_group_task_completed(group_id: int) -> bool const",
		"get_group_processed_element_count(group_id: int) -> int const",
		"wait_for_group_task_completion(group_id: int)",
		"get_caller_group_id() -> int const",
	};
	EXPECT_EQ(bound_methods_of("WorkerThreadPool"), expected);
}

} // namespace
