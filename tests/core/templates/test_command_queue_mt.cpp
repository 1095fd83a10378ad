#include "core/templates/command_queue_mt.h"

#include "core/os/memory.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A value owning one heap integer. Copies duplicate it, moves take it over and
// leave the source empty, destruction frees it: a double destruction or a
// lost one shows up under the sanitizers and in `live`.
struct Owned {
	static inline std::atomic<int> copies = 0;
	static inline std::atomic<int> live = 0;

	int *value = nullptr;

	static void reset_counters() {
		copies = 0;
		live = 0;
	}

	Owned() = default;
	explicit Owned(int p_value) :
			value(memnew(int(p_value))) { live++; }
	Owned(const Owned &p_other) {
		copies++;
		if (p_other.value) {
			value = memnew(int(*p_other.value));
			live++;
		}
	}
	Owned(Owned &&p_other) noexcept :
			value(std::exchange(p_other.value, nullptr)) {}
	Owned &operator=(Owned &&p_other) noexcept {
		if (this != &p_other) {
			_release();
			value = std::exchange(p_other.value, nullptr);
		}
		return *this;
	}
	Owned &operator=(const Owned &p_other) {
		Owned copy(p_other);
		return *this = std::move(copy);
	}
	~Owned() { _release(); }

	int get() const { return value ? *value : -1; }

private:
	void _release() {
		if (value) {
			memdelete(value);
			value = nullptr;
			live--;
		}
	}
};

// A command target recording what it was called with.
class Recorder {
	mutable std::mutex mutex;
	std::vector<int> calls;

public:
	void record(int p_value) {
		std::lock_guard<std::mutex> guard(mutex);
		calls.push_back(p_value);
	}
	void record_pair(int p_producer, int p_sequence) { record(p_producer * 1000000 + p_sequence); }
	void take_by_value(Owned p_owned) { record(p_owned.get()); }
	void take_by_const_ref(const Owned &p_owned) { record(p_owned.get()); }
	Owned make_owned(int p_value) { return Owned(p_value); }
	float half(int p_value) const { return float(p_value) / 2.0f; }
	Vector<uint8_t> bytes(uint8_t p_first, int p_count) {
		Vector<uint8_t> result;
		for (int i = 0; i < p_count; i++) {
			result.push_back(uint8_t(p_first + i));
		}
		return result;
	}

	std::vector<int> get_calls() const {
		std::lock_guard<std::mutex> guard(mutex);
		return calls;
	}
	size_t count() const {
		std::lock_guard<std::mutex> guard(mutex);
		return calls.size();
	}
};

// A flusher on its own thread, as a server's pump would be, so that the test
// thread can make synchronous pushes.
class ConsumerThread {
	CommandQueueMT &queue;
	std::atomic<bool> stop = false;
	std::thread thread;

public:
	explicit ConsumerThread(CommandQueueMT &p_queue) :
			queue(p_queue), thread([this]() {
				while (!stop.load()) {
					queue.flush_when_pending();
					std::this_thread::yield();
				}
				queue.flush();
			}) {}
	~ConsumerThread() {
		stop = true;
		thread.join();
	}
};

class CommandQueueMTTest : public testing::Test {
protected:
	CommandQueueMT queue;
	Recorder recorder;

	void SetUp() override { Owned::reset_counters(); }
};

TEST_F(CommandQueueMTTest, PushesRunInOrderOnlyWhenFlushed) {
	queue.flush(); // Empty: nothing to run.
	queue.flush_when_pending();

	for (int i = 0; i < 100; i++) {
		queue.push(&recorder, &Recorder::record, i);
	}
	EXPECT_EQ(recorder.count(), 0u);

	queue.flush_when_pending();
	std::vector<int> expected;
	for (int i = 0; i < 100; i++) {
		expected.push_back(i);
	}
	EXPECT_EQ(recorder.get_calls(), expected);

	// Everything ran once: neither flush repeats a command.
	queue.flush();
	queue.flush_when_pending();
	EXPECT_EQ(recorder.get_calls(), expected);
}

