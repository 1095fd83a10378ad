#include "core/math/aabb.h"
#include "core/math/dynamic_bvh.h"
#include "core/math/paired_bvh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

// The paired BVH tree beside the dynamic AABB tree and a flat scan, on one
// scene of 100k boxes: building, moving with pair upkeep, and box, segment
// and point queries.

namespace {

constexpr int BOX_COUNT = 100000;
constexpr int QUERY_COUNT = 200;

struct Body {
	int index = 0;
};

using Broad = PairedBVH<Body, AABB, Vector3>;

// Small boxes scattered through a cube of side 1000; fixed seed so every run
// measures the same scene.
struct Scene {
	std::vector<AABB> boxes;
	std::vector<AABB> moved;
	std::vector<AABB> queries;
	std::vector<Vector3> ray_from;
	std::vector<Vector3> ray_to;
	std::vector<Vector3> points;
	std::vector<Body> bodies;

	Scene() {
		std::mt19937 rng(12345);
		auto unit = [&rng]() { return float(rng() >> 8) * (1.0f / 16777216.0f); };
		auto point = [&unit](float p_extent) { return Vector3(unit() * p_extent, unit() * p_extent, unit() * p_extent); };
		bodies.resize(BOX_COUNT);
		for (int i = 0; i < BOX_COUNT; i++) {
			const AABB box(point(1000), Vector3(1, 1, 1) + point(4));
			boxes.push_back(box);
			// A frame's worth of motion: every box shifts by up to half a unit.
			moved.push_back(AABB(box.position + point(1) - Vector3(0.5f, 0.5f, 0.5f), box.size));
			bodies[i].index = i;
		}
		for (int i = 0; i < QUERY_COUNT; i++) {
			queries.push_back(AABB(point(1000), Vector3(20, 20, 20)));
			ray_from.push_back(point(1000));
			ray_to.push_back(ray_from.back() + point(100) - Vector3(50, 50, 50));
		}
		// Points inside boxes, so that the point queries find something.
		for (int i = 0; i < QUERY_COUNT; i++) {
			points.push_back(boxes[size_t(i) * (BOX_COUNT / QUERY_COUNT)].get_center());
		}
	}
};

Scene &scene() {
	static Scene s;
	return s;
}

// Every box a moving object (tree 1, mask 3), as the physics engines file them.
void fill(Broad &r_broad, std::vector<uint32_t> &r_ids) {
	Scene &s = scene();
	r_ids.clear();
	for (int i = 0; i < BOX_COUNT; i++) {
		r_ids.push_back(r_broad.create(&s.bodies[i], 1, 3, s.boxes[i], 0));
	}
}

void fill(DynamicBVH &r_tree) {
	const Scene &s = scene();
	for (int i = 0; i < BOX_COUNT; i++) {
		r_tree.insert(s.boxes[i], reinterpret_cast<void *>(intptr_t(i + 1)));
	}
}

// A shared, built broad phase for the query benchmarks.
Broad &built_broad() {
	static Broad *broad = nullptr;
	if (!broad) {
		broad = new Broad;
		std::vector<uint32_t> ids;
		fill(*broad, ids);
	}
	return *broad;
}

DynamicBVH &built_dynamic() {
	static DynamicBVH *tree = nullptr;
	if (!tree) {
		tree = new DynamicBVH;
		fill(*tree);
	}
	return *tree;
}

std::vector<Body *> &result_buffer() {
	static std::vector<Body *> results(BOX_COUNT);
	return results;
}

int64_t pair_count = 0;
void *count_pair(void *, uint32_t, Body *, int32_t, uint32_t, Body *, int32_t) {
	pair_count++;
	return nullptr;
}
void count_unpair(void *, uint32_t, Body *, int32_t, uint32_t, Body *, int32_t, void *) {
	pair_count--;
}

// Building: each create inserts the item and finds its pairs at once.
void BM_PairedBVH_Create100k(benchmark::State &p_state) {
	scene();
	std::vector<uint32_t> ids;
	for (auto _ : p_state) {
		Broad *broad = new Broad;
		pair_count = 0;
		broad->set_pair_callback(count_pair, nullptr);
		fill(*broad, ids);
		p_state.PauseTiming();
		delete broad;
		p_state.ResumeTiming();
	}
	p_state.counters["pairs"] = double(pair_count);
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_PairedBVH_Create100k)->Unit(benchmark::kMillisecond);

// The tree alone, without pair upkeep.
void BM_BVHTree_ItemCreate100k(benchmark::State &p_state) {
	Scene &s = scene();
	for (auto _ : p_state) {
		BVH_Tree<Body, AABB, Vector3> *tree = new BVH_Tree<Body, AABB, Vector3>;
		for (int i = 0; i < BOX_COUNT; i++) {
			tree->item_create(&s.bodies[i], s.boxes[i], 0, 1, 3);
		}
		p_state.PauseTiming();
		delete tree;
		p_state.ResumeTiming();
	}
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_BVHTree_ItemCreate100k)->Unit(benchmark::kMillisecond);

void BM_DynamicBVH_Insert100kForBVH(benchmark::State &p_state) {
	scene();
	for (auto _ : p_state) {
		DynamicBVH *tree = new DynamicBVH;
		fill(*tree);
		p_state.PauseTiming();
		delete tree;
		p_state.ResumeTiming();
	}
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_DynamicBVH_Insert100kForBVH)->Unit(benchmark::kMillisecond);

// A physics frame: every box moves, then one update finds the pair changes.
void BM_PairedBVH_MoveAndUpdate100k(benchmark::State &p_state) {
	const Scene &s = scene();
	Broad broad;
	pair_count = 0;
	broad.set_pair_callback(count_pair, nullptr);
	broad.set_unpair_callback(count_unpair, nullptr);
	std::vector<uint32_t> ids;
	fill(broad, ids);
	bool forth = true;
	for (auto _ : p_state) {
		const std::vector<AABB> &target = forth ? s.moved : s.boxes;
		for (int i = 0; i < BOX_COUNT; i++) {
			broad.move(ids[i], target[i]);
		}
		broad.update();
		forth = !forth;
	}
	p_state.counters["pairs"] = double(pair_count);
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_PairedBVH_MoveAndUpdate100k)->Unit(benchmark::kMillisecond);

void BM_DynamicBVH_MoveForBVH100k(benchmark::State &p_state) {
	const Scene &s = scene();
	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	for (int i = 0; i < BOX_COUNT; i++) {
		ids.push_back(tree.insert(s.boxes[i], nullptr));
	}
	bool forth = true;
	for (auto _ : p_state) {
		const std::vector<AABB> &target = forth ? s.moved : s.boxes;
		for (int i = 0; i < BOX_COUNT; i++) {
			tree.update(ids[i], target[i]);
		}
		forth = !forth;
	}
	p_state.SetItemsProcessed(p_state.iterations() * BOX_COUNT);
}
BENCHMARK(BM_DynamicBVH_MoveForBVH100k)->Unit(benchmark::kMillisecond);

// --- Box queries -------------------------------------------------------------

void BM_PairedBVH_CullAabb(benchmark::State &p_state) {
	const Scene &s = scene();
	Broad &broad = built_broad();
	std::vector<Body *> &results = result_buffer();
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (const AABB &q : s.queries) {
			hits += broad.cull_aabb(q, results.data(), BOX_COUNT);
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_PairedBVH_CullAabb);

void BM_DynamicBVH_AabbQueryForBVH(benchmark::State &p_state) {
	const Scene &s = scene();
	DynamicBVH &tree = built_dynamic();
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
BENCHMARK(BM_DynamicBVH_AabbQueryForBVH);

void BM_BruteForce_AabbQueryForBVH(benchmark::State &p_state) {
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
BENCHMARK(BM_BruteForce_AabbQueryForBVH)->Unit(benchmark::kMillisecond);

// --- Segment queries ---------------------------------------------------------

void BM_PairedBVH_CullSegment(benchmark::State &p_state) {
	const Scene &s = scene();
	Broad &broad = built_broad();
	std::vector<Body *> &results = result_buffer();
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (int i = 0; i < QUERY_COUNT; i++) {
			hits += broad.cull_segment(s.ray_from[i], s.ray_to[i], results.data(), BOX_COUNT);
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_PairedBVH_CullSegment);

void BM_DynamicBVH_RayQueryForBVH(benchmark::State &p_state) {
	const Scene &s = scene();
	DynamicBVH &tree = built_dynamic();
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
BENCHMARK(BM_DynamicBVH_RayQueryForBVH);

void BM_BruteForce_SegmentQueryForBVH(benchmark::State &p_state) {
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
BENCHMARK(BM_BruteForce_SegmentQueryForBVH)->Unit(benchmark::kMillisecond);

// --- Point queries -----------------------------------------------------------

void BM_PairedBVH_CullPoint(benchmark::State &p_state) {
	const Scene &s = scene();
	Broad &broad = built_broad();
	std::vector<Body *> &results = result_buffer();
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (const Vector3 &p : s.points) {
			hits += broad.cull_point(p, results.data(), BOX_COUNT);
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_PairedBVH_CullPoint);

// The dynamic tree has no point query: a box of zero size stands in.
void BM_DynamicBVH_PointQueryForBVH(benchmark::State &p_state) {
	const Scene &s = scene();
	DynamicBVH &tree = built_dynamic();
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (const Vector3 &p : s.points) {
			tree.aabb_query(AABB(p, Vector3()), [&hits](void *) {
				hits++;
				return false;
			});
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_DynamicBVH_PointQueryForBVH);

void BM_BruteForce_PointQueryForBVH(benchmark::State &p_state) {
	const Scene &s = scene();
	int64_t hits = 0;
	for (auto _ : p_state) {
		for (const Vector3 &p : s.points) {
			for (const AABB &b : s.boxes) {
				const Vector3 b_end = b.get_end();
				if (b.position.x <= p.x && p.x <= b_end.x && b.position.y <= p.y && p.y <= b_end.y && b.position.z <= p.z && p.z <= b_end.z) {
					hits++;
				}
			}
		}
	}
	p_state.counters["hits/query"] = double(hits) / double(p_state.iterations() * QUERY_COUNT);
	p_state.SetItemsProcessed(p_state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_BruteForce_PointQueryForBVH)->Unit(benchmark::kMillisecond);

} // namespace
