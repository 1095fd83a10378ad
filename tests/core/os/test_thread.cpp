#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Report {
	std::string function, error, message;
	ErrorHandlerType type;
};

// Records every report; the platform functions and the main role are put
// back as they were found.
class ThreadTest : public testing::Test {
protected:
	std::mutex reports_mutex;
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;

	static void _record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType p_type) {
		ThreadTest *self = static_cast<ThreadTest *>(p_userdata);
		std::lock_guard<std::mutex> lock(self->reports_mutex);
		self->reports.push_back({ p_function, p_error, p_message, p_type });
	}

	void SetUp() override {
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		Thread::set_platform_functions(Thread::PlatformFunctions());
	}
};

// Waits on another thread until told to go on.
struct Gate {
	std::atomic<bool> open{ false };
	std::atomic<bool> done{ false };

	static void wait_then_finish(void *p_gate) {
		Gate *gate = static_cast<Gate *>(p_gate);
		while (!gate->open.load()) {
			std::this_thread::yield();
		}
		gate->done.store(true);
	}
};

} // namespace

TEST_F(ThreadTest, FirstIdHandedOutIsTwo) {
	// A fresh process: nothing may have asked for an id before.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT({
		const Thread::ID first = Thread::get_caller_id();
		Thread other;
		const Thread::ID second = other.start([](void *) {}, nullptr);
		other.wait_to_finish();
		std::exit(first == 2 && second == 3 && !Thread::is_main_thread() ? 0 : 1);
	},
			testing::ExitedWithCode(0), "");
}

TEST_F(ThreadTest, CallerIdsAreDistinctAndStable) {
	constexpr int THREAD_COUNT = 8;
	struct Seen {
		Thread::ID first = 0;
		Thread::ID second = 0;
	};
	Thread threads[THREAD_COUNT];
	Seen seen[THREAD_COUNT];
	Thread::ID started[THREAD_COUNT];

	const Thread::ID own = Thread::get_caller_id();
	EXPECT_EQ(Thread::get_caller_id(), own);
	for (int i = 0; i < THREAD_COUNT; i++) {
		started[i] = threads[i].start([](void *p_seen) {
			Seen *s = static_cast<Seen *>(p_seen);
			s->first = Thread::get_caller_id();
			s->second = Thread::get_caller_id();
		},
				&seen[i]);
		EXPECT_EQ(threads[i].get_id(), started[i]);
		EXPECT_TRUE(threads[i].is_started());
	}
	for (Thread &t : threads) {
		t.wait_to_finish();
		EXPECT_FALSE(t.is_started());
		EXPECT_EQ(t.get_id(), Thread::UNASSIGNED_ID);
	}

	std::set<Thread::ID> ids = { own };
	for (int i = 0; i < THREAD_COUNT; i++) {
		EXPECT_EQ(seen[i].first, started[i]) << "a started thread runs under the id start returned";
		EXPECT_EQ(seen[i].second, started[i]);
		EXPECT_GT(started[i], own);
		ids.insert(started[i]);
	}
	EXPECT_EQ(ids.size(), size_t(THREAD_COUNT + 1));

	// A thread the engine did not start gets a fresh id when it first asks.
	Thread::ID foreign = 0;
	std::thread([&foreign] { foreign = Thread::get_caller_id(); }).join();
	EXPECT_GT(foreign, *ids.rbegin());
	EXPECT_TRUE(reports.empty());
}

TEST_F(ThreadTest, MainThreadCanBeTakenAndGivenBack) {
	const Thread::ID before = Thread::get_caller_id();
	ASSERT_NE(before, Thread::MAIN_ID);
	EXPECT_FALSE(Thread::is_main_thread());

	Thread::make_main_thread();
	Thread::make_main_thread(); // Again on the same thread: harmless.
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
	EXPECT_EQ(Thread::get_main_id(), Thread::MAIN_ID);
	EXPECT_TRUE(Thread::is_main_thread());

	Thread worker;
	bool worker_is_main = true;
	const Thread::ID highest = worker.start([](void *p_is_main) {
		*static_cast<bool *>(p_is_main) = Thread::is_main_thread();
	},
			&worker_is_main);
	worker.wait_to_finish();
	EXPECT_FALSE(worker_is_main) << "other threads are not the main thread";

	Thread::release_main_thread();
	EXPECT_FALSE(Thread::is_main_thread());
	EXPECT_GT(Thread::get_caller_id(), highest) << "the former main thread takes a fresh id";

	// Now any thread may become the main thread.
	std::thread([] {
		Thread::make_main_thread();
		EXPECT_TRUE(Thread::is_main_thread());
		Thread::release_main_thread();
	}).join();
	EXPECT_TRUE(reports.empty());
}

