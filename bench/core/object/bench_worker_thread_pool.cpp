#include "core/object/worker_thread_pool.h"

#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace {

// One pool for the whole run, with one thread per processor.
WorkerThreadPool *shared_pool() {
	static WorkerThreadPool *pool = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		if (!Thread::is_main_thread()) {
			Thread::make_main_thread();
		}
		WorkerThreadPool *p = memnew(WorkerThreadPool(false));
		p->init(-1);
		return p;
	}();
	return pool;
}

uint32_t thread_count() {
	const uint32_t n = std::thread::hardware_concurrency();
	return n > 0 ? n : 1;
}

// A small task's work: a short dependent loop the optimiser can't drop.
uint64_t small_work(uint64_t p_seed) {
	uint64_t x = p_seed;
	for (int i = 0; i < 256; i++) {
		x = x * 6364136223846793005ULL + 1442695040888963407ULL;
	}
	return x;
}

struct SmallTask {
	uint64_t seed = 0;
	uint64_t result = 0;
	static void run(void *p_self) {
		SmallTask *self = static_cast<SmallTask *>(p_self);
		self->result = small_work(self->seed);
	}
};

void BM_PoolManySmallTasks(benchmark::State &p_state) {
	WorkerThreadPool *pool = shared_pool();
	const int count = int(p_state.range(0));
	std::vector<SmallTask> tasks(count);
	std::vector<WorkerThreadPool::TaskID> ids(count);
	for (auto _ : p_state) {
		for (int i = 0; i < count; i++) {
			tasks[i].seed = uint64_t(i);
			ids[i] = pool->add_native_task(&SmallTask::run, &tasks[i], true);
		}
		for (int i = 0; i < count; i++) {
			pool->wait_for_task_completion(ids[i]);
		}
		benchmark::DoNotOptimize(tasks.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * count);
}
BENCHMARK(BM_PoolManySmallTasks)->Arg(256)->Arg(4096)->UseRealTime();

// The standard library's way: one std::async per task.
void BM_StdAsyncManySmallTasks(benchmark::State &p_state) {
	const int count = int(p_state.range(0));
	std::vector<std::future<uint64_t>> futures(count);
	for (auto _ : p_state) {
		for (int i = 0; i < count; i++) {
			futures[i] = std::async(std::launch::async, small_work, uint64_t(i));
		}
		uint64_t sum = 0;
		for (int i = 0; i < count; i++) {
			sum += futures[i].get();
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * count);
}
BENCHMARK(BM_StdAsyncManySmallTasks)->Arg(256)->Arg(4096)->UseRealTime();

constexpr uint32_t GROUP_ELEMENTS = 1 << 20;

struct GroupData {
	std::vector<float> in = std::vector<float>(GROUP_ELEMENTS, 1.5f);
	std::vector<float> out = std::vector<float>(GROUP_ELEMENTS, 0.0f);
	static void element(void *p_self, uint32_t p_index) {
		GroupData *self = static_cast<GroupData *>(p_self);
		self->out[p_index] = self->in[p_index] * 2.0f + 1.0f;
	}
};

// One group over 1M elements: one atomic fetch per element hands out the work.
void BM_PoolGroupOneMillion(benchmark::State &p_state) {
	WorkerThreadPool *pool = shared_pool();
	GroupData data;
	for (auto _ : p_state) {
		const WorkerThreadPool::GroupID id = pool->add_native_group_task(&GroupData::element, &data, int32_t(GROUP_ELEMENTS), -1, true);
		pool->wait_for_group_task_completion(id);
		benchmark::DoNotOptimize(data.out.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * GROUP_ELEMENTS);
}
BENCHMARK(BM_PoolGroupOneMillion)->UseRealTime();

// The same work split into one contiguous slice per std::thread, started per run.
void BM_StdThreadFanOutOneMillion(benchmark::State &p_state) {
	GroupData data;
	const uint32_t n = thread_count();
	std::vector<std::thread> threads;
	for (auto _ : p_state) {
		threads.clear();
		for (uint32_t t = 0; t < n; t++) {
			const uint32_t begin = uint32_t(uint64_t(GROUP_ELEMENTS) * t / n);
			const uint32_t end = uint32_t(uint64_t(GROUP_ELEMENTS) * (t + 1) / n);
			threads.emplace_back([&data, begin, end]() {
				for (uint32_t i = begin; i < end; i++) {
					GroupData::element(&data, i);
				}
			});
		}
		for (std::thread &t : threads) {
			t.join();
		}
		benchmark::DoNotOptimize(data.out.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * GROUP_ELEMENTS);
}
BENCHMARK(BM_StdThreadFanOutOneMillion)->UseRealTime();

} // namespace
