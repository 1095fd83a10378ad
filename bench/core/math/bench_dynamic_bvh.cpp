#include "core/math/dynamic_bvh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int BOX_COUNT = 100000;
constexpr int QUERY_COUNT = 200;

// A scene of small boxes scattered through a cube of side 1000, the spread of
// a large level; fixed seed so every run measures the same scene.
struct Scene {
	std::vector<AABB> boxes;
	std::vector<AABB> moved;
	std::vector<AABB> queries;
	std::vector<Vector3> ray_from;
	std::vector<Vector3> ray_to;

	Scene() {
		std::mt19937 rng(12345);
		auto unit = [&rng]() { return float(rng() >> 8) * (1.0f / 16777216.0f); };
		auto point = [&unit](float p_extent) { return Vector3(unit() * p_extent, unit() * p_extent, unit() * p_extent); };
		for (int i = 0; i < BOX_COUNT; i++) {
			const AABB box(point(1000), Vector3(1, 1, 1) + point(4));
			boxes.push_back(box);
			// A frame's worth of motion: every box shifts by up to half a unit.
			moved.push_back(AABB(box.position + point(1) - Vector3(0.5f, 0.5f, 0.5f), box.size));
		}
		for (int i = 0; i < QUERY_COUNT; i++) {
			queries.push_back(AABB(point(1000), Vector3(20, 20, 20)));
			ray_from.push_back(point(1000));
			ray_to.push_back(ray_from.back() + point(100) - Vector3(50, 50, 50));
		}
	}
};

const Scene &scene() {
	static const Scene s;
	return s;
}

void fill(DynamicBVH &r_tree, std::vector<DynamicBVH::ID> &r_ids) {
	const Scene &s = scene();
	r_ids.clear();
	for (int i = 0; i < BOX_COUNT; i++) {
		r_ids.push_back(r_tree.insert(s.boxes[i], reinterpret_cast<void *>(intptr_t(i + 1))));
	}
}

// Building the tree leaf by leaf (the destruction of the previous tree is outside the timing).
void BM_DynamicBVH_Insert100k(benchmark::State &p_state) {
	scene();
	std::vector<DynamicBVH::ID> ids;
	for (auto _ : p_state) {
		DynamicBVH *tree = new DynamicBVH;
		fill(*tree, ids);
		p_state.PauseTiming();
		p_state.counters["depth"] = tree->get_max_depth();
		delete tree;
		p_state.ResumeTiming();
	}
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_DynamicBVH_Insert100k)->Unit(benchmark::kMillisecond);

// Moving every box once per iteration, back and forth between two frames.
void BM_DynamicBVH_Update100k(benchmark::State &p_state) {
	const Scene &s = scene();
	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	fill(tree, ids);
	bool forth = true;
	for (auto _ : p_state) {
		const std::vector<AABB> &target = forth ? s.moved : s.boxes;
		for (int i = 0; i < BOX_COUNT; i++) {
			tree.update(ids[i], target[i]);
		}
		forth = !forth;
	}
	p_state.counters["depth"] = tree.get_max_depth();
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_DynamicBVH_Update100k)->Unit(benchmark::kMillisecond);

// The same moves followed by one incremental pass each, as a physics owner does.
void BM_DynamicBVH_UpdateWithPass100k(benchmark::State &p_state) {
	const Scene &s = scene();
	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	fill(tree, ids);
	bool forth = true;
	for (auto _ : p_state) {
		const std::vector<AABB> &target = forth ? s.moved : s.boxes;
		for (int i = 0; i < BOX_COUNT; i++) {
			tree.update(ids[i], target[i]);
			tree.optimize_incremental(1);
		}
		forth = !forth;
	}
	p_state.counters["depth"] = tree.get_max_depth();
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_DynamicBVH_UpdateWithPass100k)->Unit(benchmark::kMillisecond);

// The brute-force store's "move": overwriting the box in a flat array.
void BM_BruteForce_Update100k(benchmark::State &p_state) {
	const Scene &s = scene();
	std::vector<AABB> store = s.boxes;
	bool forth = true;
	for (auto _ : p_state) {
		const std::vector<AABB> &target = forth ? s.moved : s.boxes;
		for (int i = 0; i < BOX_COUNT; i++) {
			store[i] = target[i];
		}
		benchmark::DoNotOptimize(store.data());
		benchmark::ClobberMemory();
		forth = !forth;
	}
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_BruteForce_Update100k)->Unit(benchmark::kMillisecond);

void BM_DynamicBVH_AabbQuery(benchmark::State &p_state) {
	const Scene &s = scene();
	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	fill(tree, ids);
	if (p_state.range(0)) {
		tree.optimize_top_down(128);
	}
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (const AABB &q : s.queries) {
			tree.aabb_query(q, [&hits](void *) {
				hits++;
				return false;
			});
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
// Argument 1: after a top-down rebuild.
BENCHMARK(BM_DynamicBVH_AabbQuery)->Arg(0)->Arg(1);

// Every box tested against every query, the standard library's way.
void BM_BruteForce_AabbQuery(benchmark::State &p_state) {
	const Scene &s = scene();
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (const AABB &q : s.queries) {
			const Vector3 q_end = q.get_end();
			for (const AABB &b : s.boxes) {
				const Vector3 b_end = b.get_end();
				if (b_end.x >= q.position.x && b.position.x <= q_end.x && b_end.y >= q.position.y && b.position.y <= q_end.y && b_end.z >= q.position.z && b.position.z <= q_end.z) {
					hits++;
				}
			}
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_BruteForce_AabbQuery)->Unit(benchmark::kMillisecond);

void BM_DynamicBVH_RayQuery(benchmark::State &p_state) {
	const Scene &s = scene();
	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	fill(tree, ids);
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (int i = 0; i < QUERY_COUNT; i++) {
			tree.ray_query(s.ray_from[i], s.ray_to[i], [&hits](void *) {
				hits++;
				return false;
			});
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_DynamicBVH_RayQuery);

void BM_BruteForce_RayQuery(benchmark::State &p_state) {
	const Scene &s = scene();
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (int i = 0; i < QUERY_COUNT; i++) {
			for (const AABB &b : s.boxes) {
				if (b.intersects_segment(s.ray_from[i], s.ray_to[i])) {
					hits++;
				}
			}
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_BruteForce_RayQuery)->Unit(benchmark::kMillisecond);

} // namespace
