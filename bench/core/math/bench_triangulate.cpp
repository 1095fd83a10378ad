#include "core/math/delaunay_2d.h"
#include "core/math/random_pcg.h"
#include "core/math/triangulate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A star outline: every other vertex is reflex, so ear tests fail often and
// each tests the candidate against every remaining vertex.
std::vector<Vector2> make_star(int p_count) {
	std::vector<Vector2> points;
	points.reserve(p_count);
	for (int i = 0; i < p_count; i++) {
		const float angle = (float)i * 6.2831853f / (float)p_count;
		const float radius = (i % 2) ? 90.0f : 100.0f;
		points.push_back(Vector2(std::cos(angle) * radius, std::sin(angle) * radius));
	}
	return points;
}

std::vector<Vector2> make_circle(int p_count) {
	std::vector<Vector2> points;
	points.reserve(p_count);
	for (int i = 0; i < p_count; i++) {
		const float angle = (float)i * 6.2831853f / (float)p_count;
		points.push_back(Vector2(std::cos(angle) * 100.0f, std::sin(angle) * 100.0f));
	}
	return points;
}

Vector<Vector2> to_engine(const std::vector<Vector2> &p_points) {
	Vector<Vector2> out;
	out.resize(p_points.size());
	for (size_t i = 0; i < p_points.size(); i++) {
		out.set(i, p_points[i]);
	}
	return out;
}

void run_engine(benchmark::State &p_state, const std::vector<Vector2> &p_points) {
	const Vector<Vector2> contour = to_engine(p_points);
	for (auto _ : p_state) {
		Vector<int> out;
		benchmark::DoNotOptimize(Triangulate::triangulate(contour, out));
		benchmark::DoNotOptimize(out.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * (int64_t)p_points.size());
}

// The standard library doing the same job: the same ear clipping over
// std::vector, erasing cut vertices with vector::erase.
bool std_ear_clip(const std::vector<Vector2> &p_points, std::vector<int> &r_out) {
	const int n = (int)p_points.size();
	float area = 0.0f;
	for (int p = n - 1, q = 0; q < n; p = q++) {
		area += p_points[p].cross(p_points[q]);
	}
	std::vector<int> V(n);
	for (int i = 0; i < n; i++) {
		V[i] = area > 0.0f ? i : n - 1 - i;
	}
	bool relaxed = false;
	int count = 2 * n;
	int v = n - 1;
	while (V.size() > 2) {
		const int nv = (int)V.size();
		if (count <= 0) {
			if (relaxed) {
				return false;
			}
			relaxed = true;
			count = 2 * nv;
		} else {
			count--;
		}
		const int u = v >= nv ? 0 : v;
		v = u + 1 >= nv ? 0 : u + 1;
		const int w = v + 1 >= nv ? 0 : v + 1;
		const Vector2 a = p_points[V[u]], b = p_points[V[v]], c = p_points[V[w]];
		if ((relaxed ? -0.00001f : 0.00001f) > (b - a).cross(c - a)) {
			continue;
		}
		bool ear = true;
		for (int p = 0; p < nv && ear; p++) {
			if (p == u || p == v || p == w) {
				continue;
			}
			const Vector2 q = p_points[V[p]];
			const float c1 = (c - b).cross(q - b), c2 = (a - c).cross(q - c), c3 = (b - a).cross(q - a);
			ear = relaxed ? !(c1 > 0 && c2 > 0 && c3 > 0) : !(c1 >= 0 && c2 >= 0 && c3 >= 0);
		}
		if (ear) {
			r_out.insert(r_out.end(), { V[u], V[v], V[w] });
			V.erase(V.begin() + v);
			count = 2 * (nv - 1);
		}
	}
	return true;
}

void run_std(benchmark::State &p_state, const std::vector<Vector2> &p_points) {
	for (auto _ : p_state) {
		std::vector<int> out;
		benchmark::DoNotOptimize(std_ear_clip(p_points, out));
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * (int64_t)p_points.size());
}

void BM_Triangulate_Star10k(benchmark::State &p_state) {
	run_engine(p_state, make_star(10000));
}
BENCHMARK(BM_Triangulate_Star10k)->Unit(benchmark::kMillisecond);

void BM_Std_EarClip_Star10k(benchmark::State &p_state) {
	run_std(p_state, make_star(10000));
}
BENCHMARK(BM_Std_EarClip_Star10k)->Unit(benchmark::kMillisecond);

void BM_Triangulate_Circle10k(benchmark::State &p_state) {
	run_engine(p_state, make_circle(10000));
}
BENCHMARK(BM_Triangulate_Circle10k)->Unit(benchmark::kMillisecond);

void BM_Std_EarClip_Circle10k(benchmark::State &p_state) {
	run_std(p_state, make_circle(10000));
}
BENCHMARK(BM_Std_EarClip_Circle10k)->Unit(benchmark::kMillisecond);

// Delaunay over random points; the work grows with the square of the count.
void BM_Delaunay2D_Random(benchmark::State &p_state) {
	RandomPCG rng(7);
	Vector<Vector2> points;
	for (int64_t i = 0; i < p_state.range(0); i++) {
		points.push_back(Vector2(rng.random(-100.0f, 100.0f), rng.random(-100.0f, 100.0f)));
	}
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(Delaunay2D::triangulate(points));
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}
BENCHMARK(BM_Delaunay2D_Random)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