TEST_F(ThreadTest, TakingTheMainRoleDrawsAnIdFirst) {
	// Threads the engine did not start have no id until they use one; taking
	// and giving back the main role are such uses, each drawing once.
	Thread::ID before = 0;
	Thread::ID after_release = 0;
	Thread::ID as_main = 0;
	std::thread([&before] { before = Thread::get_caller_id(); }).join();
	std::thread([&] {
		Thread::make_main_thread();
		as_main = Thread::get_caller_id();
		Thread::release_main_thread();
		after_release = Thread::get_caller_id();
	}).join();
	EXPECT_EQ(as_main, Thread::MAIN_ID);
	EXPECT_EQ(after_release, before + 2);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ThreadTest, MainThreadMisuseIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	os_printing_ready = false; // Straight to standard error in the child.

	EXPECT_DEATH({
		Thread::make_main_thread();
		std::thread([] { Thread::make_main_thread(); }).join();
	},
			"A second thread attempted to become the main thread\\.");
	EXPECT_DEATH(Thread::release_main_thread(), "Trying to release main thread from a thread that isn't main\\.");
}

TEST_F(ThreadTest, MisuseOfAThreadObjectIsReported) {
	Thread thread;
	thread.wait_to_finish();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"id == UNASSIGNED_ID\" is true.");
	EXPECT_EQ(reports[0].message, "Attempt of waiting to finish on a thread that was never started.");
	EXPECT_EQ(reports[0].function, "wait_to_finish");

	Gate gate;
	const Thread::ID id = thread.start(Gate::wait_then_finish, &gate);
	EXPECT_EQ(thread.start(Gate::wait_then_finish, &gate), Thread::UNASSIGNED_ID);
	EXPECT_EQ(thread.get_id(), id) << "the running thread is left alone";
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[1].error, "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
	EXPECT_EQ(reports[1].message, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	EXPECT_EQ(reports[1].function, "start");
	gate.open = true;
	thread.wait_to_finish();
	EXPECT_TRUE(gate.done);

	// A thread cannot join itself.
	const Thread::ID again = thread.start([](void *p_thread) {
		static_cast<Thread *>(p_thread)->wait_to_finish();
	},
			&thread);
	EXPECT_GT(again, id) << "a joined object starts again with a new id";
	thread.wait_to_finish();
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[2].error, "Condition \"id == get_caller_id()\" is true.");
	EXPECT_EQ(reports[2].message, "Threads can't wait to finish on themselves, another thread must wait.");
}

TEST_F(ThreadTest, DestroyingARunningThreadDetachesIt) {
	Gate gate;
	{
		Thread thread;
		thread.start(Gate::wait_then_finish, &gate);
	}
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(reports[0].function, "~Thread");
	EXPECT_EQ(reports[0].message, "A Thread object is being destroyed without its completion having been realized.\nPlease call wait_to_finish() on it to ensure correct cleanup.");

	gate.open = true;
	while (!gate.done) {
		std::this_thread::yield(); // The detached thread still runs to its end.
	}
}

TEST_F(ThreadTest, PlatformFunctionsWrapEveryStartedThread) {
	static std::vector<std::string> calls;
	calls.clear();

	EXPECT_EQ(Thread::set_name("worker"), ERR_UNAVAILABLE);

	Thread::PlatformFunctions functions;
	functions.set_name = [](const String &p_name) {
		calls.push_back("name " + std::string(p_name.utf8().get_data()));
		return OK;
	};
	functions.set_priority = [](Thread::Priority p_priority) { calls.push_back("priority " + std::to_string(p_priority)); };
	functions.init = [] { calls.push_back("init"); };
	functions.wrapper = [](Thread::Callback p_callback, void *p_userdata) {
		calls.push_back("wrapper in");
		p_callback(p_userdata);
		calls.push_back("wrapper out");
	};
	functions.term = [] { calls.push_back("term"); };
	Thread::set_platform_functions(functions);

	Thread thread;
	Thread::Settings settings;
	EXPECT_EQ(settings.priority, Thread::PRIORITY_NORMAL);
	settings.priority = Thread::PRIORITY_HIGH;
	thread.start([](void *) {
		calls.push_back("callback");
		EXPECT_EQ(Thread::set_name("worker"), OK);
	},
			nullptr, settings);
	thread.wait_to_finish();

	EXPECT_EQ(calls, (std::vector<std::string>{ "priority 2", "init", "wrapper in", "callback", "name worker", "wrapper out", "term" }));
}

TEST_F(ThreadTest, SafeForNodesIsPerThread) {
	EXPECT_FALSE(is_current_thread_safe_for_nodes());
	set_current_thread_safe_for_nodes(true);
	EXPECT_TRUE(is_current_thread_safe_for_nodes());

	bool other = true;
	std::thread([&other] { other = is_current_thread_safe_for_nodes(); }).join();
	EXPECT_FALSE(other);

	set_current_thread_safe_for_nodes(false);
	EXPECT_FALSE(is_current_thread_safe_for_nodes());
}

TEST_F(ThreadTest, GlobalLockIsRecursiveAndExcludesOtherThreads) {
	Thread::global_lock();
	Thread::global_lock();

	std::atomic<bool> acquired{ false };
	std::thread other([&acquired] {
		Thread::global_lock();
		acquired = true;
		Thread::global_unlock();
	});
	for (int i = 0; i < 1000; i++) {
		std::this_thread::yield();
	}
	EXPECT_FALSE(acquired);
	Thread::global_unlock();
	for (int i = 0; i < 1000; i++) {
		std::this_thread::yield();
	}
	EXPECT_FALSE(acquired) << "still held once";
	Thread::global_unlock();
	other.join();
	EXPECT_TRUE(acquired);
}
