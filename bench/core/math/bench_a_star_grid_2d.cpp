#include "core/math/a_star_grid_2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr int SIZE = 512;
constexpr int PAIRS = 32;

// A 512 x 512 grid with about 30% of the cells solid (fixed seed), and pairs
// of end points drawn from its largest 8-connected area, so every query finds
// a path.
struct Maze {
	std::vector<char> solid;
	std::vector<std::pair<Vector2i, Vector2i>> pairs;

	Maze() {
		std::mt19937 rng(512);
		solid.resize(SIZE * SIZE);
		for (char &s : solid) {
			s = (rng() % 100) < 30;
		}

		// Label the 8-connected areas; keep the largest.
		std::vector<int> label(SIZE * SIZE, -1);
		size_t best_size = 0;
		std::vector<int> largest;
		for (int start = 0; start < SIZE * SIZE; start++) {
			if (solid[start] || label[start] >= 0) {
				continue;
			}
			std::vector<int> cells = { start };
			label[start] = start;
			for (size_t i = 0; i < cells.size(); i++) {
				const int x = cells[i] % SIZE;
				const int y = cells[i] / SIZE;
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						const int nx = x + dx;
						const int ny = y + dy;
						if (nx < 0 || ny < 0 || nx >= SIZE || ny >= SIZE) {
							continue;
						}
						const int n = ny * SIZE + nx;
						if (!solid[n] && label[n] < 0) {
							label[n] = start;
							cells.push_back(n);
						}
					}
				}
			}
			if (cells.size() > best_size) {
				best_size = cells.size();
				largest = std::move(cells);
			}
		}
		for (int i = 0; i < PAIRS; i++) {
			const int a = largest[rng() % largest.size()];
			const int b = largest[rng() % largest.size()];
			pairs.push_back({ Vector2i(a % SIZE, a / SIZE), Vector2i(b % SIZE, b / SIZE) });
		}
	}

	static const Maze &get() {
		static const Maze maze;
		return maze;
	}
};

void build_grid(AStarGrid2D &r_grid, const Maze &p_maze) {
	r_grid.set_region(Rect2i(0, 0, SIZE, SIZE));
	r_grid.update();
	for (int y = 0; y < SIZE; y++) {
		for (int x = 0; x < SIZE; x++) {
			if (p_maze.solid[y * SIZE + x]) {
				r_grid.set_point_solid(Vector2i(x, y));
			}
		}
	}
}

// Paths per second; the argument selects jump-point search.
void BM_AStarGrid2D_Path(benchmark::State &p_state) {
	const Maze &maze = Maze::get();
	AStarGrid2D grid;
	build_grid(grid, maze);
	grid.set_jumping_enabled(p_state.range(0) != 0);
	int64_t steps = 0;
	for (auto _ : p_state) {
		for (const auto &pair : maze.pairs) {
			const Vector<Vector2i> path = grid.get_id_path(pair.first, pair.second);
			steps += path.size();
			benchmark::DoNotOptimize(path.ptr());
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * PAIRS);
	p_state.counters["path_entries"] = benchmark::Counter(double(steps) / double(p_state.iterations() * PAIRS));
}
BENCHMARK(BM_AStarGrid2D_Path)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The standard library doing the same job: the same moves, costs and estimate
// (diagonals always allowed, Euclidean), with std::priority_queue and lazy
// deletion instead of lowering keys in place, and per-search arrays.
void BM_Std_GridAStar(benchmark::State &p_state) {
	const Maze &maze = Maze::get();
	std::vector<float> g(SIZE * SIZE);
	std::vector<int> came_from(SIZE * SIZE);
	std::vector<uint32_t> opened(SIZE * SIZE, 0);
	std::vector<uint32_t> closed(SIZE * SIZE, 0);
	uint32_t search = 0;
	int64_t steps = 0;

	using Entry = std::pair<float, int>;
	for (auto _ : p_state) {
		for (const auto &pair : maze.pairs) {
			search++;
			const int from = pair.first.y * SIZE + pair.first.x;
			const int to = pair.second.y * SIZE + pair.second.x;
			auto estimate = [&](int p_cell) {
				const float dx = float(std::abs(p_cell % SIZE - pair.second.x));
				const float dy = float(std::abs(p_cell / SIZE - pair.second.y));
				return std::sqrt(dx * dx + dy * dy);
			};
			std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
			g[from] = 0;
			opened[from] = search;
			open.push({ estimate(from), from });
			bool found = false;
			while (!open.empty()) {
				const int cell = open.top().second;
				open.pop();
				if (closed[cell] == search) {
					continue;
				}
				if (cell == to) {
					found = true;
					break;
				}
				closed[cell] = search;
				const int x = cell % SIZE;
				const int y = cell / SIZE;
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						const int nx = x + dx;
						const int ny = y + dy;
						if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= SIZE || ny >= SIZE) {
							continue;
						}
						const int n = ny * SIZE + nx;
						if (maze.solid[n] || closed[n] == search) {
							continue;
						}
						const float tentative = g[cell] + ((dx != 0 && dy != 0) ? 1.41421356f : 1.0f);
						if (opened[n] != search || tentative < g[n]) {
							opened[n] = search;
							g[n] = tentative;
							came_from[n] = cell;
							open.push({ tentative + estimate(n), n });
						}
					}
				}
			}
			std::vector<Vector2i> path;
			if (found) {
				for (int c = to; c != from; c = came_from[c]) {
					path.push_back(Vector2i(c % SIZE, c / SIZE));
				}
				path.push_back(pair.first);
			}
			steps += int64_t(path.size());
			benchmark::DoNotOptimize(path.data());
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * PAIRS);
	p_state.counters["path_entries"] = benchmark::Counter(double(steps) / double(p_state.iterations() * PAIRS));
}
BENCHMARK(BM_Std_GridAStar)->Unit(benchmark::kMillisecond);

} // namespace
