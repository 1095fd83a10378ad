#include "core/math/convex_hull.h"
#include "core/math/random_pcg.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int POINT_COUNT = 100000;

std::vector<Vector3> make_cloud(bool p_on_sphere) {
	RandomPCG random(12345);
	std::vector<Vector3> points;
	points.reserve(POINT_COUNT);
	for (int i = 0; i < POINT_COUNT; i++) {
		Vector3 p(random.randf() * 2.0f - 1.0f, random.randf() * 2.0f - 1.0f, random.randf() * 2.0f - 1.0f);
		if (p_on_sphere) {
			// Every point is a hull corner: the worst case for the merge.
			p = p.normalized() * 10.0f;
		} else {
			p *= Vector3(10.0f, 4.0f, 7.0f);
		}
		points.push_back(p);
	}
	return points;
}

void run_hull(benchmark::State &p_state, bool p_on_sphere, float p_shrink = -1.0f) {
	const std::vector<Vector3> points = make_cloud(p_on_sphere);
	size_t faces = 0;
	for (auto _ : p_state) {
		ConvexHullBuilder hull;
		hull.build(points.data(), int32_t(points.size()), p_shrink, 0.25f);
		faces = hull.hull_faces.size();
		benchmark::DoNotOptimize(faces);
	}
	p_state.counters["faces"] = double(faces);
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(points.size()));
}

void BM_ConvexHull_Box100k(benchmark::State &p_state) {
	run_hull(p_state, false);
}
BENCHMARK(BM_ConvexHull_Box100k)->Unit(benchmark::kMillisecond);

void BM_ConvexHull_Sphere100k(benchmark::State &p_state) {
	run_hull(p_state, true);
}
BENCHMARK(BM_ConvexHull_Sphere100k)->Unit(benchmark::kMillisecond);

// Shrinking cuts every face of the finished hull: set against the plain
// builds above, the difference is the cost of the cutting.
void BM_ConvexHull_ShrinkBox100k(benchmark::State &p_state) {
	run_hull(p_state, false, 0.5f);
}
BENCHMARK(BM_ConvexHull_ShrinkBox100k)->Unit(benchmark::kMillisecond);

void BM_ConvexHull_ShrinkSphere100k(benchmark::State &p_state) {
	run_hull(p_state, true, 0.5f);
}
BENCHMARK(BM_ConvexHull_ShrinkSphere100k)->Unit(benchmark::kMillisecond);

// The standard library has no hull; its sort of the same points in the
// hull's (y, x, z) order is the floor any sort-based hull pays.
void BM_StdSort_Box100k(benchmark::State &p_state) {
	const std::vector<Vector3> points = make_cloud(false);
	for (auto _ : p_state) {
		std::vector<Vector3> sorted = points;
		std::sort(sorted.begin(), sorted.end(), [](const Vector3 &p_a, const Vector3 &p_b) {
			return (p_a.y < p_b.y) || ((p_a.y == p_b.y) && ((p_a.x < p_b.x) || ((p_a.x == p_b.x) && (p_a.z < p_b.z))));
		});
		benchmark::DoNotOptimize(sorted.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_StdSort_Box100k)->Unit(benchmark::kMillisecond);

} // namespace
