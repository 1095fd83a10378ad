// FuzzyStringMatcher::search_all over a quick-open sized list of resource
// paths, beside a plain filter on std::string: lower-case each candidate and
// keep it when every query term occurs in it (std::string::find), then order
// the kept ones by length and text. The filter only answers "does it
// contain every term", so it is the floor a ranking matcher is paid against.
//
// Paths look like "res://scenes/levels/forest_03/player_controller.gd".
// Queries:
// - exact: "player", one term occurring as a substring in about a tenth of
//   the paths (both sides find the same candidates).
// - two_terms: "lev play", two terms, shorter, found in fewer paths.
// - typo: "plyr ctrl", subsequence matches with misses; the plain filter
//   finds nothing here, which is the point of fuzzy matching.

#include "core/string/fuzzy_search.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> make_paths(size_t p_count) {
	static const char *const dirs[] = { "scenes", "scripts", "levels", "ui", "audio", "textures", "actors", "items", "forest", "dungeon", "menus", "shaders" };
	static const char *const words[] = { "player", "enemy", "controller", "spawner", "door", "chest", "Health", "Bar", "main", "camera", "light", "Inventory", "boss", "npc", "dialog" };
	static const char *const extensions[] = { ".gd", ".tscn", ".tres", ".png", ".ogg" };
	std::mt19937 rng(11);
	std::vector<std::string> paths;
	paths.reserve(p_count);
	for (size_t i = 0; i < p_count; i++) {
		std::string path = "res://";
		const int depth = 1 + int(rng() % 4);
		for (int d = 0; d < depth; d++) {
			path += dirs[rng() % 12];
			if (rng() % 3 == 0) {
				path += '_';
				path += std::to_string(rng() % 20);
			}
			path += "/";
		}
		path += words[rng() % 15];
		path += "_";
		path += words[rng() % 15];
		path += extensions[rng() % 5];
		paths.push_back(path);
	}
	return paths;
}

const char *query_of(int64_t p_kind) {
	switch (p_kind) {
		case 0:
			return "player";
		case 1:
			return "lev play";
		default:
			return "plyr ctrl";
	}
}

void BM_FuzzySearch_Matcher(benchmark::State &p_state) {
	const std::vector<std::string> paths = make_paths(size_t(p_state.range(0)));
	Vector<String> targets;
	for (const std::string &path : paths) {
		targets.push_back(String::from_utf8(path.c_str()));
	}
	FuzzyStringMatcher matcher;
	matcher.start_offset = 6;
	matcher.max_results = 100;
	matcher.parse_query(query_of(p_state.range(1)));
	Vector<FuzzyMatchResult> results;
	for (auto _ : p_state) {
		matcher.search_all(targets, results);
		benchmark::DoNotOptimize(results.ptr());
	}
	p_state.counters["results"] = double(results.size());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_state.range(0));
}

void BM_FuzzySearch_StdFindFilter(benchmark::State &p_state) {
	const std::vector<std::string> paths = make_paths(size_t(p_state.range(0)));
	std::vector<std::string> terms;
	{
		std::string query = query_of(p_state.range(1));
		size_t from = 0;
		while (from < query.size()) {
			size_t to = query.find(' ', from);
			to = to == std::string::npos ? query.size() : to;
			if (to > from) {
				terms.push_back(query.substr(from, to - from));
			}
			from = to + 1;
		}
	}
	std::vector<size_t> kept;
	std::string lowered;
	for (auto _ : p_state) {
		kept.clear();
		for (size_t i = 0; i < paths.size(); i++) {
			lowered = paths[i];
			std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
			bool all = true;
			for (const std::string &term : terms) {
				if (lowered.find(term, 6) == std::string::npos) {
					all = false;
					break;
				}
			}
			if (all) {
				kept.push_back(i);
			}
		}
		const size_t keep = std::min<size_t>(kept.size(), 100);
		std::partial_sort(kept.begin(), kept.begin() + keep, kept.end(), [&paths](size_t a, size_t b) {
			if (paths[a].size() != paths[b].size()) {
				return paths[a].size() < paths[b].size();
			}
			return paths[a] < paths[b];
		});
		kept.resize(keep);
		benchmark::DoNotOptimize(kept.data());
	}
	p_state.counters["results"] = double(kept.size());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_state.range(0));
}

// Args: number of paths, query kind (0 exact, 1 two_terms, 2 typo).
BENCHMARK(BM_FuzzySearch_Matcher)->ArgsProduct({ { 1000, 20000 }, { 0, 1, 2 } })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FuzzySearch_StdFindFilter)->ArgsProduct({ { 1000, 20000 }, { 0, 1, 2 } })->Unit(benchmark::kMicrosecond);

} // namespace
