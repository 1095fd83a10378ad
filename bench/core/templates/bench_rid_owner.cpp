#include "core/templates/rid_owner.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// A server's handle table, two ways: the synchronised RID allocator (locks
// for allocation and freeing, lock-free lookups) and a hash map from a
// counter to the object under one mutex. Run on 1 and 8 threads sharing one
// table.

struct Object {
	uint64_t payload = 0;
};

constexpr int BATCH = 64; // Handles made, then freed, per round.
constexpr int LOOKUP_TABLE = 100000;

struct MapTable {
	std::mutex mutex;
	std::unordered_map<uint64_t, Object *> map;
	uint64_t next_id = 1;

	uint64_t create(Object *p_object) {
		std::lock_guard<std::mutex> guard(mutex);
		const uint64_t id = next_id++;
		map.emplace(id, p_object);
		return id;
	}
	Object *get(uint64_t p_id) {
		std::lock_guard<std::mutex> guard(mutex);
		auto it = map.find(p_id);
		return it == map.end() ? nullptr : it->second;
	}
	void free(uint64_t p_id) {
		std::lock_guard<std::mutex> guard(mutex);
		map.erase(p_id);
	}
};

Object shared_object;

RID_PtrOwner<Object, true> &create_owner() {
	static RID_PtrOwner<Object, true> owner(65536, 1 << 22);
	return owner;
}
MapTable &create_map() {
	static MapTable table;
	return table;
}

void BM_CreateFree_RIDOwner(benchmark::State &p_state) {
	RID_PtrOwner<Object, true> &owner = create_owner();
	RID rids[BATCH];
	for (auto _ : p_state) {
		for (int i = 0; i < BATCH; i++) {
			rids[i] = owner.create_rid(&shared_object);
		}
		for (int i = 0; i < BATCH; i++) {
			owner.free(rids[i]);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * BATCH);
}
BENCHMARK(BM_CreateFree_RIDOwner)->Threads(1)->Threads(8)->UseRealTime();

void BM_CreateFree_StdMapMutex(benchmark::State &p_state) {
	MapTable &table = create_map();
	uint64_t ids[BATCH];
	for (auto _ : p_state) {
		for (int i = 0; i < BATCH; i++) {
			ids[i] = table.create(&shared_object);
		}
		for (int i = 0; i < BATCH; i++) {
			table.free(ids[i]);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * BATCH);
}
BENCHMARK(BM_CreateFree_StdMapMutex)->Threads(1)->Threads(8)->UseRealTime();

// A fixed table of live handles, looked up in a scattered order.
struct LookupSet {
	std::vector<Object> objects = std::vector<Object>(LOOKUP_TABLE);
	std::vector<RID> rids;
	std::vector<uint64_t> ids;
	std::vector<uint32_t> order;
	RID_PtrOwner<Object, true> owner{ 65536, LOOKUP_TABLE };
	MapTable table;

	LookupSet() {
		for (int i = 0; i < LOOKUP_TABLE; i++) {
			objects[i].payload = uint64_t(i);
			rids.push_back(owner.create_rid(&objects[i]));
			ids.push_back(table.create(&objects[i]));
		}
		uint32_t x = 2463534242u;
		for (int i = 0; i < LOOKUP_TABLE; i++) {
			x ^= x << 13;
			x ^= x >> 17;
			x ^= x << 5;
			order.push_back(x % LOOKUP_TABLE);
		}
	}
	~LookupSet() {
		for (const RID &r : rids) {
			owner.free(r);
		}
	}
};

LookupSet &lookup_set() {
	static LookupSet set;
	return set;
}

void BM_Lookup_RIDOwner(benchmark::State &p_state) {
	LookupSet &set = lookup_set();
	size_t k = size_t(p_state.thread_index()) * 7919;
	uint64_t sum = 0;
	for (auto _ : p_state) {
		const uint32_t i = set.order[k++ % LOOKUP_TABLE];
		sum += set.owner.get_or_null(set.rids[i])->payload;
	}
	benchmark::DoNotOptimize(sum);
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Lookup_RIDOwner)->Threads(1)->Threads(8)->UseRealTime();

void BM_Lookup_StdMapMutex(benchmark::State &p_state) {
	LookupSet &set = lookup_set();
	size_t k = size_t(p_state.thread_index()) * 7919;
	uint64_t sum = 0;
	for (auto _ : p_state) {
		const uint32_t i = set.order[k++ % LOOKUP_TABLE];
		sum += set.table.get(set.ids[i])->payload;
	}
	benchmark::DoNotOptimize(sum);
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Lookup_StdMapMutex)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
