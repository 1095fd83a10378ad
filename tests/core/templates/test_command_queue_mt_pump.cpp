#include "core/templates/command_queue_mt.h"

#include "core/error/error_macros.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"
#include "tests/core/variant/function_callable.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {


// An owner that serves its queue from a pump task of the main pool, the way
// the threaded servers do. The served state is touched only by commands, so
// only on the serving thread.
class PumpedServer {
	CommandQueueMT queue;
	WorkerThreadPool::TaskID pump_task = WorkerThreadPool::INVALID_TASK_ID;
	bool exit = false;

	void _thread_loop() {
		while (!exit) {
			WorkerThreadPool::get_singleton()->yield();
			queue.flush();
		}
	}
	void _record_serving_thread() {
		serving_thread = Thread::get_caller_id();
		serving_index = WorkerThreadPool::get_singleton()->get_thread_index();
		serving_task = WorkerThreadPool::get_singleton()->get_caller_task_id();
	}
	void _append(int p_producer, int p_sequence) { log.emplace_back(p_producer, p_sequence); }
	int _count() const { return int(log.size()); }
	void _finish_served() { finished = true; }
	void _set_exit() { exit = true; }

public:
	std::vector<std::pair<int, int>> log;
	Thread::ID serving_thread = 0;
	int32_t serving_index = -2;
	WorkerThreadPool::TaskID serving_task = -2;
	bool finished = false;

	void start() {
		pump_task = WorkerThreadPool::get_singleton()->add_task(make_function_callable([this](const Variant **, int, Callable::CallError &) {
			_thread_loop();
			return Variant();
		}), true, "Test server pump task", true);
		queue.set_pump_task(pump_task);
		queue.push(this, &PumpedServer::_record_serving_thread);
	}
	void append(int p_producer, int p_sequence) { queue.push(this, &PumpedServer::_append, p_producer, p_sequence); }
	int count_synced() {
		int count = -1;
		queue.push_with_result(this, &PumpedServer::_count, &count);
		return count;
	}
	void sync() { queue.barrier(); }
	// Pushes the finish and the exit, then waits for the pump task to end.
	Error finish() {
		queue.push(this, &PumpedServer::_finish_served);
		queue.push(this, &PumpedServer::_set_exit);
		return WorkerThreadPool::get_singleton()->wait_for_task_completion(pump_task);
	}
	WorkerThreadPool::TaskID get_pump_task() const { return pump_task; }
	CommandQueueMT &get_queue() { return queue; }
};

class CommandQueueMTPumpTest : public ObjectModelTest {
	ErrorHandlerList handler;
	bool saved_printing_ready = false;

	static void _record(void *p_self, const char *, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		CommandQueueMTPumpTest *self = static_cast<CommandQueueMTPumpTest *>(p_self);
		std::lock_guard<std::mutex> guard(self->report_mutex);
		self->reports.push_back(std::string(p_error) + " | " + p_message);
	}

protected:
	WorkerThreadPool *pool = nullptr;
	std::mutex report_mutex;
	std::vector<std::string> reports;

	void make_main_pool(int32_t p_threads) {
		pool = memnew(WorkerThreadPool(true));
		pool->init(p_threads);
	}

	void SetUp() override {
		ObjectModelTest::SetUp();
		saved_printing_ready = os_printing_ready;
		os_printing_ready = true;
		handler.errfunc = _record;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	void TearDown() override {
		if (pool) {
			memdelete(pool);
			pool = nullptr;
		}
		remove_error_handler(&handler);
		os_printing_ready = saved_printing_ready;
		ObjectModelTest::TearDown();
	}
};

// Several producers push while the pump task serves the queue; every
// command runs once, on the pump task's thread, in each producer's order.
// A pool without threads grows one for the pump.
TEST_F(CommandQueueMTPumpTest, PumpTaskServesPushesFromSeveralThreads) {
	for (int32_t threads : { 2, 0 }) {
		SCOPED_TRACE(std::to_string(threads) + " pool threads");
		make_main_pool(threads);
		PumpedServer server;
		server.start();

		constexpr int PRODUCERS = 4;
		constexpr int PUSHES = 300;
		std::vector<std::thread> producers;
		for (int p = 0; p < PRODUCERS; p++) {
			producers.emplace_back([&server, p]() {
				for (int i = 0; i < PUSHES; i++) {
					server.append(p, i);
				}
			});
		}
		// A synchronous call from the main thread meanwhile sees a consistent count.
		const int midway = server.count_synced();
		EXPECT_GE(midway, 0);
		EXPECT_LE(midway, PRODUCERS * PUSHES);
		for (std::thread &t : producers) {
			t.join();
		}
		server.sync();
		EXPECT_EQ(server.count_synced(), PRODUCERS * PUSHES);

		std::vector<int> next(PRODUCERS, 0);
		bool in_order = true;
		for (const std::pair<int, int> &entry : server.log) {
			in_order = in_order && entry.second == next[entry.first];
			next[entry.first]++;
		}
		EXPECT_TRUE(in_order);
		EXPECT_EQ(next, std::vector<int>(PRODUCERS, PUSHES));

		EXPECT_NE(server.serving_thread, Thread::get_caller_id());
		EXPECT_GE(server.serving_index, 0);
		EXPECT_EQ(server.serving_task, server.get_pump_task());

		EXPECT_EQ(server.finish(), OK);
		EXPECT_TRUE(server.finished);
		{
			std::lock_guard<std::mutex> guard(report_mutex);
			EXPECT_TRUE(reports.empty());
		}
		memdelete(pool);
		pool = nullptr;
	}
}

// Once the pump task is gone, a push still queues its command; waking the
// forgotten task only reports. The command runs at the next flush.
TEST_F(CommandQueueMTPumpTest, PushAfterThePumpEndedReportsAndStillQueues) {
	make_main_pool(1);
	PumpedServer server;
	server.start();
	ASSERT_EQ(server.finish(), OK);

	server.append(7, 0);
	{
		std::lock_guard<std::mutex> guard(report_mutex);
		EXPECT_EQ(reports, std::vector<std::string>{ "Method/function failed. | Invalid Task ID." });
	}
	EXPECT_TRUE(server.log.empty());
	server.get_queue().flush();
	EXPECT_EQ(server.log, (std::vector<std::pair<int, int>>{ { 7, 0 } }));
}

// Without a pump task pushes wake nobody, even with a main pool around.
TEST_F(CommandQueueMTPumpTest, QueueWithoutPumpTaskNotifiesNobody) {
	make_main_pool(1);
	CommandQueueMT queue;
	int runs = 0;
	struct Target {
		int *runs;
		void run() { (*runs)++; }
	} target = { &runs };
	queue.push(&target, &Target::run);
	EXPECT_EQ(runs, 0);
	queue.flush();
	EXPECT_EQ(runs, 1);
	std::lock_guard<std::mutex> guard(report_mutex);
	EXPECT_TRUE(reports.empty());
}

} // namespace