TEST_F(CommandQueueMTTest, ArgumentsAreCopiedOnceAndReleasedOnce) {
	struct Case {
		const char *name;
		void (Recorder::*method)(Owned);
		void (Recorder::*const_ref_method)(const Owned &);
		bool pass_rvalue;
		int expected_copies;
	};
	const Case cases[] = {
		{ "by value, lvalue", &Recorder::take_by_value, nullptr, false, 1 },
		{ "by value, rvalue", &Recorder::take_by_value, nullptr, true, 0 },
		{ "const ref, lvalue", nullptr, &Recorder::take_by_const_ref, false, 1 },
		{ "const ref, rvalue", nullptr, &Recorder::take_by_const_ref, true, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Owned::reset_counters();
		Recorder target;
		{
			Owned argument(42);
			if (c.method) {
				if (c.pass_rvalue) {
					queue.push(&target, c.method, std::move(argument));
				} else {
					queue.push(&target, c.method, argument);
				}
			} else {
				if (c.pass_rvalue) {
					queue.push(&target, c.const_ref_method, std::move(argument));
				} else {
					queue.push(&target, c.const_ref_method, argument);
				}
			}
			// The command holds its own value, whatever happens to the caller's.
			argument = Owned(7);
		}
		EXPECT_EQ(Owned::live, 1); // Only the queued copy is left.
		queue.flush();
		EXPECT_EQ(target.get_calls(), std::vector<int>{ 42 });
		EXPECT_EQ(Owned::copies, c.expected_copies);
		EXPECT_EQ(Owned::live, 0);
	}
}

TEST_F(CommandQueueMTTest, PushAndSyncReturnsOnlyAfterItsCommandRan) {
	std::atomic<bool> producer_returned = false;
	std::atomic<bool> returned_seen_by_command = true;

	struct Probe {
		std::atomic<bool> *producer_returned;
		std::atomic<bool> *seen;
		void check(Owned p_owned) {
			seen->store(producer_returned->load());
			EXPECT_EQ(p_owned.get(), 5);
		}
	} probe{ &producer_returned, &returned_seen_by_command };

	std::thread producer([&]() {
		queue.push(&recorder, &Recorder::record, 1);
		queue.push_and_sync(&probe, &Probe::check, Owned(5));
		producer_returned = true;
		// Everything queued before the synchronous push ran before it.
		EXPECT_EQ(recorder.get_calls(), std::vector<int>{ 1 });
	});
	while (!producer_returned.load()) {
		queue.flush_when_pending();
		std::this_thread::yield();
	}
	producer.join();
	EXPECT_FALSE(returned_seen_by_command.load());
	EXPECT_EQ(Owned::live, 0);
}

TEST_F(CommandQueueMTTest, PushWithResultStoresTheReturnedValue) {
	ConsumerThread consumer(queue);

	Owned owned(99);
	queue.push_with_result(&recorder, &Recorder::make_owned, &owned, 3);
	EXPECT_EQ(owned.get(), 3);
	EXPECT_EQ(Owned::live, 1); // The value held before was released.

	double half = 0.0;
	queue.push_with_result(&recorder, &Recorder::half, &half, 5);
	EXPECT_DOUBLE_EQ(half, 2.5);

	Vector<uint8_t> bytes = recorder.bytes(200, 3);
	const Vector<uint8_t> shared_before = bytes; // Keeps the old block alive to compare.
	queue.push_with_result(&recorder, &Recorder::bytes, &bytes, uint8_t(10), 4);
	ASSERT_EQ(bytes.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(bytes[i], 10 + i);
	}
	EXPECT_EQ(shared_before.size(), 3);
	EXPECT_EQ(shared_before[0], 200);
}

TEST_F(CommandQueueMTTest, ManyProducersKeepTheirOwnOrder) {
	constexpr int PRODUCERS = 4;
	constexpr int PUSHES = 2000;
	ConsumerThread consumer(queue);

	std::vector<std::thread> producers;
	for (int p = 0; p < PRODUCERS; p++) {
		producers.emplace_back([this, p]() {
			for (int i = 0; i < PUSHES; i++) {
				if (i % 250 == 249) {
					queue.push_and_sync(&recorder, &Recorder::record_pair, p, i);
					// All of this producer's earlier commands have run too.
					int mine = 0;
					for (int call : recorder.get_calls()) {
						mine += (call / 1000000 == p) ? 1 : 0;
					}
					EXPECT_EQ(mine, i + 1);
				} else {
					queue.push(&recorder, &Recorder::record_pair, p, i);
				}
			}
		});
	}
	for (std::thread &producer : producers) {
		producer.join();
	}
	queue.barrier();

	const std::vector<int> calls = recorder.get_calls();
	ASSERT_EQ(calls.size(), size_t(PRODUCERS * PUSHES));
	int next[PRODUCERS] = {};
	for (int call : calls) {
		const int producer = call / 1000000;
		ASSERT_LT(producer, PRODUCERS);
		EXPECT_EQ(call % 1000000, next[producer]);
		next[producer] = call % 1000000 + 1;
	}
}

// A command close to the largest a queue takes.
struct Big {
	uint8_t bytes[960];

	explicit Big(uint8_t p_seed) {
		for (size_t i = 0; i < sizeof(bytes); i++) {
			bytes[i] = uint8_t(p_seed + i);
		}
	}
	bool check(uint8_t p_seed) const {
		for (size_t i = 0; i < sizeof(bytes); i++) {
			if (bytes[i] != uint8_t(p_seed + i)) {
				return false;
			}
		}
		return true;
	}
};

class BigTarget {
public:
	CommandQueueMT *queue = nullptr;
	std::vector<int> seen;

	void take(const Big &p_big, int p_seed) {
		seen.push_back(p_big.check(uint8_t(p_seed)) ? p_seed : -1);
	}
	// Grows the block well past its first capacity while this command runs from its copy.
	void push_more(int p_count, Big p_big) {
		for (int i = 0; i < p_count; i++) {
			queue->push(this, &BigTarget::take, Big(uint8_t(i)), i);
		}
		seen.push_back(p_big.check(77) ? 1000 : -1);
	}
};

TEST_F(CommandQueueMTTest, LargeCommandsGrowTheBuffer) {
	BigTarget target;
	target.queue = &queue;

	// Over 64 KiB queued before a flush.
	std::vector<int> expected;
	for (int i = 0; i < 100; i++) {
		queue.push(&target, &BigTarget::take, Big(uint8_t(i)), i);
		expected.push_back(i);
	}
	// This one pushes another 200 while it runs; they run in the same flush.
	queue.push(&target, &BigTarget::push_more, 200, Big(77));
	expected.push_back(1000);
	for (int i = 0; i < 200; i++) {
		expected.push_back(i);
	}
	queue.flush();
	EXPECT_EQ(target.seen, expected);

	// The grown queue is reused from its start.
	target.seen.clear();
	queue.push(&target, &BigTarget::take, Big(3), 3);
	queue.flush();
	EXPECT_EQ(target.seen, std::vector<int>{ 3 });
}

TEST_F(CommandQueueMTTest, FlushFromInsideACommandRunsNothing) {
	CommandQueueMT other;
	Recorder other_recorder;
	other.push(&other_recorder, &Recorder::record, 9);

	struct Nested {
		CommandQueueMT *own;
		CommandQueueMT *other;
		Recorder *recorder;
		void flush_both() {
			own->flush();
			other->flush_when_pending();
			other->flush();
			recorder->record(2);
		}
	} nested{ &queue, &other, &recorder };

	queue.push(&nested, &Nested::flush_both);
	queue.push(&recorder, &Recorder::record, 3);
	queue.flush();
	EXPECT_EQ(recorder.get_calls(), (std::vector<int>{ 2, 3 }));
	EXPECT_EQ(other_recorder.count(), 0u);

	other.flush();
	EXPECT_EQ(other_recorder.get_calls(), std::vector<int>{ 9 });
}

TEST_F(CommandQueueMTTest, SecondFlusherWaitsForTheFirst) {
	std::atomic<bool> gate_entered = false;
	std::atomic<bool> gate_open = false;
	std::atomic<bool> second_returned = false;

	struct Gate {
		std::atomic<bool> *entered;
		std::atomic<bool> *open;
		void hold() {
			entered->store(true);
			while (!open->load()) {
				std::this_thread::yield();
			}
		}
	} gate{ &gate_entered, &gate_open };

	queue.push(&gate, &Gate::hold);
	queue.push(&recorder, &Recorder::record, 1);
	std::thread first([this]() { queue.flush(); });
	while (!gate_entered.load()) {
		std::this_thread::yield();
	}

	queue.push(&recorder, &Recorder::record, 2);
	std::thread second([&]() {
		queue.flush();
		second_returned = true;
		// The first flusher ran everything queued before this flush.
		EXPECT_EQ(recorder.get_calls(), (std::vector<int>{ 1, 2 }));
	});
	// Can only miss a fault, never report a false one.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_FALSE(second_returned.load());
	EXPECT_EQ(recorder.count(), 0u);

	gate_open = true;
	second.join();
	first.join();
	EXPECT_EQ(recorder.get_calls(), (std::vector<int>{ 1, 2 }));
}

TEST_F(CommandQueueMTTest, VirtualMethodsDispatchOnTheTarget) {
	struct Base {
		std::vector<int> *calls;
		virtual ~Base() = default;
		virtual void hit(int p_value) { calls->push_back(p_value); }
	};
	struct Derived : Base {
		void hit(int p_value) override { calls->push_back(-p_value); }
	};
	std::vector<int> calls;
	Derived derived;
	derived.calls = &calls;
	Base *base = &derived;

	queue.push(base, &Base::hit, 4);
	queue.flush();
	EXPECT_EQ(calls, std::vector<int>{ -4 });
}

} // namespace
